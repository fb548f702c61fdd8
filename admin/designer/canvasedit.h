#pragma once
// The mouse editing of the designer as data: what a band drawn over the host screen offers as a
// recognition string or screen variable, where a dragged outline snaps and where a drop puts
// the element, and which items of the context menu each place shows.

#include "admin/hostmodel/recomodel.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qv::admin {

// What a band on one host row offers: ScreenRecoMaint_Add(row, col, text).
struct BandOffer {
    int row = 0;
    int col = 0;
    QString text;
    bool operator==(const BandOffer&) const = default;
};

// "Strings": the text from the lower to the higher cell, blanks trimmed at both ends (a band of
// blanks only is kept whole). Nothing when the pointer never moved.
std::optional<BandOffer> Design_StringsBand(const QString& hostText, int hostCols, int anchor, int end, bool moved);
// "Variables": from the anchor rightwards, the cell count as the text; nothing when drawn from
// right to left or without a move.
std::optional<BandOffer> Design_VariablesBand(int hostCols, int anchor, int end, bool moved);

// Where a dragged element's outline stands: the cell nearest to the candidate corner (pixels from
// cell 0), kept at the last row and column where the element still fits.
struct DragCell {
    int row = 1;   // 1-based
    int col = 1;
    bool operator==(const DragCell&) const = default;
};
// The cell whose top left corner is nearest to (x, y); the last row or column beyond the grid.
DragCell Design_NearestCell(int x, int y, int cellWidth, int cellHeight, int cols, int rows);
// The outline's cell: current stays in a direction where the nearest cell would not fit.
DragCell Design_DragSnap(DragCell nearest, DragCell current, int dragCols, int dragRows, int cols, int rows);
// The drop's cell: the nearest cell pulled back so the element fits.
DragCell Design_DropCell(DragCell nearest, int dragCols, int dragRows, int cols, int rows);

// Items of the designer's context menu.
enum class MenuItem {
    AddConstant, AddVariable, AddInput, AddGUILabel, AddGUIButton, AddGUIImage,
    Edit, Delete, Remember, InitialCursor, Separator, Copy, Paste, CopyColors, PasteColors,
};
enum class MenuContext {
    HostItem, HostField, EmptyPageCell, PageElement, ListNoRow, ListRow, GraphicalField,
    GraphicalButton, GraphicalLabel, GraphicalImage, CopyBlockButton,
};

struct MenuFacts {
    int serverBuild = 0;
    bool vtHost = false;
    bool hasVariables = false;       // ScreenRecoMaint_LoadVariableArray gave at least one
    bool clipboardHolds = false;     // elementClipboard set
    bool coloursCopied = false;      // some Copy Attributes in this run
    const clsRefElement* element = nullptr;   // the element the menu is about
};
struct MenuEntry {
    MenuItem item;
    QString caption;
    bool checked = false;
    bool operator==(const MenuEntry&) const = default;
};
// The items shown, in menu order.
QList<MenuEntry> Design_MenuItems(MenuContext context, const MenuFacts& facts);

// The colours and alignment taken by Copy Attributes, kept for the program run (page and tile
// design share them); empty until the first Copy Attributes. The transparency comes only from a
// tile button and is left as it was by a copy from a graphical button.
struct CopiedAttributes {
    QString background, caption, border, justification;
    qint16 transparency = 0;
    bool any() const { return !background.isEmpty() || !caption.isEmpty() || !border.isEmpty(); }
};
CopiedAttributes& copiedAttributes();
// Copy Attributes from a button's value: the defaults, then each part of its leading colour tag
// that has the right length.
void Design_CopyAttributes(const QString& value);

} // namespace qv::admin
