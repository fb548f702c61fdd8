// The log-on and password dialogs as the user meets them (offscreen, message boxes answered
// through the prompt seam).

#include "admin/admins/ui/capslock.h"
#include "admin/admins/ui/frmchgpw.h"
#include "admin/admins/ui/frmlogin.h"
#include "platform/ui/prompt.h"
#include "tests/support/application.h"
#include "tests/support/printing.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// The initialiser does the work: it registers the application environment during static
// initialisation, before the test run starts, since widgets cannot be created without a
// QApplication.
const auto* g_env = qv::test::addApplicationEnvironment<QApplication>("admin_logon_test");

// The dialog drivers and the caps lock query are process-wide hooks, and several tests install
// lambdas that refer to their own locals. TearDown clears all three, so none outlives its test.
// The scripted prompter is a member and starts each test with no recorded calls.
class Dialogs : public ::testing::Test {
protected:
    void TearDown() override
    {
        setLogOnDialogDriver({});
        setPasswordDialogDriver({});
        setCapsLockQuery({});
    }
    qv::ui::ScopedScriptedPrompter prompts;
};

// Closes any modal dialog still open after ms, so a fault cannot hang the run.
void guardModal(int ms)
{
    // The timer fires inside the dialog's own modal loop. If no modal window is open by then,
    // nothing happens.
    QTimer::singleShot(ms, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
}

} // namespace

// No driver is set here, so the dialog really runs modally and has to confirm itself with the
// values it was given.
TEST_F(Dialogs, AutomaticLogOnConfirmsItselfOnItsFirstShowing)
{
    LogOnPrompt p;
    p.userId = QStringLiteral("admin");
    p.password = QStringLiteral("auto-secret");
    p.autoConfirm = true;
    guardModal(3000);
    QElapsedTimer t;
    t.start();
    const LogOnAnswer a = ShowLogOnDialog(p);   // the real modal loop: nothing but the dialog's timer closes it
    EXPECT_FALSE(a.cancelled);
    EXPECT_EQ(a.userId, QStringLiteral("admin"));
    EXPECT_EQ(a.password, QStringLiteral("auto-secret"));
    // The limit is below the guard's 3000 ms, so a dialog that was closed by the guard cannot pass
    // as one that closed itself.
    EXPECT_LT(t.elapsed(), 2500);
    EXPECT_TRUE(prompts.p.calls.isEmpty());
}

// The user ID and password are filled in but autoConfirm is not set, and filled fields alone must
// not log on. The driver cancels, and its counter proves that the dialog was offered exactly once.
TEST_F(Dialogs, WithoutAutomaticValuesTheDialogWaitsForTheUser)
{
    LogOnPrompt p;
    p.userId = QStringLiteral("admin");
    p.password = QStringLiteral("typed");
    int driven = 0;
    setLogOnDialogDriver([&](FrmLogin& d) {
        ++driven;
        d.cmdCancel_Click();
    });
    const LogOnAnswer a = ShowLogOnDialog(p);
    EXPECT_EQ(driven, 1);
    EXPECT_TRUE(a.cancelled);
}

TEST_F(Dialogs, OkRefusesBlankUserIdThenAccepts)
{
    // Both attempts happen on the same dialog: a refused OK leaves it usable, and the second OK
    // supplies the answer.
    setLogOnDialogDriver([](FrmLogin& d) {
        d.txtPassword->setText(QStringLiteral("pw"));
        d.cmdOK_Click();
        EXPECT_TRUE(d.userCancel);   // still open
        d.txtUserID->setText(QStringLiteral("bob"));
        d.ckRememberMe->setChecked(true);
        d.cmdOK_Click();
    });
    const LogOnAnswer a = ShowLogOnDialog(LogOnPrompt{});
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls.at(0).text, QStringLiteral("Invalid User ID, try again!"));
    EXPECT_EQ(prompts.p.calls.at(0).title, QStringLiteral("Log On"));
    EXPECT_EQ(prompts.p.calls.at(0).icon, qv::ui::Icon::None);
    EXPECT_FALSE(a.cancelled);
    EXPECT_EQ(a.userId, QStringLiteral("bob"));
    EXPECT_TRUE(a.remember);
}

TEST_F(Dialogs, PasswordOnlyFormForServersWithoutUserAdministration)
{
    FrmLogin d;
    LogOnPrompt p;
    p.heading = QStringLiteral("Enter Password for Quorvantis Server:");
    p.userIdVisible = false;
    p.passwordMaxLength = 10;
    p.adminAvailable = false;
    d.prepare(p);
    // Shown before the checks because children of a hidden window are never visible, which would
    // make the next check pass for the wrong reason.
    d.show();
    EXPECT_FALSE(d.txtUserID->isVisible());
    EXPECT_EQ(d.txtPassword->maxLength(), 10);
    EXPECT_EQ(d.lblHeading->text(), p.heading);
    // A password alone is enough once the user ID is hidden; the empty user ID causes no message.
    d.txtPassword->setText(QStringLiteral("XJZ"));
    d.cmdOK_Click();
    EXPECT_FALSE(d.userCancel);
    EXPECT_TRUE(prompts.p.calls.isEmpty());
}

TEST_F(Dialogs, CapsLockWarningFollowsThePasswordFocus)
{
    bool caps = true;
    // The lambda reads the local by reference, so a change to caps counts at the next check
    // without setting the query again.
    setCapsLockQuery([&] { return caps; });
    FrmLogin d;
    d.show();
    // Keyboard focus is only given inside an active window, and the warning depends on that focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.txtPassword->setFocus();
    QApplication::processEvents();
    // Called directly so the test need not wait for the dialog to check by itself.
    d.checkCapsLock();
    EXPECT_TRUE(d.imgCapsLock->isVisibleTo(&d));
    d.txtUserID->setFocus();
    QApplication::processEvents();
    d.checkCapsLock();
    // Caps lock is still on, but the focus has moved to the user ID, so the warning goes away.
    EXPECT_FALSE(d.imgCapsLock->isVisibleTo(&d));
    d.txtPassword->setFocus();
    caps = false;
    QApplication::processEvents();
    d.checkCapsLock();
    // The reverse case: focus is back on the password but caps lock is off. Both conditions are
    // needed.
    EXPECT_FALSE(d.imgCapsLock->isVisibleTo(&d));
}

TEST_F(Dialogs, PasswordBoxesFilterTypedKeysByServerKind)
{
    FrmChgPW d;
    d.context.adminAvailable = true;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.txtNewPW1->setFocus();
    // The blank is swallowed with one message and the keys after it still arrive.
    QTest::keyClicks(d.txtNewPW1, QStringLiteral("ab cd"));
    EXPECT_EQ(d.txtNewPW1->text(), QStringLiteral("abcd"));
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls.at(0).text, QStringLiteral("Spaces are not allowed in passwords."));
    EXPECT_EQ(prompts.p.calls.at(0).title, QStringLiteral("Invalid character"));
    EXPECT_EQ(prompts.p.calls.at(0).icon, qv::ui::Icon::Exclamation);

    // The server kind is read again for each key, so it can be switched while the window is open.
    d.context.adminAvailable = false;
    d.txtNewPW2->setFocus();
    QTest::keyClicks(d.txtNewPW2, QStringLiteral("a1-b"));
    // From "a1-b" the letters are raised to upper case and the dash is dropped with a message: A,
    // 1, B.
    EXPECT_EQ(d.txtNewPW2->text(), QStringLiteral("A1B"));
    ASSERT_EQ(prompts.p.calls.size(), 2);
    EXPECT_EQ(prompts.p.calls.at(1).text, QStringLiteral("Only alpha-numeric characters are allowed for passwords."));
    // Backspace is no password character but must pass the filter, or typing could not be
    // corrected.
    QTest::keyClick(d.txtNewPW2, Qt::Key_Backspace);
    EXPECT_EQ(d.txtNewPW2->text(), QStringLiteral("A1"));
}

TEST_F(Dialogs, PasswordDialogChecksPolicyOnOkAndGivesTheTrimmedPassword)
{
    PasswordDialogPrompt p;
    p.caption = QStringLiteral("Change Password for user 'bob' on Sim");
    p.context.thisUserID = QStringLiteral("bob");
    // At least 4 and at most 20 characters, digits not required.
    p.context.policy = {4, 20, false};
    QString caption;
    setPasswordDialogDriver([&](FrmChgPW& d) {
        caption = d.windowTitle();
        d.txtNewPW1->setText(QStringLiteral("abc"));
        d.txtNewPW2->setText(QStringLiteral("abc"));
        d.OKButton_Click();
        // Three characters are below the minimum of 4, so the window remains open and still counts
        // as cancelled.
        EXPECT_TRUE(d.Cancel);
        // Matches "abcd" in the second box because both are trimmed before they are compared; the
        // caller also gets the trimmed form.
        d.txtNewPW1->setText(QStringLiteral(" abcd "));
        d.txtNewPW2->setText(QStringLiteral("abcd"));
        d.OKButton_Click();
    });
    const std::optional<QString> chosen = ShowPasswordDialog(p);
    EXPECT_EQ(caption, p.caption);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QStringLiteral("abcd"));
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls.at(0).text, QStringLiteral("Password must be at least 4 characters long."));
    EXPECT_EQ(prompts.p.calls.at(0).icon, qv::ui::Icon::Critical);
    EXPECT_EQ(prompts.p.calls.at(0).title, QStringLiteral("Change Password"));

    setPasswordDialogDriver([](FrmChgPW& d) { d.CancelButton_Click(); });
    // Cancelling gives no value at all, which the caller can tell apart from a chosen password.
    EXPECT_FALSE(ShowPasswordDialog(p).has_value());
}
