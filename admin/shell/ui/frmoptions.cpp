/*
 * Builds the options dialog and runs it from opening to storing. Options_Configure creates the
 * dialog, Options_Setup copies the globals into its fields, and the modal run lasts until a button
 * handler hides the window. The handlers leave the outcome in Cancel, so the fields are read and
 * stored only after an accepted OK. Field texts go to Options_Check and Options_Store as plain
 * strings, with no widget involved in the rules.
 */
#include "admin/core/ui/errorbox.h"
#include "admin/shell/ui/frmoptions.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/startup.h"
#include "admin/core/ui/modal.h"
#include "admin/shell/options.h"
#include "common/placement_widget.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace qv::admin {

namespace {


// The result is filled by position, so the order here has to match the members of OptionsFields:
// time-out, low port, high port.
OptionsFields fieldsOf(const FrmOptions& d)
{
    return {d.tTimeout->text(), d.tMonitorPortLow->text(), d.tMonitorPortHigh->text()};
}

} // namespace

FrmOptions::FrmOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Quorvantis Administrator Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* other = new QGroupBox(QStringLiteral("Other Settings"), this);
    ckUseJavaConsole = new QCheckBox(QStringLiteral("Use Java Console Client for Velmora Support (Beta)"), other);
    ckUseJavaConsole->setObjectName(QStringLiteral("ckUseJavaConsole"));
    ckUseJavaConsole->setToolTip(QStringLiteral("Check this box to use the Java Client for Monitor, Share, Take Control "
                                                "and Console Sessions with Velmora support (Beta)."));
    tTimeout = new QLineEdit(other);
    tTimeout->setObjectName(QStringLiteral("tTimeout"));
    tTimeout->setMaxLength(5);
    tTimeout->setToolTip(QStringLiteral("Seconds to wait for a server's answer, 5 to 60."));
    auto* otherGrid = new QGridLayout(other);
    otherGrid->addWidget(ckUseJavaConsole, 0, 0, 1, 2);
    otherGrid->addWidget(new QLabel(QStringLiteral("Administrator Transaction Timeout:"), other), 1, 0);
    otherGrid->addWidget(tTimeout, 1, 1);

    auto* ports = new QGroupBox(QStringLiteral("Monitor Local Port Range"), this);
    tMonitorPortLow = new QLineEdit(ports);
    tMonitorPortLow->setObjectName(QStringLiteral("tMonitorPortLow"));
    tMonitorPortLow->setMaxLength(5);
    tMonitorPortLow->setToolTip(QStringLiteral("Enter the low port to be used for the Monitor Local Port Range."));
    tMonitorPortHigh = new QLineEdit(ports);
    tMonitorPortHigh->setObjectName(QStringLiteral("tMonitorPortHigh"));
    tMonitorPortHigh->setMaxLength(5);
    tMonitorPortHigh->setToolTip(QStringLiteral("Enter the high port to be used for the Monitor Local Port Range."));
    auto* portGrid = new QGridLayout(ports);
    portGrid->addWidget(new QLabel(QStringLiteral("Low Port:"), ports), 0, 0);
    portGrid->addWidget(tMonitorPortLow, 0, 1);
    portGrid->addWidget(new QLabel(QStringLiteral("High Port:"), ports), 1, 0);
    portGrid->addWidget(tMonitorPortHigh, 1, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(other);
    layout->addWidget(ports);
    layout->addLayout(buttons);

    // textEdited fires for typing but not for setText, so loading the globals or zeroing the ports
    // doesn't count as a change.
    for (QLineEdit* e : {tTimeout, tMonitorPortLow, tMonitorPortHigh})
        connect(e, &QLineEdit::textEdited, this, [this] { ChangesMade = true; });
    // clicked doesn't fire on setChecked, so loading a stored true neither marks a change nor
    // brings up the notice below.
    connect(ckUseJavaConsole, &QCheckBox::clicked, this, [this](bool on) {
        ChangesMade = true;
        if (on && isVisible())
            ui::MsgBox(QStringLiteral("In order to use the BETA Java Console Client for Velmora support, you will need to "
                                      "have a Java Runtime Environment installed on your PC."),
                       ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Java Runtime Environment Required"));
    });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    // Placement comes after the controls and layout exist. A failure is reported and the dialog
    // can still be used.
    try {
        common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    } catch (const std::exception& e) {
        ShowUnexpectedError(" Form_Load ", e);
    }
}

// The child widgets are still alive in this body, so the placement can be read. Exceptions are
// swallowed because one that leaves a destructor ends the program.
FrmOptions::~FrmOptions()
{
    try {
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, nullptr);
    } catch (...) {
    }
}

// A refused check leaves the dialog open and Cancel at its old value. On success the window is
// hidden, not destroyed, so Options_Configure can still read the fields.
void FrmOptions::OKButton_Click()
{
    try {
        if (Options_Validate(*this)) {
            Cancel = false;
            hide();
        }
    } catch (const std::exception& e) {
        ShowUnexpectedError("OKButton_Click", e);
    }
}

void FrmOptions::CancelButton_Click()
{
    try {
        if (ChangesMade) {
            const ui::Answer a = ui::MsgBox(QStringLiteral("Do you want to save your changes?"), ui::Buttons::YesNoCancel,
                                            ui::Icon::Question, QStringLiteral("Changes Pending"));
            if (a == ui::Answer::Yes) {
                // Yes takes the same checks as OK, so a bad value keeps the dialog open. The
                // return keeps Cancel from being set back to true below.
                OKButton_Click();
                return;
            }
            if (a == ui::Answer::Cancel)
                return;
        }
        Cancel = true;
        hide();
    } catch (const std::exception& e) {
        ShowUnexpectedError("CancelButton_Click", e);
    }
}

// The event is refused so that the window goes only if CancelButton_Click hides it; answering
// Cancel to the question keeps it open.
void FrmOptions::closeEvent(QCloseEvent* e)
{
    e->ignore();
    CancelButton_Click();
}

// Escape arrives here. The base version would hide the dialog without asking about changes.
void FrmOptions::reject()
{
    CancelButton_Click();
}

void Options_Setup(FrmOptions& d)
{
    d.setWindowTitle(QStringLiteral("Quorvantis Administrator Options"));
    d.tTimeout->setText(transTimeout);
    d.ckUseJavaConsole->setChecked(javaConsole);
    d.tMonitorPortLow->setText(monitorPortLow);
    d.tMonitorPortHigh->setText(monitorPortHigh);
    // Cleared last, so the loaded values are the state that later edits are measured against.
    d.ChangesMade = false;
}

bool Options_Validate(FrmOptions& d)
{
    try {
        const OptionsVerdict v = Options_Check(fieldsOf(d));
        // The zeros are written back before the verdict is tested, because Options_Save reads the
        // fields again and would otherwise store the old texts.
        if (v.zeroPorts) {
            d.tMonitorPortLow->setText(QStringLiteral("0"));
            d.tMonitorPortHigh->setText(QStringLiteral("0"));
        }
        if (v.ok)
            return true;
        ui::MsgBox(v.text, ui::Buttons::OK, ui::Icon::Exclamation, v.title);
        using Field = OptionsVerdict::Field;
        // The low port field is the fallback for a verdict that names neither of the other two.
        QLineEdit* focus = v.focus == Field::Timeout ? d.tTimeout
                           : v.focus == Field::PortHigh ? d.tMonitorPortHigh
                                                        : d.tMonitorPortLow;
        focus->setFocus();
        return false;
    } catch (const std::exception& e) {
        ShowUnexpectedError("Options_Validate", e);
        return false;
    }
}

void Options_Save(FrmOptions& d)
{
    try {
        Options_Store(fieldsOf(d), d.ckUseJavaConsole->isChecked());
    } catch (const std::exception& e) {
        ShowUnexpectedError("Options_Save", e);
    }
}

void Options_Configure()
{
    try {
        ui::setHourglass(true);
        FrmOptions d(mainWindow() ? mainWindow()->dialogParent() : nullptr);
        Options_Setup(d);
        ui::setHourglass(false);
        showModal(d);
        // Cancel starts as true, so a dialog that ends without an accepted OK stores nothing.
        if (!d.Cancel) {
            ui::setHourglass(true);
            Options_Save(d);
        }
    } catch (const std::exception& e) {
        ShowUnexpectedError("Options_Configure", e);
    }
    // Placed after the catch so that the normal cursor returns on success, on cancel and after an
    // error.
    ui::setHourglass(false);
}

} // namespace qv::admin
