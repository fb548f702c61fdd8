// The settings dialog's set-up by build, its checks, the NAT entry check and the administration
// settings' prompts and limits.

#include "admin/admins/adminsettings.h"
#include "admin/admins/serversettings.h"
#include "admin/admins/settingsform.h"

#include "tests/admin_models/support.h"

#include <functional>

using namespace qv::admin;
using qv::admin::test::ModelTest;
using qv::ui::Answer;

namespace {

// Checks how server settings become a settings form, how that form is validated and written back,
// and how NAT entries and administration numbers are judged. The fixture supplies settings with
// known values and a scripted prompter that records each prompt and supplies answers, so the tests
// can inspect titles and texts without a dialog. A form starts in Settings_Setup, is edited by a
// test, goes through Settings_Validate, which may rewrite its fields, and ends in
// Settings_ApplyForm. The administration settings test needs no fixture, because its check returns
// the message instead of prompting.
class Form : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        prompts = std::make_unique<qv::ui::ScopedScriptedPrompter>();
        // The values are picked to differ from what a form shows when a feature is missing, so
        // that a build change is visible: a maximum of 5 sessions, for example, selects index 3
        // instead of 0.
        s = ServerSettings{};
        s.deviceAuthentication = 1;
        s.sessionsOrphanDetect = true;
        s.natServerSupport = true;
        s.natUsePublicIP = true;
        s.sessionsOnePerIP = true;
        // Stored as off on purpose: before build 143 the form must still show this box as checked
        // and disabled.
        s.logStdOutErr = false;
        s.logPurgeDays = 30;
        s.logLowRange = QStringLiteral("10.0.0.1");
        s.logHighRange = QStringLiteral("10.0.0.9");
        s.sessionsMaximum = 5;
        s.sessionsEncryptLevel = 2;
    }
    std::unique_ptr<qv::ui::ScopedScriptedPrompter> prompts;
    ServerSettings s;
};

TEST_F(Form, SetupEitherSideOfEachBuild)
{
    // Each row prints the fields of one feature into a string, with flags as 0 or 1, so features
    // with different fields share one loop. Encryption level 2, for instance, falls back to index
    // 0 before build 137, when the list has no third entry, and not to the nearest level.
    struct Case {
        int below;   // the first build at which the feature is as shown at the top build
        std::function<QString(const SettingsForm&)> show;
        const char* before;
        const char* from;
    } cases[] = {
        {128, [](const SettingsForm& f) { return QStringLiteral("%1 %2").arg(f.deviceId).arg(f.deviceIdEnabled); }, "0 0", "1 1"},
        {130, [](const SettingsForm& f) { return QStringLiteral("%1 %2 %3 %4").arg(f.natSupport).arg(f.natEnabled).arg(f.onePerIP).arg(f.onePerIPEnabled); },
         "0 0 1 1", "1 1 0 0"},
        {133, [](const SettingsForm& f) { return QStringLiteral("%1 %2").arg(f.orphan).arg(f.orphanEnabled); }, "0 0", "1 1"},
        {137, [](const SettingsForm& f) { return f.encryptLevels.join(u',') + u' ' + QString::number(f.encryptLevel); },
         "None,Level 1 0", "None,Level 1,Blowfish 2"},
        {140, [](const SettingsForm& f) { return QStringLiteral("%1 %2").arg(f.rangeVisible).arg(f.lowRange); }, "0 ", "1 10.0.0.1"},
        {141, [](const SettingsForm& f) { return QStringLiteral("%1 %2 %3").arg(f.countsOnlyVisible).arg(f.maxSessionsItems.size()).arg(f.maxSessionsIndex); },
         "0 1 0", "1 9 3"},
        {143, [](const SettingsForm& f) { return QStringLiteral("%1 %2 %3").arg(f.stdOutErr).arg(f.stdOutErrEnabled).arg(f.statsFrameVisible); },
         "1 0 1", "0 1 0"},
        {146, [](const SettingsForm& f) { return QStringLiteral("%1").arg(f.authTimeoutEnabled); }, "0", "1"},
        {149, [](const SettingsForm& f) { return QStringLiteral("%1 %2").arg(f.purgeVisible).arg(f.purgeDays); }, "0 0", "1 30"},
    };
    for (const Case& c : cases) {
        // Each feature is tried one build below its threshold and at it, for example 127 and 128,
        // so a threshold that is off by one fails on one of the two lines.
        EXPECT_EQ(c.show(Settings_Setup(s, QStringLiteral("Dock"), c.below - 1, true)), QLatin1String(c.before)) << c.below;
        EXPECT_EQ(c.show(Settings_Setup(s, QStringLiteral("Dock"), c.below, true)), QLatin1String(c.from)) << c.below;
    }
    // Build 210 is past each threshold in the table, so the boxes are disabled here because of the
    // last argument and not because of the build.
    const SettingsForm readOnly = Settings_Setup(s, QStringLiteral("Dock"), 210, false);
    EXPECT_EQ(readOnly.caption, QStringLiteral("Quorvantis Settings for Dock"));
    EXPECT_FALSE(readOnly.deviceIdEnabled || readOnly.natEnabled || readOnly.authTimeoutEnabled || readOnly.maxSessionsEnabled);
}

TEST_F(Form, ValidateTextsTitlesAndFocus)
{
    // Each row spoils a form and names the prompt title and the box that must get the focus. The
    // statistics rows use build 142 because that frame is hidden from 143 on, and the size rows
    // pass sizeChanged as true because an untouched size is not checked.
    struct Case {
        const char* what;
        std::function<void(SettingsForm&)> change;
        bool sizeChanged;
        int build;
        const char* title;
        const char* focus;
    } cases[] = {
        {"log size", [](SettingsForm& f) { f.logSize = QStringLiteral("10241"); }, true, 149, "Invalid Log File Size", "tLogSize"},
        {"range order", [](SettingsForm& f) { f.lowRange = QStringLiteral("10.0.0.9"); f.highRange = QStringLiteral("10.0.0.1"); },
         false, 149, "Invalid IP Range", "tLowRange"},
        {"bad high", [](SettingsForm& f) { f.highRange = QStringLiteral("10.0.0"); }, false, 149, "Invalid IP entered", "tHighRange"},
        {"stats interval", [](SettingsForm& f) { f.statsInterval = QStringLiteral("121"); }, false, 142,
         "Invalid Statistics Interval", "tStatsInterval"},
        {"stats size", [](SettingsForm& f) { f.statsSize = QStringLiteral("15"); }, true, 142, "Invalid Statistics File Size", "tStatsSize"},
        {"low port", [](SettingsForm& f) { f.usePortRange = true; f.portLow = QStringLiteral("0"); f.portHigh = QStringLiteral("5"); },
         false, 149, "Invalid Low Port", "tHostPortLow"},
        {"high port", [](SettingsForm& f) { f.usePortRange = true; f.portLow = QStringLiteral("1"); f.portHigh = QStringLiteral("65536"); },
         false, 149, "Invalid High Port", "tHostPortHigh"},
        {"port order", [](SettingsForm& f) { f.usePortRange = true; f.portLow = QStringLiteral("3001"); f.portHigh = QStringLiteral("3000"); },
         false, 149, "Invalid Port Values", "tHostPortHigh"},
        {"timeout", [](SettingsForm& f) { f.authTimeout = QStringLiteral("59"); }, false, 149, "Invalid Pre-Telnet Timeout", "tAuthenticationTimeout"},
        {"rotation", [](SettingsForm& f) { f.bfInterval = QStringLiteral("4"); f.keys = {QStringLiteral("12345678")}; },
         false, 149, "Invalid Key Rotation Interval", "tBFInterval"},
        {"key 1 blank", [](SettingsForm& f) { f.keys = {}; }, false, 149, "Invalid Key Value", "tBFKey0"},
        {"key 3 short", [](SettingsForm& f) { f.keys = {QStringLiteral("12345678"), QString(), QStringLiteral(" 12345 ")}; },
         false, 149, "Invalid Key Length", "tBFKey2"},
    };
    for (const Case& c : cases) {
        // The recorded calls are emptied first, so that the last one found below belongs to this
        // row.
        prompts->p.calls.clear();
        // A fresh form for each row keeps one row's bad value, or a field rewritten by validation,
        // out of the next.
        SettingsForm f = Settings_Setup(s, QStringLiteral("Dock"), c.build, true);
        // The stored encryption level is 2, which needs a first key. Setting a valid one keeps
        // rows about other fields from being refused for a blank key, and doing it before the
        // change lets the key rows replace it.
        f.keys = {QStringLiteral("12345678")};
        c.change(f);
        QString focus;
        EXPECT_FALSE(Settings_Validate(f, c.sizeChanged, c.build, &focus)) << c.what;
        EXPECT_EQ(focus, QLatin1String(c.focus)) << c.what;
        // An assertion that stops the test, since last() must not be called on an empty list.
        ASSERT_FALSE(prompts->p.calls.isEmpty()) << c.what;
        EXPECT_EQ(prompts->p.calls.last().title, QLatin1String(c.title)) << c.what;
    }
    // Reads the prompt left by the final table row, so "key 3 short" has to stay last. Its blank
    // second key is passed over, and " 12345 " has 7 characters with its blanks but 5 without.
    // Keys are counted from 1 in the text but from 0 in the box name tBFKey2.
    EXPECT_EQ(prompts->p.calls.last().text, QStringLiteral("Key 3 must be at least 8 characters."));
}

TEST_F(Form, ValidatePassesWhatMayGo)
{
    s.logMaxSize = 9;               // out of range but untouched
    s.authenticationTimeout = 30;   // kept by the reader; its box is disabled before build 146
    // Level 1 together with this log mode brings up the question about encrypted log files, which
    // is answered below.
    s.sessionsEncryptLevel = 1;
    s.logMode = 2;
    SettingsForm f = Settings_Setup(s, QStringLiteral("Dock"), 145, true);
    f.usePortRange = true;
    // Equal ends make a valid port range; the table above refuses 3001 to 3000.
    f.portLow = f.portHigh = QStringLiteral("3000");
    // Once the leading zero is dropped this equals the high address, which shows both that
    // addresses are normalized and that a range of one address passes.
    f.lowRange = QStringLiteral("010.0.0.1");
    f.highRange = QStringLiteral("10.0.0.1");
    // One answer is scripted because one question is expected.
    prompts->p.answers = {Answer::Yes};
    EXPECT_TRUE(Settings_Validate(f, false, 145));
    EXPECT_EQ(f.lowRange, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(f.encryptLevel, 0);   // Yes turned encryption off
    // Exactly one prompt proves that the untouched log size of 9 and the timeout of 30 raised none
    // of their own.
    ASSERT_EQ(prompts->p.calls.size(), 1);
    EXPECT_EQ(prompts->p.calls[0].title, QStringLiteral("Log Files Will Be Encrypted"));

    // Starts from fresh settings, so the port found afterwards must have come from the form, where
    // it was text.
    ServerSettings back;
    Settings_ApplyForm(f, back, false);
    EXPECT_EQ(back.firewallLowPort, 3000);
    EXPECT_EQ(back.sessionsEncryptLevel, 0);
    EXPECT_EQ(back.encryptKeys[0], QString());
}

TEST_F(Form, NatEntryCheck)
{
    colNATs entries;
    entries.Add(QStringLiteral("192.168.0.5"), QStringLiteral("10.1.1.1"), QStringLiteral("NAT-10.1.1.1"));
    // Blank and malformed addresses share a title and a focus box, so the text is compared too, as
    // it alone tells them apart.
    struct Case {
        const char* pub;
        const char* priv;
        bool ok;
        const char* title;
        const char* focus;
        const char* text;
    } cases[] = {
        {" ", "1.1.1.1", false, "Invalid Public NAT Address", "txtPublicAddress", "You must enter a Public NAT Address."},
        {"10.1.1", "1.1.1.1", false, "Invalid Public NAT Address", "txtPublicAddress", "You must enter a valid Public NAT Address."},
        {"10.1.1.2", "", false, "Invalid Private NAT Address", "txtPrivateAddress", "You must enter a Private NAT Address."},
        {"10.1.1.2", "300.1.1.1", false, "Invalid Private NAT Address", "txtPrivateAddress", "You must enter a valid Private NAT Address."},
        {"010.001.001.001", "192.168.0.6", false, "Duplicate NAT Entry", "txtPublicAddress",
         "Duplicate NAT Entry. You may only have one entry per Public IP Address."},
        {"10.1.1.2", "192.168.000.005", true, "", "", ""},
    };
    for (const Case& c : cases) {
        prompts->p.calls.clear();
        // Copies are needed because validation writes the normalized address back into its
        // arguments.
        QString pub = QLatin1String(c.pub);
        QString priv = QLatin1String(c.priv);
        QString focus;
        EXPECT_EQ(NATMaint_Validate(pub, priv, entries, &focus), c.ok) << c.pub;
        // An accepted entry must leave the focus name empty.
        EXPECT_EQ(focus, QLatin1String(c.focus)) << c.pub;
        if (!c.ok) {
            EXPECT_EQ(prompts->p.calls.last().title, QLatin1String(c.title)) << c.pub;
            EXPECT_EQ(prompts->p.calls.last().text, QLatin1String(c.text)) << c.pub;
        } else {
            EXPECT_EQ(priv, QStringLiteral("192.168.0.5"));
        }
    }
}

TEST(AdminSettings, RowsPromptsAndLimits)
{
    ServerSettings s;
    s.adminFailAction = QStringLiteral("none");
    s.adminPWDigits = true;
    const QList<AdminSettingRow> rows = UserAdmin_Settings_Rows(s);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[1].value, QStringLiteral("Take No Action"));
    EXPECT_EQ(rows[2].text, QStringLiteral("Password Expiration Interval"));
    EXPECT_EQ(rows[5].value, QStringLiteral("Enabled"));
    // A setting that is switched on or off has no number description, so the lookup gives null and
    // a caller has to test for it before using the prompt.
    EXPECT_EQ(UserAdmin_NumberSetting(QStringLiteral("adminPWDigits")), nullptr);
    EXPECT_TRUE(QString::fromLatin1(UserAdmin_NumberSetting(QStringLiteral("adminMaxAttempts"))->prompt)
                    .startsWith(QStringLiteral("Enter the new maximum log on attempts allowed.\r\n(0 = No Maximum")));

    // These two values limit each other's entries: a new minimum may reach 20 but not 21, and a
    // new maximum of 3 is refused for being below 4.
    s.adminPWMaxLength = 20;
    s.adminPWMinLength = 4;
    struct Case {
        const char* key;
        const char* answer;
        // AskAgain comes with a message, while NotANumber and Accepted leave it empty. "2.5" is a
        // number and so gets the range message, unlike "abc" or a blank answer.
        AdminNumberCheck::Outcome outcome;
        const char* message;
    } cases[] = {
        {"adminExpireDays", "0", AdminNumberCheck::Accepted, ""},
        {"adminExpireDays", "367", AdminNumberCheck::AskAgain, "Invalid Password Expiration Interval.\r\nValid values are 0 or 1 to 366."},
        {"adminMaxAttempts", "2.5", AdminNumberCheck::AskAgain, "Invalid Maximum Log On Attempts Allowed.\r\nValid values are 0 or 1 to 25."},
        {"adminMaxAttempts", "25", AdminNumberCheck::Accepted, ""},
        {"adminPWMinLength", "21", AdminNumberCheck::AskAgain,
         "Invalid Minimum Password Length.\r\nMinimum password length cannot be greater than the current maximum length of 20."},
        {"adminPWMinLength", "20", AdminNumberCheck::Accepted, ""},
        {"adminPWMinLength", "0", AdminNumberCheck::AskAgain, "Invalid Minimum Password Length.\r\nValid values are 1 to 50."},
        {"adminPWMaxLength", "3", AdminNumberCheck::AskAgain,
         "Invalid Maximum Password Length.\r\nMaximum password length cannot be less than the current minimum length of 4."},
        {"adminPWMaxLength", "abc", AdminNumberCheck::NotANumber, ""},
        {"adminPWMaxLength", "", AdminNumberCheck::NotANumber, ""},
    };
    for (const Case& c : cases) {
        // The check judges an answer without storing it: after 20 has been accepted as the
        // minimum, a later row still reports the current minimum as 4.
        const AdminNumberCheck r = UserAdmin_CheckNumber(s, QLatin1String(c.key), QLatin1String(c.answer));
        EXPECT_EQ(r.outcome, c.outcome) << c.key << " " << c.answer;
        EXPECT_EQ(r.message, QLatin1String(c.message)) << c.key << " " << c.answer;
    }
}

} // namespace
