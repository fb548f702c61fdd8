/*
 * Shows the deployment packages in the main window's list and lets the user edit, remove and
 * import them. Deployment_Configure prepares the columns, loads the packages into
 * deployDescriptors and fills the rows from there. Edit and remove find the selected row's package
 * in deployDescriptors, ask Deployment_MayWrite, and only then change it in memory, save and
 * rebuild the list. The edit dialog does not touch the package itself: its ChangesMade flag tells
 * the caller whether to copy the fields back. The import dialog works in two steps, and its button
 * captions hold the current step.
 */
#include "admin/deployment/ui/deploymentview.h"

#include "admin/core/filedialogs.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/readstate.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/errorbox.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/deployment/deploylist.h"
#include "admin/deployment/descriptors.h"
#include "admin/deployment/package.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "common/placement_widget.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace qv::admin {

namespace {

// The text is forced to plain because QLabel otherwise guesses the format, and a package value
// that looks like HTML would be rendered instead of shown as stored.
QLabel* fieldLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(260);
    return l;
}

// Reports a std::exception in a box titled with the routine's name and does not pass it on. Calls
// nest: when Deployment_Configure calls Deployment_ListSetup, a failure in the inner one is shown
// there and the outer one carries on with its next step.
void runGuarded(const char* name, const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        ui::MsgBox(QStringLiteral("Error No. 5 Occurred - ") + QString::fromLocal8Bit(e.what()), ui::Buttons::OK,
                   ui::Icon::Critical, QString::fromLatin1(name));
    }
}

// The main list also serves other views, so its rows are taken for packages only while currentView
// is "deployment". A row can be current without being selected, hence the second check. The
// trimmed text of the first column is the lookup name, so that column has to keep showing the
// package name.
std::shared_ptr<clsDescriptor> selectedPackage()
{
    ui::ListView* list = MainWindow_List();
    if (!list || currentView != QLatin1String("deployment"))
        return nullptr;
    ui::ListRow* row = list->currentRow();
    if (!row || !row->isSelected())
        return nullptr;
    return deployDescriptors.Item(row->text(0).trimmed());
}

} // namespace

// --- the package dialog -------------------------------------------------------------------

FrmDeployMaint::FrmDeployMaint(QWidget* parent)
    : GuardedDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDeployMaint"));
    setWindowTitle(QStringLiteral("Deployment Package Maintenance"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lPackageName = fieldLabel(this);
    lPackageBuild = fieldLabel(this);
    lPackageDate = fieldLabel(this);
    lClientFile = fieldLabel(this);
    lDeployCRC = fieldLabel(this);
    lDeployFile = fieldLabel(this);
    form->addRow(QStringLiteral("Package Name:"), lPackageName);
    form->addRow(QStringLiteral("Version(Build):"), lPackageBuild);
    form->addRow(QStringLiteral("Release Date:"), lPackageDate);
    form->addRow(QStringLiteral("Client File:"), lClientFile);
    form->addRow(QStringLiteral("Deploy CRC File:"), lDeployCRC);
    form->addRow(QStringLiteral("Deployment File:"), lDeployFile);
    ckEnabled = new QCheckBox(QStringLiteral("Package Enabled:"), this);
    ckEnabled->setLayoutDirection(Qt::RightToLeft);
    ckEnabled->setToolTip(QStringLiteral("Select this option to make this package available"));
    ckMandatory = new QCheckBox(QStringLiteral("Mandatory Update:"), this);
    ckMandatory->setLayoutDirection(Qt::RightToLeft);
    ckMandatory->setToolTip(QStringLiteral("Select this option to force devices to be updated"));
    ckDMEnabled = new QCheckBox(QStringLiteral("Deploy DM Agent:"), this);
    ckDMEnabled->setLayoutDirection(Qt::RightToLeft);
    ckDMEnabled->setToolTip(QStringLiteral("Select this option to deploy the Device Management Agent"));
    form->addRow(ckEnabled);
    form->addRow(ckMandatory);
    form->addRow(ckDMEnabled);
    layout->addLayout(form);
    auto* range = new QGroupBox(QStringLiteral("Deployment Address Range (Blank for ALL)"), this);
    auto* rangeLayout = new QFormLayout(range);
    tLowRange = new QLineEdit(range);
    // Fifteen characters hold the longest dotted IPv4 address, such as 255.255.255.255.
    tLowRange->setMaxLength(15);
    tHighRange = new QLineEdit(range);
    tHighRange->setMaxLength(15);
    rangeLayout->addRow(QStringLiteral("Low IP Range:"), tLowRange);
    rangeLayout->addRow(QStringLiteral("High IP Range:"), tHighRange);
    layout->addWidget(range);
    layout->addWidget(new QLabel(QStringLiteral("Package Devices:"), this));
    lbDeviceTypes = new QListWidget(this);
    lbDeviceTypes->setSortingEnabled(true);
    lbDeviceTypes->setMaximumHeight(120);
    // Mouse presses in an item view arrive at its viewport, not at the list widget, so the filter
    // has to sit there for the context menu to work.
    lbDeviceTypes->viewport()->installEventFilter(this);
    layout->addWidget(lbDeviceTypes);
    auto* buttons = new QHBoxLayout;
    popSave = new QPushButton(QStringLiteral("&Save Changes"), this);
    popSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    popExit = new QPushButton(QStringLiteral("E&xit"), this);
    buttons->addStretch();
    buttons->addWidget(popSave);
    buttons->addWidget(popExit);
    layout->addLayout(buttons);
    connect(popSave, &QPushButton::clicked, this, &FrmDeployMaint::popSave_Click);
    connect(popExit, &QPushButton::clicked, this, &FrmDeployMaint::popExit_Click);
    // clicked comes only from the user, while setChecked does not raise it. The address boxes
    // below use textChanged, which setText raises as well, so code that fills them has to put
    // ChangesMade right afterwards.
    for (QCheckBox* box : {ckEnabled, ckMandatory, ckDMEnabled})
        connect(box, &QCheckBox::clicked, this, [this] { ChangesMade = true; });
    for (QLineEdit* box : {tLowRange, tHighRange})
        connect(box, &QLineEdit::textChanged, this, [this] { ChangesMade = true; });
    refuseNonAnsiIn(this);
    common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
}

FrmDeployMaint::~FrmDeployMaint()
{
    common::Form_SaveWindow(this, iniPath(), centerAllPanels);
}

// Checks the address range and closes the dialog. Nothing is stored here: Deployment_Update reads
// the fields after exec returns. On a fault the dialog stays open with the focus in the faulty
// box, and a fault without text moves the focus without a message.
void FrmDeployMaint::popSave_Click()
{
    runGuarded("popSave_Click", [this] {
        if (!isEnabled() || !editRight)
            return;
        QString low = tLowRange->text();
        QString high = tHighRange->text();
        if (const auto fault = Deployment_CheckRange(low, high)) {
            if (!fault->text.isEmpty())
                ui::MsgBox(fault->text, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Invalid IP Range"));
            (fault->low ? tLowRange : tHighRange)->setFocus();
            return;
        }
        // The checked texts go back into the boxes. Where that alters a box, textChanged sets
        // ChangesMade, so the earlier value is kept and restored. Otherwise saving an untouched
        // package could count as an edit and cause an upload.
        const bool changes = ChangesMade;
        tLowRange->setText(low);
        tHighRange->setText(high);
        ChangesMade = changes;
        hideWindow(true);
    });
}

// Closes at once when nothing changed, else asks. Choosing Save goes through popSave_Click, so a
// bad address range still keeps the dialog open.
void FrmDeployMaint::popExit_Click()
{
    runGuarded("popExit_Click", [this] {
        if (!ChangesMade) {
            hideWindow(false);
            return;
        }
        switch (askChangesPending()) {
        case PendingChoice::Save: popSave_Click(); break;
        case PendingChoice::Discard:
            // Deployment_Update looks at this flag after the dialog closes, so it must be cleared
            // for the edits to be dropped.
            ChangesMade = false;
            hideWindow(false);
            break;
        case PendingChoice::Stay: break;
        }
    });
}

// A package keeps at least one device type: with two rows and one selected, Delete is offered, but
// with a single row it is not.
bool FrmDeployMaint::deleteOffered() const
{
    return lbDeviceTypes->selectedItems().size() == 1 && lbDeviceTypes->count() > 1;
}

// Opens the device type menu on a plain right click, for users with the edit right. Other events
// go on to the base class.
bool FrmDeployMaint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbDeviceTypes->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::RightButton && m->modifiers() == Qt::NoModifier && editRight) {
            // The row under the pointer becomes current first, so that Delete acts on the row
            // clicked. A click below the last row leaves the selection as it was.
            if (QListWidgetItem* item = lbDeviceTypes->itemAt(m->pos()))
                lbDeviceTypes->setCurrentItem(item);
            QMenu menu(this);
            menu.addAction(QStringLiteral("&Add Custom Device Type"), this, &FrmDeployMaint::popAddDevice_Click);
            if (deleteOffered()) {
                menu.addSeparator();
                menu.addAction(QStringLiteral("&Delete"), this, &FrmDeployMaint::popDeleteDevice_Click);
            }
            menu.exec(m->globalPosition().toPoint());
            // The press is consumed, so the list does not handle it a second time after the menu
            // has closed.
            return true;
        }
    }
    return GuardedDialog::eventFilter(watched, event);
}

// The existing types are collected first because Deployment_CustomTypeProblem judges the answer
// against them. It returns a message for a refused answer and otherwise hands the type to add back
// through its last argument; an empty type with no message adds nothing.
void FrmDeployMaint::popAddDevice_Click()
{
    const std::optional<QString> answer =
        ui::prompter().input(QStringLiteral("Device Type:"), QStringLiteral("Add Custom Device Type"), QString());
    if (!answer)
        return;
    QStringList existing;
    for (int i = 0; i < lbDeviceTypes->count(); ++i)
        existing << lbDeviceTypes->item(i)->text();
    QString type;
    const QString problem = Deployment_CustomTypeProblem(*answer, existing, type);
    if (!problem.isEmpty()) {
        ui::MsgBox(problem, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Invalid Custom Device Type"));
        return;
    }
    if (type.isEmpty())
        return;
    lbDeviceTypes->addItem(type);
    ChangesMade = true;
}

void FrmDeployMaint::popDeleteDevice_Click()
{
    // The condition is tested again here, so first() below is not called on an empty selection and
    // the last type stays.
    if (!deleteOffered())
        return;
    QListWidgetItem* item = lbDeviceTypes->selectedItems().first();
    if (ui::MsgBox(QStringLiteral("Are you sure you want to delete the '") + item->text()
                       + QStringLiteral("' device type from the list of devices to which this package will be deployed?"),
                   ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Delete Device Type from Deployment Package"))
        != ui::Answer::Yes)
        return;
    // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
    delete item;
    ChangesMade = true;
}

// --- the import dialog --------------------------------------------------------------------

FrmDeployImport::FrmDeployImport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDeployImport"));
    setWindowTitle(QStringLiteral("Import a Deployment Package"));
    auto* layout = new QVBoxLayout(this);
    pbTransfer = new QProgressBar(this);
    pbTransfer->setTextVisible(false);
    pbTransfer->hide();
    layout->addWidget(pbTransfer);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Package File:"), this));
    txtLocalFileName = new QLineEdit(this);
    txtLocalFileName->setToolTip(QStringLiteral("Enter or browse for the local file to send or receive"));
    txtLocalFileName->setMinimumWidth(360);
    cBrowse = new QPushButton(QStringLiteral("..."), this);
    cBrowse->setToolTip(QStringLiteral("Browse for the local file"));
    cBrowse->setFixedWidth(32);
    fileRow->addWidget(txtLocalFileName);
    fileRow->addWidget(cBrowse);
    layout->addLayout(fileRow);
    auto* form = new QFormLayout;
    lblPackageName = fieldLabel(this);
    lblPackageBuild = fieldLabel(this);
    lblPackageDate = fieldLabel(this);
    lblImportStatus = new QLabel(QStringLiteral("Waiting to verify selected package."), this);
    lblImportStatus->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    form->addRow(QStringLiteral("Package:"), lblPackageName);
    form->addRow(QStringLiteral("Version(Build):"), lblPackageBuild);
    form->addRow(QStringLiteral("Date:"), lblPackageDate);
    form->addRow(QStringLiteral("Import Status:"), lblImportStatus);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    cImport = new QPushButton(QStringLiteral("&Verify"), this);
    cImport->setDefault(true);
    cExit = new QPushButton(QStringLiteral("&Close"), this);
    buttons->addStretch();
    buttons->addWidget(cImport);
    buttons->addWidget(cExit);
    layout->addLayout(buttons);
    connect(cImport, &QPushButton::clicked, this, &FrmDeployImport::cImport_Click);
    connect(cExit, &QPushButton::clicked, this, &FrmDeployImport::cExit_Click);
    connect(cBrowse, &QPushButton::clicked, this, [this] {
        QString pattern = QStringLiteral("*.sdp");
        const QString chosen = BrowseOpenFile(txtLocalFileName->text(), pattern, true);
        if (!chosen.isEmpty())
            txtLocalFileName->setText(chosen);
    });
    // A verification holds only for the path it was made with. Any change to the path after it
    // turns the button back to Verify and clears the package details, so a different file cannot
    // be imported on the strength of the earlier check.
    connect(txtLocalFileName, &QLineEdit::textChanged, this, [this] {
        if (cImport->text() == QLatin1String("&Import")) {
            cImport->setText(QStringLiteral("&Verify"));
            lblPackageName->clear();
            lblPackageBuild->clear();
            lblPackageDate->clear();
        }
    });
    // Form_Setup returns an extra text, which fills the file box when it is not blank. The
    // destructor passes the box's path to Form_SaveWindow as its extra, or a null pointer when the
    // box is blank.
    const QString extra = common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    if (!extra.trimmed().isEmpty())
        txtLocalFileName->setText(extra.trimmed());
}

FrmDeployImport::~FrmDeployImport()
{
    const QString file = txtLocalFileName->text().trimmed();
    common::Form_SaveWindow(this, iniPath(), centerAllPanels, file.isEmpty() ? nullptr : &file);
}

QString FrmDeployImport::label() const
{
    return lblImportStatus->text();
}

void FrmDeployImport::setLabel(const QString& text)
{
    lblImportStatus->setText(text);
}

// For 3 GiB (3221225472 bytes) the maximum is 3145728 + 1 = 3145729, well within an int. The added
// 1 keeps the maximum above zero for tiny or empty packages, since a QProgressBar with a range of
// 0 to 0 shows a busy animation instead of progress.
void FrmDeployImport::setProgress(qint64 value, qint64 maximum)
{
    // The bar counts in KiB so that a package over 2 GiB still fits its range.
    pbTransfer->setMaximum(int(qMax<qint64>(maximum, 1) >> 10) + 1);
    // The value is held between 0 and maximum before scaling, so a count beyond the announced size
    // cannot leave the bar's range.
    pbTransfer->setValue(int(qBound<qint64>(0, value, maximum) >> 10));
}

// The button's caption decides what a click does. Under Verify the package is checked, and on
// success its details are shown and the caption becomes Import; on failure the caption stays, so
// the user can try again. Under Import the package is transferred and the dialog closes whatever
// the result.
void FrmDeployImport::cImport_Click()
{
    const auto status = [this](const QString& s) {
        lblImportStatus->setText(s);
        // Paints the text at once, since an ordinary update would wait for the event loop while
        // this handler is still working.
        lblImportStatus->repaint();
    };
    if (cImport->text() == QLatin1String("&Verify")) {
        if (Deploy_VerifyPackage(serverLink(), txtLocalFileName->text(), status)) {
            // The descriptor collections count from 1, so this is the first entry left by the
            // verification.
            const auto d = importDescriptors.Item(1);
            lblPackageName->setText(d->packageName);
            lblPackageBuild->setText(d->packageBuild);
            lblPackageDate->setText(Deployment_DateText(d->packageDate));
            cImport->setText(QStringLiteral("&Import"));
        }
        return;
    }
    // Cleared before the exit button turns into Cancel, so that only a click made during this
    // import can set it.
    CancelTransfer = false;
    cImport->setEnabled(false);
    cExit->setText(QStringLiteral("&Cancel"));
    pbTransfer->show();
    serverLink().setTransferWindow(this);
    std::optional<ui::HourglassGuard> busy(std::in_place);
    const bool imported = Deploy_Import(serverLink(), status);
    // Ends the hourglass before the list is reloaded and the dialog closes.
    busy.reset();
    serverLink().setTransferWindow(nullptr);
    if (imported) {
        Cancel = false;
        // Another view may be using the main list, and package rows must not be loaded into it.
        if (currentView == QLatin1String("deployment"))
            Deployment_ListLoad();
    }
    hide();
    done(imported ? QDialog::Accepted : QDialog::Rejected);
}

// While an import runs the caption is Cancel, and a click only raises CancelTransfer. The dialog
// stays open until Deploy_Import returns and cImport_Click closes it, because that handler is
// still using the dialog's widgets.
void FrmDeployImport::cExit_Click()
{
    if (cExit->text() == QLatin1String("&Cancel")) {
        CancelTransfer = true;
        return;
    }
    Cancel = true;
    hide();
    done(QDialog::Rejected);
}

// Escape and the window's close button arrive here in a QDialog. Sending them through cExit_Click
// makes them cancel a running import instead of closing the dialog under it.
void FrmDeployImport::reject()
{
    cExit_Click();
}

// --- the view -------------------------------------------------------------------------------

bool Deployment_MayWrite()
{
    // Without a current server the answer is false and ServerFile_MayWrite is not asked.
    return currentServer
           && ServerFile_MayWrite(QString::fromLatin1(kDeployFileName), QStringLiteral("Save Deployment File"));
}

bool Deployment_Save()
{
    return Deployment_Save(serverLink());
}

// The view is set up before the file is loaded, so a failed load leaves the deployment columns
// with no rows instead of the previous view's contents.
void Deployment_Configure()
{
    if (commsBusy || !Authenticate())
        return;
    ui::ListView* list = MainWindow_List();
    runGuarded("Deployment_Configure", [list] {
        ui::HourglassGuard busy;
        Deployment_ListSetup();
        if (list)
            list->setUpdatesEnabled(false);
        // Turns painting back on however the block is left, by an exception too; otherwise the
        // list would stay frozen on screen.
        struct Resume {
            ui::ListView* l;
            ~Resume()
            {
                if (l)
                    l->setUpdatesEnabled(true);
            }
        } resume{list};
        if (Deployment_Load(serverLink(), false))
            Deployment_ListLoad();
    });
}

void Deployment_ListSetup()
{
    runGuarded("Deployment_ListSetup", [] {
        // Has to come before clearColumns, while the previous view's columns still exist.
        Admin_List_SaveColumnWidths();
        currentView = QStringLiteral("deployment");
        MainWindow* w = mainWindow();
        if (!w)
            return;
        w->setManageCaption(QStringLiteral("Manage Client Deployment"));
        w->showViewHeader();
        ui::ListView* list = w->mainList();
        list->clearRows();
        list->clearColumns();
        // The first widths hold each header whole ("Release Date" was cut at the narrower ones).
        Listview_AddColumns(list, QStringLiteral("lvPackages"), {
            {"Package Name", 2500, "packagename"},     {"Version(Build)", 1560, "packagebuild"},
            {"Release Date", 1500, "packagedate"},     {"Enabled", 960, "packageenabled"},
            {"Mandatory", 1200, "packagemandatory"},   {"Deploy DM", 1200, "packagedmenabled"},
            {"Low IP Range", 1500, "packagelowrange"}, {"High IP Range", 1560, "packagehighrange"},
        });
        list->sortBy(0, Qt::AscendingOrder);
    });
}

void Deployment_ListLoad()
{
    runGuarded("Deployment_ListLoad", [] {
        ui::ListView* list = MainWindow_List();
        if (!list)
            return;
        ui::ListRow* current = list->currentRow();
        // The key is copied because clearRows does away with the row it comes from.
        const QString wanted = current && current->isSelected() ? current->key() : QString();
        list->clearRows();
        // Without a server the cells are built for build 0.
        const int build = currentServer ? currentServer->serverBuild : 0;
        for (int i = 1; i <= deployDescriptors.Count(); ++i) {
            const clsDescriptor& d = *deployDescriptors.Item(i);
            // The row key is the name with a prefix, such as PKG-Alpha for a package named Alpha.
            // The same key finds the row again after a reload.
            list->addRow(QStringLiteral("PKG-") + d.packageName, d.packageName, Deployment_RowCells(d, build));
        }
        list->sortNow();
        // Chosen after sorting, so the fallback is the top row as displayed. It applies when
        // nothing was selected or when the package has gone, for example after a removal.
        ui::ListRow* chosen = wanted.isEmpty() ? nullptr : list->row(wanted);
        if (!chosen)
            chosen = list->rowAt(0);
        if (chosen)
            list->setCurrentRow(chosen);
    });
}

// Fills the dialog from the selected package, runs it, and copies the fields back only if
// ChangesMade is still set afterwards. The shared pointer keeps the descriptor alive while the
// dialog is open. Users without the edit right get the same dialog with its fields disabled and no
// Save button.
void Deployment_Update()
{
    runGuarded("Deployment_Update", [] {
        const std::shared_ptr<clsDescriptor> d = selectedPackage();
        if (!d)
            return;
        FrmDeployMaint dialog(MainWindow_DialogParent());
        {
            // The inner block ends the hourglass before exec, so it does not show while the user
            // works in the dialog.
            ui::HourglassGuard busy;
            const bool edit = UserAdmin_IsAllowed(RIGHT_DEPLOY_EDIT);
            dialog.editRight = edit;
            dialog.lPackageName->setText(d->packageName.trimmed());
            dialog.lPackageBuild->setText(d->packageBuild.trimmed());
            dialog.lPackageDate->setText(Deployment_DateText(d->packageDate));
            const std::pair<QLabel*, QString> files[] = {{dialog.lClientFile, d->packageDeviceFile.trimmed()},
                                                          {dialog.lDeployCRC, d->packageCRCFile.trimmed()},
                                                          {dialog.lDeployFile, d->packageDeployFile.trimmed()}};
            for (const auto& [label, text] : files) {
                label->setText(text);
                label->setToolTip(text);
            }
            dialog.ckEnabled->setChecked(d->packageEnabled);
            dialog.ckMandatory->setChecked(d->packageMandatory);
            dialog.ckEnabled->setEnabled(edit);
            dialog.ckMandatory->setEnabled(edit);
            dialog.tLowRange->setText(d->packageLowRange.trimmed());
            dialog.tHighRange->setText(d->packageHighRange.trimmed());
            dialog.tLowRange->setEnabled(edit);
            dialog.tHighRange->setEnabled(edit);
            for (const QString& type : d->packageDevices)
                dialog.lbDeviceTypes->addItem(type);
            dialog.popSave->setVisible(edit);
            // One check box serves two purposes. For a package with packageVoiceDLL set it is
            // relabelled for the speech DLL and shows packageDMEnabled; for the others it is
            // unchecked and hidden.
            if (d->packageVoiceDLL) {
                dialog.ckDMEnabled->setChecked(d->packageDMEnabled);
                dialog.ckDMEnabled->setEnabled(edit);
                dialog.ckDMEnabled->setText(QStringLiteral("Deploy SpeechDLL:"));
                dialog.ckDMEnabled->setToolTip(QStringLiteral("Select this option to deploy the Voxtera DLL"));
            } else {
                dialog.ckDMEnabled->setChecked(false);
                dialog.ckDMEnabled->hide();
                dialog.ckDMEnabled->setFocusPolicy(Qt::NoFocus);
            }
            // Filling the address boxes above raised textChanged, so the flag is reset last;
            // otherwise every viewing would count as an edit.
            dialog.ChangesMade = false;
        }
        dialog.exec();
        // A deploy.xml not read whole takes no edit: nothing of it is kept in memory either.
        if (!dialog.ChangesMade || !Deployment_MayWrite())
            return;
        d->packageEnabled = dialog.ckEnabled->isChecked();
        d->packageMandatory = dialog.ckMandatory->isChecked();
        // The box is hidden and unchecked for packages without the voice DLL, so its state alone
        // does not decide the value: the descriptor is passed along with it.
        d->packageDMEnabled = Deployment_DMEnabledAfterEdit(*d, dialog.ckDMEnabled->isChecked());
        d->packageLowRange = dialog.tLowRange->text().trimmed();
        d->packageHighRange = dialog.tHighRange->text().trimmed();
        // The list is rebuilt from the dialog, which takes over added and deleted types together
        // and stores them in the list's sorted order.
        d->packageDevices.clear();
        for (int i = 0; i < dialog.lbDeviceTypes->count(); ++i)
            d->packageDevices << dialog.lbDeviceTypes->item(i)->text().trimmed();
        Deployment_Save();
        Deployment_ListLoad();
    });
}

void Deployment_Remove()
{
    runGuarded("Deployment_Remove", [] {
        const std::shared_ptr<clsDescriptor> d = selectedPackage();
        if (!d)
            return;
        const QString name = d->packageName.trimmed();
        if (ui::MsgBox(QStringLiteral("You have requested to remove the software deployment package for:\r\n\r\n") + name
                           + QStringLiteral("\r\n\r\nAre you sure that you wish to remove this package?"),
                       ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Remove Deployment Package"))
            != ui::Answer::Yes)
            return;
        // Asked before the package leaves deployDescriptors, so a refusal keeps both the list and
        // the memory unchanged.
        if (!Deployment_MayWrite())
            return;
        deployDescriptors.Remove(name);
        Deployment_Save();
        Deployment_ListLoad();
    });
}

void Deployment_Import()
{
    // An import needs the server link for itself, so the dialog is not opened while another
    // exchange is running.
    if (commsBusy)
        return;
    runGuarded("Deployment_Import", [] {
        FrmDeployImport dialog(MainWindow_DialogParent());
        dialog.exec();
    });
}

} // namespace qv::admin
