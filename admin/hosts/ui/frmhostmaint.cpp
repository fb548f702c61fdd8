/*
 * Builds and runs the dialog that edits one host entry, from its connection and view port to its
 * scripts and emulation properties. The constructor creates the widgets and their wiring,
 * prepare() then restores the window and fills the lists that depend on the server's build, and
 * showModal() hands over to the user or to a test driver. The chosen emulation steers the rest: it
 * sets the sizes, the default port, the property definitions and which frames are shown. While
 * filling_ is set, widget signals caused by loading do not count as edits, so ChangesMade can
 * decide whether OK has anything to check. OK passes the widgets' contents through HostMaint_Check
 * before finishing, and entry() turns them into a clsHosts.
 */
#include "admin/hosts/ui/frmhostmaint.h"

#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/scriptmnemonics.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/hostmodel/halcyradefs.h"
#include "admin/hosts/hostentry.h"
#include "admin/hosts/hostgroups.h"
#include "admin/hosts/hostprops.h"
#include "admin/hosts/spotcollections.h"
#include "admin/hosts/ui/frmhosts.h"
#include "admin/hosts/ui/hostmaint.h"
#include "admin/hosts/ui/hostneighbours.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/serverlink/ui/uierrors.h"
#include "common/placement_widget.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// While this holds a function, showModal() calls it with the dialog instead of entering the modal
// loop.
HostMaintDriver g_driver;

// Gives 0 without a current server, so the "b > n" tests in this dialog fail and the
// build-dependent menus stay hidden, as for a very old server.
int build()
{
    return currentServer ? currentServer->serverBuild : 0;
}

// A line edit whose width follows its length limit: 300 twips plus 135 per character, so the
// five-character port box is 300 + 135 * 5 = 975 twips wide. The limit is on length alone; digits
// are not enforced here.
QLineEdit* limitedBox(QWidget* parent, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setMaxLength(maxLength);
    box->setFixedWidth(ui::twipsToPixelsX(300 + 135 * maxLength, box));
    return box;
}

} // namespace

// Passing an empty function brings the modal loop back. The driver stays in force for later
// dialogs until it is replaced.
void setHostMaintDriver(HostMaintDriver driver)
{
    g_driver = std::move(driver);
}

// Builds the widgets with no entry data in them. The emulation, mnemonic and tap spot lists stay
// empty here because they depend on the server or on loaded tables; prepare() and
// Hosts_TapSpotCollectionsLoad() fill them.
FrmHostMaint::FrmHostMaint(QWidget* parent) : HostEditDialog(parent)
{
    setObjectName(QStringLiteral("frmHostMaint"));
    setWindowTitle(QStringLiteral("Host Maintenance"));

    menuBar = new QMenuBar(this);
    mnuManage = menuBar->addMenu(QStringLiteral("&Manage"));
    mnuKeyboards = mnuManage->addAction(QStringLiteral("&Alternate Keyboards"));
    mnuBarcodes = mnuManage->addAction(QStringLiteral("&Barcodes"));
    mnuScreenReco = mnuManage->addAction(QStringLiteral("&Screen Recognition"));
    mnuGUITelnet = mnuManage->addAction(QStringLiteral("&Dynamic Screen Settings"));
    connect(mnuKeyboards, &QAction::triggered, this, [this] { Hosts_KeyboardMaint(*this); });
    connect(mnuBarcodes, &QAction::triggered, this, [this] { HostMaint_BarcodeMaint(*this); });
    connect(mnuScreenReco, &QAction::triggered, this, [this] { HostMaint_ScreenReco(*this); });
    connect(mnuGUITelnet, &QAction::triggered, this, [this] { Hosts_GUITelnetMaint(*this); });

    popEditor = new QMenu(QStringLiteral("&Properties"), this);
    popAdd = popEditor->addAction(QStringLiteral("&Add New"));
    popEdit = popEditor->addAction(QStringLiteral("&Edit"));
    popDelete = popEditor->addAction(QStringLiteral("&Delete"));
    // runPopup() compares pendingCommand with these same words, so a verb changed here must be
    // changed there too.
    const std::pair<QAction*, const char*> verbs[] = {{popAdd, "Add"}, {popEdit, "Edit"}, {popDelete, "Delete"}};
    for (const auto& [action, verb] : verbs) {
        const QString v = QString::fromLatin1(verb);
        // The action just notes the verb and starts the timer, so the command runs from the event
        // loop after the menu's own handling has returned. There is one pending verb: a second one
        // within the 10 ms replaces the first and restarts the wait.
        connect(action, &QAction::triggered, this, [this, v] {
            pendingCommand = v;
            tmrPopup->start();
        });
    }
    tmrPopup = new QTimer(this);
    tmrPopup->setSingleShot(true);
    tmrPopup->setInterval(10);
    connect(tmrPopup, &QTimer::timeout, this, &FrmHostMaint::runPopup);

    // Host Information
    fraHost = new QGroupBox(QStringLiteral("Host Information"), this);
    txtHostName = new QLineEdit(fraHost);
    lblAddress = new QLabel(QStringLiteral("Address:"), fraHost);
    txtAddress = new QLineEdit(fraHost);
    lblPort = new QLabel(QStringLiteral("Telnet Port:"), fraHost);
    txtHostPort = limitedBox(fraHost, 5);
    cmbEmulation = new QComboBox(fraHost);
    lblSize = new QLabel(QStringLiteral("Size:"), fraHost);
    cmbSize = new QComboBox(fraHost);
    cmdOK = new QPushButton(QStringLiteral("&OK"), fraHost);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), fraHost);
    auto* host = new QGridLayout(fraHost);
    host->addWidget(new QLabel(QStringLiteral("Name:"), fraHost), 0, 0);
    host->addWidget(txtHostName, 0, 1);
    host->addWidget(lblAddress, 0, 2);
    host->addWidget(txtAddress, 0, 3);
    host->addWidget(lblPort, 0, 4);
    host->addWidget(txtHostPort, 0, 5);
    host->addWidget(new QLabel(QStringLiteral("Emulation:"), fraHost), 1, 0);
    host->addWidget(cmbEmulation, 1, 1);
    host->addWidget(lblSize, 1, 2);
    host->addWidget(cmbSize, 1, 3);
    host->addWidget(cmdOK, 1, 4);
    host->addWidget(cmdCancel, 1, 5);

    // ViewPort
    fraViewPort = new QGroupBox(QStringLiteral("ViewPort"), this);
    ckViewPortLocked = new QCheckBox(QStringLiteral("Locked"), fraViewPort);
    tViewPortRow = limitedBox(fraViewPort, 3);
    tViewPortCol = limitedBox(fraViewPort, 2);
    ckViewPortFollowCursor = new QCheckBox(QStringLiteral("Follow the Cursor"), fraViewPort);
    auto* vp = new QHBoxLayout(fraViewPort);
    vp->addWidget(ckViewPortLocked);
    vp->addWidget(new QLabel(QStringLiteral("Row:"), fraViewPort));
    vp->addWidget(tViewPortRow);
    vp->addWidget(new QLabel(QStringLiteral("Col:"), fraViewPort));
    vp->addWidget(tViewPortCol);
    vp->addWidget(ckViewPortFollowCursor);

    // Host Options
    fraOptions = new QGroupBox(QStringLiteral("Host Options"), this);
    ckCapsLock = new QCheckBox(QStringLiteral("Caps Lock"), fraOptions);
    ckClearField = new QCheckBox(QStringLiteral("Clear Field on Data Entry"), fraOptions);
    lbKeyboardOnly = new QComboBox(fraOptions);
    lbKeyboardOnly->addItems(HostMaint_AttributeChoices(false));
    lbScanOnly = new QComboBox(fraOptions);
    lbScanOnly->addItems(HostMaint_AttributeChoices(true));
    lbTapSpotsCollection = new QComboBox(fraOptions);
    auto* opt = new QGridLayout(fraOptions);
    opt->addWidget(ckCapsLock, 0, 0);
    opt->addWidget(ckClearField, 0, 1);
    opt->addWidget(new QLabel(QStringLiteral("Keyboard-Only Field Attribute:"), fraOptions), 1, 0);
    opt->addWidget(lbKeyboardOnly, 1, 1);
    opt->addWidget(new QLabel(QStringLiteral("Scan-Only Field Attribute:"), fraOptions), 2, 0);
    opt->addWidget(lbScanOnly, 2, 1);
    opt->addWidget(new QLabel(QStringLiteral("Tap Spots Collection:"), fraOptions), 3, 0);
    opt->addWidget(lbTapSpotsCollection, 3, 1);

    // Host API Configuration
    fraHostAPI = new QGroupBox(QStringLiteral("Host API Configuration"), this);
    tHostAPISeparator = limitedBox(fraHostAPI, 4);
    tHostAPIRow = limitedBox(fraHostAPI, 3);
    tHostAPICol = limitedBox(fraHostAPI, 2);
    ckHostAPIAlwaysDisplay = new QCheckBox(QStringLiteral("Show API Screens"), fraHostAPI);
    auto* api = new QHBoxLayout(fraHostAPI);
    api->addWidget(new QLabel(QStringLiteral("Separator Char:"), fraHostAPI));
    api->addWidget(tHostAPISeparator);
    api->addWidget(new QLabel(QStringLiteral("Row:"), fraHostAPI));
    api->addWidget(tHostAPIRow);
    api->addWidget(new QLabel(QStringLiteral("Col:"), fraHostAPI));
    api->addWidget(tHostAPICol);
    api->addWidget(ckHostAPIAlwaysDisplay);

    // Scripts
    fraScript = new QGroupBox(QStringLiteral("Host Startup Script"), this);
    tHostScript = new QPlainTextEdit(fraScript);
    tHostScript->setToolTip(QStringLiteral("Script run when a new session starts"));
    (new QVBoxLayout(fraScript))->addWidget(tHostScript);
    fraReconnect = new QGroupBox(QStringLiteral("Reconnect Script"), this);
    tReconnectAction = new QPlainTextEdit(fraReconnect);
    tReconnectAction->setToolTip(QStringLiteral("Script run when the client reconnects"));
    cmbMnemonic = new QComboBox(fraReconnect);
    auto* rec = new QVBoxLayout(fraReconnect);
    rec->addWidget(tReconnectAction);
    auto* mn = new QHBoxLayout;
    mn->addWidget(new QLabel(QStringLiteral("Insert Mnemonic:"), fraReconnect));
    mn->addWidget(cmbMnemonic, 1);
    rec->addLayout(mn);
    // Tab leaves these boxes instead of being typed into the script. The event filter lets the
    // dialog remember which of the two had the focus last, which insertMnemonic() needs.
    for (QPlainTextEdit* box : {tHostScript, tReconnectAction}) {
        box->setTabChangesFocus(true);
        box->installEventFilter(this);
        box->setFixedHeight(ui::twipsToPixelsY(900, this));
    }

    // Emulation Properties
    fraProperties = new QGroupBox(QStringLiteral("Emulation Properties"), this);
    lvProperties = new ui::ListView(fraProperties);
    lvProperties->setObjectName(QStringLiteral("lvProperties"));
    lvProperties->setToolTip(QStringLiteral("Right-click on row for options"));
    // Tab passes over the list; it takes the focus by mouse click.
    lvProperties->setFocusPolicy(Qt::ClickFocus);
    lvProperties->setFixedHeight(ui::twipsToPixelsY(1400, lvProperties));
    // Mouse presses on an item view go to its viewport, so the filter must sit there and not on
    // the list itself.
    lvProperties->viewport()->installEventFilter(this);
    (new QVBoxLayout(fraProperties))->addWidget(lvProperties);
    // A double click is the same as Edit in the context menu and obeys the same condition,
    // popupVisible_, so a list that may not be edited does not open the property dialog.
    connect(lvProperties, &ui::ListView::rowDoubleClicked, this, [this] {
        if (popupVisible_) {
            pendingCommand = QStringLiteral("Edit");
            tmrPopup->start();
        }
    });

    auto* layout = new QVBoxLayout(this);
    // The window fits the frames the entry kind shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setMenuBar(menuBar);
    layout->addWidget(fraHost);
    auto* middle = new QHBoxLayout;
    middle->addWidget(fraViewPort);
    middle->addWidget(fraHostAPI);
    layout->addLayout(middle);
    layout->addWidget(fraOptions);
    auto* scripts = new QHBoxLayout;
    scripts->addWidget(fraScript);
    scripts->addWidget(fraReconnect);
    layout->addLayout(scripts);
    layout->addWidget(fraProperties);

    connect(cmdOK, &QPushButton::clicked, this, &FrmHostMaint::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmHostMaint::cmdCancel_Click);
    // Connected after the fixed lists above were filled, because adding the first items to a combo
    // box already changes its index and would otherwise be taken for an edit.
    const auto changed = [this] { markChanged(); };
    for (QLineEdit* box : {txtHostName, txtAddress, tViewPortRow, tViewPortCol, tHostAPISeparator, tHostAPIRow, tHostAPICol})
        connect(box, &QLineEdit::textChanged, this, changed);
    // oldPortNumber follows the box on each text change, also while filling_ is set, so the
    // default port rules are given the port as it stands now. The change flag still goes through
    // markChanged() and respects filling_.
    connect(txtHostPort, &QLineEdit::textChanged, this, [this](const QString& t) {
        oldPortNumber = t;
        markChanged();
    });
    for (QPlainTextEdit* box : {tHostScript, tReconnectAction})
        connect(box, &QPlainTextEdit::textChanged, this, changed);
    // clicked is sent for the user's clicks but not for setChecked(), so loading an entry into the
    // check boxes raises no change even without filling_.
    for (QCheckBox* box : {ckCapsLock, ckClearField, ckHostAPIAlwaysDisplay})
        connect(box, &QCheckBox::clicked, this, changed);
    // currentIndexChanged is also sent when code moves the index, so code that loads these boxes
    // has to set filling_ first.
    for (QComboBox* box : {cmbSize, lbKeyboardOnly, lbScanOnly, lbTapSpotsCollection})
        connect(box, &QComboBox::currentIndexChanged, this, changed);
    // The guard lets prepare() and selectEmulation() move the index without replacing the loaded
    // size, port and properties.
    connect(cmbEmulation, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            emulationChanged();
    });
    connect(ckViewPortLocked, &QCheckBox::clicked, this, &FrmHostMaint::viewPortLockedClicked);
    connect(ckViewPortFollowCursor, &QCheckBox::clicked, this, &FrmHostMaint::followCursorClicked);
    connect(cmbMnemonic, &QComboBox::activated, this, &FrmHostMaint::insertMnemonic);
    // Ctrl+S works like OK. The action is in no menu, so it must be added to the dialog itself for
    // its shortcut to be heard.
    auto* save = new QAction(this);
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addAction(save);
    connect(save, &QAction::triggered, this, [this] {
        if (isEnabled())
            cmdOK_Click();
    });
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

// Covers a dialog destroyed without an earlier unload(). The child widgets still exist at this
// point, since the base class destructor deletes them, so the column widths can still be read.
FrmHostMaint::~FrmHostMaint()
{
    unload();
}

// Saves the property list's column widths and the window's placement, once per dialog.
void FrmHostMaint::unload()
{
    if (unloaded_)
        return;
    // Set before the work, so a save that fails is not tried again when the destructor calls this
    // a second time.
    unloaded_ = true;
    // Errors are reported here and go no further, because an exception that left the destructor
    // would end the program.
    try {
        Listview_SaveColumnWidths(lvProperties, QStringLiteral("View_Properties"));
        common::Form_SaveWindow(this, iniPath(), centerAllPanels);
    } catch (const std::exception& e) {
        reportUnexpected(" Form_Unload ", e);
    }
    // Reached after a failed save too, so the dialog counts as cancelled either way.
    Cancel = true;
}

// The common path for edits. Code that fills widgets sets filling_ around its work, and the
// signals it causes then leave ChangesMade alone.
void FrmHostMaint::markChanged()
{
    if (!filling_)
        ChangesMade = true;
}

// Readies the dialog for the current server, to be called before an entry is loaded, since
// selectEmulation() searches the list filled here. A failed window restore is reported and the
// filling goes on.
void FrmHostMaint::prepare()
{
    try {
        common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    } catch (const std::exception& e) {
        reportUnexpected(" Form_Load ", e);
    }
    Mnemonic_Load();
    // The menus appear from builds 130, 140 and 148 on. With build 135, for example, Barcodes is
    // shown while Screen Recognition and Dynamic Screen Settings are hidden.
    const int b = build();
    mnuBarcodes->setVisible(b > 129);
    mnuScreenReco->setVisible(b > 139);
    mnuGUITelnet->setVisible(b > 147);
    // Clearing and refilling cmbEmulation moves its index, which would run emulationChanged() and
    // mark the entry changed.
    filling_ = true;
    cmbEmulation->clear();
    cmbEmulation->addItems(HostMaint_Emulations(b));
    cmbMnemonic->clear();
    // The blank first line means that no mnemonic is chosen. It shifts the mnemonics by one, which
    // insertMnemonic() undoes with index - 1.
    cmbMnemonic->addItem(QString());
    for (const auto& row : scriptMnemonics)
        cmbMnemonic->addItem(row[0]);
    filling_ = false;
    SaveAllChanges = false;
}

// Chooses the stored emulation by its exact text, case included; a name that is not in the list
// falls back to the first line. emulationChanged() does not run, so the caller has to bring sizes,
// properties and frames into line itself.
void FrmHostMaint::selectEmulation(const QString& emulation)
{
    const int i = cmbEmulation->findText(emulation, Qt::MatchExactly | Qt::MatchCaseSensitive);
    filling_ = true;
    cmbEmulation->setCurrentIndex(i >= 0 ? i : 0);
    filling_ = false;
}

// Shows the property list when the emulation has property definitions, so hostPropDefs must be
// loaded before the call. popupVisible_ also needs an editable entry and governs both the context
// menu and the double click: a read-only entry shows its properties but offers no commands on
// them.
void FrmHostMaint::showProperties(bool entryEditable)
{
    const bool any = hostPropDefs.Count() > 0;
    fraProperties->setVisible(any);
    popupVisible_ = any && entryEditable;
    if (any) {
        Hosts_PropListSetup();
        Hosts_PropListLoad();
    }
}

// Rebuilds what depends on the emulation after the user picks another. It first shows the widgets
// an earlier choice may have hidden, then sets sizes, port and properties, and ends with
// HostMaint_SetupShare(), which hides again what does not fit the new choice. That call must stay
// last, or the hidden parts would reappear.
void FrmHostMaint::emulationChanged()
{
    try {
        ChangesMade = true;
        const QString emulation = cmbEmulation->currentText();
        mnuManage->menuAction()->setVisible(true);
        mnuBarcodes->setVisible(true);
        mnuKeyboards->setVisible(true);
        mnuScreenReco->setVisible(true);
        lblAddress->setVisible(true);
        txtAddress->setVisible(true);
        lblPort->setVisible(true);
        txtHostPort->setVisible(true);
        lblSize->setVisible(true);
        // Removes the description HostMaint_SetupShare() wrote for a SHARE emulation, so that
        // "Share by Device IP" is not left behind as the address of an ordinary host.
        if (txtAddress->text().startsWith(QLatin1String("share by"), Qt::CaseInsensitive))
            txtAddress->clear();
        // Taken before the properties may be cleared below, so it describes the entry as it was
        // under the previous emulation. isHidden() tells whether the frame itself was hidden;
        // isVisible() would also be false whenever the window is not on screen.
        const bool velmoraSsh =
            !fraProperties->isHidden() && hostProperties.valueOf(QStringLiteral("SSHSession")) == QLatin1String("true");
        cmbSize->clear();
        cmbSize->addItems(HostMaint_Sizes(emulation));
        cmbSize->setCurrentIndex(0);
        cmbSize->setVisible(HostMaint_HasSizeList(emulation));
        lblSize->setVisible(HostMaint_HasSizeList(emulation));
        // Until the window is on screen the port stays as it was loaded. An empty result means
        // that the port in the box is kept.
        if (isVisible()) {
            if (const auto port = HostMaint_DefaultPort(emulation, oldPortNumber, velmoraSsh))
                txtHostPort->setText(*port);
        }
        const HostPropsLoad loaded = Hosts_LoadProperties(emulation);
        // Builds up to 124 get no view port, alternate keyboards or properties, so the commands on
        // properties are switched off as well.
        if (build() <= 124) {
            fraViewPort->setEnabled(false);
            mnuKeyboards->setVisible(false);
            popupVisible_ = false;
            fraProperties->setVisible(false);
        } else {
            mnuKeyboards->setVisible(true);
            fraViewPort->setEnabled(true);
            // Without a readable definitions file the entry keeps its properties.
            if (loaded == HostPropsLoad::NoneForEmulation || (loaded == HostPropsLoad::Loaded && hostPropDefs.Count() == 0))
                hostProperties.Clear();
            // Runs after the possible Clear() above, so the list shows the properties that are
            // really left.
            showProperties(editable);
        }
        HostMaint_SetupShare();
    } catch (const std::exception& e) {
        reportUnexpected("cmbEmulation_Click", e);
    }
}

// Arranges the dialog for one of three kinds of entry: PGMCALL, a SHARE emulation, or an ordinary
// host. The widgets live on from one choice to the next, so what the first two kinds lock or hide
// has to be undone in the ordinary part below. The exception is fraProperties, which is hidden
// here but shown again by showProperties().
void FrmHostMaint::HostMaint_SetupShare()
{
    try {
        const QString emulation = cmbEmulation->currentText();
        const int b = build();
        const bool pgm = emulation == QLatin1String("PGMCALL");
        const bool share = emulation.startsWith(QLatin1String("SHARE"));
        // Both parts below set the focus policy of this one list, so a widget added here is taken
        // out of the Tab order and put back together with the rest.
        QWidget* options[] = {cmbMnemonic, tHostScript, tReconnectAction, lbKeyboardOnly, lbScanOnly, ckCapsLock,
                              ckClearField, lbTapSpotsCollection, tHostAPISeparator, tHostAPIRow, tHostAPICol,
                              ckHostAPIAlwaysDisplay};
        if (pgm || share) {
            mnuScreenReco->setVisible(false);
            txtHostPort->setReadOnly(true);
            txtHostPort->setFocusPolicy(Qt::NoFocus);
            lblSize->setVisible(false);
            cmbSize->setVisible(false);
            for (QWidget* w : options)
                w->setFocusPolicy(Qt::NoFocus);
            fraOptions->setVisible(false);
            fraHostAPI->setVisible(false);
            fraScript->setVisible(false);
            fraReconnect->setVisible(false);
            fraProperties->setVisible(false);
            // A program call has a command in place of an address, so the address box is
            // relabelled and stays editable, while the Manage menu and the view port go.
            if (pgm) {
                mnuManage->menuAction()->setVisible(false);
                fraViewPort->setVisible(false);
                lblAddress->setText(QStringLiteral("Command:"));
                txtAddress->setReadOnly(false);
                txtAddress->setFocusPolicy(Qt::StrongFocus);
                ckViewPortLocked->setFocusPolicy(Qt::NoFocus);
                ckViewPortFollowCursor->setFocusPolicy(Qt::NoFocus);
            } else {
                fraViewPort->setVisible(true);
                lblAddress->setText(QStringLiteral("Desc:"));
                // Names other than the two tested end as MAC: "SHARE-ID" gives "Share by Device
                // ID", and any further name starting with SHARE gives "Share by Device MAC".
                const QString kind = emulation == QLatin1String("SHARE-IP")   ? QStringLiteral("IP")
                                     : emulation == QLatin1String("SHARE-ID") ? QStringLiteral("ID")
                                                                              : QStringLiteral("MAC");
                // This setText() marks the entry changed unless filling_ is set, so code that
                // calls this function while loading an entry must set it.
                txtAddress->setText(QStringLiteral("Share by Device ") + kind);
                txtAddress->setReadOnly(true);
                txtAddress->setFocusPolicy(Qt::NoFocus);
                ckViewPortLocked->setFocusPolicy(Qt::StrongFocus);
                ckViewPortFollowCursor->setFocusPolicy(Qt::StrongFocus);
            }
            return;
        }
        // From here on an ordinary host: takes back the labels, read-only states and focus
        // policies the two kinds above may have left.
        lblAddress->setText(QStringLiteral("Address:"));
        txtAddress->setMinimumWidth(ui::twipsToPixelsX(1395, this));
        txtAddress->setReadOnly(false);
        txtAddress->setFocusPolicy(Qt::StrongFocus);
        txtHostPort->setReadOnly(false);
        txtHostPort->setFocusPolicy(Qt::StrongFocus);
        for (QWidget* w : options)
            w->setFocusPolicy(Qt::StrongFocus);
        ckViewPortLocked->setFocusPolicy(Qt::StrongFocus);
        ckViewPortFollowCursor->setFocusPolicy(Qt::StrongFocus);
        // The same limit as in emulationChanged(): up to build 124 the dialog keeps to the basic
        // host information.
        const bool bare = b <= 124;
        fraViewPort->setVisible(!bare);
        fraOptions->setVisible(!bare);
        fraHostAPI->setVisible(!bare);
        fraScript->setVisible(!bare);
        fraReconnect->setVisible(!bare);
        lblSize->setVisible(HostMaint_HasSizeList(emulation));
        cmbSize->setVisible(HostMaint_HasSizeList(emulation));
        // Replaces the unconditional setVisible(true) calls of emulationChanged() with what the
        // build allows. Build 140, for example, shows Barcodes, Alternate Keyboards and Screen
        // Recognition, but not Dynamic Screen Settings, which needs 148.
        mnuBarcodes->setVisible(b > 129);
        mnuKeyboards->setVisible(b > 124);
        mnuScreenReco->setVisible(b > 139);
        mnuManage->menuAction()->setVisible(b > 124);
        mnuGUITelnet->setVisible(b > 147);
        // ZARN has these two menus from build 209 on. The test must follow the general ones above,
        // which would show them again.
        if (emulation == QLatin1String("ZARN") && b < 209) {
            mnuScreenReco->setVisible(false);
            mnuGUITelnet->setVisible(false);
        }
        const bool zarn = emulation == QLatin1String("ZARN");
        // Set in both directions, so the two boxes come back when the user leaves ZARN for another
        // emulation.
        ckCapsLock->setVisible(!zarn);
        ckClearField->setVisible(!zarn);
    } catch (const std::exception& e) {
        reportUnexpected("HostMaint_SetupShare", e);
    }
}

// Fills the tap spot list from the server and chooses the entry's collection. Graphical
// collections show " (Velmora)" after their name and carry true as item data, which
// HostMaint_Validate() reads back. If the collections cannot be loaded, the list stays empty with
// nothing chosen.
void FrmHostMaint::Hosts_TapSpotCollectionsLoad(const QString& name)
{
    const QString wanted = HostMaint_WantedCollection(name);
    // The old value is put back at the end instead of false, so a caller that is itself filling
    // the dialog stays protected.
    const bool wasFilling = filling_;
    filling_ = true;
    lbTapSpotsCollection->clear();
    QStringList names;
    QList<bool> graphical;
    if (Spots_Collections_Load(serverLink(), names, graphical)) {
        QList<std::pair<QString, bool>> entries;
        for (int i = 0; i < names.size(); ++i)
            entries.append({graphical.value(i) ? names.at(i) + QStringLiteral(" (Velmora)") : names.at(i), graphical.value(i)});
        // Sorted by the shown text without regard to case. The flag travels in the same pair, so
        // it stays with its name.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
        for (const auto& [text, g] : entries)
            lbTapSpotsCollection->addItem(text, g);
    }
    // The plain name is tried first, then the name with the graphical mark. If neither is in the
    // list, i is -1 and nothing is selected, which validation receives as tapSpotSelected = false.
    int i = lbTapSpotsCollection->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        i = lbTapSpotsCollection->findText(wanted + QStringLiteral(" (Velmora)"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    lbTapSpotsCollection->setCurrentIndex(i);
    // Takes back the disabling done by setTapSpotsUnavailable().
    lbTapSpotsCollection->setEnabled(true);
    filling_ = wasFilling;
}

// Stands in for the list when there are no collections to offer. The text is a real item at index
// 0, so validation sees a selected collection that is not graphical, and entry() hands the text to
// HostMaint_StoredCollection().
void FrmHostMaint::setTapSpotsUnavailable()
{
    const bool wasFilling = filling_;
    filling_ = true;
    lbTapSpotsCollection->clear();
    lbTapSpotsCollection->addItem(QStringLiteral("(Not Available)"));
    lbTapSpotsCollection->setCurrentIndex(0);
    lbTapSpotsCollection->setEnabled(false);
    lbTapSpotsCollection->setFocusPolicy(Qt::NoFocus);
    filling_ = wasFilling;
}

// Rebuilds the columns from nothing, so it can run again for each emulation. The widths come from
// the settings under View_Properties, the name unload() saves them by, with 2190 and 3135 as the
// values to start from.
void FrmHostMaint::Hosts_PropListSetup()
{
    lvProperties->clearRows();
    lvProperties->clearColumns();
    QString listName = QStringLiteral("View_Properties");
    lvProperties->addColumn(QStringLiteral("Property"), Listview_GetColumnWidth(lvProperties, 1, 2190, listName),
                            Qt::AlignLeft, QStringLiteral("property"));
    lvProperties->addColumn(QStringLiteral("Value"), Listview_GetColumnWidth(lvProperties, 2, 3135, listName),
                            Qt::AlignLeft, QStringLiteral("value"));
    // Columns count from 0 here but from 1 in the width lookups above, so this sorts by property
    // name.
    lvProperties->sortBy(0, Qt::AscendingOrder);
}

// Refills the list from hostProperties and keeps the user's place. Row keys are the property
// constants, which PropMaint_Remove() uses to find the property again.
void FrmHostMaint::Hosts_PropListLoad()
{
    ui::ListRow* current = lvProperties->currentRow();
    // The key is copied before the rows are cleared, because the row it belongs to does not
    // outlast clearRows().
    const QString keep = current ? current->key() : QString();
    lvProperties->clearRows();
    for (const auto& p : hostProperties) {
        QString name;
        QString description;
        const QString shown = Hosts_GetPropertyData(p->propertyConstant, p->propertyValue, name, description);
        if (ui::ListRow* row = lvProperties->addRow(p->propertyConstant, name, {shown}))
            row->setToolTip(0, description);
    }
    // When the earlier row is gone, for instance after a removal, the first row becomes current;
    // an empty list has no current row.
    ui::ListRow* again = lvProperties->row(keep);
    if (!again)
        again = lvProperties->rowAt(0);
    if (again)
        lvProperties->setCurrentRow(again);
}

// Removes the current row's property from the working collection and shows the list anew. Nothing
// is sent to the server here; the change leaves the dialog through entry().
void FrmHostMaint::PropMaint_Remove()
{
    try {
        ui::ListRow* row = lvProperties->currentRow();
        // A copy, because the list is rebuilt before the key is compared once more below. Without
        // a current row it is empty, and the lookup decides whether there is something to remove.
        const QString key = row ? row->key() : QString();
        if (!hostProperties.Item(key)) {
            ui::MsgBox(QStringLiteral("Could not access Emulation Property."), ui::Buttons::OK, ui::Icon::None,
                       QStringLiteral("Selection Error"));
            return;
        }
        hostProperties.Remove(key);
        ChangesMade = true;
        Hosts_PropListLoad();
        // Dropping SSHSession from this emulation can change which port applies. An empty result
        // keeps the port in the box.
        if (key == QLatin1String("SSHSession") && cmbEmulation->currentText() == QLatin1String("VT-VELMORA")) {
            if (const auto port = HostMaint_SshPort(QString(), true, oldPortNumber))
                txtHostPort->setText(*port);
        }
    } catch (const std::exception& e) {
        reportUnexpected("PropMaint_Remove", e);
    }
}

// Carries out the verb the context menu or a double click left in pendingCommand; another text
// does nothing.
void FrmHostMaint::runPopup()
{
    tmrPopup->stop();
    if (pendingCommand == QLatin1String("Add"))
        PropMaint_Add(*this);
    else if (pendingCommand == QLatin1String("Edit"))
        PropMaint_Update(*this);
    else if (pendingCommand == QLatin1String("Delete"))
        PropMaint_Remove();
}

void FrmHostMaint::insertMnemonic(int index)
{
    if (index <= 0 || index > int(scriptMnemonics.size()))
        return;
    // The combo box has taken the focus by now, so the target is the box eventFilter() remembered.
    // If neither script has had the focus yet, nothing is inserted.
    if (focusScript == tHostScript || focusScript == tReconnectAction)
        focusScript->insertPlainText(scriptMnemonics.at(index - 1)[1]);
    // Back to the blank line. Moving the index from code does not send activated, so this does not
    // call the function again.
    cmbMnemonic->setCurrentIndex(0);
}

// Locking starts the view port at row 1, column 1; unlocking sets 0 and 0 and disables both boxes.
// Typed values are overwritten either way. It hangs on clicked, so loading a stored entry with
// setChecked() does not reset its position.
void FrmHostMaint::viewPortLockedClicked()
{
    const bool locked = ckViewPortLocked->isChecked();
    tViewPortRow->setText(locked ? QStringLiteral("1") : QStringLiteral("0"));
    tViewPortCol->setText(locked ? QStringLiteral("1") : QStringLiteral("0"));
    tViewPortRow->setEnabled(locked);
    tViewPortCol->setEnabled(locked);
    markChanged();
}

// Turning the option off is allowed and already marked as a change; the message is a warning and
// takes nothing back.
void FrmHostMaint::followCursorClicked()
{
    markChanged();
    if (ckViewPortFollowCursor->isChecked())
        return;
    ui::MsgBox(QStringLiteral("You have turned off the 'Follow the Cursor' option.\r\n\r\nBe aware that there are some "
                              "circumstances where the device users may be confused if/when the cursor does not "
                              "appear in their view port."),
               ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Follow the Cursor is turned off"));
}

// Gathers the widgets into a HostEntryForm, lets HostMaint_Check() judge it against the known
// entries, and puts the focus on the field at fault. An exception counts as a failed check, so
// nothing is saved after one.
bool FrmHostMaint::HostMaint_Validate()
{
    try {
        HostEntryForm f;
        f.mode = Mode;
        f.originalName = OriginalDescription;
        f.name = txtHostName->text();
        f.address = txtAddress->text();
        f.port = txtHostPort->text();
        f.emulation = cmbEmulation->currentText();
        f.viewPortLocked = ckViewPortLocked->isChecked();
        f.viewPortCol = tViewPortCol->text();
        f.viewPortRow = tViewPortRow->text();
        f.separator = tHostAPISeparator->text();
        f.apiCol = tHostAPICol->text();
        f.apiRow = tHostAPIRow->text();
        f.scanOnly = lbScanOnly->currentIndex();
        f.keyboardOnly = lbKeyboardOnly->currentIndex();
        f.startScript = tHostScript->toPlainText();
        f.reconnectScript = tReconnectAction->toPlainText();
        f.startSecrets = &startSecrets;
        f.reconnectSecrets = &reconnectSecrets;
        // Index -1 means that the stored collection was not found or the list is empty; the check
        // is told so instead of getting a default.
        f.tapSpotSelected = lbTapSpotsCollection->currentIndex() >= 0;
        f.tapSpotGraphical = lbTapSpotsCollection->currentData().toBool();
        f.guiTapSpots = guiSettings.valueOf(QStringLiteral("tapspots")) == QLatin1String("true");
        const auto fault = HostMaint_Check(f, hostEntries);
        if (!fault) {
            const bool wasFilling = filling_;
            filling_ = true;
            // The check may have rewritten the address, and entry() reads the box and not the
            // form, so the result must go back into it. Done under filling_, as this is no edit by
            // the user.
            txtAddress->setText(f.address);
            filling_ = wasFilling;
            return true;
        }
        QWidget* focus = nullptr;
        switch (*fault) {
        case HostField::Name: focus = txtHostName; break;
        case HostField::Address: focus = txtAddress; break;
        case HostField::Port: focus = txtHostPort; break;
        case HostField::ViewPortCol: focus = tViewPortCol; break;
        case HostField::ViewPortRow: focus = tViewPortRow; break;
        case HostField::Separator: focus = tHostAPISeparator; break;
        case HostField::ApiCol: focus = tHostAPICol; break;
        case HostField::ApiRow: focus = tHostAPIRow; break;
        case HostField::KeyboardOnly: focus = lbKeyboardOnly; break;
        case HostField::StartScript: focus = tHostScript; break;
        case HostField::ReconnectScript: focus = tReconnectAction; break;
        case HostField::TapSpots: focus = lbTapSpotsCollection; break;
        case HostField::None: break;
        }
        if (focus)
            focus->setFocus();
        return false;
    } catch (const std::exception& e) {
        reportUnexpected("HostMaint_Validate", e);
        return false;
    }
}

// The way out through OK, also reached by Ctrl+S. Without changes it ends with finish(true),
// asking for neither rights nor valid contents; with changes it needs a right and a passed check
// before finish(false). In the other cases the dialog stays open.
void FrmHostMaint::cmdOK_Click()
{
    try {
        if (!ChangesMade) {
            finish(true);
            return;
        }
        // An entry without a group name counts as an addition too. In Update mode with an empty
        // editGroupName, either the add or the edit right is therefore enough; with a group name
        // it takes the edit right.
        const bool addRight = (Mode == QLatin1String("Add") || editGroupName.isEmpty()) && UserAdmin_IsAllowed(RIGHT_HOSTS_ADD);
        const bool editRight = Mode == QLatin1String("Update") && UserAdmin_IsAllowed(RIGHT_HOSTS_EDIT);
        if (!editable || (!addRight && !editRight)) {
            ui::MsgBox(QStringLiteral("You are not authorized to save changes."), ui::Buttons::OK, ui::Icon::Exclamation,
                       QStringLiteral("Not Authorized"));
            return;
        }
        if (HostMaint_Validate())
            finish(false);
    } catch (const std::exception& e) {
        reportUnexpected("cmdOK_Click", e);
    }
}

// Asks about changes when there are some and the entry could be saved. A save from there runs
// cmdOK_Click(), with the same rights and checks as OK.
void FrmHostMaint::cmdCancel_Click()
{
    cancelAsking(ChangesMade && editable, [this] { cmdOK_Click(); });
}

// Builds the entry from the widgets and the working collections, without checking anything;
// HostMaint_Validate() has to pass first for the values to be usable. Collections are handed over
// as clones, not as the dialog's own objects.
clsHosts FrmHostMaint::entry() const
{
    clsHosts h;
    h.hostname = txtHostName->text().trimmed();
    h.hostAddress = txtAddress->text();
    h.hostPort = txtHostPort->text();
    h.hostEmulation = cmbEmulation->currentText();
    h.hostSize = cmbSize->currentText();
    h.hostCapsLock = ckCapsLock->isChecked();
    h.hostClearField = ckClearField->isChecked();
    h.hostViewPortLocked = ckViewPortLocked->isChecked();
    // toInt() gives 0 for an empty or non-numeric box. The boxes take at most three characters, so
    // 999 is the largest value and fits a qint16.
    h.hostViewPortCol = qint16(tViewPortCol->text().toInt());
    h.hostViewPortRow = qint16(tViewPortRow->text().toInt());
    h.hostViewPortFollowCursor = ckViewPortFollowCursor->isChecked();
    // The script is trimmed first and then recoded with the secrets held for that same box, so the
    // start and reconnect collections must not be swapped.
    h.hostScript = Script_Recode(startSecrets, tHostScript->toPlainText().trimmed());
    h.reconnectAction = Script_Recode(reconnectSecrets, tReconnectAction->toPlainText().trimmed());
    h.hostProperties = hostProperties.Clone();
    h.altKeyboards = altKeyboards.Clone();
    h.barcodesEnabled = scanUndefinedBarcodes;
    h.fillShortScan = fillShortScan;
    h.lastFieldEnter = lastFieldEnter;
    h.barcodePrefix = barcodePrefix;
    h.barcodeSuffix = barcodeSuffix;
    h.barCodes = barCodes.Clone();
    // With nothing selected the index is -1, which is stored as 0, the first choice.
    h.hostScanOnly = qint16(std::max(0, lbScanOnly->currentIndex()));
    h.hostKeyboardOnly = qint16(std::max(0, lbKeyboardOnly->currentIndex()));
    h.hostAPISeparator = tHostAPISeparator->text();
    h.hostAPICol = qint16(tHostAPICol->text().toInt());
    h.hostAPIRow = qint16(tHostAPIRow->text().toInt());
    h.hostAPIAlwaysDisplay = ckHostAPIAlwaysDisplay->isChecked();
    h.hostRecoEnabled = recoEnabled;
    // The shown text can end in " (Velmora)", so it is translated into the form stored for this
    // server's build.
    h.tapSpotCollection = HostMaint_StoredCollection(lbTapSpotsCollection->currentText(), build());
    h.hostRecoScreens = recoScreens.Clone();
    h.guiSettings = guiSettings.Clone();
    return h;
}

// reopen() comes before both ways of running, so a test driver starts from the same state as a
// user. With a driver the call returns as soon as the driver does.
void FrmHostMaint::showModal()
{
    reopen();
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

// Remembers the script box last entered and opens the property menu on a right click. Focus events
// are noted and passed on; right presses on the property list are swallowed here.
bool FrmHostMaint::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a box is not recorded, so focusScript still names it while the user is in the
    // mnemonic list.
    if ((watched == tHostScript || watched == tReconnectAction) && event->type() == QEvent::FocusIn)
        focusScript = static_cast<QPlainTextEdit*>(watched);
    if (watched == lvProperties->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::RightButton) {
            // No menu for a list that may not be edited, nor for a right click with Shift, Ctrl or
            // Alt held; the press is still consumed, so it does not move the selection.
            if (!popupVisible_ || (m->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
                return true;
            // Edit and Delete work on the current row, so the row under the pointer becomes
            // current before the menu opens. A click below the last row leaves the current one as
            // it is.
            if (auto* row = static_cast<ui::ListRow*>(lvProperties->itemAt(m->position().toPoint())))
                lvProperties->setCurrentRow(row);
            // An empty list still offers Add New, which needs no row.
            const bool any = lvProperties->currentRow() != nullptr;
            popEdit->setEnabled(any);
            popDelete->setEnabled(any);
            // popup() returns at once; the chosen verb arrives later through the action's handler
            // and the timer.
            popEditor->popup(m->globalPosition().toPoint());
            return true;
        }
    }
    return HostEditDialog::eventFilter(watched, event);
}

} // namespace qv::admin
