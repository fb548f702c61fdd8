// The text each barcode of a profile carries, the joining of configure entries into
// two-dimensional symbols, the delimiter answers, and the entries whose text would not survive.

#include "admin/devices/settingdefs.h"
#include "admin/profiles/barcodetext.h"

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Checks how the entries of a profile become barcode text. An entry is encoded by its kind, its id
// or key and the symbology code; the texts of a configure profile may then be joined into larger
// symbols, and delimiters and entry values are screened because a stray delimiter would break that
// encoding. The functions are called directly, without a window. Three of the tests load the
// client command table before using it, and the definitions reach the encoder by pointer inside
// the context, so that collection must outlive the call.
colSettingDefs twoDefs()
{
    colSettingDefs defs;
    auto a = std::make_shared<clsSettingDef>();
    a->defID = 7;
    a->defKey = QStringLiteral("K");
    defs.Add(a, colSettingDefs::keyOf(7));
    auto b = std::make_shared<clsSettingDef>();
    b->defID = 9;
    b->defKey = QStringLiteral("K");   // a later definition of the same key is not the one used
    defs.Add(b, colSettingDefs::keyOf(9));
    return defs;
}

// Fills only what the text is built from; index and caption keep their defaults, because an entry
// is encoded here on its own.
clsProSetting entry(const char* id, const char* name, const char* value = "")
{
    clsProSetting s;
    s.settingID = QString::fromLatin1(id);
    s.settingName = QString::fromLatin1(name);
    s.settingValue = QString::fromLatin1(value);
    return s;
}

} // namespace

TEST(BarcodeText, EachEntryKindGivesItsText)
{
    // Client mnemonics are matched against this table, which decides between the wrapped form
    // !M[restart]! and the bare [enter].
    Marrowset_Commands_LoadClientSide();
    const colSettingDefs defs = twoDefs();
    // A command gives a wrapped or bare mnemonic whatever its id and value. A configure entry with
    // an id that starts with a digit gives !D, the id as written, = and the value, so 0012 keeps
    // its zeros and 12abc passes, while abc falls back to the key. The key form is !CK=V! for
    // codes 4 and 6, but codes 24 and 25 look the key up and use the id of the first definition,
    // 7. Id 1000 sends the name as a command.
    struct Case {
        const char* kind;
        int code;
        clsProSetting e;
        const char* expected;
    } cases[] = {
        {kKindCommand, 6, entry("", "[restart]"), "!M[restart]!"},
        {kKindCommand, 25, entry("", "[key=F1 and more]"), "!M[key=F1 and more]!"},
        {kKindCommand, 6, entry("", "[enter]"), "[enter]"},
        {kKindCommand, 6, entry("", "[Restart]"), "[Restart]"},   // client mnemonics match exactly
        {kKindCommand, 0, entry("12", "[pf1]", "ignored"), "[pf1]"},
        {kKindConfigure, 6, entry("12", "key", "5"), "!D12=5!"},
        {kKindConfigure, 6, entry("0012", "key", "5"), "!D0012=5!"},
        {kKindConfigure, 0, entry("12abc", "key", "5"), "!D12abc=5!"},
        {kKindConfigure, 6, entry("1000", "[save_to_flash]"), "!M[save_to_flash]!"},
        {kKindConfigure, 6, entry("", "K", "V"), "!CK=V!"},
        {kKindConfigure, 4, entry("abc", "K", "V"), "!CK=V!"},
        {kKindConfigure, 25, entry("", "K", "V"), "!D7=V!"},
        {kKindConfigure, 24, entry("", "K", "V"), "!D7=V!"},
        {kKindConfigure, 22, entry("", "unknown", "V"), "!Cunknown=V!"},
        {kKindConfigure, 25, entry("", "k", "V"), "!Ck=V!"},   // keys compare exactly
    };
    for (const Case& c : cases) {
        const BarcodeContext ctx{QString::fromLatin1(c.kind), QStringLiteral("!"), c.code, &defs};
        EXPECT_EQ(Marrowset_Profile_GetBarcodeData(c.e, ctx), QString::fromLatin1(c.expected))
            << c.kind << " " << c.code << " " << c.e.settingName.toStdString();
    }
    // A configure entry by key has no text until a symbology is chosen.
    EXPECT_ANY_THROW(Marrowset_Profile_GetBarcodeData(entry("", "K", "V"), {kKindConfigure, "!", 0, &defs}));
}

TEST(BarcodeText, ClientCommandTableAndDescriptions)
{
    Marrowset_Commands_LoadClientSide();
    // Stops the test on a wrong size, since first() and last() must not be called on an empty
    // list.
    ASSERT_EQ(clientCommands.size(), 14);
    EXPECT_EQ(clientCommands.first().mnemonic, "[toggle_sip]");
    EXPECT_EQ(clientCommands.last().description, "Save to Flash (Telxon and Symbol DOS only)");
    EXPECT_EQ(Marrowset_Commands_GetClientMnemonicDescription("[reboot]"), "Reboot Device");
    EXPECT_EQ(Marrowset_Commands_GetClientMnemonicDescription("[REBOOT]"), "[REBOOT]");
    // The prefix [key= is enough, even with nothing after it, but its case has to match.
    EXPECT_TRUE(Marrowset_IsClientCommand("[key=]"));
    EXPECT_FALSE(Marrowset_IsClientCommand("[Key=1]"));
}

// Joining concatenates the texts and then replaces two adjacent delimiters with a tilde: !D1=a!
// and !D2=b! become !D1=a!!D2=b! and then !D1=a~D2=b!.
TEST(BarcodeText, JoiningAtTheLimitAndTurningPairsIntoTilde)
{
    EXPECT_EQ(Marrowset_Profile_JoinTexts({"!D1=a!", "!D2=b!"}, "!"), QStringList{"!D1=a~D2=b!"});
    // A value holding two delimiters in a row is turned as well.
    EXPECT_EQ(Marrowset_Profile_JoinTexts({"!D1=a!!b!"}, "!"), QStringList{"!D1=a~b!"});

    // The lengths are 400, 50 and 40 with the delimiters counted. 400 + 50 = 450 starts a second
    // symbol, while 400 + 40 = 440 still fits into one.
    const QString collected400 = QLatin1Char('#') + QString(398, QLatin1Char('x')) + QLatin1Char('#');
    const QString fifty = QLatin1Char('#') + QString(48, QLatin1Char('y')) + QLatin1Char('#');
    const QString forty = QLatin1Char('#') + QString(38, QLatin1Char('z')) + QLatin1Char('#');
    const QStringList split = Marrowset_Profile_JoinTexts({collected400, fifty}, "#");
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split.at(0), collected400);
    EXPECT_EQ(split.at(1), fifty);
    const QStringList joined = Marrowset_Profile_JoinTexts({collected400, forty}, "#");
    ASSERT_EQ(joined.size(), 1);
    EXPECT_EQ(joined.at(0).size(), 439);   // 440 less the "##" turned into "~"
    // The closing # of the first text and the opening # of the second merge into the tilde: 399 +
    // 1 + 39 = 439.
    EXPECT_EQ(joined.at(0), collected400.left(399) + QLatin1Char('~') + forty.mid(1));

    // An entry over the limit with nothing collected is a symbol of its own; no empty symbol.
    const QString long500 = QLatin1Char('!') + QString(498, QLatin1Char('v')) + QLatin1Char('!');
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Marrowset_Profile_JoinTexts({long500, "!D1=a!"}, "!"), (QStringList{long500, "!D1=a!"}));
    EXPECT_TRUE(Marrowset_Profile_JoinTexts({}, "!").isEmpty());
}

TEST(BarcodeText, SheetTextsJoinOnlyConfigureProfilesInTwoDimensions)
{
    Marrowset_Commands_LoadClientSide();
    colProSettings entries;
    // Insertion order and key both put b first, but its index is 2, so the expected texts prove
    // that the index decides the order.
    entries.Add("2", "b", "B", "y", 2, "1");
    entries.Add("1", "a", "A", "x", 1, "2");
    const colSettingDefs defs;
    // Code 25 joins the two texts into one symbol; code 6 below leaves one symbol for each entry.
    EXPECT_EQ(Marrowset_Profile_SheetTexts(entries, {kKindConfigure, "!", 25, &defs}), QStringList{"!D1=x~D2=y!"});
    EXPECT_EQ(Marrowset_Profile_SheetTexts(entries, {kKindConfigure, "!", 6, &defs}), (QStringList{"!D1=x!", "!D2=y!"}));
    colProSettings commands;
    commands.Add("", "[restart]", "R", "", 1, "1");
    commands.Add("", "[reboot]", "B", "", 2, "2");
    // The same code 25 does not join the texts of a command profile.
    EXPECT_EQ(Marrowset_Profile_SheetTexts(commands, {kKindCommand, "!", 25, &defs}),
              (QStringList{"!M[restart]!", "!M[reboot]!"}));
}

TEST(BarcodeDelimiter, EveryCharacterIsAllowedOrRefused)
{
    const QString allowed = QStringLiteral("!#$%&'()*+,-.:;<=>?@^`{|}");
    // The counter is wider than a byte, because an 8-bit one would wrap at 255 and the loop would
    // not end.
    for (ushort u = 0; u < 256; ++u) {
        const QChar c(u);
        EXPECT_EQ(Profile_DelimiterAllowed(c), allowed.contains(c)) << "code " << u;
    }
    // The message depends on the outcome: the trimmed delimiter on Accept, the reason on Refuse,
    // and nothing on Keep, which is the answer to empty or blank input.
    struct Case {
        QString answer;
        DelimiterAnswer::Outcome outcome;
        QString message;
    } cases[] = {
        {"", DelimiterAnswer::Keep, ""},
        {" ", DelimiterAnswer::Keep, ""},
        {"  #  ", DelimiterAnswer::Accept, "#"},
        {"}", DelimiterAnswer::Accept, "}"},
        {"!!", DelimiterAnswer::Refuse, "Barcode Delimiter can be only one character."},
        {"~", DelimiterAnswer::Refuse, "~ is an invalid character for the Barcode Delimiter."},
        {"\"", DelimiterAnswer::Refuse, "\" is an invalid character for the Barcode Delimiter."},
        {"5", DelimiterAnswer::Refuse, "5 is an invalid character for the Barcode Delimiter."},
        {QString(QChar(0xE9)), DelimiterAnswer::Refuse, QString(QChar(0xE9)) + " is an invalid character for the Barcode Delimiter."},
    };
    for (const Case& c : cases) {
        const DelimiterAnswer a = Profile_CheckDelimiter(c.answer);
        EXPECT_EQ(a.outcome, c.outcome) << c.answer.toStdString();
        EXPECT_EQ(a.message, c.message) << c.answer.toStdString();
    }
}

TEST(BarcodeDelimiter, EntriesWhoseTextWouldNotSurviveAreNamed)
{
    // A delimiter inside the text ends it early, so it is refused in both dimensions. A tilde is
    // refused only for a two-dimensional configure entry, where joining uses it for a pair of
    // delimiters. For a command the mnemonic is checked and the value is not, since the value does
    // not reach the barcode.
    struct Case {
        const char* kind;
        bool twoD;
        const char* command;
        const char* value;
        bool refused;
    } cases[] = {
        {kKindConfigure, false, "k", "a!b", true},  {kKindConfigure, false, "k", "a~b", false},
        {kKindConfigure, true, "k", "a~b", true},   {kKindConfigure, true, "k", "a#b", false},
        {kKindCommand, true, "[key=!]", "", true},  {kKindCommand, true, "[key=~]", "", false},
        {kKindCommand, false, "[enter]", "a!", false},
    };
    for (const Case& c : cases) {
        const QString p = Profile_EntryTextProblem(c.kind, "!", c.twoD, c.command, c.value);
        EXPECT_EQ(!p.isEmpty(), c.refused) << c.kind << " " << c.command << " " << c.value;
    }
    colProSettings entries;
    entries.Add("1", "fine", "Fine", "ok", 1, "1");
    entries.Add("2", "host_ip", "Server", "10.0.0.1!", 2, "2");
    // The first entry passes, so the message has to name the second one by caption and key. With #
    // as the delimiter the same value is acceptable.
    const QString message = Profile_EntriesTextProblem(entries, kKindConfigure, "!", false);
    EXPECT_TRUE(message.startsWith("The entry 'Server' (host_ip)")) << message.toStdString();
    EXPECT_TRUE(Profile_EntriesTextProblem(entries, kKindConfigure, "#", false).isEmpty());
}
