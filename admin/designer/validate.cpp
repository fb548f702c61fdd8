/*
 * Decides whether an element may be stored or moved on a reformatted page. One entry checks the
 * designer's input fields and rewrites numbers in them as it goes; the other checks only whether
 * an existing element fits at a new position. Both turn the element into ranges of cell numbers,
 * counted from 1 along the rows, and compare these with the ranges of the page's other elements.
 * The first broken rule throws a Refusal carrying the message, its title and the control to focus,
 * which the entry catches and returns. An empty DesignCheck means no rule objected.
 */
#include "admin/designer/validate.h"

#include "admin/core/textroutines.h"
#include "admin/designer/cells.h"

#include <optional>

namespace qv::admin {

namespace {

// Thrown by refuse() and caught in Checker::run() and ScreenReco_Design_Element_ValidateClass().
// Rules that refuse must run inside one of those try blocks, or the exception would reach the
// caller.
struct Refusal {
    DesignCheck check;
};

// Being noreturn, it lets the code after a failed test rely on the condition, such as a variable
// pointer being set. An empty focus is passed where no single field is to blame.
[[noreturn]] void refuse(const QString& text, const QString& title, const QString& focus)
{
    throw Refusal{DesignCheck{false, text, title, focus}};
}

QString n(qint64 v)
{
    return QString::number(v);
}

// The field's text becomes the integer of its numeric value; a number the 16-bit fields cannot
// hold is refused here rather than stored cut.
int normalise(QString& text, const QString& focus)
{
    // Held in 64 bits so the range test sees the full number: 40000 is refused instead of wrapping
    // to a negative value.
    const qint64 v = Design_RoundEven(Val(text));
    if (v < -32768 || v > 32767)
        refuse(QStringLiteral("The number ") + text.trimmed() + QStringLiteral(" is outside the range -32768 to 32767."),
               QStringLiteral("Invalid Number"), focus);
    // Writing the number back is what lets later steps read the same field with a plain toInt().
    text = n(v);
    return int(v);
}

int intValue(const QString& text, const QString& focus)
{
    // Works on a copy, so the range is enforced while the field keeps the text as typed.
    QString copy = text;
    return normalise(copy, focus);
}

using Extent = QList<CellRange>;

// Both ends of a range are included. On 80 columns, first 165, width 10 and height 2 give 165 to
// 174 and 245 to 254. A width that passes the right edge simply runs on into the next row's
// numbers, and a height of 0 gives no ranges.
Extent rowsOf(int first, int width, int height, int cols)
{
    Extent e;
    for (int g = 0; g < height; ++g)
        e.append({first + g * cols, first + g * cols + width - 1});
    return e;
}

// A formatted length "digits,decimals".
struct Formatted {
    int digits = 0;
    int decimals = 0;
};
Formatted formatted(const QString& text)
{
    // "8,2" gives 8 and 2. Without a comma the index is -1 and both parts would be read from the
    // whole text, so callers test for the comma first.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    return {int(Design_RoundEven(Val(text.left(comma)))), int(Design_RoundEven(Val(text.mid(comma + 1))))};
}

// The extent another element of the page takes in the checks.
Extent otherExtent(const DesignPage& page, const clsRefElement& e, bool inputAsOneRow)
{
    // Cell numbers count from 1: row 3, column 5 on 80 columns is 2 * 80 + 5 = 165.
    const int first = (e.elementRow - 1) * page.cols + e.elementCol;
    const QString& type = e.elementType;
    if (type == QLatin1String("constant"))
        return rowsOf(first, int(e.elementValue.size()), 1, page.cols);
    if (type == QLatin1String("variable")) {
        const auto v = page.variable(e.elementValue);
        // A variable the page does not know is counted as one full row's worth of cells from its
        // position.
        return rowsOf(first, v ? int(v->variableLength) : page.cols, 1, page.cols);
    }
    if (type == QLatin1String("input")) {
        // The flag chooses between one run and stacked rows: length 10 and height 2 give a single
        // range of 20 cells, or two ranges of 10 below each other.
        if (inputAsOneRow)
            return rowsOf(first, e.elementLength * e.elementHeight, 1, page.cols);
        return rowsOf(first, e.elementLength, e.elementHeight, page.cols);
    }
    if (type == QLatin1String("copy") || type == QLatin1String("guilabel") || type == QLatin1String("guibutton")
        || type == QLatin1String("guiimage"))
        return rowsOf(first, e.elementWidth, e.elementHeight, page.cols);
    // Types not named above take no cells and so cannot cause an overlap.
    return {};
}

bool overlaps(const CellRange& a, const CellRange& b)
{
    // The three tests are: a starts inside b, a ends inside b, or a encloses b. The ends are
    // inclusive, so 1 to 10 and 10 to 12 overlap while 1 to 10 and 11 to 20 only touch.
    return (b.start <= a.start && a.start <= b.end) || (b.start <= a.end && a.end <= b.end)
        || (a.start <= b.start && b.end <= a.end);
}

// The overlap rule: the new extent against every other element but background images and those
// at the left-out position.
void overlapRule(const DesignPage& page, const Extent& extent, std::optional<QPair<int, int>> leftOut,
                 bool inputAsOneRow)
{
    // Without a page there are no other elements to collide with.
    if (!page.page)
        return;
    for (const auto& e : page.page->screenElements) {
        if (e->elementType == QLatin1String("guibackgroundimage"))
            continue;
        // The element being edited or moved is still on the page at its old place. It is
        // recognised by that position and skipped, or it would collide with itself.
        if (leftOut && e->elementRow == leftOut->first && e->elementCol == leftOut->second)
            continue;
        for (const CellRange& b : otherExtent(page, *e, inputAsOneRow))
            for (const CellRange& a : extent)
                if (overlaps(a, b))
                    refuse(QStringLiteral("This element will overlap another element in this reformatted screen."),
                           QStringLiteral("Element Overlap Not Allowed"), QString());
    }
}

// Rewrites the field as a number before testing it, so after a pass text.toInt() is a valid row.
// The upperCase text becomes the start of the message.
void rowRule(QString& text, int rows, const char* upperCase, const QString& focus)
{
    const int v = normalise(text, focus);
    if (v < 1 || v > rows)
        refuse(QLatin1String(upperCase) + QStringLiteral(" must be between 1 and ") + n(rows) + QLatin1Char('.'),
               QStringLiteral("Invalid Row"), focus);
}

// The counterpart of rowRule() for columns, with the same rewriting of the field.
void colRule(QString& text, int cols, const char* upperCase, const QString& focus)
{
    const int v = normalise(text, focus);
    if (v < 1 || v > cols)
        refuse(QLatin1String(upperCase) + QStringLiteral(" must be between 1 and ") + n(cols) + QLatin1Char('.'),
               QStringLiteral("Invalid Column"), focus);
}

// Checks one set of fields. It holds references only, so the context's page and host must be
// non-null and outlive it. Numbers are rewritten directly in the caller's fields, and those
// handled before a refusal stay rewritten.
class Checker {
public:
    Checker(ReformatFields& f, const CheckContext& c) : f_(f), page_(*c.page), host_(*c.host), selected_(c.selected) {}

    // The frame's own rules come first because they turn the fields into numbers and yield the
    // extent. Colours, overlap and key follow, so of several mistakes the user sees the one found
    // first in this order.
    DesignCheck run()
    {
        try {
            Extent extent;
            switch (f_.frame) {
            case 4: extent = constant(); break;
            case 5: extent = variable(); break;
            case 6: extent = copy(); break;
            case 7: extent = input(); break;
            case 9:
                if (f_.value.trimmed().isEmpty())
                    refuse(QStringLiteral("A value for the Image File Name/URL must be entered."),
                           QStringLiteral("Graphical Background Image File Name/URL"), QStringLiteral("txtGUIBGImageFile"));
                // A background image covers no cells and has no colours, so the remaining rules
                // are skipped.
                return {};
            case 10: extent = labelOrImage(); break;
            case 11: extent = button(); break;
            default: break;
            }
            colours();
            std::optional<QPair<int, int>> leftOut;
            // This is the stored position of the selected element, not the one typed in, because
            // the page still holds it there.
            if (selected_)
                leftOut = qMakePair(int(selected_->elementRow), int(selected_->elementCol));
            overlapRule(page_, extent, leftOut, false);
            keyRule();
            return {};
        } catch (const Refusal& r) {
            return r.check;
        }
    }

private:
    int cellNumber(int row, int col) const { return (row - 1) * page_.cols + col; }
    int cells() const { return page_.cols * page_.rows; }

    // The text may run over the right edge into the next row; only the end of the page limits it.
    Extent constant()
    {
        rowRule(f_.row, page_.rows, "The row", QStringLiteral("txtConstantRow"));
        colRule(f_.col, page_.cols, "The column", QStringLiteral("txtConstantCol"));
        const QString text = f_.value.trimmed();
        if (text.isEmpty())
            refuse(QStringLiteral("A constant text value must be entered."), QStringLiteral("Constant Text Required"),
                   QStringLiteral("txtConstantValue"));
        const int first = cellNumber(f_.row.toInt(), f_.col.toInt());
        // On a page of 80 by 24, "ABCD" at row 24, column 78 covers 1918 to 1921 and is refused,
        // as the last cell is 1920. The length is that of the trimmed text.
        const int last = first + int(text.size()) - 1;
        if (last > cells())
            refuse(QStringLiteral("The length of the constant text extends beyond the end of the screen."),
                   QStringLiteral("Constant Text Too Long"), QStringLiteral("txtConstantValue"));
        return {{first, last}};
    }

    // Follows constant(), with the length taken from the page's definition of the variable.
    Extent variable()
    {
        rowRule(f_.row, page_.rows, "The row", QStringLiteral("txtReformatVariableRow"));
        colRule(f_.col, page_.cols, "The column", QStringLiteral("txtReformatVariableCol"));
        const auto v = page_.variable(f_.value.trimmed());
        if (!v)
            refuse(QStringLiteral("You must select a variable."), QStringLiteral("Invalid Variable"),
                   QStringLiteral("lbReformatVariable"));
        const int first = cellNumber(f_.row.toInt(), f_.col.toInt());
        // Using v here relies on refuse() never returning.
        const int last = first + v->variableLength - 1;
        if (last > cells())
            refuse(QStringLiteral("The length of the variable extends beyond the end of the screen."),
                   QStringLiteral("Variable Too Long"), QStringLiteral("txtReformatVariableRow"));
        return {{first, last}};
    }

    // The block must fit twice, on the page it is drawn on and on the host screen it is read from,
    // with each limit counted from its own position.
    Extent copy()
    {
        const QString fRow = QStringLiteral("txtCopyRow"), fCol = QStringLiteral("txtCopyCol"),
                      fHostRow = QStringLiteral("txtCopyHostRow"), fHostCol = QStringLiteral("txtCopyHostCol"),
                      fWidth = QStringLiteral("txtCopyWidth"), fHeight = QStringLiteral("txtCopyHeight");
        // All six fields are turned into numbers before the first range test, so a number outside
        // 16 bits is reported ahead of a wrong row or column.
        const int row = normalise(f_.row, fRow), col = normalise(f_.col, fCol);
        const int hostRow = normalise(f_.hostRow, fHostRow), hostCol = normalise(f_.hostCol, fHostCol);
        const int width = normalise(f_.width, fWidth), height = normalise(f_.height, fHeight);
        const int hr = host_.rows, hc = host_.cols;
        if (row < 1 || row > page_.rows)
            refuse(QStringLiteral("The Row must be between 1 and ") + n(page_.rows) + QLatin1Char('.'),
                   QStringLiteral("Invalid Row"), fRow);
        if (col < 1 || col > page_.cols)
            refuse(QStringLiteral("The Column must be between 1 and ") + n(page_.cols) + QLatin1Char('.'),
                   QStringLiteral("Invalid Column"), fCol);
        if (hostRow < 1 || hostRow > hr)
            refuse(QStringLiteral("The Host Row must be between 1 and ") + n(hr) + QLatin1Char('.'),
                   QStringLiteral("Invalid Host Row"), fHostRow);
        if (hostCol < 1 || hostCol > hc)
            refuse(QStringLiteral("The Host Column must be between 1 and ") + n(hc) + QLatin1Char('.'),
                   QStringLiteral("Invalid Host Column"), fHostCol);
        // The limit depends on the column, which has passed its own test by now: at column 71 of
        // 80 the width can be 1 to 10.
        if (width < 1 || width > page_.cols - col + 1)
            refuse(QStringLiteral("The Width must be between 1 and ") + n(page_.cols - col + 1) + QLatin1Char('.'),
                   QStringLiteral("Invalid Width"), fWidth);
        // A block can go wrong on the host by its width or its start, so the message gives both
        // limits. Host column 75 with width 10 on 80 columns would end at 84; it offers a width up
        // to 6 or a column up to 71.
        if (hostCol + width - 1 > hc)
            refuse(QStringLiteral("The Width must be between 1 and ") + n(hc - hostCol + 1)
                       + QStringLiteral("\r\nor the Host Columns must be between 1 and ") + n(hc - width + 1)
                       + QLatin1Char('.'),
                   QStringLiteral("Invalid Width"), fWidth);
        if (height < 1 || height > page_.rows - row + 1)
            refuse(QStringLiteral("The Height must be between 1 and ") + n(page_.rows - row + 1) + QLatin1Char('.'),
                   QStringLiteral("Invalid Height"), fHeight);
        if (height > hr - hostRow + 1)
            refuse(QStringLiteral("The Height must be between 1 and ") + n(hr - hostRow + 1)
                       + QStringLiteral("\r\nor the Host Rows must be between 1 and ") + n(hr - height + 1)
                       + QLatin1Char('.'),
                   QStringLiteral("Invalid Height"), fHeight);
        if (qint64(hostRow - 1) * hc + hostCol + width - 1 + qint64(height - 1) * hc > qint64(hr) * hc)
            refuse(QStringLiteral("The copy block will extend beyond the end of the host screen."),
                   QStringLiteral("Copy Block longer than Host Screen"), fHeight);
        // From here on the numbers are cells of the page; the host position plays no part in the
        // overlap check.
        const int first = cellNumber(row, col);
        if (first + width - 1 + (height - 1) * page_.cols > cells())
            refuse(QStringLiteral("The length of the copy block extends beyond the end of the screen."),
                   QStringLiteral("Copy Block Too Long"), fHeight);
        return rowsOf(first, width, height, page_.cols);
    }

    // Outside VT emulations the field must lie on a host input field, whose length limits it.
    // Under VT only the host position's range and a length of at least 1 are required. Both
    // branches leave the size in fmt or length for the shared checks at the end.
    Extent input()
    {
        const QString fRow = QStringLiteral("txtInputRow"), fCol = QStringLiteral("txtInputCol"),
                      fHostRow = QStringLiteral("txtInputHostRow"), fHostCol = QStringLiteral("txtInputHostCol"),
                      fLength = QStringLiteral("txtInputHostLength");
        // The height comes from a list index that starts at 0, so index 0 means one row.
        const int h = f_.fieldHeightIndex + 1;
        const int row = normalise(f_.row, fRow);
        // The lowest row of the field must still be on the page: with 24 rows and a height of 2,
        // the last allowed row is 23.
        if (row < 1 || row + h - 1 > page_.rows)
            refuse(QStringLiteral("The row must be between 1 and ") + n(page_.rows - h + 1) + QLatin1Char('.'),
                   QStringLiteral("Invalid Row"), fRow);
        colRule(f_.col, page_.cols, "The column", fCol);
        const int col = f_.col.toInt();
        const bool comma = f_.length.contains(QLatin1Char(','));
        Formatted fmt;
        int length = 0;
        if (!Design_IsVT(page_.emulation)) {
            const int hostRow = normalise(f_.hostRow, fHostRow), hostCol = normalise(f_.hostCol, fHostCol);
            int start = 0, end = 0;
            // The lookup takes a position counted from 0, unlike cellNumber(): host row 2, column
            // 5 on 80 columns is 84 here. The host row and column get no range test of their own
            // in this branch.
            if (!ScreenReco_Design_isFieldAtPosition(host_.inputFields, (hostRow - 1) * host_.cols + hostCol - 1,
                                                     &start, &end))
                refuse(QStringLiteral("This reformat input field does not refer to a host input field."),
                       QStringLiteral("Host Input Field not found"), QString());
            // Both ends belong to the host field, so a field from 84 to 93 has 10 cells.
            const int L = end - start + 1;
            const QString title = QStringLiteral("Invalid Formatted Input Field Length");
            if (!comma) {
                // A plain length is written back as a number. The comma form is only parsed into
                // fmt, so its text stays as entered.
                length = normalise(f_.length, fLength);
                if (length < 1 || length > L)
                    refuse(QStringLiteral("The input field length cannot be less than 1 or greater than the host field "
                                          "length of ")
                               + n(L) + QLatin1Char('.'),
                           QStringLiteral("Input Field Too Long"), fLength);
            } else {
                // Tested before parsing, as a leading comma leaves the digits part empty.
                if (f_.length.startsWith(QLatin1Char(',')))
                    refuse(QStringLiteral("The formatted input field length must entered be in the format of ##,##."),
                           title, fLength);
                fmt = formatted(f_.length);
                if (fmt.digits <= 0)
                    refuse(QStringLiteral("The formatted input field length must be greater than zero."), title, fLength);
                if (fmt.decimals < 0)
                    refuse(QStringLiteral("The formatted input field decimal length must be greater than or equal to "
                                          "zero."),
                           title, fLength);
                if (fmt.digits > L)
                    refuse(QStringLiteral("The formatted input field length cannot be greater than the host field "
                                          "length of ")
                               + n(L) + QLatin1Char('.'),
                           title, fLength);
                // The decimals are part of the total: "8,2" passes, "2,8" does not.
                if (fmt.decimals > fmt.digits)
                    refuse(QStringLiteral("The formatted input field decimal length cannot be greater than the "
                                          "formatted input total field length."),
                           title, fLength);
            }
        } else {
            const int hostRow = normalise(f_.hostRow, fHostRow);
            if (hostRow < 1 || hostRow > host_.rows)
                refuse(QStringLiteral("The host row must be between 1 and ") + n(host_.rows) + QLatin1Char('.'),
                       QStringLiteral("Invalid Host Row"), fHostRow);
            const int hostCol = normalise(f_.hostCol, fHostCol);
            if (hostCol < 1 || hostCol > host_.cols)
                refuse(QStringLiteral("The host column must be between 1 and ") + n(host_.cols) + QLatin1Char('.'),
                       QStringLiteral("Invalid Host Column"), fHostCol);
            // A field of no cells cannot be typed into, nor stored with a length the device accepts.
            if (comma) {
                fmt = formatted(f_.length);
                length = fmt.digits;
            } else {
                // Checked through a copy, so under VT the length field keeps its text.
                length = intValue(f_.length, fLength);
            }
            if (length < 1)
                refuse(QStringLiteral("The input field length cannot be less than 1."),
                       QStringLiteral("Input Field Too Long"), fLength);
        }
        const int w = comma ? fmt.digits + 1 : length;
        // A graphical field must end on the row it starts on, and length times height is counted
        // along that row: column 71, length 5 and height 2 end exactly at column 80.
        if (f_.guiField && col + w * h - 1 > page_.cols)
            refuse(QStringLiteral("The length of the graphical input field extends beyond the edge of the screen."),
                   QStringLiteral("Graphical Input Field Cannot Wrap"), fLength);
        const int first = cellNumber(row, col);
        int last = first + length - 1;
        // The comma form needs its own end, because outside VT length is still 0 here. "8,2" from
        // cell 165 ends at 173, nine cells, while "8,0" ends at 172.
        if (comma)
            last = fmt.decimals == 0 ? first + fmt.digits - 1 : first + fmt.digits;
        if (last > cells())
            refuse(QStringLiteral("The length of the input field extends beyond the end of the screen."),
                   QStringLiteral("Input Field Too Long"), fLength);
        // The end computed for one row gives the width, and the height then repeats it downwards.
        return rowsOf(first, last - first + 1, h, page_.cols);
    }

    // Serves two kinds of element: the image flag decides whether the value is a label text or a
    // file name, and the size rules are shared.
    Extent labelOrImage()
    {
        const QString fRow = QStringLiteral("txtGUIRow"), fCol = QStringLiteral("txtGUICol"),
                      fText = QStringLiteral("txtGUILabelCaption");
        const int row = normalise(f_.row, fRow);
        if (row < 1 || row > page_.rows)
            refuse(QStringLiteral("The Row must be between 1 and ") + n(page_.rows) + QLatin1Char('.'),
                   QStringLiteral("Invalid Row"), fRow);
        const int col = normalise(f_.col, fCol);
        if (col < 1 || col > page_.cols)
            refuse(QStringLiteral("The Column must be between 1 and ") + n(page_.cols) + QLatin1Char('.'),
                   QStringLiteral("Invalid Column"), fCol);
        const QString text = f_.value.trimmed();
        if (!f_.image) {
            const QString title = QStringLiteral("Graphical Label Text");
            if (text.isEmpty())
                refuse(QStringLiteral("A value for the Graphical Label Text must be entered."), title, fText);
            // A colour prefix such as "[rgb FF0000]" is 12 characters long with its closing
            // bracket at index 11. If only blanks follow, the label would have a colour but no
            // text. The size is tested first so that at(11) stays within the text.
            if (text.startsWith(QLatin1String("[rgb ")) && text.size() >= 12 && text.at(11) == QLatin1Char(']')
                && text.mid(12).trimmed().isEmpty())
                refuse(QStringLiteral("If an rgb color is specified, a caption for the Graphical Label Text must be "
                                      "entered."),
                       title, fText);
            // Label text and script share one limit of 400, counted on the trimmed texts; exactly
            // 400 passes.
            const qsizetype total = text.size() + f_.script.trimmed().size();
            if (total > 400)
                refuse(QStringLiteral("The total length of the Graphical Label Text plus the Tap Script (") + n(total)
                           + QStringLiteral(") cannot exceed 400 characters."),
                       QStringLiteral("Graphical Label Size is Too Big"), fText);
        } else {
            if (text.isEmpty())
                refuse(QStringLiteral("A value for the Image File Name/URL must be entered."),
                       QStringLiteral("Graphical Image File Name/URL"), fText);
            // Only images have their opacity checked and rewritten; for a label the field is left
            // alone.
            const int opacity = normalise(f_.opacity, QStringLiteral("txtGUIImageOpacity"));
            if (opacity < 0 || opacity > 100)
                refuse(QStringLiteral("The Image Opacity value must be between 0 and 100."),
                       QStringLiteral("Invalid Image Opacity"), QStringLiteral("txtGUIImageOpacity"));
        }
        return sized(row, col, QStringLiteral("txtGUIWidth"), QStringLiteral("txtGUIHeight"));
    }

    // Expects a row and column already known to be on the page, since the limits are counted from
    // them. As the width stays within the row and the height within the page, no separate test
    // against the last cell is needed.
    Extent sized(int row, int col, const QString& fWidth, const QString& fHeight)
    {
        const int width = normalise(f_.width, fWidth);
        if (width < 1 || width > page_.cols - col + 1)
            refuse(QStringLiteral("The Width must be between 1 and ") + n(page_.cols - col + 1) + QLatin1Char('.'),
                   QStringLiteral("Invalid Width"), fWidth);
        const int height = normalise(f_.height, fHeight);
        if (height < 1 || height > page_.rows - row + 1)
            refuse(QStringLiteral("The Height must be between 1 and ") + n(page_.rows - row + 1) + QLatin1Char('.'),
                   QStringLiteral("Invalid Height"), fHeight);
        return rowsOf(cellNumber(row, col), width, height, page_.cols);
    }

    Extent button()
    {
        const QString fRow = QStringLiteral("txtButtonRow"), fCol = QStringLiteral("txtButtonCol"),
                      fCaption = QStringLiteral("txtButtonCaption"), fScript = QStringLiteral("txtButtonScript"),
                      fHostRow = QStringLiteral("txtButtonHostRow"), fHostCol = QStringLiteral("txtButtonHostCol"),
                      fRegex = QStringLiteral("txtButtonRegex");
        const int row = normalise(f_.row, fRow);
        if (row < 1 || row > page_.rows)
            refuse(QStringLiteral("The Row must be between 1 and ") + n(page_.rows) + QLatin1Char('.'),
                   QStringLiteral("Invalid Row"), fRow);
        const int col = normalise(f_.col, fCol);
        if (col < 1 || col > page_.cols)
            refuse(QStringLiteral("The Column must be between 1 and ") + n(page_.cols) + QLatin1Char('.'),
                   QStringLiteral("Invalid Column"), fCol);
        const QString caption = f_.value.trimmed(), script = f_.script.trimmed(), regex = f_.regex.trimmed();
        // The caption may be missing when there is a regular expression; the script is required
        // either way.
        if (caption.isEmpty() && regex.isEmpty())
            refuse(QStringLiteral("A value for the Graphical Button Caption must be entered."),
                   QStringLiteral("Graphical Button Caption"), fCaption);
        if (script.isEmpty())
            refuse(QStringLiteral("A value for the Graphical Button Script must be entered."),
                   QStringLiteral("Graphical Button Script"), fScript);
        // Three texts share the 400 characters here, again counted after trimming.
        const qsizetype total = caption.size() + script.size() + regex.size();
        if (total > 400)
            refuse(QStringLiteral("The total length of the Graphical Button Caption plus the Script and Regex (")
                       + n(total) + QStringLiteral(") cannot exceed 400 characters."),
                   QStringLiteral("Graphical Button Size is Too Big"), fCaption);
        // Must run before the width is read below, because it is sized() that checks the field and
        // writes the number into it.
        const Extent extent = sized(row, col, QStringLiteral("txtButtonWidth"), QStringLiteral("txtButtonHeight"));
        const int width = f_.width.toInt();
        // Rewritten as numbers even without an expression, since the rule for that case also looks
        // at them.
        const int hostRow = normalise(f_.hostRow, fHostRow), hostCol = normalise(f_.hostCol, fHostCol);
        if (!regex.isEmpty()) {
            // Zero is tested ahead of the range so that an unset host position gets its own
            // message.
            if (hostRow == 0 || hostCol == 0)
                refuse(QStringLiteral("When using a regular expression, you must specify a Host Row and Host Column."),
                       QStringLiteral("Host Row and Host Column Required"), fHostRow);
            if (hostRow < 1 || hostRow > host_.rows)
                refuse(QStringLiteral("The Host Row must be between 1 and ") + n(host_.rows) + QLatin1Char('.'),
                       QStringLiteral("Invalid Host Row"), fHostRow);
            if (hostCol < 1 || hostCol > host_.cols)
                refuse(QStringLiteral("The Host Column must be between 1 and ") + n(host_.cols) + QLatin1Char('.'),
                       QStringLiteral("Invalid Host Column"), fHostCol);
            // The button's width must also fit on the host row from the host column. Width 12 at
            // host column 75 of 80 would end at 86, and the message offers a width up to 6 or a
            // column up to 69.
            if (hostCol + width - 1 > host_.cols)
                refuse(QStringLiteral("The Width must be between 1 and ") + n(host_.cols - hostCol + 1)
                           + QStringLiteral("\r\nor the Host Column must be between 1 and ")
                           + n(host_.cols - width + 1) + QLatin1Char('.'),
                       QStringLiteral("Invalid Width"), fHostCol);
        } else if (page_.serverBuild >= 151 && (hostRow != 0 || hostCol != 0)) {
            // Applies from server build 151 on; with a lower build a host position without an
            // expression is let through.
            refuse(QStringLiteral("The regular expression must be entered if a Host Row or Host Column is specified."),
                   QStringLiteral("Regular Expression Required"), fRegex);
        }
        // Held back until now so that the host rules can still refuse after the size has passed.
        return extent;
    }

    void colours()
    {
        // The number ends up in the name of the colour control to focus, so it must match that
        // control's suffix. -1 means the frame has no colour rule, as for images and buttons.
        int list = -1;
        switch (f_.frame) {
        case 4: list = 0; break;
        case 5: list = 1; break;
        case 6: list = 2; break;
        case 7: list = 3; break;
        case 10: list = f_.image ? -1 : 4; break;
        default: break;
        }
        if (list < 0)
            return;
        // The names are compared exactly as text. Equal colours are let through in two cases, when
        // both are "*HOST" or both are "Black".
        if (f_.foreText == f_.backText && f_.foreText != QLatin1String("*HOST") && f_.foreText != QLatin1String("Black"))
            refuse(QStringLiteral("The foreground and background colors must be different."),
                   QStringLiteral("Different colors required"), QStringLiteral("lbForeColor%1").arg(list));
    }

    // The element is stored under the key of its row and column: a key another element holds
    // would fail the store after the old element was taken out, so it is refused here.
    void keyRule()
    {
        if (!page_.page)
            return;
        // The frame rules have already written plain numbers into both fields, so toInt() gives
        // the position that was checked.
        const QString key = RefElement_Key(f_.row.toInt(), f_.col.toInt());
        const auto other = page_.page->screenElements.Item(key);
        // Finding the selected element under its own key is fine, as it is the one being replaced.
        // This also catches a clash with a background image, which the overlap rule skips.
        if (other && !(selected_ && selected_->key.compare(key, Qt::CaseInsensitive) == 0))
            refuse(QStringLiteral("This element will overlap another element in this reformatted screen."),
                   QStringLiteral("Element Overlap Not Allowed"), QString());
    }

    ReformatFields& f_;
    const DesignPage& page_;
    const HostScreen& host_;
    const clsRefElement* selected_;
};

} // namespace

DesignCheck ScreenReco_Design_Element_Check(ReformatFields& fields, const CheckContext& context)
{
    // Checker dereferences both pointers in its constructor, so this test must come first. With
    // either one absent no rule is applied.
    if (!context.page || !context.host)
        return {};
    return Checker(fields, context).run();
}

// Tests a move: the element keeps its stored size and only its first cell changes. Apart from a
// variable the page does not know, only an overlap is refused; the new row and column are not
// checked against the page's limits.
DesignCheck ScreenReco_Design_Element_ValidateClass(int newRow, int newCol, const clsRefElement& e,
                                                    const CheckContext& context)
{
    if (!context.page)
        return {};
    const DesignPage& page = *context.page;
    const int first = (newRow - 1) * page.cols + newCol;
    Extent extent;
    const QString& type = e.elementType;
    try {
        // A background image takes no cells, so it can be moved without a check.
        if (type == QLatin1String("guibackgroundimage"))
            return {};
        if (type == QLatin1String("constant")) {
            extent = rowsOf(first, int(e.elementValue.trimmed().size()), 1, page.cols);
        } else if (type == QLatin1String("variable")) {
            const auto v = page.variable(e.elementValue);
            // Without its definition the variable's length is unknown, so the extent cannot be
            // worked out.
            if (!v)
                refuse(QStringLiteral("You must select a variable before you can move this element."),
                       QStringLiteral("Invalid Variable"), QString());
            extent = rowsOf(first, v->variableLength, 1, page.cols);
        } else if (type == QLatin1String("input")) {
            int width = e.elementLength * e.elementHeight;
            // Outside VT a formatted length replaces the stored one: "8,2" counts 9 cells and
            // "8,0" counts 8, as in Checker::input().
            if (!Design_IsVT(page.emulation) && e.elementInputFormat.contains(QLatin1Char(','))) {
                const Formatted f = formatted(e.elementInputFormat);
                width = f.decimals != 0 ? f.digits + 1 : f.digits;
            }
            extent = rowsOf(first, width, e.elementHeight, page.cols);
        } else {
            // The types left over are measured by their stored width and height.
            extent = rowsOf(first, e.elementWidth, e.elementHeight, page.cols);
        }
        // The element's present position is left out so that a short move onto its own old cells
        // is allowed. Other input fields count as one continuous run here, whereas Checker::run()
        // treats them as stacked rows.
        overlapRule(page, extent, qMakePair(int(e.elementRow), int(e.elementCol)), true);
    } catch (const Refusal& r) {
        return r.check;
    }
    return {};
}

} // namespace qv::admin
