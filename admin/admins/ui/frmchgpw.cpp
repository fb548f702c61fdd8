/*
 * Runs the modal dialog that asks for a new password twice. ShowPasswordDialog copies the caller's
 * prompt into the dialog, shows it, and reads the first box unless Cancel is set. Printable keys
 * pass through the event filter and typeKey, so the password rules decide what is inserted, while
 * OK checks the finished pair. The buttons, Escape and the close box all end in finish, which
 * records the result before the dialog hides. Focus changes and a single-shot timer keep the Caps
 * Lock sign current.
 */
#include "admin/admins/ui/frmchgpw.h"

#include "admin/admins/ui/capslock.h"
#include "admin/admins/ui/dialogparts.h"
#include "admin/core/ui/ansifields.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace qv::admin {

namespace {

PasswordDialogDriver g_driver;

} // namespace

void setPasswordDialogDriver(PasswordDialogDriver driver)
{
    g_driver = std::move(driver);
}

FrmChgPW::FrmChgPW(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Change Administrator Password"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(ui::twipsToPixelsX(kWidthTwips));

    auto* grid = new QGridLayout(this);
    auto* l1 = new QLabel(QStringLiteral("&New Password:"), this);
    txtNewPW1 = new QLineEdit(this);
    l1->setBuddy(txtNewPW1);
    auto* l2 = new QLabel(QStringLiteral("&Confirm New Password:"), this);
    txtNewPW2 = new QLineEdit(this);
    l2->setBuddy(txtNewPW2);
    for (QLineEdit* box : {txtNewPW1, txtNewPW2}) {
        box->setMaxLength(50);
        box->setEchoMode(QLineEdit::Password);
        // The filter sees keys and focus changes before the box does, which is what lets it take
        // over the typing.
        box->installEventFilter(this);
    }
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    OKButton->installEventFilter(this);
    CancelButton->installEventFilter(this);
    imgCapsLock = capsLockSign(this, 20);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(txtNewPW1, 0, 1);
    grid->addWidget(OKButton, 0, 2);
    grid->addWidget(l2, 1, 0);
    grid->addWidget(txtNewPW2, 1, 1);
    grid->addWidget(CancelButton, 1, 2);
    grid->addWidget(imgCapsLock, 0, 3, 2, 1);

    tmrCapsLock = new QTimer(this);
    tmrCapsLock->setSingleShot(true);
    // start(ms) replaces this interval: the timer fires 100 ms after showing, and 300 ms after the
    // last key press in a box, since each press starts it again.
    tmrCapsLock->setInterval(100);
    connect(tmrCapsLock, &QTimer::timeout, this, &FrmChgPW::checkCapsLock);
    connect(OKButton, &QPushButton::clicked, this, &FrmChgPW::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &FrmChgPW::CancelButton_Click);
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmChgPW::~FrmChgPW() = default;

void FrmChgPW::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    txtNewPW1->setFocus();
    tmrCapsLock->start(100);
}

void FrmChgPW::OKButton_Click()
{
    try {
        // The trimmed text is written back so that the check here and ShowPasswordDialog, which
        // reads the box later, see the same password.
        txtNewPW1->setText(txtNewPW1->text().trimmed());
        txtNewPW2->setText(txtNewPW2->text().trimmed());
        PasswordCheckContext c = context;
        // The dialog's own thisUserID overrides the one in the context; working on a copy leaves
        // the stored context as it was.
        c.thisUserID = thisUserID;
        const QString refusal = PasswordChange_Check(txtNewPW1->text(), txtNewPW2->text(), c);
        if (!refusal.isEmpty()) {
            qv::ui::MsgBox(refusal, qv::ui::Buttons::OK, qv::ui::Icon::Critical, QStringLiteral("Change Password"));
            txtNewPW1->setFocus();
            return;
        }
        finish(false);
    } catch (const std::exception& e) {
        handlerError("OKButton_Click", e);
    }
}

void FrmChgPW::CancelButton_Click()
{
    try {
        finish(true);
    } catch (const std::exception& e) {
        handlerError("CancelButton_Click", e);
    }
}

void FrmChgPW::finish(bool cancelled)
{
    // Set before done, because done ends the modal loop and the caller then reads Cancel. If the
    // dialog isn't visible, as it may be under a driver, the flag alone carries the answer.
    Cancel = cancelled;
    tmrCapsLock->stop();
    if (isVisible())
        done(cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void FrmChgPW::checkCapsLock()
{
    tmrCapsLock->stop();
    QWidget* focus = QApplication::focusWidget();
    // The sign depends on focus as well as on the lock, so moving to a button hides it even while
    // Caps Lock stays on.
    imgCapsLock->setVisible((focus == txtNewPW1 || focus == txtNewPW2) && capsLockOn());
}

bool FrmChgPW::typeKey(QLineEdit* box, QChar typed)
{
    const PasswordKey k = PasswordChange_FilterKey(typed, context.adminAvailable);
    // A null accepted character means refusal, with the reason in message. The accepted character,
    // not the typed one, goes into the box.
    if (k.accepted.isNull()) {
        qv::ui::MsgBox(k.message, qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QStringLiteral("Invalid character"));
        return false;
    }
    // An accepted control character is not inserted, yet the method still returns true.
    if (k.accepted.unicode() >= 0x20)
        box->insert(QString(k.accepted));
    return true;
}

bool FrmChgPW::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Queued so that it runs once the box has handled the focus event itself; otherwise that
        // handling could change the selection again.
        if (box)
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        QTimer::singleShot(0, this, &FrmChgPW::checkCapsLock);
        break;
    case QEvent::FocusOut:
        QTimer::singleShot(0, this, &FrmChgPW::checkCapsLock);
        break;
    case QEvent::KeyPress:
        if (box) {
            auto* key = static_cast<QKeyEvent*>(event);
            capsLockObserve(*key);
            tmrCapsLock->start(300);
            const QString text = key->text();
            // Printable characters go through the password rules; editing keys act as usual.
            if (text.size() == 1 && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F) {
                // Returning true swallows the key, so the box doesn't insert the raw character a
                // second time and a refused one leaves the text unchanged. Backspace (0x08) and
                // Delete (0x7F) fall outside the range and reach the box.
                typeKey(box, text.at(0));
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmChgPW::showModal()
{
    // A driver that returns without clicking a button thus counts as Cancel.
    Cancel = true;
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

void FrmChgPW::closeEvent(QCloseEvent* e)
{
    // The event is refused because finish hides the dialog itself through done, after setting the
    // flag and stopping the timer.
    e->ignore();
    CancelButton_Click();
}

// Escape arrives here. Going through the Cancel handler gives it the same flag and timer handling
// as the button.
void FrmChgPW::reject()
{
    CancelButton_Click();
}

// nullopt stands for Cancel. The text is copied out before the dialog on the stack is destroyed.
std::optional<QString> ShowPasswordDialog(const PasswordDialogPrompt& prompt)
{
    FrmChgPW dialog;
    dialog.setWindowTitle(prompt.caption);
    dialog.thisUserID = prompt.context.thisUserID;
    dialog.context = prompt.context;
    dialog.showModal();
    if (dialog.Cancel)
        return std::nullopt;
    return dialog.txtNewPW1->text();
}

} // namespace qv::admin
