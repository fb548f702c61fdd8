// The barcode rule editor's model: descriptions, the check of OK with its normalising, reading a
// rule back at the builds that change what is stored, and the rules list's rows.

#include "tests/admin_models/support.h"

#include "admin/keyboards/barcodemaint.h"

using namespace qv::admin;

namespace {

// Drives the barcode rule editor's model without its window. Form values live in
// BarcodeMaintFields: BarcodeMaint_FieldsOf fills them from a stored rule, BarcodeMaint_Validate
// checks and normalises them, and BarcodeMaint_Read puts them back into a rule. check() runs the
// validation against the fixture's rules collection and folds the result and the message box into
// one string, which fault() builds for the expected side. Barcode types are loaded before each
// test. The build number is passed to these calls because it changes what is allowed and stored.
class BarcodeEditor : public qv::admin::test::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        Load_BarTypes();
    }
    // "" when the check passed, else "title|text|focus".
    QString check(BarcodeMaintMode mode, BarcodeMaintFields& f, int build)
    {
        // Drops boxes from earlier checks, so that the count below covers this call alone.
        prompts.p.calls.clear();
        BarcodeMaintFocus focus = BarcodeMaintFocus::None;
        const bool ok = BarcodeMaint_Validate(mode, f, rules, build, &focus);
        const auto shown = boxes();
        // A box shown on success returns a text that matches no expected value, so the test fails
        // instead of overlooking it.
        if (ok)
            return shown.isEmpty() ? QString() : QStringLiteral("box on success");
        if (shown.size() != 1)
            return QStringLiteral("boxes: %1").arg(shown.size());
        return shown.first().title + QLatin1Char('|') + shown.first().text + QLatin1Char('|')
               + QString::number(int(focus));
    }
    // A length of 0 for both ends makes the general rule for Code 128; equal lengths other than 0
    // make one for that exact length.
    static BarcodeMaintFields code128(const char* min = "0", const char* max = "0")
    {
        BarcodeMaintFields f;
        f.symbology = 64;
        f.minLength = QString::fromLatin1(min);
        f.maxLength = QString::fromLatin1(max);
        return f;
    }
    // Validation looks for duplicates in this collection. It is empty unless a test adds to it.
    colBarcodes rules;
};

// Must build its text in the same form as check(), title, text and focus number joined by bars, or
// no expected fault would match.
QString fault(const char* title, const char* text, BarcodeMaintFocus focus)
{
    return QString::fromLatin1(title) + QLatin1Char('|') + QString::fromLatin1(text) + QLatin1Char('|')
           + QString::number(int(focus));
}

} // namespace

TEST_F(BarcodeEditor, TablesAndDescriptions)
{
    ASSERT_EQ(barTypes.size(), 61);
    EXPECT_EQ(barTypes.last().number, 0);
    // SetUp loads the barcode types but not the mnemonics, so they are loaded here before use.
    barMnemonics_Load();
    ASSERT_EQ(barMnemonics.size(), 41);
    EXPECT_EQ(barMnemonics.at(7).description, QStringLiteral("Erase Field"));
    EXPECT_EQ(barMnemonics.at(38).mnemonic, QStringLiteral("[home]"));
    struct Case { qint32 key; const char* text; };
    // A key is the symbology times 1000 plus the length, so 64012 is symbology 64 with length 12.
    // 999 divides down to 0, and 200 is not in the table, so its number is shown in the text.
    const Case cases[] = {{64012, "Code 128"}, {999, "Unknown Symbology"}, {200000, "(Unknown Type: 200)"},
                          {12000, "Sains. Plessey"}, {153000, "Chinese 2of5"}};
    for (const Case& c : cases)
        EXPECT_EQ(Barcodes_GetDescription(c.key), QString::fromLatin1(c.text)) << c.key;
}

TEST_F(BarcodeEditor, CharacterSubstitutionFormat)
{
    struct Case { const char* text; bool ok; };
    // The x may be in either case, but the two digits must be upper case and there must be exactly
    // two of them.
    const Case cases[] = {{"0x1D", true}, {"0X1D", true}, {"0x1d", false}, {"0x1G", false}, {"0x1", false},
                          {"0x1DD", false}, {"1x1D", false}};
    for (const Case& c : cases)
        EXPECT_EQ(BarcodeMaint_Validate_Char_Substitution(QString::fromLatin1(c.text)), c.ok) << c.text;
}

TEST_F(BarcodeEditor, SubstitutionAndControlCodeChecks)
{
    const char* invalid = "Invalid Substitution Value";
    struct Case { int fromKind; const char* from; int toKind; const char* to; const char* ctl; int build;
                  QString expected; const char* fromAfter; const char* ctlAfter; };
    // Kind 0 takes a hexadecimal character and kind 1 a string. "0x0" passes as a string because
    // it is not the full 0x00 form, so the blank target is what gets refused there. A control code
    // of 0x1F or below is refused, except 0x00, which is accepted at build 145 but not at 144.
    const Case cases[] = {
        {0, " 0X1d ", 0, "0x20", "", 145, {}, "0x1D", ""},   // normalised and written back
        {0, "0x1", 0, "0x20", "", 145,
         fault(invalid, "The format of the Character Substitution Value must be hexadecimal (0x00).",
               BarcodeMaintFocus::SubFrom), "0x1", ""},
        {1, "0x1D", 0, "0x20", "", 145,
         fault(invalid, "The format of the String Substitution Value cannot be hexadecimal (0x00).",
               BarcodeMaintFocus::SubFrom), "0x1D", ""},
        {1, "0x0", 1, "  ", "", 145,
         fault(invalid, "The Substitute With String value cannot be blank.", BarcodeMaintFocus::SubTo), "0x0", ""},
        {0, "", 0, "", "0x1f", 145,
         fault(invalid, "The value must be greater than 0x1F.\r\n\r\nThe Control Code Substitution Value must not "
                        "itself be a Control Code.", BarcodeMaintFocus::CtlTo), "", "0x1F"},
        {0, "", 0, "", "0x00", 144,
         fault("Substitution Value Not Supported",
               "The Control Code Substitution Value of 0x00 (null) is not supported for this Server Version and Build.",
               BarcodeMaintFocus::CtlTo), "", "0x00"},
        {0, "", 0, "", "0x00", 145, {}, "", "0x00"},
        {0, "", 0, "", "0x20", 140, {}, "", "0x20"},
        {0, "", 0, "", "x", 145,
         fault(invalid, "The format of the Control Code Substitution Value must be hexadecimal (0x00).",
               BarcodeMaintFocus::CtlTo), "", "x"},
    };
    for (const Case& c : cases) {
        BarcodeMaintFields f = code128();
        f.subFromKind = c.fromKind;
        f.subFrom = QString::fromLatin1(c.from);
        f.subToKind = c.toKind;
        f.subTo = QString::fromLatin1(c.to);
        f.ctlTo = QString::fromLatin1(c.ctl);
        EXPECT_EQ(check(BarcodeMaintMode::Add, f, c.build), c.expected) << c.from << " " << c.to << " " << c.ctl;
        // Normalised text is written back even when the check fails: "0x1f" becomes "0x1F" and is
        // then refused as a control code.
        EXPECT_EQ(f.subFrom, QString::fromLatin1(c.fromAfter)) << c.from;
        EXPECT_EQ(f.ctlTo, QString::fromLatin1(c.ctlAfter)) << c.ctl;
    }
    // Only one side given: the substitution is dropped, not refused.
    BarcodeMaintFields f = code128();
    // A target is given with no source and no kind chosen. The check passes and clears the target,
    // so no half substitution is left in the fields.
    f.subTo = QStringLiteral("0x41");
    f.subFrom.clear();
    f.subFromKind = -1;
    EXPECT_EQ(check(BarcodeMaintMode::Add, f, 145), QString());
    EXPECT_TRUE(f.subTo.isEmpty());
}

TEST_F(BarcodeEditor, DuplicatesPerBuildAndExactLengthUpdates)
{
    // A 12/12 Code 128 rule as read back from a file: its key carries the length.
    clsBarcode stored;
    stored.barType = 64012;
    stored.minLength = stored.MaxLength = 12;
    // The key includes the length, so a 12-character rule and a general one for the same symbology
    // can be stored side by side.
    rules.Add(stored, Barcodes_CollectionKey(stored.barType));
    const QString typeFault = QString::number(int(BarcodeMaintFocus::Type));

    BarcodeMaintFields general = code128();
    // From build 129 the general rule may stand beside the 12/12 rule. At 128 any rule of the same
    // symbology already counts as a duplicate.
    EXPECT_EQ(check(BarcodeMaintMode::Add, general, 129), QString());
    EXPECT_EQ(check(BarcodeMaintMode::Add, general, 128),
              fault("Duplicate Barcode Type", "Duplicate Barcode Type. Please select a different symbology.",
                    BarcodeMaintFocus::Type));
    BarcodeMaintFields twelve = code128("12", "12");
    EXPECT_EQ(check(BarcodeMaintMode::Add, twelve, 145),
              fault("Duplicate Barcode Type",
                    "Duplicate Barcode Type/Length. Please select a different type or specific length.",
                    BarcodeMaintFocus::Type));
    // Length 10 makes the key number 64010, which differs from the stored 64012, so there is no
    // clash.
    BarcodeMaintFields other = code128("10", "10");
    EXPECT_EQ(check(BarcodeMaintMode::Add, other, 145), QString());

    // Updating a general rule to one exact length is refused; a rule that already is one keeps it.
    EXPECT_EQ(check(BarcodeMaintMode::Update, twelve, 145),
              fault("Default Barcode Entry",
                    "To create an entry for a specific barcode length, you must add a new barcode entry.",
                    BarcodeMaintFocus::MinLength));
    // The rule already has an exact length, so its length fields are locked and the refusal above
    // does not apply. Nor does the rule count as a duplicate of itself, although it is in the
    // collection.
    BarcodeMaintFields kept = BarcodeMaint_FieldsOf(stored, BarcodeMaintMode::Update, false, 145);
    EXPECT_FALSE(kept.lengthsEnabled);
    EXPECT_EQ(check(BarcodeMaintMode::Update, kept, 145), QString());

    BarcodeMaintFields none;
    EXPECT_EQ(check(BarcodeMaintMode::Add, none, 145),
              fault("Invalid Barcode Type", "You must select a valid barcode type.", BarcodeMaintFocus::Type));
    // Deleting skips the checks, so even fields without a symbology pass.
    EXPECT_EQ(check(BarcodeMaintMode::Delete, none, 145), QString());
    BarcodeMaintFields both = code128();
    // Either trim field may use this option alone; with both set, the focus goes to the first.
    both.trimBegin = both.trimEnd = QString::fromLatin1(kToFitField);
    EXPECT_EQ(check(BarcodeMaintMode::Add, both, 145),
              fault("Duplicate Option",
                    "The 'to fit Field' option cannot be selected for both 'Trim from Beginning' and 'Trim from End'.",
                    BarcodeMaintFocus::TrimBegin));
}

TEST_F(BarcodeEditor, FieldsRoundTripPerBuild)
{
    clsBarcode rule;
    rule.barType = 64000;
    rule.decode = true;
    // 9999 is the stored form of the "to fit Field" choice, while 3 is an ordinary count.
    rule.trimBegin = 9999;
    rule.trimEnd = 3;
    rule.prefix = QStringLiteral("[pf1]");
    rule.subFrom = QStringLiteral("abc");
    rule.subTo = QStringLiteral("0x41");
    rule.trimSpaces = QStringLiteral("b");
    rule.regEx = QStringLiteral("^0=>x;a=>[null]");
    rule.notes = QStringLiteral("kept");

    const BarcodeMaintFields at145 = BarcodeMaint_FieldsOf(rule, BarcodeMaintMode::Update, false, 145);
    EXPECT_EQ(at145.symbology, 64);
    EXPECT_EQ(at145.trimBegin, QString::fromLatin1(kToFitField));
    // The kind is worked out from the stored text: "abc" is read as a string and "0x41" as a
    // hexadecimal character.
    EXPECT_EQ(at145.subFromKind, 1);
    EXPECT_EQ(at145.subToKind, 0);
    EXPECT_EQ(at145.trimSpaces, 3);
    // The stored text holds two replacements separated by a semicolon; they are split for editing
    // and joined again when read back.
    EXPECT_EQ(at145.regEx.size(), 2);
    clsBarcode back;
    // Starts with other notes to prove that build 145 really replaces them.
    back.notes = QStringLiteral("old");
    BarcodeMaint_Read(at145, true, 145, back);
    EXPECT_EQ(back.trimBegin, 9999);
    EXPECT_EQ(back.trimEnd, 3);
    EXPECT_EQ(back.trimSpaces, QStringLiteral("b"));
    EXPECT_EQ(back.regEx, rule.regEx);
    EXPECT_EQ(back.notes, QStringLiteral("kept"));

    // Below 140 no "to fit Field"; below 145 the notes show "{n/a}" and are never taken.
    const BarcodeMaintFields at139 = BarcodeMaint_FieldsOf(rule, BarcodeMaintMode::Update, false, 139);
    EXPECT_EQ(at139.trimBegin, QStringLiteral("9999"));
    EXPECT_FALSE(at139.notesEnabled);
    EXPECT_EQ(at139.notes, QString::fromLatin1(kNotesUnavailable));
    // Starts from the full rule, so the check shows that the old notes survive and the placeholder
    // text is not saved over them.
    clsBarcode updated = rule;
    BarcodeMaint_Read(at139, true, 139, updated);
    EXPECT_EQ(updated.notes, QStringLiteral("kept"));
    clsBarcode added;
    BarcodeMaint_Read(BarcodeMaint_NewFields(139), false, 139, added);
    EXPECT_TRUE(added.notes.isEmpty());
    // A new rule that was never edited gets "n" here, not an empty string.
    EXPECT_EQ(added.trimSpaces, QStringLiteral("n"));
    // Delete mode shows the option's text even at build 139, where Update mode shows the digits
    // 9999.
    EXPECT_EQ(BarcodeMaint_FieldsOf(rule, BarcodeMaintMode::Delete, false, 139).trimBegin,
              QString::fromLatin1(kToFitField));
}

TEST_F(BarcodeEditor, ListRowsShowTheRuleAsTheUserReadsIt)
{
    clsBarcode rule;
    rule.barType = 64012;
    rule.minLength = rule.MaxLength = 12;
    rule.trimEnd = 9999;
    rule.suffix = QStringLiteral("  ");
    rule.prefix = QStringLiteral("[pf1]");
    rule.notes = QStringLiteral(" note ");
    rules.Add(rule, Barcodes_CollectionKey(rule.barType));
    const auto rows = Barcodes_ListRows(rules);
    ASSERT_EQ(rows.size(), 1);
    // The key carries the length, but the visible description does not; the length appears in the
    // columns instead.
    EXPECT_EQ(rows.first().key, QStringLiteral("CODE-64012"));
    EXPECT_EQ(rows.first().text, QStringLiteral("Code 128"));
    // Stored values are turned into display text: 9999 becomes "to fit Field", the suffix of two
    // blanks is shown as one, and the notes lose their outer blanks.
    EXPECT_EQ(rows.first().subItems,
              (QStringList{"False", "12", "12", "0", "to fit Field", "0", "[pf1]", " ", "note"}));
}
