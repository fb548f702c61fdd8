/*
 * Checks how the list of recent servers is read from and written to the keys mru1, mru2 and so on
 * in the SERVERS section of an INI file. Each test has a temporary folder of its own, and a
 * scripted prompter records message boxes instead of showing them. mruAdd() changes both the
 * caller's list and the file, so the tests look at the two separately.
 */
#include "common/mru.h"
#include "platform/ini/profile.h"
#include "platform/ui/prompt.h"
#include "tests/support/printing.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::common;

namespace {

class Mru : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Replaces the whole file, so a test can call it repeatedly; the file is closed on return,
    // before anything reads it.
    void write(const QByteArray& text)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QStringList keys() const { return qv::ini::keys(ini, QStringLiteral("SERVERS")); }

    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it.
    QString ini = dir.filePath(QStringLiteral("test.ini"));
    qv::ui::ScopedScriptedPrompter prompts;
};

} // namespace

TEST_F(Mru, LoadStopsAtTheFirstGapAndSkipsRepeats)
{
    // host-a repeats Host-A apart from case and is skipped without ending the list. The missing
    // mru5 does end it, so mru6 is not read.
    write("[SERVERS]\nmru1=10.0.0.5\nmru2=Host-A\nmru3=host-a\nmru4=10.0.0.9\nmru6=late\n[OTHER]\nmru7=x\n");
    EXPECT_EQ(mruLoad(ini), (QStringList{"10.0.0.5", "Host-A", "10.0.0.9"}));
    write("[SERVERS]\nmru1=a\nmru2=b\nmru4=d\n");
    EXPECT_EQ(mruLoad(ini), (QStringList{"a", "b"}));
    // An empty value counts as a gap, even at the first place.
    write("[SERVERS]\nmru1=\nmru2=b\n");
    EXPECT_EQ(mruLoad(ini), QStringList());
    EXPECT_EQ(mruLoad(dir.filePath(QStringLiteral("missing.ini"))), QStringList());
}

TEST_F(Mru, AddMovesTheServerToTheFrontAndRewritesWithoutGaps)
{
    write("[SERVERS]\nmru1=one\nmru2=two\nsort_column=2~1\nmru3=Srv-Three\nmru4=four\nmru7=stale\n[SYSTEM]\nLastServer=x\n");
    QStringList list = mruLoad(ini);
    // The name matches Srv-Three despite the blank and the case; the old entry goes and the new
    // spelling is kept in the list.
    mruAdd(ini, list, QStringLiteral(" srv-three"));
    const QStringList expected{" srv-three", "one", "two", "four"};
    EXPECT_EQ(list, expected);
    // The stale mru7 is gone, and the numbered keys now follow sort_column, which keeps its value.
    EXPECT_EQ(keys(), (QStringList{"sort_column", "mru1", "mru2", "mru3", "mru4"}));
    EXPECT_EQ(qv::ini::getString(ini, "SERVERS", "sort_column"), QStringLiteral("2~1"));
    // Blanks around a value do not survive the INI file.
    EXPECT_EQ(mruLoad(ini), (QStringList{"srv-three", "one", "two", "four"}));
    EXPECT_EQ(qv::ini::getString(ini, "SYSTEM", "LastServer"), QStringLiteral("x"));

    QStringList empty;
    mruAdd(ini, empty, QStringLiteral("first"));
    EXPECT_EQ(mruLoad(ini), QStringList{"first"});
    EXPECT_TRUE(prompts.p.calls.isEmpty());
}

TEST_F(Mru, FileKeepsTheNewestHundred)
{
    QStringList list;
    for (int i = 1; i <= 100; ++i)
        list << QStringLiteral("s%1").arg(i);
    // The list grows to 101 entries, so s100, the oldest, does not reach the file.
    mruAdd(ini, list, QStringLiteral("new"));
    const QStringList loaded = mruLoad(ini);
    ASSERT_EQ(loaded.size(), kMruMax);
    EXPECT_EQ(loaded.first(), QStringLiteral("new"));
    EXPECT_EQ(loaded.last(), QStringLiteral("s99"));
    EXPECT_FALSE(keys().contains(QStringLiteral("mru101")));
}

TEST_F(Mru, FailedWriteShowsItsBox)
{
    QStringList list{"a"};
    mruAdd(dir.filePath(QStringLiteral("no/such/folder/test.ini")), list, QStringLiteral("b"));
    // The list in memory changes even though the file could not be written.
    EXPECT_EQ(list, (QStringList{"b", "a"}));
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral(" mruAdd "));
    EXPECT_EQ(prompts.p.calls[0].icon, qv::ui::Icon::Critical);
}
