// The recently-used host-API names: order kept across runs, the 101st name in memory only, and
// removal of a name in any case.

#include "admin/core/globals.h"
#include "admin/hosts/halcyramru.h"
#include "platform/ini/profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;

// Tests the recent-name lists against an INI file in a temporary folder that dataPath points to.
// The lists are globals, so SetUp empties them. Loading them again stands in for a restart and
// shows what the add functions wrote to the file.
class HalcyraMru : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        dataPath = tmp_.path();
        mruCompanies.clear();
        mruSystems.clear();
        mruEvents.clear();
    }
    void TearDown() override { dataPath.clear(); }
    QString ini() const { return tmp_.path() + QStringLiteral("/QUORVANTISADMIN.INI"); }
    QTemporaryDir tmp_;
};

TEST_F(HalcyraMru, NewestFirstAcrossRestartsAndReAddingMovesToTheHead)
{
    mHalcyraApi_mruAddEvent(QStringLiteral("Pick"));
    mHalcyraApi_mruAddEvent(QStringLiteral("Pack"));
    mHalcyraApi_mruAddEvent(QStringLiteral("Ship"));
    // Blanks are trimmed and case is ignored in the match, so "Pick" leaves its old place and the
    // new spelling goes to the head.
    mHalcyraApi_mruAddEvent(QStringLiteral(" PICK "));   // the same name in other case and blanks
    mHalcyraApi_mruAddSystem(QStringLiteral("WMS"));
    // Emptied first, so that what the load brings back can only come from the file.
    mruEvents.clear();
    mruSystems.clear();
    mHalcyraApi_mruLoad();
    EXPECT_EQ(mruEvents, (QStringList{QStringLiteral("PICK"), QStringLiteral("Ship"), QStringLiteral("Pack")}));
    EXPECT_EQ(mruSystems, QStringList{QStringLiteral("WMS")});
    EXPECT_TRUE(mruCompanies.isEmpty());

    mHalcyraApi_mruAddEvent(QStringLiteral("SHIP"), true);   // remove only
    EXPECT_EQ(mruEvents, (QStringList{QStringLiteral("PICK"), QStringLiteral("Pack")}));
    // Two names are left, so the third key must be gone from the file as well, or the next load
    // could bring back a stale name; getString then returns the default "gone".
    EXPECT_EQ(qv::ini::getString(ini(), QStringLiteral("HALCYRA_EVENTS"), QStringLiteral("events3"), QStringLiteral("gone"), 100),
              QStringLiteral("gone"));
}

TEST_F(HalcyraMru, TheHundredAndFirstNameIsKeptInMemoryOnly)
{
    QFile file(ini());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[HALCYRA_COMPANIES]\r\n");
    // Newest first: companies1 is Company 100 and companies100 is Company 1, so the list is full
    // and Company 1 is the next to fall off.
    for (int i = 1; i <= 100; ++i)
        file.write(QStringLiteral("companies%1=Company %2\r\n").arg(i).arg(101 - i).toLatin1());
    file.close();
    mHalcyraApi_mruLoad();
    ASSERT_EQ(mruCompanies.size(), 100);
    mHalcyraApi_mruAddCompany(QStringLiteral("Company 101"));
    ASSERT_EQ(mruCompanies.size(), 101);
    EXPECT_EQ(mruCompanies.first(), QStringLiteral("Company 101"));
    // The reload shows the file's limit of 100: Company 101 took the head and Company 1 is gone,
    // which leaves Company 2 last.
    mHalcyraApi_mruLoad();
    ASSERT_EQ(mruCompanies.size(), 100);
    EXPECT_EQ(mruCompanies.first(), QStringLiteral("Company 101"));
    EXPECT_EQ(mruCompanies.last(), QStringLiteral("Company 2"));
}
