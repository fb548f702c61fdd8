/*
 * Checks through Qt's override cursor that nested guards and repeated setHourglass calls show the
 * wait cursor and leave no override behind.
 */
#include "platform/ui/hourglass.h"
#include "qtapp.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace qv::ui;

namespace {
// overrideCursor() is null when no override is set, hence the test before shape().
bool waitCursorShown()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}
}  // namespace

TEST(Hourglass, GuardRestoresWhatWasShownBefore)
{
    ASSERT_FALSE(hourglass());
    {
        HourglassGuard g;
        EXPECT_TRUE(waitCursorShown());
        {
            HourglassGuard inner;
            EXPECT_TRUE(waitCursorShown());
        }
        // The outer guard's hourglass is still wanted.
        EXPECT_TRUE(waitCursorShown());
    }
    EXPECT_FALSE(waitCursorShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Hourglass, OneClearEndsItHoweverOftenItWasSet)
{
    // Qt stacks override cursors and wants one restore for each; here two sets must add just one
    // entry, or the single clear would leave one.
    setHourglass(true);
    setHourglass(true);
    EXPECT_TRUE(waitCursorShown());
    setHourglass(false);
    EXPECT_FALSE(hourglass());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    setHourglass(false);   // already clear: harmless
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
