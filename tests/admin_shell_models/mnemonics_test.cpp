/*
 * Pins down four mnemonic tables (5250, 3270, VT and Zarn): their sizes, the rows that stand at
 * fixed positions, and the lookup that turns a mnemonic into its description. The tables are
 * globals filled by their loaders once for the suite; selecting a name copies one of them into
 * currentMnemonicTable, which the lookup reads. A lookup therefore needs a load first and a
 * selection second. The fixture empties the selection around each test but leaves the loaded
 * tables in place.
 */
#include "admin/keyboards/mnemonics.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace qv::admin;

namespace {

// The loaders run once because the tests leave the loaded tables as they were. The selection is
// reset both before and after a test, so a test that selects Zarn cannot hide a missing selection
// in the next one.
class Mnemonics : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        code5250_Load();
        code3270_Load();
        codeVT_Load();
        codeZarn_Load();
    }
    void SetUp() override { currentMnemonicTable = MnemonicTable{}; }
    void TearDown() override { currentMnemonicTable = MnemonicTable{}; }
};

// A name other than the first three gives codeZarn, so a misspelt name in a case would be checked
// against that table instead of failing here.
const MnemonicTable& tableNamed(const QString& name)
{
    if (name == QLatin1String("5250")) return code5250;
    if (name == QLatin1String("3270")) return code3270;
    if (name == QLatin1String("VT")) return codeVT;
    return codeZarn;
}

} // namespace

TEST_F(Mnemonics, TablesHaveTheirSizesAndUniqueRows)
{
    struct Case { QString table; int rows; };
    for (const Case& c : {Case{"5250", 104}, Case{"3270", 103}, Case{"VT", 122}, Case{"Zarn", 94}}) {
        SCOPED_TRACE(c.table.toStdString());
        const MnemonicTable& t = tableNamed(c.table);
        EXPECT_EQ(t.count(), c.rows);
        // A set drops repeats, so a set as large as the row count proves that no mnemonic and no
        // description occurs twice. The reverse lookup by description depends on that.
        QSet<QString> mnemonics, descriptions;
        for (const MnemonicRow& r : t.rows) {
            EXPECT_FALSE(r.mnemonic.isEmpty());
            EXPECT_FALSE(r.description.isEmpty());
            mnemonics.insert(r.mnemonic);
            descriptions.insert(r.description);
        }
        EXPECT_EQ(mnemonics.size(), c.rows);
        EXPECT_EQ(descriptions.size(), c.rows);
    }
}

TEST_F(Mnemonics, RowsStandWhereEditorsExpectThem)
{
    // Row numbers are list indexes in the editors, so family boundaries matter.
    struct Case { QString table; int row; QString mnemonic; QString description; };
    // Pairs of rows pin both ends of a family: in 5250, F1 at 21 and F24 at 44 leave exactly 24
    // rows. In VT the raw codes run from 35 to 50 and the parsed ones from 51 to 66, 16 rows for
    // F5 to F20 in both. A row inserted in the middle shifts every later boundary and shows up
    // here.
    const Case cases[] = {
        {"5250", 0, "[attn]", "Attention"},
        {"5250", 2, "[char backspace]", "Character Backspace"},
        {"5250", 20, "[field-]", "Field-"},
        {"5250", 21, "[pf1]", "F1"},
        {"5250", 44, "[pf24]", "F24"},
        {"5250", 45, "[help]", "Help"},
        {"5250", 67, "[device-followcursor]", "Toggle Followcursor"},
        {"5250", 68, "[call1]", "Call Program 1"},
        {"5250", 71, "[*api1]", "Reco HostAPI 1"},
        {"5250", 80, "[*api10]", "Reco HostAPI 10"},
        {"5250", 81, "[keyboard menu]", "Key List"},
        {"5250", 103, "[null]", "Key Disabled"},
        {"3270", 2, "[char backspace]", "Char Backspace"},
        {"3270", 17, "[fieldmark]", "Field Mark"},
        {"3270", 18, "[pa1]", "PA1"},
        {"3270", 20, "[pa3]", "PA3"},
        {"3270", 21, "[pf1]", "F1"},
        {"3270", 67, "[call1]", "Call Program 1"},
        {"3270", 70, "[*api1]", "Reco HostAPI 1"},
        {"3270", 102, "[null]", "Key Disabled"},
        {"VT", 9, "[esc]", "ESC"},
        {"VT", 11, "[pf1]", "F1"},
        {"VT", 30, "[pf20]", "F20"},
        {"VT", 31, "[hex 1B]OP", "F1-VT100"},
        {"VT", 34, "[hex 1B]OS", "F4-VT100"},
        {"VT", 35, "[hex 1B][15~", "F5-VT100 (Raw)"},
        {"VT", 36, "[hex 1B][17~", "F6-VT100 (Raw)"},
        {"VT", 50, "[hex 1B][34~", "F20-VT100 (Raw)"},
        {"VT", 51, "[hex 1B][[15~", "F5-VT100 (Parse)"},
        {"VT", 66, "[hex 1B][[34~", "F20-VT100 (Parse)"},
        {"VT", 67, "[home]", "Home"},
        {"VT", 86, "[call1]", "Call Program 1"},
        {"VT", 89, "[*api1]", "Reco HostAPI 1"},
        {"VT", 121, "[null]", "Key Disabled"},
        {"Zarn", 8, "[editmode field]", "Editmode Field"},
        {"Zarn", 15, "[abort]", "User Reset"},
        {"Zarn", 16, "[pf1]", "F1"},
        {"Zarn", 45, "[pf30]", "F30"},
        {"Zarn", 46, "[device-exit]", "Quit Session"},
        {"Zarn", 53, "[call1]", "Call Program 1"},
        {"Zarn", 56, "[device-up]", "Window Up"},
        {"Zarn", 69, "[*api1]", "Reco HostAPI 1"},
        {"Zarn", 92, "[bt_printer]", "Configure BT Printer"},
        {"Zarn", 93, "[null]", "Key Disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.table + QLatin1Char(' ') + QString::number(c.row)).toStdString());
        const MnemonicTable& t = tableNamed(c.table);
        EXPECT_EQ(t.mnemonic(c.row), c.mnemonic);
        EXPECT_EQ(t.description(c.row), c.description);
        // The way back from description to row must land on the same index, which works because
        // descriptions are unique within a table.
        EXPECT_EQ(t.rowOfDescription(c.description), c.row);
    }
    // With 104 rows the last index is 103, so 104 is the first one past the end. Both ends out of
    // range give an empty string.
    EXPECT_EQ(code5250.mnemonic(104), QString());
    EXPECT_EQ(code5250.mnemonic(-1), QString());
}

TEST_F(Mnemonics, LookupInTheSelectedTable)
{
    struct Case { QString emulation; QString mnemonic; QString result; };
    // A mnemonic the selected table lacks comes back unchanged, as [pf21] does in VT, whose
    // function keys stop at F20. One mnemonic may also have different descriptions in different
    // tables.
    const Case cases[] = {
        {"5250", "[char backspace]", "Character Backspace"},
        {"3270", "[char backspace]", "Char Backspace"},
        {"VT", "[pf21]", "[pf21]"},
        {"VT", "[pf20]", "F20"},
        {"Zarn", "[pf30]", "F30"},
        {"Zarn", "[screen_map]", "[screen_map]"},
        {"Zarn", "[clear]", "[clear]"},
        {"Zarn", "[home]", "[home]"},
        {"Zarn", "[insert]", "[insert]"},
        {"5250", "[pa1]", "[pa1]"},
        {"3270", "[pa1]", "PA1"},
        {"VT", "[hex 1B][15~", "F5-VT100 (Raw)"},
        {"VT", "[hex 1B][[15~", "F5-VT100 (Parse)"},
        {"VT", "[hex 1B][16~", "[hex 1B][16~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.emulation + QLatin1Char(' ') + c.mnemonic).toStdString());
        // A failed selection would leave the previous case's table current, so the test stops here
        // rather than look up in the wrong one.
        ASSERT_TRUE(Keyboard_SelectMnemonicTable(c.emulation));
        EXPECT_EQ(Keyboard_GetHostMnemonicDescription(c.mnemonic), c.result);
    }
    // Exact, case-sensitive, untrimmed in every table.
    for (const char* emulation : {"5250", "3270", "VT", "Zarn"}) {
        ASSERT_TRUE(Keyboard_SelectMnemonicTable(QLatin1String(emulation)));
        EXPECT_EQ(Keyboard_GetHostMnemonicDescription(QStringLiteral("[enter]")), QStringLiteral("Enter"));
        EXPECT_EQ(Keyboard_GetHostMnemonicDescription(QStringLiteral("[ENTER]")), QStringLiteral("[ENTER]"));
        EXPECT_EQ(Keyboard_GetHostMnemonicDescription(QStringLiteral(" [enter]")), QStringLiteral(" [enter]"));
    }
}

TEST_F(Mnemonics, SelectionIsExactAndOtherNamesKeepTheCurrentTable)
{
    ASSERT_TRUE(Keyboard_SelectMnemonicTable(QStringLiteral("Zarn")));
    // These names differ from a real one by case, a suffix or a trailing blank, and the last is
    // empty. Each is refused and Zarn stays selected.
    for (const char* other : {"VT100", "vt", "zarn", "5250 ", ""})
        EXPECT_FALSE(Keyboard_SelectMnemonicTable(QLatin1String(other))) << other;
    EXPECT_EQ(currentMnemonicTable.rows, codeZarn.rows);

    // The current table is a copy: changing it leaves the loaded one alone.
    currentMnemonicTable.rows.clear();
    EXPECT_EQ(codeZarn.count(), 94);
}

TEST_F(Mnemonics, LookupBeforeAnySelectionIsAnError)
{
    qv::ui::ScopedScriptedPrompter prompts;
    // With no table selected the result is empty and a box is shown, unlike an unknown mnemonic in
    // a selected table, which is returned as it came.
    EXPECT_EQ(Keyboard_GetHostMnemonicDescription(QStringLiteral("[enter]")), QString());
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Keyboard_GetHostMnemonicDescription"));
    EXPECT_EQ(prompts.p.calls[0].icon, qv::ui::Icon::Critical);
}

TEST_F(Mnemonics, LoadingAgainGivesTheSameTable)
{
    // The list is held by value, so the second load cannot change it. Equality then shows that
    // loading replaces the rows; appending would double the 122 rows to 244.
    const QList<MnemonicRow> before = codeVT.rows;
    codeVT_Load();
    EXPECT_EQ(codeVT.rows, before);
}
