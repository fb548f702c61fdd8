// The analytics agent without a window: tamselserver.xml read and written, the checks of the
// dialog's boxes at their limits, and the status lines of the agent's answer.

#include "admin/analytics/agentsettings.h"
#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "platform/ui/prompt.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Gives each test its own temporary folder, removed with the fixture. The settings themselves are
// a global that outlives the test, so each test has to set or reset what it depends on.
class AgentFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Returns the path for the read under test. The local QFile closes, and so flushes, when the
    // function returns, before the caller opens the same file.
    QString write(const QByteArray& text) const
    {
        const QString path = dir.filePath(QStringLiteral("tamselserver.xml"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // Joins the nine settings in a fixed order, so one comparison covers them all and an empty
    // setting shows as two bars in a row. The expected strings in the tests follow this order.
    static QString fields()
    {
        const TamselAgentSettings& s = tamselAgentSettings;
        return QStringList{s.enabled, s.ip, s.port, s.timeout, s.ssl, s.level, s.maxsize, s.backup, s.backupcount}.join(
            QLatin1Char('|'));
    }
    QTemporaryDir dir;
};

} // namespace

// Checks both the result code and the settings left behind. The values of the full file show that
// the spaces around Y are trimmed. The truncated file already holds enabled="Y" before it breaks
// off, yet the defaults are expected, so nothing from a broken file may remain.
TEST_F(AgentFile, ReadGivesTheAttributesOrTheDefaults)
{
    const struct {
        const char* text;   // nullptr: no file
        AgentFileRead result;
        const char* fields;
    } cases[] = {
        {nullptr, AgentFileRead::Missing, "N|127.0.0.1|6969|5|N|1|1024|N|10"},
        {"<tamselserver><server enabled=\" Y \" ip=\"agent.example.test\" port=\"7000\" timeout=\"9\" ssl=\"Y\"/>"
         "<logging level=\"2\" maxsize=\"64\" backup=\"Y\" backupcount=\"3\"/></tamselserver>",
         AgentFileRead::Read, "Y|agent.example.test|7000|9|Y|2|64|Y|3"},
        // A present element lacking an attribute gives empty text; a missing element its defaults.
        {"<tamselserver><server ip=\"10.0.0.1\"/></tamselserver>", AgentFileRead::Read, "|10.0.0.1||||1|1024|N|10"},
        {"<tamselserver><server enabled=\"Y\"", AgentFileRead::NotWellFormed, "N|127.0.0.1|6969|5|N|1|1024|N|10"},
        {"<kvradmin/>", AgentFileRead::OtherRoot, "N|127.0.0.1|6969|5|N|1|1024|N|10"},
    };
    for (const auto& c : cases) {
        // Planted before each read: if a failing read left the settings alone, this text would
        // appear in fields() in place of 127.0.0.1.
        tamselAgentSettings.ip = QStringLiteral("left over");
        const QString path = c.text ? write(c.text) : dir.filePath(QStringLiteral("none.xml"));
        EXPECT_EQ(TamselAgent_GetSettings(path), c.result) << (c.text ? c.text : "missing");
        EXPECT_EQ(fields(), QString::fromLatin1(c.fields)) << (c.text ? c.text : "missing");
    }
}

// Checks the written text first and then reads it back, so a fault shared by writer and reader
// still shows in the literal layout.
TEST_F(AgentFile, WrittenWholeInItsLayoutAndReadBack)
{
    // Starts from the defaults, since earlier tests may have changed the global; the unset fields
    // below are expected at their default values.
    tamselAgentSettings = TamselAgentSettings();
    tamselAgentSettings.enabled = QStringLiteral("Y");
    tamselAgentSettings.ip = QStringLiteral("agent.example.test");
    tamselAgentSettings.level = QStringLiteral("2");
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    ASSERT_TRUE(TamselAgent_SaveSettings(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"))) << text.toStdString();
    const qsizetype comment = text.indexOf(QStringLiteral("<!--tamselserver_v1_0 DTD-->"));
    const qsizetype server = text.indexOf(QStringLiteral(
        "<server enabled=\"Y\" ip=\"agent.example.test\" port=\"6969\" timeout=\"5\" ssl=\"N\"/>"));
    const qsizetype logging =
        text.indexOf(QStringLiteral("<logging level=\"2\" maxsize=\"1024\" backup=\"N\" backupcount=\"10\"/>"));
    // indexOf() gives -1 for a text not found, so these three comparisons prove that each part is
    // present and that the comment, server and logging parts come in this order.
    EXPECT_GT(comment, 0) << text.toStdString();
    EXPECT_GT(server, comment) << text.toStdString();
    EXPECT_GT(logging, server) << text.toStdString();
    const TamselAgentSettings written = tamselAgentSettings;
    // Back to the defaults, so that Y, the host name and level 2 can only come from the file.
    tamselAgentSettings = TamselAgentSettings();
    ASSERT_EQ(TamselAgent_GetSettings(path), AgentFileRead::Read);
    EXPECT_EQ(fields(), QStringLiteral("Y|agent.example.test|6969|5|N|2|1024|N|10"));
}

// Switching logging on keeps a stored level of 2 but turns 0 or an empty level into 1, as either
// would mean no logging. Switching it off gives 0 whatever was stored.
TEST(AgentLevel, StoredLevelStaysWhileLoggingStaysOn)
{
    EXPECT_EQ(TamselAgent_LevelFor(true, QStringLiteral("2")), QStringLiteral("2"));
    EXPECT_EQ(TamselAgent_LevelFor(true, QStringLiteral("0")), QStringLiteral("1"));
    EXPECT_EQ(TamselAgent_LevelFor(true, QString()), QStringLiteral("1"));
    EXPECT_EQ(TamselAgent_LevelFor(false, QStringLiteral("2")), QStringLiteral("0"));
}

// The first two rows sit on the limits: port 1 to 65535, timeout 1 to 10, log size 16 to 10240 and
// backups 1 to 100. The rows after them step just outside one limit at a time. The last row has
// four bad boxes and expects the port, so the check reports the first fault in box order.
TEST(AgentChecks, EachBoxAtItsLimits)
{
    // Records the prompts that the checks would show, so it has to live until the calls are
    // counted at the end.
    qv::ui::ScopedScriptedPrompter prompts;
    const struct {
        const char* ip;
        const char* port;
        const char* timeout;
        const char* logSize;
        const char* backups;
        // Boxes are numbered from 0 in the order of the columns: address, port, timeout, log size,
        // backups.
        int faultBox;   // -1: passes
        const char* title;
    } cases[] = {
        {"10.0.0.1", "65535", "10", "10240", "100", -1, nullptr},
        {"10.0.0.1", "1", "1", "16", "1", -1, nullptr},
        {"10.0.0.1", "65536", "5", "1024", "10", 1, "Invalid Tamsel Server Port"},
        {"10.0.0.1", "0", "5", "1024", "10", 1, "Invalid Tamsel Server Port"},
        {"10.0.0.1", "6969", "11", "1024", "10", 2, "Invalid HTTP Timeout"},
        {"10.0.0.1", "6969", "0", "1024", "10", 2, "Invalid HTTP Timeout"},
        {"10.0.0.1", "6969", "5", "15", "10", 3, "Invalid Log File Size"},
        {"10.0.0.1", "6969", "5", "10241", "10", 3, "Invalid Log File Size"},
        {"10.0.0.1", "6969", "5", "1024", "0", 4, "Invalid Backups to Keep"},
        {"10.0.0.1", "6969", "5", "1024", "101", 4, "Invalid Backups to Keep"},
        {"  ", "6969", "5", "1024", "10", 0, "Invalid Tamsel Server IP"},
        {"10.0.0", "6969", "5", "1024", "10", 0, ""},   // the address check names its own fault
        {"10.0.0.1", "x", "y", "z", "w", 1, "Invalid Tamsel Server Port"},
    };
    for (const auto& c : cases) {
        TamselAgentBoxes b{QString::fromLatin1(c.ip), QString::fromLatin1(c.port), QString::fromLatin1(c.timeout),
                           QString::fromLatin1(c.logSize), QString::fromLatin1(c.backups)};
        const auto fault = TamselAgent_Check(b);
        ASSERT_EQ(fault.has_value(), c.faultBox >= 0) << c.ip << " " << c.port;
        if (fault) {
            EXPECT_EQ(int(fault->box), c.faultBox) << c.port;
            EXPECT_EQ(fault->title, QString::fromLatin1(c.title)) << c.port;
        }
    }
    // The address check showed its box for the three-part address, and only then.
    ASSERT_EQ(prompts.p.calls.size(), 1);
    // The assertion on the count comes first because first() needs a non-empty list. A single call
    // also shows that the blank address was refused without a prompt.
    EXPECT_EQ(prompts.p.calls.first().title, QStringLiteral("Invalid IP entered"));
}

// A passing check changes the boxes it was given. Leading zeros and outer spaces go, 4.6 is
// rounded to 5, and 64KB keeps only its number. A host name is not treated as a dotted address and
// stays as typed.
TEST(AgentChecks, PassingBoxesAreRewrittenInTheirStoredForm)
{
    TamselAgentBoxes b{QStringLiteral(" 010.001.000.009 "), QStringLiteral("07000"), QStringLiteral("4.6"),
                       QStringLiteral("64KB"), QStringLiteral(" 3")};
    ASSERT_FALSE(TamselAgent_Check(b).has_value());
    EXPECT_EQ(QStringList({b.ip, b.port, b.timeout, b.logSize, b.backups}),
              QStringList({"10.1.0.9", "7000", "5", "64", "3"}));
    TamselAgentBoxes named{QStringLiteral("agent.example.test"), QStringLiteral("6969"), QStringLiteral("5"),
                           QStringLiteral("1024"), QStringLiteral("10")};
    ASSERT_FALSE(TamselAgent_Check(named).has_value());
    EXPECT_EQ(named.ip, QStringLiteral("agent.example.test"));
}

// Runs each flag letter through the text builder, with an unknown letter and an empty flag both
// giving Status unknown. The failure line stays empty unless a reason is given, and the last line
// has its own wording when both counts are zero.
TEST(AgentStatus, LinesOfAnAnswer)
{
    const struct {
        const char* flag;
        // In order: messages waiting, milliseconds since the last sync, rejected, skipped.
        // 90061999 is 86400000 + 3600000 + 60000 + 1000 + 999, so one day, hour, minute and
        // second, with the rest dropped. 999 therefore gives 0 seconds ago, while 0 means no known
        // sync and gives Unknown.
        qint64 figures[4];
        const char* reason;
        const char* lines;
    } cases[] = {
        {"S", {0, 0, 0, 0}, "", "Sleeping...|0 messages waiting to be sent|Last successful sync\nUnknown||No messages rejected/skipped"},
        {"P", {12, 90061999, 3, 0}, "",
         "Sending messages|12 messages waiting to be sent|Last successful sync\n1 days, 1 hours, 1 minutes, 1 seconds ago||"
         "3 messages rejected/no messages skipped"},
        {"W", {1, 999, 0, 4}, "HTTP 503",
         "Waiting on queue...|1 messages waiting to be sent|Last successful sync\n0 days, 0 hours, 0 minutes, 0 seconds ago|"
         "Failure Reason: HTTP 503|No messages rejected/4 messages skipped"},
        {"D", {0, 172800000, 2, 5}, "",
         "Disabled|0 messages waiting to be sent|Last successful sync\n2 days, 0 hours, 0 minutes, 0 seconds ago||"
         "2 messages rejected/5 messages skipped"},
        {"X", {0, 0, 0, 0}, "", "Status unknown|0 messages waiting to be sent|Last successful sync\nUnknown||No messages rejected/skipped"},
        {"", {0, 0, 0, 0}, "", "Status unknown|0 messages waiting to be sent|Last successful sync\nUnknown||No messages rejected/skipped"},
    };
    for (const auto& c : cases) {
        AgentStatsReply r;
        r.flag = QString::fromLatin1(c.flag);
        for (int i = 0; i < 4; ++i)
            r.counters[i] = c.figures[i];
        r.text = QString::fromLatin1(c.reason);
        const TamselAgentStatusLines l = TamselAgent_StatusLines(r);
        // None of the lines contains a bar, so the joined text shows exactly which of the five
        // differs.
        EXPECT_EQ(QStringList({l.status, l.queue, l.lastSync, l.failure, l.rejectSkip}).join(QLatin1Char('|')),
                  QString::fromLatin1(c.lines))
            << c.flag;
    }
}
