// [SYSTEM] defaults and limits, the data folder and its copies, Initialize and GetFileSize.

#include "fixture.h"

#include "tests/support/filesizelimit.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "platform/os/protect.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace qv::admin::test {
namespace {

using Field = std::function<QString(const SystemSettings&)>;
// Turns a flag into text so that flags, numbers and strings can share one expected column in the
// table below.
QString yn(bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); }

// Each of these functions picks one setting out of SystemSettings and returns it as text. A table
// row names the one it needs, so a new setting takes one more function and its rows, with no
// change to the loop.
const Field audit = [](const SystemSettings& s) { return yn(s.auditLogEnabled); };
const Field ackOn = [](const SystemSettings& s) { return yn(s.ackTimerEnabled); };
const Field ackDelay = [](const SystemSettings& s) { return QString::number(s.ackTimerDelay); };
const Field timeout = [](const SystemSettings& s) { return s.transTimeout; };
const Field java = [](const SystemSettings& s) { return yn(s.javaConsole); };
// The two ports are joined because their limits act on the pair: a bad high port can also reset
// the low one, as the row expecting "0-0" for 100 and 70000 shows.
const Field ports = [](const SystemSettings& s) { return s.monitorPortLow + QLatin1Char('-') + s.monitorPortHigh; };
const Field mode = [](const SystemSettings& s) { return QString::number(s.restrictedMode); };
const Field user = [](const SystemSettings& s) { return s.autoUser; };
const Field center = [](const SystemSettings& s) { return yn(s.centerAllPanels); };
// Shifting right by 20 bits turns bytes into whole units of 1,048,576, so 67,108,864 bytes reads
// as 64, the same unit as MaxResponseMB in the file.
const Field answerCap = [](const SystemSettings& s) { return QString::number(s.maxResponseBytes >> 20); };

// One row of the table: what to write under [SYSTEM], which setting to look at and the text it
// must give. The name is printed when the row fails.
struct SettingCase {
    const char* name;
    QString lines;      // [SYSTEM] lines; empty = no key at all
    Field field;
    QString expected;
};

class SystemSettingsTable : public ShellFixture {};

// Writes, reads and checks one small INI file per row. EXPECT lets the remaining rows run after a
// failure.
TEST_F(SystemSettingsTable, DefaultsAndLimits)
{
    // The name is longer than the 49 characters that are kept, so the row that uses it shows the
    // cut.
    const QString longUser = QString(60, QLatin1Char('u'));
    // A missing key and a refused value can give different results: no AckTimerDelay gives 100,
    // but 0, 6000 or letters give 200. Likewise a missing AuditLogEnabled means on, but an empty
    // one means off. Text is cut before it is judged: 123456 becomes 12345, still above 5000, so
    // 200 results, and RestrictedMode=25 is read as 2. A number may have a tail, so 10s gives 10.
    // Rows marked "kept" pin the accepted ends of a range, such as 1 and 5000 for the delay.
    const SettingCase cases[] = {
        {"audit missing is on", "", audit, "Y"},
        {"audit N", "AuditLogEnabled=N", audit, "N"},
        {"audit lower-case yes", "AuditLogEnabled=yes", audit, "Y"},
        {"audit empty value", "AuditLogEnabled=", audit, "N"},
        {"ack timer missing", "", ackOn, "N"},
        {"ack timer y", "AckTimerEnabled=y", ackOn, "Y"},
        {"delay missing", "", ackDelay, "100"},
        {"delay 0", "AckTimerDelay=0", ackDelay, "200"},
        {"delay 6000", "AckTimerDelay=6000", ackDelay, "200"},
        {"delay 5000 kept", "AckTimerDelay=5000", ackDelay, "5000"},
        {"delay 1 kept", "AckTimerDelay=1", ackDelay, "1"},
        {"delay letters", "AckTimerDelay=abc", ackDelay, "200"},
        {"delay cut to 5 chars", "AckTimerDelay=123456", ackDelay, "200"},
        {"delay negative", "AckTimerDelay=-5", ackDelay, "200"},
        {"timeout missing", "", timeout, "5"},
        {"timeout 4", "TransTimeout=4", timeout, "5"},
        {"timeout 61", "TransTimeout=61", timeout, "5"},
        {"timeout 60 kept", "TransTimeout=60", timeout, "60"},
        {"timeout with unit", "TransTimeout=10s", timeout, "10"},
        {"java missing", "", java, "N"},
        {"java Y", "JavaConsole=Y", java, "Y"},
        {"ports missing", "", ports, "0-0"},
        {"ports kept", "MonitorPortLow=3000\nMonitorPortHigh=4000", ports, "3000-4000"},
        {"high below low", "MonitorPortLow=4000\nMonitorPortHigh=3000", ports, "0-0"},
        {"high too big, low positive", "MonitorPortLow=100\nMonitorPortHigh=70000", ports, "0-0"},
        {"high too big, low zero", "MonitorPortHigh=70000", ports, "0-0"},
        {"low negative", "MonitorPortLow=-1\nMonitorPortHigh=5000", ports, "0-5000"},
        {"low letters", "MonitorPortLow=x\nMonitorPortHigh=5000", ports, "0-5000"},
        {"mode missing", "", mode, "1"},
        {"mode 0", "RestrictedMode=0", mode, "1"},
        {"mode letter", "RestrictedMode=a", mode, "1"},
        {"mode 3", "RestrictedMode=3", mode, "3"},
        {"mode one char read", "RestrictedMode=25", mode, "2"},
        {"user trimmed", "AutoUser=  admin  ", user, "admin"},
        {"user cut to 49", "AutoUser=" + longUser, user, QString(49, QLatin1Char('u'))},
        {"center missing", "", center, "N"},
        {"center Y", "CenterAllPanels=Y", center, "Y"},
        {"center blank Y", "CenterAllPanels= Y", center, "Y"},
        {"center N", "CenterAllPanels=N", center, "N"},
        {"answer limit missing", "", answerCap, "64"},
        {"answer limit 8", "MaxResponseMB=8", answerCap, "8"},
        {"answer limit 0", "MaxResponseMB=0", answerCap, "64"},
        {"answer limit too big", "MaxResponseMB=5000", answerCap, "64"},
    };
    const QString ini = tmp_.path() + QStringLiteral("/case.ini");
    for (const SettingCase& c : cases) {
        // The same file is rewritten for every row, so no key is left over from the row before. An
        // empty lines field leaves just the section header.
        writeFile(ini, QStringLiteral("[SYSTEM]\n") + c.lines + QLatin1Char('\n'));
        // The function that unprotects the password is replaced by one that returns nothing, so
        // the table does not depend on the platform's protection. No row sets AutoPassword.
        const SystemSettings s = readSystemSettings(ini, [](const QString&) { return std::optional<QString>(); });
        EXPECT_EQ(c.field(s), c.expected) << c.name;
    }
}

// The first part is a round trip: text sealed by os::protectText() must come back through
// readSystemSettings() with its default unprotector.
TEST_F(SystemSettingsTable, AutoPasswordIsUnprotectedAndUnreadableCountsAsEmpty)
{
    const QString ini = tmp_.path() + QStringLiteral("/pw.ini");
    const QString sealed = os::protectText(QStringLiteral("s3cret"));
    // An empty result has to stop the test here, because the code below indexes the last character
    // of the sealed text.
    ASSERT_FALSE(sealed.isEmpty());

    writeFile(ini, QStringLiteral("[SYSTEM]\nAutoPassword=") + sealed + QLatin1Char('\n'));
    EXPECT_EQ(readSystemSettings(ini).autoPassword, QStringLiteral("s3cret"));

    // Tampered, clear text, or written under another key: all count as empty.
    QString tampered = sealed;
    // Replaces the last character with one that is sure to differ: 0 becomes 1, and anything else
    // becomes 0. Always writing 0 would leave some sealed texts unchanged.
    tampered[tampered.size() - 1] = tampered.endsWith(QLatin1Char('0')) ? QLatin1Char('1') : QLatin1Char('0');
    for (const QString& stored : {tampered, QStringLiteral("s3cret"), QStringLiteral("ABCDEF")}) {
        writeFile(ini, QStringLiteral("[SYSTEM]\nAutoPassword=") + stored + QLatin1Char('\n'));
        EXPECT_EQ(readSystemSettings(ini).autoPassword, QString()) << stored.toStdString();
    }

    // An empty value is never handed to the unprotector.
    bool asked = false;
    writeFile(ini, QStringLiteral("[SYSTEM]\nAutoPassword=\n"));
    readSystemSettings(ini, [&](const QString&) { asked = true; return std::optional<QString>(QStringLiteral("x")); });
    EXPECT_FALSE(asked);
}

// --- the data folder -------------------------------------------------------------------------

TEST(StorageMode, WordsAndCase)
{
    // The whole word must match, in any case, and the result is in lower case. Everything else
    // means user, including an empty text and "legacy " with its trailing space, as nothing is
    // trimmed here.
    const std::pair<QString, QString> cases[] = {
        {"legacy", "legacy"}, {"LeGaCy", "legacy"}, {"COMMON", "common"}, {"common", "common"},
        {"user", "user"},     {"", "user"},         {"roaming", "user"},  {"legacy ", "user"},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(storageModeFromText(raw), expected) << raw.toStdString();
}

// These tests put a storage_mode into the program folder's INI file, or leave that file out, then
// call SetupDataPath() and look at what it leaves behind: the globals storageMode and dataPath,
// the copied files and the recorded prompts.
class DataPath : public ShellFixture {};

TEST_F(DataPath, LegacyInAnyCaseKeepsEverythingInTheProgramFolder)
{
    writeProgramIni(QStringLiteral("storage_mode=LEGACY"));
    writeFile(programDir() + QStringLiteral("/servers.xml"), QStringLiteral("<servers/>"));
    ASSERT_TRUE(SetupDataPath());
    EXPECT_EQ(storageMode, QStringLiteral("legacy"));
    EXPECT_EQ(dataPath, programDir());
    // Legacy mode must also leave no trace in the user's area, not even an empty folder.
    EXPECT_FALSE(QFileInfo::exists(userBase() + QStringLiteral("/Quorvantis")));
}

TEST_F(DataPath, UserModeCreatesTheFolderAndCopiesTheTemplates)
{
    writeProgramIni(QStringLiteral("storage_mode=user"));
    writeFile(programDir() + QStringLiteral("/servers.xml"), QStringLiteral("<servers/>"));
    ASSERT_TRUE(SetupDataPath());
    EXPECT_EQ(dataPath, userDataDir());
    EXPECT_EQ(readFile(userDataDir() + QStringLiteral("/QUORVANTISADMIN.INI")),
              readFile(programDir() + QStringLiteral("/QUORVANTISADMIN.INI")));
    EXPECT_TRUE(QFileInfo::exists(userDataDir() + QStringLiteral("/servers.xml")));
}

TEST_F(DataPath, UnknownOrOverlongWordMeansUser)
{
    // The second word begins with a valid one, so comparing just its first six characters would
    // wrongly choose legacy. On this second pass the user folder already holds the files from the
    // first.
    for (const QString& word : {QStringLiteral("roaming"), QStringLiteral("legacyXXXX")}) {
        writeProgramIni(QStringLiteral("storage_mode=") + word);
        ASSERT_TRUE(SetupDataPath());
        EXPECT_EQ(storageMode, QStringLiteral("user")) << word.toStdString();
        EXPECT_EQ(dataPath, userDataDir());
    }
}

// Both target files exist beforehand with contents unlike the templates, so any overwrite would
// show up in the text read back.
TEST_F(DataPath, CommonModeNeverOverwritesExistingFiles)
{
    writeProgramIni(QStringLiteral("storage_mode=common"));
    writeFile(programDir() + QStringLiteral("/servers.xml"), QStringLiteral("<servers>template</servers>"));
    writeFile(commonDataDir() + QStringLiteral("/QUORVANTISADMIN.INI"), QStringLiteral("[SYSTEM]\nmine=1"));
    writeFile(commonDataDir() + QStringLiteral("/servers.xml"), QStringLiteral("<servers>mine</servers>"));
    ASSERT_TRUE(SetupDataPath());
    EXPECT_EQ(dataPath, commonDataDir());
    // The expected text has CR LF although the literal above was given a bare line feed; keep that
    // difference when editing either one.
    EXPECT_EQ(readFile(commonDataDir() + QStringLiteral("/QUORVANTISADMIN.INI")), QStringLiteral("[SYSTEM]\r\nmine=1"));
    EXPECT_EQ(readFile(commonDataDir() + QStringLiteral("/servers.xml")), QStringLiteral("<servers>mine</servers>"));
}

TEST_F(DataPath, StorageModeIsReadFromTheProgramFolderOnly)
{
    writeProgramIni(QStringLiteral("storage_mode=user"));
    // The user's copy names another mode than the program folder does. If it were consulted,
    // dataPath would end up as the program folder.
    writeFile(userDataDir() + QStringLiteral("/QUORVANTISADMIN.INI"), QStringLiteral("[SYSTEM]\nstorage_mode=legacy"));
    ASSERT_TRUE(SetupDataPath());
    EXPECT_EQ(dataPath, userDataDir());
}

TEST_F(DataPath, ACopyThatFailsFallsBackToTheProgramFolder)
{
    writeProgramIni(QStringLiteral("storage_mode=user"));
    {
        // With a file size limit of zero bytes the copy cannot be written. The inner block ends
        // the limit before Initialize() runs, which needs to write files normally.
        qv::test::FileSizeLimit full(0);
        // A failed copy is reported but not fatal: the result is still true, and dataPath falls
        // back to the program folder, where the INI file is known to exist.
        ASSERT_TRUE(SetupDataPath());
    }
    EXPECT_EQ(dataPath, programDir());
    // ASSERT, because the lines below index the first recorded prompt and must not run on an empty
    // list.
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("SetupDataPath"));
    EXPECT_EQ(prompts().calls[0].icon, ui::Icon::Critical);
    // Only the beginning of the message is fixed, so any text after it may vary.
    EXPECT_TRUE(prompts().calls[0].text.startsWith(QStringLiteral("Error No. 75 Occurred - Path/File access error")))
        << prompts().calls[0].text.toStdString();
    // Start-up goes on with the program folder's INI file.
    EXPECT_TRUE(Initialize());
}

// No INI file is written to the program folder first. Unlike a failed copy, this makes
// SetupDataPath() return false, after exactly one message.
TEST_F(DataPath, MissingProgramIniIsRefusedWithItsMessage)
{
    EXPECT_FALSE(SetupDataPath());
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Quorvantis Administrator Initialization"));
    EXPECT_EQ(prompts().calls[0].text, QStringLiteral("QUORVANTISADMIN.INI does not exist.\r\n"
                                                      "Please contact Quorvantis Technical Support for assistance."));
    EXPECT_EQ(prompts().calls[0].icon, ui::Icon::Critical);
}

// The result is true only when a copy was made. An existing target and a missing source both give
// false, so a caller cannot tell the two apart from the result.
TEST(CopyIfMissing, CopiesOnceAndNeverOverwrites)
{
    QTemporaryDir dir;
    const QString src = dir.path() + QStringLiteral("/a"), dst = dir.path() + QStringLiteral("/b");
    ShellFixture::writeFile(src, QStringLiteral("one"));
    EXPECT_TRUE(copyIfMissing(src, dst));
    // Changing the source between the calls makes an overwrite visible: the target must still read
    // "one".
    ShellFixture::writeFile(src, QStringLiteral("two"));
    EXPECT_FALSE(copyIfMissing(src, dst));
    EXPECT_EQ(ShellFixture::readFile(dst), QStringLiteral("one"));
    EXPECT_FALSE(copyIfMissing(dir.path() + QStringLiteral("/none"), dir.path() + QStringLiteral("/c")));
}

// --- Initialize ------------------------------------------------------------------------------

class InitializeTest : public ShellFixture {};

TEST_F(InitializeTest, ReadsTheDataFolderCopyIntoTheGlobals)
{
    // dataPath is set by hand, so Initialize() is tested without SetupDataPath(). In these tests
    // it reads the INI file from whatever folder this global names.
    dataPath = tmp_.path() + QStringLiteral("/data");
    // The flags and numbers differ from their defaults, so a global that Initialize() failed to
    // set would be noticed.
    writeFile(dataPath + QStringLiteral("/QUORVANTISADMIN.INI"),
              QStringLiteral("[SYSTEM]\nAuditLogEnabled=N\nAckTimerDelay=250\nTransTimeout=30\n"
                             "MonitorPortLow=5000\nMonitorPortHigh=5010\nRestrictedMode=2\nAutoUser=ops\n"
                             "CenterAllPanels=Y\nJavaConsole=Y\nAckTimerEnabled=Y"));
    ASSERT_TRUE(Initialize());
    // The test never makes this folder; Initialize() has to create it.
    EXPECT_TRUE(QFileInfo(dataPath + QStringLiteral("/config")).isDir());
    EXPECT_FALSE(auditLogEnabled);
    EXPECT_TRUE(ackTimerEnabled);
    EXPECT_EQ(ackTimerDelay, 250);
    EXPECT_EQ(transTimeout, QStringLiteral("30"));
    EXPECT_TRUE(javaConsole);
    EXPECT_EQ(monitorPortLow, QStringLiteral("5000"));
    EXPECT_EQ(monitorPortHigh, QStringLiteral("5010"));
    EXPECT_EQ(restrictedMode, 2);
    EXPECT_EQ(autoUser, QStringLiteral("ops"));
    EXPECT_TRUE(centerAllPanels);
    EXPECT_TRUE(prompts().calls.isEmpty());
    // With AuditLogEnabled=N there must be neither a warning nor a log file.
    EXPECT_FALSE(QFileInfo::exists(dataPath + QStringLiteral("/QUORVANTISADMIN.LOG")));
}

TEST_F(InitializeTest, EnabledAuditLogWarnsAndRecordsTheVersion)
{
    dataPath = tmp_.path() + QStringLiteral("/data");
    // AuditLogEnabled is left out, so the log is on by default. The delay of 0 is out of range and
    // must appear in the log as 200, which shows that the value in use is logged and not the text
    // from the file.
    writeFile(dataPath + QStringLiteral("/QUORVANTISADMIN.INI"), QStringLiteral("[SYSTEM]\nAckTimerDelay=0"));
    ASSERT_TRUE(Initialize());
    EXPECT_TRUE(auditLogEnabled);
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Audit Log Enabled"));
    EXPECT_EQ(prompts().calls[0].icon, ui::Icon::Exclamation);
    // The file as it is spelled, where it lies, and the key to change.
    EXPECT_TRUE(prompts().calls[0].text.endsWith(QStringLiteral("Set AuditLogEnabled=N in the [SYSTEM] section of QUORVANTISADMIN.INI (")
                                                 + dataPath + QStringLiteral("/QUORVANTISADMIN.INI) if you are not currently debugging an issue.")))
        << prompts().calls[0].text.toStdString();
    const QString log = readFile(dataPath + QStringLiteral("/QUORVANTISADMIN.LOG"));
    // The version and build are spelled out here and again in the ProgramIdentity test, so a new
    // version means changing both.
    EXPECT_TRUE(log.contains(QStringLiteral("Initialize(): Running Administrator Version 15.2.0 Build 210 (Unicode Support)")));
    EXPECT_TRUE(log.contains(QStringLiteral("Initialize(): Using INI file at '") + dataPath + QStringLiteral("/QUORVANTISADMIN.INI'")));
    EXPECT_TRUE(log.contains(QStringLiteral("Initialize(): AckTimerEnabled = False")));
    EXPECT_TRUE(log.contains(QStringLiteral("Initialize(): AckTimerDelay = 200")));
}

TEST_F(InitializeTest, MissingDataFolderIniIsRefused)
{
    // No INI file is written to this folder, so Initialize() must refuse with one message, under
    // the same title SetupDataPath() uses for a missing program INI.
    dataPath = tmp_.path() + QStringLiteral("/empty");
    EXPECT_FALSE(Initialize());
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Quorvantis Administrator Initialization"));
}

TEST(ProgramIdentity, BuildAndVersionText)
{
    // The build number is taken out of the version comments text, and it must be the same number
    // that versionText() shows after "Build".
    EXPECT_EQ(buildFromComments(versionComments()), QStringLiteral("210"));
    EXPECT_EQ(versionText(), QStringLiteral("15.2.0 Build 210"));
}

// The name has to match exactly, including case. Otherwise the size is 0, as it is for a missing
// file or a folder, so 0 alone does not say what went wrong.
TEST(GetFileSizeTest, SizeOnlyForTheExactName)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Package.zip");
    ShellFixture::writeFile(path, QStringLiteral("12345"));
    EXPECT_EQ(GetFileSize(path, QStringLiteral("Package.zip")), 5);
    // The path still points at the real file and only the second argument differs in case, so the
    // 0 comes from comparing names and not from a failed lookup on disk.
    EXPECT_EQ(GetFileSize(path, QStringLiteral("package.zip")), 0);
    EXPECT_EQ(GetFileSize(dir.path() + QStringLiteral("/missing.zip"), QStringLiteral("missing.zip")), 0);
    // Here the name does match, so the 0 is due to the path being a folder.
    EXPECT_EQ(GetFileSize(dir.path(), QFileInfo(dir.path()).fileName()), 0);
}

} // namespace
} // namespace qv::admin::test
