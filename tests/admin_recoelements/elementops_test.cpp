// Adding, editing, pasting and deleting screen elements through the element dialog's form, with
// the dialog played by a scripted runner.

#include "support.h"

#include "admin/core/scripttext.h"
#include "admin/hostmodel/elementlists.h"
#include "admin/recognition/elementops.h"

#include <functional>

namespace qv::admin::test {
namespace {

// A test here sets the list mode and selected key in `state`, installs a form script with
// dialog(), then calls a ScreenRecoMaint_ function. Afterwards it checks three things: the forms
// recorded in `shown`, the element collections, and the prompts or reload count. The base fixture
// starts each test on build 149.
class ElementOps : public ElementFixture {
protected:
    void SetUp() override
    {
        ElementFixture::SetUp();
        state.reloadList = [this] { ++reloads; };
    }
    void TearDown() override
    {
        // The installed runner captures `this`, so it is taken out before the fixture dies; left
        // in place, a later test could call into a destroyed object.
        setElementDialogRunner({});
        ElementFixture::TearDown();
    }
    // The dialog: records the form it was given, then acts on it.
    void dialog(std::function<void(ElementForm&)> act)
    {
        // `act` is captured by value because the parameter is gone once dialog() returns. The form
        // is copied into `shown` before `act` runs, so a test sees what the operation prepared and
        // not what the script typed. A second dialog() call replaces the script but `shown` keeps
        // growing, so indexes run on through the test.
        setElementDialogRunner([this, act](ElementForm& f, const ScreenEditState&) {
            shown.append(f);
            act(f);
        });
    }
    // Stands for OK after an edit. A script that leaves the flag alone is an OK on the form
    // exactly as it arrived.
    static void ok(ElementForm& f) { f.ChangesMade = true; }
    std::shared_ptr<clsRecoHostAPI> addApi(int number, const char* data, int index)
    {
        clsRecoHostAPI a;
        a.apiNumber = qint16(number);
        a.apiData = QString::fromLatin1(data);
        a.screenIndex = qint16(index);
        // The key is worked out from the collection before the element goes in, so successive
        // calls give KEY1, KEY2, KEY3. The returned pointer is the stored element itself, which
        // lets a test watch later edits through it.
        return state.theseHostAPIs.Add(a, RecoElement_NextKey(state.theseHostAPIs));
    }
    QList<ElementForm> shown;
    int reloads = 0;
};

TEST_F(ElementOps, AddStringFromEditorOrDesigner)
{
    dialog([](ElementForm& f) {
        f.stringRow = QStringLiteral("3");
        f.stringCol = QStringLiteral("2.5");
        f.stringData = QStringLiteral("  MAIN MENU ");
        ok(f);
    });
    // Zero position and empty text mean there is no designer selection, so the script supplies
    // everything. Text is trimmed on storing, and "2.5" ends up as column 2.
    ScreenRecoMaint_Add(state, 0, 0, QString());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Add Recognition String"));
    // The recorded copy predates ok(), so false here means the operation handed over an untouched
    // form.
    EXPECT_FALSE(shown[0].ChangesMade);
    // From the designer over five blank cells: OK without edits stores blank(5).
    dialog([](ElementForm&) {});
    ScreenRecoMaint_Add(state, 4, 7, QStringLiteral("     "));
    // The designer's selection already counts as a change, which is why an OK without edits is
    // enough to store the string.
    EXPECT_TRUE(shown[1].ChangesMade);
    EXPECT_EQ(shown[1].stringData, QStringLiteral("blank(5)"));
    EXPECT_EQ(dump(state), QStringLiteral("S KEY1 3 2 MAIN MENU\nS KEY2 4 7 blank(5)\nchanged 1"));
    EXPECT_EQ(reloads, 2);
}

TEST_F(ElementOps, NewHostApisAndResponsesGoLastWithCursorsByBuild)
{
    // The indexes are deliberately out of step with the keys: KEY1 sits at 2 and KEY2 at 1. The
    // new element must still get index 3, after both.
    addApi(4, "hello", 2);
    addApi(5, "", 1);
    state.listMode = QStringLiteral("HostAPIs");
    dialog([](ElementForm& f) {
        f.apiNumber = 24;
        f.apiData = QStringLiteral(" pick ");
        f.activity = 2;
        f.hostCursorRow = QStringLiteral(" 5 ");
        f.hostCursorCol = QStringLiteral("7");
        f.responseScript = QStringLiteral("[enter]");
        ok(f);
    });
    ScreenRecoMaint_Add(state, 0, 0, QString());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].activityNames.value(0), QStringLiteral("(none)"));
    EXPECT_EQ(shown[0].transition, QStringLiteral("*ANY"));
    const auto added = state.theseHostAPIs.Item(QStringLiteral("KEY3"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->screenIndex, 3);
    // Activity 2 is stored as a token in front of the trimmed argument: " pick " becomes
    // "[tamselactivity2]pick".
    EXPECT_EQ(added->apiData, QStringLiteral("[tamselactivity2]pick"));
    EXPECT_EQ(added->apiCursorRow, QStringLiteral("5"));

    // The form script stays installed, so it still types " 5 " and "7" into the cursor boxes. At
    // build 145 those boxes are disabled, and the response must store "0" for both instead of the
    // typed values.
    build(145);
    state.listMode = QStringLiteral("Responses");
    ScreenRecoMaint_Add(state, 0, 0, QString());
    EXPECT_EQ(shown[1].hostCursorRow, QStringLiteral("n/a"));
    EXPECT_FALSE(shown[1].cursorEnabled);
    EXPECT_TRUE(shown[1].activityNames.isEmpty());
    const auto response = state.theseResponses.Item(QStringLiteral("KEY1"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->responseCursorRow, QStringLiteral("0"));
    EXPECT_EQ(response->responseCursorCol, QStringLiteral("0"));
    // Responses are numbered on their own: the first one gets index 1 although three host APIs
    // exist.
    EXPECT_EQ(response->screenIndex, 1);
}

TEST_F(ElementOps, RefusalsLeaveEverythingAsItWas)
{
    addApi(13, "2", 1);
    const QString before = dump(state);
    struct Case { const char* mode; int build; const char* key; const char* text; const char* title; };
    // An empty key selects the Add path, the others Update. Build 140 is one below the first build
    // with modifiers. KEY1 does exist, but only among the host APIs, so the Responses and
    // Modifiers rows prove that the lookup stays within the current mode's collection.
    const Case cases[] = {
        {"Modifiers", 140, "", "The Input Modifiers feature is only available on Build 141 or later servers.",
         "Feature Not Available"},
        {"HostAPIs", 149, "KEY9", "Could not access Host API.", "Selection Error"},
        {"Strings", 149, "KEY9", "Could not access Recognition String.", "Selection Error"},
        {"Variables", 149, "GONE", "Could not access Screen Variable.", "Selection Error"},
        {"Responses", 149, "KEY1", "Could not access Auto-Response.", "Selection Error"},
        {"Modifiers", 149, "KEY1", "Could not access Input Modifier.", "Selection Error"},
    };
    // This script would confirm any dialog that opened, so a missing refusal shows up both in
    // `shown` and in the dump.
    dialog(ok);
    for (const Case& c : cases) {
        build(c.build);
        state.listMode = QString::fromLatin1(c.mode);
        state.selectedKey = QString::fromLatin1(c.key);
        // Prompts pile up in the recorder; clearing them makes index 0 the refusal of this case.
        prompts.p.calls.clear();
        if (state.selectedKey.isEmpty())
            ScreenRecoMaint_Add(state, 0, 0, QString());
        else
            ScreenRecoMaint_Update(state);
        ASSERT_EQ(prompts.p.calls.size(), 1) << c.mode;
        EXPECT_EQ(prompts.p.calls[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(prompts.p.calls[0].title, QString::fromLatin1(c.title));
    }
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(dump(state), before);
}

TEST_F(ElementOps, OneShotScanOnOldServersIsRewrittenInTheDialogOnly)
{
    build(144);
    // On this build the stored argument "2" is shown in the form as "1". The pointer is kept so
    // that the stored element can be checked directly at the end.
    const auto api = addApi(13, "2", 1);
    clsRecoHostAPI buffer = *api;
    // The buffer is its own copy, so a rewrite of the element and a rewrite of the buffer can be
    // told apart.
    copiedHostAPI = std::make_shared<clsRecoHostAPI>(buffer);
    state.listMode = QStringLiteral("HostAPIs");
    state.selectedKey = QStringLiteral("KEY1");
    const QString before = dump(state);
    // Cancel answered No: element and buffer stay as they were.
    dialog([](ElementForm& f) { f.Cancel = true; });
    ScreenRecoMaint_Update(state);
    ScreenRecoMaint_PasteHostAPI(state);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].apiData, QStringLiteral("1"));
    EXPECT_TRUE(shown[0].ChangesMade);
    // The original setting is also the rewritten value, not the "2" still held by the element.
    EXPECT_EQ(shown[0].originalSetting, QStringLiteral("1"));
    EXPECT_EQ(dump(state), before);
    EXPECT_EQ(copiedHostAPI->apiData, QStringLiteral("2"));
    // OK stores the one the dialog showed.
    dialog([](ElementForm&) {});
    ScreenRecoMaint_Update(state);
    EXPECT_EQ(api->apiData, QStringLiteral("1"));
}

TEST_F(ElementOps, ActivityStreamTokenShownApartAndStoredAgain)
{
    const auto api = addApi(24, "[tamselactivity2]pick", 1);
    state.listMode = QStringLiteral("HostAPIs");
    state.selectedKey = QStringLiteral("KEY1");
    // OK without touching a field makes this a round trip: the token is split into argument and
    // activity for the form, then joined again into the same text.
    dialog(ok);
    ScreenRecoMaint_Update(state);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].apiData, QStringLiteral("pick"));
    EXPECT_EQ(shown[0].activity, 2);
    // The original index is a position in the list offered for this build, not the API number 24,
    // so it is looked up by the whole entry.
    EXPECT_EQ(shown[0].originalIndex, ElementForm_HostAPIs(149).indexOf(NumberedEntry{"Record Usage/Tamsel Activity", 24}));
    EXPECT_EQ(api->apiData, QStringLiteral("[tamselactivity2]pick"));
}

TEST_F(ElementOps, PastedCopiesAreIndependent)
{
    clsRecoHostAPI buffer;
    buffer.apiNumber = 4;
    buffer.apiData = QStringLiteral("hello");
    buffer.screenInstance = QStringLiteral("*API3");
    buffer.onlyFullScreen = true;
    copiedHostAPI = std::make_shared<clsRecoHostAPI>(buffer);
    state.listMode = QStringLiteral("HostAPIs");
    dialog([](ElementForm&) {});
    // Both pastes read the same buffer. Each must create its own element, since one shared object
    // would let an edit of KEY1 alter KEY2 and the buffer as well; the checks at the end look for
    // exactly that.
    ScreenRecoMaint_PasteHostAPI(state);
    ScreenRecoMaint_PasteHostAPI(state);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Paste Velmora Host API"));
    EXPECT_FALSE(shown[0].fullScreenEnabled);   // "*API" instances wait for no screen event
    EXPECT_FALSE(shown[0].transitionShown);
    ASSERT_EQ(state.theseHostAPIs.Count(), 2);
    state.selectedKey = QStringLiteral("KEY1");
    dialog([](ElementForm& f) {
        f.apiData = QStringLiteral("changed");
        ok(f);
    });
    ScreenRecoMaint_Update(state);
    EXPECT_EQ(state.theseHostAPIs.Item(QStringLiteral("KEY1"))->apiData, QStringLiteral("changed"));
    EXPECT_EQ(state.theseHostAPIs.Item(QStringLiteral("KEY2"))->apiData, QStringLiteral("hello"));
    // The second paste is numbered after the first, and editing KEY1 does not disturb that.
    EXPECT_EQ(state.theseHostAPIs.Item(QStringLiteral("KEY2"))->screenIndex, 2);
    EXPECT_EQ(copiedHostAPI->apiData, QStringLiteral("hello"));
}

TEST_F(ElementOps, KeyRemappingChoices)
{
    state.listMode = QStringLiteral("Modifiers");
    const int patterns = currentMnemonicTable.count();
    struct Case { int build; KeyChoice from; KeyChoice to; QString data; };
    // A choice is an index plus a text, with -1 for typed text. Listed keys show a description but
    // store the mnemonic. Patterns follow the mnemonics in the list, so `patterns + 3` is the
    // fourth and last pattern, first offered at build 147. Typed text is trimmed: " abc " is
    // stored as "abc".
    const Case cases[] = {
        {149, {0, currentMnemonicTable.description(0)}, {1, currentMnemonicTable.description(1)},
         currentMnemonicTable.mnemonic(0) + QStringLiteral("=>") + currentMnemonicTable.mnemonic(1)},
        {147, {patterns + 3, QStringLiteral("[*all]")}, {-1, QStringLiteral(" abc ")}, QStringLiteral("[*all]=>abc")},
        {149, {-1, QStringLiteral(" [pf3] ")}, {-1, QStringLiteral("x")}, QStringLiteral("[pf3]=>x")},
    };
    for (const Case& c : cases) {
        build(c.build);
        // The lambda refers to the loop's `c`, so it may run only within this pass; the next pass
        // installs a new one.
        dialog([&](ElementForm& f) {
            f.from = c.from;
            f.to = c.to;
            ok(f);
        });
        state.theseInputMods.Clear();
        ScreenRecoMaint_Add(state, 0, 0, QString());
        ASSERT_EQ(state.theseInputMods.Count(), 1);
        // A number passed to Item is a position counted from 1, whereas a string is a key.
        // Clearing the collection before each case keeps position 1 valid here.
        EXPECT_EQ(state.theseInputMods.Item(1)->modifierData, c.data) << c.build;
        EXPECT_EQ(state.theseInputMods.Item(1)->modifierType, QStringLiteral("key_translation"));
    }
}

TEST_F(ElementOps, EachKeyBoxKeepsItsOwnSecret)
{
    ScriptSecrets fresh;
    const QString from = Script_Recode(fresh, QStringLiteral("[encrypt 1,abc]"));
    const QString to = Script_Recode(fresh, QStringLiteral("[encrypt 1,xyz]"));
    // The two stored forms must differ, otherwise swapping the secrets of the two boxes would go
    // unnoticed.
    ASSERT_NE(from, to);
    clsRecoInpMod m;
    m.modifierType = QStringLiteral("key_translation");
    m.modifierData = from + QStringLiteral("=>") + to;
    state.theseInputMods.Add(m, QStringLiteral("KEY1"));
    state.listMode = QStringLiteral("Modifiers");
    state.selectedKey = QStringLiteral("KEY1");
    dialog([](ElementForm& f) {
        f.hostCursorRow = QStringLiteral("2");   // an edit elsewhere; both keys as shown
        f.hostCursorCol = QStringLiteral("3");
        ok(f);
    });
    ScreenRecoMaint_Update(state);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0].from.text.contains(QStringLiteral("abc")));   // shown masked
    // The form held only masked text, so storing it has to put each box's own secret back. Mixing
    // them up, or saving the mask, would change this string.
    EXPECT_EQ(state.theseInputMods.Item(1)->modifierData, from + QStringLiteral("=>") + to);
}

TEST_F(ElementOps, TapSpotAndModifierTypesStoreTheirData)
{
    state.listMode = QStringLiteral("Modifiers");
    struct Case { int type; const char* from; const char* selection; const char* word; const char* data; };
    // Type 8 trims and upper-cases the first box and joins it with the second. Type 5 stores only
    // the trimmed first box. Types 1 and 7 store only the selection. The script fills the second
    // box with "x" every time, so a type that wrongly used it would show.
    const Case cases[] = {
        {8, " ab ", "", "tap_spot", "AB=>x"},
        {5, " 150 ", "", "post_scan_delay", "150"},
        {1, "", "*UPPER", "case_modifier", "*UPPER"},
        {7, "", "*NO", "clear_field", "*NO"},
    };
    for (const Case& c : cases) {
        dialog([&](ElementForm& f) {
            f.modifierType = c.type;
            f.from = {-1, QString::fromLatin1(c.from)};
            f.to = {-1, QStringLiteral("x")};
            f.selection = QString::fromLatin1(c.selection);
            ok(f);
        });
        state.theseInputMods.Clear();
        ScreenRecoMaint_Add(state, 0, 0, QString());
        ASSERT_EQ(state.theseInputMods.Count(), 1);
        EXPECT_EQ(state.theseInputMods.Item(1)->modifierType, QString::fromLatin1(c.word));
        EXPECT_EQ(state.theseInputMods.Item(1)->modifierData, QString::fromLatin1(c.data));
    }
}

TEST_F(ElementOps, RemoveQuestionsAndRenumbering)
{
    addApi(4, "a", 1);
    addApi(5, "", 2);
    addApi(6, "", 3);
    state.listMode = QStringLiteral("HostAPIs");
    // With no key selected the user gets a notice instead of a question, and the list is not
    // reloaded: the later count of 1 comes from the answered question alone.
    ScreenRecoMaint_Remove(state);
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].text, QStringLiteral("There is nothing to delete."));
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Element not selected."));

    state.selectedKey = QStringLiteral("KEY2");
    // The question takes the API's name from the third text of the selected list row, not from the
    // element, whose number is 5.
    state.selectedRow = {QStringLiteral("*ALL"), QStringLiteral("False"), QStringLiteral("Restart Client")};
    // Answers are used in order: the first Remove is refused, the second confirmed.
    prompts.p.answers = {ui::Answer::No, ui::Answer::Yes};
    const QString before = dump(state);
    ScreenRecoMaint_Remove(state);
    EXPECT_EQ(dump(state), before);
    EXPECT_EQ(reloads, 1);   // reloaded whatever the answer
    ScreenRecoMaint_Remove(state);
    EXPECT_EQ(prompts.p.calls.last().text, QStringLiteral("Are you sure that you want to delete Host API 'Restart Client'?"));
    EXPECT_EQ(prompts.p.calls.last().title, QStringLiteral("Delete Host API"));
    EXPECT_EQ(prompts.p.calls.last().buttons, ui::Buttons::YesNo);
    // KEY3 keeps its key but moves from index 3 to 2, closing the gap. The replace() adds the
    // extra space that the dump prints for an empty screen instance before "*ANY".
    EXPECT_EQ(dump(state), QStringLiteral("A KEY1 1 4 a *ANY\nA KEY3 2 6  *ANY\nchanged 1").replace(QStringLiteral(" *ANY"), QStringLiteral("  *ANY")));

    clsRecoInpMod m;
    m.modifierType = QStringLiteral("case_modifier");
    m.modifierData = QStringLiteral("*UPPER");
    state.theseInputMods.Add(m, QStringLiteral("KEY1"));
    state.listMode = QStringLiteral("Modifiers");
    state.selectedKey = QStringLiteral("KEY1");
    state.selectedRow = {QStringLiteral("Case Modifier"), QStringLiteral("*UPPER")};
    // Both queued answers are spent by now; the expected deletion relies on the prompter agreeing
    // when its queue is empty.
    ScreenRecoMaint_Remove(state);
    EXPECT_EQ(prompts.p.calls.last().text,
              QStringLiteral("Are you sure that you want to delete this input modifier?\r\n\r\nCase Modifier = *UPPER"));
    EXPECT_EQ(state.theseInputMods.Count(), 0);
}

TEST_F(ElementOps, DesignerStringIsRestoredBeforeItGoes)
{
    clsRecoString s;
    s.stringRow = 2;
    s.stringCol = 5;
    s.stringValue = QStringLiteral("MENU");
    const auto str = state.theseStrings.Add(s, QStringLiteral("KEY1"));
    // The string is passed in directly, so no selected key is needed. The restore call gets row,
    // column and number of cells: 2, 5 and the 4 letters of "MENU".
    ScreenRecoMaint_Remove(state, str);
    EXPECT_EQ(prompts.p.calls.last().text, QStringLiteral("Are you sure that you want to delete recognition string 'MENU'?"));
    EXPECT_EQ(designerCalls(), QStringList{QStringLiteral("ScreenReco_Design_Element_Restore(2,5,4)")});
    EXPECT_EQ(state.theseStrings.Count(), 0);

    // A string of blanks covers its count of cells, not the length of its text.
    s.stringValue = QStringLiteral("blank(3)");
    // KEY1 is free again because the first string was removed.
    const auto blanks = state.theseStrings.Add(s, QStringLiteral("KEY1"));
    // The designer log accumulates, so it is emptied to leave only the second restore. "blank(3)"
    // is 8 characters long but must restore 3 cells.
    designerCalls().clear();
    ScreenRecoMaint_Remove(state, blanks);
    EXPECT_EQ(designerCalls(), QStringList{QStringLiteral("ScreenReco_Design_Element_Restore(2,5,3)")});
}

TEST_F(ElementOps, DeletingAPageMovesLaterPagesOfItsSizeDown)
{
    const auto page = [&](int rows, int cols, int n) {
        clsRefScreen p;
        p.screenDeviceRows = qint16(rows);
        p.screenDeviceCols = qint16(cols);
        p.screenPage = qint16(n);
        p.screenDescription = QStringLiteral("d%1").arg(n);
        clsRefElement e;
        e.elementValue = QStringLiteral("v%1").arg(n);
        // Each page carries one element named after its original number, which later shows whose
        // content a renumbered page holds.
        p.screenElements.Add(e, RefElement_Key(1, n));
        state.theseReformatScreens.Add(p, RefScreen_Key(cols, rows, n));
    };
    page(16, 20, 1);
    // This page has the same number as the one deleted but another size, so it must be left alone.
    page(8, 40, 2);
    page(16, 20, 2);
    page(16, 20, 3);
    // RefScreen_Key takes columns first, while page() takes rows first: (20, 16, 2) is the 16x20
    // page 2.
    ScreenRecoMaint_RemovePage(state.theseReformatScreens, RefScreen_Key(20, 16, 2));
    // The changed flag stays 0 because the function receives only the collection, not the edit
    // state.
    EXPECT_EQ(dump(state), QStringLiteral("P 16x20 1 d1\nP 8x40 2 d2\nP 16x20 2 d3\nchanged 0"));
    const auto moved = state.theseReformatScreens.Item(RefScreen_Key(20, 16, 2));
    ASSERT_TRUE(moved);
    // The former page 3 moved as a whole, its elements included, and was filed under the key of
    // page 2.
    EXPECT_EQ(moved->screenElements.Item(1)->elementValue, QStringLiteral("v3"));
    EXPECT_FALSE(state.theseReformatScreens.Exists(RefScreen_Key(20, 16, 3)));
}

} // namespace
} // namespace qv::admin::test

namespace qv::admin::test {
namespace {

TEST(ElementFormLists, ChoicesByServerBuild)
{
    const auto apiNames = [](int build) {
        QStringList names;
        for (const NumberedEntry& e : ElementForm_HostAPIs(build))
            names << e.text;
        return names;
    };
    struct Case {
        int build;
        bool sip, clearUser, brioMenu;
        const char* lastInstance;
        bool exitInstance;
        const char* lastType;
        int oneShot;   // entries of Scanner Control
        const char* sipOne;
    };
    // The rows sit around the builds where a choice appears: 145 to 146 brings the SIP and user
    // name APIs and the "*API" instances, 150 to 151 the BrioMenu API and a new SIP label, and 207
    // has "*EXIT".
    const Case cases[] = {
        {142, false, false, false, ">8", false, "Post Scan Delay", 2, "Show SIP"},
        {145, false, false, false, ">8", false, "Regular Expressions", 3, "Show SIP"},
        {146, true, true, false, "*API10", false, "Tap Spot", 3, "Show SIP"},
        {147, true, true, false, "*API10", false, "Tap Spot", 3, "Show SIP"},
        {150, true, true, false, "*API10", false, "Tap Spot", 3, "Show SIP"},
        {151, true, true, true, "*API10", false, "Tap Spot", 3, "Show Qwerty SIP"},
        {207, true, true, true, "*API10", true, "Tap Spot", 3, "Show Qwerty SIP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        const QStringList apis = apiNames(c.build);
        EXPECT_EQ(apis.contains(QStringLiteral("SIP Control")), c.sip);
        EXPECT_EQ(apis.contains(QStringLiteral("Clear User Name")), c.clearUser);
        EXPECT_EQ(apis.contains(QStringLiteral("Show BrioMenu")), c.brioMenu);
        EXPECT_FALSE(apis.contains(QStringLiteral("Send Tamsel Message")));
        const QStringList instances = ElementForm_Instances(true, c.build);
        EXPECT_EQ(instances.last(), QString::fromLatin1(c.lastInstance));
        EXPECT_EQ(instances.contains(QStringLiteral("*EXIT")), c.exitInstance);
        EXPECT_EQ(ElementForm_Instances(false, c.build).last(), QStringLiteral(">8"));
        EXPECT_EQ(ElementForm_ModifierTypeLabels(c.build).last(), QString::fromLatin1(c.lastType));
        EXPECT_EQ(ElementForm_ApiArguments(13, c.build).size(), c.oneShot);
        // Arguments are available even where the API itself is not offered, as at build 142.
        // value(1) yields an empty entry instead of failing hard if the list is too short.
        EXPECT_EQ(ElementForm_ApiArguments(25, c.build).value(1).text, QString::fromLatin1(c.sipOne));
    }
    EXPECT_EQ(ElementForm_KeyPatterns(146), QStringList());
    EXPECT_EQ(ElementForm_KeyPatterns(147).size(), 4);
}

} // namespace
} // namespace qv::admin::test
