// The export file against files written by hand, the preview's rows and counts, and the import:
// what it takes, what it asks, and that a fault anywhere changes nothing.

#include "recofixture.h"

#include "admin/recognition/recoexport.h"
#include "admin/serverlink/request.h"
#include "tests/support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QSet>

using namespace qv::admin;
using namespace qv::admin::test;
using qv::ui::Answer;

namespace {

// Runs the export and the import against a list of two screens with scripted prompts: a test
// queues the path or the answers first, makes the call, then reads the boxes that were shown.
// OrderEntry names a map the fixture holds and Lost names one it does not, so both outcomes of a
// map lookup are in the exported file.
class RecoExport : public RecoListTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because it fills the server's maps and marks them as
        // read, and the lines below then switch that flag around the load.
        RecoListTest::SetUp();
        list.theseScreens.Add(orderEntry(), QStringLiteral("OrderEntry"));
        list.theseScreens.Add(lost(), QStringLiteral("Lost"));
        // Loaded while the server's maps are unknown, so "gone" stays for the export.
        screenMapsRead = false;
        list.ListLoad();
        // Set back before a test body runs, so exports and imports work with the maps counted as
        // read.
        screenMapsRead = true;
    }
    // Exports the list as a server of the given build would get it and returns the written bytes.
    // The path is the same each time, so a second call replaces the first file, and the build
    // stays set on currentServer for the rest of the test.
    QByteArray exportAt(int build)
    {
        currentServer->serverBuild = build;
        const QString file = path("out.xml");
        // Queued before the export, which takes its file name from the save prompt.
        prompts.p.paths << file;
        ScreenReco_Export(list);
        return readBytes(file);
    }
    // A preview of bytes against target's screens.
    RecoImportPreview preview(const QByteArray& bytes, const ScreenRecoList& target)
    {
        RecoImportPreview p;
        // EXPECT and not ASSERT, since the fatal form cannot be used in a function that returns a
        // value. After a failed read the caller still gets p, so a test that indexes rows should
        // check their number first.
        EXPECT_TRUE(ScreenReco_ImportPreviewRead(writeFile("in.xml", bytes), target.theseScreens, p));
        return p;
    }
    // Titles of the boxes shown since the recorded calls were last cleared, in order. Comparing
    // this with a whole list checks both which boxes came and that no other did.
    QStringList titles() const
    {
        QStringList t;
        for (const auto& b : boxes())
            t << b.title;
        return t;
    }
    // Every import here is given this same default-constructed link.
    ServerLink link;
};

} // namespace

TEST_F(RecoExport, FileEqualsTheHandWrittenOneAtBothBuilds)
{
    // The build decides what the export writes, so each of the two has its own expected file: 140
    // is compared with export_140.xml and 150 with export_150.xml.
    for (int build : {140, 150}) {
        SCOPED_TRACE(build);
        const QByteArray written = exportAt(build);
        // Both sides are compared as text, so a mismatch prints readable XML.
        EXPECT_EQ(QString::fromUtf8(written),
                  QString::fromUtf8(readBytes(QStringLiteral(QV_FIXTURES_DIR "/admin_recognition/export_%1.xml").arg(build))));
        // Stops here if no box came, because last() must not be called on an empty list.
        ASSERT_FALSE(boxes().isEmpty());
        // The calls are not cleared between the two builds, so only the last box belongs to this
        // export.
        EXPECT_EQ(boxes().last().title, QStringLiteral("Export Completed"));
        EXPECT_EQ(boxes().last().text, QStringLiteral("The screen recognition data has been exported to '") + path("out.xml")
                                           + QStringLiteral("'."));
    }
    EXPECT_EQ(list.theseScreens.Item(QStringLiteral("Lost"))->mapFile, QStringLiteral("gone"));   // export changes nothing
}

TEST_F(RecoExport, NothingToExportAndAnUnwritablePathLeaveTheOldFile)
{
    // With no screens the export ends before it asks for a path, which the missing saveFile call
    // below shows.
    ScreenRecoList empty;
    ScreenReco_Export(empty);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Nothing to Export")});
    EXPECT_TRUE(prompts.p.callsOf(QStringLiteral("saveFile")).isEmpty());

    // A disk that fills up halfway through the file, and a folder that does not exist.
    const QString old = writeFile("old.xml", "old");
    // The two targets fail at different moments: old.xml can be opened but not written to the end,
    // while missing/new.xml has no folder to be created in. Both must end in the same single error
    // box.
    for (const QString& target : {old, path("missing/new.xml")}) {
        SCOPED_TRACE(qPrintable(target));
        // Without this, the box from the empty list or from the previous target would be in
        // titles() too.
        prompts.p.calls.clear();
        prompts.p.paths << target;
        {
            // Kept in a block of its own, so the limit of 100 bytes holds for the export only and
            // is gone before the checks. The exported screens need more than that, so the write
            // breaks off partway.
            qv::test::FileSizeLimit full(100);
            ScreenReco_Export(list);
        }
        EXPECT_EQ(titles(), QStringList{QStringLiteral("ScreenReco_Export")});
    }
    // Three bytes survive whole: a failed export may neither empty the earlier file nor leave half
    // of the new one in its place.
    EXPECT_EQ(readBytes(old), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(path("missing/new.xml")));
}

TEST_F(RecoExport, PreviewMarksDuplicatesAndMapsAndCounts)
{
    currentServer->serverBuild = 150;
    const QByteArray file = exportAt(150);
    ScreenRecoList target;
    clsRecoScreen existing;
    // Lower case on purpose, where the file says Lost: the id is compared without regard to case.
    existing.id = QStringLiteral("lost");
    existing.screenIndex = 1;
    target.theseScreens.Add(existing, existing.id);
    // The server now has no maps, so the map that the file carries for OrderEntry counts as new.
    screenMaps = colScreenMaps{};
    RecoImportPreview p = preview(file, target);
    // The rows are indexed right below, so a wrong count has to end the test.
    ASSERT_EQ(p.rows.size(), 2);
    // The row key is the id behind the prefix "ID:", and it keeps the file's spelling.
    EXPECT_EQ(p.rows[0].key, QStringLiteral("ID:OrderEntry"));
    EXPECT_EQ(p.rows[0].mapName, QStringLiteral("ord_screen"));
    // New screens start out checked and duplicates unchecked, so accepting the preview as it
    // stands overwrites nothing.
    EXPECT_TRUE(p.rows[0].checked);
    EXPECT_EQ(p.rows[0].map, RecoImportRow::Map::New);
    EXPECT_FALSE(p.rows[1].checked);   // "lost" is there, ignoring case
    EXPECT_TRUE(p.rows[1].duplicate);
    // The fixture had no map named "gone" when the file was exported, so the file had none to
    // carry for Lost.
    EXPECT_EQ(p.rows[1].map, RecoImportRow::Map::Plain);   // no map carried
    // The four counts follow from the two rows: OrderEntry gives 1 new screen and 1 new map, Lost
    // gives 1 duplicate, and no map matches. The wording does not change with the number, so "1
    // new screens" is expected.
    EXPECT_EQ(p.summary(), QStringLiteral("Screen Recognition Import has been prepared for preview.\r\n\r\n"
                                          "1 new screens are selected for import.\r\n"
                                          "1 duplicate screen names are not selected for import.\r\n\r\n"
                                          "1 new screen maps were found and will be imported.\r\n"
                                          "0 screen maps match existing maps and will not be imported.\r\n\r\n"
                                          "Click OK to preview the screens to be imported."));
    // The same map name in capitals is enough for a match, which turns the row from New to
    // Matching when the file is previewed again.
    screenMaps.Add(smallMap(QStringLiteral("ORD_SCREEN")), QStringLiteral("ORD_SCREEN"));
    EXPECT_EQ(preview(file, target).rows[0].map, RecoImportRow::Map::Matching);

    // Files the preview refuses, each with the title of its one box. A missing recognition element
    // and one without screens are told alike, while broken XML and a repeated id have titles of
    // their own.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString title;
    } refused[] = {
        {"not well-formed", "<recognition><screen id=\"A\">", QStringLiteral("Quorvantis Administrator")},
        {"no recognition", "<other/>", QStringLiteral("No Screens Found")},
        {"no screens", "<recognition/>", QStringLiteral("No Screens Found")},
        {"one id twice", "<recognition><screen id=\"A\"/><screen id=\"A\"/></recognition>",
         QStringLiteral("ScreenReco_ImportPreview")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Cleared for each file, so that titles() holds this refusal alone.
        prompts.p.calls.clear();
        RecoImportPreview r;
        EXPECT_FALSE(ScreenReco_ImportPreviewRead(writeFile("bad.xml", c.bytes), target.theseScreens, r));
        EXPECT_EQ(titles(), QStringList{c.title});
    }
    EXPECT_TRUE(boxes().isEmpty() || !boxes().first().text.isEmpty());
}

TEST_F(RecoExport, RoundTripGivesEqualScreensWithVtInputsAndGhostText)
{
    // A VT entry's input without host position, which the host file admits too.
    clsRecoScreen vt;
    vt.id = QStringLiteral("Carton");
    vt.screenIndex = 3;
    clsRefScreen page;
    page.screenDeviceCols = 20;
    page.screenDeviceRows = 16;
    page.screenPage = 1;
    // elementHostRow and elementHostCol stay unset here, and this is what the round trip has to
    // bring back unchanged for a VT host.
    clsRefElement in;
    in.elementType = QStringLiteral("input");
    in.elementRow = 2;
    in.elementCol = 1;
    in.elementLength = 10;
    in.elementHeight = 1;
    in.elementForeGround = QStringLiteral("white");
    in.elementBackGround = QStringLiteral("black");
    in.elementAttributes = QStringLiteral("0000");
    // The key repeats the element's row and column, 2 and 1, and must agree with the fields set
    // above.
    page.screenElements.Add(in, RefElement_Key(2, 1));
    vt.reformatScreens.Add(page, RefScreen_Key(20, 16, 1));
    list.theseScreens.Add(vt, vt.id);
    // The file now holds three screens: OrderEntry and Lost from the set-up, and Carton.
    const QByteArray file = exportAt(210);

    ScreenRecoList target;
    // The import is handed no emulation of its own, so the target must have it before the call.
    target.hostEmulation = QStringLiteral("VT220_8");
    RecoImportPreview p = preview(file, target);
    // Drops the box of the export, so the titles at the end are those of the import alone.
    prompts.p.calls.clear();
    ASSERT_TRUE(ScreenReco_Import(p, target, link));
    // The source keeps the page order of its collection; the copy holds them by page number.
    colRecoScreens expected = list.theseScreens.Clone();
    // Lost has locked column 5 but no locked row. The pair is written only when both are set, so
    // the column comes back as 0.
    expected.Item(QStringLiteral("Lost"))->viewportLockedCol = 0;   // one of the two is not carried
    expected.Item(QStringLiteral("Lost"))->mapFile.clear();          // the target server lacks "gone"
    // Rebuilds the pages in key order. The fixture adds page 2 before page 1, the file has page 1
    // first, and so the imported collection starts with page 1. The pages are read from list and
    // not from expected, whose collection is the one being replaced.
    expected.Item(QStringLiteral("OrderEntry"))->reformatScreens = [&] {
        colRefScreens sorted;
        const auto& pages = list.theseScreens.Item(QStringLiteral("OrderEntry"))->reformatScreens;
        for (const QString& key : pages.getSorted())
            sorted.Add(*pages.Item(key), key);
        return sorted;
    }();
    const QStringList got = dumpScreens(target.theseScreens), want = dumpScreens(expected);
    // Runs to the longer of the two dumps. value() gives an empty string past the end, so a
    // missing or surplus line shows up as a mismatch instead of an access out of range.
    for (int i = 0; i < qMax(got.size(), want.size()); ++i)
        EXPECT_EQ(got.value(i), want.value(i));
    EXPECT_TRUE(target.ChangesMade);
    // The import also refreshes the visible rows: one each for OrderEntry, Lost and Carton.
    EXPECT_EQ(target.rows.size(), 3);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Import Complete")});   // the map was known: no upload
}

TEST_F(RecoExport, OverwriteQuestionsAndCounts)
{
    // Three screens in the file, all duplicates of the target and all checked.
    const QByteArray file = "<recognition><screen id=\"A\">m1<string row=\"1\" col=\"1\">NEW A</string>"
                            "<screenmap host_emulation=\"5250\" host_rows=\"1\" host_cols=\"2\">m1<text_layer>\"ab\"</text_layer>"
                            "<color_layer/><attribute_layer>00</attribute_layer></screenmap></screen>"
                            "<screen id=\"B\">m1<screenmap host_emulation=\"5250\" host_rows=\"1\" host_cols=\"2\">m1"
                            "<text_layer>\"ab\"</text_layer><attribute_layer>00</attribute_layer></screenmap></screen>"
                            "<screen id=\"C\"/></recognition>";
    // An overwritten screen leaves its place and goes to the end. Starting from A, B, C, three
    // times Yes gives B C A, then C A B, then A B C again. Yes for B alone gives A C B. Cancel at
    // the second question stops the import but keeps the A already taken, which gives B C A.
    struct Case {
        const char* name;
        // Used up in order, one for each overwrite question.
        QList<Answer> answers;
        QStringList order;   // ids in row order afterwards
        // Cancel is itself the answer to a question, so "yes, then cancel" counts 2 questions but
        // 1 imported screen.
        int imported, questions;
        QString aString;     // A's first string afterwards
    } cases[] = {
        {"yes to all", {Answer::Yes, Answer::Yes, Answer::Yes}, {"A", "B", "C"}, 3, 3, "NEW A"},
        {"no, yes, no", {Answer::No, Answer::Yes, Answer::No}, {"A", "C", "B"}, 1, 3, "OLD"},
        {"yes, then cancel", {Answer::Yes, Answer::Cancel}, {"B", "C", "A"}, 1, 2, "NEW A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRecoList target;
        for (const char* id : {"A", "B", "C"}) {
            clsRecoScreen s;
            s.id = QString::fromLatin1(id);
            // Count() is read before the Add below, so the positions run 1, 2, 3.
            s.screenIndex = qint16(target.theseScreens.Count() + 1);
            clsRecoString old;
            // Marks the screens that were there before. The file's A has "NEW A" instead, so A's
            // first string tells whether it was overwritten.
            old.stringValue = QStringLiteral("OLD");
            s.strings.Add(old, QStringLiteral("KEY1"));
            target.theseScreens.Add(s, s.id);
        }
        target.ListLoad();
        // The maps outlive the loop's target, and m1 from the previous case would otherwise count
        // as already known.
        screenMaps = colScreenMaps{};
        RecoImportPreview p = preview(file, target);
        // The preview leaves duplicates unchecked, and an unchecked row is not imported, so no
        // question would come.
        for (auto& r : p.rows)
            r.checked = true;
        prompts.p.calls.clear();
        prompts.p.answers = c.answers;
        RecoImportCounts counts;
        ASSERT_TRUE(ScreenReco_Import(p, target, link, &counts));
        // Messages are the questions, the closing box, and one more if a map was brought in. Yes
        // to all with m1 imported therefore makes 3 + 1 + 1 = 5.
        EXPECT_EQ(prompts.p.callsOf(QStringLiteral("message")).size(), c.questions + 1 + (counts.mapsImported ? 1 : 0));
        EXPECT_EQ(order(target), c.order);
        EXPECT_EQ(counts.imported, c.imported);
        // Item takes positions from 1, so this is the first string.
        EXPECT_EQ(target.theseScreens.Item(QStringLiteral("A"))->strings.Item(1)->stringValue, c.aString);
        // One map taken once, however many screens carry it.
        EXPECT_EQ(screenMaps.Count(), counts.mapsImported);
        // A and B both carry m1, so taking both must still give one map.
        EXPECT_LE(counts.mapsImported, 1);
    }
}

TEST_F(RecoExport, AFaultInAnyChosenScreenChangesNothing)
{
    // Two sound screens that stand before the faulty one in the file. A brings a map and
    // overwrites an existing screen, Keep is new, so a partly applied import would show in the
    // screens, the maps or the changed flag.
    const QByteArray good = "<screen id=\"A\">m1<screenmap host_emulation=\"5250\" host_rows=\"1\" host_cols=\"2\">m1"
                            "<text_layer>\"ab\"</text_layer><attribute_layer>00</attribute_layer></screenmap></screen>"
                            "<screen id=\"Keep\"/>";
    // Each third screen has one fault: a missing attribute, text or child, a repeated key, or a
    // map that cannot be built. The last one asks for 300 × 200 = 60,000 cells.
    struct Case {
        const char* name;
        QByteArray third;
    } cases[] = {
        {"variable without len", "<screen id=\"Bad\"><variable id=\"V\" row=\"1\" col=\"1\"/></screen>"},
        {"two variables of one id", "<screen id=\"Bad\"><variable id=\"V\" row=\"1\" col=\"1\" len=\"1\"/>"
                                    "<variable id=\"V\" row=\"2\" col=\"1\" len=\"1\"/></screen>"},
        {"host API without screen", "<screen id=\"Bad\"><hostapi number=\"1\">x</hostapi></screen>"},
        {"response without text", "<screen id=\"Bad\"><response screen=\"1\"/></screen>"},
        {"input modifier without text", "<screen id=\"Bad\"><input type=\"scan_suffix\"/></screen>"},
        {"page without a child", "<screen id=\"Bad\"><reformat device_rows=\"16\" device_cols=\"20\"/></screen>"},
        {"two elements at one place", "<screen id=\"Bad\"><reformat device_rows=\"16\" device_cols=\"20\">p"
                                      "<element type=\"constant\" row=\"1\" col=\"1\">A</element>"
                                      "<element type=\"constant\" row=\"1\" col=\"1\">B</element></reformat></screen>"},
        {"map without emulation", "<screen id=\"Bad\">m2<screenmap host_rows=\"1\" host_cols=\"2\">m2"
                                  "<text_layer>\"ab\"</text_layer><attribute_layer>0</attribute_layer></screenmap></screen>"},
        {"map text layer of one character", "<screen id=\"Bad\">m2<screenmap host_emulation=\"5250\" host_rows=\"1\" "
                                            "host_cols=\"2\">m2<text_layer>a</text_layer></screenmap></screen>"},
        {"map of too many cells", "<screen id=\"Bad\">m2<screenmap host_emulation=\"5250\" host_rows=\"300\" "
                                  "host_cols=\"200\">m2<text_layer>\"a\"</text_layer><attribute_layer>0</attribute_layer>"
                                  "</screenmap></screen>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRecoList target;
        clsRecoScreen a;
        a.id = QStringLiteral("A");
        a.screenIndex = 1;
        target.theseScreens.Add(a, a.id);
        target.ListLoad();
        screenMaps = colScreenMaps{};
        // Taken before the import, so that the comparison afterwards covers the screens' contents
        // and not just their number.
        const QStringList before = dumpScreens(target.theseScreens);
        RecoImportPreview p = preview("<recognition>" + good + c.third + "</recognition>", target);
        // A is already in the target and so comes unchecked. It is checked here and its overwrite
        // answered with Yes, so that only the third screen stands in the way.
        p.rows[0].checked = true;   // overwrite A
        prompts.p.calls.clear();
        prompts.p.answers = {Answer::Yes};
        EXPECT_FALSE(ScreenReco_Import(p, target, link));
        EXPECT_EQ(dumpScreens(target.theseScreens), before);
        // The map m1 has no fault of its own, but it must not stay behind when its screen is not
        // taken.
        EXPECT_EQ(screenMaps.Count(), 0);
        EXPECT_FALSE(target.ChangesMade);
        // The list must be usable again after a refusal as well as after a success.
        EXPECT_TRUE(target.enabled);
        ASSERT_EQ(titles(), QStringList{QStringLiteral("ScreenReco_Import")});
        // The message ends with the id of the faulty screen, so the user can find it or uncheck
        // it.
        EXPECT_TRUE(boxes().first().text.endsWith(QStringLiteral("(screen 'Bad')"))) << qPrintable(boxes().first().text);
    }
    // An unchecked faulty screen is never read.
    ScreenRecoList target;
    // The target is empty this time, so all three rows start out checked and no overwrite question
    // comes up.
    RecoImportPreview p = preview("<recognition>" + good + cases[0].third + "</recognition>", target);
    // Row 2 is Bad. Without it the import goes through and takes A and Keep.
    p.rows[2].checked = false;
    prompts.p.calls.clear();
    EXPECT_TRUE(ScreenReco_Import(p, target, link));
    EXPECT_EQ(target.theseScreens.Count(), 2);
}

TEST_F(RecoExport, ImportTakesWhatWasPreviewedWithTheRenames)
{
    // The map is 1 × 2 cells and its color layer is left empty, which the last check of this test
    // relies on.
    const QString file = writeFile("in.xml", "<recognition><screen id=\"A\">m1<screenmap host_emulation=\"5250\" "
                                             "host_rows=\"1\" host_cols=\"2\">m1<text_layer>\"ab\"</text_layer>"
                                             "<color_layer/><attribute_layer>00</attribute_layer></screenmap></screen>"
                                             "</recognition>");
    ScreenRecoList target;
    screenMaps = colScreenMaps{};
    RecoImportPreview p;
    // Called directly and not through preview(), because the test needs the path to rewrite the
    // file afterwards.
    ASSERT_TRUE(ScreenReco_ImportPreviewRead(file, target.theseScreens, p));
    // If the import opened the file again, it would find the screen Other and not A.
    writeFile("in.xml", "<recognition><screen id=\"Other\"/></recognition>");   // changed after the preview
    // The row's id and map name can be edited between preview and import. Both new names must
    // arrive, and the screen's mapFile has to follow its renamed map.
    p.rows[0].id = QStringLiteral("Renamed");
    p.rows[0].mapName = QStringLiteral("map two");
    ASSERT_TRUE(ScreenReco_Import(p, target, link));
    ASSERT_EQ(target.theseScreens.Count(), 1);
    EXPECT_EQ(target.theseScreens.Item(1)->id, QStringLiteral("Renamed"));
    EXPECT_EQ(target.theseScreens.Item(1)->mapFile, QStringLiteral("map two"));
    // Ends the test if the map is missing, since the next line dereferences it.
    ASSERT_TRUE(screenMaps.Item(QStringLiteral("map two")));
    // The empty color layer is filled with character 112, once for each cell: 1 row × 2 columns
    // makes two.
    EXPECT_EQ(screenMaps.Item(1)->mapColorLayer, QString(2, QChar(112)));
}

// Screen positions are 16-bit numbers: past 32,767 they wrap and screens vanish. The import is
// refused before anything changes; up to the last position it goes through.
TEST_F(RecoExport, AnImportPastTheLastScreenPositionChangesNothing)
{
    // New needs a position of its own, while S1 replaces a screen that is there, so this import
    // makes the list longer by one.
    const QByteArray incoming = "<screen id=\"New\">m9<screenmap host_emulation=\"5250\" host_rows=\"1\" host_cols=\"2\">m9"
                                "<text_layer>\"ab\"</text_layer><attribute_layer>00</attribute_layer></screenmap></screen>"
                                "<screen id=\"S1\"/>";
    // With 32767 screens New would need position 32768 and the import is refused. With 32766 it
    // gets 32767, the last one that fits. S1 is overwritten and so does not count as a further
    // screen.
    struct Case {
        const char* name;
        int existing;
        bool refused;
    } cases[] = {
        {"one past the last position", 32767, true},
        {"up to the last position (S1 overwritten)", 32766, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRecoList target;
        for (int i = 1; i <= c.existing; ++i) {
            clsRecoScreen s;
            s.id = QStringLiteral("S%1").arg(i);
            // The loop ends at 32767 at most, so this cast never wraps.
            s.screenIndex = qint16(i);
            target.theseScreens.Add(s, s.id);
        }
        target.ListLoad();
        screenMaps = colScreenMaps{};
        RecoImportPreview p = preview("<recognition>" + incoming + "</recognition>", target);
        // S1 is a duplicate and would otherwise stay unchecked, and the case would not show that
        // an overwrite needs no extra position.
        p.rows[1].checked = true;   // overwrite S1
        prompts.p.calls.clear();
        prompts.p.answers = {Answer::Yes};
        EXPECT_EQ(ScreenReco_Import(p, target, link), !c.refused);
        // Both cases end with 32767 screens, so the count alone does not tell them apart. The
        // check for New on the next line does.
        EXPECT_EQ(target.theseScreens.Count(), c.refused ? c.existing : 32767);
        EXPECT_EQ(target.theseScreens.Exists(QStringLiteral("New")), !c.refused);
        // The map m9 may be stored only together with its screen.
        EXPECT_EQ(screenMaps.Count(), c.refused ? 0 : 1);
        EXPECT_EQ(target.ChangesMade, !c.refused);
        EXPECT_TRUE(target.enabled);
        if (c.refused) {
            ASSERT_EQ(titles(), QStringList{QStringLiteral("Too Many Screens")});
            EXPECT_TRUE(boxes().first().text.contains(QStringLiteral("32767"))) << qPrintable(boxes().first().text);
        } else {
            // Every position is its own and in range: none wrapped.
            QSet<int> positions;
            for (const auto& s : target.theseScreens)
                positions.insert(s->screenIndex);
            // A set keeps equal values once, so two screens sharing a position would make it
            // smaller than 32767.
            EXPECT_EQ(positions.size(), 32767);
            EXPECT_FALSE(positions.contains(0));
            EXPECT_EQ(target.rows.size(), 32767);
        }
    }
}

// New maps are saved with all the maps the server has: with screenmaps.xml not read completely
// the import is refused before anything changes, naming the file and the fault.
TEST_F(RecoExport, AnImportBringingMapsWaitsForTheMapsToBeRead)
{
    ScreenRecoList target;
    target.ListLoad();
    screenMaps = colScreenMaps{};
    // Replaces the complete read that the set-up reported with a failed one. The word "cut" is the
    // detail that has to turn up again in the message.
    ServerFile_ReadFailed(QString::fromLatin1(kScreenMapsFile), ReadFault_Fetch(QStringLiteral("cut")));
    // The target has no screens, so A is new and already checked, and the map it carries is what
    // makes the import depend on the read.
    RecoImportPreview p = preview("<recognition><screen id=\"A\">m1<screenmap host_emulation=\"5250\" host_rows=\"1\" "
                                  "host_cols=\"2\">m1<text_layer>\"ab\"</text_layer><attribute_layer>00</attribute_layer>"
                                  "</screenmap></screen></recognition>",
                                  target);
    prompts.p.calls.clear();
    EXPECT_FALSE(ScreenReco_Import(p, target, link));
    EXPECT_EQ(target.theseScreens.Count(), 0);
    EXPECT_EQ(screenMaps.Count(), 0);
    EXPECT_TRUE(target.enabled);
    ASSERT_EQ(boxes().size(), 1);
    // Only the beginning is fixed: the file's name, then the kind of fault, then its detail in
    // brackets.
    EXPECT_TRUE(boxes().first().text.startsWith(
        QStringLiteral("The file 'screenmaps.xml' was not read completely: the transfer from the server failed (cut)")))
        << qPrintable(boxes().first().text);
}
