// The log-on road against the stand-in server: statistics, the dialog, the log-on and its answers,
// the forced password change, the automatic log-on, legacy and old servers, and the audit log.

#include "support.h"

#include "admin/admins/legacypassword.h"
#include "admin/admins/logon.h"
#include "admin/admins/passwordchange.h"
#include "admin/admins/serversettings.h"
#include "admin/admins/settingstransfer.h"
#include "admin/admins/ui/frmlogin.h"
#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/logon/authenticate.h"
#include "admin/logon/serverpasswords.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/shell/ui/treenav.h"
#include "common/serverversions.h"
#include "platform/ui/treeview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

using namespace qv::admin;
using qv::ui::Answer;
using qv::ui::Icon;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Answers the log-on dialog from a queue (Cancel when it runs dry) and keeps what it was shown.
struct ScriptedLogOn {
    QList<LogOnPrompt> shown;
    QList<LogOnAnswer> answers;
    // The leading false marks an answer given with OK. The default LogOnAnswer{} that install
    // hands out for an empty queue stands for Cancel.
    void add(const QString& user, const QString& password, bool remember = false)
    {
        answers << LogOnAnswer{false, user, password, remember};
    }
    // The hook keeps a pointer to this object, so it must stay alive and in place for as long as a
    // log-on dialog can come up. The tests declare it as a local before the first Authenticate.
    void install()
    {
        setLogOnDialog([this](const LogOnPrompt& p) {
            shown << p;
            return answers.isEmpty() ? LogOnAnswer{} : answers.takeFirst();
        });
    }
};

// Answers -1 when nothing matches. In a chain of greater-than checks a missing request therefore
// fails just as one in the wrong order does.
qsizetype firstIndex(const QStringList& requests, const QString& prefix)
{
    for (qsizetype i = 0; i < requests.size(); ++i)
        if (requests.at(i).startsWith(prefix))
            return i;
    return -1;
}

qsizetype countOf(const QStringList& requests, const QString& prefix)
{
    qsizetype n = 0;
    for (const QString& r : requests)
        n += r.startsWith(prefix) ? 1 : 0;
    return n;
}

// The source folder is joined to the path when the test is compiled. A file that cannot be opened
// gives an empty array, and replacements made in it then have no effect.
QByteArray sampleFile(const QString& name)
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sample's users with one more.
QByteArray usersWith(const QString& userXml)
{
    QByteArray users = sampleFile(QStringLiteral("users.xml"));
    // The closing tag is part of the replacement, so the new user lands as the last child and the
    // document stays well formed.
    users.replace("</users>", userXml.toUtf8() + "\n</users>");
    return users;
}

// Adds nothing to the fixture. It exists because the first argument of TEST_F must name a class,
// and that name becomes the name of the suite.
class LogOn : public qv::admin::test::LogOnFixture {};

} // namespace

TEST_F(LogOn, FromBuildZeroAsksStatisticsFirstThenLogsOnAndFillsSettings)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    // Build 0 stands for a server whose build is not yet known, so the statistics have to be
    // fetched before the kind of log-on can be chosen.
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.add(QStringLiteral("admin"), QStringLiteral("admin"), true);
    dialog.install();

    ASSERT_TRUE(Authenticate(false));

    const QStringList requests = sim.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.first(), QStringLiteral("A8~06~"));
    const qsizetype logOn = firstIndex(requests, QStringLiteral("A8~18~A~"));
    const qsizetype info = firstIndex(requests, QStringLiteral("A8~19~G~"));
    const qsizetype filters = firstIndex(requests, QStringLiteral("A8~19~I~"));
    const qsizetype crc = firstIndex(requests, QStringLiteral("A8~1E~kvradmin.xml"));
    const qsizetype fetch = firstIndex(requests, QStringLiteral("A8~0B~G~kvradmin.xml"));
    // Greater than 0 and not just found: index 0 belongs to the statistics request. Each later
    // check builds on the one before it, so together they fix the whole order.
    EXPECT_GT(logOn, 0);
    EXPECT_GT(info, logOn);
    EXPECT_GT(filters, info);
    EXPECT_GT(crc, filters);
    EXPECT_GT(fetch, crc);   // no local copy yet: downloaded

    ASSERT_EQ(dialog.shown.size(), 1);
    const LogOnPrompt& p = dialog.shown.first();
    EXPECT_EQ(p.heading, QStringLiteral("Enter User ID for Quorvantis Server:"));
    EXPECT_TRUE(p.userIdVisible);
    EXPECT_EQ(p.serverName, QStringLiteral("Sim"));
    EXPECT_EQ(p.serverSN.trimmed(), QStringLiteral("SIM0000001"));
    // The version shown comes from the build in the statistics reply, 210, and not from the 0 the
    // entry started with.
    EXPECT_EQ(p.serverVersion, qv::common::Servers_VersionGet(210));
    EXPECT_FALSE(p.autoConfirm);

    const clsServer& s = *currentServer;
    EXPECT_TRUE(s.serverAuthenticated);
    EXPECT_EQ(s.serverBuild, 210);
    EXPECT_EQ(s.serverAdminUser, QStringLiteral("admin"));
    EXPECT_EQ(s.serverUserAdminType, QStringLiteral("A"));
    // Comes from the third argument of dialog.add above, which ticks the remember box.
    EXPECT_TRUE(s.rememberMe);
    // The settings state holds the server's file.
    EXPECT_EQ(serverSettings.logMode, 1);
    EXPECT_EQ(serverSettings.natEntries.Count(), 1);
    QFile local(localCopy(QStringLiteral("kvradmin.xml")));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_EQ(local.readAll(), sim.readFile(QStringLiteral("kvradmin.xml")));

    // Logged on: the next call answers at once, without dialog or request.
    const qsizetype before = sim.requests().size();
    // Only requests from the saved position onwards are looked at below, so the first log-on does
    // not count against this call.
    EXPECT_TRUE(Authenticate(false));
    EXPECT_EQ(dialog.shown.size(), 1);
    EXPECT_EQ(countOf(sim.requests().mid(before), QStringLiteral("A8~18~")), 0);
}

TEST_F(LogOn, BadPasswordShowsTheAttemptsLeftAndAsksAgain)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.add(QStringLiteral("admin"), QStringLiteral("wrong"));
    dialog.add(QStringLiteral("admin"), QStringLiteral("admin"));
    dialog.install();

    EXPECT_TRUE(Authenticate(false));
    const auto shown = messagesTitled(QStringLiteral("User Authentication"));
    ASSERT_EQ(shown.size(), 1);
    // The number of attempts is left open because the server supplies it. The rest of the text,
    // line breaks included, has to match from start to end.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Invalid user ID or password\\.\r\n\r\nYou have \\d+ attempts "
                                                  "remaining before the user is disabled\\.$"))
                    .match(shown.first().text)
                    .hasMatch())
        << shown.first().text.toStdString();
    EXPECT_EQ(shown.first().icon, Icon::Exclamation);
    ASSERT_EQ(dialog.shown.size(), 2);
    // The refused password must not be offered again when the dialog returns.
    EXPECT_TRUE(dialog.shown.at(1).password.isEmpty());
    EXPECT_EQ(countOf(sim.requests(), QStringLiteral("A8~18~A~")), 2);
}

TEST_F(LogOn, ExpiredPasswordForcesTheChangeUntilTheServerAcceptsIt)
{
    QByteArray users = sampleFile(QStringLiteral("users.xml"));
    // The search text has to match the sample file to the letter. If it did not, the password
    // would not be expired and the question expected below would never come.
    users.replace("<user id=\"admin\" type=\"A\" group=\"*NONE\" enabled=\"Y\" passworddate=\"2026-12-01\" expired=\"N\"",
                  "<user id=\"admin\" type=\"A\" group=\"*NONE\" enabled=\"Y\" passworddate=\"2026-12-01\" expired=\"Y\"");
    Sim sim({}, {{QStringLiteral("users.xml"), users}});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.add(QStringLiteral("admin"), QStringLiteral("admin"));
    dialog.install();
    QList<PasswordDialogPrompt> asked;
    // The first offer has 2 characters, under the minimum of 4, so the server refuses it. The
    // second has 7 and fits the range of 4 to 20. The hook stands in for the dialog, so the short
    // one does reach the server.
    QStringList offered{QStringLiteral("ab"), QStringLiteral("N3wPass")};
    setPasswordDialog([&](const PasswordDialogPrompt& p) -> std::optional<QString> {
        asked << p;
        if (offered.isEmpty())
            return std::nullopt;
        return offered.takeFirst();
    });

    // No answer is queued for the question whether to change the password, and the run goes on to
    // the change. The next test queues a No to take the other way.
    EXPECT_TRUE(Authenticate(false));

    const auto question = messagesTitled(QStringLiteral("User Authentication"));
    ASSERT_EQ(question.size(), 1);
    EXPECT_EQ(question.first().text, QStringLiteral("Your password has expired.") + kCrLf + kCrLf
                                         + QStringLiteral("Do you want to change your password now?"));
    EXPECT_EQ(question.first().buttons, qv::ui::Buttons::YesNo);
    ASSERT_EQ(asked.size(), 2);   // the server refused the first one
    EXPECT_EQ(asked.first().caption, QStringLiteral("Change Password for user 'admin' on Sim"));
    EXPECT_EQ(asked.first().context.policy.minLength, 4);
    EXPECT_EQ(asked.first().context.policy.maxLength, 20);
    const auto change = messagesTitled(QStringLiteral("Change Password"));
    ASSERT_EQ(change.size(), 2);
    EXPECT_EQ(change.at(0).icon, Icon::Exclamation);   // the server's refusal
    EXPECT_EQ(change.at(1).text, QStringLiteral("Your password has been changed."));
    // The session has to carry on with the new password, since a later reconfirmation compares
    // against it.
    EXPECT_EQ(currentServer->serverAdminPassword, QStringLiteral("N3wPass"));
    EXPECT_TRUE(currentServer->serverAuthenticated);
    // Two changes reached the server (a datagram sent again while its reply was late is one).
    int changes = 0;
    // The second field of an ADMIN line names the action. value() gives an empty string for a line
    // that is too short, where at() would be out of range.
    for (const QStringList& line : sim.journal(QStringLiteral("ADMIN")))
        changes += line.value(1) == QLatin1String("X") ? 1 : 0;
    EXPECT_EQ(changes, 2);
}

TEST_F(LogOn, DecliningTheExpiredPasswordChangeEndsWithoutLogOn)
{
    QByteArray users = sampleFile(QStringLiteral("users.xml"));
    // Shorter than the search text in the test above, so it matches each user with that date and
    // flag, not just admin. Only admin logs on here, so that makes no difference.
    users.replace("passworddate=\"2026-12-01\" expired=\"N\"", "passworddate=\"2026-12-01\" expired=\"Y\"");
    Sim sim({}, {{QStringLiteral("users.xml"), users}});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.add(QStringLiteral("admin"), QStringLiteral("admin"));
    dialog.install();
    prompts().answers << Answer::No;
    // The password itself was right. The refusal to change it is what ends the log-on, and no
    // change request may go out.
    EXPECT_FALSE(Authenticate(false));
    EXPECT_FALSE(currentServer->serverAuthenticated);
    EXPECT_EQ(countOf(sim.requests(), QStringLiteral("A8~19~X~")), 0);
}

TEST_F(LogOn, AutomaticLogOnWithTheProtectedPasswordConfirmsTheRealDialog)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    const QString ini = tmp_.path() + QStringLiteral("/auto.ini");
    test::writeAutoLogOnIni(ini, QStringLiteral("admin"), QStringLiteral("admin"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The password must not stand in the file in plain form, while the load that follows has to
    // bring back exactly what was typed.
    EXPECT_FALSE(f.readAll().contains("AutoPassword=admin"));
    test::loadAutoLogOn(ini);
    ASSERT_EQ(autoPassword, QStringLiteral("admin"));

    // No dialog hook and no driver: the widget dialog runs its modal loop and confirms itself.
    EXPECT_TRUE(Authenticate(false));
    EXPECT_TRUE(logOnDialogShown);
    const auto logons = sim.journal(QStringLiteral("LOGON"));
    // The journal shows what reached the server: one log-on, made with the values from the file.
    ASSERT_EQ(logons.size(), 1);
    EXPECT_TRUE(logons.first().contains(QStringLiteral("user=admin")));
}

TEST_F(LogOn, RefusedAutomaticLogOnLeavesTheDialogToTheUser)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    // Set directly, without a file. The user id is valid and the password is not, so the server
    // refuses the first attempt.
    autoUser = QStringLiteral("admin");
    autoPassword = QStringLiteral("not-the-password");
    QStringList seenPasswords;
    // Runs only for a dialog that waits for the user. It notes the password field as shown, then
    // fills in the right values and presses OK.
    setLogOnDialogDriver([&](FrmLogin& d) {
        seenPasswords << d.txtPassword->text();
        d.txtUserID->setText(QStringLiteral("admin"));
        d.txtPassword->setText(QStringLiteral("admin"));
        d.cmdOK_Click();
    });
    EXPECT_TRUE(Authenticate(false));
    // The first showing confirmed itself with the automatic values; the second waited for the user.
    EXPECT_EQ(seenPasswords, QStringList{QString()});
    // One refusal and two log-on requests: the automatic try and the one typed by the user. Had
    // the automatic values been used again, the dialog would have gone on confirming itself.
    EXPECT_EQ(messagesTitled(QStringLiteral("User Authentication")).size(), 1);
    EXPECT_EQ(countOf(sim.requests(), QStringLiteral("A8~18~A~")), 2);
}

TEST_F(LogOn, LegacyServerTakesThePasswordAloneWithItsAccessMode)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("130")});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    // This kind of server knows no user ids, so the scripted answers leave that field empty.
    dialog.add(QString(), QStringLiteral("nope"));
    dialog.add(QString(), QStringLiteral("admin"));   // the sample server's full-administration password
    dialog.install();
    prompts().answers << Answer::Yes;   // "Invalid Password. Try Again?"

    EXPECT_TRUE(Authenticate(false));
    ASSERT_EQ(dialog.shown.size(), 2);
    EXPECT_EQ(dialog.shown.first().heading, QStringLiteral("Enter Password for Quorvantis Server:"));
    EXPECT_FALSE(dialog.shown.first().userIdVisible);
    // Matches the ten characters that a legacy password is padded or cut to before it is stored.
    EXPECT_EQ(dialog.shown.first().passwordMaxLength, 10);
    const auto again = messagesTitled(QStringLiteral("Authentication"));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.first().text, QStringLiteral("Invalid Password. Try Again?"));
    const auto legacy = sim.journal(QStringLiteral("LEGACY"));
    // Both tries are in the journal. The refused one got mode 0, the accepted one mode 1, which is
    // what the entry holds afterwards.
    ASSERT_EQ(legacy.size(), 2);
    EXPECT_TRUE(legacy.at(0).contains(QStringLiteral("mode=0")));
    EXPECT_TRUE(legacy.at(1).contains(QStringLiteral("mode=1")));
    EXPECT_EQ(currentServer->serverAccessMode, 1);
    EXPECT_TRUE(currentServer->serverAuthenticated);
    const QStringList requests = sim.requests();
    EXPECT_EQ(countOf(requests, QStringLiteral("A8~0E~")), 2);
    // The newer log-on request must not be tried at all, not even as a first attempt before the
    // legacy one.
    EXPECT_EQ(countOf(requests, QStringLiteral("A8~18~")), 0);
}

TEST_F(LogOn, OldServerIsUsedWithoutLogOnInTheRestrictedMode)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("120")});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    // With no log-on there is no answer to take the access mode from, so the entry is expected to
    // take this value.
    restrictedMode = 2;
    ScriptedLogOn dialog;
    dialog.install();
    EXPECT_TRUE(Authenticate(false));
    // The queue is empty, so a dialog would have been cancelled and the call would have failed. It
    // must not come up in the first place.
    EXPECT_TRUE(dialog.shown.isEmpty());
    EXPECT_EQ(currentServer->serverAccessMode, 2);
    const QStringList requests = sim.requests();
    // Counts cannot be negative, so a sum of zero means that neither kind of log-on request was
    // sent.
    EXPECT_EQ(countOf(requests, QStringLiteral("A8~18~")) + countOf(requests, QStringLiteral("A8~0E~")), 0);
    EXPECT_EQ(countOf(requests, QStringLiteral("A8~1E~")), 0);   // too old for the CRC check
    EXPECT_EQ(countOf(requests, QStringLiteral("A8~0B~G~kvradmin.xml")), 1);
}

TEST_F(LogOn, ServerNewerThanTheAdministratorIsRefusedAfterTheLogOn)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    // Makes the administrator older than the server: 150 against the 210 that the server reports.
    adminBuild = QStringLiteral("150");
    ScriptedLogOn dialog;
    dialog.add(QStringLiteral("admin"), QStringLiteral("admin"));
    dialog.install();
    EXPECT_FALSE(Authenticate(false));
    const auto mismatch = messagesTitled(QStringLiteral("Administrator/Server Mismatch"));
    ASSERT_EQ(mismatch.size(), 1);
    EXPECT_EQ(mismatch.first().text, Authenticate_MismatchText(QStringLiteral("150"), 210));
    EXPECT_EQ(mismatch.first().icon, Icon::Critical);
    // The user id and password were right, yet the entry must not count as logged on, and no file
    // may be transferred in either direction.
    EXPECT_FALSE(currentServer->serverAuthenticated);
    EXPECT_EQ(currentServer->serverAccessMode, 3);
    EXPECT_EQ(countOf(sim.requests(), QStringLiteral("A8~0B~")), 0);
}

TEST_F(LogOn, SilentServerIsRefusedWithoutDialog)
{
    Sim sim({QStringLiteral("--silent")});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.install();
    EXPECT_FALSE(Authenticate(false));
    // The dialog must not ask for a password that could not be checked anyway.
    EXPECT_TRUE(dialog.shown.isEmpty());
    EXPECT_EQ(messagesTitled(QStringLiteral("Failure to communicate with Server")).size(), 1);
}

TEST_F(LogOn, NothingSecretReachesTheAuditLog)
{
    const QString password = QStringLiteral("Tr0ub4dor&3");
    const QString changed = QStringLiteral("S3cond&Pass9");
    Sim sim({}, {{QStringLiteral("users.xml"), usersWith(simUserXml(QStringLiteral("ops"), password))}});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.add(QStringLiteral("ops"), password);
    dialog.install();

    ASSERT_TRUE(Authenticate(false));
    // Follows the log-on so that a second secret passes through the logged requests, this time in
    // a password change.
    ASSERT_TRUE(UserAdmin_ChangePassword(serverLink(), *currentServer, QStringLiteral("ops"), changed));
    ASSERT_TRUE(Settings_Load(serverLink()));
    // Only the first of the four keys is filled. The save below passes true, unlike the one in the
    // settings test of configfiles_test.cpp, and puts a key on its way to the server.
    serverSettings.encryptKeys = {QStringLiteral("K3yOne"), QString(), QString(), QString()};
    Settings_SaveAndUpload(serverLink(), true);
    // The search for secrets means something only if the settings were really sent. The two
    // ASSERTs on the log serve the same end: an empty log would pass each check after them.
    ASSERT_EQ(countOf(sim.requests(), QStringLiteral("A8~0B~P~kvradmin.xml")), 1);

    const QString log = auditLog();
    ASSERT_TRUE(log.contains(QStringLiteral("UserAdmin_Authenticate: Authenticating user 'ops'")));
    ASSERT_TRUE(log.contains(QStringLiteral("ConfigFilePut: Sending Data")));
    const QStringList secrets{password, changed, QStringLiteral("K3yOne"),
                              // data of kvradmin.xml: the stored legacy passwords and a NAT address
                              QStringLiteral("70LOSOD1GCW"), QStringLiteral("2HX0P9VQ6TK"), QStringLiteral("0R9QY3W9VQ6"),
                              QStringLiteral("203.0.113.10")};
    // The search answers with the secrets it found, so the expected result is an empty list and a
    // failure names the one that leaked.
    EXPECT_EQ(AuditLog_FindSecrets(AuditLog_Path(), secrets), QStringList());
    // Looks for a request head with data directly behind it. The head alone may appear in the log,
    // but nothing that was sent after it.
    for (const char* request : {"A8~18~A~[0-9A-F]", "A8~19~X~[0-9A-F]", "A8~0E~[0-9A-Z]"})
        EXPECT_FALSE(log.contains(QRegularExpression(QString::fromLatin1(request)))) << request;
}

TEST_F(LogOn, ShortAndCommonPasswordsLeaveTheRestOfTheLogIntact)
{
    // The same log-on, password change and file fetch with four passwords: the procedures' lines
    // must come out the same, so no password, scrambled form or length shows, and file names and
    // user ids that equal a password survive.
    QByteArray kvradmin = sampleFile(QStringLiteral("kvradmin.xml"));
    // Two of the passwords are a single character long, and the password change below must not be
    // refused for its length.
    kvradmin.replace("pw_minlength=\"4\"", "pw_minlength=\"1\"");
    // Chosen to collide with ordinary log text: "0" and "a" occur in many words and numbers,
    // "admin" is also a user id, and "hosts.xml" is the name of the file fetched below.
    const QStringList passwords{QStringLiteral("0"), QStringLiteral("a"), QStringLiteral("admin"),
                                QStringLiteral("hosts.xml")};
    const QRegularExpression stamp(QStringLiteral("^ \\(\\d\\d/\\d\\d/\\d{4} at \\d\\d:\\d\\d:\\d\\d\\) "));
    const QRegularExpression port(QStringLiteral(":\\d+"));
    // The user id is scrambled afresh for every request.
    const QRegularExpression userField(QStringLiteral("(A8~19~G~)[0-9A-F]+~"));
    // The middle group is optional, so one digit or capital letter right behind any of the three
    // heads is enough for a match. Even a scrambled user id is not allowed there.
    const QRegularExpression credentialRequest(QStringLiteral("A8~(18~A|19~X|0E)~([0-9A-F]+~)?[0-9A-Z]"));
    QStringList logs;
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.toStdString());
        // Log, local files and CRC records all go before each round. Anything left over would
        // change which requests are made, and the logs could no longer be compared line by line.
        QFile::remove(AuditLog_Path());
        QDir(dataPath + QStringLiteral("/config")).removeRecursively();
        ConfigFileLastCRCClear();
        Sim sim({}, {{QStringLiteral("users.xml"), usersWith(simUserXml(QStringLiteral("ops"), password))},
                     {QStringLiteral("kvradmin.xml"), kvradmin},
                     {QStringLiteral("hosts.xml"), "<hosts>admin</hosts>"}});
        ASSERT_TRUE(sim.ok());
        addServer(sim.port(), 0);
        ScriptedLogOn dialog;
        dialog.add(QStringLiteral("ops"), password);
        dialog.install();
        ASSERT_TRUE(Authenticate(false));
        // Sets the password to the value it already has, so a round deals with one password only.
        ASSERT_TRUE(UserAdmin_ChangePassword(serverLink(), *currentServer, QStringLiteral("ops"), password));
        ASSERT_TRUE(ConfigFileGet(serverLink(), *currentServer, QStringLiteral("hosts.xml")));

        QStringList procedureLines;
        // Takes each line as a copy because it is altered below.
        for (QString line : auditLog().split(QStringLiteral("\r\n"))) {
            // A note on how much was withheld would give away the length of the password.
            EXPECT_FALSE(line.contains(QStringLiteral("characters withheld"))) << line.toStdString();
            EXPECT_FALSE(line.contains(credentialRequest)) << line.toStdString();
            // The time has to go first. The port pattern matches a colon followed by digits, so it
            // would otherwise eat into 12:34:56 as well.
            line.remove(stamp);
            // The receivers' lines and the status queries follow the network's timing; the
            // procedures' lines do not.
            if (line.startsWith(QLatin1String("sock")) || line.startsWith(QLatin1String("tmrAck"))
                || line.startsWith(QLatin1String("Servers_QueryStats")))
                continue;
            // Evens out what differs from round to round: the port becomes :N, and "A8~19~G~"
            // followed by hexadecimal digits becomes "A8~19~G~H~".
            procedureLines << line.replace(port, QStringLiteral(":N")).replace(userField, QStringLiteral("\\1H~"));
        }
        const QString log = procedureLines.join(QLatin1Char('\n'));
        // Comparing the rounds alone would also pass if each log were damaged in the same way.
        // These lines fix the exact text, with the user id and the file name intact.
        for (const QString& expected :
             {QStringLiteral("UserAdmin_Authenticate: Authenticating user 'ops' against server 'Sim' Build 210."),
              QStringLiteral("UserAdmin_Authenticate: Sending Authentication request to Server at 127.0.0.1:N"),
              QStringLiteral("UserAdmin_Authenticate: Authentication result = ~A~AUTHENTICATED~"),
              QStringLiteral("UserAdmin_ChangePassword: Changing password for user 'ops'."),
              QStringLiteral("ConfigFileGet: Getting hosts.xml")})
            EXPECT_TRUE(procedureLines.contains(expected)) << expected.toStdString() << "\n" << log.toStdString();
        logs << log;
    }
    // The first round is the yardstick for the others. A failure names the password whose log came
    // out differently.
    for (qsizetype i = 1; i < logs.size(); ++i)
        EXPECT_EQ(logs.at(i).toStdString(), logs.first().toStdString()) << passwords.at(i).toStdString();
}

TEST_F(LogOn, PasswordNodesChangeTheAdministratorsOwnPassword)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.add(QStringLiteral("admin"), QStringLiteral("admin"));
    dialog.install();
    QList<PasswordDialogPrompt> asked;
    setPasswordDialog([&](const PasswordDialogPrompt& p) -> std::optional<QString> {
        asked << p;
        // The prompt has already been added, so the size is 1 on the first call: that one gets a
        // password with blanks around it, the next one a Cancel.
        return asked.size() == 1 ? std::optional<QString>(QStringLiteral(" N3wPass ")) : std::nullopt;
    });

    // Nobody has logged on yet. The click has to do that itself, which is what the scripted answer
    // is for.
    Servers_ChangePassword_Click(0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Change Password for admin on Sim"));
    EXPECT_TRUE(asked[0].context.adminAvailable);
    EXPECT_EQ(asked[0].context.thisUserID, QStringLiteral("admin"));
    EXPECT_EQ(messagesTitled(QStringLiteral("Change Password")).size(), 1);
    // The blanks typed around the password are gone before it is sent and kept.
    EXPECT_EQ(currentServer->serverAdminPassword, QStringLiteral("N3wPass"));
    const auto admin = sim.journal(QStringLiteral("ADMIN"));
    ASSERT_FALSE(admin.isEmpty());
    EXPECT_EQ(admin.last().value(1), QStringLiteral("X"));
    EXPECT_EQ(admin.last().value(2), QStringLiteral("changed"));

    // Cancel changes nothing.
    const qsizetype requests = sim.requests().size();
    // The server is already logged on, so the password dialog comes up directly and its Cancel
    // must end the matter without a request.
    Servers_ChangePassword_Click(0);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(countOf(sim.requests().mid(requests), QStringLiteral("A8~19~X~")), 0);
    // Takes the hook away, because its lambda refers to a local variable that ends with this test.
    setPasswordDialog({});
}

TEST_F(LogOn, PasswordNodesOfALegacyServerRewriteItsSettingsFile)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("130")});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.add(QString(), QStringLiteral("admin"));
    dialog.install();
    QList<PasswordDialogPrompt> asked;
    setPasswordDialog([&](const PasswordDialogPrompt& p) -> std::optional<QString> {
        asked << p;
        // Blanks and small letters on purpose: the stored form further down is built from DOCK7.
        return QStringLiteral(" dock7 ");
    });

    Servers_ChangePassword_Click(2);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, QStringLiteral("Change Connection List Password for Sim"));
    EXPECT_FALSE(asked[0].context.adminAvailable);
    // A server of this age takes the new password as part of its settings file, so an upload is
    // expected here and not a password request.
    ASSERT_EQ(countOf(sim.requests(), QStringLiteral("A8~0B~P~kvradmin.xml")), 1);

    // Stored as the key digit of the server's up time and the coded, padded password; read back.
    const int digit = Legacy_KeyDigit(serverStatsReply.upSeconds);
    // The digit stands in front in plain form because the coding depends on it. Whoever checks the
    // password later needs it to code the typed one in the same way.
    const QString stored = QString::number(digit) + Legacy_ScramblePassword(QStringLiteral("DOCK7"), digit);
    EXPECT_EQ(currentServer->serverConnListPassword, stored);
    EXPECT_TRUE(sim.readStored(QStringLiteral("kvradmin.xml")).contains("dmo_password=\"" + stored.toLatin1() + "\""));
    // A message under this title would mean that the save had run into trouble.
    EXPECT_TRUE(messagesTitled(QStringLiteral("Authentication_SaveSettings")).isEmpty());
    setPasswordDialog({});
}

TEST_F(LogOn, EachPasswordNodeOfTheTreeAsksForItsOwnPassword)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.add(QStringLiteral("admin"), QStringLiteral("admin"));
    dialog.install();
    QStringList captions;
    setPasswordDialog([&](const PasswordDialogPrompt& p) -> std::optional<QString> {
        captions << p.caption;
        // Cancels each dialog, so the four clicks only show captions and change no password.
        return std::nullopt;
    });
    qv::ui::TreeView tree;
    // The server's node key is IP- followed by its list key, and each password node puts its own
    // name and a colon in front of that. The click handler gets only the node, so the keys have to
    // follow this form.
    const QString server = QStringLiteral("IP-") + serverKey(QStringLiteral("127.0.0.1"), QString::number(sim.port()));
    tree.addRoot(QStringLiteral("root"), QStringLiteral("Server List"));
    tree.addChild(QStringLiteral("root"), server, QStringLiteral("Sim"));
    for (const char* name : {"change_user_password", "change_admin_password", "change_connlist_password",
                             "change_subnetlist_password"})
        tvAdmin_NodeClick(tree.addChild(server, QString::fromLatin1(name) + QLatin1Char(':') + server,
                                        QString::fromLatin1(name)));
    EXPECT_EQ(dialog.shown.size(), 1);   // one log-on serves the four
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Change Password for admin on Sim"),
                                     QStringLiteral("Change Full Admin Password for Sim"),
                                     QStringLiteral("Change Connection List Password for Sim"),
                                     QStringLiteral("Change Subnet Connection List Password for Sim")}));
    setPasswordDialog({});
}

// Needs neither a server nor the fixture, since the value depends on its two arguments alone.
TEST(ServerPasswords, LegacyValueIsTheKeyDigitAndTenCodedCharacters)
{
    struct Case { const char* typed; const char* padded; };
    // The typed text is trimmed, put in capitals, then filled up with Z or cut to ten characters:
    // "abc" gains seven Z, while the twelve letters of the last case lose K and L.
    const Case cases[] = {{"abc", "ABCZZZZZZZ"}, {"  abc  ", "ABCZZZZZZZ"}, {"abcdefghijkl", "ABCDEFGHIJ"}};
    for (const Case& c : cases) {
        for (int digit : {0, 7}) {
            const QString value = Servers_LegacyPasswordValue(QString::fromLatin1(c.typed), digit);
            // One digit and ten coded characters make 11. For "abc" with digit 7 that is 7
            // followed by the coded form of ABCZZZZZZZ.
            EXPECT_EQ(value.size(), 11);
            EXPECT_EQ(value, QString::number(digit) + enCode(QString::fromLatin1(c.padded), digit)) << c.typed;
        }
    }
}

TEST_F(LogOn, CancelLeavesTheServerAsItWas)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;   // no answers: Cancel
    dialog.install();
    EXPECT_FALSE(Authenticate(false));
    EXPECT_EQ(dialog.shown.size(), 1);
    EXPECT_FALSE(currentServer->serverAuthenticated);
    EXPECT_TRUE(currentServer->serverAdminUser.isEmpty());
    // The statistics may have been asked for by then, but no log-on of the newer kind may go out.
    EXPECT_EQ(countOf(sim.requests(), QStringLiteral("A8~18~")), 0);
    EXPECT_FALSE(commsBusy);
}

TEST_F(LogOn, FailedSettingsFetchAnswersFalseButTheServerStaysLoggedOn)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    // The file is taken away before the log-on, so the log-on succeeds and the settings fetch
    // after it fails.
    QFile::remove(sim.dataDir() + QStringLiteral("/kvradmin.xml"));
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.add(QStringLiteral("admin"), QStringLiteral("admin"));
    dialog.install();
    EXPECT_FALSE(Authenticate(false));
    EXPECT_EQ(messagesTitled(QStringLiteral("File Not Found on Server")).size(), 1);
    EXPECT_TRUE(currentServer->serverAuthenticated);
    // The file is still missing, yet the answer is now true. For a server already logged on, true
    // says nothing about whether its settings were loaded.
    EXPECT_TRUE(Authenticate(false));
    EXPECT_EQ(dialog.shown.size(), 1);
}

TEST_F(LogOn, ReconfirmOnALegacyServerAcceptsOnlyFullAdministration)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("130")});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.add(QString(), QStringLiteral("conn"));    // connection-list password: access mode 2
    dialog.install();
    // Mode 2 is good enough for an ordinary log-on. Only the reconfirmation, called with true,
    // insists on mode 1.
    ASSERT_TRUE(Authenticate(false));
    EXPECT_EQ(currentServer->serverAccessMode, 2);

    dialog.add(QString(), QStringLiteral("conn"));
    prompts().answers << Answer::No;   // "Invalid Password. Try Again?"
    // The same password as before, and the server still accepts it. It fails here because it does
    // not give full administration, and the No ends the asking.
    EXPECT_FALSE(Authenticate(true));
    EXPECT_EQ(messagesTitled(QStringLiteral("Authentication")).size(), 1);

    dialog.add(QString(), QStringLiteral("admin"));
    EXPECT_TRUE(Authenticate(true));
    // One dialog for the log-on, one for the refused reconfirmation and one for the accepted one.
    EXPECT_EQ(dialog.shown.size(), 3);
}

TEST_F(LogOn, ReconfirmWithUserAdministrationComparesTheSessionPassword)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.add(QStringLiteral("admin"), QStringLiteral("admin"));
    dialog.install();
    ASSERT_TRUE(Authenticate(false));
    // Taken after the log-on, so that the comparison at the end covers the reconfirmation alone.
    const qsizetype logOns = countOf(sim.requests(), QStringLiteral("A8~18~"));

    dialog.add(QStringLiteral("admin"), QStringLiteral("guess"));
    dialog.add(QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_TRUE(Authenticate(true));
    ASSERT_EQ(dialog.shown.size(), 3);
    // The reconfirmation is about the person already logged on, so the user id is filled in and
    // cannot be changed.
    EXPECT_TRUE(dialog.shown.at(1).userIdLocked);
    EXPECT_EQ(dialog.shown.at(1).userId, QStringLiteral("admin"));
    EXPECT_FALSE(dialog.shown.at(1).rememberEnabled);
    // The wrong guess is reported under this title and not as a failed log-on, and it must not use
    // up one of the server's attempts.
    const auto invalid = messagesTitled(QStringLiteral("Change Password"));
    ASSERT_EQ(invalid.size(), 1);
    EXPECT_EQ(invalid.first().text, QStringLiteral("Invalid password entered."));
    // Checked against the password of this session: nothing goes to the server.
    EXPECT_EQ(countOf(sim.requests(), QStringLiteral("A8~18~")), logOns);
}

TEST_F(LogOn, AHugeAnswerWritesNoMoreThanTheRawDataCapToTheAuditLog)
{
    // About 1 MiB on the wire (the answer travels as hexadecimal), logged raw, as the response text
    // and decoded; every tab of the description is four characters in the log.
    QString description;
    // 131072 rounds of four decoded characters give 512 KiB, which double as hexadecimal. The tab
    // is written as a character reference because XML turns a plain tab inside an attribute into a
    // space.
    for (int i = 0; i < 512 * 1024 / 4; ++i)
        description += QStringLiteral("ab&#9;c");
    QString user = simUserXml(QStringLiteral("big"), QStringLiteral("secret1"));
    user.replace(QStringLiteral("description=\"\""), QStringLiteral("description=\"") + description + QLatin1Char('"'));
    Sim sim({}, {{QStringLiteral("users.xml"), usersWith(user)}});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 0);
    ScriptedLogOn dialog;
    dialog.add(QStringLiteral("admin"), QStringLiteral("admin"));
    dialog.install();
    ASSERT_TRUE(Authenticate(false));

    // Kept from before both rounds. It marks where the text examined at the end begins.
    const qint64 before = QFileInfo(AuditLog_Path()).size();
    // The second round shows that the allowance starts afresh. If it were shared, the log would
    // hardly grow any more and the lower limit would fail.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const qint64 start = QFileInfo(AuditLog_Path()).size();
        ASSERT_TRUE(UserAdmin_GetUserInfo(serverLink(), *currentServer, QStringLiteral("big"), false));
        const qint64 grown = QFileInfo(AuditLog_Path()).size() - start;
        // The raw data up to the cap, one line that says the rest was left out, and the request's
        // ordinary lines; each request has the whole allowance again.
        EXPECT_GT(grown, kAuditLogRawDataCap);
        // The extra 16384 bytes leave room for the ordinary lines and the note about the omitted
        // rest, and are far less than one more copy of the answer would take.
        EXPECT_LE(grown, kAuditLogRawDataCap + 16384);
    }
    const QString log = auditLog();
    // Cuts off as many characters from the end as the file has grown by in bytes, which fits as
    // long as the log holds one byte per character.
    const QString added = log.mid(log.size() - (QFileInfo(AuditLog_Path()).size() - before));
    EXPECT_EQ(added.count(AuditLog_RawDataLeftOutText()), 2);
    EXPECT_EQ(added.count(QStringLiteral("UserAdmin_GetUserInfo: Sending Data: ")), 2);
    // The receiver's own line must still be there with the start of the answer: the cap shortens
    // raw data but does not drop it altogether.
    EXPECT_TRUE(added.contains(QStringLiteral("sockConfigFile.DataArrival(): Raw Data = 'A9~19~")));
}
