/*
 * Computes what the screen editor's element list shows for a mode: its columns, its rows with keys
 * and texts, and the flags of its menu. The mode name selects the collection in the edit state,
 * and the server build decides some texts and whether modifiers are listed. Host APIs and
 * responses are listed by their stored index, the other modes by sorted text. Moving and dropping
 * take row positions, which for those two modes match the index order, and renumber the elements
 * behind them.
 */
#include "admin/recognition/ui/elementrows.h"

#include "admin/core/scripttext.h"
#include "admin/hostmodel/halcyraapi.h"
#include "admin/hostmodel/elementlists.h"

#include <algorithm>

namespace qv::admin {

namespace {

QString flag(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// Below build 146 the stored position is replaced by "n/a" in the list only; the element keeps its
// value.
QString cursor(const QString& value, int build)
{
    return build < 146 ? QStringLiteral("n/a") : value;
}

QString modifierLabel(const QString& type)
{
    static const char* const labels[][2] = {
        {"post_scan_delay", "Post Scan Delay (ms.)"}, {"scan_prefix", "Scan Prefix"},
        {"scan_suffix", "Scan Suffix"},               {"key_translation", "Key Remapping"},
        {"case_modifier", "Case Modifier"},           {"allowed_input", "Allowed Input Type"},
        {"regular_expressions", "Regular Expessions"}, {"clear_field", "Clear Field On Data Entry"},
        {"tap_spot", "Tap Spot"}};
    for (const auto& l : labels) {
        if (type == QLatin1String(l[0]))
            return QString::fromLatin1(l[1]);
    }
    // A type without a label is shown under its stored name.
    return type;
}

bool isOrdered(const QString& mode)
{
    return mode == QLatin1String("HostAPIs") || mode == QLatin1String("Responses");
}

// The elements of the ordered modes in row order.
template <typename T>
QList<std::shared_ptr<T>> inOrder(const KeyedCollection<T>& items)
{
    return ItemsByIndex(items, &T::screenIndex);
}

template <typename T>
bool moveIn(KeyedCollection<T>& items, int from, int to)
{
    // Moves the element in a sorted list of shared pointers, then numbers all of them from 1,
    // which also closes gaps. Moving A from 0 to 2 in A, B, C gives B 1, C 2, A 3. The collection
    // itself is not reordered; only screenIndex changes.
    auto order = inOrder(items);
    if (from < 0 || from >= order.size() || to < 0 || to >= order.size() || from == to)
        return false;
    order.move(from, to);
    qint16 n = 0;
    for (const auto& item : order)
        item->screenIndex = ++n;
    return true;
}

} // namespace

QString ScreenRecoMaint_ListName(const QString& mode)
{
    return mode == QLatin1String("Reformatting") ? QStringLiteral("lvElements_Reformat")
                                                 : QStringLiteral("lvElements_") + mode;
}

// Column order is a contract with ScreenRecoMaint_Rows, which fills the texts by position and
// sorts by column number. Adding or moving a column here means changing the texts and sort columns
// there. An unknown mode has no columns.
QList<ElementColumn> ScreenRecoMaint_Columns(const QString& mode)
{
    const auto cursorColumns = QList<ElementColumn>{{QStringLiteral("cursorRow"), QStringLiteral("Cursor Row"), 1000, true},
                                                    {QStringLiteral("cursorCol"), QStringLiteral("Cursor Column"), 1250, true}};
    QList<ElementColumn> c;
    if (mode == QLatin1String("Strings")) {
        c = {{"string", "String", 2500, false}, {"row", "Row", 1000, true}, {"col", "Col", 1000, true},
             {"case", "Case-Sens.", 1000, false}, {"not", "Not Match", 1000, false}};
    } else if (mode == QLatin1String("Variables")) {
        c = {{"id", "ID", 2500, false},  {"row", "Row", 1000, true}, {"col", "Col", 1000, true},
             {"len", "Len", 1000, true}, {"value", "Static Value", 2500, false}};
        c += cursorColumns;
    } else if (mode == QLatin1String("HostAPIs")) {
        c = {{"instance", "Instance", 870, false},
             {"onlyfullscreen", "Full-Screen Only", 1410, false},
             {"api", "Host API", 1500, false},
             {"arguments", "Arguments", 2515, false},
             {"transitionScreen", "Transition From Screen", 2640, false}};
        c += cursorColumns;
    } else if (mode == QLatin1String("Responses")) {
        c = {{"instance", "Instance", 870, false},
             {"onlyfullscreen", "Full-Screen Only", 1410, false},
             {"response", "Response", 4000, false},
             {"transitionScreen", "Transition From Screen", 2640, false}};
        c += cursorColumns;
    } else if (mode == QLatin1String("Modifiers")) {
        c = {{"type", "Type", 2000, false}, {"data", "Data", 6000, false}};
        c += cursorColumns;
    } else if (mode == QLatin1String("Reformatting")) {
        c = {{"device screen", "Rows, Cols, Page", 2000, false}, {"description", "Screen Description", 4000, false}};
    }
    return c;
}

void ScreenRecoMaint_HostAPIColumns(const clsRecoHostAPI& api, int build, QString& apiColumn, QString& arguments)
{
    // A recognised description fills both columns at once, and apiNumber is not looked at.
    const QString described = mHalcyraApi_IsHalcyraApi(api.apiData);
    if (!described.isEmpty()) {
        apiColumn = QStringLiteral("Halcyra API");
        arguments = described;
        return;
    }
    apiColumn = ScreenRecoMaint_GetHostAPIDescription(api.apiNumber);
    const QString& d = api.apiData;
    // Names the stored number, counting from first: for API 14, "2" is index 1, "Long Beep". Text
    // that is no number, is out of range or is not in plain form, such as "02", is shown as
    // stored. The number flag is needed because toInt also answers 0 for text it cannot read.
    const auto pick = [&d](const QStringList& names, int first) {
        const int i = d.toInt() - first;
        bool number = false;
        d.toInt(&number);
        return number && QString::number(d.toInt()) == d && i >= 0 && i < names.size() ? names.at(i) : d;
    };
    switch (api.apiNumber) {
    case 13:
        arguments = pick({"Disable Scanner", "Enable Scanner", "Enable One-Shot Scan"}, 0);
        break;
    case 14:
        arguments = pick({"Short Beep", "Long Beep", "Double Beep", "Vibration"}, 1);
        break;
    case 25:
        arguments = pick({"Hide SIP", build > 150 ? "Show Qwerty SIP" : "Show SIP", "Show NumberSymbol SIP",
                          "Show Numpad SIP", "Show Function SIP", "Show Control SIP"},
                         0);
        break;
    // The column stays empty for these numbers even when apiData holds text.
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 17: case 28:
        arguments.clear();
        break;
    default:
        arguments = d;
    }
}

QList<ElementRow> ScreenRecoMaint_Rows(const ScreenEditState& s, int build)
{
    QList<ElementRow> rows;
    const QString& mode = s.listMode;
    // Sorts by the shown text, so "10" comes before "9"; rows equal in all given columns keep the
    // collection's order. The column list lives only as long as the call that passes it, which is
    // enough because the sort finishes within it.
    const auto byColumns = [&rows](std::initializer_list<int> columns) {
        std::stable_sort(rows.begin(), rows.end(), [columns](const ElementRow& a, const ElementRow& b) {
            for (int c : columns) {
                const int cmp = QString::compare(a.texts.value(c), b.texts.value(c), Qt::CaseSensitive);
                if (cmp != 0)
                    return cmp < 0;
            }
            return false;
        });
    };
    if (mode == QLatin1String("Strings")) {
        for (const auto& e : s.theseStrings)
            rows.append({e->stringKey,
                         {e->stringValue, QString::number(e->stringRow), QString::number(e->stringCol),
                          flag(e->stringCaseSensitive), flag(e->stringNotMatch)}});
        byColumns({1, 2});
    } else if (mode == QLatin1String("Variables")) {
        for (const auto& e : s.theseVariables)
            rows.append({e->variableID,
                         {e->variableID, QString::number(e->variableRow), QString::number(e->variableCol),
                          QString::number(e->variableLength), e->staticValue, cursor(e->variableCursorRow, build),
                          cursor(e->variableCursorCol, build)}});
        byColumns({1, 2});
    } else if (mode == QLatin1String("HostAPIs")) {
        // Index order, not text order: ScreenRecoMaint_MoveElement reads a row number as a
        // position in this same order.
        for (const auto& e : inOrder(s.theseHostAPIs)) {
            QString api, arguments;
            ScreenRecoMaint_HostAPIColumns(*e, build, api, arguments);
            rows.append({e->hostAPIKey,
                         {e->screenInstance, flag(e->onlyFullScreen), api, arguments, e->transitionScreenID,
                          cursor(e->apiCursorRow, build), cursor(e->apiCursorCol, build)}});
        }
    } else if (mode == QLatin1String("Responses")) {
        for (const auto& e : inOrder(s.theseResponses))
            rows.append({e->responseKey,
                         {e->screenInstance, flag(e->onlyFullScreen), Script_Mask(e->responseScript.trimmed()),
                          e->transitionScreenID, cursor(e->responseCursorRow, build), cursor(e->responseCursorCol, build)}});
    } else if (mode == QLatin1String("Modifiers")) {
        // Up to build 140 the list stays empty even if the state holds modifiers.
        if (build > 140) {
            for (const auto& e : s.theseInputMods)
                rows.append({e->modifierKey,
                             {modifierLabel(e->modifierType), e->modifierData, cursor(e->modifierCursorRow, build),
                              cursor(e->modifierCursorCol, build)}});
            // Type, then cursor row, cursor column, data.
            byColumns({0, 2, 3, 1});
        }
    } else if (mode == QLatin1String("Reformatting")) {
        // The key takes columns before rows, while the text puts rows first, as in "24 X 80 Page
        // 1". Swapping the key's arguments would stop it matching other keys built columns first.
        for (const auto& p : s.theseReformatScreens)
            rows.append({RefScreen_Key(p->screenDeviceCols, p->screenDeviceRows, p->screenPage),
                         {QString::number(p->screenDeviceRows) + QStringLiteral(" X ") + QString::number(p->screenDeviceCols)
                              + QStringLiteral(" Page ") + QString::number(p->screenPage),
                          p->screenDescription}});
        byColumns({0});
    }
    return rows;
}

// A negative rowIndex means no selection and disables whatever needs a row.
ElementMenuState ScreenRecoMaint_MenuState(const QString& mode, int rowIndex, int rowCount, bool copyPageToKnown)
{
    ElementMenuState m;
    const bool pages = mode == QLatin1String("Reformatting");
    const bool apis = mode == QLatin1String("HostAPIs");
    const bool row = rowIndex >= 0;
    m.separator0 = pages || apis;
    m.copyPage = m.movePage = pages;
    m.copyPageTo = pages && copyPageToKnown;
    m.moveUpDown = isOrdered(mode);
    m.copyPaste = apis;
    // Follows the buffer alone, whatever the mode; copyPaste is the flag tied to "HostAPIs".
    m.pasteEnabled = copiedHostAPI != nullptr;
    m.editEnabled = row;
    m.designEnabled = !pages || row;
    m.copyPageEnabled = pages && row;
    m.moveUpEnabled = isOrdered(mode) && row && rowIndex > 0;
    // With three rows, index 2 is the last and cannot move down.
    m.moveDownEnabled = isOrdered(mode) && row && rowIndex < rowCount - 1;
    m.copyEnabled = apis && row;
    return m;
}

bool ScreenRecoMaint_MoveElement(ScreenEditState& s, int from, int to)
{
    bool moved = false;
    if (s.listMode == QLatin1String("HostAPIs"))
        moved = moveIn(s.theseHostAPIs, from, to);
    else if (s.listMode == QLatin1String("Responses"))
        moved = moveIn(s.theseResponses, from, to);
    // A refused move (same position, outside the list or an unordered mode) must not mark the
    // screen as changed.
    if (moved)
        s.ChangesMade = true;
    return moved;
}

bool ScreenRecoMaint_DropElement(ScreenEditState& s, int sourcePosition, int target)
{
    const int source = sourcePosition - 1;
    if (source < 0 || target < 0 || target == source)
        return false;
    // The element lands before the target row. Going down, taking it out shifts the target up by
    // one, hence the minus one: in A, B, C dropping A on C moves 0 to 1 and gives B, A, C, while
    // dropping C on A gives C, A, B. Dropping on the row directly below comes out as the same
    // position and answers false.
    return ScreenRecoMaint_MoveElement(s, source, source < target ? target - 1 : target);
}

} // namespace qv::admin
