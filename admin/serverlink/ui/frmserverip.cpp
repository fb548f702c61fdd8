/*
 * Lets the user enter a managed server's name, address, port and options, and applies the answer
 * to the server list. Adding, quick connecting and editing follow one path: build the dialog, fill
 * its fields, reset ChangesMade, call showModal, read the fields back if Cancel is false, then
 * call unload. OK goes through Servers_Validate before finish records the outcome, so a rejected
 * field keeps the dialog open. After a change the operations refresh the server list view and
 * update the tree. They share serverList and currentServer with the rest of the program, and both
 * may be null here.
 */
#include "admin/serverlink/ui/frmserverip.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/serverlink/ui/serverrules.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/serverlink/ui/uierrors.h"
#include "admin/core/ui/recentservers.h"
#include "common/placement_widget.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"
#include "platform/ui/treeview.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace qv::admin {

namespace {

// Shared by all instances of the dialog: once set, it replaces the modal loop in showModal until
// an empty function is installed.
ServerDialogDriver g_driver;

QCheckBox* checkBox(const QString& text, const QString& tip, QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(tip);
    return box;
}

} // namespace

void setServerDialogDriver(ServerDialogDriver driver)
{
    g_driver = std::move(driver);
}

FrmServerIP::FrmServerIP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmServerIP"));
    setWindowTitle(QStringLiteral("Quorvantis Server"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);

    frServer = new QGroupBox(QStringLiteral("Quorvantis Server Information"), this);
    auto* form = new QFormLayout(frServer);
    tServerName = new QLineEdit(frServer);
    tServerName->setObjectName(QStringLiteral("tServerName"));
    tServerName->setMaxLength(50);
    tServerName->setToolTip(QStringLiteral("Enter a friendly name for this Quorvantis Server."));
    tServerIP = new QComboBox(frServer);
    tServerIP->setObjectName(QStringLiteral("tServerIP"));
    tServerIP->setEditable(true);
    // Pressing Enter in an editable combo box would otherwise add the typed text to the drop-down;
    // the entries here come from mruServers alone.
    tServerIP->setInsertPolicy(QComboBox::NoInsert);
    tServerIP->setToolTip(QStringLiteral("Enter the Host Name or IP Address of the Quorvantis Server."));
    tServerIP->addItems(mruServers);
    // Filling an empty combo box selects its first item, so without this the dialog would open
    // with a recent address already entered.
    tServerIP->setCurrentIndex(-1);
    tServerIP->setEditText(QString());
    tServerPort = new QLineEdit(frServer);
    tServerPort->setObjectName(QStringLiteral("tServerPort"));
    tServerPort->setMaxLength(5);
    tServerPort->setToolTip(QStringLiteral("Enter the connection port of the Quorvantis Server."));
    tServerPort->setMaximumWidth(ui::twipsToPixelsX(900, this));
    ckQuery = checkBox(QStringLiteral("Do Not Query This Server"),
                       QStringLiteral("Select this option to cause the Administrator to 'skip' querying the server "
                                      "status. You can still select and manage the server."),
                       frServer, "ckQuery");
    ckExpand = checkBox(QStringLiteral("Auto-Expand Server Tree"),
                        QStringLiteral("Select this option to cause the tree node for this server to be automatically "
                                       "expanded when you log on."),
                        frServer, "ckExpand");
    form->addRow(QStringLiteral("Server Name:"), tServerName);
    form->addRow(QStringLiteral("Server IP:"), tServerIP);
    form->addRow(QStringLiteral("Server Port:"), tServerPort);
    form->addRow(QString(), ckQuery);
    form->addRow(QString(), ckExpand);
    outer->addWidget(frServer);

    frMobi = new QGroupBox(QStringLiteral("SOTI MobiControl Integration"), this);
    auto* mobi = new QFormLayout(frMobi);
    tMobiServer = new QLineEdit(frMobi);
    tMobiServer->setObjectName(QStringLiteral("tMobiServer"));
    tMobiServer->setToolTip(QStringLiteral("Enter the host name or IP address of the SOTI MobiControl Deployment Server."));
    ckMobiAlwaysAvailable = checkBox(QStringLiteral("Always Available?"),
                                     QStringLiteral("Check this box to have the MobiControl menu option always "
                                                    "available in the Connections List."),
                                     frMobi, "ckMobiAlwaysAvailable");
    mobi->addRow(QStringLiteral("Deployment Server:"), tMobiServer);
    mobi->addRow(QString(), ckMobiAlwaysAvailable);
    outer->addWidget(frMobi);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    outer->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, &FrmServerIP::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &FrmServerIP::CancelButton_Click);
    // Text set by code fires these signals too. Callers therefore reset ChangesMade after filling
    // the fields; otherwise an untouched dialog would ask about pending changes on Cancel.
    const auto changed = [this] { ChangesMade = true; };
    connect(tServerName, &QLineEdit::textChanged, this, changed);
    connect(tServerIP, &QComboBox::editTextChanged, this, changed);
    connect(tServerPort, &QLineEdit::textChanged, this, changed);

    // Takes the layout's preferred size but widens it to at least 5400 twips, which is 3.75 inches
    // at 1440 twips to the inch. The 0 puts no lower limit on the height.
    setFixedSize(sizeHint().expandedTo(QSize(ui::twipsToPixelsX(5400, this), 0)));
    // A failure to restore the placement is reported and swallowed here, because an exception
    // leaving the constructor would mean no dialog at all.
    try {
        common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    } catch (const std::exception& e) {
        reportUnexpected(" Form_Load ", e);
    }
}

FrmServerIP::~FrmServerIP() = default;

void FrmServerIP::OKButton_Click()
{
    try {
        // On failure the dialog stays open with the focus already on the field to correct, and
        // Cancel is left as it was.
        if (!Servers_Validate(*this))
            return;
        finish(false);
    } catch (const std::exception& e) {
        reportUnexpected("OKButton_Click", e);
    }
}

void FrmServerIP::CancelButton_Click()
{
    try {
        // Yes takes the same route as the OK button, so invalid fields still keep the dialog open.
        // No falls through to finish and drops the entries. Cancel returns to the dialog with
        // everything as typed.
        if (ChangesMade) {
            const ui::Answer a = ui::MsgBox(QStringLiteral("Do you want to save your changes?"), ui::Buttons::YesNoCancel,
                                            ui::Icon::Question, QStringLiteral("Changes Pending"));
            if (a == ui::Answer::Yes) {
                OKButton_Click();
                return;
            }
            if (a == ui::Answer::Cancel)
                return;
        }
        finish(true);
    } catch (const std::exception& e) {
        reportUnexpected("CancelButton_Click", e);
    }
}

void FrmServerIP::finish(bool cancelled)
{
    // Set before the dialog is hidden, since the caller tests this flag as soon as showModal
    // returns. A driver may click the buttons on a dialog that was never shown; then there is no
    // modal loop to end and only the result code is stored.
    Cancel = cancelled;
    // Hiding ends the modal loop; the operation reads the fields and unloads the dialog.
    if (isVisible())
        done(cancelled ? QDialog::Rejected : QDialog::Accepted);
    else
        setResult(cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void FrmServerIP::showModal()
{
    // Starts as cancelled, so that a driver which returns without clicking either button changes
    // nothing in the server list. Only a successful OK turns it to false.
    Cancel = true;
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

void FrmServerIP::unload()
{
    // The placement is stored before the window closes, and a failure to store it does not stop
    // the closing.
    try {
        common::Form_SaveWindow(this, iniPath(), centerAllPanels);
    } catch (const std::exception& e) {
        reportUnexpected(" Form_Unload ", e);
    }
    // Qt sends a close event even to a hidden window. Without this flag closeEvent would take the
    // call for the user's close box and could ask about unsaved changes after the operation has
    // already finished.
    closingByCode_ = true;
    close();
    closingByCode_ = false;
}

void FrmServerIP::closeEvent(QCloseEvent* e)
{
    if (closingByCode_) {
        e->accept();
        return;
    }
    // The close box acts as the Cancel button.
    e->ignore();
    try {
        CancelButton_Click();
    } catch (const std::exception& ex) {
        reportUnexpected("Form_QueryUnload", ex);
    }
}

void FrmServerIP::reject()
{
    // Esc arrives here. The base class version is not called, because it would hide the dialog
    // without the question about unsaved changes. There is no recursion, as finish uses done and
    // not reject.
    CancelButton_Click();
}

bool Servers_Validate(FrmServerIP& d)
{
    try {
        ServerFields fields;
        fields.name = d.tServerName->text();
        fields.address = d.tServerIP->currentText();
        fields.port = d.tServerPort->text();
        fields.mobiServer = d.tMobiServer->text();
        // False while editing, where Servers_Edit has disabled the address box, so the check knows
        // that the user cannot alter the address.
        fields.addressEnabled = d.tServerIP->isEnabled();
        // The list is passed as a plain pointer and is null until a server list has been created.
        const ValidationResult r = validateServerFields(fields, serverList.get());
        // An empty cleaned address leaves the typed text alone. The write-back comes before r.ok
        // is returned, so that addFromDialog later reads the cleaned form from the same box.
        if (!r.cleanedAddress.isEmpty())
            d.tServerIP->setEditText(r.cleanedAddress);
        switch (r.focus) {
        case ServerField::Name: d.tServerName->setFocus(); break;
        case ServerField::Address: d.tServerIP->setFocus(); break;
        case ServerField::Port: d.tServerPort->setFocus(); break;
        case ServerField::DeploymentServer: d.tMobiServer->setFocus(); break;
        case ServerField::None: break;
        }
        return r.ok;
    } catch (const std::exception& e) {
        reportUnexpected("Servers_Validate", e);
        // An exception counts as a failed check: the dialog stays open and nothing is taken over
        // from it.
        return false;
    }
}

namespace {

// A new entry of the server list from the dialog's fields; nullptr when the address is listed.
std::shared_ptr<clsServer> addFromDialog(const FrmServerIP& d)
{
    // The list is created on demand, so the first server can be added when none has been loaded.
    if (!serverList)
        serverList = std::make_unique<colServers>();
    const QString address = d.tServerIP->currentText().trimmed();
    auto entry = serverList->Add(d.tServerName->text().trimmed(), address, d.tServerPort->text().trimmed(), 0,
                                 QString(), QString(), QString(), QString(), QString(), 0, false, QString(), QString(),
                                 QString(), -1, d.ckQuery->isChecked(), d.ckExpand->isChecked(),
                                 serverKey(address, d.tServerPort->text()));
    // Add has no arguments for the MobiControl values, so they are set on the new entry
    // afterwards. When the address is already listed there is no new entry, and the existing one
    // keeps its values.
    if (entry) {
        entry->mobiServer = d.tMobiServer->text().trimmed();
        entry->mobiAlwaysAvailable = d.ckMobiAlwaysAvailable->isChecked();
    }
    return entry;
}

} // namespace

void Servers_Add()
{
    // Created outside the try block so that unload below also runs after an exception has been
    // reported. Without a main window the dialog simply has no parent.
    auto dialog = std::make_unique<FrmServerIP>(mainWindow() ? mainWindow()->dialogParent() : nullptr);
    try {
        FrmServerIP& d = *dialog;
        d.setWindowTitle(QStringLiteral("Add New Quorvantis Server"));
        d.tServerName->clear();
        d.tServerIP->setEditText(QString());
        d.tServerPort->setText(QStringLiteral("3006"));
        d.tMobiServer->clear();
        d.ckQuery->setChecked(false);
        d.ckExpand->setChecked(false);
        d.ckMobiAlwaysAvailable->setChecked(false);
        // Has to follow the field assignments above, which set the flag themselves.
        d.ChangesMade = false;
        d.showModal();
        if (!d.Cancel) {
            ui::setHourglass(true);
            addFromDialog(d);
            Servers_Save();
            Servers_ListSetup();
            Servers_ListLoad(true);
            Servers_QueryAll();
            Servers_TreeLoad();
        }
    } catch (const std::exception& e) {
        reportUnexpected("Servers_Add", e);
    }
    dialog->unload();
    // Outside the try block, so the normal pointer comes back after a cancelled dialog or an
    // exception as well.
    ui::setHourglass(false);
}

void Servers_QuickConnect()
{
    auto dialog = std::make_unique<FrmServerIP>(mainWindow() ? mainWindow()->dialogParent() : nullptr);
    try {
        FrmServerIP& d = *dialog;
        d.setWindowTitle(QStringLiteral("Quick Connect to Quorvantis Server"));
        d.tServerName->clear();
        d.tServerIP->setEditText(QString());
        d.tServerPort->setText(QStringLiteral("3006"));
        d.tMobiServer->clear();
        d.ckQuery->setChecked(true);
        // The box is ticked and locked, so addFromDialog always creates a quick connect entry with
        // querying switched off.
        d.ckQuery->setEnabled(false);
        d.ckExpand->setChecked(true);
        d.ckExpand->setEnabled(true);
        d.ckMobiAlwaysAvailable->setChecked(false);
        d.ChangesMade = false;
        d.showModal();
        if (!d.Cancel) {
            ui::setHourglass(true);
            // Reached for this run only: never written to servers.xml.
            const std::shared_ptr<clsServer> entry = addFromDialog(d);
            // Marked before the list and tree are rebuilt below, so that they already see it as a
            // quick connect entry.
            if (entry)
                entry->serverQuickConnect = true;
            mruAdd(d.tServerIP->currentText());
            Servers_ListSetup();
            Servers_ListLoad(true);
            Servers_QueryAll();
            Servers_TreeLoad();
            // Selecting comes after Servers_TreeLoad because the node must exist first. If the
            // address was already listed, entry is null and the current server stays as it was,
            // though the address has still been put into the recently used list.
            if (entry) {
                Servers_SetCurrentServer(entry);
                if (MainWindow* w = mainWindow())
                    w->serverTree()->selectNode(serverNodeKey(entry->key()));
            }
        }
    } catch (const std::exception& e) {
        reportUnexpected("Servers_QuickConnect", e);
    }
    dialog->unload();
    ui::setHourglass(false);
}

void Servers_Edit()
{
    if (!currentServer)
        return;
    auto dialog = std::make_unique<FrmServerIP>(mainWindow() ? mainWindow()->dialogParent() : nullptr);
    try {
        FrmServerIP& d = *dialog;
        // Keeps its own reference, so the entry being edited stays alive and stays the same one
        // even if currentServer is replaced while the dialog is open or during the refresh.
        const std::shared_ptr<clsServer> s = currentServer;
        d.setWindowTitle(QStringLiteral("Edit Quorvantis Server"));
        d.tServerName->setText(s->serverName);
        d.tServerIP->setEditText(s->serverIP);
        d.tServerPort->setText(s->serverPort);
        d.tMobiServer->setText(s->mobiServer);
        // The entry's key is built from address and port when it is added. Locking both keeps the
        // key valid, both in serverList and for finding the tree node further down.
        d.tServerIP->setEnabled(false);
        d.tServerPort->setEnabled(false);
        d.ckQuery->setChecked(s->serverSkip);
        d.ckExpand->setChecked(s->serverAutoExpand);
        d.ckMobiAlwaysAvailable->setChecked(s->mobiAlwaysAvailable);
        d.ChangesMade = false;
        d.showModal();
        if (!d.Cancel) {
            s->serverName = d.tServerName->text();
            s->serverSkip = d.ckQuery->isChecked();
            s->serverAutoExpand = d.ckExpand->isChecked();
            s->mobiServer = d.tMobiServer->text().trimmed();
            s->mobiAlwaysAvailable = d.ckMobiAlwaysAvailable->isChecked();
            Servers_Save();
            Servers_ListSetup();
            Servers_ListLoad(true);
            Servers_QueryAll();
            // The node is renamed in place instead of reloading the whole tree, which is enough
            // because the key has not changed. A server without a node in the tree is skipped.
            if (MainWindow* w = mainWindow()) {
                if (ui::TreeNode* node = w->serverTree()->node(serverNodeKey(s->key())))
                    node->setNodeText(s->serverName);
            }
            Servers_ShowCurrentServer();
        }
    } catch (const std::exception& e) {
        reportUnexpected("Servers_Edit", e);
    }
    dialog->unload();
}

void Servers_Delete(const std::shared_ptr<clsServer>& server)
{
    if (!server)
        return;
    try {
        const ui::Answer a = ui::MsgBox(QStringLiteral("Are you sure that you want to delete ") + server->serverName
                                            + QStringLiteral(" from the manangement list?"),
                                        ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete Server"));
        if (a != ui::Answer::Yes)
            return;
        // Removal goes by key and comes before saving, so the stored list no longer holds the
        // entry.
        if (serverList)
            serverList->Remove(server->key());
        Servers_Save();
        // An empty server is handed over rather than a null pointer. The argument is a reference
        // and may be currentServer itself, so it should not be read after this call.
        Servers_SetCurrentServer(std::make_shared<clsServer>());
        // If the servers view is already showing, its list needs no new setup and is only
        // reloaded.
        if (currentView != QLatin1String("servers"))
            Servers_ListSetup();
        Servers_ListLoad(false);
        Servers_TreeLoad();
    } catch (const std::exception& e) {
        reportUnexpected("Servers_Delete", e);
    }
}

} // namespace qv::admin
