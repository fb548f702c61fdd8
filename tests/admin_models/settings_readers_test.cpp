/*
 * Checks the readers that load kvradmin.xml into the global serverSettings, and the three server
 * passwords into currentServer. Settings_ReadAll runs the section readers one after another; a
 * reader can also be called alone with a path, or without one for the current server's local copy.
 * Expected results are mostly built by hand from a default ServerSettings. Together the tests pin
 * down outcomes that must stay distinct: a missing section, a section without attributes, a value
 * out of range, and a value or file that cannot be read. Since serverSettings is shared, it is
 * reset before each test and between table cases.
 */
#include "admin/admins/serversettings.h"
#include "admin/admins/settingswriters.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/startup.h"
#include "platform/ini/profile.h"

#include "settingsdump.h"
#include "support.h"

#include <QDir>
#include <QRegularExpression>

#include <functional>

using namespace qv::admin;
using qv::admin::test::differences;
using qv::admin::test::dump;
using qv::admin::test::ModelTest;

namespace {

class SettingsReaders : public ModelTest {
protected:
    // serverSettings is global, so values left by an earlier test could otherwise pass for values
    // read in this one.
    void SetUp() override
    {
        ModelTest::SetUp();
        serverSettings = ServerSettings();
    }
    // A kvradmin.xml whose root holds body.
    QString settingsFile(const QString& body)
    {
        // Repeated calls in a test write to the same file name, so a path returned earlier then
        // leads to the new content. The text is written as UTF-8, which the bodies with Cyrillic
        // letters rely on.
        return writeFile("kvradmin.xml", (QStringLiteral("<?xml version=\"1.0\"?>\n<kvradmin>") + body
                                          + QStringLiteral("</kvradmin>\n")).toUtf8());
    }
    void expectSettings(const ServerSettings& expected)
    {
        EXPECT_EQ(differences(dump(expected), dump(serverSettings)), QStringList());
    }
    void expectPasswords(const char* admin, const char* connList, const char* subnetList)
    {
        EXPECT_EQ(currentServer->serverPassword, QString::fromLatin1(admin));
        EXPECT_EQ(currentServer->serverConnListPassword, QString::fromLatin1(connList));
        EXPECT_EQ(currentServer->serverSubnetListPassword, QString::fromLatin1(subnetList));
    }
};

} // namespace

TEST_F(SettingsReaders, FullFileFillsEverySection)
{
    Settings_ReadAll(copyFixture("kvradmin_full.xml"));

    // Starts from the defaults, so a field not assigned below must still have its default after
    // the read; a reader that touches too much is caught as well.
    ServerSettings e;
    e.firewallUsePortRange = true;
    e.firewallLowPort = 5000;
    e.firewallHighPort = 5100;
    e.natEntries.Add(QStringLiteral("192.168.0.10"), QStringLiteral("10.0.0.10"), QStringLiteral("a"));
    e.natEntries.Add(QStringLiteral("192.168.0.13"), QStringLiteral("10.0.0.13"), QStringLiteral("b"));
    e.logMode = 2;
    e.logMaxSize = 2048;
    e.logLowRange = QStringLiteral("10.0.0.1");
    e.logHighRange = QStringLiteral("10.0.0.99");
    e.logReconnectAlerts = true;
    e.logStdOutErr = false;
    e.logPurgeDays = 7;
    e.usageStatisticsInterval = 5;
    e.usageStatisticsMaxLogSize = 512;
    e.usageStatisticsCountsOnly = true;
    e.sessionsOnePerIP = true;
    e.sessionsEncryptLevel = 2;
    e.sessionsOrphanDetect = true;
    e.sessionsMaximum = 4;
    e.deviceAuthentication = 1;
    e.authenticationTimeout = 30;   // the reader accepts 0 to 2073600
    e.natServerSupport = true;
    e.natUsePublicIP = true;
    e.jreEncoding = QStringLiteral("Cp1252");
    e.keyRotationInterval = 15;
    e.allowUnencrypted = true;
    // The second key is blank and keeps its place; closing the gap would move ThirdKey03 to
    // another index, and the index is the field number a key is scrambled with.
    e.encryptKeys = {QStringLiteral("FirstKey01"), QString(), QStringLiteral("ThirdKey03"), QStringLiteral("FourthKey4")};
    e.adminExpireDays = 60;
    e.adminMaxAttempts = 3;
    e.adminPWMinLength = 6;
    e.adminPWMaxLength = 16;
    e.adminPWDigits = true;
    e.adminFailAction = QStringLiteral("Lock");
    e.advancedDeviceGroups = true;
    e.usageTrackingEnabled = true;
    e.usageTrackingLogging = true;
    e.usageSessionEnabled = true;
    e.usageSessionDays = QStringLiteral("5d0h0m");
    e.usageActivityEnabled = true;
    e.usageActivityDays = QStringLiteral("1d2h3m");
    e.usageStatisticsEnabled = QStringLiteral("db");
    e.usageStatisticsDays = QStringLiteral("2d0h0m");
    e.usageUserIDEnabled = true;
    e.usageUserIDDays = QStringLiteral("4d0h0m");
    e.usagePurgeInterval = QStringLiteral("12h0m");
    e.usagePurgeBatchSize = 10000;
    e.usagePurgeExport = true;
    e.tamselServerEnabled = false;
    e.tamselServerName = QStringLiteral("Analytics One");
    e.tamselServerIP = QStringLiteral("10.1.1.1");
    e.tamselServerPort = QStringLiteral("4000");
    e.tamselSSLEnabled = true;
    e.tamselEmailAlerts = true;
    e.tamselLogging = 2;
    e.tamselSessionExpiration = 600;
    // Properties the file gave move to the end in file order; smtp_port is not one of the six.
    e.smtpProperties = {{QStringLiteral("smtp_fromaddress"), QString()},
                        {QStringLiteral("smtp_debug"), QStringLiteral("false")},
                        {QStringLiteral("smtp_auth"), QStringLiteral("false")},
                        {QStringLiteral("smtp_user"), QStringLiteral("ops")},
                        {QStringLiteral("smtp_password"), QStringLiteral("s3cret")},
                        {QStringLiteral("smtp_host"), QStringLiteral("mail2.example.test")}};
    e.otherSmtpProperties = {{QStringLiteral("smtp_port"), QStringLiteral("25")}};
    e.alertRecipients = {QStringLiteral("ops@example.test"), QStringLiteral("duty@example.test")};
    e.tamselActivity1 = QStringLiteral("Picking");
    e.tamselActivity3 = QStringLiteral("Packing");
    expectSettings(e);
    expectPasswords("A1", "B2", "C3");
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_FALSE(auditLog().contains(QStringLiteral("URL: ")));
}

TEST_F(SettingsReaders, MissingSectionsGiveTheDefaultsAndForgetTheLastFile)
{
    Settings_ReadAll(copyFixture("kvradmin_full.xml"));
    // The full file is read first so that there are values to forget: the readers must write the
    // defaults for a missing section, not leave the fields alone.
    Settings_ReadAll(copyFixture("kvradmin_root_only.xml"));
    expectSettings(ServerSettings());
    EXPECT_EQ(serverSettings.usageStatisticsEnabled, QStringLiteral("none"));
    expectPasswords("XJZ", "KWQ", "VBXJ");

    // The factory passwords are settings of the administrator's INI file.
    const QString ini = iniPath();
    ASSERT_TRUE(qv::ini::writeString(ini, QStringLiteral("SYSTEM"), QStringLiteral("FactoryAdminPassword"), QStringLiteral("AAA")));
    ASSERT_TRUE(qv::ini::writeString(ini, QStringLiteral("SYSTEM"), QStringLiteral("FactoryConnListPassword"), QStringLiteral("BBB")));
    ASSERT_TRUE(qv::ini::writeString(ini, QStringLiteral("SYSTEM"), QStringLiteral("FactorySubnetListPassword"), QStringLiteral("CCC")));
    // The same file now gives other passwords, as the fallback is looked up in the INI file at the
    // time of reading.
    Authentication_GetSettings(path("kvradmin_root_only.xml"));
    expectPasswords("AAA", "BBB", "CCC");
    // A blank dmo_password counts as missing and falls back like the absent attribute; the
    // administrator password is taken from the section.
    Authentication_GetSettings(settingsFile(QStringLiteral("<authenticate admin_password=\"x\" dmo_password=\" \"/>")));
    expectPasswords("x", "BBB", "CCC");

    // Statistics interval above 0 and no usage_tracking section: "log".
    Statistics_GetSettings(settingsFile(QStringLiteral("<statistics interval=\"5\"/>")));
    // This is the file written by the statement above, which has a statistics section but no
    // usage_tracking. Its interval of 5 turns the default none into log.
    UsageTracking_GetSettings(path("kvradmin.xml"));
    EXPECT_EQ(serverSettings.usageStatisticsEnabled, QStringLiteral("log"));
}

TEST_F(SettingsReaders, PresentSectionsWithoutAttributesReadEmptyText)
{
    Settings_ReadAll(copyFixture("kvradmin_bare_sections.xml"));
    // A section that is there but lacks its attributes differs from a missing one: the attributes
    // read as empty text, so numbers such as the log size become 0 instead of 1024 and texts such
    // as the fail action become empty.
    ServerSettings e;
    e.logMaxSize = 0;
    e.usageStatisticsMaxLogSize = 0;
    e.sessionsOnePerIP = false;
    e.allowUnencrypted = false;
    e.adminExpireDays = 0;
    e.adminMaxAttempts = 0;
    e.adminPWMinLength = 0;
    e.adminPWMaxLength = 0;
    e.adminFailAction = QString();
    e.usageSessionDays = e.usageActivityDays = e.usageStatisticsDays = e.usageUserIDDays = QString();
    e.usageStatisticsEnabled = QString();
    e.usagePurgeInterval = QString();
    expectSettings(e);   // logStdOutErr and tamselServerEnabled stay true, the maximum 2, the batch 2000
    // The administrator password is left empty once the section exists, while the other two fall
    // back to the factory ones.
    expectPasswords("", "KWQ", "VBXJ");
}

TEST_F(SettingsReaders, OutOfRangeValuesFallBack)
{
    Settings_ReadAll(copyFixture("kvradmin_out_of_range.xml"));
    const ServerSettings& s = serverSettings;
    // An invalid port range switches the option off and clears both ports together, so no
    // half-valid range remains.
    EXPECT_FALSE(s.firewallUsePortRange);
    EXPECT_EQ(s.firewallLowPort, 0);
    EXPECT_EQ(s.firewallHighPort, 0);
    EXPECT_EQ(s.logMode, 0);
    EXPECT_EQ(s.logMaxSize, 2);   // 2.5 rounds half to even
    EXPECT_FALSE(s.sessionsOnePerIP);   // "y" is not "Y"
    // The maximum is pulled to the nearest limit, 2 or 10, whereas the batch size below returns to
    // its default of 2000 and the timeout to 0.
    EXPECT_EQ(s.sessionsMaximum, 10);
    EXPECT_EQ(s.deviceAuthentication, 0);
    EXPECT_EQ(s.authenticationTimeout, 0);
    EXPECT_EQ(s.usagePurgeBatchSize, 2000);
    EXPECT_EQ(s.tamselLogging, 0);
    EXPECT_EQ(s.tamselSessionExpiration, 0);
    expectPasswords("", "KWQ", "VBXJ");
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(SettingsReaders, LimitsOfEachReader)
{
    using Reader = void (*)(const QString&);
    // field runs after read and fetches the values under test as text, so numbers, flags and
    // strings can share a table.
    struct Case {
        const char* body;
        Reader read;
        std::function<QString()> field;
        const char* expected;
    };
    const ServerSettings& s = serverSettings;
    auto n = [](qint64 v) { return QString::number(v); };
    // Puts the flag and both ports in one text, so that a case such as off 0-0 proves that the
    // three change together.
    auto ports = [&s, n] { return QString(s.firewallUsePortRange ? "on " : "off ") + n(s.firewallLowPort) + "-" + n(s.firewallHighPort); };
    // Many cases sit on a limit or one step beside it: ports run from 1 to 65535, the timeout goes
    // up to 2073600, a batch size of 10001 is already too large. Numbers are read from the leading
    // part of the text, so " 2abc" gives 2, and 3.5 rounds to the even 4. Flags differ by reader:
    // useportrange needs exactly a capital Y, but ssl_enabled takes " y ". Of several jre sections
    // the first counts, even without an encoding.
    const Case cases[] = {
        {"<firewall useportrange=\"Y\" lowport=\"0\" highport=\"10\"/>", Firewall_GetSettings, ports, "off 0-0"},
        {"<firewall useportrange=\"Y\" lowport=\"1\" highport=\"65535\"/>", Firewall_GetSettings, ports, "on 1-65535"},
        {"<firewall useportrange=\"Y\" lowport=\"10\" highport=\"65536\"/>", Firewall_GetSettings, ports, "off 0-0"},
        {"<firewall useportrange=\"Y\" lowport=\"7\" highport=\"7\"/>", Firewall_GetSettings, ports, "on 7-7"},
        {"<firewall useportrange=\"y\" lowport=\"7\" highport=\"8\"/>", Firewall_GetSettings, ports, "off 0-0"},
        {"<firewall useportrange=\"N\" lowport=\"7\" highport=\"8\"/>", Firewall_GetSettings, ports, "off 0-0"},
        {"<logging mode=\"3\"/>", Logging_GetSettings, [&s, n] { return n(s.logMode); }, "3"},
        {"<logging mode=\"-1\"/>", Logging_GetSettings, [&s, n] { return n(s.logMode); }, "0"},
        {"<logging mode=\" 2abc\"/>", Logging_GetSettings, [&s, n] { return n(s.logMode); }, "2"},
        {"<logging logstdouterr=\"no\"/>", Logging_GetSettings, [&s] { return QString(s.logStdOutErr ? "Y" : "N"); }, "Y"},
        {"<logging lowrange=\" 10.0.0.1 \"/>", Logging_GetSettings, [&s] { return s.logLowRange; }, " 10.0.0.1 "},
        {"<sessions maximum=\"1\"/>", Sessions_GetSettings, [&s, n] { return n(s.sessionsMaximum); }, "2"},
        {"<sessions maximum=\"10\"/>", Sessions_GetSettings, [&s, n] { return n(s.sessionsMaximum); }, "10"},
        {"<sessions maximum=\"3.5\"/>", Sessions_GetSettings, [&s, n] { return n(s.sessionsMaximum); }, "4"},
        {"<authenticate authentication_timeout=\"2073600\"/>", Authentication_GetSettings, [&s, n] { return n(s.authenticationTimeout); }, "2073600"},
        {"<authenticate authentication_timeout=\"-1\"/>", Authentication_GetSettings, [&s, n] { return n(s.authenticationTimeout); }, "0"},
        {"<authenticate device_authentication=\"1\"/>", Authentication_GetSettings, [&s, n] { return n(s.deviceAuthentication); }, "1"},
        {"<usage_tracking purge_batch_size=\"1000\"/>", UsageTracking_GetSettings, [&s, n] { return n(s.usagePurgeBatchSize); }, "1000"},
        {"<usage_tracking purge_batch_size=\"10001\"/>", UsageTracking_GetSettings, [&s, n] { return n(s.usagePurgeBatchSize); }, "2000"},
        {"<usage_tracking statistics_enabled=\" DB \"/>", UsageTracking_GetSettings, [&s] { return s.usageStatisticsEnabled; }, " db "},
        {"<tamselserver session_expiration=\"60\"/>", TamselServer_GetSettings, [&s, n] { return n(s.tamselSessionExpiration); }, "60"},
        {"<tamselserver session_expiration=\"86400\"/>", TamselServer_GetSettings, [&s, n] { return n(s.tamselSessionExpiration); }, "86400"},
        {"<tamselserver session_expiration=\"86401\"/>", TamselServer_GetSettings, [&s, n] { return n(s.tamselSessionExpiration); }, "0"},
        {"<tamselserver logging=\"1\"/>", TamselServer_GetSettings, [&s, n] { return n(s.tamselLogging); }, "1"},
        {"<tamselserver enabled=\" \" ssl_enabled=\" y \"/>", TamselServer_GetSettings,
         [&s] { return QString(s.tamselServerEnabled ? "Y" : "N") + (s.tamselSSLEnabled ? "Y" : "N"); }, "YY"},
        {"<tamselserver>  <activity2>  </activity2></tamselserver>", TamselServer_GetSettings,
         [&s] { return s.tamselServerName + "|" + s.tamselActivity2; }, "Quorvantis Server|"},
        {"<jre/><other/><jre encoding=\"second\"/>", JRE_GetSettings, [&s] { return s.jreEncoding; }, ""},
        {"<other/><jre encoding=\"UTF8\"/>", JRE_GetSettings, [&s] { return s.jreEncoding; }, "UTF8"},
        {"<encrypt_keys allow_unencrypted=\" Y \"><encrypt_key/><encrypt_key>  </encrypt_key></encrypt_keys>",
         Blowfish_GetSettings, [&s] { return QString(s.allowUnencrypted ? "Y" : "N") + s.encryptKeys[0] + s.encryptKeys[1]; }, "Y"},
        {"<administration fail_action=\" Lock \" pw_digits=\"yes\"/>", Administration_GetSettings,
         [&s] { return s.adminFailAction + (s.adminPWDigits ? "Y" : "N"); }, " Lock N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Without this reset a field the reader failed to write could pass with the value of the
        // previous case. s refers to the global object itself, so it shows the new contents after
        // the assignment.
        serverSettings = ServerSettings();
        c.read(settingsFile(QString::fromLatin1(c.body)));
        EXPECT_EQ(c.field(), QString::fromLatin1(c.expected));
    }
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(SettingsReaders, StoredScrambledValuesThatAreNotHexadecimalAreRefusedAndTheRestReadsBack)
{
    // Taken as the clear value, such a text was scrambled on the next save through the ANSI code
    // page: the Cyrillic letter came back as "?".
    const QByteArray table(kDefaultScramblerKeyTable);
    // The field number of a key is its index counted from 0, so the third key uses 2; with another
    // number the text would decrypt to something else. The SMTP password uses 1.
    const QString third = XOR_EncryptWithByte(QStringLiteral("ThirdKey\u00e903"), 2, 0x42, table);
    const QString password = XOR_EncryptWithByte(QStringLiteral("m@il pw"), 1, 0x17, table);
    struct Case {
        QString body;
        QStringList keys;       // the four keys read
        QString smtpPassword;
        QStringList shown;      // title: text of each box
    };
    // In the first case keys 1 and 2 are refused with a box each, while key 3 is still read into
    // its own place. The boxes count keys from 1, the array from 0. Blanks around the stored hex
    // are ignored, as the padded SMTP password shows.
    const Case cases[] = {
        {QStringLiteral("<encrypt_keys><encrypt_key> 2152076266635F\u043706534E </encrypt_key>"
                        "<encrypt_key>NotHex12</encrypt_key><encrypt_key>%1</encrypt_key></encrypt_keys>").arg(third),
         {QString(), QString(), QStringLiteral("ThirdKey\u00e903"), QString()}, QString(),
         {QStringLiteral("Blowfish_GetSettings: Key 1 in kvradmin.xml is not in scrambled form; it was not read."),
          QStringLiteral("Blowfish_GetSettings: Key 2 in kvradmin.xml is not in scrambled form; it was not read.")}},
        {QStringLiteral("<tamselserver><smtpproperty constant=\"smtp_password\" value=\" p\u0430ss \"/></tamselserver>"),
         {QString(), QString(), QString(), QString()}, QString(),
         {QStringLiteral("TamselServer_GetSettings: The SMTP password in kvradmin.xml is not in scrambled form; it was not read.")}},
        {QStringLiteral("<tamselserver><smtpproperty constant=\"smtp_password\" value=\" %1 \"/></tamselserver>").arg(password),
         {QString(), QString(), QString(), QString()}, QStringLiteral("m@il pw"), {}},
        // Blanks at either end of the clear values are kept; only a key with no text is blank.
        {QStringLiteral("<encrypt_keys><encrypt_key>%1</encrypt_key><encrypt_key>%2</encrypt_key></encrypt_keys>"
                        "<tamselserver><smtpproperty constant=\"smtp_password\" value=\"%3\"/></tamselserver>")
             .arg(XOR_EncryptWithByte(QStringLiteral(" lead12345"), 0, 0x42, table),
                  XOR_EncryptWithByte(QStringLiteral("   "), 1, 0x42, table), XOR_EncryptWithByte(QStringLiteral("pw "), 1, 0x42, table)),
         {QStringLiteral(" lead12345"), QStringLiteral("   "), QString(), QString()}, QStringLiteral("pw "), {}},
    };
    // The marker (none) tells a property missing from the list apart from one with an empty value,
    // which is what a refused password leaves.
    const auto smtpPassword = [] {
        for (const SmtpProperty& p : serverSettings.smtpProperties)
            if (p.constant == QLatin1String("smtp_password"))
                return p.value;
        return QStringLiteral("(none)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        prompts.p.calls.clear();
        serverSettings = ServerSettings();
        const QString file = settingsFile(c.body);
        Settings_ReadAll(file);
        EXPECT_EQ(QStringList(serverSettings.encryptKeys.begin(), serverSettings.encryptKeys.end()).join(u'|').toStdString(),
                  c.keys.join(u'|').toStdString());
        EXPECT_EQ(smtpPassword().toStdString(), c.smtpPassword.toStdString());
        QStringList shown;
        for (const auto& box : boxes())
            shown << box.title + QStringLiteral(": ") + box.text;
        EXPECT_EQ(shown.join(u'\n').toStdString(), c.shown.join(u'\n').toStdString());

        // What was read is what the writers store: it reads back unchanged, without a box.
        const QStringList read = dump(serverSettings);
        // The snapshot is taken before saving, and the writers go over the same file. A refused
        // value was left empty and is stored that way, so the second read raises no box.
        Blowfish_SaveSettings(file);
        TamselServer_SaveSettings(file);
        prompts.p.calls.clear();
        serverSettings = ServerSettings();
        Settings_ReadAll(file);
        EXPECT_EQ(differences(read, dump(serverSettings)).join(u'\n').toStdString(), "");
        EXPECT_TRUE(boxes().isEmpty());
    }
}

TEST_F(SettingsReaders, AFileThatDoesNotParseLeavesDefaultsAndOneAuditEntryPerReader)
{
    for (const char* name : {"kvradmin_not_well_formed.xml", "kvradmin_empty.xml"}) {
        SCOPED_TRACE(name);
        // The log outlasts a round of the loop, so it is removed to count the entries of this
        // round alone.
        QFile::remove(dir.filePath(QStringLiteral("QUORVANTISADMIN.LOG")));
        // Fills the settings first; otherwise the defaults checked below would hold even if the
        // failed read changed nothing.
        Settings_ReadAll(copyFixture("kvradmin_full.xml"));
        const QString file = copyFixture(name);
        Settings_ReadAll(file);
        expectSettings(ServerSettings());
        expectPasswords("XJZ", "KWQ", "VBXJ");
        const QString log = auditLog();
        // Each reader run by Settings_ReadAll tries the file for itself and logs its own failure,
        // so one bad file gives 11 entries. A further reader there would raise this number.
        EXPECT_EQ(log.count(QStringLiteral("URL: ")), 11);
        // The path is escaped because its dots and other special characters would act as pattern
        // signs. The expected entry has three lines ending in CR LF: the path, the error code with
        // its text, and the position.
        const QRegularExpression form(QStringLiteral("\\) URL: ") + QRegularExpression::escape(file)
                                      + QStringLiteral("\r\nError Code: \\d+ - [^\r\n]+\r\nLine No: \\d+ Line Pos: \\d+\r\n"));
        EXPECT_TRUE(form.match(log).hasMatch()) << log.toStdString();
        EXPECT_TRUE(boxes().isEmpty());
    }
}

TEST_F(SettingsReaders, ANumberTooLargeStopsOnlyItsReader)
{
    // 70000 is too large for the log size although the authentication timeout takes 2073600, so
    // the limit belongs to the field. 99999999999 exceeds even a signed 32-bit number, which ends
    // at 2147483647.
    const QString file = settingsFile(QStringLiteral(
        "<logging mode=\"1\" maxsize=\"70000\" reconnectalerts=\"Y\"/>"
        "<authenticate device_authentication=\"1\" authentication_timeout=\"99999999999\"/>"
        "<jre encoding=\"after\"/>"));
    Settings_ReadAll(file);
    EXPECT_EQ(serverSettings.logMode, 1);          // read before the fault
    EXPECT_EQ(serverSettings.logMaxSize, 1024);    // left at its default
    // reconnectalerts is read after maxsize: the overflow ends the reader, so the Y in the file
    // does not arrive.
    EXPECT_FALSE(serverSettings.logReconnectAlerts);
    EXPECT_EQ(serverSettings.deviceAuthentication, 1);
    EXPECT_EQ(serverSettings.jreEncoding, QStringLiteral("after"));   // later readers still run
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, QStringLiteral("Logging_GetSettings"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Error No. 6 Occurred - Overflow"));
    EXPECT_EQ(shown[0].icon, qv::ui::Icon::Critical);
    EXPECT_EQ(shown[1].title, QStringLiteral("Authentication_GetSettings"));
}

TEST_F(SettingsReaders, TheDefaultPathIsTheCurrentServersLocalCopy)
{
    const QString folder = dataPath + QStringLiteral("/config/10.9.8.7");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(Settings_LocalCopyPath(), folder + QStringLiteral("/kvradmin.xml"));
    ASSERT_TRUE(QFile::copy(qv::admin::test::fixture("kvradmin_full.xml"), Settings_LocalCopyPath()));
    // Called without a path, the reader uses Settings_LocalCopyPath; the 2048 expected next must
    // come from the copied fixture, as the default is 1024.
    Logging_GetSettings();
    EXPECT_EQ(serverSettings.logMaxSize, 2048);

    currentServer = std::make_shared<clsServer>();   // no server chosen: nothing is read or logged
    EXPECT_EQ(Settings_LocalCopyPath(), QString());
    Logging_GetSettings();
    // The 2048 read before is gone: even without a file the reader puts the field back to its
    // default.
    EXPECT_EQ(serverSettings.logMaxSize, 1024);
    EXPECT_FALSE(auditLog().contains(QStringLiteral("URL: ")));
}
