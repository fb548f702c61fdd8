/*
 * Holds the rules a tile designer applies to a collection in memory: checks that answer a refusal
 * or nothing, and functions that change the page list directly. The page being edited is a working
 * copy, tied to its stored page by key, so button edits reach the collection only once the pending
 * step stores them. Page order lives in the page numbers, not in the container. The functions that
 * add, remove, move or drop pages keep those numbers running from 1 without gaps, and the ordered
 * page list relies on that. Button checks share one rectangle test that counts cells inclusively.
 */
#include "admin/tiles/tilechecks.h"

#include "admin/core/textroutines.h"
#include "platform/xml/dom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::admin {

namespace {

const QString kBreak2 = QStringLiteral("\r\n\r\n");

// A field's leading number rounded to a whole number (half to even), as the checks read it.
int whole(const QString& text)
{
    const double v = std::nearbyint(Val(text));
    // The clamp must come before the cast, since converting a double outside int's range is
    // undefined. A typed 1e12 ends as 2147483647 and then fails the callers' range checks.
    return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

TileRefusal refusal(const QString& text, const char* title, ui::Icon icon = ui::Icon::Exclamation,
                    const char* field = "")
{
    return TileRefusal{text, QString::fromLatin1(title), icon, QString::fromLatin1(field)};
}

// Writes through the shared pointers, so the collection's own pages get the new numbers although
// the list passed in is a temporary one.
void renumber(const QList<std::shared_ptr<clsTilePage>>& ordered)
{
    qint16 n = 1;
    for (const auto& p : ordered)
        p->pageNumber = n++;
}

} // namespace

// --- the collection -----------------------------------------------------------------------------

TileCheck BrioPanels_CheckCollection(const QString& nameField, const clsTileCol& c)
{
    if (nameField.isEmpty())
        return refusal(QStringLiteral("You must enter a BrioPanels Collection Name"), "Invalid Name",
                       ui::Icon::Exclamation, "name");
    if (!c.tilePages || c.tilePages->Count() == 0)
        return refusal(QStringLiteral("You must create at least one page for this BrioPanels Collection."),
                       "BrioPanels Page Required");
    return std::nullopt;
}

void BrioPanels_TakeSettings(clsTileCol& c, const QString& nameField, bool hUpscale, const QString& hAlign,
                             bool vUpscale, const QString& vAlign)
{
    c.tileName = nameField.trimmed();
    c.tileHUpscale = hUpscale;
    c.tileHAlign = hAlign.trimmed().toLower();
    c.tileVUpscale = vUpscale;
    c.tileVAlign = vAlign.trimmed().toLower();
}

// The button test reads the stored pages, which lack the working page's unsaved edits. That is why
// pending changes are refused before anything else is looked at.
TileCheck BrioPanels_CheckSize(const clsTileCol& c, bool pageChanged, const QString& rowsField, const QString& colsField)
{
    const ui::Icon critical = ui::Icon::Critical;
    if (pageChanged)
        return refusal(QStringLiteral("Tile Collection Size cannot be altered while the current tile page has pending "
                                      "changes."),
                       "Changes Pending", critical);
    // Rounding comes before the range test: 27.4 counts as 27 and passes, 27.5 becomes 28 and is
    // refused.
    const int rows = whole(rowsField);
    if (rows < 1 || rows > 27)
        return refusal(QStringLiteral("Tile Collection Rows must be between 1 and 27."), "Invalid Tile Rows", critical,
                       "rows");
    const int cols = whole(colsField);
    if (cols < 1 || cols > 132)
        return refusal(QStringLiteral("Tile Collection Columns must be between 1 and 132."), "Invalid Tile Columns",
                       critical, "cols");
    if (!c.tilePages)
        return std::nullopt;
    for (const auto& page : *c.tilePages) {
        if (!page->pageElements)
            continue;
        const QString named = QStringLiteral("Tile Elements in the Page named '") + page->pageName
                              + QStringLiteral("' extend beyond ");
        for (const auto& b : *page->pageElements) {
            // The last column covered is start plus width minus 1: a button at column 5 with width
            // 3 ends at 7, so 7 columns pass and 6 are refused. The first button found outside
            // ends the check, with columns tested before rows.
            if (b->elementCol + b->elementWidth - 1 > cols)
                return refusal(named + QString::number(cols) + QStringLiteral(" columns.") + kBreak2
                                   + QStringLiteral("You must adjust tile elements before changing the column size of "
                                                    "the collection."),
                               "Invalid Tile Columns", critical, "cols");
            if (b->elementRow + b->elementHeight - 1 > rows)
                return refusal(named + QString::number(rows) + QStringLiteral(" rows.") + kBreak2
                                   + QStringLiteral("You must adjust tile elements before changing the row size of the "
                                                    "collection."),
                               "Invalid Tile Rows", critical, "rows");
        }
    }
    return std::nullopt;
}

TileCheck BrioPanels_CheckPasteSize(const clsTilePage& copied, const QString& rowsField, const QString& colsField)
{
    int maxRow = 0;
    int maxCol = 0;
    if (copied.pageElements) {
        for (const auto& b : *copied.pageElements) {
            maxRow = std::max(maxRow, b->elementRow + b->elementHeight - 1);
            maxCol = std::max(maxCol, b->elementCol + b->elementWidth - 1);
        }
    }
    // The typed numbers are compared unrounded, so 4.6 rows do not hold a page that needs 5. A
    // page without buttons needs 0 by 0.
    if (Val(rowsField) >= maxRow && Val(colsField) >= maxCol)
        return std::nullopt;
    // The two typed fields go in through one arg call, which replaces both in a single pass, so a
    // percent sign typed in the rows field is not taken for a placeholder.
    return refusal(QStringLiteral("The %1x%2 page is too large to paste into this %3x%4 BrioPanel Collection.")
                       .arg(maxRow)
                       .arg(maxCol)
                       .arg(rowsField, colsField),
                   "Cannot Paste into this Collection");
}

TileCheck BrioPanels_CheckText(const QString& field, const QString& text, bool anyCharacter)
{
    const qsizetype bad = xml::firstInvalidCharacter(text);
    // The character is shown as its UTF-16 unit in at least four hex digits: a unit of 11 gives
    // "b", then "B", then "000B".
    if (bad >= 0)
        return TileRefusal{QStringLiteral("The %1 cannot hold the character U+%2: an XML file cannot store it.")
                               .arg(field, QString::number(text.at(bad).unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))),
                           QString::fromLatin1(kAnsiProblemTitle), ui::Icon::Exclamation, field};
    // Only the code page test can be waived; the XML test above applies to captions too.
    if (!anyCharacter) {
        const QString problem = Text_AnsiProblem(field, text);
        if (!problem.isEmpty())
            return TileRefusal{problem, QString::fromLatin1(kAnsiProblemTitle), ui::Icon::Exclamation, field};
    }
    return std::nullopt;
}

// --- pages ----------------------------------------------------------------------------------------

QList<std::shared_ptr<clsTilePage>> BrioPanels_PagesInOrder(const clsTileCol& c)
{
    QList<std::shared_ptr<clsTilePage>> out;
    if (!c.tilePages)
        return out;
    // Looks pages up by number from 1 to the count, so a page numbered beyond the count is left
    // out. Whoever changes the page list must renumber before calling this.
    for (int n = 1; n <= c.tilePages->Count(); ++n) {
        if (auto p = c.tilePages->byNumber(n))
            out.append(p);
    }
    return out;
}

// PageAdd and PageRename do not call this, so the caller has to ask first. They store the trimmed
// name, so pass it trimmed here for the comparison to mean the same.
bool BrioPanels_PageNameTaken(const clsTileCol& c, const QString& name)
{
    if (!c.tilePages)
        return false;
    for (const auto& p : *c.tilePages) {
        if (p->pageName == name)
            return true;
    }
    return false;
}

std::shared_ptr<clsTilePage> BrioPanels_PageAdd(clsTileCol& c, const QString& name, const clsTilePage* source)
{
    if (!c.tilePages)
        c.tilePages = std::make_shared<colTilePages>();
    const QString trimmed = name.trimmed();
    const qint16 number = qint16(c.tilePages->Count() + 1);
    // The buttons are cloned so that later edits of the new page cannot change the page it was
    // made from.
    auto buttons = source && source->pageElements ? source->pageElements->Clone() : std::make_shared<colTileElems>();
    const auto stored = c.tilePages->Add(number, trimmed, buttons, c.tilePages->freeKey(number, trimmed));
    return TilePage_Copy(*stored);
}

bool BrioPanels_PageRename(clsTileCol& c, clsTilePage& working, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    // The name goes to both the working and the stored page at once, so dropping pending button
    // changes later does not bring the old name back. The key stays as it was, which keeps the two
    // linked.
    working.pageName = trimmed;
    if (c.tilePages) {
        if (auto stored = c.tilePages->Item(working.key))
            stored->pageName = trimmed;
    }
    return true;
}

std::shared_ptr<clsTilePage> BrioPanels_PageRemove(clsTileCol& c, const QString& key)
{
    if (c.tilePages && c.tilePages->Remove(key)) {
        // The list's rows keep their order across the gap the removal left.
        QList<std::shared_ptr<clsTilePage>> rows;
        // Rows are gathered from the container, not from PagesInOrder: after page 2 of 4 is
        // removed the numbers are 1, 3, 4 with a count of 3, and a lookup up to 3 would miss page
        // 4.
        for (const auto& p : *c.tilePages)
            rows.append(p);
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& x, const auto& y) { return x->pageNumber < y->pageNumber; });
        renumber(rows);
    }
    // Reached for an unknown key too: nothing is renumbered then, and the first page is still
    // handed back.
    const auto ordered = BrioPanels_PagesInOrder(c);
    if (ordered.isEmpty()) {
        auto empty = std::make_shared<clsTilePage>();
        empty->pageElements = std::make_shared<colTileElems>();
        return empty;
    }
    return TilePage_Copy(*ordered.first());
}

bool BrioPanels_PageMove(clsTileCol& c, const QString& key, int step)
{
    QList<std::shared_ptr<clsTilePage>> rows = BrioPanels_PagesInOrder(c);
    int at = -1;
    for (int i = 0; i < rows.size(); ++i) {
        // Without a page list there are no rows, so the loop body never runs with a null
        // tilePages.
        if (c.tilePages->Item(key) == rows.at(i))
            at = i;
    }
    // Only the sign of step counts, and 0 moves down. An unknown key leaves at as -1, which would
    // make the target 0 here, so the test below has to check at itself.
    const int to = at + (step < 0 ? -1 : 1);
    if (at < 0 || to < 0 || to >= rows.size())
        return false;
    rows.move(at, to);
    renumber(rows);
    return true;
}

bool BrioPanels_PageDrop(clsTileCol& c, int source, int target)
{
    QList<std::shared_ptr<clsTilePage>> rows = BrioPanels_PagesInOrder(c);
    if (source < 1 || source > rows.size() || target < 1 || target > rows.size() || target == source)
        return false;
    // Before the page dropped on: one place less when the dragged page came from above it.
    const auto dragged = rows.takeAt(source - 1);
    // With A B C D, dragging 1 onto 3 leaves B C D and inserts at index 1, giving B A C D.
    // Dragging 4 onto 2 leaves A B C and also inserts at 1, giving A D B C.
    rows.insert(source < target ? target - 2 : target - 1, dragged);
    renumber(rows);
    return true;
}

std::shared_ptr<clsTilePage> BrioPanels_PagePending(clsTileCol& c, const clsTilePage& working, bool store)
{
    const auto stored = c.tilePages ? c.tilePages->Item(working.key) : nullptr;
    if (store) {
        // Only the buttons are stored, as a clone, so further edits of the working page stay
        // pending. The name needs no copying because PageRename has already written it.
        if (stored)
            stored->pageElements = working.pageElements ? working.pageElements->Clone() : std::make_shared<colTileElems>();
        return TilePage_Copy(working);
    }
    return stored ? TilePage_Copy(*stored) : TilePage_Copy(working);
}

std::shared_ptr<clsTilePage> BrioPanels_PageCopy(const clsTilePage& working)
{
    // The key is not carried over, so the copy is not tied to the stored page it came from.
    auto copy = std::make_shared<clsTilePage>();
    copy->pageNumber = working.pageNumber;
    copy->pageName = working.pageName;
    copy->pageElements = working.pageElements ? working.pageElements->Clone() : std::make_shared<colTileElems>();
    return copy;
}

// --- buttons --------------------------------------------------------------------------------------

bool BrioPanels_Overlap(int r1, int c1, int h1, int w1, int r2, int c2, int h2, int w2)
{
    // Rectangles that merely touch do not overlap: rows 1 to 2 against a start at row 3 fails the
    // second comparison.
    return r1 <= r2 + h2 - 1 && r2 <= r1 + h1 - 1 && c1 <= c2 + w2 - 1 && c2 <= c1 + w1 - 1;
}

// Stops at the first failure. Numeric fields are rewritten as they are reached, so those after the
// failing one keep what was typed.
TileCheck BrioPanels_CheckButton(TileButtonFields& f, int designRows, int designCols, const colTileElems& page,
                                 const clsTileElement* editing)
{
    if (f.caption.trimmed().isEmpty())
        return refusal(QStringLiteral("A value for the BrioPanel Button Caption must be entered."),
                       "BrioPanel Button Caption", ui::Icon::Exclamation, "caption");
    if (f.script.trimmed().isEmpty())
        return refusal(QStringLiteral("A value for the BrioPanel Button Script must be entered."),
                       "BrioPanel Button Script", ui::Icon::Exclamation, "script");
    // Transparency is rounded down, unlike the other numbers: 100.5 passes as 100, while -0.5
    // becomes -1 and is refused.
    const double trans = std::floor(Val(f.transparency));
    f.transparency = QString::number(qint64(trans));
    if (trans < 0 || trans > 100)
        return refusal(QStringLiteral("Valid values for the BrioPanel Button Transparency are 0 (Opaque) to 100 "
                                      "(Transparent)."),
                       "BrioPanel Button Transparency", ui::Icon::Exclamation, "transparency");
    const int row = whole(f.row);
    f.row = QString::number(row);
    if (row < 1 || row > designRows)
        return refusal(QStringLiteral("The Row must be between 1 and %1.").arg(designRows), "Invalid Row",
                       ui::Icon::Exclamation, "row");
    const int col = whole(f.col);
    f.col = QString::number(col);
    if (col < 1 || col > designCols)
        return refusal(QStringLiteral("The Column must be between 1 and %1.").arg(designCols), "Invalid Column",
                       ui::Icon::Exclamation, "col");
    const int height = whole(f.height);
    f.height = QString::number(height);
    // The limit depends on the row, which must already be valid: with 10 rows and row 8, the
    // height may be at most 3.
    if (height < 1 || height > designRows - row + 1)
        return refusal(QStringLiteral("The Height must be between 1 and %1.").arg(designRows - row + 1), "Invalid Height",
                       ui::Icon::Exclamation, "height");
    const int width = whole(f.width);
    f.width = QString::number(width);
    if (width < 1 || width > designCols - col + 1)
        return refusal(QStringLiteral("The Width must be between 1 and %1.").arg(designCols - col + 1), "Invalid Width",
                       ui::Icon::Exclamation, "width");
    for (const auto& b : page) {
        // Compared by address, so editing must be the object held in page; a copy would be
        // reported as overlapping itself. Null leaves no button out.
        if (b.get() == editing)
            continue;
        if (BrioPanels_Overlap(row, col, height, width, b->elementRow, b->elementCol, b->elementHeight, b->elementWidth))
            return refusal(QStringLiteral("This element will overlap another element in this BrioPanel Page."),
                           "Element Overlap Not Allowed", ui::Icon::Exclamation, "row");
    }
    return std::nullopt;
}

TileCheck BrioPanels_CheckMove(int row, int col, const clsTileElement& button, const colTileElems& page)
{
    for (const auto& b : page) {
        // The button is recognised by its present top-left cell, so a copy of it works here,
        // provided its position has not been changed yet. Grid limits are not tested; DropCell
        // deals with those.
        if (b->elementRow == button.elementRow && b->elementCol == button.elementCol)
            continue;
        if (BrioPanels_Overlap(row, col, button.elementHeight, button.elementWidth, b->elementRow, b->elementCol,
                               b->elementHeight, b->elementWidth))
            return refusal(QStringLiteral("This tile element will overlap another tile element in this Tile Collection."),
                           "Tile Element Overlap Not Allowed");
    }
    return std::nullopt;
}

TileCell BrioPanels_DropCell(int row, int col, const clsTileElement& b, int designRows, int designCols)
{
    TileCell cell{row, col};
    // In a 10-column grid a button of width 4 dropped on column 9 would end at 12, so it is pulled
    // back to 7 and covers 7 to 10. Only the right and bottom edges are handled: the result stays
    // at 1 or more when the drop cell does and the button is no larger than the grid.
    if (col + b.elementWidth - 1 > designCols)
        cell.col = designCols - b.elementWidth + 1;
    if (row + b.elementHeight - 1 > designRows)
        cell.row = designRows - b.elementHeight + 1;
    return cell;
}

} // namespace qv::admin
