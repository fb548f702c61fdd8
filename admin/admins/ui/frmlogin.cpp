/*
 * Shows the log-on dialog and turns what the user does into a LogOnAnswer. ShowLogOnDialog calls
 * prepare, showModal and answer in that order: prepare fills the widgets and the private flags,
 * the click handlers store the result in public fields, and answer packs it. OK asks
 * LogOn_CheckEntries first and leaves the dialog open on a refusal. One timer serves both the Caps
 * Lock sign and the automatic confirmation, which clicks OK once when both boxes already hold
 * text.
 */
#include "admin/admins/ui/frmlogin.h"

#include "admin/admins/ui/capslock.h"
#include "admin/admins/ui/dialogparts.h"
#include "admin/core/ui/ansifields.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace qv::admin {

namespace {

LogOnDialogDriver g_driver;

QLabel* boldLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

void setLogOnDialogDriver(LogOnDialogDriver driver)
{
    g_driver = std::move(driver);
}

FrmLogin::FrmLogin(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Log On"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ui::twipsToPixelsX(kWidthTwips), ui::twipsToPixelsY(kHeightTwips));

    auto* outer = new QVBoxLayout(this);
    lblHeading = boldLabel(this);
    lblHeading->setText(QStringLiteral("Enter User ID for Quorvantis Server:"));
    outer->addWidget(lblHeading);

    auto* grid = new QGridLayout;
    // The reference parameter lets each call store its new value label in the member it is given,
    // while the caption label is simply left to its parent.
    auto addRow = [&](int row, const QString& caption, QLabel*& value) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        value = boldLabel(this);
        grid->addWidget(value, row, 1);
    };
    addRow(0, QStringLiteral("Server Name:"), lblServerName);
    addRow(1, QStringLiteral("Server IP:"), lblServerIP);
    addRow(2, QStringLiteral("Serial Number:"), lblServerSN);
    addRow(3, QStringLiteral("Version (Build):"), lblServerVersion);
    imgCapsLock = capsLockSign(this, 24);
    grid->addWidget(imgCapsLock, 0, 2, 4, 1, Qt::AlignRight | Qt::AlignVCenter);

    lblUserID = new QLabel(QStringLiteral("User ID:"), this);
    txtUserID = new QLineEdit(this);
    txtUserID->setMaxLength(50);
    grid->addWidget(lblUserID, 4, 0);
    grid->addWidget(txtUserID, 4, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Password:"), this), 5, 0);
    txtPassword = new QLineEdit(this);
    txtPassword->setMaxLength(50);
    txtPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(txtPassword, 5, 1, 1, 2);
    outer->addLayout(grid);

    ckRememberMe = new QCheckBox(QStringLiteral("Remember Me On This Server"), this);
    outer->addWidget(ckRememberMe);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);

    tmrCapsLock = new QTimer(this);
    tmrCapsLock->setSingleShot(true);
    // Both start calls pass their own delay, 100 ms on showing and 300 ms after a password key,
    // and that delay replaces this one.
    tmrCapsLock->setInterval(100);
    connect(tmrCapsLock, &QTimer::timeout, this, &FrmLogin::tmrCapsLock_Timer);
    connect(cmdOK, &QPushButton::clicked, this, &FrmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmLogin::cmdCancel_Click);
    // The buttons and the user id box are watched too, so Caps Lock presses made there reach the
    // tracker and leaving the password box updates the sign.
    for (QWidget* w : {static_cast<QWidget*>(txtUserID), static_cast<QWidget*>(txtPassword),
                       static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdCancel)})
        w->installEventFilter(this);
    // Without tracking, Qt reports mouse moves only while a button is held down, and the filter's
    // MouseMove branch would hardly run.
    txtUserID->setMouseTracking(true);
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmLogin::~FrmLogin() = default;

void FrmLogin::prepare(const LogOnPrompt& p)
{
    lblHeading->setText(p.heading);
    lblUserID->setVisible(p.userIdVisible);
    txtUserID->setVisible(p.userIdVisible);
    // The limit must be in place before the password is set below, because QLineEdit cuts text to
    // the limit in force.
    txtPassword->setMaxLength(p.passwordMaxLength);
    txtUserID->setReadOnly(p.userIdLocked);
    // A locked user id is also taken out of the Tab order, so the keyboard goes to the fields that
    // can still be changed.
    if (p.userIdLocked)
        txtUserID->setFocusPolicy(Qt::NoFocus);
    ckRememberMe->setEnabled(p.rememberEnabled);
    lblServerName->setText(p.serverName);
    lblServerIP->setText(p.serverIP);
    lblServerSN->setText(p.serverSN);
    lblServerVersion->setText(p.serverVersion);
    txtUserID->setText(p.userId);
    txtPassword->setText(p.password);
    ckRememberMe->setChecked(p.rememberChecked);
    adminAvailable_ = p.adminAvailable;
    // Acted on by the timer handler, so it has to be set before the dialog is shown.
    autoConfirm_ = p.autoConfirm;
    // The design size fits the heading in the narrow fonts it was drawn with; grow rather than
    // cut a heading or a long server name off in wider desktop fonts.
    setFixedSize(QSize(ui::twipsToPixelsX(kWidthTwips), ui::twipsToPixelsY(kHeightTwips))
                     .expandedTo(layout()->sizeHint()));
}

// The id and password come from the fields that OK stored, not from the boxes, so a fresh dialog
// that is cancelled returns them empty. The check box is read directly, even after Cancel.
LogOnAnswer FrmLogin::answer() const
{
    LogOnAnswer a;
    a.cancelled = userCancel;
    a.userId = userID;
    a.password = userPassword;
    a.remember = ckRememberMe->isChecked();
    return a;
}

void FrmLogin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // With a user id already there the password is what is left to type.
    if (txtUserID->isVisible() && !txtUserID->text().trimmed().isEmpty())
        txtPassword->setFocus();
    else if (txtUserID->isVisible())
        txtUserID->setFocus();
    else
        txtPassword->setFocus();
    // This first shot also carries out the automatic confirmation, once the dialog is on screen.
    tmrCapsLock->start(100);
}

void FrmLogin::cmdOK_Click()
{
    try {
        bool focusUser = false;
        const QString refusal = LogOn_CheckEntries(adminAvailable_, txtUserID->text(), txtPassword->text(), &focusUser);
        if (!refusal.isEmpty()) {
            qv::ui::MsgBox(refusal, qv::ui::Buttons::OK, qv::ui::Icon::None, QStringLiteral("Log On"));
            // The check reports through focusUser which box is at fault. Selecting its text lets
            // the next key replace the whole entry.
            QLineEdit* box = focusUser ? txtUserID : txtPassword;
            box->setFocus();
            box->selectAll();
            return;
        }
        // Stored only after the check has passed, and untrimmed, so the caller gets exactly what
        // was typed.
        userID = txtUserID->text();
        userPassword = txtPassword->text();
        finish(false);
    } catch (const std::exception& e) {
        handlerError("cmdOK_Click", e);
    }
}

void FrmLogin::cmdCancel_Click()
{
    try {
        finish(true);
    } catch (const std::exception& e) {
        handlerError("cmdCancel_Click", e);
    }
}

void FrmLogin::finish(bool cancelled)
{
    userCancel = cancelled;
    // Tells showModal that a driven dialog has already been answered. isVisible can't tell it,
    // since such a dialog need not have been shown.
    hidden_ = true;
    tmrCapsLock->stop();
    if (isVisible())
        done(cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void FrmLogin::checkCapsLock()
{
    try {
        QWidget* focus = QApplication::focusWidget();
        const bool inPassword = focus == txtPassword || (!isVisible() && txtPassword->hasFocus());
        imgCapsLock->setVisible(inPassword && capsLockOn());
    } catch (const std::exception& e) {
        handlerError("checkCapsLock", e);
    }
}

void FrmLogin::tmrCapsLock_Timer()
{
    tmrCapsLock->stop();
    checkCapsLock();
    if (autoConfirm_ && !txtUserID->text().isEmpty() && !txtPassword->text().isEmpty()) {
        // Cleared before the click so that a refused entry is not confirmed again by the next
        // timer shot. While either box is empty the flag stays set and a later shot tries again.
        autoConfirm_ = false;
        cmdOK_Click();
    }
}

bool FrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // After the focus has moved.
        QTimer::singleShot(0, this, &FrmLogin::checkCapsLock);
        break;
    case QEvent::MouseMove:
        if (watched == txtUserID)
            checkCapsLock();
        break;
    case QEvent::KeyPress:
        // Reported for each watched widget, since Caps Lock may be pressed while the user id or a
        // button has the focus.
        capsLockObserve(*static_cast<QKeyEvent*>(event));
        // The sign belongs to the password box, so keys typed elsewhere need no timed update.
        if (watched == txtPassword)
            tmrCapsLock->start(300);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmLogin::showModal()
{
    // Until OK succeeds the answer is a cancelled one, even if a driver returns without doing
    // anything.
    userCancel = true;
    hidden_ = false;
    if (g_driver) {
        // The first timer firing of a self-confirming dialog comes before any user action.
        if (autoConfirm_)
            tmrCapsLock_Timer();
        // If the automatic confirmation went through, finish has set hidden_ and the driver is not
        // asked. If it was refused, the driver gets its turn.
        if (!hidden_)
            g_driver(*this);
        return;
    }
    exec();
}

void FrmLogin::closeEvent(QCloseEvent* e)
{
    // The close box acts as Cancel.
    e->ignore();
    // finish hides the dialog through done, so the close event itself is refused.
    cmdCancel_Click();
}

// Escape arrives here and is handled like the Cancel button, which also stops the timer.
void FrmLogin::reject()
{
    cmdCancel_Click();
}

LogOnAnswer ShowLogOnDialog(const LogOnPrompt& prompt)
{
    FrmLogin dialog;
    dialog.prepare(prompt);
    dialog.showModal();
    return dialog.answer();
}

} // namespace qv::admin
