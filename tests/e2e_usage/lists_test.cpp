// The usage-tracking lists against the stand-in server: every list kind through its request,
// drill-down and Back with the selection restored at each step, the activity list cut to a
// session's times, and a transfer that stalls.

#include "fixture.h"

#include "admin/serverlink/linkstate.h"

using namespace qv::admin;
using namespace qv::admin::test;

namespace {

class UsageLists : public UsageFixture {
protected:
    // The session row of a session id in the session list.
    ui::ListRow* session(const QString& id) const
    {
        for (ui::ListRow* r : list()->rows())
            if (r->text(0) == id)
                return r;
        return nullptr;
    }
};

} // namespace

TEST_F(UsageLists, CountryDrillDownAndBackRestoreEachSelection)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());

    UsageTracking_ListProcess(QStringLiteral("tracked_country"), {}, {});
    EXPECT_EQ(window->manageCaption, QStringLiteral("Countries for Tracked Devices"));
    // A blank name and an empty one both stand for "[unassigned]": one row.
    EXPECT_EQ(texts(), (QStringList{"United States", "Canada", "Germany", "[unassigned]"}));
    EXPECT_TRUE(selectedKey().isEmpty());

    select(QStringLiteral("tracked_country- "));
    UsageTracking_ListProcess(QStringLiteral("tracked_country_by"), {}, {});
    EXPECT_EQ(window->countCaption, QStringLiteral("Total Tracked Devices by Country for [unassigned]"));
    EXPECT_EQ(window->count, QStringLiteral("13 "));
    EXPECT_EQ(usageRequests(sim).last(), QStringLiteral("A8~1C~L~COUNTRY| ~"));

    UsageTracking_ListProcess(QStringLiteral("tracked_country"), {}, {});
    select(QStringLiteral("tracked_country-Germany"));
    UsageTracking_ListProcess(QStringLiteral("tracked_country_by"), {}, {});
    EXPECT_EQ(usageRequests(sim).last(), QStringLiteral("A8~1C~L~COUNTRY|Germany~"));
    EXPECT_EQ(list()->rowCount(), 7);
    EXPECT_FALSE(window->back);
    ASSERT_NE(row(QStringLiteral("DEVICE-UID000000003")), nullptr);
    // "null" inside a name is kept.
    EXPECT_EQ(row(QStringLiteral("DEVICE-UID000000003"))->text(2), QStringLiteral("annulled-2"));

    select(QStringLiteral("DEVICE-UID000000003"));
    UsageTracking_ListProcess(QStringLiteral("session"), {}, {});
    EXPECT_EQ(usageRequests(sim).last(), QStringLiteral("A8~1C~L~SESSION|UID000000003~"));
    EXPECT_EQ(window->manageCaption, QStringLiteral("Tracked Sessions for Unique ID UID000000003 (3 items)"));
    EXPECT_TRUE(window->back);
    ASSERT_NE(session(QStringLiteral("00008")), nullptr);

    list()->setCurrentRow(session(QStringLiteral("00008")));
    UsageTracking_ListProcess(QStringLiteral("statistics"), QStringLiteral("00008"), {});
    EXPECT_EQ(usageRequests(sim).last(), QStringLiteral("A8~1C~L~STATISTICS|UID000000003|00008~"));
    EXPECT_EQ(window->manageCaption,
              QStringLiteral("Tracked Statistics for Unique ID UID000000003 and Session ID 00008 (3 items)"));
    EXPECT_EQ(list()->rowCount(), 4);
    ASSERT_NE(row(QStringLiteral("STATS-TOTALS")), nullptr);
    EXPECT_TRUE(window->back);

    // Back: the device's session list with the session selected, then the country's devices
    // with the device selected.
    UsageTracking_Back(window->manageCaption);
    EXPECT_EQ(usageRequests(sim).last(), QStringLiteral("A8~1C~L~SESSION|UID000000003~"));
    EXPECT_EQ(currentView, QStringLiteral("session"));
    ASSERT_EQ(list()->selectedRows().size(), 1);
    EXPECT_EQ(list()->selectedRows().first()->text(0), QStringLiteral("00008"));
    EXPECT_TRUE(window->back);

    UsageTracking_Back(window->manageCaption);
    EXPECT_EQ(usageRequests(sim).last(), QStringLiteral("A8~1C~L~COUNTRY|Germany~"));
    EXPECT_EQ(currentView, QStringLiteral("tracked_country_by"));
    EXPECT_EQ(selectedKey(), QStringLiteral("DEVICE-UID000000003"));
    EXPECT_FALSE(commsBusy);
}

TEST_F(UsageLists, StatisticsOfASessionReachedWithoutASessionListGoBackByTheCaption)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    // The unique id and the session id come out of the caption, count or no count.
    UsageTracking_ListProcess(QStringLiteral("tracked_devices"), {}, {});
    select(QStringLiteral("DEVICE-UID000000003"));
    UsageTracking_ListProcess(QStringLiteral("session"), {}, {});
    list()->setCurrentRow(session(QStringLiteral("00009")));
    UsageTracking_ListProcess(QStringLiteral("userid"), {}, {});
    EXPECT_EQ(usageRequests(sim).last(), QStringLiteral("A8~1C~L~USERID|UID000000003|00009~"));
    usageBackState().sessionListRemembered = false;
    UsageTracking_Back(window->manageCaption);
    EXPECT_EQ(usageRequests(sim).last(), QStringLiteral("A8~1C~L~SESSION|UID000000003~"));
    ASSERT_EQ(list()->selectedRows().size(), 1);
    EXPECT_EQ(list()->selectedRows().first()->text(0), QStringLiteral("00009"));
}

TEST_F(UsageLists, ActivityOfASessionKeepsItsTimes)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    UsageTracking_ListProcess(QStringLiteral("tracked_devices"), {}, {});
    EXPECT_EQ(window->count, QStringLiteral("40 "));
    // The 40 records came in several messages, one of them cut inside a record.
    sim.waitJournal(QStringLiteral("TCP"), 1);
    const QList<QStringList> transfers = sim.journal(QStringLiteral("TCP"));
    ASSERT_FALSE(transfers.isEmpty());
    const QStringList transfer = transfers.last();
    EXPECT_EQ(transfer.value(1), QStringLiteral("complete"));
    EXPECT_EQ(transfer.value(2), QStringLiteral("A8~1C~L~"));
    EXPECT_GE(transfer.last().mid(10).toInt(), 2) << transfer.join(QLatin1Char(' ')).toStdString();
    select(QStringLiteral("DEVICE-UID000000003"));
    UsageTracking_ListProcess(QStringLiteral("session"), {}, {});
    ui::ListRow* s = session(QStringLiteral("00008"));
    ASSERT_NE(s, nullptr);
    const QString start = s->text(1);
    const QString end = s->text(2);
    ASSERT_FALSE(end.isEmpty());
    list()->setCurrentRow(s);
    UsageTracking_ListProcess(QStringLiteral("activity"), start, end);
    EXPECT_EQ(usageRequests(sim).last(), QStringLiteral("A8~1C~L~ACTIVITY|UID000000003|00008~"));
    EXPECT_EQ(list()->rowCount(), 2);
    EXPECT_EQ(list()->rowAt(0)->text(2), QStringLiteral("op3"));

    // Narrowed to the first minutes of the session only the sign-on is left.
    UsageTracking_Back(window->manageCaption);
    list()->setCurrentRow(session(QStringLiteral("00008")));
    QString early = start;
    early.replace(early.size() - 5, 5, QStringLiteral("05:00"));
    UsageTracking_ListProcess(QStringLiteral("activity"), start, early);
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(list()->rowAt(0)->text(3), QStringLiteral("Signed on to WMS"));
    EXPECT_EQ(window->manageCaption,
              QStringLiteral("Tracked Activity for Unique ID UID000000003 and Session ID 00008 (1 items)"));
}

TEST_F(UsageLists, UserIdListsAskTheUserRequests)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("145")});
    ASSERT_TRUE(sim.ok());
    open(sim.port(), 145);
    UsageTracking_ListProcess(QStringLiteral("tracked_userid"), {}, {});
    EXPECT_EQ(usageRequests(sim).last(), QStringLiteral("A8~1C~U~"));
    EXPECT_EQ(texts(), (QStringList{"op1", "op2", "op3", "op4"}));
    select(QStringLiteral("tracked_userid-op2"));
    UsageTracking_ListProcess(QStringLiteral("activity"), {}, {});
    EXPECT_EQ(usageRequests(sim).last(), QStringLiteral("A8~1C~U~ACTIVITY|op2~"));
    EXPECT_EQ(window->manageCaption.left(33), QStringLiteral("Tracked Activity for UserID 'op2'"));
    ASSERT_GT(list()->rowCount(), 0);
    // A server below build 146 sends no user names.
    EXPECT_EQ(list()->rowAt(0)->text(2), QStringLiteral("(n/a)"));
    UsageTracking_Back(window->manageCaption);
    EXPECT_EQ(currentView, QStringLiteral("tracked_userid"));
    EXPECT_EQ(selectedKey(), QStringLiteral("tracked_userid-op2"));
    UsageTracking_ListProcess(QStringLiteral("logons"), {}, {});
    EXPECT_EQ(usageRequests(sim).last(), QStringLiteral("A8~1C~U~LOGONS|op2~"));
    EXPECT_EQ(window->manageCaption, QStringLiteral("Logon Events for UserID 'op2'"));
    EXPECT_TRUE(window->back);
}

TEST_F(UsageLists, AStalledTransferTimesOutAndLeavesTheHeaders)
{
    Sim sim({QStringLiteral("--list-stall"), QStringLiteral("1")});
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    transTimeout = QStringLiteral("1");
    UsageTracking_ListProcess(QStringLiteral("tracked_devices"), {}, {});
    const auto boxes = messagesTitled(QStringLiteral("UsageTracking_ListProcess"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().text, QStringLiteral("List Usage Tracking request has timed out: \r\n\r\n"
                                                 "Last packet was received more than 1 seconds ago."));
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_EQ(list()->columnCount(), 15);
    EXPECT_EQ(window->count, QStringLiteral("0 "));
    EXPECT_FALSE(commsBusy);
}
