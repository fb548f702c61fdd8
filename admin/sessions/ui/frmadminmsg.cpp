/*
 * Asks the administrator for a text and two options in one dialog that serves three modes:
 * message, mnemonic command and remote program. AdminMsg_Show hands the prompt to a replacement
 * function if one is set; otherwise it builds the dialog, runs it and copies the fields into the
 * answer. The constructor lays out the message form and then adapts captions, limits and
 * visibility to the other modes. okClicked and reject set Cancel, which travels in the answer, and
 * the destructor stores what the message mode keeps.
 */
#include "admin/sessions/ui/frmadminmsg.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "common/placement_widget.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// A function-local static is built on first use, so the hook is ready however early
// setAdminMsgDialog is called.
std::function<AdminMsgAnswer(const AdminMsgPrompt&)>& dialogHook()
{
    static std::function<AdminMsgAnswer(const AdminMsgPrompt&)> hook;
    return hook;
}

} // namespace

// Passing an empty function brings the real dialog back, since AdminMsg_Show tests the hook before
// it calls it.
void setAdminMsgDialog(std::function<AdminMsgAnswer(const AdminMsgPrompt&)> dialog)
{
    dialogHook() = std::move(dialog);
}

AdminMsgAnswer AdminMsg_Show(const AdminMsgPrompt& prompt)
{
    if (dialogHook())
        return dialogHook()(prompt);
    FrmAdminMsg dlg(prompt.mode);
    // In message mode the prompt's text and check marks are not used: the constructor has already
    // filled in the text kept from the last time.
    if (prompt.mode != AdminMsgMode::Message) {
        dlg.txtMessage->setPlainText(prompt.text);
        dlg.ckRebootDevice->setChecked(prompt.reboot);
        dlg.ckRestartClient->setChecked(prompt.restart);
    }
    dlg.exec();
    // The fields are copied after a cancel too, so a caller has to look at cancel before it uses
    // the text.
    AdminMsgAnswer a;
    a.cancel = dlg.Cancel;
    a.text = dlg.txtMessage->toPlainText().trimmed();
    // In remote program mode the two boxes carry other captions: reboot then stands for "Show
    // 'Press Any Key'" and restart for "Clear Device Screen".
    a.reboot = dlg.ckRebootDevice->isChecked();
    a.restart = dlg.ckRestartClient->isChecked();
    return a;
}

FrmAdminMsg::FrmAdminMsg(AdminMsgMode mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      mode_(mode)
{
    setObjectName(QStringLiteral("frmAdminMsg"));
    setWindowTitle(QStringLiteral("Send Administrator Message"));
    auto* layout = new QVBoxLayout(this);
    lblMnemonic = new QLabel(QStringLiteral("Type a mnemonic command to send to the active telnet session."), this);
    lblMnemonic->setTextFormat(Qt::PlainText);
    lblMnemonic->hide();
    layout->addWidget(lblMnemonic);
    ckRebootDevice = new QCheckBox(QStringLiteral("Reboot device after message."), this);
    ckRebootDevice->setToolTip(QStringLiteral("Force the device to reboot after the user answers the message"));
    ckRestartClient = new QCheckBox(QStringLiteral("Restart client after message."), this);
    ckRestartClient->setToolTip(QStringLiteral("Force the client software to restart after the user answers the message"));
    layout->addWidget(ckRebootDevice);
    layout->addWidget(ckRestartClient);
    txtMessage = new QPlainTextEdit(this);
    txtMessage->setToolTip(QStringLiteral("Type the message text here"));
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lets eventFilter see the keys before the text field does. QPlainTextEdit would take Enter as
    // a new line, and it has no maximum length as QLineEdit has.
    txtMessage->installEventFilter(this);
    layout->addWidget(txtMessage);
    auto* buttons = new QHBoxLayout;
    OKButton = new QPushButton(QStringLiteral("&Send"), this);
    // Enter typed in the text field does not reach this button, because eventFilter stops the key
    // there.
    OKButton->setDefault(true);
    OKButton->setToolTip(QStringLiteral("Click to send the message"));
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setToolTip(QStringLiteral("Click to close the dialog"));
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    resize(420, 220);
    connect(OKButton, &QPushButton::clicked, this, &FrmAdminMsg::okClicked);
    connect(CancelButton, &QPushButton::clicked, this, &FrmAdminMsg::reject);
    // Reboot and restart after a message exclude each other.
    connect(ckRebootDevice, &QCheckBox::toggled, this, [this](bool on) {
        // Unchecking the other box fires its toggled signal with false, which the test of on
        // ignores, so the two handlers do not call each other in a circle. Outside message mode
        // both boxes may be on together.
        if (on && mode_ == AdminMsgMode::Message)
            ckRestartClient->setChecked(false);
    });
    connect(ckRestartClient, &QCheckBox::toggled, this, [this](bool on) {
        if (on && mode_ == AdminMsgMode::Message)
            ckRebootDevice->setChecked(false);
    });
    // Message mode has no branch of its own: the form as built so far is already the message form,
    // and maxLength_ keeps its initial value.
    if (mode == AdminMsgMode::Mnemonic) {
        setWindowTitle(QStringLiteral("Send Mnemonic Command"));
        lblMnemonic->show();
        OKButton->setToolTip(QStringLiteral("Send the mnemonic to the session"));
        // Hidden but not left out, since AdminMsg_Show still sets and reads both boxes in this
        // mode.
        ckRebootDevice->hide();
        ckRestartClient->hide();
        maxLength_ = 99;
        txtMessage->setToolTip(QStringLiteral("Type mnemonic command to send to the telnet session."));
    } else if (mode == AdminMsgMode::RemoteProgram) {
        setWindowTitle(QStringLiteral("Execute Remote Program/Command"));
        OKButton->setText(QStringLiteral("&Execute"));
        OKButton->setToolTip(QStringLiteral("Send the command to the device"));
        ckRebootDevice->setText(QStringLiteral("Show 'Press Any Key'"));
        ckRebootDevice->setToolTip(QStringLiteral("Select this option to cause a 'Press any Key' message to be displayed after the command has been executed."));
        ckRestartClient->setText(QStringLiteral("Clear Device Screen"));
        ckRestartClient->setToolTip(QStringLiteral("Select this option to cause the screen to be cleared before the command is executed."));
        maxLength_ = 400;
        txtMessage->setToolTip(QStringLiteral("Type remote program or command to execute on the device."));
    }
    const QString extra = common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    if (mode == AdminMsgMode::Message)
        txtMessage->setPlainText(extra.trimmed());
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmAdminMsg::~FrmAdminMsg()
{
    // Only the message mode keeps its place and its last message.
    if (mode_ == AdminMsgMode::Message) {
        // Runs after a cancel as well as after a send, so a message that was typed but not sent is
        // kept too. The text is trimmed and then cut to 254 characters.
        const QString last = txtMessage->toPlainText().trimmed().left(254);
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, &last);
    }
}

void FrmAdminMsg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Typing starts in the text, after what it holds: with the focus on the first check box, a
    // message typed at once would only toggle "reboot" with every space.
    txtMessage->moveCursor(QTextCursor::End);
    txtMessage->setFocus();
}

bool FrmAdminMsg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtMessage && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The message stays one line: Enter and line feed are swallowed.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
        // Only printable keys are refused at the limit, so Backspace and the arrow keys still
        // work. With a limit of 99 the key typed at 98 characters is accepted and the next one is
        // not. A selection lets the key through, because typing replaces the selected text.
        if (!key->text().isEmpty() && key->text().at(0).isPrint()
            && txtMessage->toPlainText().size() >= maxLength_ && !txtMessage->textCursor().hasSelection())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmAdminMsg::okClicked()
{
    // Text of blanks alone counts as empty. The dialog then stays open, with Cancel unchanged and
    // the focus back in the text.
    if (txtMessage->toPlainText().trimmed().isEmpty()) {
        if (mode_ == AdminMsgMode::RemoteProgram)
            ui::MsgBox(QStringLiteral("Remote Program or Command is required"), ui::Buttons::OK, ui::Icon::Exclamation,
                       QStringLiteral("Send Remote Program/Command"));
        else
            ui::MsgBox(QStringLiteral("Message Text is required"), ui::Buttons::OK, ui::Icon::Exclamation,
                       QStringLiteral("Send Administrator Message"));
        txtMessage->setFocus();
        return;
    }
    // AdminMsg_Show reads Cancel and not the result of exec(), so accepting alone would not tell
    // it that the text is to be sent.
    Cancel = false;
    hide();
    done(QDialog::Accepted);
}

// QDialog also routes Escape and the window's close button through reject(), so these set Cancel
// just as the Cancel button does.
void FrmAdminMsg::reject()
{
    Cancel = true;
    QDialog::reject();
}

} // namespace qv::admin
