/*
 * Turns stored screen elements into dialog fields and the edited fields back into elements,
 * choosing the element kind by the text in listMode. Add, Update and Paste follow one path:
 * startForm, then load helpers that fill the form, then runElementDialog, then accepted, and then
 * helpers that convert the fields to stored values. Remove asks a yes/no question instead and
 * renumbers what is left. The load and store helpers come in pairs that must stay inverse to each
 * other, and many depend on the server build copied into the form. Key texts are looked up in
 * currentMnemonicTable, so Add and Update select the emulation's table before loading.
 */
#include "admin/recognition/elementops.h"

#include "admin/admins/serversettings.h"
#include "admin/core/designerlink.h"
#include "admin/keyboards/barcodemaint.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/recognition/elementcheck.h"
#include "admin/hostmodel/elementlists.h"
#include "platform/ui/prompt.h"

#include <algorithm>
#include <exception>

namespace qv::admin {

namespace {

// Empty until setElementDialogRunner is called, and shared by the whole process.
ElementDialogRunner g_runner;

// Gives 0 when no server is current, so the build gates below treat that case like the oldest
// server; input modifiers, for example, are refused because 0 is below 141.
int serverBuildNow()
{
    return currentServer ? currentServer->serverBuild : 0;
}

// The clamp runs on the 64-bit value before it is narrowed to qint16, so 40000 is stored as 32767
// instead of wrapping to -25536.
qint16 wholeNumber(const QString& text)
{
    return qint16(std::clamp<qint64>(roundHalfEven(leadingNumber(text)), -32768, 32767));
}

// Format 'g' drops trailing zeros, so a length of 12.0 appears as "12" and not "12.000000".
QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

// The routine name becomes the title of the message box, and the exception text is read in the
// local 8-bit encoding.
void showError(const char* routine, const std::exception& e)
{
    ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
               QString::fromLatin1(routine));
}

// Returns void so that callers can report and leave in one statement, as in return notFound("Host
// API").
void notFound(const char* what)
{
    ui::MsgBox(QStringLiteral("Could not access %1.").arg(QLatin1String(what)), ui::Buttons::OK, ui::Icon::Exclamation,
               QStringLiteral("Selection Error"));
}

// The start every dialog use shares: one frame, height 2010, no variable list, argument locked.
ElementForm startForm(int frame, const QString& caption, int height)
{
    ElementForm f;
    // The build is copied into the form once, so loading and storing around one dialog take the
    // same branches even if the current server changes meanwhile.
    f.serverBuild = serverBuildNow();
    f.frame = frame;
    f.caption = caption;
    f.heightTwips = height;
    f.apiDataLocked = true;
    return f;
}

// Host cursor positions exist from build 146 on. Below that the fields are disabled and show
// "n/a", a display text that storeCursor must keep out of the element.
void loadCursor(ElementForm& f, const QString& row, const QString& col)
{
    f.cursorEnabled = f.serverBuild >= 146;
    f.hostCursorRow = f.cursorEnabled ? row.trimmed() : QStringLiteral("n/a");
    f.hostCursorCol = f.cursorEnabled ? col.trimmed() : QStringLiteral("n/a");
}

// Counterpart of loadCursor: below build 146 it writes "0" for both values, whatever the form
// shows, so "n/a" is not stored. Saving an element on build 145 therefore replaces any cursor
// position it had with "0".
void storeCursor(const ElementForm& f, QString& row, QString& col)
{
    row = f.serverBuild < 146 ? QStringLiteral("0") : f.hostCursorRow.trimmed();
    col = f.serverBuild < 146 ? QStringLiteral("0") : f.hostCursorCol.trimmed();
}

void loadTransition(ElementForm& f, const ScreenEditState& st, const QString& transitionID)
{
    static const colRecoScreens kNone;
    // The choice at index 0 is used unless ScreenRecoMaint_ScreenChoices sets another index; an
    // index outside the list yields an empty transition, because value() returns a default string.
    int selected = 0;
    f.transitionChoices = ScreenRecoMaint_ScreenChoices(st.hostScreens ? *st.hostScreens : kNone, transitionID, selected);
    f.transition = f.transitionChoices.value(selected);
}

void loadVariables(ElementForm& f, const ScreenEditState& st)
{
    static const colRecoScreens kNone;
    f.variableChoices = ScreenRecoMaint_VariableChoices(st.theseVariables, st.hostScreens ? *st.hostScreens : kNone);
    // Sets the visibility from the list contents, so a caller that wants the list hidden at first
    // must set variablesShown to false after this call, as the host API paths do.
    f.variablesShown = !f.variableChoices.isEmpty();
}

// For n = 2 the token is "[tamselactivity2]". loadHostApi recognises the same text that
// storedApiData writes, so both must go through this function.
QString activityToken(int n)
{
    return QStringLiteral("[tamselactivity%1]").arg(n);
}

void loadActivities(ElementForm& f)
{
    // Up to build 148 the names and the choice keep the form's defaults, and storedApiData adds no
    // token either.
    if (f.serverBuild <= 148)
        return;
    TamselServer_GetSettings();
    // The position in this list is the activity number itself: 0 is no activity and 1 to 3 match
    // the digit in the token. Reordering the entries would change what is stored.
    f.activityNames = {QStringLiteral("(none)"), serverSettings.tamselActivity1, serverSettings.tamselActivity2,
                       serverSettings.tamselActivity3};
    // Resets any earlier choice, so loadHostApi has to call this before it looks for a token.
    f.activity = 0;
}

// The argument data with the chosen activity stream's token in front (host API 24 above 148).
QString storedApiData(const ElementForm& f)
{
    // The trim comes before the token is added, so no blank stands between them: on build 149,
    // host API 24 with activity 2 and data " abc " gives "[tamselactivity2]abc".
    const QString data = f.apiData.trimmed();
    if (f.serverBuild > 148 && f.apiNumber == 24 && f.activity >= 1 && f.activity <= 3)
        return activityToken(f.activity) + data;
    return data;
}

// Finds the row of a host API number in the list offered for this build, or -1 when the build does
// not offer it.
int hostApiPosition(int number, int build)
{
    const QList<NumberedEntry> apis = ElementForm_HostAPIs(build);
    for (int i = 0; i < apis.size(); ++i) {
        if (apis.at(i).number == number)
            return i;
    }
    return -1;
}

// Fills frame 3 from a stored host API (an element, or the paste buffer). Neither is changed: the
// old servers' one-shot scan "2" becomes "1" in the form only, marked as a change.
void loadHostApi(ElementForm& f, const ScreenEditState& st, const clsRecoHostAPI& api)
{
    f.instance = api.screenInstance;
    f.fullScreenOnly = api.onlyFullScreen;
    f.apiNumber = api.apiNumber;
    f.originalIndex = hostApiPosition(api.apiNumber, f.serverBuild);
    QString data = api.apiData;
    bool rewritten = false;
    // Only the exact argument "2" of host API 13 on builds below 145 is rewritten; any other
    // argument passes through as stored.
    if (api.apiNumber == 13 && f.serverBuild < 145 && data == QLatin1String("2")) {
        data = QStringLiteral("1");
        rewritten = true;
    }
    // Must precede the token search, because it sets activity back to 0.
    loadActivities(f);
    if (f.serverBuild > 148) {
        for (int n = 1; n <= 3; ++n) {
            // The token is split off so that the field holds the bare argument:
            // "[tamselactivity3]abc" loses its first 17 characters, leaving "abc" with activity 3.
            // storedApiData puts it back for host API 24.
            if (data.startsWith(activityToken(n))) {
                data = data.mid(activityToken(n).size());
                f.activity = n;
                break;
            }
        }
    }
    f.apiData = data;
    f.apiDataLocked = false;
    // Holds the argument as the form shows it, after the rewrite and without the token, not the
    // raw stored text.
    f.originalSetting = data;
    loadCursor(f, api.apiCursorRow, api.apiCursorCol);
    loadTransition(f, st, api.transitionScreenID);
    // For these instances the full-screen flag and the transition do not apply. The block has to
    // follow loadTransition, which would otherwise fill the transition again; after OK, false and
    // an empty transition are stored.
    if (ElementForm_IsApiInstance(api.screenInstance)) {
        f.fullScreenOnly = false;
        f.fullScreenEnabled = false;
        f.transition.clear();
        f.transitionShown = false;
    }
    // Set last. When the argument was rewritten, OK is accepted without any further edit, so the
    // new value reaches the element; otherwise the user must change something.
    f.ChangesMade = rewritten;
}

// Builds the element for both Add and Paste, so a field added to the host API form has to be
// stored here and also in the host API branch of ScreenRecoMaint_Update.
clsRecoHostAPI newHostApi(const ElementForm& f, const colRecoAPIs& apis)
{
    clsRecoHostAPI api;
    // Puts the new entry at the end of the order. This relies on the indexes running 1..n without
    // gaps, which ScreenRecoMaint_Remove restores after each deletion.
    api.screenIndex = qint16(apis.Count() + 1);
    api.apiNumber = qint16(f.apiNumber);
    api.screenInstance = f.instance;
    storeCursor(f, api.apiCursorRow, api.apiCursorCol);
    api.apiData = storedApiData(f);
    api.onlyFullScreen = f.fullScreenOnly;
    api.transitionScreenID = f.transition.trimmed();
    return api;
}

// A stored key shown in a combo: its row when the table has it (or a pattern entry), else its
// decoded text typed in.
KeyChoice loadKey(const QString& value, const MnemonicTable& table, const QStringList& patterns, ScriptSecrets& owner)
{
    const int row = table.rowOfMnemonic(value);
    if (row >= 0)
        return {row, table.description(row)};
    const qsizetype pattern = patterns.indexOf(value);
    // Pattern entries follow the table rows in the combo, so with 100 table rows the second
    // pattern (index 1) gets row 101.
    if (pattern >= 0)
        return {int(table.count() + pattern), value};
    // The owner is emptied first so that it does not keep entries from an earlier value. The same
    // owner must later go to ElementForm_KeyOf, which turns the shown text back into the stored
    // key.
    owner.clear();
    return {-1, Script_Decode(owner, value.trimmed())};
}

// Fills only the fields that the stored modifier type uses. A type not listed here leaves just
// storedType set, and modifierData then keeps its data as it was.
void loadModifier(ElementForm& f, const clsRecoInpMod& m)
{
    f.storedType = m.modifierType;
    const QString arrow = QStringLiteral("=>");
    const QString type = m.modifierType;
    const auto originalCursor = [&] {
        // "Above 145" is the same limit as the 146 in loadCursor; older builds get "0" here, the
        // value storeCursor writes for them.
        f.originalCursorRow = f.serverBuild > 145 ? m.modifierCursorRow.trimmed() : QStringLiteral("0");
        f.originalCursorCol = f.serverBuild > 145 ? m.modifierCursorCol.trimmed() : QStringLiteral("0");
    };
    // The delay is plain text, not a key, so row -1 marks it as typed in and no table is searched.
    if (type == QLatin1String("post_scan_delay")) {
        f.from = {-1, m.modifierData};
    } else if (type == QLatin1String("scan_prefix") || type == QLatin1String("scan_suffix")) {
        f.from = loadKey(m.modifierData, elementScanKeys(), {}, f.fromSecrets);
    } else if (type == QLatin1String("key_translation")) {
        // The text is split at the first arrow only: "A=>B=>C" gives "A" as the source here and
        // "B=>C" as the target below.
        const QString fromValue = m.modifierData.section(arrow, 0, 0);
        f.originalFromMapping = fromValue;
        originalCursor();
        // Patterns are offered for the source key alone; the target is looked up without them.
        // modifierData passes the same lists, and the two must agree because a pattern's row
        // number depends on them.
        f.from = loadKey(fromValue, currentMnemonicTable, ElementForm_KeyPatterns(f.serverBuild), f.fromSecrets);
        f.to = loadKey(m.modifierData.section(arrow, 1), currentMnemonicTable, {}, f.toSecrets);
    } else if (type == QLatin1String("case_modifier") || type == QLatin1String("allowed_input")) {
        f.selection = m.modifierData;
    } else if (type == QLatin1String("regular_expressions")) {
        f.regex = BarcodeRegEx_Split(m.modifierData);
    } else if (type == QLatin1String("clear_field")) {
        f.selection = m.modifierData;
        f.originalFromMapping = m.modifierData;
        originalCursor();
    } else if (type == QLatin1String("tap_spot")) {
        const QString fromValue = m.modifierData.section(arrow, 0, 0);
        f.originalFromMapping = fromValue;
        originalCursor();
        // Upper-cased on loading and again in modifierData, so the case in which the spot is typed
        // makes no difference to the stored text.
        f.from = {-1, fromValue.trimmed().toUpper()};
        f.to = loadKey(m.modifierData.section(arrow, 1), currentMnemonicTable, {}, f.toSecrets);
    }
}

// The data a modifier of type stores from the form; keep: the data an unknown type keeps.
QString modifierData(const ElementForm& f, const QString& type, const QString& keep)
{
    // Joins both halves with the arrow that loadModifier splits on; a different separator here
    // would make stored translations and tap spots unreadable to it.
    const QString arrow = QStringLiteral("=>");
    if (type == QLatin1String("allowed_input") || type == QLatin1String("case_modifier")
        || type == QLatin1String("clear_field"))
        return f.selection;
    if (type == QLatin1String("key_translation"))
        return ElementForm_KeyOf(f.from, currentMnemonicTable, ElementForm_KeyPatterns(f.serverBuild), f.fromSecrets).trimmed()
               + arrow + ElementForm_KeyOf(f.to, currentMnemonicTable, {}, f.toSecrets).trimmed();
    if (type == QLatin1String("scan_prefix") || type == QLatin1String("scan_suffix"))
        return ElementForm_KeyOf(f.from, elementScanKeys(), {}, f.fromSecrets);
    if (type == QLatin1String("post_scan_delay"))
        return f.from.text.trimmed();
    if (type == QLatin1String("regular_expressions"))
        return BarcodeRegEx_Join(f.regex);
    if (type == QLatin1String("tap_spot"))
        return f.from.text.trimmed().toUpper() + arrow + ElementForm_KeyOf(f.to, currentMnemonicTable, {}, f.toSecrets);
    // Update passes the element's present data as keep, so an unlisted type survives an edit of
    // its cursor position; Add passes an empty string.
    return keep;
}

// OK without a change counts the same as Cancel: nothing is stored, and the caller returns without
// setting its own ChangesMade or reloading the list.
bool accepted(const ElementForm& f)
{
    return !f.Cancel && f.ChangesMade;
}

// The host APIs or auto-responses in list order (screenIndex 1..n, first of each).
template <typename T>
QList<std::shared_ptr<T>> inIndexOrder(const KeyedCollection<T>& items)
{
    return ItemsByIndex(items, &T::screenIndex);
}

} // namespace

// Replaces any earlier runner; passing an empty function brings back the state in which every
// dialog counts as cancelled.
void setElementDialogRunner(ElementDialogRunner runner)
{
    g_runner = std::move(runner);
}

void runElementDialog(ElementForm& form, const ScreenEditState& state)
{
    // Calling an empty std::function would throw, so this case is turned into Cancel, which
    // accepted refuses, and the collections stay untouched.
    if (!g_runner) {
        form.Cancel = true;
        return;
    }
    g_runner(form, state);
}

// One table lives for the whole process and is returned by reference, so a change made by any
// caller is seen by all. If loading yields no mnemonics, the table stays empty and the next call
// tries again.
MnemonicTable& elementScanKeys()
{
    static MnemonicTable table;
    if (table.isEmpty()) {
        barMnemonics_Load();
        for (const BarMnemonic& m : barMnemonics)
            table.rows.append({m.description, m.mnemonic});
    }
    return table;
}

void ScreenRecoMaint_SelectKeyTable(const QString& emulation)
{
    // Blanks and letter case do not matter for the two special names: " vt220" is trimmed, its
    // first two letters match "VT", and the "VT" table is selected.
    const QString e = emulation.trimmed();
    if (e.left(2).compare(QLatin1String("VT"), Qt::CaseInsensitive) == 0)
        Keyboard_SelectMnemonicTable(QStringLiteral("VT"));
    else if (e.compare(QLatin1String("ZARN"), Qt::CaseInsensitive) == 0)
        Keyboard_SelectMnemonicTable(QStringLiteral("Zarn"));
    else
        Keyboard_SelectMnemonicTable(e);
}

void ScreenRecoMaint_Add(ScreenEditState& st, qint16 row, qint16 col, const QString& text)
{
    try {
        // Runs before the form is filled, because the key helpers read currentMnemonicTable both
        // when loading and when storing.
        ScreenRecoMaint_SelectKeyTable(st.emulation);
        const QString& mode = st.listMode;
        ElementForm f;
        if (mode == QLatin1String("Strings")) {
            f = startForm(FrameString, QStringLiteral("Add Recognition String"), 2010);
            f.stringRow = QString::number(row);
            f.stringCol = QString::number(col);
            f.stringData = text.trimmed();
            // A selection of blanks would be trimmed to nothing, so its length is kept as text:
            // three spaces at row 5 become "blank(3)". With row and column both 0 there is no
            // screen position, and the data stays empty.
            if (!text.isEmpty() && text.trimmed().isEmpty() && (row > 0 || col > 0))
                f.stringData = QStringLiteral("blank(%1)").arg(text.size());
        } else if (mode == QLatin1String("Variables")) {
            f = startForm(FrameVariable, QStringLiteral("Add Screen Variable"), 2505);
            f.variableRow = QString::number(row);
            f.variableCol = QString::number(col);
            // For a variable, text carries the length of the selection as a number, not the
            // selected characters.
            f.variableLength = numberText(leadingNumber(text));
            loadCursor(f, QStringLiteral("0"), QStringLiteral("0"));
        } else if (mode == QLatin1String("HostAPIs")) {
            f = startForm(FrameHostAPI, QStringLiteral("Add Velmora Host API"), 3025);
            f.instance = QStringLiteral("*ALL");
            loadCursor(f, QStringLiteral("0"), QStringLiteral("0"));
            loadTransition(f, st, QString());
            loadActivities(f);
            loadVariables(f, st);
            f.variablesShown = false;   // shown once a host API with a text argument is chosen
        } else if (mode == QLatin1String("Responses")) {
            f = startForm(FrameResponse, QStringLiteral("Add Auto-Response"), 3025);
            f.instance = QStringLiteral("*ALL");
            loadVariables(f, st);
            loadCursor(f, QStringLiteral("0"), QStringLiteral("0"));
            loadTransition(f, st, QString());
        } else if (mode == QLatin1String("Modifiers")) {
            // Checked before a form exists, so the dialog is not shown at all; without a current
            // server the build is 0 and the same message appears.
            if (serverBuildNow() < 141) {
                ui::MsgBox(QStringLiteral("The Input Modifiers feature is only available on Build 141 or later servers."),
                           ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Feature Not Available"));
                return;
            }
            f = startForm(FrameModifier, QStringLiteral("Add Input Modifier"), 2050);
            // The type and the selection belong together: the selection offered first is the first
            // entry listed for type 2.
            f.modifierType = 2;
            f.selection = ElementForm_Selections(2).value(0);
            loadCursor(f, QStringLiteral("0"), QStringLiteral("0"));
        } else {
            return;
        }
        // A position from the designer already counts as a change, so OK is accepted at once. From
        // the editor row is 0, and the user must edit something first.
        f.ChangesMade = row > 0;
        runElementDialog(f, st);
        if (!accepted(f))
            return;

        if (mode == QLatin1String("Strings")) {
            clsRecoString s;
            s.stringRow = wholeNumber(f.stringRow);
            s.stringCol = wholeNumber(f.stringCol);
            s.stringCaseSensitive = f.caseSensitive;
            s.stringNotMatch = f.notMatch;
            s.stringValue = f.stringData.trimmed();
            st.theseStrings.Add(s, RecoElement_NextKey(st.theseStrings));
        } else if (mode == QLatin1String("Variables")) {
            clsRecoVar v;
            v.variableID = f.variableID.trimmed();
            v.variableRow = wholeNumber(f.variableRow);
            v.variableCol = wholeNumber(f.variableCol);
            v.variableLength = wholeNumber(f.variableLength);
            storeCursor(f, v.variableCursorRow, v.variableCursorCol);
            v.staticValue = f.variableValue.trimmed();
            // Variables are keyed by their own ID, while the other kinds get a generated key. That
            // is why Update locks the ID field.
            st.theseVariables.Add(v, v.variableID);
        } else if (mode == QLatin1String("HostAPIs")) {
            st.theseHostAPIs.Add(newHostApi(f, st.theseHostAPIs), RecoElement_NextKey(st.theseHostAPIs));
        } else if (mode == QLatin1String("Responses")) {
            clsRecoAutoRsp r;
            r.screenIndex = qint16(st.theseResponses.Count() + 1);
            r.screenInstance = f.instance;
            storeCursor(f, r.responseCursorRow, r.responseCursorCol);
            // Needs the same responseSecrets object the form carried through the dialog, since
            // Script_Recode uses it to convert the shown script to its stored form.
            r.responseScript = Script_Recode(f.responseSecrets, f.responseScript.trimmed());
            r.onlyFullScreen = f.fullScreenOnly;
            r.transitionScreenID = f.transition.trimmed();
            st.theseResponses.Add(r, RecoElement_NextKey(st.theseResponses));
        } else {
            clsRecoInpMod m;
            m.modifierType = f.modifierWord();
            m.modifierData = modifierData(f, m.modifierType, QString());
            storeCursor(f, m.modifierCursorRow, m.modifierCursorCol);
            st.theseInputMods.Add(m, RecoElement_NextKey(st.theseInputMods));
        }
        st.ChangesMade = true;
        st.listChanged();
    } catch (const std::exception& e) {
        showError("ScreenRecoMaint_Add", e);
    }
}

// Edits the existing element through its shared pointer and adds nothing to a collection, so the
// element keeps its key and list position.
void ScreenRecoMaint_Update(ScreenEditState& st, const std::shared_ptr<clsRecoString>& recoString,
                            const std::shared_ptr<clsRecoVar>& recoVar)
{
    try {
        // An element handed over by the designer is enough on its own; without one, a selected row
        // is required and the call otherwise ends silently.
        if (!recoString && !recoVar && st.selectedKey.isEmpty())
            return;
        ScreenRecoMaint_SelectKeyTable(st.emulation);
        static const colRecoScreens kNone;
        const QString& mode = st.listMode;
        ElementForm f;
        // At most one of these five pointers is set, by the branch for the list mode. It holds the
        // element while the dialog is open and later decides which fields are written back.
        std::shared_ptr<clsRecoString> str;
        std::shared_ptr<clsRecoVar> var;
        std::shared_ptr<clsRecoHostAPI> api;
        std::shared_ptr<clsRecoAutoRsp> rsp;
        std::shared_ptr<clsRecoInpMod> mod;
        if (mode == QLatin1String("Strings")) {
            str = recoString ? recoString : st.theseStrings.Item(st.selectedKey);
            if (!str)
                return notFound("Recognition String");
            f = startForm(FrameString, QStringLiteral("Update Recognition String"), 2010);
            f.stringRow = QString::number(str->stringRow);
            f.stringCol = QString::number(str->stringCol);
            f.stringData = str->stringValue;
            f.caseSensitive = str->stringCaseSensitive;
            f.notMatch = str->stringNotMatch;
        } else if (mode == QLatin1String("Variables")) {
            var = recoVar ? recoVar
                          : ScreenRecoMaint_GetVariableByName(st.selectedKey, st.theseVariables,
                                                              st.hostScreens ? *st.hostScreens : kNone, st.originalID);
            if (!var)
                return notFound("Screen Variable");
            f = startForm(FrameVariable, QStringLiteral("Update Screen Variable"), 2505);
            f.variableID = var->variableID;
            // The ID is the key in theseVariables; it is locked here and not written back below,
            // so key and ID cannot drift apart.
            f.variableIDLocked = true;
            f.variableRow = QString::number(var->variableRow);
            f.variableCol = QString::number(var->variableCol);
            f.variableLength = QString::number(var->variableLength);
            f.variableValue = var->staticValue.trimmed();
            loadCursor(f, var->variableCursorRow, var->variableCursorCol);
        } else if (mode == QLatin1String("HostAPIs")) {
            api = st.theseHostAPIs.Item(st.selectedKey);
            if (!api)
                return notFound("Host API");
            f = startForm(FrameHostAPI, QStringLiteral("Update Velmora Host API"), 3025);
            loadHostApi(f, st, *api);
            loadVariables(f, st);
            f.variablesShown = false;
        } else if (mode == QLatin1String("Responses")) {
            rsp = st.theseResponses.Item(st.selectedKey);
            if (!rsp)
                return notFound("Auto-Response");
            f = startForm(FrameResponse, QStringLiteral("Update Auto-Response"), 3025);
            loadVariables(f, st);
            f.instance = rsp->screenInstance;
            f.fullScreenOnly = rsp->onlyFullScreen;
            f.responseScript = Script_Decode(f.responseSecrets, rsp->responseScript.trimmed());
            loadTransition(f, st, rsp->transitionScreenID);
            loadCursor(f, rsp->responseCursorRow, rsp->responseCursorCol);
        } else if (mode == QLatin1String("Modifiers")) {
            mod = st.theseInputMods.Item(st.selectedKey);
            if (!mod)
                return notFound("Input Modifier");
            f = startForm(FrameModifier, QStringLiteral("Update Input Modifier"), 2050);
            loadModifier(f, *mod);
            loadCursor(f, mod->modifierCursorRow, mod->modifierCursorCol);
        } else {
            return;
        }
        // ChangesMade starts false, unless loading rewrote a value (the one-shot scan of old servers).
        runElementDialog(f, st);
        if (!accepted(f))
            return;

        if (str) {
            // Has to come before the new position and text are assigned, because the call needs
            // the cells the string occupied until now. It applies only to a string passed in by
            // the designer.
            if (recoString)
                ScreenReco_Design_Element_Restore(str->stringRow, str->stringCol, RecoString_Cells(str->stringValue));
            str->stringRow = wholeNumber(f.stringRow);
            str->stringCol = wholeNumber(f.stringCol);
            str->stringValue = f.stringData.trimmed();
            str->stringCaseSensitive = f.caseSensitive;
            str->stringNotMatch = f.notMatch;
        } else if (var) {
            // As with strings, the old row, column and length are passed on before they are
            // overwritten.
            if (recoVar)
                ScreenReco_Design_Element_Restore(var->variableRow, var->variableCol, var->variableLength);
            var->variableRow = wholeNumber(f.variableRow);
            var->variableCol = wholeNumber(f.variableCol);
            var->variableLength = wholeNumber(f.variableLength);
            storeCursor(f, var->variableCursorRow, var->variableCursorCol);
            var->staticValue = f.variableValue.trimmed();
        } else if (api) {
            api->screenInstance = f.instance;
            api->onlyFullScreen = f.fullScreenOnly;
            api->apiNumber = qint16(f.apiNumber);
            storeCursor(f, api->apiCursorRow, api->apiCursorCol);
            api->transitionScreenID = f.transition.trimmed();
            api->apiData = storedApiData(f);
        } else if (rsp) {
            rsp->screenInstance = f.instance;
            rsp->onlyFullScreen = f.fullScreenOnly;
            rsp->responseScript = Script_Recode(f.responseSecrets, f.responseScript.trimmed());
            rsp->transitionScreenID = f.transition.trimmed();
            storeCursor(f, rsp->responseCursorRow, rsp->responseCursorCol);
        } else if (mod) {
            // The modifier type is not changed by an update; only its data and cursor are stored,
            // with the present data as fallback.
            mod->modifierData = modifierData(f, mod->modifierType, mod->modifierData);
            storeCursor(f, mod->modifierCursorRow, mod->modifierCursorCol);
        }
        st.ChangesMade = true;
        st.listChanged();
    } catch (const std::exception& e) {
        showError("ScreenRecoMaint_Update", e);
    }
}

void ScreenRecoMaint_PasteHostAPI(ScreenEditState& st)
{
    try {
        // Outside the host API list, or with nothing copied, paste does nothing and shows no
        // message.
        if (st.listMode != QLatin1String("HostAPIs") || !copiedHostAPI)
            return;
        ElementForm f = startForm(FrameHostAPI, QStringLiteral("Paste Velmora Host API"), 3025);
        loadHostApi(f, st, *copiedHostAPI);
        loadVariables(f, st);
        f.variablesShown = false;
        // Must follow loadHostApi, which sets the flag itself. A paste is new content, so OK is
        // accepted without an edit.
        f.ChangesMade = true;
        runElementDialog(f, st);
        if (!accepted(f))
            return;
        st.theseHostAPIs.Add(newHostApi(f, st.theseHostAPIs), RecoElement_NextKey(st.theseHostAPIs));
        st.ChangesMade = true;
        st.listChanged();
    } catch (const std::exception& e) {
        showError("ScreenRecoMaint_PasteHostAPI", e);
    }
}

void ScreenRecoMaint_RemovePage(colRefScreens& pages, const QString& pageKey)
{
    const std::shared_ptr<clsRefScreen> gone = pages.Item(pageKey);
    if (!gone)
        return;
    const qint16 cols = gone->screenDeviceCols;
    const qint16 rows = gone->screenDeviceRows;
    const qint16 page = gone->screenPage;
    // Removed before the clone is taken, so the loop that rebuilds the collection does not meet
    // the page again.
    pages.Remove(pageKey);
    // The page number is part of the key, so moving a page means adding it under a new key.
    // Rebuilding from a clone avoids changing the collection while it is being walked and avoids
    // clashes with keys still in use.
    const colRefScreens copy = pages.Clone();
    pages.Clear();
    for (const auto& p : copy) {
        // Only later pages of the same columns and rows move: after page 2 of pages 1 to 3 is
        // removed, page 3 becomes page 2, while other device sizes keep their numbers.
        if (p->screenDeviceCols == cols && p->screenDeviceRows == rows && p->screenPage > page) {
            clsRefScreen moved = *p;
            moved.screenPage = qint16(p->screenPage - 1);
            pages.Add(moved, RefScreen_Key(cols, rows, moved.screenPage));
        } else {
            pages.Add(*p, RefScreen_Key(p->screenDeviceCols, p->screenDeviceRows, p->screenPage));
        }
    }
}

void ScreenRecoMaint_Remove(ScreenEditState& st, const std::shared_ptr<clsRecoString>& recoString,
                            const std::shared_ptr<clsRecoVar>& recoVar)
{
    try {
        if (!recoString && !recoVar && st.selectedKey.isEmpty()) {
            ui::MsgBox(QStringLiteral("There is nothing to delete."), ui::Buttons::OK, ui::Icon::Exclamation,
                       QStringLiteral("Element not selected."));
            return;
        }
        const QString& mode = st.listMode;
        const QStringList& row = st.selectedRow;
        // Any answer other than Yes counts as a refusal.
        const auto ask = [](const QString& question, const char* title) {
            return ui::MsgBox(question, ui::Buttons::YesNo, ui::Icon::Question, QString::fromLatin1(title))
                   == ui::Answer::Yes;
        };
        bool yes = false;
        if (mode == QLatin1String("Strings")) {
            // The question shows the designer's own element when there is one, else the first
            // column of the selected row.
            const QString value = recoString ? recoString->stringValue : row.value(0);
            yes = ask(QStringLiteral("Are you sure that you want to delete recognition string '%1'?").arg(value),
                      "Delete Recognition String");
            if (yes && recoString) {
                ScreenReco_Design_Element_Restore(recoString->stringRow, recoString->stringCol,
                                                  RecoString_Cells(recoString->stringValue));
                // Uses the string's own key, because selectedKey may be empty or point to another
                // row when the designer makes the call.
                st.theseStrings.Remove(recoString->stringKey);
            } else if (yes) {
                st.theseStrings.Remove(st.selectedKey);
            }
        } else if (mode == QLatin1String("Variables")) {
            const QString id = recoVar ? recoVar->variableID : row.value(0);
            yes = ask(QStringLiteral("Are you sure that you want to delete variable '%1'?").arg(id), "Delete Variable");
            if (yes && recoVar) {
                ScreenReco_Design_Element_Restore(recoVar->variableRow, recoVar->variableCol, recoVar->variableLength);
                st.theseVariables.Remove(recoVar->variableID);
            } else if (yes) {
                st.theseVariables.Remove(st.selectedKey);
            }
        } else if (mode == QLatin1String("HostAPIs")) {
            yes = ask(QStringLiteral("Are you sure that you want to delete Host API '%1'?").arg(row.value(2)),
                      "Delete Host API");
            if (yes) {
                // The ordered list is taken before the removal and shares its pointers with the
                // collection, so the loop below renumbers the stored elements themselves. Removing
                // index 2 from 1, 2, 3, 4 leaves 1, 2, 3, with the old 3 and 4 moved down by one.
                QList<std::shared_ptr<clsRecoHostAPI>> rows = inIndexOrder(st.theseHostAPIs);
                const std::shared_ptr<clsRecoHostAPI> gone = st.theseHostAPIs.Item(st.selectedKey);
                rows.removeAll(gone);
                st.theseHostAPIs.Remove(st.selectedKey);
                for (int i = 0; i < rows.size(); ++i)
                    rows[i]->screenIndex = qint16(i + 1);
            }
        } else if (mode == QLatin1String("Responses")) {
            yes = ask(QStringLiteral("Are you sure that you want to delete auto-response '%1'?").arg(row.value(2)),
                      "Delete Auto-Response");
            if (yes) {
                QList<std::shared_ptr<clsRecoAutoRsp>> rows = inIndexOrder(st.theseResponses);
                const std::shared_ptr<clsRecoAutoRsp> gone = st.theseResponses.Item(st.selectedKey);
                rows.removeAll(gone);
                st.theseResponses.Remove(st.selectedKey);
                // Closes the gap as for host APIs, so that the Count() + 1 used by Add is again
                // the next free index.
                for (int i = 0; i < rows.size(); ++i)
                    rows[i]->screenIndex = qint16(i + 1);
            }
        } else if (mode == QLatin1String("Modifiers")) {
            yes = ask(QStringLiteral("Are you sure that you want to delete this input modifier?\r\n\r\n%1 = %2")
                          .arg(row.value(0), row.value(1)),
                      "Delete Input Modifier");
            if (yes)
                st.theseInputMods.Remove(st.selectedKey);
        } else if (mode == QLatin1String("Reformatting")) {
            yes = ask(QStringLiteral("Are you sure that you want to delete the '%1' Reformatted Screen?").arg(row.value(0)),
                      "Delete Reformatted Screen");
            // Goes through the page routine instead of a plain Remove, so that later pages of the
            // same size are renumbered and rekeyed.
            if (yes)
                ScreenRecoMaint_RemovePage(st.theseReformatScreens, st.selectedKey);
        }
        if (yes)
            st.ChangesMade = true;
        // Runs after No as well, so the list is reloaded either way, while ChangesMade is set only
        // by a confirmed deletion.
        st.listChanged();
    } catch (const std::exception& e) {
        showError("ScreenRecoMaint_Remove", e);
    }
}

} // namespace qv::admin
