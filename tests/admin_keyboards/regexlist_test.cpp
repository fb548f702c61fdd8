// Regular-expression lists: the list text, the pair check, ".rgx" files, applying a list, and the
// refusal on servers without regular expressions.

#include "tests/admin_models/support.h"

#include "admin/keyboards/regexlist.h"
#include "common/serverversions.h"

#include <QElapsedTimer>
#include <QFile>

using namespace qv::admin;

namespace {

using Pairs = QList<RegExPair>;

// Fixture without state of its own; the temporary files, the scripted prompts and the recorded
// message boxes come from ModelTest.
class RegExLists : public qv::admin::test::ModelTest {};

} // namespace

TEST_F(RegExLists, ListTextSplitsWithoutTrimmingAndJoinsTrimmed)
{
    struct Case { QString text; Pairs rows; };
    const Case cases[] = {
        {"", {}},
        {"a=>b;", {{"a", "b"}}},                       // a trailing ";" adds no row
        {"a", {{"a", ""}}},                            // no "=>": empty replacement
        {"a=>b=>c", {{"a", "b"}}},                     // after a second "=>" dropped
        {" x => y ;z=>[null]", {{" x ", " y "}, {"z", "[null]"}}},
    };
    // The spaces in " x => y " survive the split, so trimming is left to the functions that use or
    // write the pair.
    for (const Case& c : cases)
        EXPECT_EQ(BarcodeRegEx_Split(c.text), c.rows) << c.text.toStdString();
    // Joining trims both halves and puts ";" only between rows. A padded list therefore does not
    // come back unchanged from a split followed by a join.
    EXPECT_EQ(BarcodeRegEx_Join({{" x ", " y "}, {"z", "[null]"}}), QStringLiteral("x=>y;z=>[null]"));
    EXPECT_EQ(BarcodeRegEx_PairText({" ^0 ", " 1"}), QStringLiteral("^0=>1"));
}

TEST_F(RegExLists, PairCheckNamesTheFirstFaultAndItsBox)
{
    struct Case { QString expression, replacement; RegExPairFault fault; const char* title; };
    // The expression is checked before the replacement: "a;b" with "x;y" is wrong on both sides
    // and reports the expression. An empty replacement is a fault too, so replacing with nothing
    // has to be written as "[null]".
    const Case cases[] = {
        {"", "x", RegExPairFault::Empty, "Invalid Values"},
        {"a", "", RegExPairFault::Empty, "Invalid Values"},
        {"a;b", "x;y", RegExPairFault::ExpressionCharacters, "Invalid Characters"},
        {"a=>", "x", RegExPairFault::ExpressionCharacters, "Invalid Characters"},
        {"a", "b=>c", RegExPairFault::ReplacementCharacters, "Invalid Characters"},
        {" ", " ", RegExPairFault::None, nullptr},     // length, not content, is checked
        {"^0", "[null]", RegExPairFault::None, nullptr},
    };
    for (const Case& c : cases) {
        // The boxes are read from the recorded calls, so each case has to start with none or the
        // count of one below would be wrong.
        prompts.p.calls.clear();
        RegExPairFault fault{};
        EXPECT_EQ(BarcodeRegEx_Validate(c.expression, c.replacement, &fault), c.fault == RegExPairFault::None);
        EXPECT_EQ(fault, c.fault) << c.expression.toStdString();
        // A null title marks a valid pair, for which no box may appear.
        if (c.title) {
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_EQ(boxes()[0].title, QString::fromLatin1(c.title));
        } else {
            EXPECT_TRUE(boxes().isEmpty());
        }
    }
}

TEST_F(RegExLists, ApplyingReplacesEveryMatchIgnoringCase)
{
    struct Case { QString expression, replacement, data, result; };
    // Matching ignores case, so "a" also replaces both capitals in "AbaA". With "$2$1", the data
    // "1234-99" gives the groups 1234 and 99 and becomes "991234". "[null]" stands for an empty
    // replacement, so "000123" loses its zeros.
    const Case cases[] = {
        {"a", "x", "AbaA", "xbxx"},
        {"^0+", "[null]", "000123", "123"},
        {"(\\d{4})-(\\d+)", "$2$1", "1234-99", "991234"},
        {"b", "[$&]", "abc", "a[b]c"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)", "$9$1", "abcdefghi", "ia"},
        {"x", "$0\\1", "x", "$0\\1"},   // only $1-$9 and $& are references
    };
    for (const Case& c : cases)
        EXPECT_EQ(BarcodeRegEx_Apply(c.expression, c.replacement, c.data), c.result) << c.expression.toStdString();
    bool ok = true;
    // The open group does not compile. The function then returns the error text in place of the
    // data, and only the flag tells the two apart.
    const QString failed = BarcodeRegEx_Apply(QStringLiteral("(a"), QStringLiteral("x"), QStringLiteral("a"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Error No. 5017 Occurred - "))) << failed.toStdString();
    // The prefix checked above is 26 characters long, so a longer text means that a description
    // follows it.
    EXPECT_GT(failed.size(), 26);
    // The live result trims both inputs first. A replacement of one space is then empty and gives
    // no result at all, while "[null]" removes the "a" and turns "bab" into "bb".
    EXPECT_EQ(BarcodeRegEx_LiveResult(QStringLiteral(" a "), QStringLiteral(" "), QStringLiteral("a")), QString());
    EXPECT_EQ(BarcodeRegEx_LiveResult(QStringLiteral(" a "), QStringLiteral("[null]"), QStringLiteral("bab")),
              QStringLiteral("bb"));
}

TEST_F(RegExLists, ChainStartsAgainFromTheLastGoodValueAfterAFailure)
{
    // The first rule turns "0012-x" into "12-x" and the second does not compile. The third has to
    // work on "12-x" and not on the error text, and as case is ignored, "-X" removes the "-x".
    const auto rows = processRegex(QStringLiteral("0012-x"),
                                   {{"^0+", "[null]"}, {"(", "y"}, {"-X", "[null]"}});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].data, QStringLiteral("0012-x"));
    EXPECT_EQ(rows[0].result, QStringLiteral("12-x"));
    EXPECT_TRUE(rows[1].failed);
    EXPECT_TRUE(rows[1].result.startsWith(QStringLiteral("Error No. ")));
    EXPECT_EQ(rows[2].data, QStringLiteral("12-x"));
    EXPECT_EQ(rows[2].result, QStringLiteral("12"));
}

TEST_F(RegExLists, RunawayExpressionsEndAsErrorsQuickly)
{
    QString blocks;
    // Each "a" can be matched by either branch of (a|a), so a run of 20 gives about 2^20, over a
    // million, ways to try before the match fails at the "!". Two hundred such runs would take far
    // too long without a limit.
    for (int i = 0; i < 200; ++i)
        blocks += QString(20, QLatin1Char('a')) + QLatin1Char('!');
    // The second would otherwise stop replacing at the runaway attempt and keep the last "c".
    const QString tail = QStringLiteral("c") + QString(30, QLatin1Char('a')) + QStringLiteral("!c");
    struct Case { QString expression; QString data; };
    const Case cases[] = {{QStringLiteral("(a|a)*[bc]"), blocks}, {QStringLiteral("c|(a|a)*[bc]"), tail}};
    for (const Case& c : cases) {
        QElapsedTimer clock;
        clock.start();
        // Preset to the opposite of what is expected, so a call that does not write the flag fails
        // the check.
        bool ok = true;
        const QString result = BarcodeRegEx_Apply(c.expression, QStringLiteral("-"), c.data, &ok);
        EXPECT_LT(clock.elapsed(), 1000) << c.expression.toStdString();
        EXPECT_FALSE(ok) << c.expression.toStdString();
        EXPECT_TRUE(result.startsWith(QLatin1String("Error No. "))) << result.left(80).toStdString();
        // The message has to name the limit that was reached, which tells this error from one for
        // an expression that does not compile.
        EXPECT_TRUE(result.contains(QLatin1String("1000000"))) << result.toStdString();
    }
    // An expression that matches nothing at the end of the data did not run away.
    for (const char* expression : {"a*", "x*", "b?$"}) {
        bool whole = false;
        const QString result = BarcodeRegEx_Apply(QString::fromLatin1(expression), QStringLiteral("-"), QStringLiteral("ab"), &whole);
        EXPECT_TRUE(whole) << expression << " " << result.toStdString();
        EXPECT_FALSE(result.startsWith(QLatin1String("Error No. "))) << expression;
    }
    // An ordinary expression is untouched by the limit.
    bool ok = false;
    // The first "c", the "aab" and the last "c" are matches; the space and the "!" stay, which
    // gives "- -!-". It is the same expression that ran away above, so the data decides, not the
    // pattern.
    EXPECT_EQ(BarcodeRegEx_Apply(QStringLiteral("c|(a|a)*[bc]"), QStringLiteral("-"), QStringLiteral("c aab!c"), &ok),
              QStringLiteral("- -!-"));
    EXPECT_TRUE(ok);
}

TEST_F(RegExLists, RgxFilesAreAnsiLinesAndImportSkipsWhatCannotBeAPair)
{
    const QString file = path("list.rgx");
    ASSERT_TRUE(BarcodeRegEx_WriteFile(file, {{"caf\u00e9", "x"}, {"^0", "[null]"}}));
    // The accented letter is written as the single byte e9, and each line ends in CR LF, the last
    // one too. The hex escape ends before "=", because that is not a hex digit.
    EXPECT_EQ(qv::admin::test::readBytes(file), QByteArray("caf\xe9=>x\r\n^0=>[null]\r\n"));

    // Dropped are blank lines, a line without an arrow, one with two arrows, a ";" on either side
    // and an empty expression. That is stricter than the split of a list text, which keeps the
    // first two parts of "a=>b=>c". The last line shows that a bare LF ends a line and that both
    // halves are trimmed.
    writeFile("mixed.rgx", "a=>b\r\n\r\n  \r\nno arrow\r\nx=>y=>z\r\np;q=>r\r\ns=>t;u\r\n => v\r\n  c  =>  d  \n");
    EXPECT_EQ(BarcodeRegEx_ReadFile(path("mixed.rgx")), (Pairs{{"a", "b"}, {"c", "d"}}));
}

TEST_F(RegExLists, OldServersRefuseImportButNotExport)
{
    qv::common::Servers_VersionsLoad();
    // The last build below the limit of 139 that the refusal text names.
    currentServer->serverBuild = 138;
    // Queues a path for the next file prompt. The refused import does not ask for one, so the
    // export further down takes it.
    prompts.p.paths << path("never.rgx");
    // Filled beforehand to show that a refused import still empties the caller's list.
    Pairs imported{{"stale", "row"}};
    EXPECT_FALSE(BarcodeRegEx_Import(imported));
    EXPECT_TRUE(imported.isEmpty());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Regular Expressions"));
    EXPECT_EQ(boxes()[0].text, BarcodeRegEx_RefusalText(138));
    EXPECT_TRUE(boxes()[0].text.startsWith(QStringLiteral("Your server version, ")));
    EXPECT_TRUE(boxes()[0].text.endsWith(QStringLiteral("at least Version 9.1.0 Build 139 or later.")));
    // The refusal comes before the file prompt, so the user does not pick a file in vain.
    EXPECT_TRUE(prompts.p.callsOf(QStringLiteral("openFile")).isEmpty());

    prompts.p.calls.clear();
    EXPECT_TRUE(BarcodeRegEx_Export({{"a", "b"}}));
    EXPECT_EQ(qv::admin::test::readBytes(path("never.rgx")), QByteArray("a=>b\r\n"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Export Completed"));

    currentServer->serverBuild = 139;
    // The export used up the first path, so another is queued. The import then reads the very file
    // that the export wrote.
    prompts.p.paths << path("never.rgx");
    EXPECT_TRUE(BarcodeRegEx_Import(imported));
    EXPECT_EQ(imported, (Pairs{{"a", "b"}}));

    prompts.p.calls.clear();
    // An empty list is turned away with a box, and no path is queued for this call.
    EXPECT_FALSE(BarcodeRegEx_Export({}));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Nothing to Export"));
}
