// The tile designer's rules on the model: the size checks (naming the page), the page list's
// orders, and the tile buttons' dialog, move and drop checks.

#include "admin/tiles/tilechecks.h"

#include <gtest/gtest.h>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

// Builds small tile pages and collections in memory, runs the designer's check and page functions
// on them, and compares the message returned or the page order that results. The helpers feed one
// another: single elements go into a keyed button list, and such lists become the contents of
// numbered pages in a collection. A check that passes returns an unset TileCheck, while a refusal
// carries title, text and icon, so tests look at the result before reading through it. Page
// operations change the collection in place and hand back a separate working page, and several
// tests follow both to see what they share. Each test builds its own data, so the tests can run in
// any order.
clsTileElement button(int row, int col, int height, int width)
{
    clsTileElement b;
    b.elementRow = qint16(row);
    b.elementCol = qint16(col);
    b.elementHeight = qint16(height);
    b.elementWidth = qint16(width);
    // The key comes from the same row and column that buttons() uses when adding, so the element's
    // own key and the one it is stored under agree.
    b.key = colTileElems::keyOf(row, col);
    return b;
}

// Entries are keyed by their top-left cell, so a list passed here needs a different row and column
// for each button. The shared pointer can be assigned straight to a page's pageElements.
std::shared_ptr<colTileElems> buttons(const QList<clsTileElement>& list)
{
    auto c = std::make_shared<colTileElems>();
    for (const auto& b : list)
        c->Add(b, colTileElems::keyOf(b.elementRow, b.elementCol));
    return c;
}

// A collection of pages named by names, numbered 1.. in that order.
clsTileCol collection(const QStringList& names, int rows = 5, int cols = 21)
{
    // The default grid of 5 rows and 21 columns is the one the size messages and limits in the
    // tests are worked out from.
    clsTileCol c;
    c.tileRows = qint16(rows);
    c.tileCols = qint16(cols);
    c.tilePages = std::make_shared<colTilePages>();
    int n = 1;
    // An empty name list skips the loop but leaves tilePages allocated, which gives the
    // "collection without pages" that the collection check has to refuse.
    for (const QString& name : names) {
        // Number and name together make the key, with nothing between them: page 2 named B is
        // stored as "Page 2B". Tests below spell such keys out. Each page also gets a new element
        // list, so filling one page leaves the others empty.
        c.tilePages->Add(qint16(n), name, std::make_shared<colTileElems>(), c.tilePages->freeKey(n, name));
        ++n;
    }
    return c;
}

// Reduces a collection to its page names in the sequence BrioPanels_PagesInOrder returns, so a
// move, drop or delete can be compared with one plain string list.
QStringList order(const clsTileCol& c)
{
    QStringList out;
    for (const auto& p : BrioPanels_PagesInOrder(c))
        out << p->pageName;
    return out;
}

// An unset result becomes a null QString, which Qt compares as equal to an empty one. That lets
// the case tables write "" for "passes" and use one comparison for both outcomes.
QString titleOf(const TileCheck& c)
{
    return c ? c->title : QString();
}

} // namespace

// Page 1's button ends at row 1, column 4, well inside the sizes tried, so a refusal because of a
// button has to come from page 2. This shows that the check looks past the first page and names
// the page at fault.
TEST(TileSizeCheck, RangesPendingChangesAndButtonsOfEveryPage)
{
    clsTileCol c = collection({"Main", "Shipping"});
    c.tilePages->Item(1)->pageElements = buttons({button(1, 1, 1, 4)});
    c.tilePages->Item(2)->pageElements = buttons({button(2, 15, 3, 5)});   // ends at row 4, column 19
    // Rows and columns are held as text because the check receives what was typed and does the
    // number conversion itself.
    struct Case {
        const char* what;
        bool pending;
        const char* rows;
        const char* cols;
        const char* title;   // "" = passes
        const char* text;    // start of the message
    };
    // Two cases settle the order of checks: with changes pending, 28 rows reports the pending
    // changes and not the range. With 3x19 the columns still reach the button's last column, 19,
    // so the message is about rows, as 3 is less than 4. In the last case 19.4 becomes 19, again
    // just enough.
    const QList<Case> cases = {
        {"unchanged", false, "5", "21", "", ""},
        {"largest", false, "27", "132", "", ""},
        {"rows 28", false, "28", "21", "Invalid Tile Rows", "Tile Collection Rows must be between 1 and 27."},
        {"rows 0", false, "0", "21", "Invalid Tile Rows", "Tile Collection Rows must be between 1 and 27."},
        {"columns 133", false, "5", "133", "Invalid Tile Columns", "Tile Collection Columns must be between 1 and 132."},
        {"pending before the range", true, "28", "21", "Changes Pending",
         "Tile Collection Size cannot be altered while the current tile page has pending changes."},
        {"columns below a button of page 2", false, "5", "18", "Invalid Tile Columns",
         "Tile Elements in the Page named 'Shipping' extend beyond 18 columns.\r\n\r\nYou must adjust tile elements "
         "before changing the column size of the collection."},
        {"rows below a button while the columns change", false, "3", "19", "Invalid Tile Rows",
         "Tile Elements in the Page named 'Shipping' extend beyond 3 rows.\r\n\r\nYou must adjust tile elements before "
         "changing the row size of the collection."},
        {"exactly the button's edge", false, "4", "19", "", ""},
        {"leading number, rounded", false, "4.5rows", "19.4", "", ""},
    };
    for (const Case& k : cases) {
        // One collection serves the whole table, so the expected results hold only while the check
        // leaves the collection unchanged.
        const TileCheck r = BrioPanels_CheckSize(c, k.pending, QString::fromLatin1(k.rows), QString::fromLatin1(k.cols));
        EXPECT_EQ(titleOf(r), QString::fromLatin1(k.title)) << k.what;
        // Text and icon exist only on a refusal; reading through an unset result would be
        // undefined, so passing cases stop at the title.
        if (r) {
            EXPECT_EQ(r->text, QString::fromLatin1(k.text)) << k.what;
            EXPECT_EQ(r->icon, ui::Icon::Critical) << k.what;
        }
    }
}

// The page's size is the furthest row and column its buttons reach: 4 + 3 - 1 = 6 rows and 10 + 5
// - 1 = 14 columns, both set here by the second button.
TEST(TileSizeCheck, PastedPageMustFit)
{
    clsTilePage page;
    page.pageElements = buttons({button(1, 1, 1, 3), button(4, 10, 3, 5)});   // reaches row 6, column 14
    struct Case {
        const char* rows;
        const char* cols;
        bool fits;
    };
    // 6x14 is the exact fit; 5x21 is one row short and 6x13 one column short, so each dimension is
    // shown to refuse without help from the other.
    for (const Case& k : QList<Case>{{"5", "21", false}, {"6", "14", true}, {"6", "13", false}, {"27", "132", true}}) {
        const TileCheck r = BrioPanels_CheckPasteSize(page, QString::fromLatin1(k.rows), QString::fromLatin1(k.cols));
        EXPECT_EQ(!r, k.fits) << k.rows << "x" << k.cols;
    }
    // The message gives the page's size first and the collection's second, each as rows x columns.
    const TileCheck r = BrioPanels_CheckPasteSize(page, QStringLiteral("5"), QStringLiteral("21"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, QStringLiteral("The 6x14 page is too large to paste into this 5x21 BrioPanel Collection."));
    EXPECT_EQ(r->title, QStringLiteral("Cannot Paste into this Collection"));
    // With no buttons there is no extent to compare, so such a page fits even a 1x1 collection.
    clsTilePage empty;
    EXPECT_FALSE(BrioPanels_CheckPasteSize(empty, QStringLiteral("1"), QStringLiteral("1")));
}

TEST(TileCollectionCheck, NameThenPages)
{
    // The first call has two faults, an empty name and no pages. Getting the name's title shows
    // that the name is checked first; once a name is given, the missing page is reported.
    clsTileCol none = collection({});
    EXPECT_EQ(titleOf(BrioPanels_CheckCollection(QString(), none)), QStringLiteral("Invalid Name"));
    EXPECT_EQ(BrioPanels_CheckCollection(QStringLiteral("Dock"), none)->text,
              QStringLiteral("You must create at least one page for this BrioPanels Collection."));
    EXPECT_FALSE(BrioPanels_CheckCollection(QStringLiteral("Dock"), collection({"Main"})));

    // Save Changes then takes the settings as the file stores them.
    clsTileCol c = collection({"Main"});
    BrioPanels_TakeSettings(c, QStringLiteral("  Dock Doors "), false, QStringLiteral("Center "), true,
                            QStringLiteral("Bottom"));
    // Outer blanks go from the name but its letter case stays, while the alignment words are
    // trimmed and also lower-cased. The two upscale flags were passed with different values, so a
    // mix-up of horizontal and vertical would show below.
    EXPECT_EQ(c.tileName, QStringLiteral("Dock Doors"));
    EXPECT_EQ(c.tileHAlign, QStringLiteral("center"));
    EXPECT_EQ(c.tileVAlign, QStringLiteral("bottom"));
    EXPECT_FALSE(c.tileHUpscale);
    EXPECT_TRUE(c.tileVUpscale);
}

TEST(TilePages, AddRenameDeleteAndKeysThatNeverCollide)
{
    // The keys start out as "Page 1A", "Page 2B" and "Page 3C"; the steps below depend on them.
    clsTileCol c = collection({"A", "B", "C"});
    EXPECT_TRUE(BrioPanels_PageNameTaken(c, QStringLiteral("B")));
    EXPECT_FALSE(BrioPanels_PageNameTaken(c, QStringLiteral("b")));    // letter case counts
    EXPECT_FALSE(BrioPanels_PageNameTaken(c, QStringLiteral("B ")));   // before trimming

    // Deleting page 2 of 3 renumbers the former page 3 and makes page 1 the working page.
    const auto working = BrioPanels_PageRemove(c, QStringLiteral("Page 2B"));
    EXPECT_EQ(order(c), (QStringList{"A", "C"}));
    // Renumbering changes pageNumber but not the key: the page now numbered 2 is still found under
    // "Page 3C". A key must therefore be looked up, never rebuilt from the current number and
    // name.
    EXPECT_EQ(c.tilePages->Item(QStringLiteral("Page 3C"))->pageNumber, 2);
    EXPECT_EQ(working->pageName, QStringLiteral("A"));
    // Pointers are compared here, not contents. Were the working page the stored object itself,
    // edits would reach the collection before being stored.
    EXPECT_NE(working, c.tilePages->Item(1));   // a copy

    // A page added now is number 3 and named C: "Page 3C" is taken by the former page 3.
    const auto added = BrioPanels_PageAdd(c, QStringLiteral("  C "));
    EXPECT_EQ(added->pageNumber, 3);
    EXPECT_EQ(added->pageName, QStringLiteral("C"));
    EXPECT_EQ(c.tilePages->Count(), 3);
    // The comparison ignores letter case, so a key that differs from the taken one only in case
    // would also count as a collision.
    EXPECT_NE(added->key.compare(QStringLiteral("Page 3C"), Qt::CaseInsensitive), 0);
    // PageAdd accepts a name already in use, hence C twice. Whether a name is free is a separate
    // question, answered by BrioPanels_PageNameTaken.
    EXPECT_EQ(order(c), (QStringList{"A", "C", "C"}));

    // Renaming keeps the key; a blank name changes nothing.
    clsTilePage& w = *added;
    EXPECT_TRUE(BrioPanels_PageRename(c, w, QStringLiteral(" A ")));
    // The rename must reach both objects: the stored page, found here by its unchanged key, and
    // the working page w, read after the refused blank name.
    EXPECT_EQ(c.tilePages->Item(added->key)->pageName, QStringLiteral("A"));
    EXPECT_FALSE(BrioPanels_PageRename(c, w, QStringLiteral("   ")));
    EXPECT_EQ(w.pageName, QStringLiteral("A"));

    // The last page removed leaves an empty working page.
    clsTileCol one = collection({"Only"});
    const auto empty = BrioPanels_PageRemove(one, one.tilePages->keyAt(1));
    // The element list must exist even when the page is empty, since the next line counts through
    // the pointer; the assertion ends the test first if it is null.
    ASSERT_TRUE(empty->pageElements);
    EXPECT_EQ(empty->pageElements->Count(), 0);
    EXPECT_TRUE(empty->key.isEmpty());
}

TEST(TilePages, MoveAndDropOrders)
{
    struct Drop {
        int source;
        int target;
        QStringList order;
    };
    // The moved page is placed before the target and the rest close up, so 1 dropped on 4 ends in
    // third place: 2, 3, 1, 4. Dropping 4 on 2 makes it the second page.
    const QList<Drop> drops = {
        {1, 3, {"2", "1", "3", "4"}},   // onto page 3: just before it
        {4, 2, {"1", "4", "2", "3"}},
        {2, 2, {"1", "2", "3", "4"}},   // its own row
        {2, 0, {"1", "2", "3", "4"}},   // below the last row
        {1, 4, {"2", "3", "1", "4"}},
    };
    for (const Drop& d : drops) {
        // A new collection for each drop keeps one case's renumbering from affecting the next.
        clsTileCol c = collection({"1", "2", "3", "4"});
        BrioPanels_PageDrop(c, d.source, d.target);
        EXPECT_EQ(order(c), d.order) << d.source << "->" << d.target;
    }
    // The names are digits, so a key such as "Page 33" reads as page 3 named 3, not as page
    // thirty-three.
    clsTileCol c = collection({"1", "2", "3"});
    // A move past either end returns false; the order checked further down also shows that these
    // two calls changed nothing.
    EXPECT_FALSE(BrioPanels_PageMove(c, QStringLiteral("Page 11"), -1));
    EXPECT_FALSE(BrioPanels_PageMove(c, QStringLiteral("Page 33"), +1));
    EXPECT_TRUE(BrioPanels_PageMove(c, QStringLiteral("Page 33"), -1));
    EXPECT_EQ(order(c), (QStringList{"1", "3", "2"}));
    EXPECT_TRUE(BrioPanels_PageMove(c, QStringLiteral("Page 11"), +1));
    EXPECT_EQ(order(c), (QStringList{"3", "1", "2"}));
    // After both moves the page has number 1 but still answers to the key it got as number 3.
    EXPECT_EQ(c.tilePages->Item(QStringLiteral("Page 33"))->pageNumber, 1);
}

TEST(TilePages, PendingChangesStoredOrDropped)
{
    clsTileCol c = collection({"Main", "Other"});
    // This points at the collection's own page, so the counts below show directly what PagePending
    // did or did not write back.
    const auto stored = c.tilePages->Item(1);
    stored->pageElements = buttons({button(1, 1, 1, 1)});

    // No: the working page is the stored one again and the stored page keeps its buttons.
    auto working = TilePage_Copy(*stored);
    working->pageElements->Add(button(2, 2, 1, 1), colTileElems::keyOf(2, 2));
    // The last argument is the answer to "store the changes?". The returned page replaces the
    // working page, so the result has to be assigned; the button at 2,2 is gone from it.
    working = BrioPanels_PagePending(c, *working, false);
    EXPECT_EQ(working->pageElements->Count(), 1);
    EXPECT_EQ(stored->pageElements->Count(), 1);

    // Yes: the collection's page gets a copy; later changes to the working page stay out of it.
    working->pageElements->Add(button(3, 3, 1, 1), colTileElems::keyOf(3, 3));
    working = BrioPanels_PagePending(c, *working, true);
    // Two buttons: the original at 1,1 and the one at 3,3. The button at 4,4, added after storing,
    // must not raise this number.
    EXPECT_EQ(stored->pageElements->Count(), 2);
    working->pageElements->Add(button(4, 4, 1, 1), colTileElems::keyOf(4, 4));
    EXPECT_EQ(stored->pageElements->Count(), 2);

    // The page copied keeps its buttons when the working page changes afterwards.
    const auto copied = BrioPanels_PageCopy(*working);
    working->pageElements->Remove(1);
    // Three because the copy was taken when the working page held 1,1, 3,3 and 4,4; removing one
    // afterwards must not touch it.
    EXPECT_EQ(copied->pageElements->Count(), 3);
    EXPECT_TRUE(copied->key.isEmpty());

    // A pasted page gets its own buttons.
    const auto pasted = BrioPanels_PageAdd(c, QStringLiteral("Pasted"), copied.get());
    EXPECT_EQ(pasted->pageElements->Count(), 3);
    // Again a comparison of pointers: with a shared list, editing the pasted page would also
    // change the copied page, and a second paste would differ from the first.
    EXPECT_NE(c.tilePages->Item(pasted->key)->pageElements, copied->pageElements);
}

TEST(TileButtonCheck, DialogFieldsInOrder)
{
    // 5 x 21; a button at row 1, columns 1-4 and one at rows 2-3, columns 10-11.
    const auto page = buttons({button(1, 1, 1, 4), button(2, 10, 2, 2)});
    struct Case {
        const char* what;
        TileButtonFields fields;
        const char* title;   // "" = passes
        const char* text;
    };
    // The fields stand in the order row, column, height, width, transparency, caption, script.
    // Width 2 at column 20 ends at column 21, the last one, so this base case sits right on the
    // limit.
    const TileButtonFields ok{"5", "20", "1", "2", "0", "Go", "[enter]"};
    // Copies the passing fields and lets the case change just what it is about, so any refusal
    // comes from that change.
    auto with = [&ok](auto change) {
        TileButtonFields f = ok;
        change(f);
        return f;
    };
    // The upper limits depend on the position: width up to 21 - 20 + 1 = 2, height up to 5 - 5 + 1
    // = 1. The overlap case covers row 3, columns 9-10, and shares cell 3,10 with the second
    // button. The touching case takes rows 2-5, columns 12-13, right beside that button's last
    // column, 11.
    const QList<Case> cases = {
        {"fits at row 5, column 20", ok, "", ""},
        {"width 3 at column 20", with([](auto& f) { f.width = "3"; }), "Invalid Width", "The Width must be between 1 and 2."},
        {"blank caption", with([](auto& f) { f.caption = "  "; }), "BrioPanel Button Caption",
         "A value for the BrioPanel Button Caption must be entered."},
        {"blank script before a bad row", with([](auto& f) { f.script = " "; f.row = "9"; }), "BrioPanel Button Script",
         "A value for the BrioPanel Button Script must be entered."},
        {"transparency 100", with([](auto& f) { f.transparency = "100"; }), "", ""},
        {"transparency 101", with([](auto& f) { f.transparency = "101"; }), "BrioPanel Button Transparency",
         "Valid values for the BrioPanel Button Transparency are 0 (Opaque) to 100 (Transparent)."},
        {"row 6", with([](auto& f) { f.row = "6"; }), "Invalid Row", "The Row must be between 1 and 5."},
        {"column 22", with([](auto& f) { f.col = "22"; }), "Invalid Column", "The Column must be between 1 and 21."},
        {"height 2 at row 5", with([](auto& f) { f.height = "2"; }), "Invalid Height", "The Height must be between 1 and 1."},
        {"covers one cell of a button", with([](auto& f) { f.row = "3"; f.col = "9"; f.width = "2"; }),
         "Element Overlap Not Allowed", "This element will overlap another element in this BrioPanel Page."},
        {"touches without sharing a cell", with([](auto& f) { f.row = "2"; f.col = "12"; f.height = "4"; }), "", ""},
    };
    for (const Case& k : cases) {
        // The check rewrites the fields it is given, so it works on a copy and the table stays as
        // written.
        TileButtonFields f = k.fields;
        const TileCheck r = BrioPanels_CheckButton(f, 5, 21, *page, nullptr);
        EXPECT_EQ(titleOf(r), QString::fromLatin1(k.title)) << k.what;
        if (r)
            EXPECT_EQ(r->text, QString::fromLatin1(k.text)) << k.what;
    }

    // The numeric fields are rewritten as whole numbers: transparency rounded down, the rest rounded.
    TileButtonFields f{"2.6", "4.4x", "1", "1.5", "12.7", "c", "s"};
    // After rounding, the button covers row 3, columns 4-5, which is free on this page.
    EXPECT_FALSE(BrioPanels_CheckButton(f, 5, 21, *page, nullptr));
    EXPECT_EQ(f.transparency, QStringLiteral("12"));
    EXPECT_EQ(f.row, QStringLiteral("3"));
    EXPECT_EQ(f.col, QStringLiteral("4"));
    EXPECT_EQ(f.width, QStringLiteral("2"));

    // Editing a button in place does not collide with itself, adding the same rectangle does.
    TileButtonFields same{"2", "10", "2", "2", "0", "c", "s"};
    // Keys pad the row to two digits and the column to three, so row 2, column 10 is "Row 02 Col
    // 010".
    const auto edited = page->Item(QStringLiteral("Row 02 Col 010"));
    EXPECT_FALSE(BrioPanels_CheckButton(same, 5, 21, *page, edited.get()));
    // Passing nullptr means a new button, so no element is left out of the overlap search.
    EXPECT_TRUE(BrioPanels_CheckButton(same, 5, 21, *page, nullptr));
}

TEST(TileButtonCheck, MoveAndDrop)
{
    const auto page = buttons({button(1, 1, 1, 4), button(3, 5, 2, 3)});
    const auto& moving = *page->Item(QStringLiteral("Row 03 Col 005"));
    // Only a cell shared with another button refuses the place; its own old place does not.
    EXPECT_FALSE(BrioPanels_CheckMove(3, 6, moving, *page));
    // Moved here the button covers rows 2-3, columns 5-7, directly below and to the right of the
    // other one, which ends at row 1, column 4.
    EXPECT_FALSE(BrioPanels_CheckMove(2, 5, moving, *page));
    // Height 2 and width 3 from 1,4 cover columns 4-6, and cell 1,4 is the last cell of the other
    // button.
    const TileCheck r = BrioPanels_CheckMove(1, 4, moving, *page);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, QStringLiteral("Tile Element Overlap Not Allowed"));
    EXPECT_EQ(r->text, QStringLiteral("This tile element will overlap another tile element in this Tile Collection."));

    // A dropped button that would end beyond the grid is pulled back inside it.
    const clsTileElement wide = button(1, 1, 1, 2);
    const clsTileElement tall = button(1, 1, 3, 1);
    struct Case {
        // A reference, so the button named in a case must outlive the list; wide and tall are
        // declared before it for that reason.
        const clsTileElement& b;
        int row, col;
        TileCell landed;
    };
    // Width 2 at column 21 would end at 22, so it lands at 20. Height 3 at row 4 would end at 6,
    // so it lands at row 3 and ends at 5. The other two already fit and stay put.
    for (const Case& k : QList<Case>{{wide, 1, 21, {1, 20}}, {wide, 5, 20, {5, 20}}, {tall, 4, 21, {3, 21}}, {tall, 1, 1, {1, 1}}}) {
        EXPECT_EQ(BrioPanels_DropCell(k.row, k.col, k.b, 5, 21), k.landed) << k.row << "," << k.col;
    }
}

TEST(TileText, RefusedWhereTyped)
{
    EXPECT_FALSE(BrioPanels_CheckText(QStringLiteral("Name"), QStringLiteral("Dock Ü")));
    const TileCheck codePage = BrioPanels_CheckText(QStringLiteral("Name"), QStringLiteral("Dock \u20ACx\u0141"));
    ASSERT_TRUE(codePage);
    EXPECT_TRUE(codePage->text.contains(QStringLiteral("Name"))) << codePage->text.toStdString();
    EXPECT_TRUE(codePage->text.contains(QChar(0x0141)));
    // A caption may carry symbols beyond the code page, never a character XML cannot hold.
    EXPECT_FALSE(BrioPanels_CheckText(QStringLiteral("Caption"), QString(QChar(0xF015)), true));
    // The third argument lets a caption go beyond the code page, but U+0001 is not allowed in XML
    // 1.0 and stays refused.
    const TileCheck control = BrioPanels_CheckText(QStringLiteral("Caption"), QStringLiteral("a\x01"), true);
    ASSERT_TRUE(control);
    EXPECT_TRUE(control->text.startsWith(QStringLiteral("The Caption cannot hold the character U+0001")))
        << control->text.toStdString();
}
