// Tap-spot collections without a window: the caption tag, the editor's list cells by build, the
// default rows, the name check, and tapspots.xml read and written one collection at a time with
// every other collection left as stored.

#include "admin/core/readstate.h"
#include "admin/core/textroutines.h"
#include "admin/overlays/tapspots.h"
#include "platform/xml/dom.h"

#include "tests/admin_models/support.h"

#include <QFile>

using namespace qv::admin;
using qv::admin::test::ModelTest;
using qv::admin::test::readBytes;

namespace {

// The collection under test lives in shared variables (spotCollectionName,
// spotCollectionOriginalName, tapSpots and the settings), not in an object. A test sets the name,
// fills the state by read() or by hand, edits it, and lets written() put it into a document.
class TapSpots : public ModelTest {
protected:
    // The base fixture is set up first and the spot state cleared after it, so each test starts
    // without spots or settings from the one before.
    void SetUp() override
    {
        ModelTest::SetUp();
        Spots_ResetState();
    }
    // The reverse order of SetUp: the shared spot state is emptied while the base fixture still
    // stands.
    void TearDown() override
    {
        Spots_ResetState();
        ModelTest::TearDown();
    }
    // Reads the collection name from <tapspothosts> + body.
    void read(const QString& name, const QByteArray& body, int build = 151)
    {
        // The name has to be set before the call, because Spots_Read picks the element whose host
        // equals it.
        spotCollectionName = name;
        ASSERT_TRUE(Spots_Read(writeFile("tapspots.xml", "<tapspothosts>" + body + "</tapspothosts>"), build));
    }
    // The spot texts in the order of the collection, so one comparison checks both which spots
    // were read and their order.
    static QStringList texts()
    {
        QStringList out;
        for (const auto& s : tapSpots)
            out << s->fromSpot;
        return out;
    }
    // The document of bytes, the shared state written into it, the result's bytes.
    static QByteArray written(const QByteArray& file, int build)
    {
        // Each call parses the given bytes afresh, so several saves in one test all start from the
        // same file; what differs between them is the shared state. The build decides which
        // attributes are written.
        qv::xml::Document doc;
        EXPECT_TRUE(doc.loadXml(file));
        EXPECT_TRUE(Spots_WriteInto(doc, build));
        return doc.toXml();
    }
};

// toXml() puts this line before the root element. Files that are compared byte for byte begin with
// it, so that the saved text can equal them outside the edited collection.
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

} // namespace

// Parsing is checked one part at a time, then together with the builder that turns the parts back
// into a caption.
TEST_F(TapSpots, CaptionTagIsParsedPartByPart)
{
    // The expected values stand in the order of the tag's parts. A part that is left out or cannot
    // be used gives its default: 888888 for the background, FFFFFF for caption and border, C for
    // the alignment.
    struct Case { const char* caption; const char* background; const char* captionColour; const char* border;
                  const char* alignment; const char* text; };
    const Case cases[] = {
        {"Go", "888888", "FFFFFF", "FFFFFF", "C", "Go"},
        {"[rgb 1A2B3C]Enter", "1A2B3C", "FFFFFF", "FFFFFF", "C", "Enter"},
        {"[rgb ,000000]Go", "888888", "000000", "FFFFFF", "C", "Go"},
        {"[rgb ,,,R]Go", "888888", "FFFFFF", "FFFFFF", "R", "Go"},
        // Five digits are no colour: the default stays, the next part is still read.
        {"[rgb 12345,FFFF00]Go", "888888", "FFFF00", "FFFFFF", "C", "Go"},
        // No "]": no tag at all.
        {"[rgb 1A2B3CGo", "888888", "FFFFFF", "FFFFFF", "C", "[rgb 1A2B3CGo"},
        // Only "[rgb " in lower case with one blank opens a tag.
        {"[RGB 1A2B3C]Go", "888888", "FFFFFF", "FFFFFF", "C", "[RGB 1A2B3C]Go"},
        {"[rgb  1A2B3C , 000000 ,FF0000, L ]Exit", "1A2B3C", "000000", "FF0000", "L", "Exit"},
        {"[rgb 1A2B3C]Go]on", "1A2B3C", "FFFFFF", "FFFFFF", "C", "Go]on"},
    };
    for (const Case& c : cases) {
        const SpotCaption p = SpotMaint_ParseCaption(QString::fromLatin1(c.caption));
        EXPECT_EQ(p.background, QLatin1String(c.background)) << c.caption;
        EXPECT_EQ(p.captionColour, QLatin1String(c.captionColour)) << c.caption;
        EXPECT_EQ(p.border, QLatin1String(c.border)) << c.caption;
        EXPECT_EQ(p.alignment, QLatin1String(c.alignment)) << c.caption;
        EXPECT_EQ(p.text, QLatin1String(c.text)) << c.caption;
    }
    // Parsed and built again, a caption comes back as the builder writes it, at every build.
    struct Round { const char* caption; int build; const char* expected; };
    // The builder leaves out what equals the default: four default parts give no tag at all, and a
    // lone border colour keeps its place by two commas. Build 150 writes the background alone, so
    // "[rgb 1A2B3C,000000,FF0000,R]Go" comes back as "[rgb 1A2B3C]Go", and "[rgb ,000000]Go",
    // whose background is the default, as plain "Go".
    const Round rounds[] = {
        {"[rgb 888888,FFFFFF,FFFFFF,C]Go", 151, "Go"},
        {"[rgb ,,FF0000]Go", 151, "[rgb ,,FF0000]Go"},
        {"[rgb 1A2B3C,000000,FF0000,R]Go", 150, "[rgb 1A2B3C]Go"},
        {"[rgb ,000000]Go", 150, "Go"},
    };
    for (const Round& r : rounds) {
        const SpotCaption p = SpotMaint_ParseCaption(QString::fromLatin1(r.caption));
        EXPECT_EQ(Caption_AddRgbTag(p.background, p.captionColour, p.border, p.alignment, p.text, r.build),
                  QLatin1String(r.expected))
            << r.caption << " @" << r.build;
    }
}

// One spot is shown at several builds and for both values of the second argument, then changed to
// reach the remaining cell texts.
TEST_F(TapSpots, ListCellsFollowTheBuildAndTheKind)
{
    clsSpot s;
    s.fromSpot = QStringLiteral("F3=Exit");
    s.toSpot = QStringLiteral("[pf3]");
    // The tag gives the caption colour and the alignment but neither background nor border, so the
    // row below shows set parts next to "(default)" ones.
    s.buttonCaption = QStringLiteral("[rgb ,000000,,R]Exit");
    s.spotNotes = QStringLiteral("note");
    s.fromRow = 3;
    s.toRow = 5;
    // Build 148 has the two columns text and mapping; build 149 already has all nine. The cells of
    // a row must match the columns of the same build.
    EXPECT_EQ(Spots_ListColumns(148), (QStringList{"Spot Text", "Mapping"}));
    EXPECT_EQ(Spots_ListColumns(149).size(), 9);
    EXPECT_EQ(Spots_ListRow(s, true, 148).cells, (QStringList{"F3=Exit", "[pf3]"}));
    const SpotListRow velmora = Spots_ListRow(s, true, 151);
    EXPECT_EQ(velmora.key, QStringLiteral("SPOT-F3=Exit"));
    EXPECT_EQ(velmora.cells,
              (QStringList{"F3=Exit", "[pf3]", "Exit", "(default)", "COLOR", "(default)", "Right", "3 - 5", "note"}));
    // The text "COLOR" in cell 4 stands for a colour that is handed over separately: colourCells
    // names the cell and colours holds the value at the same position, here 4 and 000000.
    EXPECT_EQ(velmora.colourCells, (QList<int>{4}));
    EXPECT_EQ(velmora.colours, (QStringList{"000000"}));
    // Cell 7 is the row range. Build 150 has the column but no row support, so it shows "n/a" even
    // though the spot holds rows 3 to 5.
    EXPECT_EQ(Spots_ListRow(s, true, 150).cells.at(7), QStringLiteral("n/a"));
    // With false as second argument the five caption cells, 2 to 6, read "n/a", while the rows and
    // the notes are still shown.
    EXPECT_EQ(Spots_ListRow(s, false, 151).cells,
              (QStringList{"F3=Exit", "[pf3]", "n/a", "n/a", "n/a", "n/a", "n/a", "3 - 5", "note"}));
    // toRow is still 5 here: a first row of 0 is enough to make the range read "All Rows".
    s.fromRow = 0;
    s.buttonCaption = QStringLiteral("[rgb ,,,X]Exit");
    const SpotListRow all = Spots_ListRow(s, true, 151);
    EXPECT_EQ(all.cells.at(6), QStringLiteral("Left"));   // any letter but C and R
    EXPECT_EQ(all.cells.at(7), QStringLiteral("All Rows"));
}

TEST_F(TapSpots, DefaultRowsDependOnTheStoredName)
{
    // The set is chosen by the beginning of the name, with letter case: "VT" and "VTlines" get 26
    // rows, while "vt100" gets the 30 rows that any other name gets, the empty one included.
    const struct { const char* name; int rows; } cases[] = {{"VT", 26}, {"VTlines", 26}, {"vt100", 30}, {"3270", 30}, {"", 30}};
    for (const auto& c : cases) {
        colSpots spots;
        // A spot put in beforehand shows that the defaults replace the content; were they added to
        // it, the count would be one too high.
        spots.Add(QStringLiteral("old"), {}, {}, {}, 0, 0, colSpots::keyOf(QStringLiteral("old")));
        Spots_FillDefaults(spots, QString::fromLatin1(c.name));
        EXPECT_EQ(spots.Count(), c.rows) << c.name;
        EXPECT_FALSE(spots.Exists(colSpots::keyOf(QStringLiteral("old"))));
        // Numbers count from 1, so Item(1) is the first spot and Item(Count()) the last. Item also
        // takes a key, which is the spot text after "SPOT-".
        EXPECT_EQ(spots.Item(1)->fromSpot, QStringLiteral("ENTER"));
        EXPECT_EQ(spots.Item(QStringLiteral("SPOT-F20"))->toSpot, QStringLiteral("[pf20]"));
        // F20 is in both sets, F24 in the larger one alone, so this line tells the two sets apart
        // by content and not just by count.
        EXPECT_EQ(spots.Exists(QStringLiteral("SPOT-F24")), c.rows == 30) << c.name;
        EXPECT_EQ(spots.Item(spots.Count())->toSpot, QStringLiteral("[device-exit]"));
    }
}

TEST_F(TapSpots, SpotKeysAreTheExactText)
{
    colSpots spots;
    // Neither the arrow nor the star exists in Windows-1252. Keys passed through that code page
    // could turn both into the same substitute, and the second Add would then be refused as a
    // repeat.
    const QString arrow = QString::fromUtf8("Go \u2192");   // not in Windows-1252
    const QString star = QString::fromUtf8("Go \u2605");
    // The first three texts differ by letter case or by one trailing blank; each must get a key of
    // its own for Add to return a spot.
    for (const QString& t : {QStringLiteral("Enter"), QStringLiteral("ENTER"), QStringLiteral("ENTER "), arrow, star})
        EXPECT_NE(spots.Add(t, {}, {}, {}, 0, 0, colSpots::keyOf(t)), nullptr) << qPrintable(t);
    // A key already present makes Add return null and leaves the collection as it is, so the count
    // stays at 5.
    EXPECT_EQ(spots.Add(QStringLiteral("ENTER"), {}, {}, {}, 0, 0, colSpots::keyOf(QStringLiteral("ENTER"))), nullptr);
    EXPECT_EQ(spots.Count(), 5);
    // Removing "ENTER" must not touch its case twin "Enter", which is looked up next.
    ASSERT_TRUE(spots.Remove(colSpots::keyOf(QStringLiteral("ENTER"))));
    EXPECT_EQ(spots.Item(colSpots::keyOf(QStringLiteral("Enter")))->fromSpot, QStringLiteral("Enter"));
    EXPECT_EQ(spots.Item(colSpots::keyOf(arrow))->fromSpot, arrow);
    // A clone holds new spots with the same values.
    const colSpots copy = spots.Clone();
    // Five spots were added and one removed, which leaves four to clone.
    ASSERT_EQ(copy.Count(), 4);
    EXPECT_NE(copy.Item(1), spots.Item(1));
    // Item hands out the spot itself even from a const collection, so this writes into the clone.
    // The original's mapping staying empty proves that the two share no spots.
    copy.Item(1)->toSpot = QStringLiteral("changed");
    EXPECT_TRUE(spots.Item(1)->toSpot.isEmpty());
}

// The checks run in a fixed order and the first one that fails gives the message; the cases pin
// which check comes before which.
TEST_F(TapSpots, NameCheckFirstFaultWins)
{
    const QStringList listed{"Dock Buttons", "Default Tap Spots for VT"};
    const QString nameTitle = QStringLiteral("Invalid Tap Spot Collection Name");
    // A null title means the name is accepted. display is the name the collection had when the
    // editor opened, and start is just the beginning of the message, so its remaining wording is
    // not fixed here.
    struct Case { const char* name; bool readOnly; const char* display; int spots; const char* title; const char* start; };
    // Name cases mostly carry 3 spots so that missing spots cannot be the reason for a refusal. An
    // unchanged name is accepted before the in-use and the spot checks: "Dock Buttons" with the
    // same display name passes although it is listed and has 0 spots.
    const Case cases[] = {
        {"", true, "", 0, nullptr, nullptr},   // read-only name box: valid whatever it holds
        {"", false, "", 3, "Invalid Tap Spot Collection Name", "You must enter a Tap Spot Collection Name."},
        {"Mine (Velmora)", false, "", 3, "Invalid Tap Spot Collection Name", "The Tap Spot Collection Name cannot end"},
        {"Dock Buttons", false, "Dock Buttons", 0, nullptr, nullptr},   // unchanged name, even with no spots
        {"VT", false, "", 3, "Invalid Tap Spot Collection Name", "You cannot use the reserved Tap Spot Collection Name 'VT'"},
        {"Default Tap Spots for 5250", false, "", 3, "Invalid Tap Spot Collection Name", "You cannot use the reserved"},
        {"Dock Buttons", false, "", 3, "Invalid Tap Spot Collection Name",
         "The Tap Spot Collection Name 'Dock Buttons' is already in use."},
        {"dock buttons", false, "", 3, nullptr, nullptr},   // letter case makes another name
        {"Receiving", false, "", 0, "Tap Spots are Required", "You must add some Tap Spots to the Collection."},
        {"Receiving", false, "", 1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto p = Spots_CheckName(QString::fromLatin1(c.name), c.readOnly, QString::fromLatin1(c.display), listed,
                                       c.spots);
        if (!c.title) {
            EXPECT_FALSE(p.has_value()) << c.name << ": " << (p ? qPrintable(p->text) : "");
            continue;
        }
        ASSERT_TRUE(p.has_value()) << c.name;
        EXPECT_EQ(p->title, QLatin1String(c.title)) << c.name;
        EXPECT_TRUE(p->text.startsWith(QLatin1String(c.start))) << qPrintable(p->text);
        // The focus goes to the spot list when spots are missing; for a fault in the name
        // focusList stays false.
        EXPECT_EQ(p->focusList, c.spots == 0 && QByteArray(c.title) == "Tap Spots are Required") << c.name;
    }
}

// Fault fixtures: case twins among collections and spots, a repeated spot, text outside the code
// page, a repeated collection name, an empty name, an element lacking its attributes.
TEST_F(TapSpots, ReadTakesTheFirstElementOfTheNameAndNotesWhatItCannotShow)
{
    // The pieces join into one string. The spot with the arrow stands in an ordinary literal
    // because a raw string would keep \xE2\x86\x92 as typed characters instead of the three UTF-8
    // bytes of U+2192.
    const QByteArray body =
        R"(<tapspots host="abc" tapnumbers="Y" fillshortnumber="[enter]" delimiters="" cursormoveallowed="Y">)"
        R"(<spot from="Enter" to="[enter]" caption="Go" from_row="3" to_row="5"> note </spot>)"
        R"(<spot from="ENTER" to="[pf1]" caption=""></spot>)"
        R"(<spot from="Enter" to="[pf2]" caption=""></spot>)"
        "<spot from=\"Go \xE2\x86\x92\" to=\"[enter]\" caption=\"\"></spot></tapspots>"
        R"(<tapspots host="ABC" tapnumbers="N" fillshortnumber="" delimiters=" " cursormoveallowed="N"><spot from="X" to="" caption=""></spot></tapspots>)"
        R"(<tapspots host="abc" tapnumbers="N" fillshortnumber="" delimiters=" " cursormoveallowed="N"><spot from="Late" to="" caption=""></spot></tapspots>)"
        R"(<tapspots><spot from="Bare"/></tapspots>)"
        R"(<tapspots host="" tapnumbers="N" fillshortnumber="" delimiters=" "><spot from="Blank" to="" caption=""></spot></tapspots>)";
    // "abc" occurs twice and "ABC" once, and letter case counts, so the first element is read and
    // neither of the later two adds spots or settings.
    read(QStringLiteral("abc"), body, 151);
    // Four spots are in the element but three are taken: the second "Enter" repeats a key, while
    // "ENTER" is a different one.
    EXPECT_EQ(texts(), (QStringList{"Enter", "ENTER", QString::fromUtf8("Go \u2192")}));
    EXPECT_TRUE(spotTapNumbers);
    EXPECT_EQ(spotFillShortNumber, QStringLiteral("[enter]"));
    EXPECT_TRUE(spotDelimiters.isEmpty());
    EXPECT_TRUE(spotCursorMoveAllowed);
    const auto first = tapSpots.Item(1);
    EXPECT_EQ(first->toSpot, QStringLiteral("[enter]"));   // the first of the repeated texts
    EXPECT_EQ(first->spotNotes, QStringLiteral("note"));
    EXPECT_EQ(first->fromRow, 3);
    EXPECT_EQ(first->toRow, 5);
    // What was dropped is recorded by kind: the text of the repeated spot, and a count for the
    // further element named "abc". "ABC" does not add to that count. The loss is recorded without
    // a message box.
    EXPECT_EQ(spotsReadLoss.repeatedSpots, QStringList{"Enter"});
    EXPECT_EQ(spotsReadLoss.repeatedElements, 1);
    EXPECT_TRUE(boxes().isEmpty());

    // Build 150 reads no rows, even where the file holds them.
    read(QStringLiteral("abc"), body, 150);
    EXPECT_EQ(tapSpots.Item(1)->fromRow, 0);
    EXPECT_EQ(tapSpots.Item(1)->toRow, 0);

    // The collection of the empty name is its own; the element without attributes is nobody's.
    read(QString(), body);
    // An empty host and an absent host are different things: the empty name finds "Blank" and not
    // the spot "Bare" of the element that has no host.
    EXPECT_EQ(texts(), QStringList{"Blank"});
    EXPECT_FALSE(spotCursorMoveAllowed);   // absent: off

    // A name the file lacks: no spots, the settings as they were.
    spotDelimiters = QStringLiteral("#");
    // Both settings are given values that the last read did not leave, so that they show whether
    // the next read touches them.
    spotTapNumbers = true;
    read(QStringLiteral("Missing"), body);
    EXPECT_EQ(tapSpots.Count(), 0);
    EXPECT_EQ(spotDelimiters, QStringLiteral("#"));
    EXPECT_TRUE(spotTapNumbers);
}

TEST_F(TapSpots, ParseErrorIsReportedAndGivesAnEmptyCollection)
{
    spotCollectionName = QStringLiteral("abc");
    tapSpots.Add(QStringLiteral("old"), {}, {}, {}, 0, 0, QStringLiteral("SPOT-old"));
    // The root and the collection are not closed, so parsing fails. Spots_Read still returns true:
    // the message box, not the result, tells of the error, and the spot "old" must be gone
    // afterwards.
    EXPECT_TRUE(Spots_Read(writeFile("tapspots.xml", "<tapspothosts><tapspots host=\"abc\">"), 151));
    EXPECT_EQ(tapSpots.Count(), 0);
    // An assertion that ends the test is needed here, since the next lines take box 0.
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().at(0).title, QStringLiteral("Quorvantis Administrator"));
    EXPECT_TRUE(boxes().at(0).text.startsWith(QStringLiteral("Tap Spots Load Error:\r\n\r\nURL: ")))
        << qPrintable(boxes().at(0).text);
}

TEST_F(TapSpots, SavedCollectionMovesLastAndEveryOtherStaysByteForByte)
{
    // The trailing blank in the spot's text would be trimmed if this collection were rebuilt, so
    // the byte comparison would notice it.
    const QByteArray a = R"(<tapspots host="A" tapnumbers="N" fillshortnumber="" delimiters=" " cursormoveallowed="N"><spot from="a" to="" caption="">kept as typed </spot></tapspots>)";
    // B carries what the writer does not know: the attributes future and shade and a comment
    // between the spots. Its second spot has no rows.
    const QByteArray b = R"(<tapspots host="B" tapnumbers="Y" fillshortnumber="[enter]" delimiters="" cursormoveallowed="N" future="1"><spot from="Go" to="[enter]" caption="" from_row="2" to_row="4" shade="dark"></spot><!-- hand note --><spot from="Stop" to="[pf3]" caption=""></spot></tapspots>)";
    // The closed form of this spot would become an open and closed one if C were rewritten.
    const QByteArray c = R"(<tapspots host="C" tapnumbers="N" fillshortnumber="" delimiters="-" cursormoveallowed="N"><spot from="c" to="" caption=""/></tapspots>)";
    // B stands in the middle, so its move to the end is visible in the result.
    const QByteArray file = kDeclaration + "<tapspothosts>\n  " + a + "\n  " + b + "\n  " + c + "\n</tapspothosts>\n";

    // B edited: its spots rebuilt in the writer's order, the unknown attributes and the comment kept.
    spotCollectionName = QStringLiteral("B");
    Spots_Read(writeFile("tapspots.xml", file), 151);
    // The original name tells the save which element to take out of the document; the current name
    // is the one written. Equal names make a plain edit.
    spotCollectionOriginalName = QStringLiteral("B");
    tapSpots.Item(1)->toSpot = QStringLiteral("[pf1]");
    // Rows 0 and 0 give no from_row and to_row attributes, and the notes " padded " are written as
    // "padded".
    tapSpots.Add(QStringLiteral("[regex]^Door"), QStringLiteral("[enter]"), QStringLiteral("[rgb ,,,R]Door"),
                 QStringLiteral(" padded "), 0, 0, QStringLiteral("SPOT-[regex]^Door"));
    const QByteArray out = written(file, 151);
    // The rebuilt element stands on a line of its own like its neighbours, its spots indented below it.
    const QByteArray expectedB =
        R"(<tapspots host="B" tapnumbers="Y" fillshortnumber="[enter]" delimiters="" cursormoveallowed="N" future="1">)"
        "\n    "
        R"(<spot from="Go" to="[pf1]" caption="" from_row="2" to_row="4" shade="dark"></spot><!-- hand note -->)"
        "\n    "
        R"(<spot from="Stop" to="[pf3]" caption=""></spot>)"
        "\n    "
        R"(<spot from="[regex]^Door" to="[enter]" caption="[rgb ,,,R]Door">padded</spot>)"
        "\n  </tapspots>";
    // As std::string, both documents are printed as readable text when they differ.
    EXPECT_EQ(out.toStdString(),
              (kDeclaration + "<tapspothosts>\n  " + a + "\n  " + c + "\n  " + expectedB + "\n</tapspothosts>\n")
                  .toStdString());

    // Build 150 writes no rows; renamed, no element of the old name is left.
    Spots_Read(writeFile("tapspots.xml", file), 151);
    // Original name B with current name Gate is a rename: the element of B goes and one named Gate
    // is written. The read before it has dropped the edits made above.
    spotCollectionOriginalName = QStringLiteral("B");
    spotCollectionName = QStringLiteral("Gate");
    const QByteArray renamed = written(file, 150);
    EXPECT_FALSE(renamed.contains("host=\"B\""));
    EXPECT_TRUE(renamed.contains(R"(<tapspots host="Gate" )"));
    // The search covers the whole document, which works because A and C hold no rows. The rows 2
    // to 4 of "Go" must be gone too, although they were in the file.
    EXPECT_FALSE(renamed.contains("from_row"));
    EXPECT_TRUE(renamed.contains(a));

    // A collection without spots is removed, nothing takes its place.
    tapSpots.Clear();
    // Original and current name are both B again and there are no spots left, which the save
    // treats as a delete.
    spotCollectionName = QStringLiteral("B");
    const QByteArray removed = written(file, 151);
    EXPECT_FALSE(removed.contains("host=\"B\""));
    EXPECT_TRUE(removed.contains(a));
}

// Only the spots the save writes take the open and closed form; every element of another collection
// keeps the form its text gave it, however it is written.
TEST_F(TapSpots, OtherCollectionsKeepTheFormOfTheirEmptyElements)
{
    // Four ways to write empty elements: a closed spot, both forms side by side, an open spot next
    // to foreign elements of both forms, and a collection with nothing in it.
    const char* others[] = {
        R"(<tapspots host="O" tapnumbers="N" fillshortnumber="" delimiters="" cursormoveallowed="N"><spot from="x" to="" caption=""/></tapspots>)",
        R"(<tapspots host="O" tapnumbers="N" fillshortnumber="" delimiters="" cursormoveallowed="N"><spot from="x" to="" caption=""/><spot from="y" to="" caption=""></spot></tapspots>)",
        R"(<tapspots host="O" tapnumbers="N" fillshortnumber="" delimiters="" cursormoveallowed="N"><spot from="x" to="" caption=""></spot><extra/><extra></extra></tapspots>)",
        R"(<tapspots host="O" tapnumbers="N" fillshortnumber="" delimiters="" cursormoveallowed="N"/>)",
    };
    // The saved collection starts with a closed spot, so the change of form can be seen where it
    // is meant to happen.
    const QByteArray saved = R"(<tapspots host="S" tapnumbers="N" fillshortnumber="" delimiters="" cursormoveallowed="N"><spot from="s" to="[enter]" caption=""/></tapspots>)";
    for (const char* other : others) {
        // No blanks stand between the elements, so the result has none either and the expected
        // pieces can be searched for as unbroken text.
        const QByteArray file = "<tapspothosts>" + QByteArray(other) + saved + "</tapspothosts>";
        spotCollectionName = QStringLiteral("S");
        Spots_Read(writeFile("tapspots.xml", file), 151);
        spotCollectionOriginalName = spotCollectionName;
        tapSpots.Add(QStringLiteral("t"), QStringLiteral("[pf1]"), {}, QStringLiteral("note"), 0, 0,
                     colSpots::keyOf(QStringLiteral("t")));
        const QByteArray out = written(file, 151);
        // The other collection must appear with its exact bytes and directly before S, which is
        // written last.
        EXPECT_TRUE(out.contains("<tapspothosts>" + QByteArray(other) + "<tapspots host=\"S\"")) << other << "\n" << out.constData();
        EXPECT_TRUE(out.contains(R"(<spot from="s" to="[enter]" caption=""></spot><spot from="t" to="[pf1]" caption="">note</spot></tapspots>)"))
            << other << "\n" << out.constData();
    }
}

TEST_F(TapSpots, RepeatedNameLeavesNoOlderElementBehind)
{
    // Two elements are named "abc", and "ABC" is their case twin, which has to survive the save.
    const QByteArray file =
        "<tapspothosts><tapspots host=\"abc\" tapnumbers=\"N\" fillshortnumber=\"\" delimiters=\" \" cursormoveallowed=\"N\"><spot from=\"first\" to=\"\" caption=\"\"></spot></tapspots>"
        "<tapspots host=\"abc\" tapnumbers=\"N\" fillshortnumber=\"\" delimiters=\" \" cursormoveallowed=\"N\"><spot from=\"second\" to=\"\" caption=\"\"></spot></tapspots>"
        "<tapspots host=\"ABC\" tapnumbers=\"N\" fillshortnumber=\"\" delimiters=\" \" cursormoveallowed=\"N\"><spot from=\"twin\" to=\"\" caption=\"\"></spot></tapspots></tapspothosts>";
    spotCollectionName = QStringLiteral("abc");
    Spots_Read(writeFile("tapspots.xml", file), 151);
    EXPECT_EQ(texts(), QStringList{"first"});
    spotCollectionOriginalName = spotCollectionName;
    tapSpots.Item(1)->toSpot = QStringLiteral("[enter]");
    const QByteArray out = written(file, 151);
    // The save takes out every element of the name, also the second one whose spots were not
    // loaded. As the saved collection is written last and a read takes the first match, a leftover
    // "second" would win the next load and hide the edit.
    EXPECT_EQ(out.count("host=\"abc\""), 1);
    EXPECT_FALSE(out.contains("second"));
    EXPECT_TRUE(out.contains("<spot from=\"twin\""));
    // Loading again gives what was saved, not the element that used to follow it.
    Spots_Read(writeFile("tapspots.xml", out), 151);
    EXPECT_EQ(tapSpots.Item(1)->toSpot, QStringLiteral("[enter]"));
}

// Spots_SaveRefusal looks at the original name, the current name, the number of spots and the
// names in the document, and returns a message if the save must not happen.
TEST_F(TapSpots, SaveRefusesNamesAndEmptyReservedCollections)
{
    const QByteArray file =
        "<tapspothosts><tapspots host=\"VT\" tapnumbers=\"N\" fillshortnumber=\"\" delimiters=\" \" cursormoveallowed=\"N\"><spot from=\"Q\" to=\"\" caption=\"\"></spot></tapspots>"
        "<tapspots host=\"Dock\" tapnumbers=\"N\" fillshortnumber=\"\" delimiters=\"\" cursormoveallowed=\"N\"><spot from=\"D\" to=\"[enter]\" caption=\"\"></spot></tapspots>"
        "<tapspots host=\"\" tapnumbers=\"N\" fillshortnumber=\"\" delimiters=\" \" cursormoveallowed=\"N\"><spot from=\"E\" to=\"\" caption=\"\"></spot></tapspots></tapspothosts>";
    qv::xml::Document doc;
    ASSERT_TRUE(doc.loadXml(file));
    struct Case { const char* original; const char* name; int spots; const char* title; };
    // A collection saved under its own name passes the reserved and the in-use check, so VT to VT
    // with a spot is accepted. With no spots the name decides: an empty "Dock" is a delete, an
    // empty "VT" is refused. A new or changed name must be neither empty, reserved nor already in
    // the file.
    const Case cases[] = {
        {"VT", "VT", 0, "Tap Spots are Required"},
        {"VT", "VT", 1, nullptr},
        {"Dock", "Dock", 0, nullptr},                                    // a delete
        {"", "VT", 1, "Invalid Tap Spot Collection Name"},               // an import or paste
        {"", "Default Tap Spots for 3270", 1, "Invalid Tap Spot Collection Name"},
        {"Dock", "5250", 1, "Invalid Tap Spot Collection Name"},         // a rename
        {"", "", 1, "Invalid Tap Spot Collection Name"},
        {"", "Dock", 1, "Invalid Tap Spot Collection Name"},             // in the file, listed or not
        {"Old", "Dock", 1, "Invalid Tap Spot Collection Name"},
        {"", "dock", 1, nullptr},
        {"Dock", "Dock", 1, nullptr},
    };
    for (const Case& c : cases) {
        spotCollectionOriginalName = QString::fromLatin1(c.original);
        spotCollectionName = QString::fromLatin1(c.name);
        // The collection is shared by all cases, so it is emptied before the wanted number of
        // spots is added.
        tapSpots.Clear();
        for (int i = 0; i < c.spots; ++i)
            tapSpots.Add(QStringLiteral("s"), {}, {}, {}, 0, 0, QStringLiteral("SPOT-s"));
        const auto refusal = Spots_SaveRefusal(doc);
        // No refusal becomes an empty title, which equals the empty text expected where the case
        // has a null title.
        EXPECT_EQ(refusal ? refusal->title : QString(), QString::fromLatin1(c.title ? c.title : ""))
            << c.original << " -> " << c.name;
    }
    // What a refused import would have written: nothing of the file changes.
    spotCollectionOriginalName.clear();
    spotCollectionName = QStringLiteral("Dock");
    ASSERT_TRUE(Spots_SaveRefusal(doc).has_value());
}

TEST_F(TapSpots, ExportHoldsOneCollectionAsTheFileWritesIt)
{
    spotCollectionName = QStringLiteral("VT");
    // The settings are filled by hand since nothing is read here. spotCursorMoveAllowed is left as
    // the reset made it and comes out as "N".
    spotDelimiters.clear();
    spotTapNumbers = true;
    spotFillShortNumber = QStringLiteral("[fldext]");
    tapSpots.Add(QStringLiteral("Go"), QStringLiteral("[enter]"), QStringLiteral("[rgb 1A2B3C]Go"), QString(), 3, 5,
                 QStringLiteral("SPOT-Go"));
    const QByteArray at151 = Spots_ExportDocument(151).toXml();
    // The collection itself is the root, without the tapspothosts element around it. Flags are
    // written as Y or N, and a spot without notes takes the open and closed form, as in the file.
    EXPECT_EQ(at151, kDeclaration +
                         "<tapspots host=\"VT\" tapnumbers=\"Y\" fillshortnumber=\"[fldext]\" delimiters=\"\" "
                         "cursormoveallowed=\"N\">\n  <spot from=\"Go\" to=\"[enter]\" caption=\"[rgb 1A2B3C]Go\" "
                         "from_row=\"3\" to_row=\"5\"></spot>\n</tapspots>\n");
    EXPECT_FALSE(Spots_ExportDocument(150).toXml().contains("from_row"));
    qv::xml::Document back;
    ASSERT_TRUE(back.loadXml(at151));
    // An exported document can be imported again: the element found is the collection with its
    // host. A document that holds none gives a null element.
    EXPECT_EQ(Spots_ImportElement(back).attribute(QStringLiteral("host")), QStringLiteral("VT"));
    qv::xml::Document none;
    ASSERT_TRUE(none.loadXml(QByteArray("<other><x/></other>")));
    EXPECT_TRUE(Spots_ImportElement(none).isNull());
    // Blanks at the ends are trimmed, a blank inside becomes "_" and a backslash "|".
    EXPECT_EQ(Spots_ExportFileName(QStringLiteral("  My Spots\\2 ")), QStringLiteral("My_Spots|2"));
}
