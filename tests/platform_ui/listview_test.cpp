/*
 * Exercises ListView and its ListRow objects: keys, cell data, sorting, batched adding, selection,
 * check boxes, colours and column layout. Each test builds its own list and compares the rows,
 * read in display order by the helpers below, with short "|" separated texts. Sorting ties most of
 * it together: a column's tag or an explicit call gives its sort type, sortBy picks the key
 * column, and from then on added rows, edited cells and changed tags move rows until sorting is
 * turned off.
 */
#include "platform/ui/listview.h"
#include "platform/ui/twips.h"
#include "qtapp.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qv::ui;

namespace {

// Reads one column from top to bottom in the current display order, so the result shows what a
// sort did.
QStringList texts(const ListView& lv, int column)
{
    QStringList out;
    for (const ListRow* r : lv.rows())
        out.append(r->text(column));
    return out;
}

// Names rows by key in the order given, which tells rows apart even where their texts are equal.
QStringList keys(const QList<ListRow*>& rows)
{
    QStringList out;
    for (const ListRow* r : rows)
        out.append(r->key());
    return out;
}

// Empty parts are kept, so an empty string gives a list with one empty entry, not an empty list.
QStringList split(const char* s) { return QString::fromUtf8(s).split(u'|'); }

}  // namespace

TEST(ListView, KeyedRowsAreUniqueFindableAndRemovable)
{
    ListView lv;
    lv.addColumn(QStringLiteral("Name"));
    ListRow* a = lv.addRow(QStringLiteral("a"), QStringLiteral("Alpha"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(lv.addRow(QStringLiteral("b"), QStringLiteral("Beta")), nullptr);
    EXPECT_EQ(lv.addRow(QStringLiteral("a"), QStringLiteral("again")), nullptr);   // key taken
    // Keys are compared with case, so "A" is free although "a" is taken.
    EXPECT_NE(lv.addRow(QStringLiteral("A"), QStringLiteral("other case")), nullptr);
    // Rows without a key are allowed, any number of them, and are not findable.
    EXPECT_NE(lv.addRow(QString(), QStringLiteral("anon1")), nullptr);
    EXPECT_NE(lv.addRow(QString(), QStringLiteral("anon2")), nullptr);
    EXPECT_EQ(lv.row(QString()), nullptr);

    // a, b, A and the two rows without a key; the refused second "a" must leave no row behind.
    EXPECT_EQ(lv.rowCount(), 5);
    EXPECT_EQ(lv.row(QStringLiteral("a")), a);
    EXPECT_EQ(lv.rowIndex(QStringLiteral("b")), 1);
    EXPECT_EQ(lv.rowAt(0), a);
    EXPECT_EQ(lv.rowIndex(QStringLiteral("missing")), -1);

    EXPECT_TRUE(lv.removeRow(QStringLiteral("a")));
    EXPECT_FALSE(lv.removeRow(QStringLiteral("a")));
    EXPECT_EQ(lv.row(QStringLiteral("a")), nullptr);
    // Indexes follow the display, so b moves up from 1 to 0 once a is gone.
    EXPECT_EQ(lv.rowIndex(QStringLiteral("b")), 0);
    // A freed key can be used again; deleting a row directly frees its key too.
    ListRow* again = lv.addRow(QStringLiteral("a"), QStringLiteral("Alpha 2"));
    ASSERT_NE(again, nullptr);
    // The list has to notice a row destroyed behind its back, or its key lookup would return a
    // dangling pointer.
    delete again;
    EXPECT_EQ(lv.row(QStringLiteral("a")), nullptr);
    EXPECT_EQ(lv.rowCount(), 4);

    lv.clearRows();
    EXPECT_EQ(lv.rowCount(), 0);
    EXPECT_EQ(lv.row(QStringLiteral("b")), nullptr);
    EXPECT_NE(lv.addRow(QStringLiteral("b"), QStringLiteral("Beta")), nullptr);
}

TEST(ListView, RowsCarryTextSubItemsTagsAndCellTags)
{
    ListView lv;
    for (const char* h : {"Name", "Size", "Date"})
        lv.addColumn(QString::fromLatin1(h));
    ListRow* r = lv.addRow(QStringLiteral("k"), QStringLiteral("file.txt"), {QStringLiteral("12"), QStringLiteral("1/2/2020")});
    EXPECT_EQ(r->text(0), QStringLiteral("file.txt"));
    // subItems() leaves out column 0, so its entry 1 is column 2, the one changed below.
    EXPECT_EQ(r->subItems(), QStringList({QStringLiteral("12"), QStringLiteral("1/2/2020")}));
    r->setText(2, QStringLiteral("1/3/2020"));
    EXPECT_EQ(r->subItems().value(1), QStringLiteral("1/3/2020"));

    EXPECT_TRUE(r->tag().isEmpty());
    r->setTag(QStringLiteral("G|group 1"));
    r->setCellTag(2, QStringLiteral("cell two"));
    EXPECT_EQ(r->tag(), QStringLiteral("G|group 1"));
    EXPECT_EQ(r->cellTag(2), QStringLiteral("cell two"));
    EXPECT_TRUE(r->cellTag(1).isEmpty());
    // There are three columns; asking for a cell tag beyond them gives an empty one instead of
    // failing.
    EXPECT_TRUE(r->cellTag(7).isEmpty());
}

TEST(ListView, TypedSortOrdersByValue)
{
    // Cells that don't parse as their type come before all that do: "abc" before -5, "n/a" before
    // the dates, "server1" before the addresses. "1,000" counts as 1000 and so follows 100. A date
    // without a time counts as the start of its day, so 12/31/2019 precedes 08:00:00 on that day,
    // and 7:59:59 PM follows it.
    const struct {
        const char* name;
        SortType type;
        const char* cells;      // insertion order, "|" separated
        const char* ascending;  // expected order
    } cases[] = {
        {"numbers", SortType::Number, "10|9|100|abc|-5|1,000|2.5", "abc|-5|2.5|9|10|100|1,000"},
        {"dates", SortType::Date, "1/2/2020|12/31/2019|n/a|2019-12-31 08:00:00|12/31/2019 7:59:59 PM",
         "n/a|12/31/2019|2019-12-31 08:00:00|12/31/2019 7:59:59 PM|1/2/2020"},
        {"times", SortType::Time, "1:00:00.000|0:01:00.000|0:00:59.999|10:00.500", "0:00:59.999|0:01:00.000|10:00.500|1:00:00.000"},
        {"hex", SortType::Hex, "&hFF|0x100|1F", "1F|&hFF|0x100"},
        {"addresses", SortType::IPAddress, "10.0.0.10|10.0.0.9|192.168.1.1|server1|9.255.255.255",
         "server1|9.255.255.255|10.0.0.9|10.0.0.10|192.168.1.1"},
        {"text ignores case", SortType::Text, "banana|Apple|cherry|apple2|Banana0", "Apple|apple2|banana|Banana0|cherry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListView lv;
        lv.addColumn(QStringLiteral("Row"));
        lv.addColumn(QStringLiteral("Value"));
        lv.setColumnSortType(1, c.type);
        // The counter keeps the keys unique; a repeated key would be refused and its cell lost.
        int n = 0;
        for (const QString& cell : split(c.cells))
            lv.addRow(QStringLiteral("r%1").arg(n++), QStringLiteral("row"), {cell});
        lv.sortBy(1, Qt::AscendingOrder);
        EXPECT_EQ(texts(lv, 1), split(c.ascending));
        // Changing the order alone re-sorts by the same column.
        lv.setSortOrder(Qt::DescendingOrder);
        QStringList descending = split(c.ascending);
        // A plain reversal is the right expectation because no two cells in a case compare equal;
        // ties would make it depend on how the sort treats them.
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(texts(lv, 1), descending);
    }
}

TEST(ListView, SortTypeComesFromTheColumnTag)
{
    ListView lv;
    // The tag doubles as the sort type and its case is ignored: "number" here works as "NUMBER"
    // does in other tests.
    lv.addColumn(QStringLiteral("Count"), 1440, Qt::AlignRight, QStringLiteral("number"));
    EXPECT_EQ(lv.columnSortType(0), SortType::Number);
    EXPECT_EQ(lv.columnTag(0), QStringLiteral("number"));
    for (const char* v : {"10", "9", "100"})
        lv.addRow(QString(), QString::fromLatin1(v));
    lv.sortBy(0, Qt::AscendingOrder);
    EXPECT_EQ(texts(lv, 0), split("9|10|100"));
    // Re-tagging the sort column as text re-sorts as text.
    lv.setColumnTag(0, QString());
    // As text "10" is a prefix of "100", and both come before "9" because '1' is less than '9'.
    EXPECT_EQ(texts(lv, 0), split("10|100|9"));
}

TEST(ListView, SortedListKeepsAddedAndEditedRowsInPlace)
{
    ListView lv;
    lv.addColumn(QStringLiteral("Name"));
    lv.addColumn(QStringLiteral("Sessions"), 1440, Qt::AlignRight, QStringLiteral("NUMBER"));
    lv.addRow(QStringLiteral("a"), QStringLiteral("A"), {QStringLiteral("5")});
    lv.addRow(QStringLiteral("b"), QStringLiteral("B"), {QStringLiteral("50")});
    lv.sortBy(1, Qt::AscendingOrder);

    // The caller often fills the sort column after adding the row.
    ListRow* c = lv.addRow(QStringLiteral("c"), QStringLiteral("C"));
    // c enters with an empty cell and moves only when 7 is set, to between 5 and 50. The pointer
    // from addRow stays usable across such moves.
    c->setText(1, QStringLiteral("7"));
    EXPECT_EQ(keys(lv.rows()), split("a|c|b"));

    // Raising a from 5 to 60 takes it past 7 and 50, from the first place to the last.
    lv.row(QStringLiteral("a"))->setText(1, QStringLiteral("60"));
    EXPECT_EQ(lv.rowIndex(QStringLiteral("a")), 2);
    EXPECT_EQ(keys(lv.rows()), split("c|b|a"));
    // Sorting does not touch what the cells show.
    EXPECT_EQ(texts(lv, 1), split("7|50|60"));
    EXPECT_EQ(texts(lv, 0), split("C|B|A"));

    // With sorting off, rows stay where they are put.
    lv.setSorted(false);
    lv.addRow(QStringLiteral("d"), QStringLiteral("D"), {QStringLiteral("1")});
    // d holds 1 and would come first by number, yet it stays at the end.
    EXPECT_EQ(keys(lv.rows()), split("c|b|a|d"));

    // Back and forth between columns, with an edit made while the other column is the key.
    lv.sortBy(0, Qt::AscendingOrder);
    // sortBy also turns sorting back on after setSorted(false).
    EXPECT_EQ(keys(lv.rows()), split("a|b|c|d"));
    // The list is sorted by name now, so this edit moves nothing; the next sort must still see 55
    // and not a remembered 1, giving 7, 50, 55, 60.
    lv.row(QStringLiteral("d"))->setText(1, QStringLiteral("55"));
    lv.sortBy(1, Qt::AscendingOrder);
    EXPECT_EQ(keys(lv.rows()), split("c|b|d|a"));
    lv.sortBy(0, Qt::DescendingOrder);
    EXPECT_EQ(keys(lv.rows()), split("d|c|b|a"));
}

TEST(ListView, RowsAddedTogetherEnterTheListAtTheEnd)
{
    ListView lv;
    lv.addColumn(QStringLiteral("Name"));
    lv.addColumn(QStringLiteral("Sessions"), 1440, Qt::AlignRight, QStringLiteral("NUMBER"));
    lv.addRow(QStringLiteral("a"), QStringLiteral("A"), {QStringLiteral("5")});
    lv.sortBy(1, Qt::AscendingOrder);

    // From here to endRows new rows wait outside the list. They can already be found by key,
    // changed and removed, and they hold their keys against duplicates, but rowCount and the
    // display don't include them.
    lv.beginRows();
    ListRow* c = lv.addRow(QStringLiteral("c"), QStringLiteral("C"), {QStringLiteral("50")});
    ASSERT_NE(c, nullptr);
    c->setCellForeColor(1, Qt::red);
    EXPECT_EQ(lv.addRow(QStringLiteral("a"), QStringLiteral("again")), nullptr);   // key taken
    EXPECT_EQ(lv.addRow(QStringLiteral("c"), QStringLiteral("again")), nullptr);   // key of a waiting row
    EXPECT_EQ(lv.row(QStringLiteral("c")), c);
    lv.addRow(QStringLiteral("gone"), QStringLiteral("G"), {QStringLiteral("1")});
    EXPECT_TRUE(lv.removeRow(QStringLiteral("gone")));   // a waiting row may go again
    lv.addRow(QStringLiteral("b"), QStringLiteral("B"), {QStringLiteral("7")});
    // Only a is in the list; c and b are waiting.
    EXPECT_EQ(lv.rowCount(), 1);
    lv.endRows();

    // Entering the list sorts the batch with the old row: 5, 7, 50.
    EXPECT_EQ(keys(lv.rows()), split("a|b|c"));   // in the list, and sorted
    EXPECT_EQ(lv.rowIndex(c), 2);
    EXPECT_EQ(c->cellForeColor(1), QColor(Qt::red));
    EXPECT_EQ(lv.row(QStringLiteral("gone")), nullptr);

    // Rows still waiting when the list is cleared go with it; the next rows come in at once again.
    lv.beginRows();
    lv.addRow(QStringLiteral("d"), QStringLiteral("D"));
    // Clearing must drop the waiting rows as well, or endRows would bring d into a list just
    // emptied.
    lv.clearRows();
    lv.endRows();
    EXPECT_EQ(lv.rowCount(), 0);
    EXPECT_EQ(lv.row(QStringLiteral("d")), nullptr);
    lv.addRow(QStringLiteral("e"), QStringLiteral("E"));
    EXPECT_EQ(lv.rowCount(), 1);
}

TEST(ListView, SortKeepsTheSelection)
{
    ListView lv;
    lv.addColumn(QStringLiteral("Name"));
    lv.setMultiSelect(true);
    for (const char* k : {"c", "a", "d", "b"})
        lv.addRow(QString::fromLatin1(k), QString::fromLatin1(k));
    lv.setRowSelected(lv.row(QStringLiteral("d")), true);
    lv.setRowSelected(lv.row(QStringLiteral("a")), true);
    // d goes from index 2 to 0 and a from 1 to 3. The selection has to belong to the rows, since
    // one kept by position would now name others.
    lv.sortBy(0, Qt::DescendingOrder);
    EXPECT_EQ(keys(lv.selectedRows()), split("d|a"));
    EXPECT_EQ(lv.selectedCount(), 2);
}

TEST(ListView, SelectionSingleAndMulti)
{
    ListView lv;
    lv.addColumn(QStringLiteral("Name"));
    for (const char* k : {"a", "b", "c"})
        lv.addRow(QString::fromLatin1(k), QString::fromLatin1(k));
    EXPECT_FALSE(lv.multiSelect());
    lv.setCurrentRow(lv.row(QStringLiteral("b")));
    // In single selection, making c current also deselects b.
    lv.setCurrentRow(lv.row(QStringLiteral("c")));
    EXPECT_EQ(keys(lv.selectedRows()), split("c"));
    EXPECT_EQ(lv.currentRow(), lv.row(QStringLiteral("c")));

    lv.setMultiSelect(true);
    lv.setRowSelected(lv.row(QStringLiteral("a")), true);
    // c was selected before the mode changed and is still selected, so switching to multi-select
    // keeps the selection.
    EXPECT_EQ(keys(lv.selectedRows()), split("a|c"));   // display order, not selection order
    lv.setRowSelected(lv.row(QStringLiteral("c")), false);
    EXPECT_EQ(lv.selectedCount(), 1);
    lv.clearSelectedRows();
    EXPECT_EQ(lv.selectedCount(), 0);
}

TEST(ListView, CheckBoxesReportOnlyTheUsersToggles)
{
    ListView lv;
    lv.addColumn(QStringLiteral("Name"));
    ListRow* before = lv.addRow(QStringLiteral("a"), QStringLiteral("a"));
    EXPECT_FALSE(before->data(0, Qt::CheckStateRole).isValid());   // no box yet
    // Gives the rows already present an unchecked box, and rows added later get one too.
    lv.setCheckBoxes(true);
    ListRow* after = lv.addRow(QStringLiteral("b"), QStringLiteral("b"));
    EXPECT_EQ(before->data(0, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(after->data(0, Qt::CheckStateRole).toInt(), Qt::Unchecked);

    QSignalSpy spy(&lv, &ListView::rowChecked);
    // Code that fills the list can set boxes without triggering the handlers meant for the user's
    // clicks.
    after->setChecked(true);   // by code: no signal
    EXPECT_TRUE(after->isChecked());
    EXPECT_EQ(spy.count(), 0);
    // A click goes through the model, as the view does it.
    lv.model()->setData(lv.model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<ListRow*>(), before);
    EXPECT_TRUE(spy[0][1].toBool());
    EXPECT_EQ(keys(lv.checkedRows()), split("a|b"));

    lv.setCheckBoxes(false);
    // Switching the boxes off removes the check state altogether, even from a row that was
    // checked, so no box is drawn.
    EXPECT_FALSE(before->data(0, Qt::CheckStateRole).isValid());
}

TEST(ListView, ColoursAndBoldPerRowAndPerCell)
{
    ListView lv;
    for (int i = 0; i < 3; ++i)
        lv.addColumn(QStringLiteral("c%1").arg(i));
    ListRow* r = lv.addRow(QStringLiteral("k"), QStringLiteral("x"), {QStringLiteral("y"), QStringLiteral("z")});
    const QColor blue(0x00, 0x62, 0xC8);
    // An invalid colour means that neither the cell nor its row has one set.
    EXPECT_FALSE(r->cellForeColor(0).isValid());
    r->setForeColor(blue);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(r->cellForeColor(c), blue) << c;
    // A cell's own colour wins over the row's, and its neighbours keep the row's.
    r->setCellForeColor(1, Qt::red);
    EXPECT_EQ(r->cellForeColor(1), QColor(Qt::red));
    EXPECT_EQ(r->cellForeColor(2), blue);

    r->setBold(true);
    // Not bold is a setting of its own: it has to override the bold row, so it can't be treated
    // like a cell that was never set.
    r->setCellBold(2, false);
    EXPECT_TRUE(r->cellBold(0));
    EXPECT_TRUE(r->cellBold(1));
    EXPECT_FALSE(r->cellBold(2));
}

TEST(ListView, ColumnsWidthInTwipsPositionAlignmentAndText)
{
    ListView lv;
    // A twip is 1/1440 inch, so a pixel at 96 dpi is 15 twips and 2400 twips are 160 pixels.
    ASSERT_DOUBLE_EQ(logicalDpiX(&lv), 96.0);   // the widths below are whole pixels at 96 dpi
    EXPECT_EQ(lv.addColumn(QStringLiteral("Name"), 2400), 0);
    EXPECT_EQ(lv.addColumn(QStringLiteral("Size"), 1440, Qt::AlignRight, QStringLiteral("NUMBER")), 1);
    EXPECT_EQ(lv.addColumn(QStringLiteral("Date"), 1500, Qt::AlignHCenter, QStringLiteral("DATE")), 2);
    EXPECT_EQ(lv.columnCount(), 3);

    EXPECT_EQ(lv.columnWidth(0), 160);
    EXPECT_DOUBLE_EQ(lv.columnWidthTwips(0), 2400);
    EXPECT_DOUBLE_EQ(lv.columnWidthTwips(2), 1500);
    lv.setColumnWidthTwips(1, 3000);
    EXPECT_EQ(lv.columnWidth(1), 200);
    EXPECT_DOUBLE_EQ(lv.columnWidthTwips(1), 3000);
    // A width between pixels comes back as the nearest whole pixel.
    lv.setColumnWidthTwips(1, 1000);
    // 1000 / 15 = 66.67, rounded to 67 pixels, which read back as 1005 twips.
    EXPECT_DOUBLE_EQ(lv.columnWidthTwips(1), 67 * 15);
    // Narrow and hidden columns keep their width.
    for (double twips : {150.0, 0.0}) {
        lv.setColumnWidthTwips(1, twips);
        EXPECT_DOUBLE_EQ(lv.columnWidthTwips(1), twips);
    }

    // Display order: move "Date" to the front, as a stored ColumnPosition would.
    lv.setColumnPosition(2, 0);
    // The display order is now Date, Name, Size, while the column indexes stay as they were
    // assigned.
    EXPECT_EQ(lv.columnPosition(2), 0);
    EXPECT_EQ(lv.columnPosition(0), 1);
    EXPECT_EQ(lv.columnPosition(1), 2);
    // A user's drag is read back the same way.
    lv.header()->moveSection(2, 0);   // "Size" (now last) to the front
    // moveSection takes display positions, not column indexes. Position 2 held Size, so the order
    // becomes Size, Date, Name.
    EXPECT_EQ(lv.columnPosition(1), 0);
    EXPECT_EQ(lv.columnPosition(2), 1);
    lv.setColumnPosition(0, 7);   // out of range: ignored
    EXPECT_EQ(lv.columnPosition(0), 2);

    EXPECT_EQ(lv.columnAlignment(1), Qt::AlignRight);
    ListRow* r = lv.addRow(QStringLiteral("k"), QStringLiteral("a"), {QStringLiteral("1"), QStringLiteral("1/1/2020")});
    // Tested as a bit because the value may carry a vertical alignment as well.
    EXPECT_TRUE(r->data(1, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    lv.setColumnAlignment(1, Qt::AlignLeft);
    // The row existed before the change, so a column's alignment reaches its present cells too.
    EXPECT_TRUE(r->data(1, Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);

    lv.setColumnText(0, QStringLiteral("Name*"));
    EXPECT_EQ(lv.columnText(0), QStringLiteral("Name*"));
    EXPECT_EQ(lv.columnTag(2), QStringLiteral("DATE"));

    lv.clearColumns();
    EXPECT_EQ(lv.columnCount(), 0);
    EXPECT_EQ(lv.addColumn(QStringLiteral("Only"), 4935), 0);
    EXPECT_EQ(lv.columnSortType(0), SortType::Text);
    // Column 0 was displayed at position 2 before; clearing the columns must forget the old order
    // too.
    EXPECT_EQ(lv.columnPosition(0), 0);
}

TEST(ListView, ColumnClickIsReportedWithoutSorting)
{
    ListView lv;
    lv.addColumn(QStringLiteral("Name"));
    lv.addColumn(QStringLiteral("Other"));
    lv.addRow(QStringLiteral("b"), QStringLiteral("b"));
    lv.addRow(QStringLiteral("a"), QStringLiteral("a"));
    QSignalSpy spy(&lv, &ListView::columnClicked);
    // Sends the signal a click on the header would cause. The list passes it on with the column
    // index and leaves the sorting to whoever listens, so b stays before a.
    emit lv.header()->sectionClicked(1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 1);
    EXPECT_EQ(keys(lv.rows()), split("b|a"));
}
