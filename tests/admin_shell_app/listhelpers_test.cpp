// Column widths and positions in the INI file, the sort setting, the sort mark and the typed sort.

#include "fixture.h"

#include "admin/core/globals.h"
#include "admin/core/listsettings.h"
#include "admin/core/ui/listhelpers.h"
#include "platform/ini/profile.h"
#include "platform/ui/listview.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace qv::admin::test {
namespace {

// The setting reads as column~order. Without a tilde, or with nothing after it, the order is 0.
// Empty text means column 1, but a column that is no number gives 0, so "x~1" is column 0 with
// order 1. Blanks around either part are ignored.
TEST(SortSetting, ParsedAsColumnAndOrder)
{
    struct Case { QString text; int column; int order; };
    const Case cases[] = {
        {"", 1, 0}, {"3", 3, 0}, {"2~1", 2, 1}, {"0~0", 0, 0}, {"4~", 4, 0}, {" 5 ~ 1", 5, 1}, {"x~1", 0, 1},
    };
    for (const Case& c : cases) {
        const SortSetting s = parseSortSetting(c.text);
        EXPECT_EQ(s.column, c.column) << c.text.toStdString();
        EXPECT_EQ(s.order, c.order) << c.text.toStdString();
    }
}

TEST(ColumnKeys, SectionAndKeys)
{
    EXPECT_EQ(listSection(QStringLiteral("lvConnections")), QStringLiteral("View_Connections"));
    EXPECT_EQ(listSection(QStringLiteral("lvServers")), QStringLiteral("View_Servers"));
    EXPECT_EQ(columnWidthKey(3), QStringLiteral("ColumnWidth3"));
    EXPECT_EQ(columnPositionKey(1), QStringLiteral("ColumnPosition1"));
    // The name has to match as a whole: lvConnectionsX begins like a list that keeps its positions
    // and is still refused.
    for (const char* name : {"lvConnections", "lvManagedDevices", "lvUsageStats", "lvUsageUserID"})
        EXPECT_TRUE(listKeepsPositions(QString::fromLatin1(name))) << name;
    for (const char* name : {"lvServers", "lvUsers", "lvConnectionsX", "Usage"})
        EXPECT_FALSE(listKeepsPositions(QString::fromLatin1(name))) << name;
}

// Halves go to the even neighbour, so 1440.5 counts as 1440 while 1441.5 counts as 1442. Rounding
// halves up would turn the first case into a difference, 1440 against 1441.
TEST(ColumnKeys, WidthsCompareRoundedToEven)
{
    EXPECT_FALSE(widthNeedsSaving(1440, 1440.5));   // both round to 1440
    EXPECT_TRUE(widthNeedsSaving(1441, 1440.5));
    EXPECT_TRUE(widthNeedsSaving(1441.5, 1441));    // 1442 against 1441
    EXPECT_FALSE(widthNeedsSaving(0, 0));
}

// The result is decimal text, which lets 23 digits come out exact although 2^92 - 1 fits no 64-bit
// integer; 24 digits give "0". Prefixes are dropped one after the other, so "&H0x10" is 16. In
// "1G" the G still takes a place: 1 * 16 + 0 = 16.
TEST(ValueConversions, Hex2Dec)
{
    const std::pair<QString, QString> cases[] = {
        {"&hFF", "255"}, {"0x100", "256"}, {"1F", "31"}, {"&H0x10", "16"}, {"", "0"}, {"zz", "0"},
        {"1G", "16"},   // a character that is no hex digit counts as 0
        {QString(23, QLatin1Char('F')), "4951760157141521099596496895"},   // 2^92 - 1, exact
        {QString(24, QLatin1Char('1')), "0"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Hex2Dec(text), expected) << text.toStdString();
}

// Parts are weighed from the right, each 60 times the one after it: 2 * 3600 + 0.5 = 7200.5. That
// holds for a fourth part too, so "1:0:0:0.000" is 60 * 60 * 60 = 216000 seconds and not the 86400
// of a day.
TEST(ValueConversions, Time2Dec)
{
    EXPECT_DOUBLE_EQ(Time2Dec(QStringLiteral("0:00:59.999")), 59.999);
    EXPECT_DOUBLE_EQ(Time2Dec(QStringLiteral("0:01:00.000")), 60.0);
    EXPECT_DOUBLE_EQ(Time2Dec(QStringLiteral("2:00:00.500")), 7200.5);
    EXPECT_DOUBLE_EQ(Time2Dec(QStringLiteral("1:0:0:0.000")), 216000.0);
    EXPECT_DOUBLE_EQ(Time2Dec(QStringLiteral("9:1:0:0:0.000")), 216000.0);   // a fifth part is ignored
}

// --- over a list view ------------------------------------------------------------------------

class ListHelpers : public ShellFixture {
protected:
    // The base set-up has to run first, because the data folder is placed inside its temporary
    // folder. The object name matters as well: the helpers derive the INI section from it, here
    // View_Connections.
    void SetUp() override
    {
        ShellFixture::SetUp();
        dataPath = tmp_.path() + QStringLiteral("/data");
        writeFile(dataPath + QStringLiteral("/QUORVANTISADMIN.INI"), QStringLiteral("[SYSTEM]\n"));
        list = std::make_unique<ui::ListView>();
        list->setObjectName(QStringLiteral("lvConnections"));
    }
    QString ini() const { return dataPath + QStringLiteral("/QUORVANTISADMIN.INI"); }
    // The cells of column c, counted from 0, in the order rows() gives them; the sort test
    // compares this order.
    QStringList column(int c) const
    {
        QStringList out;
        for (ui::ListRow* r : list->rows())
            out << r->text(c);
        return out;
    }
    // Made anew for each test and without a parent, so the fixture alone deletes it.
    std::unique_ptr<ui::ListView> list;
};

TEST_F(ListHelpers, GetColumnWidthDefaultsAndFillsTheName)
{
    list->addColumn(QStringLiteral("A"), 1000);
    QString name;
    // Nothing is stored yet, so the default passed in comes back. The last argument is an output
    // and receives the list's object name.
    EXPECT_DOUBLE_EQ(Listview_GetColumnWidth(list.get(), 1, 1234, name), 1234);
    EXPECT_EQ(name, QStringLiteral("lvConnections"));
    ini::writeString(ini(), QStringLiteral("View_Connections"), QStringLiteral("ColumnWidth1"), QStringLiteral("2000"));
    // The default stands in for a missing key only. Once the key holds text, even text that is no
    // number, the result no longer falls back to 1234.
    ini::writeString(ini(), QStringLiteral("View_Connections"), QStringLiteral("ColumnWidth2"), QStringLiteral("wide"));
    EXPECT_DOUBLE_EQ(Listview_GetColumnWidth(list.get(), 1, 1234, name), 2000);
    EXPECT_DOUBLE_EQ(Listview_GetColumnWidth(list.get(), 2, 1234, name), 0);
}

TEST_F(ListHelpers, SaveWritesChangedWidthsAndPositionsOfListsThatKeepThem)
{
    list->addColumn(QStringLiteral("A"), 1500);
    list->addColumn(QStringLiteral("B"), 900);
    // The call counts columns and places from 0, while the INI file counts both from 1: A, moved
    // to the second place, is stored as ColumnPosition1=2 and B as ColumnPosition2=1.
    list->setColumnPosition(1, 0);   // B shown first
    Listview_SaveColumnWidths(list.get(), QString());
    const QString s = QStringLiteral("View_Connections");
    const QString w1 = ini::getString(ini(), s, QStringLiteral("ColumnWidth1"));
    const QString w2 = ini::getString(ini(), s, QStringLiteral("ColumnWidth2"));
    // At 96 dpi a pixel is 1440 / 96 = 15 twips, so the tolerance allows for one pixel of
    // rounding.
    EXPECT_NEAR(w1.toDouble(), 1500, 15);
    EXPECT_NEAR(w2.toDouble(), 900, 15);
    EXPECT_EQ(ini::getString(ini(), s, QStringLiteral("ColumnPosition1")), QStringLiteral("2"));
    EXPECT_EQ(ini::getString(ini(), s, QStringLiteral("ColumnPosition2")), QStringLiteral("1"));

    // A list that keeps no positions writes widths only; a width equal after rounding stays.
    ui::ListView servers;
    servers.setObjectName(QStringLiteral("lvServers"));
    servers.addColumn(QStringLiteral("A"), 1500);
    // Read back instead of taken as 1500, since the view may have fitted the width to whole
    // pixels. The comparison below needs the width it really has.
    const double current = servers.columnWidthTwips(0);
    ini::writeString(ini(), QStringLiteral("View_Servers"), QStringLiteral("ColumnWidth1"),
                     QString::number(current + 0.4, 'f', 1));
    Listview_SaveColumnWidths(&servers, QString());
    // The stored text keeps its fraction, which shows that the key was not rewritten; a save would
    // have replaced it with the current width.
    EXPECT_EQ(ini::getString(ini(), QStringLiteral("View_Servers"), QStringLiteral("ColumnWidth1")),
              QString::number(current + 0.4, 'f', 1));
    EXPECT_TRUE(ini::getString(ini(), QStringLiteral("View_Servers"), QStringLiteral("ColumnPosition1")).isEmpty());
    // 150 twips are ten pixels at 96 dpi, far more than rounding can hide, so this time the width
    // is written.
    servers.setColumnWidthTwips(0, current + 150);
    Listview_SaveColumnWidths(&servers, QString());
    EXPECT_NEAR(ini::getString(ini(), QStringLiteral("View_Servers"), QStringLiteral("ColumnWidth1")).toDouble(),
                current + 150, 15);
}

TEST_F(ListHelpers, SortSettingMarksOneHeader)
{
    // Port already carries the mark, as if it had been sorted by before; setting the same column
    // again must not add another.
    for (const char* h : {"Name", "Port*", "Build", "Serial"})
        list->addColumn(QString::fromLatin1(h));
    // The column in the setting is an index from 0, so the default column 1 is the second header,
    // Port, and not Name.
    ListView_SetSortAndOrder(list.get(), QString());
    EXPECT_EQ(list->sortKey(), 1);
    EXPECT_EQ(list->sortOrder(), Qt::AscendingOrder);
    EXPECT_TRUE(list->sorted());
    EXPECT_EQ(list->columnText(1), QStringLiteral("Port*"));   // no second star

    // The mark moves: Port loses its star before Build, index 2, shows one. An order of 1 means
    // descending.
    ListView_SetSortAndOrder(list.get(), QStringLiteral("2~1"));
    EXPECT_EQ(list->sortKey(), 2);
    EXPECT_EQ(list->sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(list->columnText(1), QStringLiteral("Port"));
    EXPECT_EQ(list->columnText(2), QStringLiteral("Build*"));
    EXPECT_EQ(list->columnText(0), QStringLiteral("Name"));

    ListView_SetSortAndOrder(list.get(), QStringLiteral("3"));
    EXPECT_EQ(list->sortKey(), 3);
    EXPECT_EQ(list->sortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(list->columnText(3), QStringLiteral("Serial*"));
}

TEST_F(ListHelpers, TypedSortOrdersByValueAndKeepsCellsAndTags)
{
    // The tag goes to addColumn and decides how the cells compare. As plain text "100" would come
    // before "9" and "&hFF" before "1F"; by value it is 9 before 100 and 31 before 255. A cell
    // that is no date sorts before the dates, and the untagged case ignores upper and lower case,
    // which puts "C" last.
    struct Case {
        const char* tag;
        QStringList cells;
        QStringList ascending;
    };
    const Case cases[] = {
        {"DATE", {"1/2/2020", "12/31/2019", "n/a"}, {"n/a", "12/31/2019", "1/2/2020"}},
        {"HEX", {"0x100", "&hFF", "1F"}, {"1F", "&hFF", "0x100"}},
        {"TIME", {"0:01:00.000", "0:00:59.999", "0:00:05.000"}, {"0:00:05.000", "0:00:59.999", "0:01:00.000"}},
        {"number", {"100", "9", "-3"}, {"-3", "9", "100"}},
        {"", {"b", "C", "a"}, {"a", "b", "C"}},
    };
    for (const Case& c : cases) {
        list->clearRows();
        list->clearColumns();
        list->addColumn(QStringLiteral("Key"));
        list->addColumn(QStringLiteral("Value"), 1440, Qt::AlignLeft, QString::fromLatin1(c.tag));
        list->setSortOrder(Qt::DescendingOrder);   // the sort toggles it to ascending
        for (int i = 0; i < c.cells.size(); ++i) {
            // Key and tag carry the same number, so a row can be recognised after sorting.
            ui::ListRow* r = list->addRow(QStringLiteral("k%1").arg(i), QStringLiteral("row%1").arg(i), {c.cells[i]});
            r->setTag(QStringLiteral("tag%1").arg(i));
        }
        // The sort counts columns from 1, unlike column() below: 2 here and 1 there are both
        // Value.
        ListView_SuperSort(list.get(), 2);
        EXPECT_EQ(column(1), c.ascending) << c.tag;
        // The key without its leading k is the row's first index. A tag with another number would
        // mean that cells moved without the rest of their row.
        for (ui::ListRow* r : list->rows())
            EXPECT_EQ(r->tag(), QStringLiteral("tag") + r->key().mid(1)) << c.tag;

        ListView_SuperSort(list.get(), 2);   // toggles
        // Reversing is a valid expectation because no two cells of a case are equal; ties could
        // keep their order.
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(column(1), descending) << c.tag;

        ListView_SuperSort(list.get(), 2, false);   // no toggle
        EXPECT_EQ(column(1), descending) << c.tag;
    }
}

TEST_F(ListHelpers, CountAndRightClickRule)
{
    list->addColumn(QStringLiteral("A"));
    // Tall enough for four rows to leave free space at the bottom, which the last click at y = 290
    // relies on.
    list->resize(300, 300);
    list->setMultiSelect(true);
    for (int i = 0; i < 4; ++i)
        list->addRow(QStringLiteral("k%1").arg(i), QStringLiteral("row%1").arg(i));
    list->setRowSelected(list->rowAt(0), true);
    list->setRowSelected(list->rowAt(2), true);
    EXPECT_EQ(mListview_CountSelections(list.get()), 2);

    // A right click on a selected row keeps the whole selection, so a menu can act on all the
    // selected rows.
    const QPoint onSelected = list->visualItemRect(list->rowAt(2)).center();
    ListView_ProcessRightClick(list.get(), onSelected);
    EXPECT_EQ(mListview_CountSelections(list.get()), 2);

    // On an unselected row the selection is dropped, and the clicked row is not selected by this
    // call either: the count is 0, not 1.
    const QPoint onOther = list->visualItemRect(list->rowAt(1)).center();
    ListView_ProcessRightClick(list.get(), onOther);
    EXPECT_EQ(mListview_CountSelections(list.get()), 0);

    // The step before left nothing selected, so without a new selection the last check would hold
    // even if the click did nothing.
    list->setRowSelected(list->rowAt(3), true);
    ListView_ProcessRightClick(list.get(), QPoint(5, 290));   // empty space
    EXPECT_EQ(mListview_CountSelections(list.get()), 0);
}

// The search starts after the given index and ignores case. From 2 it looks at 3, 0 and 1 and
// finds Beta; from -1 it starts at the top. With the last argument true the whole item has to
// match, so "bet" finds nothing and gives -1.
TEST(ListBoxFind, PrefixExactWrapAndOtherControls)
{
    QListWidget lb;
    lb.addItems({"alpha", "Beta", "betamax", "gamma"});
    QComboBox cb;
    cb.addItems({"alpha", "Beta", "betamax", "gamma"});
    for (QWidget* control : {static_cast<QWidget*>(&lb), static_cast<QWidget*>(&cb)}) {
        EXPECT_EQ(ListBoxFindString(control, QStringLiteral("beta"), -1, false), 1);
        EXPECT_EQ(ListBoxFindString(control, QStringLiteral("beta"), 1, false), 2);    // after start
        EXPECT_EQ(ListBoxFindString(control, QStringLiteral("beta"), 2, false), 1);    // wraps
        EXPECT_EQ(ListBoxFindString(control, QStringLiteral("BETAMAX"), -1, true), 2);
        EXPECT_EQ(ListBoxFindString(control, QStringLiteral("bet"), -1, true), -1);
        EXPECT_EQ(ListBoxFindString(control, QStringLiteral("delta"), -1, false), -1);
    }
    QLineEdit edit;
    // A control that is neither a list box nor a combo box gives 0, not the -1 of a search without
    // a hit.
    EXPECT_EQ(ListBoxFindString(&edit, QStringLiteral("a"), -1, false), 0);
}

} // namespace
} // namespace qv::admin::test
