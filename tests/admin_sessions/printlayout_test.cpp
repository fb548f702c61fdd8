// The connection list's printout: its heading lines, the six printed columns and the page break.

#include "admin/serverlink/ui/serverrules.h"
#include "tests/support/printing.h"

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

PrintInput connections(int rows, double printableHeight)
{
    PrintInput in;
    in.title = QStringLiteral("Quorvantis Connection List");
    in.printed = {1, 2, 3, 4, 8, 9};
    in.gapAfterHeadings = false;
    in.headers = {"Session ID", "Device Type", "Device Name*", "MAC Address", "IP Address", "Session Started",
                  "Last Activity", "Session Status", "Client Version", "User ID"};
    for (int r = 0; r < rows; ++r)
        in.rows << QStringList{QStringLiteral("0001%1").arg(r), "CK3X", "DOCK", "0017A4000011", "10.1.1.5", "s", "l", "TE-5250",
                               "2.10.4", "ALICE"};
    in.sortColumn = 2;
    in.dateText = QStringLiteral("Thursday, 17 December 2026");
    in.timeText = QStringLiteral("09:30 AM");
    // One inch per ten characters keeps the columns easy to follow.
    in.width = [](const QString& t, bool) { return t.size() / 10.0; };
    in.lineHeight = 0.25;
    in.printableHeight = printableHeight;
    return in;
}

} // namespace

TEST(ConnectionPrintout, HeadingLinesAndPrintedColumns)
{
    const QList<PrintItem> items = serverListPrintLayout(connections(1, 10));
    ASSERT_GE(items.size(), 11);
    const QStringList heading = {items[0].text, items[1].text, items[2].text, items[3].text};
    EXPECT_EQ(heading, (QStringList{"Quorvantis Connection List", "Date: Thursday, 17 December 2026", "Time: 09:30 AM",
                                    "Sorted By: Device Name*"}));
    // Line 5 stays empty: the headings start two lines below "Sorted By:".
    EXPECT_DOUBLE_EQ(items[4].y, items[3].y + 0.5);
    QStringList headings;
    QList<double> x;
    for (int i = 4; i < 10; ++i) {
        EXPECT_TRUE(items[i].underline);
        headings << items[i].text;
        x << items[i].x;
    }
    EXPECT_EQ(headings, (QStringList{"Device Type", "Device Name", "MAC Address", "IP Address", "Client Version", "User ID"}));
    // Each column is as wide as its widest text plus 0.2 inch; the sort mark is not measured.
    EXPECT_DOUBLE_EQ(x[1] - x[0], 1.1 + 0.2);
    EXPECT_DOUBLE_EQ(x[2] - x[1], 1.1 + 0.2);
    // The rows follow the headings on the next line.
    EXPECT_EQ(items[10].text, QStringLiteral("CK3X"));
    EXPECT_DOUBLE_EQ(items[10].y, items[4].y + 0.25);
    EXPECT_EQ(items.last().text, QStringLiteral("- End of List -"));
}

TEST(ConnectionPrintout, RowsBelowTheMarginStartAPageWithoutHeadings)
{
    // Heading and headings take 1.5 inch; with 4 inches a row must end above 2.5 inches.
    const QList<PrintItem> items = serverListPrintLayout(connections(5, 4));
    qsizetype brk = -1;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].newPage) {
            brk = i;
            break;
        }
    ASSERT_GT(brk, 0);
    const PrintItem& first = items[brk + 1];
    EXPECT_FALSE(first.underline);
    EXPECT_EQ(first.text, QStringLiteral("CK3X"));
    EXPECT_DOUBLE_EQ(first.y, 0);
    // Rows 1-3 sit at 1.5, 1.75 and 2.0 inches; the fourth would reach the margin.
    EXPECT_EQ((brk - 10) / 6, 3);
}
