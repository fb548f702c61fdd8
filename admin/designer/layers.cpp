/*
 * Composes the designed page's text, colour and attribute strings from its elements, and finds
 * which element, string or variable covers a cell. A full build creates blank layers of full size
 * and then draws the elements in collection order, so a later one overwrites an earlier one; a
 * single element can afterwards be drawn or erased in place. Drawing goes through helpers that
 * only overwrite existing characters, so the layers must be built before one element is rendered.
 * Drawing positions and the page's input ranges count cells from 1, while the cell look-ups and
 * the host's input ranges count from 0.
 */
#include "admin/designer/layers.h"

#include "admin/designer/cells.h"
#include "admin/core/textroutines.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

namespace {

// Writes text over layer from 1-based position p, never extending the layer.
void put(QString& layer, int p, const QString& text)
{
    // The layer is one long string, so text runs on past a row's end: four characters at p = 79 on
    // an 80-column page fill the last two cells of row 1 and the first two of row 2.
    for (int i = 0; i < text.size(); ++i) {
        const int at = p - 1 + i;
        // Characters before the first cell are dropped and the rest keep their places: "ABCD" at p
        // = -1 leaves "CD" in the first two cells.
        if (at < 0)
            continue;
        if (at >= layer.size())
            return;
        layer[at] = text.at(i);
    }
}

// Gives one layer character n times; zero or a negative n gives an empty string, which put turns
// into no change.
QString repeated(int code, int n)
{
    return n > 0 ? QString(n, QChar(char16_t(code))) : QString();
}

// n characters of layer from 1-based position s, padded with blanks (code 0 for the code layers
// is not wanted: a short map gives what it has).
QString slice(const QString& layer, int s, int n)
{
    // With nothing to read the result is empty, so a caller that passes it straight to put leaves
    // the target cells as they were.
    if (n <= 0 || s < 1)
        return {};
    return layer.mid(s - 1, n);
}

// Cell number counted from 1: row 2, column 5 on an 80-column page is 85. Callers that need a
// 0-based cell subtract 1.
int position(const DesignPage& page, const clsRefElement& e)
{
    return (e.elementRow - 1) * page.cols + e.elementCol;
}

// One "*HOST" setting is enough to take both colours from the host, because a colour character
// packs fore and back into a single code that is copied whole.
bool isHostColour(const clsRefElement& e)
{
    return e.elementForeGround == QLatin1String("*HOST") || e.elementBackGround == QLatin1String("*HOST");
}

// Text, colours and attributes of n cells from source s (1-based host position) into p.
void fromHost(DesignPage& page, const HostScreen& host, const clsRefElement& e, int p, int s, int n, bool withText)
{
    if (n <= 0)
        return;
    // Without text the cells keep what they show, so the caller has to blank them first, as draw
    // does for a VT input.
    if (withText)
        put(page.text, p, slice(host.text, s, n));
    put(page.colour, p,
        isHostColour(e) ? slice(host.colour, s, n)
                        : repeated(ScreenReco_Design_Color_GetCode(e.elementForeGround, e.elementBackGround), n));
    // The attribute setting is compared with "HOST", without the asterisk that the colour settings
    // carry.
    put(page.attributes, p,
        e.elementAttributes == QLatin1String("HOST")
            ? slice(host.attributes, s, n)
            : repeated(ScreenReco_Design_Attribute_GetLayerCode(e.elementAttributes), n));
}

// Erases n cells in all three layers together, so that no colour or attribute of the former
// content stays behind under the blanks.
void blanks(DesignPage& page, int p, int n)
{
    if (n <= 0)
        return;
    put(page.text, p, QString(n, QLatin1Char(' ')));
    put(page.colour, p, repeated(ScreenReco_Design_Color_GetCode(QStringLiteral("white"), page.background), n));
    put(page.attributes, p, repeated(kAttrNone, n));
}

// The text's own length decides how many cells get colour and attributes; the element's length and
// width fields play no part.
void fixed(DesignPage& page, const clsRefElement& e, int p, const QString& text)
{
    put(page.text, p, text);
    put(page.colour, p, repeated(ScreenReco_Design_Color_GetCode(e.elementForeGround, e.elementBackGround),
                                 int(text.size())));
    put(page.attributes, p,
        repeated(ScreenReco_Design_Attribute_GetLayerCode(e.elementAttributes), int(text.size())));
}

void missingVariable(DesignPage& page, const clsRefElement& e, int p)
{
    // An empty id would draw nothing and leave no cell to see or click, so "?" stands in.
    // variableCells returns at least 1 for the same case, and the two must agree for erasing and
    // look-ups to cover what was drawn.
    const QString id = e.elementValue.isEmpty() ? QStringLiteral("?") : e.elementValue;
    put(page.text, p, id);
    put(page.colour, p, repeated(kMissingVariableCode, int(id.size())));
    put(page.attributes, p, repeated(kAttrNone, int(id.size())));
}

// Width of a variable element for erasing and look-ups: the variable's length while it exists,
// else the length of the id drawn in its place.
int variableCells(const DesignPage& page, const clsRefElement& e)
{
    if (const auto v = page.variable(e.elementValue))
        return v->variableLength;
    return qMax(1, int(e.elementValue.size()));
}

// Draws e; layout: as when the whole page is laid out (a VT host's input shows no host text and
// an initial cursor field is marked), else as one element drawn again on its own.
void draw(DesignPage& page, const HostScreen& host, const clsRefElement& e, bool layout)
{
    const int p = position(page, e);
    const QString& type = e.elementType;
    if (type == QLatin1String("constant")) {
        fixed(page, e, p, e.elementValue);
    } else if (type == QLatin1String("variable")) {
        const auto v = page.variable(e.elementValue);
        if (!v) {
            missingVariable(page, e, p);
            return;
        }
        // Source position in the host text, counted from 1 with the host's own column count: row
        // 3, column 10 on 80 columns is 2 * 80 + 10 = 170.
        const int s = (v->variableRow - 1) * host.cols + v->variableCol;
        QString text = slice(host.text, s, v->variableLength).trimmed();
        // Trimming moves the value to the left edge and padding restores the full length, so "  42
        // " of length 5 becomes "42   ". The padding also overwrites old characters, keeping the
        // text as wide as the colours below.
        text = text.leftJustified(qMax(0, int(v->variableLength)), QLatin1Char(' '));
        put(page.text, p, text);
        const int n = v->variableLength;
        put(page.colour, p, repeated(ScreenReco_Design_Color_GetCode(e.elementForeGround, e.elementBackGround), n));
        put(page.attributes, p, repeated(ScreenReco_Design_Attribute_GetLayerCode(e.elementAttributes), n));
    } else if (type == QLatin1String("input")) {
        // A graphical input has no characters in the layers, so nothing is drawn here.
        if (e.elementIsGUI)
            return;
        const int s = (e.elementHostRow - 1) * host.cols + e.elementHostCol;
        const bool withText = !layout || !Design_IsVT(page.emulation);
        // Blanking has to come before fromHost: it also sets the colour and attribute layers,
        // which fromHost then overwrites with the element's own.
        if (!withText)
            blanks(page, p, e.elementLength);
        fromHost(page, host, e, p, s, e.elementLength, withText);
        // The cursor mark applies from build 146 on. The range test is needed because the lines
        // below index the strings directly, without the clipping that put does.
        if (layout && page.serverBuild > 145 && e.elementInitialCursorPos && p >= 1 && p <= page.attributes.size()) {
            // The blink bit is added to the attributes just drawn, so bold or underline on that
            // cell is kept.
            page.attributes[p - 1] = QChar(char16_t(page.attributes.at(p - 1).unicode() | kAttrBlink));
            page.colour[p - 1] = QChar(char16_t(ScreenReco_Design_Color_GetCode(QStringLiteral("white"),
                                                                                 QStringLiteral("black"))));
        }
    } else if (type == QLatin1String("copy")) {
        for (int g = 1; g <= e.elementHeight; ++g) {
            // Host and page may differ in width, so the source steps by host.cols and the target
            // by page.cols. From row 5, column 10 of a 132-column host, s is 538 for the first row
            // and 670 for the second.
            const int s = e.elementHostCol + (e.elementHostRow - 1 + g - 1) * host.cols;
            fromHost(page, host, e, p + (g - 1) * page.cols, s, e.elementWidth, true);
        }
    }
}

} // namespace

bool Design_IsVT(const QString& emulation)
{
    // The comparison is case-sensitive, so "vt220" does not count as a VT host.
    return emulation.startsWith(QLatin1String("VT"));
}

bool ScreenReco_Design_LoadHostMap(const QString& name, const colScreenMaps& maps, int serverBuild,
                                   const QString& emulation, HostScreen& host)
{
    const auto map = maps.Item(name);
    // Leaving before host is touched keeps the screen loaded earlier when the name is unknown.
    if (!map) {
        ui::MsgBox(QStringLiteral("Could not locate the Screen Map '") + name + QStringLiteral("'."), ui::Buttons::OK,
                   ui::Icon::Critical, QStringLiteral("Screen Map Not Found"));
        return false;
    }
    // Starting from an empty screen matters for the input fields, which are appended below and
    // would otherwise pile up from one map to the next.
    host = HostScreen{};
    host.mapName = map->mapName;
    host.rows = map->mapHostRows;
    host.cols = map->mapHostCols;
    host.text = map->mapTextLayer;
    host.colour = map->mapColorLayer;
    host.attributes = map->mapAttributeLayer;
    // Both conditions must hold. A stored field of 81 to 90 then becomes 80 to 89.
    const bool lower = serverBuild < 143 && emulation == QLatin1String("3270");
    for (const QString& entry : map->mapInputFields) {
        qint16 start = 0;
        qint16 end = 0;
        // An entry whose offsets can't be read is skipped, and the remaining fields still load.
        if (!ScreenMap_FieldOffsets(entry, start, end))
            continue;
        host.inputFields.append({start - (lower ? 1 : 0), end - (lower ? 1 : 0)});
    }
    return true;
}

// The position must use the same base as the ranges: 0-based with HostScreen::inputFields, 1-based
// with DesignPage::inputFields. The outputs stay untouched when no range matches.
bool ScreenReco_Design_isFieldAtPosition(const QList<CellRange>& fields, int position, int* start, int* end)
{
    for (const CellRange& f : fields) {
        if (f.start <= position && position <= f.end) {
            if (start)
                *start = f.start;
            if (end)
                *end = f.end;
            return true;
        }
    }
    return false;
}

void ScreenReco_Design_LoadReformatMap(DesignPage& page, const HostScreen& host)
{
    const int n = page.cells();
    // The layers get their full size here, before any element is drawn, because put never extends
    // them. Without a page they simply stay blank.
    page.text = QString(n, QLatin1Char(' '));
    page.colour = repeated(ScreenReco_Design_Color_GetCode(QStringLiteral("white"), page.background), n);
    page.attributes = repeated(0, n);
    page.inputFields.clear();
    page.dynamicBackgroundFile.clear();
    page.dynamicBackgroundStyle = 0;
    if (page.page) {
        for (const auto& e : page.page->screenElements) {
            // This element kind uses its value as the file name and its column as the picture
            // style. It draws no cells, and if there are several the last one wins.
            if (e->elementType == QLatin1String("guibackgroundimage")) {
                page.dynamicBackgroundFile = e->elementValue;
                page.dynamicBackgroundStyle = e->elementCol;
                continue;
            }
            // Graphical inputs get a range too, although draw leaves the layers alone for them. An
            // input at cell 85 with length 10 gives 85 to 94.
            if (e->elementType == QLatin1String("input")) {
                const int p = position(page, *e);
                page.inputFields.append({p, p + e->elementLength - 1});
            }
            draw(page, host, *e, true);
        }
    }
    // The host entry's picture is a fallback, used only when the page's elements named no file. A
    // style that isn't a number reads as 0.
    if (page.dynamicBackgroundFile.isEmpty() && page.guiSettings.contains(QStringLiteral("bgfilename"))) {
        page.dynamicBackgroundFile = page.guiSettings.value(QStringLiteral("bgfilename"));
        page.dynamicBackgroundStyle = int(page.guiSettings.value(QStringLiteral("bgstyle"), QStringLiteral("0")).toInt());
    }
}

// Changes the layers only; page.inputFields is left as it is and has to be kept in step by the
// caller. Drawing with layout off means that a VT input shows its host text and an initial cursor
// field gets no mark.
void ScreenReco_Design_Element_Render(DesignPage& page, const HostScreen& host, const clsRefElement& e, bool remove)
{
    if (!remove) {
        draw(page, host, e, false);
        return;
    }
    // The cells to erase are worked out from e as it is now, so erase before changing its
    // position, value or size. Cells shared with another element are blanked as well.
    const int p = position(page, e);
    const QString& type = e.elementType;
    if (type == QLatin1String("constant"))
        blanks(page, p, int(e.elementValue.size()));
    else if (type == QLatin1String("variable"))
        blanks(page, p, variableCells(page, e));
    else if (type == QLatin1String("input") && !e.elementIsGUI)
        blanks(page, p, e.elementLength);
    else if (type == QLatin1String("copy"))
        for (int g = 1; g <= e.elementHeight; ++g)
            blanks(page, p + (g - 1) * page.cols, e.elementWidth);
}

QList<CellRange> Design_PageCells(const DesignPage& page, const clsRefElement& e)
{
    // From here on cells count from 0, one less than the drawing position. The ranges are not
    // clipped to the page.
    const int start = position(page, e) - 1;
    auto one = [&](int n) { return n > 0 ? QList<CellRange>{{start, start + n - 1}} : QList<CellRange>{}; };
    const QString& type = e.elementType;
    if (type == QLatin1String("constant"))
        return one(int(e.elementValue.size()));
    if (type == QLatin1String("variable"))
        return one(variableCells(page, e));
    if (type == QLatin1String("input") && !e.elementIsGUI)
        return one(e.elementLength);
    // A block gives one range per row: start 84, width 10 and height 2 on 80 columns give 84 to 93
    // and 164 to 173.
    if (type == QLatin1String("copy")) {
        QList<CellRange> r;
        for (int g = 0; g < e.elementHeight && e.elementWidth > 0; ++g)
            r.append({start + g * page.cols, start + g * page.cols + e.elementWidth - 1});
        return r;
    }
    return {};
}

QList<CellRange> Design_HostCells(const DesignPage& page, const HostScreen& host, const clsRefElement& e)
{
    const QString& type = e.elementType;
    if (type == QLatin1String("variable")) {
        const auto v = page.variable(e.elementValue);
        // A variable that is gone still covers page cells, where its id is shown, but has no
        // source on the host.
        if (!v || v->variableLength <= 0)
            return {};
        const int s = (v->variableRow - 1) * host.cols + v->variableCol - 1;
        return {{s, s + v->variableLength - 1}};
    }
    // Graphical inputs are included, unlike in Design_PageCells, since they have a host position
    // even though they draw no page cells.
    if (type == QLatin1String("input")) {
        if (e.elementLength <= 0)
            return {};
        const int s = (e.elementHostRow - 1) * host.cols + e.elementHostCol - 1;
        return {{s, s + e.elementLength - 1}};
    }
    if (type == QLatin1String("copy")) {
        QList<CellRange> r;
        for (int g = 0; g < e.elementHeight && e.elementWidth > 0; ++g) {
            const int s = (e.elementHostRow - 1 + g) * host.cols + e.elementHostCol - 1;
            r.append({s, s + e.elementWidth - 1});
        }
        return r;
    }
    return {};
}

QList<CellRange> Design_HighlightedHostCells(const DesignPage& page, const HostScreen& host, const clsRefElement& e)
{
    if (e.elementType != QLatin1String("guibutton"))
        return Design_HostCells(page, host, e);
    // A button reads the host from its position on (a row of 0 names no position).
    if (e.elementHostRow < 1 || e.elementHostCol < 1 || e.elementWidth < 1)
        return {};
    // The width is used as a length within one run of cells: row 24, column 1 and width 12 on 80
    // columns give 1840 to 1851.
    const int s = (e.elementHostRow - 1) * host.cols + e.elementHostCol - 1;
    return {{s, s + e.elementWidth - 1}};
}

bool Design_BackgroundColourConflict(const DesignPage& page)
{
    // Build 148 itself still reports no conflict, and neither does a host entry without a colour
    // scheme.
    if (page.serverBuild <= 148 || !page.page || page.guiSettings.value(QStringLiteral("colorscheme")) != QLatin1String("gui"))
        return false;
    for (const auto& e : page.page->screenElements) {
        const QString& type = e->elementType;
        if (type == QLatin1String("guilabel") || type == QLatin1String("guibutton") || type == QLatin1String("guiimage")
            || (type == QLatin1String("input") && e->elementIsGUI))
            return true;
    }
    return false;
}

std::shared_ptr<clsRefElement> ScreenReco_Design_GetReformatElement(const DesignPage& page, int cell)
{
    if (!page.page)
        return nullptr;
    // Ranges are worked out afresh on each call, so a moved or resized element is found at its new
    // place with nothing to update.
    for (const auto& e : page.page->screenElements)
        for (const CellRange& r : Design_PageCells(page, *e))
            if (r.start <= cell && cell <= r.end)
                return e;
    return nullptr;
}

std::shared_ptr<clsRefElement> ScreenReco_Design_GetHostElement(const DesignPage& page, const HostScreen& host,
                                                                int hostCell)
{
    if (!page.page)
        return nullptr;
    for (const auto& e : page.page->screenElements)
        for (const CellRange& r : Design_HostCells(page, host, *e))
            if (r.start <= hostCell && hostCell <= r.end)
                return e;
    return nullptr;
}

int Design_StringCells(const QString& value)
{
    return RecoString_Cells(value);
}

std::shared_ptr<clsRecoString> ScreenReco_Design_GetRecognitionString(const colRecoStrings& strings, int hostCols,
                                                                      int hostCell)
{
    for (const auto& s : strings) {
        // Rows and columns count from 1 and cells from 0, so row 1, column 1 is cell 0. A length
        // of 0 puts the end before the start and can't match.
        const int start = (s->stringRow - 1) * hostCols + s->stringCol - 1;
        if (start <= hostCell && hostCell <= start + Design_StringCells(s->stringValue) - 1)
            return s;
    }
    return nullptr;
}

std::shared_ptr<clsRecoVar> ScreenReco_Design_GetScreenVariable(const colRecoVars& variables, int hostCols,
                                                                 int hostCell)
{
    for (const auto& v : variables) {
        const int start = (v->variableRow - 1) * hostCols + v->variableCol - 1;
        if (start <= hostCell && hostCell <= start + v->variableLength - 1)
            return v;
    }
    return nullptr;
}

QString Design_ElementListText(const clsRefElement& e)
{
    if (e.elementType == QLatin1String("guibackgroundimage"))
        return QStringLiteral("(GUI Background Image)");
    if (e.elementType == QLatin1String("input") && e.elementIsGUI)
        return e.key + QStringLiteral(" (Guiinput)");
    // A copy, so that raising the first letter doesn't alter the element's type, which the code
    // compares exactly. The empty check guards the indexing.
    QString kind = e.elementType;
    if (!kind.isEmpty())
        kind[0] = kind.at(0).toUpper();
    return e.key + QStringLiteral(" (") + kind + QLatin1Char(')');
}

void Design_RemoveInputRange(QList<CellRange>& fields, int start)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i).start == start) {
            // Stops at the first match, so of two ranges with the same start one remains.
            // Returning at once also avoids walking on over the shifted list.
            fields.removeAt(i);
            return;
        }
    }
}

QString ScreenReco_Design_SubstituteVariables(const QString& text, const QString& imagePath,
                                              const colRecoScreens* hostScreens, const QString& originalID,
                                              const HostScreen& host)
{
    QString out = text;
    // The image path is filled in even when there are no host screens to take variables from.
    out.replace(QStringLiteral("%networkimagepath%"), imagePath, Qt::CaseSensitive);
    if (!hostScreens)
        return out;
    for (const auto& screen : *hostScreens) {
        for (const auto& v : screen->variables) {
            // A blank originalID matches no screen, which leaves only the "$" variables usable.
            const bool usable = v->variableID.endsWith(QLatin1Char('$'))
                || (!originalID.trimmed().isEmpty() && originalID == screen->id);
            if (!usable)
                continue;
            QString value = v->staticValue;
            // A static value made up of blanks counts as none and the host text is read instead;
            // any other static value goes in untrimmed.
            if (value.trimmed().isEmpty())
                value = slice(host.text, (v->variableRow - 1) * host.cols + v->variableCol, v->variableLength).trimmed();
            // With no value the "%id%" stays visible in the text. Replacements run one after
            // another on the same string, so if two usable variables share an id, the first with a
            // value takes the place.
            if (!value.isEmpty())
                out.replace(QLatin1Char('%') + v->variableID + QLatin1Char('%'), value, Qt::CaseSensitive);
        }
    }
    return out;
}

} // namespace qv::admin
