// The usage-tracking settings view against the stand-in server: each accepted edit uploads
// kvradmin.xml with only its section changed; usage-tracking writes ask servers above build 148
// to reload, statistics writes never do; refused and cancelled entries upload nothing.

#include "fixture.h"

#include "admin/admins/serversettings.h"
#include "platform/xml/dom.h"

#include <QFile>
#include <QTest>

using namespace qv::admin;
using namespace qv::admin::test;

namespace {

const QString kSettings = QStringLiteral("kvradmin.xml");

class UsageSettings : public UsageFixture {
protected:
    QStringList rows() const
    {
        QStringList out;
        for (const auto* r : list()->rows())
            out << r->key() + QLatin1Char('=') + r->text(1);
        return out;
    }
    void edit(const char* key)
    {
        select(QString::fromLatin1(key));
        UsageTracking_Setting_Edit();
    }
    static int puts(const Sim& sim) { return int(sim.requests().filter(QStringLiteral("A8~0B~P~kvradmin.xml")).size()); }
    static int reloads(const Sim& sim) { return int(sim.requests().filter(QStringLiteral("A8~20~")).size()); }
    // Every line of the file but those of the named elements.
    static QByteArrayList otherLines(const QByteArray& file, const QList<QByteArray>& skipped)
    {
        QByteArrayList out;
        for (const QByteArray& line : file.split('\n')) {
            bool skip = false;
            for (const QByteArray& s : skipped)
                skip = skip || line.trimmed().startsWith('<' + s);
            if (!skip)
                out << line.trimmed();
        }
        return out;
    }
    static QString attribute(const QByteArray& file, const char* element, const char* name)
    {
        qv::xml::Document doc;
        if (!doc.loadXml(file))
            return QStringLiteral("<parse error>");
        return doc.documentElement().firstChildElement(QString::fromLatin1(element)).attribute(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(UsageSettings, EditsUploadTheirSectionAndReloadOnlyAfterUsageWrites)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    const QByteArray before = sim.readFile(kSettings);

    UsageTracking_Settings_ListLoad(true);
    EXPECT_EQ(currentView, QStringLiteral("usage_settings"));
    EXPECT_EQ(window->manageCaption, QStringLiteral("Manage Usage Tracking Settings"));
    EXPECT_EQ(rows(), (QStringList{"usageTrackingEnabled=Disabled", "usageStatisticsEnabled=Disabled"}));

    prompts().answers = {ui::Answer::Yes};
    edit("usageTrackingEnabled");
    ASSERT_EQ(puts(sim), 1);
    EXPECT_TRUE(waitUntil([&] { return reloads(sim) == 1; }, 2000));
    EXPECT_EQ(selectedKey(), QStringLiteral("usageTrackingEnabled"));
    EXPECT_EQ(rows().size(), 9);

    // The interval: a refused entry asks again, the accepted one is stored rewritten.
    prompts().inputs = {QStringLiteral("1d24h0m"), QStringLiteral("01h5m")};
    edit("usagePurgeInterval");
    EXPECT_EQ(messagesTitled(QStringLiteral("Invalid Hours Value")).size(), 1);
    ASSERT_EQ(puts(sim), 2);
    EXPECT_EQ(row(QStringLiteral("usagePurgeInterval"))->text(1), QStringLiteral("1 hours 5 minutes"));

    // A batch size that is no number ends the edit; one that is no whole number asks again; a
    // cancelled box changes nothing.
    prompts().inputs = {QStringLiteral("abc")};
    edit("usagePurgeBatchSize");
    EXPECT_EQ(messagesTitled(QStringLiteral("UsageTracking_Setting_Edit")).size(), 1);
    prompts().inputs = {QStringLiteral("2000.5"), std::nullopt};
    edit("usagePurgeBatchSize");
    EXPECT_EQ(messagesTitled(QStringLiteral("Invalid Value")).size(), 1);
    EXPECT_EQ(puts(sim), 2);

    // Statistics to the database: a usage write (reload), then its interval, a statistics write
    // (no reload).
    prompts().answers = {ui::Answer::No, ui::Answer::Yes};
    prompts().inputs = {QStringLiteral("30")};
    edit("usageStatisticsEnabled");
    ASSERT_EQ(puts(sim), 4);
    const QByteArray stored = sim.readStored(kSettings, 4);
    EXPECT_TRUE(waitUntil([&] { return reloads(sim) == 3; }, 2000));
    QTest::qWait(300);
    EXPECT_EQ(reloads(sim), 3);
    EXPECT_EQ(attribute(stored, "usage_tracking", "statistics_enabled"), QStringLiteral("database"));
    EXPECT_EQ(attribute(stored, "usage_tracking", "purge_interval"), QStringLiteral("1h5m"));
    EXPECT_EQ(attribute(stored, "statistics", "interval"), QStringLiteral("30"));
    EXPECT_EQ(otherLines(stored, {"usage_tracking", "statistics"}), otherLines(before, {"usage_tracking", "statistics"}));
    EXPECT_TRUE(rows().contains(QStringLiteral("usageStatisticsDays=3 days 0 hours 0 minutes")));
    EXPECT_TRUE(rows().contains(QStringLiteral("usageStatisticsInterval=30 minutes")));
}

TEST_F(UsageSettings, OlderServersTakeWholeNumbersAndNoReload)
{
    QFile sample(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/kvradmin.xml"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QByteArray file = sample.readAll();
    file.replace("usage_enabled=\"N\"", "usage_enabled=\"Y\"");
    file.replace("session_enabled=\"N\" session_days=\"3d0h0m\"", "session_enabled=\"Y\" session_days=\"1\"");
    file.replace("purge_interval=\"24h0m\"", "purge_interval=\"24\"");
    Sim sim({QStringLiteral("--build"), QStringLiteral("145")}, {{kSettings, file}});
    ASSERT_TRUE(sim.ok());
    open(sim.port(), 145);
    UsageTracking_Settings_ListLoad(true);
    EXPECT_TRUE(rows().contains(QStringLiteral("usageSessionDays=1 day")));
    EXPECT_TRUE(rows().contains(QStringLiteral("usagePurgeInterval=24 hours")));

    // Stored as the number it reads as, not as typed.
    prompts().inputs = {QStringLiteral("73"), QStringLiteral(" 12.0 ")};
    edit("usagePurgeInterval");
    EXPECT_EQ(messagesTitled(QStringLiteral("Invalid Value")).first().text,
              QStringLiteral("Invalid Usage Tracking Database Export/Cleanup Interval.\r\nValid values are 1 to 72 hours."));
    const QByteArray stored = sim.readStored(kSettings, 1);
    EXPECT_EQ(attribute(stored, "usage_tracking", "purge_interval"), QStringLiteral("12"));
    EXPECT_EQ(row(QStringLiteral("usagePurgeInterval"))->text(1), QStringLiteral("12 hours"));
    QTest::qWait(300);
    EXPECT_EQ(reloads(sim), 0);
}
