/*
 * Turns pointer positions and facts about the designer into plain values, without drawing anything
 * or changing a page. A band becomes a row, a column and a text. A drag goes through
 * Design_NearestCell, which turns pixels into a cell, and then Design_DragSnap or Design_DropCell,
 * which fit the element into the grid. Only the attribute buffer behind copiedAttributes()
 * outlives a call; Design_CopyAttributes refills it.
 */
#include "admin/designer/canvasedit.h"

#include "admin/designer/cells.h"

#include <cmath>

namespace qv::admin {

// anchor and end are 0-based cell indexes, the result is 1-based. With 80 columns, anchor 169, end
// 160 and only cells 162 and 163 filled with "AB", the offer is row 3, column 3, text "AB".
std::optional<BandOffer> Design_StringsBand(const QString& hostText, int hostCols, int anchor, int end, bool moved)
{
    if (!moved || hostCols <= 0)
        return std::nullopt;
    int first = qMin(anchor, end);
    int last = qMax(anchor, end);
    auto blank = [&](int i) { return i >= hostText.size() || hostText.at(i) == QLatin1Char(' '); };
    int f = first;
    while (f <= last && blank(f))
        ++f;
    // f passes last only when the whole band is blank, and then both ends stay as drawn. Otherwise
    // they move inward to the outermost non-blank cells.
    if (f <= last) {
        first = f;
        while (last > first && blank(last))
            --last;
    }
    QString text;
    for (int i = first; i <= last; ++i)
        text += i < hostText.size() ? hostText.at(i) : QLatin1Char(' ');
    return BandOffer{first / hostCols + 1, first % hostCols + 1, text};
}

std::optional<BandOffer> Design_VariablesBand(int hostCols, int anchor, int end, bool moved)
{
    if (!moved || hostCols <= 0 || end < anchor)
        return std::nullopt;
    // Both end cells count: with 80 columns, anchor 85 and end 89 give row 2, column 6, text "5".
    return BandOffer{anchor / hostCols + 1, anchor % hostCols + 1, QString::number(end - anchor + 1)};
}

DragCell Design_NearestCell(int x, int y, int cellWidth, int cellHeight, int cols, int rows)
{
    auto nearest = [](int v, int size, int count) {
        if (size <= 0 || count <= 0)
            return 1;
        // Adding a half before floor picks the nearer edge, a tie going to the higher cell: at
        // width 8, x 11 gives index 1 and x 12 gives index 2, returned as columns 2 and 3. qBound
        // lifts negative indexes to the first cell.
        const int i = int(std::floor((double(v) / size) + 0.5));
        return qBound(0, i, count - 1) + 1;
    };
    return {nearest(y, cellHeight, rows), nearest(x, cellWidth, cols)};
}

DragCell Design_DragSnap(DragCell nearest, DragCell current, int dragCols, int dragRows, int cols, int rows)
{
    // Row and column are judged separately, so an outline stopped at the right edge still follows
    // the pointer up and down. With 20 columns and an element 5 wide, column 16 is taken, but 17
    // would end at 21 and leaves current.col in place.
    DragCell out = current;
    if (nearest.col + dragCols - 1 <= cols)
        out.col = nearest.col;
    if (nearest.row + dragRows - 1 <= rows)
        out.row = nearest.row;
    return out;
}

DragCell Design_DropCell(DragCell nearest, int dragCols, int dragRows, int cols, int rows)
{
    // No earlier position is needed here: 5 wide at column 17 of 20 is pulled back to 16. qMax
    // keeps the result at 1 when the element is larger than the grid.
    DragCell out = nearest;
    if (out.col + dragCols - 1 > cols)
        out.col = qMax(1, cols - dragCols + 1);
    if (out.row + dragRows - 1 > rows)
        out.row = qMax(1, rows - dragRows + 1);
    return out;
}

QList<MenuEntry> Design_MenuItems(MenuContext context, const MenuFacts& f)
{
    QList<MenuEntry> items;
    auto add = [&](MenuItem i, const char* caption, bool checked = false) {
        items.append({i, QString::fromLatin1(caption), checked});
    };
    auto addMenu = [&]() {
        add(MenuItem::AddConstant, "&Constant");
        if (f.hasVariables)
            add(MenuItem::AddVariable, "&Variable");
        if (f.vtHost)
            add(MenuItem::AddInput, "&Input Field");
        if (f.serverBuild > 147) {
            add(MenuItem::AddGUILabel, "&Label");
            add(MenuItem::AddGUIButton, "&Button");
            add(MenuItem::AddGUIImage, "&Image");
        }
    };
    // f.element may be null; input is false then, which is what lets initialCursor read f.element
    // without a test of its own.
    const bool input = f.element && f.element->elementType == QLatin1String("input");
    auto initialCursor = [&]() {
        if (f.serverBuild >= 146 && input && !f.vtHost)
            add(MenuItem::InitialCursor, "&Initial Cursor Position", f.element->elementInitialCursorPos);
    };
    switch (context) {
    case MenuContext::HostItem:
        add(MenuItem::Edit, "&Edit");
        add(MenuItem::Delete, "&Delete");
        break;
    case MenuContext::HostField:
        add(MenuItem::AddInput, "&Input Field");
        break;
    case MenuContext::EmptyPageCell:
        addMenu();
        add(MenuItem::Remember, "Remember &Position");
        if (f.clipboardHolds) {
            add(MenuItem::Separator, "-");
            add(MenuItem::Paste, "&Paste");
        }
        break;
    case MenuContext::ListNoRow:
        addMenu();
        break;
    case MenuContext::PageElement:
    case MenuContext::GraphicalField:
        add(MenuItem::Edit, "&Edit");
        add(MenuItem::Delete, "&Delete");
        initialCursor();
        break;
    case MenuContext::GraphicalButton:
    case MenuContext::GraphicalLabel:
    case MenuContext::GraphicalImage:
        add(MenuItem::Edit, "&Edit");
        add(MenuItem::Delete, "&Delete");
        add(MenuItem::Separator, "-");
        add(MenuItem::Copy, context == MenuContext::GraphicalButton  ? "&Copy Button"
                            : context == MenuContext::GraphicalLabel ? "&Copy Label"
                                                                     : "&Copy Image");
        if (context == MenuContext::GraphicalButton) {
            add(MenuItem::CopyColors, "C&opy Attributes");
            if (f.coloursCopied)
                add(MenuItem::PasteColors, "Pa&ste Attributes");
        }
        break;
    case MenuContext::CopyBlockButton:
        add(MenuItem::Edit, "&Edit");
        add(MenuItem::Delete, "&Delete");
        break;
    case MenuContext::ListRow: {
        add(MenuItem::Edit, "&Edit");
        add(MenuItem::Delete, "&Delete");
        initialCursor();
        const QString type = f.element ? f.element->elementType : QString();
        const char* copy = type == QLatin1String("guilabel")    ? "&Copy Label"
                         : type == QLatin1String("guiimage")  ? "&Copy Image"
                         : type == QLatin1String("guibutton") ? "&Copy Button"
                                                              : nullptr;
        if (copy) {
            add(MenuItem::Separator, "-");
            add(MenuItem::Copy, copy);
        }
        if (type == QLatin1String("guibutton")) {
            add(MenuItem::CopyColors, "C&opy Attributes");
            if (f.coloursCopied)
                add(MenuItem::PasteColors, "Pa&ste Attributes");
        }
        break;
    }
    }
    return items;
}

CopiedAttributes& copiedAttributes()
{
    static CopiedAttributes buffer;
    return buffer;
}

void Design_CopyAttributes(const QString& value)
{
    CopiedAttributes& b = copiedAttributes();
    // The defaults replace everything from an earlier copy except the transparency, which is read
    // from the old buffer first. For "[rgb FF0000,,00FF00]OK" the background becomes FF0000 and
    // the border 00FF00, while caption FFFFFF and alignment C remain.
    b = {QStringLiteral("888888"), QStringLiteral("FFFFFF"), QStringLiteral("FFFFFF"), QStringLiteral("C"),
         b.transparency};
    CaptionTag tag;
    ScreenReco_Design_Element_ParseCaption(value, &tag);
    if (!tag.background.isEmpty())
        b.background = tag.background;
    if (!tag.caption.isEmpty())
        b.caption = tag.caption;
    if (!tag.border.isEmpty())
        b.border = tag.border;
    if (!tag.alignment.isEmpty())
        b.justification = tag.alignment;
}

} // namespace qv::admin
