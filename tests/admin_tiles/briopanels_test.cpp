// briopanels.xml: what the reader takes from the file (and where it stops), what a save writes
// in place (every other byte kept), the ids a new collection may take and the copies the list's
// commands hand around.

#include "admin/core/runerror.h"
#include "admin/tiles/briopanels.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

// A sample that cannot be opened gives empty bytes, which then fail the checks on the collections
// read from it.
QByteArray sampleFile()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/briopanels.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The `tile` elements of a file as stored, in order.
QList<QByteArray> tilesOf(const QByteArray& file)
{
    // Cuts the tiles out by searching for text instead of parsing, so the results can be compared
    // byte for byte, white space included. It relies on the tiles not being nested and on at least
    // one attribute, because the search text ends in a blank.
    QList<QByteArray> out;
    qsizetype at = file.indexOf("<tile ");
    while (at >= 0) {
        const qsizetype close = file.indexOf("</tile>", at);
        const qsizetype selfClose = file.indexOf("/>", at);
        const qsizetype next = file.indexOf("<tile ", at + 1);
        // A tile closes itself when no closing tag follows or when the next tile begins before it.
        // In <tile id="1"/><tile id="2">x</tile> the next tile starts at 14 and the closing tag at
        // 28, so the first piece ends at 12 + 2 = 14. The second has no tile after it and ends at
        // 28 + 7 = 35, seven being the length of the closing tag.
        qsizetype end = close < 0 || (next >= 0 && next < close) ? selfClose + 2 : close + 7;
        out << file.mid(at, end - at);
        at = next;
    }
    return out;
}

// The attributes go in as given, so a case can leave one out or put a bad value in it. The default
// body is the collection's name as plain text followed by one page without buttons.
QByteArray tileXml(const QByteArray& attrs, const QByteArray& body = "Name<page number=\"1\">P</page>")
{
    return "<tile " + attrs + ">" + body + "</tile>";
}

// A tile that carries the full set of attributes and loads without complaint; the cases vary the
// id and the body.
QByteArray tile(int id, const QByteArray& body = "Name<page number=\"1\">P</page>")
{
    return tileXml("id=\"" + QByteArray::number(id)
                       + "\" rows=\"5\" cols=\"21\" hupscale=\"true\" halign=\"left\" vupscale=\"true\" valign=\"bottom\"",
                   body);
}

class BrioPanelsFile : public ::testing::Test {
protected:
    // The list of collections is global, so it is emptied after each test to keep one test's
    // collections out of the next.
    void TearDown() override
    {
        tileCollections.Clear();
        BrioPanels_Forget();
    }
    // Rewrites the same file for each call. Truncating keeps the tail of a longer earlier case
    // out, and the file is closed on return, so the bytes are on disk before the reader opens it.
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("briopanels.xml"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    bool read(const QByteArray& bytes, colTileCols& out, BrioPanelsRead* r = nullptr)
    {
        return BrioPanels_Read(write(bytes), out, r);
    }

    // Both last for one test. Recorded prompts pile up within it, so loops over cases clear the
    // list before each read.
    QTemporaryDir dir;
    ui::ScopedScriptedPrompter prompts;
};

} // namespace

TEST_F(BrioPanelsFile, SampleReadsWholeAndIsInTheWritersOwnLayout)
{
    const QByteArray sample = sampleFile();
    colTileCols cols;
    BrioPanelsRead r;
    ASSERT_TRUE(read(sample, cols, &r));
    EXPECT_TRUE(r.complete);
    ASSERT_EQ(cols.Count(), 3);
    EXPECT_TRUE(prompts.p.calls.isEmpty());

    // Collections are found by "ID " and their number, and pages by "Page ", number and name run
    // together.
    const auto receiving = cols.Item(QStringLiteral("ID 1"));
    ASSERT_TRUE(receiving && receiving->tilePages);
    EXPECT_EQ(receiving->tileName, QStringLiteral("Receiving"));
    EXPECT_EQ(receiving->tilePages->Count(), 3);
    const auto main = receiving->tilePages->Item(QStringLiteral("Page 1Main"));
    ASSERT_TRUE(main);
    ASSERT_EQ(main->pageElements->Count(), 4);
    // Button keys pad the row to two digits and the column to three, so row 5, column 19 becomes
    // "Row 05 Col 019".
    const auto home = main->pageElements->Item(QStringLiteral("Row 01 Col 005"));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->elementCaption, QStringLiteral("[uni f015] Home"));
    EXPECT_EQ(home->elementFont, QStringLiteral("*~FontAwesome|[designer]~Roboto"));
    EXPECT_EQ(home->elementTransparency, 25);
    EXPECT_FALSE(home->elementBrioMenu);
    EXPECT_TRUE(home->elementKeyboard);
    const auto check = main->pageElements->Item(QStringLiteral("Row 05 Col 019"));
    ASSERT_TRUE(check);
    // This caption is one character from the private use area, while the "[uni f015]" of the Home
    // button above stays as plain text; the reader does not turn one form into the other.
    EXPECT_EQ(check->elementCaption, QString(QChar(0xF00C)));
    EXPECT_EQ(check->elementScript, QStringLiteral("  RECV[enter]"));   // leading blanks kept
    EXPECT_EQ(check->elementJustification, QStringLiteral("F"));
    const auto yard = cols.Item(QStringLiteral("ID 2"));
    ASSERT_TRUE(yard);
    EXPECT_FALSE(yard->tileHUpscale);
    EXPECT_EQ(yard->tileHAlign, QStringLiteral("center"));
    EXPECT_EQ(yard->tileName, QString::fromUtf8("Yard \u201cNorth\u201d"));

    // Each collection written anew comes out as the file holds it.
    const QList<QByteArray> stored = tilesOf(sample);
    ASSERT_EQ(stored.size(), 3);
    int i = 0;
    // The collections come in file order, so the running index pairs each with its stored text.
    // The comparison includes indentation and attribute order, and a change in the writer's layout
    // fails here until the sample follows.
    for (const auto& c : cols)
        EXPECT_EQ(BrioPanels_ExportText(*c), stored.at(i++)) << i;
}

TEST_F(BrioPanelsFile, ReaderRulesAndWhereALoadStops)
{
    // The same line break and indentation as in the sample, so the cases look like files the
    // writer makes.
    const QByteArray open = "<briopanels>\n  ";
    const QByteArray close = "\n</briopanels>\n";
    struct Case {
        const char* what;
        QByteArray file;
        bool result;
        QStringList keys;      // collections read
        const char* boxTitle;  // the one box shown ("" = none)
    };
    // Stands between tiles 1 and 3 in the case that uses it: tile 1 stays loaded, this one stops
    // the load, and tile 3 is not reached although it is complete.
    const QByteArray noValign =
        tileXml(R"(id="2" rows="5" cols="21" hupscale="true" halign="left" vupscale="true")");
    // False means that the load stopped at a bad collection; those before it are kept. A repeated
    // id stops it at the second tile. A number must be digits alone and fit 16 signed bits, so
    // "5abc" and 40000, beyond 32767, are refused. A file that does not parse, or one with another
    // root, still returns true with nothing read, and of these two just the first shows a box.
    const QList<Case> cases = {
        {"empty root", "<briopanels/>", true, {}, ""},
        {"tile without valign in the middle", open + tile(1) + "\n  " + noValign + "\n  " + tile(3) + close, false,
         {"ID 1"}, "BrioPanels_Load"},
        {"two tiles of one id", open + tile(4) + "\n  " + tile(4) + close, false, {"ID 4"}, "BrioPanels_Load"},
        {"comment and blank text between tiles", open + "<!-- kept -->\n  " + tile(1) + "\n  <!-- x -->" + tile(2) + close,
         true, {"ID 1", "ID 2"}, ""},
        {"comment inside a tile and a page", open + tile(1, "A<!-- c --><page number=\"1\">P<!-- d --></page>") + close,
         true, {"ID 1"}, ""},
        {"any element name is a collection", open + "<collection id=\"9\" rows=\"1\" cols=\"1\" hupscale=\"x\" halign=\"l\" "
                                                    "vupscale=\"y\" valign=\"t\"/>" + close,
         true, {"ID 9"}, ""},
        {"id that is no number", open + tileXml(R"(id="5abc" rows="5" cols="21" hupscale="true" halign="left" vupscale="true" valign="bottom")") + close,
         false, {}, "BrioPanels_Load"},
        {"rows beyond 16 bits", open + tileXml(R"(id="5" rows="40000" cols="21" hupscale="true" halign="left" vupscale="true" valign="bottom")") + close,
         false, {}, "BrioPanels_Load"},
        {"not well-formed", "<briopanels><tile>", true, {}, "Quorvantis Administrator"},
        {"another root", "<panels><tile id=\"1\"/></panels>", true, {}, ""},
    };
    for (const Case& c : cases) {
        prompts.p.calls.clear();
        colTileCols cols;
        EXPECT_EQ(read(c.file, cols), c.result) << c.what;
        QStringList keys;
        // The keys, in order, show exactly how far the load came before it stopped.
        for (int i = 1; i <= cols.Count(); ++i)
            keys << cols.keyAt(i);
        EXPECT_EQ(keys, c.keys) << c.what;
        // Wrapped in a byte array so that the content decides; the pointer to an empty literal is
        // not null.
        if (QByteArray(c.boxTitle).isEmpty()) {
            EXPECT_TRUE(prompts.p.calls.isEmpty()) << c.what;
        } else {
            ASSERT_EQ(prompts.p.calls.size(), 1) << c.what;
            EXPECT_EQ(prompts.p.calls[0].title, QString::fromLatin1(c.boxTitle)) << c.what;
        }
    }
    prompts.p.calls.clear();
    colTileCols cols;
    // The text of the parse error is checked apart from the table, which compares titles.
    read("<briopanels><tile>", cols);
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QStringLiteral("BrioPanels Load Error:\r\n\r\nURL: ")));
    EXPECT_TRUE(prompts.p.calls[0].text.contains(QStringLiteral("Line No: ")));
}

TEST_F(BrioPanelsFile, TruthValuesAndPageKeys)
{
    // hupscale is true only as "true"; menu and keyboard take any case or a number.
    const QByteArray button = R"(<element type="button" row="1" col="1" height="1" width="1" caption="c" font="" just="C" )"
                              R"(trans="0" caption_rgb="FFFFFF" background_rgb="888888" border_rgb="FFFFFF" )";
    const QByteArray file =
        "<briopanels>"
        + tileXml(R"(id="1" rows="5" cols="21" hupscale="True" halign="left" vupscale="true" valign="bottom")",
                  "T<page number=\"12\">Main" + button + R"(menu="True" keyboard="0">s</element>)" + QByteArray(button).replace("col=\"1\"", "col=\"2\"")
                      + R"(menu="FALSE" keyboard="2">s</element></page><page number="1">2Main</page>)")
        + "</briopanels>";
    colTileCols cols;
    ASSERT_TRUE(read(file, cols));
    const auto c = cols.Item(1);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->tileHUpscale);
    EXPECT_TRUE(c->tileVUpscale);
    // Page 12 "Main" and page 1 "2Main" spell one key; both are read under keys of their own.
    ASSERT_EQ(c->tilePages->Count(), 2);
    EXPECT_EQ(c->tilePages->keyAt(1), QStringLiteral("Page 12Main"));
    // Which key the second page gets is left open; it just has to differ from the first, also when
    // case is ignored.
    EXPECT_NE(c->tilePages->keyAt(2).compare(QStringLiteral("Page 12Main"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(c->tilePages->Item(2)->pageName, QStringLiteral("2Main"));
    const auto buttons = c->tilePages->Item(1)->pageElements;
    ASSERT_EQ(buttons->Count(), 2);
    // The first button has menu="True" and keyboard="0", giving true and false. The second has
    // "FALSE" and "2", giving false and true: a number other than zero counts as true.
    EXPECT_TRUE(buttons->Item(1)->elementBrioMenu);
    EXPECT_FALSE(buttons->Item(1)->elementKeyboard);
    EXPECT_FALSE(buttons->Item(2)->elementBrioMenu);
    EXPECT_TRUE(buttons->Item(2)->elementKeyboard);

    // "yes" is neither: the load stops.
    colTileCols none;
    // Works on a copy and spoils the first button alone. The collection that holds it is not added
    // even in part, so the list stays empty.
    QByteArray bad = file;
    bad.replace("menu=\"True\"", "menu=\"yes\"");
    EXPECT_FALSE(read(bad, none));
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(BrioPanelsFile, SaveReplacesOneTileInPlaceAndKeepsEveryOtherByte)
{
    const QByteArray sample = sampleFile();
    colTileCols cols;
    ASSERT_TRUE(read(sample, cols));
    const QList<QByteArray> before = tilesOf(sample);

    // The first collection, changed, moves to the end; the others stay byte for byte.
    auto first = TileCol_Copy(*cols.Item(QStringLiteral("ID 1")));
    first->tileName = QStringLiteral("  Receiving Dock  ");
    first->tilePages->Item(1)->pageName = QStringLiteral(" Main ");
    QByteArray file = sample;
    ASSERT_TRUE(BrioPanels_WriteInto(file, *first));
    QList<QByteArray> after = tilesOf(file);
    ASSERT_EQ(after.size(), 3);
    // The sample's order 1, 2, 7 becomes 2, 7, 1, so the first two tiles now must equal the last
    // two from before.
    EXPECT_EQ(after.mid(0, 2), before.mid(1));
    // The blanks around the collection's name and the page's name are gone, whereas the check
    // after this one shows that a button's script keeps its leading blanks, since they are part of
    // what is sent.
    EXPECT_TRUE(after.last().startsWith(R"(<tile id="1" rows="5" cols="21" hupscale="true" halign="left" vupscale="true" valign="bottom">Receiving Dock<page number="1">Main<element )"))
        << after.last().constData();
    EXPECT_TRUE(after.last().contains(">  RECV[enter]</element>"));
    // Builds the whole expected file by hand: the old tile goes together with the line break and
    // indentation after it, and the new one follows the last tile after the same separator.
    // Comparing the full files also covers the bytes between and around the tiles.
    QByteArray expected = sample;
    expected.replace(before.first() + "\n  ", "");
    expected.replace(before.last(), before.last() + "\n  " + after.last());
    EXPECT_EQ(file, expected);

    // Written and read again: the same collection.
    colTileCols again;
    ASSERT_TRUE(read(file, again));
    EXPECT_EQ(again.keyAt(3), QStringLiteral("ID 1"));
    EXPECT_EQ(again.Item(3)->tileName, QStringLiteral("Receiving Dock"));
    EXPECT_EQ(BrioPanels_ExportText(*again.Item(3)), after.last());
}

TEST_F(BrioPanelsFile, RemovalTakesTheFirstTileWhoseIdReadsExactly)
{
    const QByteArray head = "<!-- panels -->\n<briopanels>\n  ";
    struct Case {
        const char* what;
        QList<QByteArray> tiles;
        int id;
        QList<int> removed;   // indexes into tiles
    };
    // Its number part is 5, so a reader that stopped at the first letter would take this tile for
    // id 5 and remove the wrong one.
    const QByteArray fiveText =
        tileXml(R"(id="5abc" rows="5" cols="21" hupscale="true" halign="left" vupscale="true" valign="bottom")");
    const QByteArray noId = tileXml(R"(rows="5" cols="21" hupscale="true" halign="left" vupscale="true" valign="bottom")");
    // One call removes at most one tile, even when the id occurs twice. A tile without an id is
    // passed over and does not count as 0, and blanks around a number do not matter. An id that is
    // not found leaves the file as it was and still counts as success.
    const QList<Case> cases = {
        {"two of one id: the first only", {tile(3), tile(5), tile(5)}, 5, {1}},
        {"an id that only begins with the number", {fiveText, tile(5)}, 5, {1}},
        {"a tile without id after the id", {tile(5), noId}, 5, {0}},
        {"a tile without id is never id 0", {noId, tile(2)}, 0, {}},
        {"no such id", {tile(1)}, 7, {}},
        {"blanks around the number", {tileXml(R"(id=" 8 " rows="5" cols="21" hupscale="true" halign="left" vupscale="true" valign="bottom")")}, 8, {0}},
    };
    for (const Case& c : cases) {
        QByteArray file = head + c.tiles.join("\n  ") + "\n</briopanels>\n";
        clsTileCol del;
        del.tileID = qint16(c.id);   // no page list: removal only
        ASSERT_TRUE(BrioPanels_WriteInto(file, del)) << c.what;
        QList<QByteArray> kept;
        // The expected file is joined from the tiles that stay, with the separator used to build
        // it, so the white space around a removed tile has to go with it.
        for (int i = 0; i < c.tiles.size(); ++i)
            if (!c.removed.contains(i))
                kept << c.tiles.at(i);
        const QByteArray expected = head + kept.join("\n  ") + (kept.isEmpty() ? "</briopanels>\n" : "\n</briopanels>\n");
        EXPECT_EQ(file, kept.isEmpty() ? file : expected) << c.what << "\n" << file.constData();
        EXPECT_EQ(tilesOf(file), kept) << c.what;
        EXPECT_TRUE(file.startsWith("<!-- panels -->\n<briopanels>")) << c.what;   // no declaration added
    }
    // Deleting the only collection leaves the root without children.
    QByteArray only = "<briopanels>\n  " + tile(1) + "\n</briopanels>";
    clsTileCol del;
    del.tileID = 1;
    ASSERT_TRUE(BrioPanels_WriteInto(only, del));
    qv::xml::Document doc;
    // Parsed here instead of compared as text: what counts is that the file stays well-formed and
    // its root has no child elements.
    ASSERT_TRUE(doc.loadXml(only));
    EXPECT_TRUE(doc.documentElement().childElements().isEmpty());
    EXPECT_FALSE(only.contains("<?xml"));

    // A file that does not parse is not written.
    QByteArray broken = "<briopanels><tile>";
    qv::xml::ParseError e;
    EXPECT_FALSE(BrioPanels_WriteInto(broken, del, &e));
    EXPECT_NE(e.errorCode, 0);
    EXPECT_EQ(broken, QByteArray("<briopanels><tile>"));
    // Nor one whose root is another element.
    QByteArray other = "<panels/>";
    EXPECT_THROW(BrioPanels_WriteInto(other, del), RunError);
    EXPECT_EQ(other, QByteArray("<panels/>"));
}

TEST_F(BrioPanelsFile, TextXmlCannotHoldIsRefusedNotDropped)
{
    QByteArray file = "<briopanels/>";
    clsTileCol c;
    c.tileID = 1;
    // The escape ends at the N, which is no hexadecimal digit, so the name holds the control
    // character U+0001. XML 1.0 has no way to write it.
    c.tileName = QStringLiteral("Bad\x01Name");
    // Without a page list the call would count as a removal, and the name would not be written at
    // all.
    c.tilePages = std::make_shared<colTilePages>();
    // The exception must come before the buffer is touched; otherwise the caller could save a
    // half-changed file.
    EXPECT_THROW(BrioPanels_WriteInto(file, c), RunError);
    EXPECT_EQ(file, QByteArray("<briopanels/>"));
}

TEST_F(BrioPanelsFile, FreeIdCountsEveryIdOfTheFile)
{
    struct Case {
        const char* what;
        QByteArray file;
        int expected;
    };
    const QByteArray noValign = tileXml(R"(id="3" rows="5" cols="21" hupscale="true" halign="left" vupscale="true")");
    // The lowest number not in use wins: ids 1, 2 and 4 give 3. An id that is not a number takes
    // up nothing, so 1 and "x" give 2.
    const QList<Case> cases = {
        {"none", "<briopanels/>", 1},
        {"1, 2 and 4", "<briopanels>" + tile(1) + tile(2) + tile(4) + "</briopanels>", 3},
        // The load stops at 3; 3 and 5 were never read but are taken all the same.
        {"an unread collection", "<briopanels>" + tile(1) + tile(2) + noValign + tile(4) + tile(5) + "</briopanels>", 6},
        {"an id that is no number", "<briopanels>" + tile(1) + tileXml("id=\"x\"") + "</briopanels>", 2},
    };
    for (const Case& c : cases) {
        colTileCols cols;
        BrioPanelsRead r;
        // The result is ignored because one of the files stops the load by design. The set of ids
        // is still filled from the whole file, and that is what keeps the ids of unread
        // collections from being given out twice.
        BrioPanels_Read(write(c.file), cols, &r);
        EXPECT_EQ(BrioPanels_FreeId(cols, r.ids), c.expected) << c.what;
    }
    // Every id from 1 to 9999 taken.
    colTileCols all;
    // The collections are empty here, so the taken ids come through the set alone. With 1 to 9999
    // in use the next one is 10000; the search does not end at four digits.
    QSet<int> ids;
    for (int id = 1; id <= 9999; ++id)
        ids.insert(id);
    EXPECT_EQ(BrioPanels_FreeId(all, ids), 10000);
}

TEST_F(BrioPanelsFile, ClonesShareWhatTheyShouldAndNothingMore)
{
    colTileCols cols;
    ASSERT_TRUE(read(sampleFile(), cols));
    const auto source = cols.Item(QStringLiteral("ID 1"));

    // A cloned list of collections shares their page lists.
    const auto cloned = cols.Clone();
    ASSERT_EQ(cloned->Count(), cols.Count());
    // Shared pointers compare by address, so this says that the clone holds another collection
    // object, while the line on tilePages says that both point to one page list. A page changed
    // through the clone therefore changes in the source as well.
    EXPECT_NE(cloned->Item(1), source);
    EXPECT_EQ(cloned->Item(1)->key, QStringLiteral("ID 1"));
    EXPECT_EQ(cloned->Item(1)->tilePages, source->tilePages);

    // A cloned page list has new pages that share the buttons.
    const auto pages = source->tilePages->Clone();
    EXPECT_NE(pages->Item(1), source->tilePages->Item(1));
    // Renaming a cloned page leaves the source alone, but a button edited through it would change
    // in both.
    EXPECT_EQ(pages->Item(1)->pageElements, source->tilePages->Item(1)->pageElements);
    EXPECT_EQ(pages->keyAt(2), source->tilePages->keyAt(2));

    // A cloned button list copies every button.
    const auto buttons = source->tilePages->Item(1)->pageElements;
    const auto copy = buttons->Clone();
    // Button lists copy down to the single button, so this change must not reach the source, whose
    // first caption is still "Enter".
    copy->Item(1)->elementCaption = QStringLiteral("changed");
    EXPECT_EQ(buttons->Item(1)->elementCaption, QStringLiteral("Enter"));
    EXPECT_EQ(copy->keyAt(2), buttons->keyAt(2));

    // The copy a command hands around renames pages without touching the source's.
    const auto working = TileCol_Copy(*source);
    working->tilePages->Item(1)->pageName = QStringLiteral("Renamed");
    EXPECT_EQ(source->tilePages->Item(1)->pageName, QStringLiteral("Main"));

    // A duplicate key fails the add and leaves the collection as it was.
    EXPECT_THROW(buttons->Add(clsTileElement{}, QStringLiteral("row 01 col 001")), RunError);
    EXPECT_EQ(buttons->Count(), 4);
}

TEST_F(BrioPanelsFile, ExportAndImport)
{
    colTileCols cols;
    ASSERT_TRUE(read(sampleFile(), cols));
    const QByteArray text = BrioPanels_ExportText(*cols.Item(QStringLiteral("ID 7")));
    EXPECT_TRUE(text.startsWith("<tile id=\"7\" ")) << text.constData();   // no declaration
    // The outer blanks go, every inner blank becomes an underscore, so two blanks give two, and
    // the backslash, which would separate folders in a path, becomes a bar.
    EXPECT_EQ(BrioPanels_ExportFileName(QStringLiteral(" Dock  Doors\\East ")), QStringLiteral("Dock__Doors|East"));

    const QString path = dir.filePath(QStringLiteral("export.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Closed by hand because f lives until the end of the test; the reader would otherwise open
    // the file while the text may still sit in the buffer.
    f.close();
    const auto imported = BrioPanels_ReadImport(path);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->tileID, 0);   // the id is not read
    EXPECT_EQ(imported->tileName, QStringLiteral("Picking"));
    EXPECT_EQ(imported->tilePages->Item(1)->pageElements->Count(), 2);
    EXPECT_TRUE(prompts.p.calls.isEmpty());

    struct Case {
        const char* what;
        QByteArray file;
        const char* title;
        const char* text;
    };
    // The three refusals come from different stages: a well-formed file that is no single
    // collection, a file that does not parse, and a collection whose page lacks its number. The
    // first text is complete, while the other two are just the beginning of the message, hence the
    // comparison with startsWith.
    const QList<Case> refused = {
        {"a whole briopanels.xml", sampleFile(), "No BrioPanels Collection Found", "No BrioPanels collection found to import."},
        {"not well-formed", "<tile", "Quorvantis Administrator", "XML Load Error:\r\n\r\nURL: "},
        {"a page without number", tile(1, "N<page>P</page>"), "BrioPanels_Import", "Error No. 94"},
    };
    for (const Case& c : refused) {
        prompts.p.calls.clear();
        QFile g(path);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
        g.write(c.file);
        g.close();
        // A refused import gives no collection at all, not a partly filled one, and shows exactly
        // one box.
        EXPECT_FALSE(BrioPanels_ReadImport(path)) << c.what;
        ASSERT_EQ(prompts.p.calls.size(), 1) << c.what;
        EXPECT_EQ(prompts.p.calls[0].title, QString::fromLatin1(c.title)) << c.what;
        EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QString::fromLatin1(c.text))) << c.what << prompts.p.calls[0].text.toStdString();
    }
}
