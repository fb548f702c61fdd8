#pragma once
// The tile designer's rules as functions of the model: the collection's size checks, the page
// list's orders (add, rename, delete, move, drop, store or drop the working page's changes), and
// the tile buttons' checks (the element dialog's fields, the place of a move, where a drop lands).
// Each check answers the refusal the window shows, or nothing when the value passes.

#include "admin/tiles/tilemodel.h"
#include "platform/ui/prompt.h"

#include <QList>
#include <QString>

#include <optional>

namespace qv::admin {

struct TileRefusal {
    QString text;
    QString title;
    ui::Icon icon = ui::Icon::Exclamation;
    QString field;   // the field that takes the focus ("" when none)
    bool operator==(const TileRefusal&) const = default;
};
using TileCheck = std::optional<TileRefusal>;

// --- the collection -------------------------------------------------------------------------
// Save Changes' check: a name typed, at least one page.
TileCheck BrioPanels_CheckCollection(const QString& nameField, const clsTileCol& collection);
// What Save Changes takes from the settings fields into the working collection: the name trimmed,
// each alignment as its list shows it, trimmed and in lower case, and the two upscale boxes.
void BrioPanels_TakeSettings(clsTileCol& collection, const QString& nameField, bool hUpscale, const QString& hAlign,
                             bool vUpscale, const QString& vAlign);
// The rows and columns typed in the settings (whole numbers of their leading numbers) against
// pageChanged (the working page has pending changes), the ranges and every button of every page.
TileCheck BrioPanels_CheckSize(const clsTileCol& collection, bool pageChanged, const QString& rowsField,
                               const QString& colsField);
// Whether the copied page fits the rows and columns typed.
TileCheck BrioPanels_CheckPasteSize(const clsTilePage& copied, const QString& rowsField, const QString& colsField);
// A text typed for the file: one XML cannot hold is refused, and, unless the field may carry any
// character (a caption, whose symbols the device draws), one the code page cannot carry.
TileCheck BrioPanels_CheckText(const QString& field, const QString& text, bool anyCharacter = false);

// --- pages ------------------------------------------------------------------------------------
// The pages in page-number order (the page list's rows).
QList<std::shared_ptr<clsTilePage>> BrioPanels_PagesInOrder(const clsTileCol& collection);
// A page of the collection already has exactly this name (letter case counts, no trimming).
bool BrioPanels_PageNameTaken(const clsTileCol& collection, const QString& name);
// Appends a page named name (trimmed), numbered after the last, under a key no page holds, with
// its own copy of source's buttons (none: no buttons). Returns the working copy of it.
std::shared_ptr<clsTilePage> BrioPanels_PageAdd(clsTileCol& collection, const QString& name,
                                                const clsTilePage* source = nullptr);
// Gives the working page and the collection's page of its key the trimmed name; a blank name
// changes nothing (false).
bool BrioPanels_PageRename(clsTileCol& collection, clsTilePage& working, const QString& name);
// Removes the page of key and numbers the rest 1.. in list order. Returns the new working page:
// a copy of the first page, or an empty page when none is left.
std::shared_ptr<clsTilePage> BrioPanels_PageRemove(clsTileCol& collection, const QString& key);
// Moves the page of key one place up (-1) or down (+1) in list order and renumbers; false when
// it is already first (last) or unknown.
bool BrioPanels_PageMove(clsTileCol& collection, const QString& key, int step);
// A page dragged from row source onto row target (1-based; 0: no row under the drop point) lands
// just before the page it was dropped on; renumbers. False when nothing moves.
bool BrioPanels_PageDrop(clsTileCol& collection, int source, int target);
// The answer to "Do you want to save your changes?" for the working page: Yes stores a copy of
// its buttons into the collection's page of its key; No gives back a copy of that stored page.
// Returns the working page from then on.
std::shared_ptr<clsTilePage> BrioPanels_PagePending(clsTileCol& collection, const clsTilePage& working, bool store);
// The page copied with Copy: number, name and a copy of the buttons.
std::shared_ptr<clsTilePage> BrioPanels_PageCopy(const clsTilePage& working);

// --- buttons ----------------------------------------------------------------------------------
// The tile-button fields of the element dialog; the numeric ones are rewritten as whole numbers
// by the check, as the dialog shows them afterwards.
struct TileButtonFields {
    QString row, col, height, width, transparency, caption, script;
};
// The dialog's check against the grid and the other buttons of the page (editing: the button
// being updated, left out of the overlap check).
TileCheck BrioPanels_CheckButton(TileButtonFields& fields, int designRows, int designCols, const colTileElems& page,
                                 const clsTileElement* editing);
// Whether button may move with its top-left cell to row, col: no cell shared with another button
// of the page (those at the button's present top-left cell are left out).
TileCheck BrioPanels_CheckMove(int row, int col, const clsTileElement& button, const colTileElems& page);
// The top-left cell a dragged button lands on when dropped on row, col: pulled back so that it
// ends within the grid.
struct TileCell {
    int row = 0;
    int col = 0;
    bool operator==(const TileCell&) const = default;
};
TileCell BrioPanels_DropCell(int row, int col, const clsTileElement& button, int designRows, int designCols);
// Two rectangles of cells share at least one cell.
bool BrioPanels_Overlap(int row1, int col1, int height1, int width1, int row2, int col2, int height2, int width2);

} // namespace qv::admin
