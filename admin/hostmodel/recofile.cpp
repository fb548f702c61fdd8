/*
 * Converts recognition screens between clsRecoScreen objects and their XML elements, in both
 * directions. Writing goes through Writer, which nests screen, page and page element and drops
 * attributes by server build or when a value is unset. Reading takes a screen's own values first,
 * then its children, passing each page to readPage and each page element to readElement.
 * Incomplete entries are mostly skipped in a hosts file, while an export is held to stricter rules
 * and throws for more of them. The two directions must agree on which field carries which
 * attribute, since several fields change meaning with the element type.
 */
#include "admin/hostmodel/recofile.h"

#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "admin/hostmodel/sharedtext_p.h"
#include "platform/xml/appendtext.h"
#include "platform/xml/keep.h"

#include <QHash>

#include <optional>

namespace qv::admin {

namespace {

using xml::Element;

const QString kTrue = QStringLiteral("true");

QString flag(bool value)
{
    return value ? kTrue : QStringLiteral("false");
}

// Writing -----------------------------------------------------------------------------------

class Writer {
public:
    // New elements are created in the document that owns parent, so every element later handed to
    // child must belong to that document as well.
    Writer(Element parent, int build, RecoFile file = RecoFile::Hosts)
        : m_doc(parent.ownerDocument()), m_build(build), m_export(file == RecoFile::Export)
    {
    }

    Element child(Element parent, const char* name)
    {
        Element e = m_doc.createElement(xmlName(name));
        parent.appendChild(e);
        return e;
    }
    static void set(Element& e, const char* name, const QString& value)
    {
        e.setAttribute(xmlName(name), xmlChecked(value));
    }
    // Numbers go in without xmlChecked, as digits and a minus sign can stand in any XML attribute.
    static void set(Element& e, const char* name, qint64 value) { e.setAttribute(xmlName(name), value); }
    static void text(Element& e, const QString& value) { xml::AppendText(e, xmlChecked(value)); }
    // cursor_row and cursor_col together, above build 145, only when neither is "0".
    void cursor(Element& e, const QString& row, const QString& col) const
    {
        // The comparison is on text, so an empty string or "00" counts as set. The readers fill an
        // absent attribute with exactly "0", which keeps an unset cursor out of the next save.
        if (m_build > 145 && row != QLatin1String("0") && col != QLatin1String("0")) {
            set(e, "cursor_row", row);
            set(e, "cursor_col", col);
        }
    }
    Element screen(Element parent, const clsRecoScreen& s);
    void page(Element screen, const clsRefScreen& p);
    void element(Element page, const clsRefElement& e);

    // The test is strict: a gate of 145 opens at build 146.
    bool above(int gate) const { return m_build > gate; }

private:
    xml::Document m_doc;
    int m_build;
    bool m_export;
};

// Children are appended kind by kind. The reader goes by tag name, so the order between kinds does
// not matter to it, but the order within a kind does: keys, indexes and page numbers are given out
// in file order.
Element Writer::screen(Element parent, const clsRecoScreen& s)
{
    Element e = child(parent, "screen");
    // The map file is the screen's own text and goes in ahead of the child elements; the reader
    // takes it back through firstText.
    text(e, s.mapFile);
    set(e, "id", s.id);
    set(e, "enabled", flag(s.screenEnabled));
    set(e, "show", flag(s.screenShow));
    set(e, "show_instance", s.showInstance.trimmed());
    set(e, "allow_dups", flag(s.allowDups));
    // An export always carries the cursor pair, even at zero. In a hosts file both halves must be
    // set: row 5 with column "0" writes neither.
    if (m_export || (s.cursor_row > 0 && s.cursor_col != QLatin1String("0"))) {
        set(e, "cursor_row", qint64(s.cursor_row));
        set(e, "cursor_col", s.cursor_col);
    }
    if (m_export || s.event_start_pos > 0)
        set(e, "event_start_pos", qint64(s.event_start_pos));
    if (above(145)) {
        set(e, "upscale_enabled", flag(s.upscaleEnabled));
        set(e, "upscale_fullscreen", flag(s.upscaleFullScreen));
        // The locked position is only written as a pair, so row 10 with column 0 leaves both
        // attributes out.
        if (s.viewportLockedRow > 0 && s.viewportLockedCol > 0) {
            set(e, "locked_row", qint64(s.viewportLockedRow));
            set(e, "locked_col", qint64(s.viewportLockedCol));
        }
        if (s.inactivityTimeout > 0)
            set(e, "inactivity_timeout", qint64(s.inactivityTimeout));
    }
    for (const auto& str : s.strings) {
        Element c = child(e, "string");
        set(c, "row", qint64(str->stringRow));
        set(c, "col", qint64(str->stringCol));
        set(c, "case", flag(str->stringCaseSensitive));
        set(c, "not_match", flag(str->stringNotMatch));
        text(c, str->stringValue);
    }
    for (const auto& v : s.variables) {
        Element c = child(e, "variable");
        set(c, "id", v->variableID);
        set(c, "row", qint64(v->variableRow));
        set(c, "col", qint64(v->variableCol));
        set(c, "len", qint64(v->variableLength));
        cursor(c, v->variableCursorRow, v->variableCursorCol);
        // The test trims but the value is written as it stands; elementText trims it at the next
        // load.
        if (!v->staticValue.trimmed().isEmpty())
            text(c, v->staticValue);
    }
    // Ordered by screenIndex, because the reader numbers these entries by their place in the file.
    // ItemsByIndex looks for 1 to Count and takes the first match, so indexes must run without
    // gaps or repeats for every entry to be written.
    for (const auto& api : ItemsByIndex(s.hostAPIs, &clsRecoHostAPI::screenIndex)) {
        // The number is padded to three digits: API 7 is stored as 007, which int16 reads back as
        // 7.
        Element c = child(e, "hostapi");
        set(c, "number", QStringLiteral("%1").arg(api->apiNumber, 3, 10, QLatin1Char('0')));
        set(c, "screen", api->screenInstance);
        set(c, "fullscreen", flag(api->onlyFullScreen));
        set(c, "transition_screenid", api->transitionScreenID.trimmed());
        cursor(c, api->apiCursorRow, api->apiCursorCol);
        if (!api->inactiveExtras.trimmed().isEmpty())
            set(c, "inactive_extras", api->inactiveExtras);
        text(c, api->apiData);
    }
    for (const auto& r : ItemsByIndex(s.autoresponses, &clsRecoAutoRsp::screenIndex)) {
        Element c = child(e, "response");
        set(c, "screen", r->screenInstance);
        set(c, "fullscreen", flag(r->onlyFullScreen));
        set(c, "transition_screenid", r->transitionScreenID.trimmed());
        cursor(c, r->responseCursorRow, r->responseCursorCol);
        text(c, r->responseScript);
    }
    // An export carries the input modifiers whatever the build; a hosts file needs build 141 or
    // later.
    if (m_export || above(140)) {
        for (const auto& m : s.inputModifiers) {
            Element c = child(e, "input");
            set(c, "type", m->modifierType);
            cursor(c, m->modifierCursorRow, m->modifierCursorCol);
            text(c, m->modifierData);
        }
    }
    // The file holds no page number. The reader numbers pages of one size in file order, so the
    // key order used here decides which of them comes back as page 1.
    for (const QString& key : s.reformatScreens.getSorted()) {
        if (key.trimmed().isEmpty())
            continue;
        if (const auto p = s.reformatScreens.Item(key))
            page(e, *p);
    }
    return e;
}

void Writer::page(Element screen, const clsRefScreen& p)
{
    Element e = child(screen, "reformat");
    set(e, "device_rows", qint64(p.screenDeviceRows));
    set(e, "device_cols", qint64(p.screenDeviceCols));
    // Without this attribute the reader falls back to black, so up to build 140 another background
    // does not survive a save and a load.
    if (above(140))
        set(e, "background", p.screenBackground);
    text(e, p.screenDescription);
    for (const auto& el : p.screenElements)
        element(e, *el);
}

// The fields of clsRefElement change meaning with the type. For example, elementHostCol is the
// halign of a guilabel, the border of a guiimage and the host column of a guibutton, and
// elementLength holds a label's fontstyle. Each branch must mirror the branch of the same type in
// readElement, so change both together.
void Writer::element(Element page, const clsRefElement& el)
{
    Element e = child(page, "element");
    const QString& type = el.elementType;
    set(e, "type", type);
    const QString script = el.elementScript.trimmed();
    if (type == QLatin1String("guilabel")) {
        set(e, "row", qint64(el.elementRow));
        set(e, "col", qint64(el.elementCol));
        set(e, "height", qint64(el.elementHeight));
        set(e, "width", qint64(el.elementWidth));
        set(e, "halign", qint64(el.elementHostCol));
        set(e, "forecolor", el.elementForeGround);
        set(e, "backcolor", el.elementBackGround);
        set(e, "fontstyle", qint64(el.elementLength));
        set(e, "fontname", el.elementAttributes);
        set(e, "caption", el.elementValue);
        text(e, script);
        return;
    }
    if (type == QLatin1String("guiimage")) {
        set(e, "row", qint64(el.elementRow));
        set(e, "col", qint64(el.elementCol));
        set(e, "height", qint64(el.elementHeight));
        set(e, "width", qint64(el.elementWidth));
        set(e, "border", qint64(el.elementHostCol));
        set(e, "imagefile", el.elementValue);
        // Both "" and "0" stand for no alignment. The reader turns a missing attribute into "0",
        // so an image without alignment gains no attribute by being loaded and saved.
        const auto aligned = [](const QString& v) { return !v.isEmpty() && v != QLatin1String("0"); };
        if (above(150) && aligned(el.elementForeGround))
            set(e, "halign", el.elementForeGround);
        if (above(150) && aligned(el.elementBackGround))
            set(e, "valign", el.elementBackGround);
        text(e, script);
        return;
    }
    if (type == QLatin1String("guibutton")) {
        set(e, "row", qint64(el.elementRow));
        set(e, "col", qint64(el.elementCol));
        set(e, "height", qint64(el.elementHeight));
        set(e, "width", qint64(el.elementWidth));
        if (el.elementHostRow > 0)
            set(e, "host_row", qint64(el.elementHostRow));
        if (el.elementHostCol > 0)
            set(e, "host_col", qint64(el.elementHostCol));
        // An image or button for build 150 or lower is still written, only without its alignment
        // or regex.
        if (above(150) && !el.elementInputFormat.trimmed().isEmpty())
            set(e, "regex", el.elementInputFormat);
        set(e, "caption", el.elementValue);
        text(e, script);
        return;
    }
    // Row and column hold opacity and style here, so this branch has to return before the
    // host-mode code below, which would write them as a position.
    if (type == QLatin1String("guibackgroundimage")) {
        set(e, "opacity", qint64(el.elementRow));
        set(e, "style", qint64(el.elementCol));
        if (el.elementIsGUI)
            set(e, "persistent", kTrue);
        text(e, el.elementValue.trimmed());
        return;
    }
    // Host-mode elements: constant, variable, copy, input and any other type.
    const bool input = type == QLatin1String("input");
    if (el.elementRow > 0)
        set(e, "row", qint64(el.elementRow));
    if (el.elementCol > 0)
        set(e, "col", qint64(el.elementCol));
    // A format such as "7,2" is written whole. elementLength holds only the figure worked out from
    // it, 8 in this case, and writing that instead would lose the part after the comma.
    if (!el.elementInputFormat.trimmed().isEmpty())
        set(e, "len", el.elementInputFormat);
    else if (el.elementLength > 0)
        set(e, "len", qint64(el.elementLength));
    if (el.elementWidth > 0)
        set(e, "width", qint64(el.elementWidth));
    // An input's height is written only when it is a GUI field taller than one row, because the
    // reader already gives an input without the attribute a height of 1. Other types write any
    // positive height.
    if (input ? (above(200) && el.elementIsGUI && el.elementHeight > 1) : el.elementHeight > 0)
        set(e, "height", qint64(el.elementHeight));
    // An export leaves this attribute out, since the element's text written at the end carries the
    // same value and readElement falls back to it for an export. In a hosts file the ghost text is
    // read from the attribute alone.
    if (input && !m_export && above(206) && el.elementIsGUI && !el.elementValue.trimmed().isEmpty())
        set(e, "ghost_text", el.elementValue.trimmed());
    if (el.elementHostRow > 0)
        set(e, "host_row", qint64(el.elementHostRow));
    if (el.elementHostCol > 0)
        set(e, "host_col", qint64(el.elementHostCol));
    // Leaving a blank value out is not neutral for the first three uses: readElement fills a
    // missing forecolor, backcolor or attributes with white, black or 0000.
    const auto setFilled = [&e](const char* name, const QString& value) {
        if (!value.trimmed().isEmpty())
            set(e, name, value);
    };
    setFilled("forecolor", el.elementForeGround);
    setFilled("backcolor", el.elementBackGround);
    setFilled("attributes", el.elementAttributes);
    setFilled("tap_script", el.elementScript);
    // This flag and those below are written only when set, as isTrue takes a missing attribute for
    // false.
    if (el.elementInputAutoEnter)
        set(e, "auto_enter", kTrue);
    if (above(145) && el.elementInitialCursorPos)
        set(e, "initial_cursor", kTrue);
    // One field feeds two attributes with different gates. At build 148 a marked input gets
    // gui_field, while a marked copy gets nothing; gui_tapspots starts at build 151.
    if (above(146) && input && el.elementIsGUI)
        set(e, "gui_field", kTrue);
    else if (above(150) && type == QLatin1String("copy") && el.elementIsGUI)
        set(e, "gui_tapspots", kTrue);
    text(e, el.elementValue.trimmed());
}

// Reading -----------------------------------------------------------------------------------

QString attr(const Element& e, const char* name)
{
    return SharedAttribute(e, name);
}

QString attrOr(const Element& e, const char* name, const QString& absent)
{
    return SharedAttribute(e, name, absent);
}

bool has(const Element& e, const char* name)
{
    return HasAttribute(e, name);
}

// Plain decimal digits with an optional minus that fit 16 bits: what nearly every stored number is,
// read without making text of it. Anything else takes the general reading rule.
std::optional<qint16> plainInt16(QByteArrayView v)
{
    qsizetype i = !v.isEmpty() && v.front() == '-' ? 1 : 0;
    // Refuses an empty value, a lone minus and more than five digits. With five digits n cannot
    // pass 99999, so the loop cannot overflow and one range test after it is enough.
    if (v.size() == i || v.size() - i > 5)
        return std::nullopt;
    int n = 0;
    for (; i < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9')
            return std::nullopt;
        n = n * 10 + (v[i] - '0');
    }
    if (v.front() == '-')
        n = -n;
    // Tested after the sign is applied, so that -32768 passes while 32768 is left to the general
    // rule.
    if (n < -32768 || n > 32767)
        return std::nullopt;
    return qint16(n);
}

qint16 int16(const Element& e, const char* name)
{
    QByteArrayView v;
    // The view spares building a QString. An absent attribute, a view that is not Plain, and text
    // such as "+5" or " 5" all fall through to readInt16, which decides their value.
    if (e.attributeView(name, &v) == Element::View::Plain) {
        if (const auto n = plainInt16(v))
            return *n;
    }
    return readInt16(attr(e, name));
}

// Only the exact text "true" counts, on the quick path as on the slow one; "True" and "1" give
// false.
bool isTrue(const Element& e, const char* name)
{
    QByteArrayView v;
    switch (e.attributeView(name, &v)) {
    case Element::View::Absent:
        return false;
    case Element::View::Plain:
        return v == "true";
    case Element::View::Other:
        break;
    }
    return attr(e, name) == kTrue;
}

QString elementText(const Element& e)
{
    // Trimmed, so text of nothing but blanks counts as empty in the conditions of the callers.
    return Shared(e.firstText().trimmed());
}

QString numberedKey(int n)
{
    return QStringLiteral("KEY") + QString::number(n);
}

// One page element of a known type, or nothing when it does not meet its condition.
// Whether the element has any child node (text or element).
bool hasContent(const Element& e)
{
    return !e.ownText().isEmpty() || !e.firstChildElement().isNull();
}

// Tests presence only: an attribute that is there but empty passes.
void require(const Element& e, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (!has(e, name))
            throw nullUseError();
    }
}

// Returns nothing when the element misses a condition of its type, and the caller then skips it
// without a report. cursorTaken belongs to the page and is carried from one element to the next.
// The type must already have passed knownType.
std::optional<clsRefElement> readElement(const Element& e, const QString& type, bool vtHost, bool exportFile,
                                         bool& cursorTaken)
{
    clsRefElement el;
    el.elementType = type;
    el.elementRow = int16(e, "row");
    el.elementCol = int16(e, "col");
    const auto hostColours = [&] {
        el.elementForeGround = attrOr(e, "forecolor", QStringLiteral("white")).trimmed();
        el.elementBackGround = attrOr(e, "backcolor", QStringLiteral("black")).trimmed();
        el.elementAttributes = attrOr(e, "attributes", QStringLiteral("0000")).trimmed();
        el.elementScript = attr(e, "tap_script").trimmed();
    };
    const bool placed = el.elementRow > 0 && el.elementCol > 0;
    if (type == QLatin1String("constant") || type == QLatin1String("variable")) {
        hostColours();
        el.elementValue = elementText(e);
        if (!placed || el.elementValue.isEmpty())
            return std::nullopt;
        return el;
    }
    if (type == QLatin1String("input")) {
        hostColours();
        const QString len = attr(e, "len");
        const qsizetype comma = len.indexOf(QLatin1Char(','));
        // With a comma the whole text is kept as the format and the length is worked out from it:
        // "7,2" gives 7 + 1 = 8, while "7,0" stays at 7.
        if (comma >= 0) {
            el.elementInputFormat = len;
            el.elementLength = readInt16(len.left(comma));
            if (leadingNumber(len.mid(comma + 1)) != 0)
                el.elementLength = qint16(el.elementLength + 1);
        } else {
            el.elementLength = readInt16(len);
        }
        el.elementHostRow = int16(e, "host_row");
        el.elementHostCol = int16(e, "host_col");
        el.elementInputAutoEnter = isTrue(e, "auto_enter");
        el.elementIsGUI = isTrue(e, "gui_field");
        // Every input starts at height 1. Only a GUI field may replace that, and a stored 0 is
        // turned back into 1; a height on any other input is ignored.
        el.elementHeight = 1;
        if (el.elementIsGUI) {
            if (has(e, "height"))
                el.elementHeight = int16(e, "height");
            if (el.elementHeight == 0)
                el.elementHeight = 1;
            el.elementValue = attr(e, "ghost_text").trimmed();
            // An export carries the value as the element's text.
            if (exportFile && el.elementValue.isEmpty())
                el.elementValue = elementText(e);
        }
        // A comma format counts as sized whatever length was worked out from it.
        const bool sized = el.elementLength > 0 || !el.elementInputFormat.isEmpty();
        // A VT host's input may come without a host position; for other emulations both host row
        // and host column must be positive.
        const bool hostPlaced = (el.elementHostRow > 0 && el.elementHostCol > 0) || vtHost;
        // This test comes before the cursor mark is handled, so an input that is left out does not
        // use up the page's one initial cursor.
        if (!placed || !sized || !hostPlaced)
            return std::nullopt;
        // Only the first marked input of a page keeps the initial cursor.
        if (isTrue(e, "initial_cursor") && !cursorTaken) {
            el.elementInitialCursorPos = true;
            cursorTaken = true;
        }
        return el;
    }
    if (type == QLatin1String("copy")) {
        hostColours();
        el.elementWidth = int16(e, "width");
        el.elementHeight = int16(e, "height");
        el.elementHostRow = int16(e, "host_row");
        el.elementHostCol = int16(e, "host_col");
        el.elementIsGUI = isTrue(e, "gui_tapspots");
        // Height is no condition here: a copy without one is kept, and the writer then leaves the
        // attribute out again.
        if (!placed || el.elementWidth <= 0 || el.elementHostRow <= 0 || el.elementHostCol <= 0)
            return std::nullopt;
        return el;
    }
    // Only the gui types are left at this point. The values read into el serve the label, image
    // and button; the background image builds its own element at the end.
    el.elementIsGUI = true;
    el.elementHeight = int16(e, "height");
    el.elementWidth = int16(e, "width");
    const bool sized = placed && el.elementWidth > 0 && el.elementHeight > 0;
    if (type == QLatin1String("guilabel")) {
        el.elementForeGround = attrOr(e, "forecolor", QStringLiteral("6"));
        el.elementBackGround = attrOr(e, "backcolor", QStringLiteral("0"));
        el.elementValue = attr(e, "caption").trimmed();
        el.elementHostCol = int16(e, "halign");
        el.elementLength = int16(e, "fontstyle");
        el.elementAttributes = attr(e, "fontname").trimmed();
        el.elementScript = elementText(e);
        if (!sized || el.elementValue.isEmpty())
            return std::nullopt;
        return el;
    }
    if (type == QLatin1String("guiimage")) {
        const auto alignment = [&e](const char* name) {
            const QString v = attr(e, name);
            return v.isEmpty() ? QStringLiteral("0") : v;
        };
        el.elementHostCol = int16(e, "border");
        el.elementValue = attr(e, "imagefile");
        el.elementScript = elementText(e);
        el.elementForeGround = alignment("halign");
        el.elementBackGround = alignment("valign");
        if (!sized || el.elementValue.isEmpty())
            return std::nullopt;
        return el;
    }
    if (type == QLatin1String("guibutton")) {
        el.elementHostRow = int16(e, "host_row");
        el.elementHostCol = int16(e, "host_col");
        el.elementInputFormat = attr(e, "regex").trimmed();
        el.elementValue = attr(e, "caption");
        el.elementScript = elementText(e);
        // A button needs no caption, unlike a label, which is dropped without one, and an image,
        // which is dropped without its file.
        if (!sized)
            return std::nullopt;
        return el;
    }
    // guibackgroundimage
    clsRefElement bg;
    // Starts from a fresh element so that the height and width read above are not carried over.
    // elementIsGUI stands for persistent in this type, not for a GUI element as such.
    bg.elementType = type;
    bg.elementRow = int16(e, "opacity");
    bg.elementCol = int16(e, "style");
    bg.elementIsGUI = isTrue(e, "persistent");
    bg.elementValue = elementText(e);
    if (bg.elementValue.isEmpty())
        return std::nullopt;
    return bg;
}

// The match is exact and case-sensitive. readElement treats whatever reaches its end as a
// guibackgroundimage, so a name added to this list needs a branch of its own there.
bool knownType(const QString& type)
{
    static const char* const kTypes[] = {"constant", "variable", "input", "copy",
                                         "guilabel", "guiimage", "guibutton", "guibackgroundimage"};
    for (const char* t : kTypes) {
        if (type == QLatin1String(t))
            return true;
    }
    return false;
}

void readPage(const Element& e, bool vtHost, bool exportFile, colRefScreens& pages)
{
    // The size is required in a hosts file too, as the page's key is built from it. The exception
    // ends the reading of the whole screen, not just of this page.
    if (!has(e, "device_rows") || !has(e, "device_cols"))
        throw nullUseError();
    if (exportFile && !hasContent(e))
        throw nullUseError();
    clsRefScreen p;
    p.screenDeviceRows = int16(e, "device_rows");
    p.screenDeviceCols = int16(e, "device_cols");
    p.screenBackground = attrOr(e, "background", QStringLiteral("black")).trimmed();
    p.screenDescription = elementText(e);
    bool cursorTaken = false;
    for (const Element& child : e.childElements(QStringLiteral("element"))) {
        if (!has(child, "type"))
            throw nullUseError();
        const QString type = attr(child, "type").trimmed();
        // An unknown type is skipped quietly, whereas an element with no type attribute at all
        // throws just above.
        if (!knownType(type))
            continue;
        const std::optional<clsRefElement> el = readElement(child, type, vtHost, exportFile, cursorTaken);
        if (!el)
            continue;
        // A background image has no position, so it is keyed at 0,0. No other kept element can
        // land there, since all other types need a positive row and column. A second background
        // image, or two elements at one position, therefore ends in the duplicate key error.
        const QString key = type == QLatin1String("guibackgroundimage") ? RefElement_Key(0, 0)
                                                                          : RefElement_Key(el->elementRow, el->elementCol);
        if (!p.screenElements.Add(*el, key))
            throw duplicateKeyError();
    }
    // Takes the first free number for this size: the second page of 24 rows by 80 columns in a
    // screen becomes page 2. Numbers stop at 99, and a page that finds none free is not added.
    for (int page = 1; page <= 99; ++page) {
        const QString key = RefScreen_Key(p.screenDeviceCols, p.screenDeviceRows, page);
        if (!pages.Exists(key)) {
            p.screenPage = qint16(page);
            pages.Add(p, key);
            return;
        }
    }
}

void readScreenChildren(const Element& e, bool vtHost, bool exportFile, clsRecoScreen& s)
{
    // Each kind has its own counter, and numbering restarts at KEY1 with every call, so the screen
    // passed in should have empty collections. The string counter moves only for strings that are
    // kept: if the second of three has no text, the others become KEY1 and KEY2.
    int strings = 0, apis = 0, responses = 0, modifiers = 0;
    for (const Element& c : e.childElements()) {
        const QString name = c.tagName();
        if (name == QLatin1String("string")) {
            clsRecoString str;
            str.stringRow = int16(c, "row");
            str.stringCol = int16(c, "col");
            // A string without a case attribute is case-sensitive; once the attribute is present,
            // anything but "true" makes it insensitive.
            str.stringCaseSensitive = !has(c, "case") || isTrue(c, "case");
            str.stringNotMatch = isTrue(c, "not_match");
            str.stringValue = elementText(c);
            if (str.stringRow > 0 && str.stringCol > 0 && !str.stringValue.isEmpty())
                s.strings.Add(str, numberedKey(++strings));
        } else if (name == QLatin1String("variable")) {
            if (exportFile)
                require(c, {"id", "row", "col", "len"});
            clsRecoVar v;
            v.staticValue = elementText(c);
            v.variableCursorRow = attrOr(c, "cursor_row", QStringLiteral("0")).trimmed();
            v.variableCursorCol = attrOr(c, "cursor_col", QStringLiteral("0")).trimmed();
            v.variableID = attr(c, "id");
            v.variableRow = int16(c, "row");
            v.variableCol = int16(c, "col");
            v.variableLength = int16(c, "len");
            // In a hosts file the first variable with an id wins and later ones are dropped; in an
            // export the repeat is an error.
            if (!s.variables.Exists(v.variableID))
                s.variables.Add(v, v.variableID);
            else if (exportFile)
                throw duplicateKeyError();
        } else if (name == QLatin1String("hostapi")) {
            if (exportFile)
                require(c, {"number", "screen"});
            clsRecoHostAPI api;
            api.apiData = elementText(c);
            api.onlyFullScreen = isTrue(c, "fullscreen");
            api.transitionScreenID = attrOr(c, "transition_screenid", QStringLiteral("*ANY")).trimmed();
            api.apiCursorRow = attrOr(c, "cursor_row", QStringLiteral("0"));
            api.apiCursorCol = attrOr(c, "cursor_col", QStringLiteral("0"));
            api.inactiveExtras = attr(c, "inactive_extras").trimmed();
            api.apiNumber = int16(c, "number");
            api.screenInstance = attr(c, "screen");
            // Count is taken before the Add, so the indexes run 1, 2, 3 in file order, as
            // ItemsByIndex needs them when the screen is written.
            api.screenIndex = qint16(s.hostAPIs.Count() + 1);
            s.hostAPIs.Add(api, numberedKey(++apis));
        } else if (name == QLatin1String("response")) {
            if (exportFile) {
                require(c, {"screen"});
                if (!hasContent(c))
                    throw nullUseError();
            }
            clsRecoAutoRsp r;
            r.responseScript = elementText(c);
            r.onlyFullScreen = isTrue(c, "fullscreen");
            r.transitionScreenID = attrOr(c, "transition_screenid", QStringLiteral("*ANY")).trimmed();
            r.responseCursorRow = attrOr(c, "cursor_row", QStringLiteral("0"));
            r.responseCursorCol = attrOr(c, "cursor_col", QStringLiteral("0"));
            r.screenInstance = attr(c, "screen");
            r.screenIndex = qint16(s.autoresponses.Count() + 1);
            s.autoresponses.Add(r, numberedKey(++responses));
        } else if (name == QLatin1String("input")) {
            // The type is required in both kinds of file, the content only in an export.
            if (!has(c, "type") || (exportFile && !hasContent(c)))
                throw nullUseError();
            clsRecoInpMod m;
            m.modifierType = attr(c, "type").trimmed();
            m.modifierCursorRow = attrOr(c, "cursor_row", QStringLiteral("0"));
            m.modifierCursorCol = attrOr(c, "cursor_col", QStringLiteral("0"));
            m.modifierData = elementText(c);
            s.inputModifiers.Add(m, numberedKey(++modifiers));
        } else if (name == QLatin1String("reformat")) {
            readPage(c, vtHost, exportFile, s.reformatScreens);
        }
    }
}

} // namespace

// These lists have to match the names Writer produces. An attribute or element added there must be
// added here as well, or it would pass for one that this program does not know.
void Recognition_Known(xml::Vocabulary& known)
{
    const QStringList cursor{"cursor_row", "cursor_col"};
    // A screen and its variables are told apart by id, a page by its size (pages of one size in
    // order), a page element by its type and place; strings, host APIs, responses and input
    // modifiers are paired in order.
    known.element(QStringLiteral("recognition"), {"enabled"}, {"screen"})
        .element(QStringLiteral("screen"),
                 QStringList{"id", "enabled", "show", "show_instance", "allow_dups", "event_start_pos",
                             "upscale_enabled", "upscale_fullscreen", "locked_row", "locked_col", "inactivity_timeout"}
                     + cursor,
                 {"string", "variable", "hostapi", "response", "input", "reformat"}, {"id"})
        .element(QStringLiteral("string"), {"row", "col", "case", "not_match"})
        .element(QStringLiteral("variable"), QStringList{"id", "row", "col", "len"} + cursor, {}, {"id"})
        // The host element has a `hostapi` of its own.
        .element(QStringLiteral("screen/hostapi"),
                 QStringList{"number", "screen", "fullscreen", "transition_screenid", "inactive_extras"} + cursor)
        .element(QStringLiteral("response"), QStringList{"screen", "fullscreen", "transition_screenid"} + cursor)
        .element(QStringLiteral("input"), QStringList{"type"} + cursor)
        .element(QStringLiteral("reformat"), {"device_rows", "device_cols", "background"}, {"element"},
                 {"device_rows", "device_cols"})
        // Every attribute any element type writes: the names are per element name, not per type.
        .element(QStringLiteral("element"),
                 {"type", "row", "col", "height", "width", "halign", "valign", "forecolor", "backcolor", "fontstyle",
                  "fontname", "caption", "border", "imagefile", "host_row", "host_col", "regex", "opacity", "style",
                  "persistent", "len", "ghost_text", "attributes", "tap_script", "auto_enter", "initial_cursor",
                  "gui_field", "gui_tapspots"},
                 {}, {"type", "row", "col"});
}

Element Recognition_WriteScreen(Element parent, const clsRecoScreen& screen, int serverBuild, RecoFile file)
{
    return Writer(parent, serverBuild, file).screen(parent, screen);
}

// Reads only the screen's own attributes and text. The index and the children are left to the
// caller, who can first judge by the id whether to keep the screen.
clsRecoScreen Recognition_ReadScreenValues(const Element& e)
{
    clsRecoScreen s;
    s.id = attr(e, "id").trimmed();
    s.screenEnabled = isTrue(e, "enabled");
    // A missing show attribute counts as true, unlike enabled and allow_dups, which are false when
    // missing.
    s.screenShow = attrOr(e, "show", kTrue) == kTrue;
    s.showInstance = attrOr(e, "show_instance", QStringLiteral("*ALL")).trimmed();
    s.allowDups = isTrue(e, "allow_dups");
    s.cursor_row = int16(e, "cursor_row");
    s.cursor_col = attrOr(e, "cursor_col", QStringLiteral("0")).trimmed();
    s.event_start_pos = int16(e, "event_start_pos");
    s.upscaleEnabled = isTrue(e, "upscale_enabled");
    s.upscaleFullScreen = isTrue(e, "upscale_fullscreen");
    s.viewportLockedRow = int16(e, "locked_row");
    s.viewportLockedCol = int16(e, "locked_col");
    s.inactivityTimeout = readInt32(attr(e, "inactivity_timeout"));
    s.mapFile = elementText(e);
    return s;
}

void Recognition_ReadScreenChildren(const Element& e, const QString& hostEmulation, RecoFile file, clsRecoScreen& screen)
{
    // A case-sensitive prefix test: an emulation named VT220 relaxes the host position rule for
    // inputs, 5250 does not.
    readScreenChildren(e, hostEmulation.startsWith(QLatin1String("VT")), file == RecoFile::Export, screen);
}

void Recognition_Write(Element host, bool enabled, const colRecoScreens& screens, int serverBuild)
{
    Writer w(host, serverBuild);
    // The element is written even when there are no screens, so that the enabled flag is still
    // stored.
    Element recognition = w.child(host, "recognition");
    recognition.setAttribute(QStringLiteral("enabled"), flag(enabled));
    for (const auto& s : ItemsByIndex(screens, &clsRecoScreen::screenIndex))
        w.screen(recognition, *s);
}

void Recognition_Read(const Element& host, const QString& hostEmulation, bool& enabled, colRecoScreens& screens)
{
    // Both results are reset first, so a host without a recognition element ends up disabled and
    // empty instead of keeping the caller's earlier values.
    enabled = false;
    screens.Clear();
    const Element recognition = host.firstChildElement(QStringLiteral("recognition"));
    if (recognition.isNull())
        return;
    enabled = isTrue(recognition, "enabled");
    const bool vtHost = hostEmulation.startsWith(QLatin1String("VT"));
    for (const Element& e : recognition.childElements()) {
        clsRecoScreen s = Recognition_ReadScreenValues(e);
        // A screen with a blank id is skipped, and of several with the same id the first one
        // stays.
        if (s.id.isEmpty() || screens.Exists(s.id))
            continue;
        s.screenIndex = qint16(screens.Count() + 1);
        const auto added = screens.Add(s, s.id);
        // The screen joins the collection before its children are read. If reading them throws,
        // the part-filled screen and those before it remain in screens, so a caller that catches
        // the exception must not take the collection as complete.
        readScreenChildren(e, vtHost, false, *added);
    }
}

} // namespace qv::admin
