// The key editor's checks per mode: key codes, tap spots, emulation properties; each refusal with
// its box, title and focus, and the values at the edges of each range accepted.

#include "tests/admin_models/support.h"

#include "admin/keyboards/keymaint.h"
#include "admin/keyboards/mnemonics.h"

using namespace qv::admin;

namespace {

// Runs the key editor's validation for its add and update modes and compares each outcome as one
// string. The check helper turns a refusal into title, text and focus joined by bars, and the
// fault function builds the expected string in the same form, so the two must change together. A
// test fills a fields object the way the window would, including which controls are visible,
// because visibility decides where a value is read from. The fixture's context stands for the
// surrounding map: its key codes, its spots and its delimiters.
class KeyEditorChecks : public qv::admin::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The VT mnemonics are loaded first and then made the current table, from which a chosen
        // row gets its text.
        codeVT_Load();
        Keyboard_SelectMnemonicTable(QStringLiteral("VT"));
        // Codes already in the map; 0000F5 serves as the duplicate in the key code cases.
        context.leftCodes = {QStringLiteral("00000D"), QStringLiteral("0000F5")};
        // Compares the exact text, so "Sign On" with a trailing blank counts as a different spot.
        context.spotExists = [](const QString& text) { return text == QLatin1String("Sign On"); };
    }
    // Runs the check; "" when it passed, else "title|text|focus" of the one box it showed.
    QString check(KeyMaintMode mode, const KeyMaintFields& f)
    {
        // Leaves only the boxes of this call to be counted.
        prompts.p.calls.clear();
        KeyMaintFocus focus = KeyMaintFocus::None;
        const bool ok = KeyMaint_Validate(mode, f, context, secrets, &focus);
        const auto shown = boxes();
        if (ok) {
            // The text after the arrows is evaluated only if the expectation fails, so first() is
            // not called on an empty list.
            EXPECT_TRUE(shown.isEmpty()) << shown.first().text.toStdString();
            return {};
        }
        // This text equals no expected fault, so a refusal with no box or with several fails the
        // comparison and shows the count.
        if (shown.size() != 1)
            return QStringLiteral("boxes: %1").arg(shown.size());
        // The focus is added as its number, which lets one string comparison cover all three
        // parts.
        return shown.first().title + QLatin1Char('|') + shown.first().text + QLatin1Char('|')
               + QString::number(int(focus));
    }
    KeyMaintContext context;
    ScriptSecrets secrets;
};

QString fault(const char* title, const char* text, KeyMaintFocus focus)
{
    return QString::fromLatin1(title) + QLatin1Char('|') + QString::fromLatin1(text) + QLatin1Char('|')
           + QString::number(int(focus));
}

} // namespace

TEST_F(KeyEditorChecks, NewKeyCodes)
{
    struct Case { const char* code; const char* message; };
    // Length is counted after trimming, with five and seven characters as the nearest misses
    // around six. Lower-case hexadecimal digits are refused, not converted.
    const Case cases[] = {
        {" 00001B ", nullptr},   // blanks around are trimmed
        {"00001b", "New Key Code may only contain Hexadecimal Digits (0-9, A-F)"},
        {"00001G", "New Key Code may only contain Hexadecimal Digits (0-9, A-F)"},
        {"0001B", "New Key Code must be exactly six characters"},
        {"000001B", "New Key Code must be exactly six characters"},
        {"0000F5", "New Key Code is already in the map. The new code must be unique"},
    };
    for (const Case& c : cases) {
        KeyMaintFields f;
        f.tapText = QString::fromLatin1(c.code);
        // Chooses a table row so that a missing mnemonic cannot be the reason for a refusal.
        f.mappingRow = 0;
        const QString expected = c.message ? fault("Invalid Key Code", c.message, KeyMaintFocus::TapText) : QString();
        EXPECT_EQ(check(KeyMaintMode::KeyAdd, f), expected) << c.code;
    }
}

TEST_F(KeyEditorChecks, KeyModesNeedCodeAndMappingOnAddOnly)
{
    // The fields are filled step by step, so each check meets the next missing part.
    KeyMaintFields f;
    f.mappingText = QStringLiteral("[enter]");
    // A mapping alone is not enough: the missing code is reported.
    EXPECT_EQ(check(KeyMaintMode::KeyAdd, f),
              fault("Key Code Required", "You must provide a key code.", KeyMaintFocus::TapText));
    f.tapText = QStringLiteral("00001B");
    // Blanks count as no mapping when a key is added.
    f.mappingText = QStringLiteral("   ");
    EXPECT_EQ(check(KeyMaintMode::KeyAdd, f),
              fault("Mnemonic Required", "You must provide a mnemonic or script for this key.", KeyMaintFocus::Mapping));
    // A chosen table row counts even though the typed text is blank.
    f.mappingRow = 2;
    // The chosen row is looked up in the current table and takes precedence over the typed text.
    EXPECT_EQ(KeyMaint_Mapping(f), currentMnemonicTable.mnemonic(2));
    EXPECT_EQ(check(KeyMaintMode::KeyAdd, f), QString());
    // A malformed protected value is the script check's fault, on the mapping.
    f.mappingRow = -1;
    f.mappingText = QStringLiteral("[encrypt 1,abc");
    // Title and text belong to the script check, so only the focus at the end is compared.
    EXPECT_TRUE(check(KeyMaintMode::KeyAdd, f).endsWith(QLatin1Char('|') + QString::number(int(KeyMaintFocus::Mapping))));
    // Updating accepts an empty mapping but not a malformed one.
    EXPECT_FALSE(check(KeyMaintMode::KeyUpdate, f).isEmpty());
    // Clearing the mapping of an existing key unmaps it.
    f.mappingText.clear();
    EXPECT_EQ(check(KeyMaintMode::KeyUpdate, f), QString());
}

TEST_F(KeyEditorChecks, TapSpotsTextCaptionAndRows)
{
    const QString from = QStringLiteral("Invalid From Row Value");
    // The delimiters flag tells whether the context gets a spot delimiter, which decides if a spot
    // may go without a mapping.
    struct Case { const char* text; const char* caption; const char* from; const char* to; const char* mapping;
                  bool delimiters; QString expected; };
    // The row cases walk through the rules in order. 0 and 0 is accepted, but 0 with 5 is not. 3
    // and 2 breaks the order. 28 and 28 is in order and so reaches the range rule, which reports
    // the From row; 1 and 28 has a valid From row and reports the To row. 1 and 27 is the widest
    // range accepted. A text that begins with [regex] has no caption limit.
    const Case cases[] = {
        {"", "", "0", "0", "[enter]", true,
         fault("Tap Text Required", "You must provide text to be tapped.", KeyMaintFocus::TapText)},
        {"Sign On", "", "0", "0", "[enter]", true,
         fault("Spot Text Already Exists", "This spot text is already defined, please provide different spot text.",
               KeyMaintFocus::TapText)},
        // "[rgb ...]" is not counted: two characters against a two-character text pass, three do not.
        {"OK", "[rgb 888888,FFFFFF,FFFFFF]AB", "0", "0", "[enter]", false, {}},
        {"OK", "[rgb 888888,FFFFFF,FFFFFF]ABC", "0", "0", "[enter]", false,
         fault("Velmora Button Caption Too Long",
               "The length of the Velmora button caption cannot be longer than the text to be tapped.",
               KeyMaintFocus::Caption)},
        {"[regex]^A", "a caption far longer than the text", "0", "0", "[enter]", false, {}},
        {"Menu", "", "0", "5", "[enter]", true,
         fault("Invalid From Row Value", "The 'From Row' value must be greater than 0.", KeyMaintFocus::FromRow)},
        {"Menu", "", "3", "2", "[enter]", true,
         fault("Invalid From Row Value", "The 'From Row' value must be less than or equal to the 'To Row' value.",
               KeyMaintFocus::FromRow)},
        {"Menu", "", "28", "28", "[enter]", true,
         fault("Invalid From Row Value", "The 'From Row' value must be between 0 and 27.", KeyMaintFocus::FromRow)},
        {"Menu", "", "1", "28", "[enter]", true,
         fault("Invalid To Row Value", "The 'To Row' value must be between 0 and 27.", KeyMaintFocus::ToRow)},
        {"Menu", "", "1", "27", "", true, {}},   // classic collection: no mapping needed
        {"Menu", "", "0", "0", "", false,
         fault("Velmora Button Mapping Required", "You must provide a mnemonic or script for this Velmora Button",
               KeyMaintFocus::Mapping)},
    };
    for (const Case& c : cases) {
        // Fresh fields for each case, so nothing carries over from the one before.
        KeyMaintFields f;
        f.tapText = QString::fromLatin1(c.text);
        f.keyName = QString::fromLatin1(c.caption);
        // The row values are given as if their boxes were shown.
        f.rowsVisible = true;
        f.fromRow = QString::fromLatin1(c.from);
        f.toRow = QString::fromLatin1(c.to);
        f.mappingText = QString::fromLatin1(c.mapping);
        // With a delimiter an empty mapping is accepted; without one the same empty mapping is
        // refused.
        context.spotDelimiters = c.delimiters ? QStringLiteral(" ") : QString();
        EXPECT_EQ(check(KeyMaintMode::SpotAdd, f), c.expected) << c.text << " / " << c.caption << " " << c.from << "-" << c.to;
    }
    // An update reads the shown spot text, not the (hidden, empty) text box, and does not ask
    // whether the spot exists.
    KeyMaintFields f;
    // Marks the spot text as shown and not editable, so the caption "Go" is measured against "Sign
    // On", 2 characters against 7.
    f.comboVisible = true;
    f.comboCaption = QStringLiteral("Sign On");
    f.keyName = QStringLiteral("Go");
    f.mappingText = QStringLiteral("[enter]");
    EXPECT_EQ(check(KeyMaintMode::SpotUpdate, f), QString());
    // An editable expression: a new text another spot holds is refused; an emptied box keeps the
    // old text, against which the caption is measured.
    f.comboVisible = false;
    // The old text stays here while the new one is typed into the text box; the two together show
    // whether the spot is being renamed.
    f.comboCaption = QStringLiteral("[regex]^S");
    f.tapText = QStringLiteral("Sign On");
    EXPECT_EQ(check(KeyMaintMode::SpotUpdate, f),
              fault("Spot Text Already Exists", "This spot text is already defined, please provide different spot text.",
                    KeyMaintFocus::TapText));
    // With the box empty the old expression counts again, and an expression is exempt from the
    // caption limit.
    f.tapText.clear();
    f.keyName = QStringLiteral("a caption far longer than the text");
    EXPECT_EQ(check(KeyMaintMode::SpotUpdate, f), QString());
    // An added text is asked about as typed: a trailing blank makes another spot.
    KeyMaintFields added;
    added.tapText = QStringLiteral("Sign On ");
    // Without a delimiter in the context a mapping is required, so one is given to leave only the
    // spot text in question.
    added.mappingText = QStringLiteral("[enter]");
    EXPECT_EQ(check(KeyMaintMode::SpotAdd, added), QString());
}

TEST_F(KeyEditorChecks, EmulationProperties)
{
    // The property is recognised by its name, which both modes below must pass on exactly.
    const char* timeout = "Telnet Session Inactivity Timeout";
    // One expected fault serves both modes, since the rule and the focused field are the same.
    const QString timeoutFault = fault("Invalid Timeout Value",
                                       "You must provide a valid timeout value between 60 seconds and 2073600 seconds "
                                       "or 0 seconds.",
                                       KeyMaintFocus::Alpha);
    struct Case { const char* value; bool ok; };
    // 60 and 2073600 are the ends of the accepted range, and 59 and 2073601 lie just outside it. 0
    // is accepted as a special value below the range.
    const Case cases[] = {{"0", true}, {"60", true}, {"2073600", true}, {"-5", true}, {"abc", true},
                          {"59", false}, {"2073601", false}};
    for (const Case& c : cases) {
        KeyMaintFields f;
        // When adding, the property list is visible and the name is taken from the choice made in
        // it.
        f.propListVisible = true;
        f.propText = QString::fromLatin1(timeout);
        f.alphaText = QString::fromLatin1(c.value);
        EXPECT_EQ(check(KeyMaintMode::PropAdd, f), c.ok ? QString() : timeoutFault) << c.value;
        // The same rule when updating, where the name is shown instead of chosen.
        f.propListVisible = false;
        // The choice is emptied so that the name can come only from the caption.
        f.propText.clear();
        f.comboCaption = QString::fromLatin1(timeout);
        EXPECT_EQ(check(KeyMaintMode::PropUpdate, f), c.ok ? QString() : timeoutFault) << c.value;
    }
    KeyMaintFields f;
    f.propListVisible = true;
    // The property is asked for before its value; here both are missing and only the name is
    // reported.
    EXPECT_EQ(check(KeyMaintMode::PropAdd, f),
              fault("Emulation Property Required", "You must select an Emulation Property.", KeyMaintFocus::PropList));
    f.propText = QStringLiteral("Answerback");
    // A count above 0 means the property offers a list of values. None is chosen, so the message
    // asks to select one.
    f.mappingCount = 3;
    EXPECT_EQ(check(KeyMaintMode::PropAdd, f),
              fault("Invalid Property Value", "You must select a value for this Emulation Property.",
                    KeyMaintFocus::Mapping));
    // Without a list the value is typed, so the wording changes to provide and the focus moves to
    // the text field. Blanks do not count as a value.
    f.mappingCount = 0;
    f.alphaText = QStringLiteral("  ");
    EXPECT_EQ(check(KeyMaintMode::PropAdd, f),
              fault("Invalid Property Value", "You must provide a value for this Emulation Property.",
                    KeyMaintFocus::Alpha));
    // A property other than the timeout takes text that is not a number.
    f.alphaText = QStringLiteral("VT220");
    EXPECT_EQ(check(KeyMaintMode::PropAdd, f), QString());
}
