/*
 * Flattens a collection of hosts into a list of text lines. dumpHosts walks the collection and
 * calls host for each entry, which goes down into screen and from there into element, while each
 * level lengthens the path prefix it hands on. The lines all go through the add overloads into one
 * shared list. Since the lines follow the order of the calls and of the collections, two groups
 * give equal lists only if their children also stand in the same order.
 */
#pragma once
// Every field of a host group as "path=value" lines, so that a test compares two groups whole and
// a difference names the field.

#include "admin/hostmodel/hostmodel.h"

#include <QStringList>

namespace qv::admin::test {

// A field takes part in the comparison only if it has an add call here, so a field new to the
// model needs one too.
class Dump {
public:
    // Grows in call order and is not cleared, so one Dump collects all the hosts of a group, and a
    // second group needs a Dump of its own.
    QStringList lines;

    // The value is written as it is, without escaping. An empty one still gives a line, "path=",
    // so an empty field differs from a child that is not there at all.
    void add(const QString& path, const QString& value) { lines << path + QLatin1Char('=') + value; }
    // Without this overload a bool would be promoted to int and print as 0 or 1. A plain char
    // pointer would also land here, since its conversion to bool ranks before the one to QString,
    // so text has to be passed as a QString.
    void add(const QString& path, bool value) { add(path, QString::fromLatin1(value ? "true" : "false")); }
    void add(const QString& path, qint64 value) { add(path, QString::number(value)); }
    // Needed as an exact match: an int converts equally well to bool, qint64 or qint16, and the
    // call would be ambiguous. The cast sends it on to the qint64 overload instead of back to this
    // one.
    void add(const QString& path, int value) { add(path, qint64(value)); }
    void add(const QString& path, qint16 value) { add(path, qint64(value)); }

    // The prefix p must already end in a dot, because the field names are appended to it directly.
    void element(const QString& p, const clsRefElement& e)
    {
        add(p + QStringLiteral("type"), e.elementType);
        add(p + QStringLiteral("row"), e.elementRow);
        add(p + QStringLiteral("col"), e.elementCol);
        add(p + QStringLiteral("fore"), e.elementForeGround);
        add(p + QStringLiteral("back"), e.elementBackGround);
        add(p + QStringLiteral("value"), e.elementValue);
        add(p + QStringLiteral("height"), e.elementHeight);
        add(p + QStringLiteral("width"), e.elementWidth);
        add(p + QStringLiteral("hostCol"), e.elementHostCol);
        add(p + QStringLiteral("hostRow"), e.elementHostRow);
        add(p + QStringLiteral("length"), e.elementLength);
        add(p + QStringLiteral("attributes"), e.elementAttributes);
        add(p + QStringLiteral("script"), e.elementScript);
        add(p + QStringLiteral("format"), e.elementInputFormat);
        add(p + QStringLiteral("autoEnter"), e.elementInputAutoEnter);
        add(p + QStringLiteral("initialCursor"), e.elementInitialCursorPos);
        add(p + QStringLiteral("gui"), e.elementIsGUI);
        // The element's own key is written as a value although the path already carries the
        // collection's key, so a mismatch between the two shows up.
        add(p + QStringLiteral("key"), e.key);
    }

    // Writes the screen's own fields first and then its child collections one after the other. The
    // screen's id is not among the values; it appears only in the prefix that host passes in.
    void screen(const QString& p, const clsRecoScreen& s)
    {
        add(p + QStringLiteral("index"), s.screenIndex);
        add(p + QStringLiteral("enabled"), s.screenEnabled);
        add(p + QStringLiteral("show"), s.screenShow);
        add(p + QStringLiteral("showInstance"), s.showInstance);
        add(p + QStringLiteral("allowDups"), s.allowDups);
        add(p + QStringLiteral("cursorRow"), s.cursor_row);
        add(p + QStringLiteral("cursorCol"), s.cursor_col);
        add(p + QStringLiteral("eventStart"), s.event_start_pos);
        add(p + QStringLiteral("upscale"), s.upscaleEnabled);
        add(p + QStringLiteral("upscaleFull"), s.upscaleFullScreen);
        add(p + QStringLiteral("lockedRow"), s.viewportLockedRow);
        add(p + QStringLiteral("lockedCol"), s.viewportLockedCol);
        // The cast picks the qint64 overload whatever integer type the field has.
        add(p + QStringLiteral("timeout"), qint64(s.inactivityTimeout));
        add(p + QStringLiteral("map"), s.mapFile);
        // The key goes into the path, so a string whose key differs shows up as different paths on
        // all of its lines and not as one changed value. An empty collection adds no lines.
        for (const auto& x : s.strings) {
            const QString q = p + QStringLiteral("string[") + x->stringKey + QStringLiteral("].");
            add(q + QStringLiteral("row"), x->stringRow);
            add(q + QStringLiteral("col"), x->stringCol);
            add(q + QStringLiteral("case"), x->stringCaseSensitive);
            add(q + QStringLiteral("not"), x->stringNotMatch);
            add(q + QStringLiteral("value"), x->stringValue);
        }
        for (const auto& v : s.variables) {
            const QString q = p + QStringLiteral("var[") + v->variableID + QStringLiteral("].");
            add(q + QStringLiteral("row"), v->variableRow);
            add(q + QStringLiteral("col"), v->variableCol);
            add(q + QStringLiteral("len"), v->variableLength);
            add(q + QStringLiteral("cursorRow"), v->variableCursorRow);
            add(q + QStringLiteral("cursorCol"), v->variableCursorCol);
            add(q + QStringLiteral("static"), v->staticValue);
        }
        // Some labels, such as index, instance, full and transition, are used again for the
        // automatic responses below; the "api[" and "response[" parts of the path keep them apart.
        for (const auto& a : s.hostAPIs) {
            const QString q = p + QStringLiteral("api[") + a->hostAPIKey + QStringLiteral("].");
            add(q + QStringLiteral("index"), a->screenIndex);
            add(q + QStringLiteral("number"), a->apiNumber);
            add(q + QStringLiteral("instance"), a->screenInstance);
            add(q + QStringLiteral("cursorRow"), a->apiCursorRow);
            add(q + QStringLiteral("cursorCol"), a->apiCursorCol);
            add(q + QStringLiteral("data"), a->apiData);
            add(q + QStringLiteral("full"), a->onlyFullScreen);
            add(q + QStringLiteral("transition"), a->transitionScreenID);
            add(q + QStringLiteral("inactive"), a->inactiveExtras);
        }
        for (const auto& r : s.autoresponses) {
            const QString q = p + QStringLiteral("response[") + r->responseKey + QStringLiteral("].");
            add(q + QStringLiteral("index"), r->screenIndex);
            add(q + QStringLiteral("instance"), r->screenInstance);
            add(q + QStringLiteral("cursorRow"), r->responseCursorRow);
            add(q + QStringLiteral("cursorCol"), r->responseCursorCol);
            add(q + QStringLiteral("script"), r->responseScript);
            add(q + QStringLiteral("full"), r->onlyFullScreen);
            add(q + QStringLiteral("transition"), r->transitionScreenID);
        }
        // Modifiers are walked in collection order like the other children, so the same modifiers
        // in another order count as a difference.
        for (const auto& m : s.inputModifiers) {
            const QString q = p + QStringLiteral("modifier[") + m->modifierKey + QStringLiteral("].");
            add(q + QStringLiteral("type"), m->modifierType);
            add(q + QStringLiteral("data"), m->modifierData);
            add(q + QStringLiteral("cursorRow"), m->modifierCursorRow);
            add(q + QStringLiteral("cursorCol"), m->modifierCursorCol);
        }
        // Walked by position because the key belongs to the collection and not to the page, and
        // keyAt needs the index. Positions run from 1 up to and including Count().
        for (int i = 1; i <= s.reformatScreens.Count(); ++i) {
            const auto page = s.reformatScreens.Item(i);
            const QString q = p + QStringLiteral("page[") + s.reformatScreens.keyAt(i) + QStringLiteral("].");
            add(q + QStringLiteral("cols"), page->screenDeviceCols);
            add(q + QStringLiteral("rows"), page->screenDeviceRows);
            add(q + QStringLiteral("background"), page->screenBackground);
            add(q + QStringLiteral("page"), page->screenPage);
            add(q + QStringLiteral("description"), page->screenDescription);
            // The element's prefix builds on the page's: a page with key P and an element with key
            // E give lines that start with "page[P].element[E]." after the screen's own prefix.
            for (int j = 1; j <= page->screenElements.Count(); ++j)
                element(q + QStringLiteral("element[") + page->screenElements.keyAt(j) + QStringLiteral("]."),
                        *page->screenElements.Item(j));
        }
    }

    // Expects p to end in a dot, like the functions above. The host is identified by the
    // collection key that dumpHosts puts into p.
    void host(const QString& p, const clsHosts& h)
    {
        add(p + QStringLiteral("index"), h.hostIndex);
        add(p + QStringLiteral("port"), h.hostPort);
        add(p + QStringLiteral("address"), h.hostAddress);
        add(p + QStringLiteral("emulation"), h.hostEmulation);
        add(p + QStringLiteral("size"), h.hostSize);
        add(p + QStringLiteral("capsLock"), h.hostCapsLock);
        add(p + QStringLiteral("clearField"), h.hostClearField);
        add(p + QStringLiteral("viewportLocked"), h.hostViewPortLocked);
        add(p + QStringLiteral("viewportCol"), h.hostViewPortCol);
        add(p + QStringLiteral("viewportRow"), h.hostViewPortRow);
        add(p + QStringLiteral("followCursor"), h.hostViewPortFollowCursor);
        add(p + QStringLiteral("script"), h.hostScript);
        add(p + QStringLiteral("reconnect"), h.reconnectAction);
        // A property has just one value, so its constant closes the path and no further field name
        // follows. The GUI settings at the end are written the same way.
        for (const auto& x : h.hostProperties)
            add(p + QStringLiteral("property[") + x->propertyConstant + QLatin1Char(']'), x->propertyValue);
        // The source pair identifies the mapping and stands in the path, the target pair is the
        // value: a mapping from A/B to C/D reads "keyboard[A/B]=C/D". A changed target therefore
        // shows as a changed value, a changed source as another path.
        for (const auto& k : h.altKeyboards)
            add(p + QStringLiteral("keyboard[") + k->fromDeviceType + QLatin1Char('/') + k->fromEmulation
                    + QLatin1Char(']'),
                k->toDeviceType + QLatin1Char('/') + k->toEmulation);
        add(p + QStringLiteral("barcodesEnabled"), h.barcodesEnabled);
        add(p + QStringLiteral("fillShortScan"), h.fillShortScan);
        add(p + QStringLiteral("lastFieldEnter"), h.lastFieldEnter);
        add(p + QStringLiteral("prefix"), h.barcodePrefix);
        add(p + QStringLiteral("suffix"), h.barcodeSuffix);
        // Barcode entries are identified by their numeric type, which is turned into text for the
        // path. Two entries of the same type would share their paths and be told apart only by
        // their order.
        for (const auto& b : h.barCodes) {
            const QString q = p + QStringLiteral("barcode[") + QString::number(b->barType) + QStringLiteral("].");
            add(q + QStringLiteral("expand"), b->expand);
            add(q + QStringLiteral("decode"), b->decode);
            add(q + QStringLiteral("min"), b->minLength);
            add(q + QStringLiteral("max"), b->MaxLength);
            add(q + QStringLiteral("trimBegin"), b->trimBegin);
            add(q + QStringLiteral("trimEnd"), b->trimEnd);
            add(q + QStringLiteral("useFirst"), b->useFirst);
            add(q + QStringLiteral("prefix"), b->prefix);
            add(q + QStringLiteral("suffix"), b->suffix);
            add(q + QStringLiteral("subFrom"), b->subFrom);
            add(q + QStringLiteral("subTo"), b->subTo);
            add(q + QStringLiteral("ctlTo"), b->ctlTo);
            add(q + QStringLiteral("trimSpaces"), b->trimSpaces);
            add(q + QStringLiteral("regEx"), b->regEx);
            add(q + QStringLiteral("notes"), b->notes);
        }
        add(p + QStringLiteral("scanOnly"), h.hostScanOnly);
        add(p + QStringLiteral("keyboardOnly"), h.hostKeyboardOnly);
        add(p + QStringLiteral("apiSeparator"), h.hostAPISeparator);
        add(p + QStringLiteral("apiCol"), h.hostAPICol);
        add(p + QStringLiteral("apiRow"), h.hostAPIRow);
        add(p + QStringLiteral("apiAlways"), h.hostAPIAlwaysDisplay);
        add(p + QStringLiteral("recoEnabled"), h.hostRecoEnabled);
        add(p + QStringLiteral("tapSpots"), h.tapSpotCollection);
        // The id is put into the path here, with the closing dot that screen relies on.
        for (const auto& s : h.hostRecoScreens)
            screen(p + QStringLiteral("screen[") + s->id + QStringLiteral("]."), *s);
        for (const auto& g : h.guiSettings)
            add(p + QStringLiteral("gui[") + g->propertyConstant + QLatin1Char(']'), g->propertyValue);
    }
};

// Inline because the body stands in a header: without it, two source files that include the header
// would each define the function and fail to link. An empty collection gives an empty list.
inline QStringList dumpHosts(const colHosts& hosts)
{
    Dump d;
    // Item and keyAt count from 1, so the loop starts there and includes Count(); the result of
    // Item is dereferenced at once, so the index has to stay in that range.
    for (int i = 1; i <= hosts.Count(); ++i)
        d.host(QStringLiteral("host[") + hosts.keyAt(i) + QStringLiteral("]."), *hosts.Item(i));
    return d.lines;
}

} // namespace qv::admin::test
