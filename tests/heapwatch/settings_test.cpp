// heapwatch.ini: what start-up reads and writes back, and the settings entries of the menu.
#include "platform/ini/profile.h"
#include "platform/ui/prompt.h"
#include "tests/support/application.h"
#include "tests/support/printing.h"
#include "tools/heapwatch/heapmonitor.h"
#include "tools/heapwatch/heapsettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::heapwatch;
using qv::ui::Icon;

namespace {

// Gives each test a temporary folder of its own, so an ini file written by one test cannot be read
// by another. The scripted prompter lives as long as the fixture and takes the place of real
// dialogs, which lets the tests queue inputs and count the boxes shown.
class HeapSettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::test::application<QCoreApplication>("heapwatch_test");
        ASSERT_TRUE(dir.isValid());
    }
    // Truncate drops the old content, so a second call replaces the file instead of adding to it.
    // The file is closed when f goes out of scope, which flushes the text before any reader opens
    // it. A failed ASSERT leaves only this helper; the calling test goes on.
    void write(const QByteArray& text)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QString value(const char* key) const
    {
        return qv::ini::getString(ini, QStringLiteral("SYSTEM"), QString::fromLatin1(key), QStringLiteral("<none>"));
    }

    QTemporaryDir dir;
    // Built from dir, so dir must stay declared above it: members are initialised in the order of
    // declaration.
    QString ini = dir.filePath(QStringLiteral("heapwatch.ini"));
    qv::ui::ScopedScriptedPrompter prompts;
};

} // namespace

TEST_F(HeapSettingsFile, ReadsWithDefaultsAndRangeChecks)
{
    struct Case {
        QByteArray system;   // the [SYSTEM] lines
        SampleUnit unit;
        int interval;
        int samples;
        int lineWidth;
        bool log;
    };
    const auto K = SampleUnit::Kilobytes;
    const auto M = SampleUnit::Megabytes;
    // The limits themselves pass and the first value outside them falls back to the default:
    // interval 1 and 10 are kept, 0 and 11 give 3; samples 10 and 100 are kept, 9 and 101 give 50.
    // Digits followed by text still count, so "5s" is 5, while "abc" gives 3. An empty LineWidth
    // is not the same as a missing one: it gives 2, a missing key gives 1.
    const Case cases[] = {
        {"", K, 3, 50, 1, false},
        {"SampleUnit=M\nSampleInterval=10\nSamplesToDisplay=100\nLineWidth=2\nLogToCSV=Y\n", M, 10, 100, 2, true},
        {"SampleInterval=1\nSamplesToDisplay=10\nLineWidth=1\n", K, 1, 10, 1, false},
        {"SampleInterval=0\nSamplesToDisplay=9\n", K, 3, 50, 1, false},
        {"SampleInterval=11\nSamplesToDisplay=101\n", K, 3, 50, 1, false},
        // Lower case "m" is not megabytes; lower case "y" is logging on; any width but 1 is two.
        {"SampleUnit=m\nLogToCSV=y\nLineWidth=7\n", K, 3, 50, 2, true},
        // Values are cut to their room: "MB" to 2 characters is not "M"; "1000" to 3 is 100.
        {"SampleUnit=MB\nSamplesToDisplay=1000\nSampleInterval=5s\n", K, 5, 100, 1, false},
        {"LineWidth=\nLogToCSV=YES\nSampleInterval=abc\n", K, 3, 50, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system.constData());
        // The blanks around srv-1 check in each round that the server name comes back trimmed.
        write("[SYSTEM]\nLastServer=  srv-1  \n" + c.system);
        const HeapSettings s = readHeapSettings(ini);
        EXPECT_EQ(s.lastServer, QStringLiteral("srv-1"));
        EXPECT_EQ(s.unit, c.unit);
        EXPECT_EQ(s.interval, c.interval);
        EXPECT_EQ(s.samples, c.samples);
        EXPECT_EQ(s.lineWidth, c.lineWidth);
        EXPECT_EQ(s.logToCsv, c.log);
    }
}

TEST_F(HeapSettingsFile, StartUpWritesTheLineWidthBack)
{
    // Width 7 is read as 2 and the file then holds 2, so start-up stores the corrected value. In
    // the server list ALPHA repeats alpha in another case and gamma follows a missing mru4;
    // neither shows up in the result.
    write("[SYSTEM]\nLineWidth=7\nLogToCSV=y\n[SERVERS]\nmru1=alpha\nmru2=Beta\nmru3=ALPHA\nmru5=gamma\n");
    HeapMonitor m(dir.path(), ini);
    m.load();
    EXPECT_EQ(value("LineWidth"), QStringLiteral("2"));
    EXPECT_EQ(value("LogToCSV"), QStringLiteral("y"));   // read, not rewritten
    EXPECT_EQ(m.texts().logging, QStringLiteral("True"));
    EXPECT_EQ(m.recentServers(), (QStringList{"alpha", "Beta"}));

    // With no LineWidth in the file, load stores the default 1, so the key exists after the first
    // start.
    write("[SYSTEM]\n");
    HeapMonitor fresh(dir.path(), ini);
    fresh.load();
    EXPECT_EQ(value("LineWidth"), QStringLiteral("1"));
    EXPECT_EQ(fresh.texts().logging, QStringLiteral("False"));
}

TEST_F(HeapSettingsFile, InputBoxesRefuseOutOfRangeEntries)
{
    struct Case {
        bool interval;   // else samples to display
        std::optional<QString> typed;
        int expected;    // the setting afterwards (unchanged when refused)
        bool refused;
    };
    // One monitor runs through all rows, so each expected value builds on the rows before it and
    // their order matters. The interval goes 3, 10, 1, 2, 7 and the two cancelled rows leave it at
    // 7. Fractions differ between the boxes: "2.9" is taken as interval 2, but "50.5" is refused
    // as a number of samples.
    const Case cases[] = {
        {true, "0", 3, true},       {true, "11", 3, true},     {true, "abc", 3, true},
        {true, "-4", 3, true},      {true, "10", 10, false},   {true, "1", 1, false},
        {true, "2.9", 2, false},    {true, " 7 sec", 7, false},
        {true, std::nullopt, 7, false},   // cancelled
        {true, "", 7, false},             // an empty box counts as cancelled
        {false, "9", 50, true},     {false, "101", 50, true},  {false, "50.5", 50, true},
        {false, "x", 50, true},     {false, "10", 10, false},  {false, "100", 100, false},
        {false, std::nullopt, 100, false},
    };
    write("[SYSTEM]\n");
    HeapMonitor m(dir.path(), ini);
    m.load();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.interval ? "interval " : "samples ") + c.typed.value_or("<cancel>").toStdString());
        const char* key = c.interval ? "SampleInterval" : "SamplesToDisplay";
        const QString before = value(key);
        // Cleared in each round, so that the first call below is this row's input box and not an
        // earlier one.
        prompts.p.calls.clear();
        prompts.p.inputs = {c.typed};
        if (c.interval)
            m.chooseSampleInterval();
        else
            m.chooseSamplesToDisplay();
        // Stops here if no box came up, because first() on an empty list is not allowed.
        ASSERT_GE(prompts.p.calls.size(), 1);
        const auto& ask = prompts.p.calls.first();
        EXPECT_EQ(ask.kind, QStringLiteral("input"));
        EXPECT_EQ(ask.text, c.interval ? QStringLiteral("Please enter the sample interval in seconds.")
                                       : QStringLiteral("Please enter the number of samples to display."));
        EXPECT_EQ(ask.title, c.interval ? QStringLiteral("Sample Interval") : QStringLiteral("Samples to Display"));
        const auto messages = prompts.p.callsOf(QStringLiteral("message"));
        // Has to be an ASSERT: messages[0] below needs the entry to exist.
        ASSERT_EQ(messages.size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(messages[0].icon, Icon::Exclamation);
            EXPECT_EQ(messages[0].text, c.interval
                                            ? QStringLiteral("Valid sample interval is from 1 to 10 seconds. Please try again.")
                                            : QStringLiteral("Valid samples to display is from 10 to 100. Please try again."));
            EXPECT_EQ(messages[0].title,
                      c.interval ? QStringLiteral("Invalid Sample Interval") : QStringLiteral("Invalid Samples to Display"));
        }
        const int now = c.interval ? m.settings().interval : m.settings().samples;
        EXPECT_EQ(now, c.expected);
        // A cancelled or empty box is not refused either, so the refused flag alone does not tell
        // whether a value was stored. The optional is tested before it is dereferenced.
        const bool taken = !c.refused && c.typed && !c.typed->isEmpty();
        // The file gets the parsed number, not the typed text: " 7 sec" is stored as "7".
        EXPECT_EQ(value(key), taken ? QString::number(now) : before);
    }
    // The interval box proposes the current value; the samples box proposes nothing.
    prompts.p.calls.clear();
    m.chooseSampleInterval();
    m.chooseSamplesToDisplay();
    ASSERT_EQ(prompts.p.calls.size(), 2);
    // 7 is the interval the loop left behind. The samples setting stands at 100 by then, yet its
    // box opens empty.
    EXPECT_EQ(prompts.p.calls[0].extra, QStringLiteral("7"));
    EXPECT_EQ(prompts.p.calls[1].extra, QString());
}

// Reads the file after each call, so a setter that changed only the setting in memory would fail.
// The logging switch writes capital Y and N and updates the label text with it, and none of these
// entries opens a box.
TEST_F(HeapSettingsFile, UnitLineWidthAndLoggingEntriesWriteTheirKeys)
{
    write("[SYSTEM]\n");
    HeapMonitor m(dir.path(), ini);
    m.load();
    m.setSampleUnit(SampleUnit::Megabytes);
    EXPECT_EQ(value("SampleUnit"), QStringLiteral("M"));
    m.setSampleUnit(SampleUnit::Kilobytes);
    EXPECT_EQ(value("SampleUnit"), QStringLiteral("K"));
    m.setLineWidth(2);
    EXPECT_EQ(value("LineWidth"), QStringLiteral("2"));
    m.toggleLogToCsv();
    EXPECT_EQ(value("LogToCSV"), QStringLiteral("Y"));
    EXPECT_EQ(m.texts().logging, QStringLiteral("True"));
    m.toggleLogToCsv();
    EXPECT_EQ(value("LogToCSV"), QStringLiteral("N"));
    EXPECT_EQ(m.texts().logging, QStringLiteral("False"));
    EXPECT_TRUE(prompts.p.calls.isEmpty());
}
