/*
 * Checks the writers that store the global serverSettings and the passwords of currentServer in
 * sections of an XML file whose root is kvradmin. A typical test copies or writes a file into the
 * temporary folder, fills the globals, calls one or more writers, then reads the file back through
 * the settings reader, the XML document or its raw bytes. Because a writer takes its values and
 * the server build from globals, these have to be set before the call. The tests also pin down
 * section order, attribute order, build limits and what happens to a file that cannot be used.
 */
#include "admin/admins/serversettings.h"
#include "admin/admins/settingswriters.h"
#include "admin/core/fieldscrambler.h"
#include "platform/xml/dom.h"

#include "settingsdump.h"
#include "support.h"

using namespace qv::admin;
using qv::admin::test::differences;
using qv::admin::test::dump;
using qv::admin::test::ModelTest;
using qv::admin::test::readBytes;

namespace {

// Gives the tags directly under the root in document order, repeats included, so a section written
// twice shows up. A failed load yields one marker entry instead of an empty list, which keeps it
// distinct from a root without children and makes the mismatch readable.
QStringList childNames(const QString& file)
{
    qv::xml::Document doc;
    QStringList names;
    if (!doc.load(file))
        return {QStringLiteral("<does not load>")};
    for (const auto& e : doc.documentElement().childElements())
        names << e.tagName();
    return names;
}

// Loads the file afresh on each call, so the element shows what the last writer left on disk. The
// caller owns the document, and the tests finish with one element before they call this again with
// the same doc.
qv::xml::Element section(qv::xml::Document& doc, const QString& file, const char* name)
{
    EXPECT_TRUE(doc.load(file));
    return doc.documentElement().firstChildElement(QString::fromLatin1(name));
}

// Keeps the order in which the element lists its attributes, since the tests compare the written
// order and not just the set of names.
QStringList attributeNames(const qv::xml::Element& e)
{
    QStringList names;
    for (const auto& [name, value] : e.attributes())
        names << name;
    return names;
}

class SettingsWriters : public ModelTest {
protected:
    // The base set-up comes first because it resets the globals and creates currentServer with
    // build 200. That build is above the limits 133 and 140 tested in BuildGates, so tests that
    // leave it alone get the build-dependent attributes too.
    void SetUp() override
    {
        ModelTest::SetUp();
        serverSettings = ServerSettings();
    }
    // The tests compare the complete list of sections after writing, so this fixture must bring no
    // sections of its own.
    QString rootOnly() { return copyFixture("kvradmin_root_only.xml"); }

    // Gives a value to each field that dump() prints. A round trip only proves something for a
    // field whose value here differs from that of a fresh ServerSettings, because the test resets
    // to that state before reading back. Keep this in mind when a default changes or a field is
    // added.
    static ServerSettings changedSettings()
    {
        ServerSettings s;
        s.firewallUsePortRange = true;
        s.firewallLowPort = 6000;
        s.firewallHighPort = 6010;
        // The second argument is what the firewall writer puts into the "outside" attribute. Two
        // entries are needed to show that their order survives.
        s.natEntries.Add(QStringLiteral("192.168.5.1"), QStringLiteral("80.1.1.1"), QStringLiteral("NAT-80.1.1.1"));
        s.natEntries.Add(QStringLiteral("192.168.5.2"), QStringLiteral("80.1.1.2"), QStringLiteral("NAT-80.1.1.2"));
        s.logMode = 3;
        s.logMaxSize = 4096;
        s.logLowRange = QStringLiteral("10.0.0.1");
        s.logHighRange = QStringLiteral("10.0.0.50");
        s.logReconnectAlerts = true;
        s.logStdOutErr = false;
        s.logPurgeDays = 14;
        s.usageStatisticsInterval = 10;
        s.usageStatisticsMaxLogSize = 300;
        s.usageStatisticsCountsOnly = true;
        s.sessionsOnePerIP = false;
        s.sessionsEncryptLevel = 1;
        s.sessionsOrphanDetect = true;
        s.sessionsMaximum = 7;
        s.deviceAuthentication = 1;
        s.authenticationTimeout = 120;
        s.natServerSupport = true;
        s.natUsePublicIP = true;
        s.jreEncoding = QStringLiteral("ISO8859_1");
        s.keyRotationInterval = 30;
        s.allowUnencrypted = false;
        // Slot 1 is left empty on purpose: it must be stored as a blank and still come back as an
        // empty key in the same slot. The others carry an apostrophe, a tilde and a non-ASCII
        // letter through scrambling and XML.
        s.encryptKeys = {QStringLiteral("KeyZero-0"), QString(), QStringLiteral("Key'Two~2"), QStringLiteral("KeyThree\u00e93")};
        s.adminExpireDays = 0;
        s.adminMaxAttempts = 9;
        s.adminPWMinLength = 8;
        s.adminPWMaxLength = 32;
        s.adminPWDigits = true;
        // Has to be lower case without padding here, because the writer trims and lowers this
        // value and the round trip compares it exactly.
        s.adminFailAction = QStringLiteral("lock");
        s.advancedDeviceGroups = true;
        s.usageTrackingEnabled = true;
        s.usageTrackingLogging = true;
        s.usageSessionEnabled = true;
        s.usageSessionDays = QStringLiteral("1d0h0m");
        s.usageActivityEnabled = true;
        s.usageActivityDays = QStringLiteral("2d0h0m");
        s.usageStatisticsEnabled = QStringLiteral("db");
        s.usageStatisticsDays = QStringLiteral("3d1h0m");
        s.usageUserIDEnabled = true;
        s.usageUserIDDays = QStringLiteral("4d0h0m");
        s.usagePurgeInterval = QStringLiteral("6h30m");
        s.usagePurgeBatchSize = 5000;
        s.usagePurgeExport = true;
        s.tamselServerEnabled = false;
        s.tamselServerName = QStringLiteral("Floor Analytics");
        s.tamselServerIP = QStringLiteral("10.2.2.2");
        s.tamselServerPort = QStringLiteral("3010");
        s.tamselSSLEnabled = true;
        s.tamselEmailAlerts = true;
        s.tamselLogging = 1;
        s.tamselSessionExpiration = 3600;
        // The order matters: dump() joins the entries as they stand, and a later check expects the
        // password to be the first child of the section.
        s.smtpProperties = {{QStringLiteral("smtp_password"), QStringLiteral("m@il-pw")},
                            {QStringLiteral("smtp_host"), QStringLiteral("mail.example.test")},
                            {QStringLiteral("smtp_fromaddress"), QStringLiteral("qv@example.test")},
                            {QStringLiteral("smtp_debug"), QStringLiteral("true")},
                            {QStringLiteral("smtp_auth"), QStringLiteral("true")},
                            {QStringLiteral("smtp_user"), QStringLiteral("mailer")}};
        // Kept apart from the six above. The reader has to put it back into this second list, as
        // dump() prints the two lists separately.
        s.otherSmtpProperties = {{QStringLiteral("smtp_port"), QStringLiteral("2525")}};
        s.alertRecipients = {QStringLiteral("a@example.test"), QStringLiteral("b@example.test")};
        s.tamselActivity1 = QStringLiteral("Receive");
        s.tamselActivity2 = QStringLiteral("Store");
        s.tamselActivity3 = QStringLiteral("Ship");
        return s;
    }

    // The call order decides the order of the sections in a file that starts with none, since each
    // writer puts its section at the end.
    static void writeAll(const QString& file)
    {
        Firewall_SaveSettings(file);
        Logging_SaveSettings(file);
        Statistics_SaveSettings(file);
        Sessions_SaveSettings(file);
        Authentication_SaveSettings(file);
        ServerNAT_SaveSettings(file);
        JRE_SaveSettings(file);
        Blowfish_SaveSettings(file);
        Administration_SaveSettings(file);
        UsageTracking_SaveSettings(file);
        TamselServer_SaveSettings(file);
    }
};

} // namespace

TEST_F(SettingsWriters, EverySectionReadsBackAsWritten)
{
    const QString file = rootOnly();
    const ServerSettings written = changedSettings();
    serverSettings = written;
    // The three passwords belong to currentServer and not to ServerSettings, so dump() cannot
    // cover them and they are compared one by one.
    currentServer->serverPassword = QStringLiteral("P1");
    currentServer->serverConnListPassword = QStringLiteral("P2");
    currentServer->serverSubnetListPassword = QStringLiteral("P3");
    writeAll(file);

    // Without this reset the comparison would pass on the values still in memory, whether or not
    // the file held them.
    serverSettings = ServerSettings();
    currentServer->serverPassword.clear();
    Settings_ReadAll(file);
    EXPECT_EQ(differences(dump(written), dump(serverSettings)), QStringList());
    EXPECT_EQ(currentServer->serverPassword, QStringLiteral("P1"));
    EXPECT_EQ(currentServer->serverConnListPassword, QStringLiteral("P2"));
    EXPECT_EQ(currentServer->serverSubnetListPassword, QStringLiteral("P3"));
    EXPECT_EQ(childNames(file), QStringList({"firewall", "logging", "statistics", "sessions", "authenticate", "devicenat",
                                             "jre", "encrypt_keys", "administration", "usage_tracking", "tamselserver"}));
    // Neither the writers nor the reader may have raised a message box on the way.
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(SettingsWriters, WrittenFormsAndAttributeOrder)
{
    const QString file = rootOnly();
    serverSettings = changedSettings();
    // Padding and a capital letter are added to show that the writers clean these values: " Lock "
    // must reach the file as "lock", and the low range must lose its blanks.
    serverSettings.adminFailAction = QStringLiteral(" Lock ");
    serverSettings.logLowRange = QStringLiteral(" 10.0.0.1 ");
    writeAll(file);

    qv::xml::Document doc;
    EXPECT_EQ(attributeNames(section(doc, file, "logging")),
              QStringList({"mode", "maxsize", "lowrange", "highrange", "reconnectalerts", "logstdouterr", "purgedays"}));
    EXPECT_EQ(section(doc, file, "logging").attribute(QStringLiteral("lowrange")), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(section(doc, file, "logging").attribute(QStringLiteral("logstdouterr")), QStringLiteral("N"));
    const auto firewall = section(doc, file, "firewall");
    EXPECT_EQ(attributeNames(firewall), QStringList({"useportrange", "lowport", "highport"}));
    // Fatal, because the next lines index into the child list.
    ASSERT_EQ(firewall.childElements().size(), 2);
    EXPECT_EQ(attributeNames(firewall.childElements()[0]), QStringList({"outside", "inside"}));
    EXPECT_EQ(firewall.childElements()[1].attribute(QStringLiteral("outside")), QStringLiteral("80.1.1.2"));
    // The three password attributes are expected although this test sets no passwords.
    EXPECT_EQ(attributeNames(section(doc, file, "authenticate")),
              QStringList({"admin_password", "dmo_password", "sdmo_password", "device_authentication", "authentication_timeout"}));
    const auto admin = section(doc, file, "administration");
    EXPECT_EQ(admin.attribute(QStringLiteral("fail_action")), QStringLiteral("lock"));
    EXPECT_EQ(admin.attribute(QStringLiteral("advanced_device_groups")), QStringLiteral("Y"));

    // Keys: scrambled with their index as field number; an empty key is one blank.
    const auto keys = section(doc, file, "encrypt_keys").childElements(QStringLiteral("encrypt_key"));
    ASSERT_EQ(keys.size(), 4);
    EXPECT_EQ(XOR_Decrypt(keys[0].text(), 0), QStringLiteral("KeyZero-0"));
    EXPECT_EQ(XOR_Decrypt(keys[2].text(), 2), QStringLiteral("Key'Two~2"));
    EXPECT_EQ(XOR_Decrypt(keys[3].text(), 3), QStringLiteral("KeyThree\u00e93"));
    Blowfish_SaveSettings(file);   // (a later writer's reload drops the blank: still an empty key)
    EXPECT_TRUE(readBytes(file).contains("<encrypt_key> </encrypt_key>"));
    EXPECT_FALSE(readBytes(file).contains("KeyZero"));

    const auto tamsel = section(doc, file, "tamselserver");
    EXPECT_EQ(tamsel.ownText(), QStringLiteral("Floor Analytics"));
    // The expected count is 6 fixed properties + 1 other property + 2 recipients + 3 activities =
    // 12 children, in that order.
    QStringList children;
    for (const auto& c : tamsel.childElements())
        children << c.tagName();
    // The six properties, then the one of another name the file gave.
    EXPECT_EQ(children, QStringList({"smtpproperty", "smtpproperty", "smtpproperty", "smtpproperty", "smtpproperty",
                                     "smtpproperty", "smtpproperty", "recipient_alert", "recipient_alert", "activity1", "activity2", "activity3"}));
    // The password is child 0, yet its value is scrambled with field number 1, unlike the keys,
    // which use their zero-based index.
    const auto password = tamsel.childElements()[0];
    EXPECT_EQ(attributeNames(password), QStringList({"constant", "value"}));
    EXPECT_EQ(XOR_Decrypt(password.attribute(QStringLiteral("value")), 1), QStringLiteral("m@il-pw"));
    EXPECT_FALSE(readBytes(file).contains("m@il-pw"));

    // A cleared flag removes this attribute altogether, whereas logstdouterr is written as "N".
    serverSettings.advancedDeviceGroups = false;
    Administration_SaveSettings(file);
    EXPECT_FALSE(section(doc, file, "administration").hasAttribute(QStringLiteral("advanced_device_groups")));
}

TEST_F(SettingsWriters, BuildGates)
{
    // Each case pairs a build with the writer to run and says whether the attribute must be there.
    // The cases sit on both sides of a limit: 139 and 140 for the log ranges, 132 and 133 for
    // orphandetect.
    struct Case { int build; void (*write)(const QString&); const char* section; const char* attribute; bool present; };
    const Case cases[] = {
        {139, Logging_SaveSettings, "logging", "lowrange", false},
        {139, Logging_SaveSettings, "logging", "highrange", false},
        {140, Logging_SaveSettings, "logging", "lowrange", true},
        {140, Logging_SaveSettings, "logging", "highrange", true},
        {132, Sessions_SaveSettings, "sessions", "orphandetect", false},
        {133, Sessions_SaveSettings, "sessions", "orphandetect", true},
    };
    // All six cases write to the same file, so each write also has to replace what the one before
    // it left.
    const QString file = rootOnly();
    for (const Case& c : cases) {
        currentServer->serverBuild = qint16(c.build);
        c.write(file);
        qv::xml::Document doc;
        const auto e = section(doc, file, c.section);
        EXPECT_EQ(e.hasAttribute(QString::fromLatin1(c.attribute)), c.present) << c.attribute << " at build " << c.build;
        // The QLatin1String makes this a comparison of text; two plain char pointers would compare
        // addresses. The presence check above is still needed, since an empty value alone would
        // not tell a blank attribute from a missing one.
        if (c.present && c.section == QLatin1String("logging")) {
            EXPECT_EQ(e.attribute(QString::fromLatin1(c.attribute)), QString());   // blank ranges written empty
        }
    }
    // Four logging writes and two sessions writes leave one section each.
    EXPECT_EQ(childNames(file), QStringList({"logging", "sessions"}));
}

TEST_F(SettingsWriters, DialogSectionsGoToTheEndInOrderAndKeysStayUnlessChanged)
{
    const QString file = copyFixture("kvradmin_full.xml");
    Settings_ReadAll(file);
    const QStringList before = dump(serverSettings);
    // The keys section as it stands in the file, byte for byte.
    auto keysSection = [&file] {
        const QByteArray bytes = readBytes(file);
        // The slice runs from the opening tag, attributes included, up to but not including the
        // closing tag. If either tag is missing the result is empty.
        const qsizetype from = bytes.indexOf("<encrypt_keys");
        const qsizetype to = bytes.indexOf("</encrypt_keys>");
        return from >= 0 && to > from ? bytes.mid(from, to - from) : QByteArray();
    };
    const QByteArray keysBefore = keysSection();
    // Stops the test if the slice is empty, because two empty slices would later compare as equal.
    // The fixture holds five keys, one more than the four slots that dump() prints.
    ASSERT_EQ(keysBefore.count("<encrypt_key>"), 5);
    ASSERT_TRUE(keysBefore.contains("<encrypt_key> </encrypt_key>"));

    // With false the key section is not rewritten, so even its surplus fifth key must survive. The
    // other sections end up behind it.
    Settings_WriteSections(false, file);
    EXPECT_EQ(childNames(file), QStringList({"encrypt_keys", "administration", "usage_tracking", "tamselserver", "logging",
                                             "statistics", "authenticate", "sessions", "firewall", "devicenat", "jre"}));
    EXPECT_EQ(keysSection(), keysBefore);
    serverSettings = ServerSettings();
    Settings_ReadAll(file);
    EXPECT_EQ(differences(before, dump(serverSettings)), QStringList());

    // With true the keys are written again from the four slots: the section moves to the end and
    // the count drops from 5 to 4, while the settings read back stay the same.
    Settings_WriteSections(true, file);
    EXPECT_EQ(childNames(file).last(), QStringLiteral("encrypt_keys"));
    EXPECT_EQ(keysSection().count("<encrypt_key>"), 4);
    serverSettings = ServerSettings();
    Settings_ReadAll(file);
    EXPECT_EQ(differences(before, dump(serverSettings)), QStringList());
}

TEST_F(SettingsWriters, AWriterChangesOnlyItsOwnSection)
{
    const QString file = copyFixture("kvradmin_full.xml");
    const QByteArray before = readBytes(file);
    Settings_ReadAll(file);
    serverSettings.logMode = 1;
    Logging_SaveSettings(file);

    // Every other line stays as it was, in its place; the section moves to the end on a line of
    // its own, indented like its neighbours.
    QList<QByteArray> expected = before.split('\n');
    // Cuts out the old element from its indentation through "/>" (the + 2) and looks it up as a
    // complete line. With the start at byte 100 and "/>" at 180, the length is 180 + 2 - 100 = 82.
    // The lookup gives -1 unless the element fills its line exactly.
    const qsizetype old = expected.indexOf(before.mid(before.indexOf("  <logging "), before.indexOf("/>", before.indexOf("  <logging ")) + 2 - before.indexOf("  <logging ")));
    ASSERT_GE(old, 0);
    expected.removeAt(old);
    const QList<QByteArray> after = readBytes(file).split('\n');
    // One line was taken out of expected and one new line must have been added to the file, hence
    // the + 1.
    ASSERT_EQ(after.size(), expected.size() + 1);
    // With 20 pieces, index 19 is the empty one, 18 the closing root tag and 17 the new section.
    const qsizetype added = after.size() - 3;   // before "</kvradmin>" and the final empty piece
    EXPECT_TRUE(after.at(added).startsWith("  <logging mode=\"1\" ")) << after.at(added).constData();
    QList<QByteArray> rest = after;
    rest.removeAt(added);
    EXPECT_EQ(rest, expected);
}

// Two logging elements stand around a jre element. One write must remove both and append a single
// new one, leaving jre untouched.
TEST_F(SettingsWriters, EveryEarlierCopyOfTheSectionIsReplaced)
{
    const QString file = writeFile("kvradmin.xml",
                                   "<kvradmin><logging mode=\"1\"/><jre encoding=\"x\"/><logging mode=\"2\"/></kvradmin>");
    serverSettings.logMode = 3;
    Logging_SaveSettings(file);
    EXPECT_EQ(childNames(file), QStringList({"jre", "logging"}));
    Logging_GetSettings(file);
    EXPECT_EQ(serverSettings.logMode, 3);
}

TEST_F(SettingsWriters, FilesThatAreNotOursStayUnchanged)
{
    // One file is not well-formed because its logging element is never closed; the other parses
    // but has a different root. Each must be refused with its own log text.
    struct Case { const char* name; const QByteArray bytes; const char* logged; };
    const Case cases[] = {
        {"broken.xml", "<kvradmin><logging mode=\"1\"></kvradmin>", "Error Code: "},
        {"foreign.xml", "<settings><logging mode=\"1\"/></settings>", "is not kvradmin; the file was left unchanged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeFile(c.name, c.bytes);
        Logging_SaveSettings(file);
        Firewall_SaveSettings(file);
        Administration_SaveSettings(file);
        EXPECT_EQ(readBytes(file), c.bytes);
        // Three writers ran, and each logs its own refusal.
        EXPECT_EQ(auditLog().count(QString::fromLatin1(c.logged)), 3);
        // auditLog() returns the whole file, so the log is deleted to let the next case count from
        // zero.
        QFile::remove(dir.filePath(QStringLiteral("QUORVANTISADMIN.LOG")));
    }
    EXPECT_TRUE(boxes().isEmpty());
}

// Needs no fixture, as the build is passed in as an argument. The limit lies between 148 and 149,
// and build 0 counts as not due.
TEST(SettingsReload, DueAboveBuild148)
{
    struct Case { int build; bool due; };
    const Case cases[] = {{0, false}, {148, false}, {149, true}, {210, true}};
    for (const Case& c : cases)
        EXPECT_EQ(Settings_ReloadDue(c.build), c.due) << c.build;
    EXPECT_STREQ(kReloadRequestText, "A8~20~");
}
