// screenmaps.xml: what the reader takes, defaults and refuses, and that every layer code survives
// a save and a load.

#include "tests/admin_models/support.h"

#include "admin/core/runerror.h"
#include "admin/recognition/screenmaps.h"

using namespace qv::admin;

namespace {

// Feeds XML to the screen map reader and checks the collection, the MapsRead result and the
// message boxes. Several tests also write the collection out again, to compare the bytes or read
// it back. The base class gives them the file helpers and the recorded prompts.
class ScreenMaps : public qv::admin::test::ModelTest {
protected:
    // The body is written under the same file name each time, replacing the one before. Callers
    // pass an empty collection, so that Count() afterwards speaks for this read alone.
    MapsRead read(const QByteArray& body, colScreenMaps& maps)
    {
        return ScreenMaps_ReadFile(writeFile("screenmaps.xml", body), maps);
    }
};

// Returns 256 characters with the codes 0 to 255, so a character's position is also its code. The
// counter is an int because an 8-bit one could never reach 256 and the loop would not end.
QString everyCode()
{
    QString s;
    for (int c = 0; c < 256; ++c)
        s += QChar(char16_t(c));
    return s;
}

} // namespace

TEST_F(ScreenMaps, EveryLayerCodeAndBlankEdgesSurviveASaveAndALoad)
{
    colScreenMaps maps;
    clsScreenMap m;
    m.mapName = QStringLiteral("Order Entry");
    m.mapEmulation = QStringLiteral("5250");
    // 2 rows of 128 columns make 256 cells, one for each character of everyCode() in the colour
    // and attribute layers.
    m.mapHostRows = 2;
    m.mapHostCols = 128;
    m.mapTextLayer = QStringLiteral("  lead") + everyCode().mid(1, 240) + QStringLiteral("trail  ");
    m.mapColorLayer = everyCode();
    m.mapAttributeLayer = everyCode();
    // The entry "junk" lacks the START..END form and is missing after the load, while the entries
    // around it keep their order.
    m.mapInputFields = {QStringLiteral("START5END9"), QStringLiteral("junk"), QStringLiteral("START200END255")};
    maps.Add(m, m.mapName);
    clsScreenMap bare;
    bare.mapName = QStringLiteral("bare");
    bare.mapTextLayer = QStringLiteral("x");
    bare.mapAttributeLayer = QStringLiteral("0");
    maps.Add(bare, bare.mapName);
    const QString file = path("screenmaps.xml");
    ASSERT_TRUE(ScreenMaps_WriteFile(file, maps));

    const QByteArray bytes = qv::admin::test::readBytes(file);
    EXPECT_FALSE(bytes.startsWith("<?xml"));
    EXPECT_EQ(bytes.count("<input_fields>"), 1);   // none for a map without fields

    colScreenMaps back;
    ASSERT_EQ(ScreenMaps_ReadFile(file, back), MapsRead::Read);
    ASSERT_EQ(back.Count(), 2);
    // Looked up in capitals: the key is found regardless of case, while mapName keeps the spelling
    // it was saved with.
    const auto r = back.Item(QStringLiteral("ORDER ENTRY"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mapName, m.mapName);
    EXPECT_EQ(r->mapEmulation, m.mapEmulation);
    EXPECT_EQ(r->mapHostRows, 2);
    EXPECT_EQ(r->mapHostCols, 128);
    EXPECT_EQ(r->mapTextLayer, m.mapTextLayer);
    EXPECT_EQ(r->mapColorLayer, m.mapColorLayer);
    EXPECT_EQ(r->mapAttributeLayer, m.mapAttributeLayer);
    EXPECT_EQ(r->mapInputFields, (QStringList{"START5END9", "START200END255"}));
    EXPECT_TRUE(back.Item(2)->mapInputFields.isEmpty());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ScreenMaps, TheServersRawLayersAreReadAsTheirCodesAndWrittenBackByteForByte)
{
    // Codes below 32 stand raw in the file, CR LF pairs among them; codes above 127 in UTF-8.
    const QString fixture = QStringLiteral(QV_FIXTURES_DIR "/admin_recognition/screenmaps_raw.xml");
    const QByteArray original = qv::admin::test::readBytes(fixture);
    // Checks the fixture itself first. A tool that stripped the NUL or turned CR LF into LF would
    // otherwise make the comparisons below fail for no fault of the reader.
    ASSERT_TRUE(original.contains('\0') && original.contains("\x1F\r\n"));
    colScreenMaps maps;
    ASSERT_EQ(ScreenMaps_ReadFile(fixture, maps), MapsRead::Read);
    ASSERT_EQ(maps.Count(), 2);

    const auto codes = [](const QList<int>& list) {
        QString s;
        for (int c : list)
            s += QChar(char16_t(c));
        return s;
    };
    // The sign_on layers have 40 characters: for the colours the codes 0 to 31 and 8 more, for the
    // attributes 0 to 15 repeating. The colours end in 13, 10, so a line break at the very end of
    // a layer is covered too.
    QList<int> colours, attributes;
    for (int c = 0; c < 32; ++c)
        colours << c;
    colours << 13 << 10 << 0x70 << 0x86 << 0xF1 << 7 << 13 << 10;
    for (int c = 0; c < 40; ++c)
        attributes << c % 16;
    const auto signOn = maps.Item(QStringLiteral("sign_on"));
    ASSERT_TRUE(signOn);
    EXPECT_EQ(signOn->mapColorLayer, codes(colours));
    EXPECT_EQ(signOn->mapAttributeLayer, codes(attributes));
    EXPECT_EQ(signOn->mapTextLayer.size(), 40);
    EXPECT_EQ(signOn->mapTextLayer.at(27), QChar(7));
    EXPECT_EQ(signOn->mapInputFields, QStringList{QStringLiteral("START28END37")});
    const auto menu = maps.Item(QStringLiteral("menu"));
    ASSERT_TRUE(menu);
    // This layer ends in a lone CR. Standard XML line-end handling would turn it into LF, and CR
    // LF into a single LF, so the layers have to be kept out of it.
    EXPECT_EQ(menu->mapColorLayer, codes({0, 0x20, 0x1B, 0x0D}));
    EXPECT_EQ(menu->mapAttributeLayer, codes({0, 0, 0, 0}));

    const QString written = path("screenmaps.xml");
    ASSERT_TRUE(ScreenMaps_WriteFile(written, maps));
    EXPECT_EQ(qv::admin::test::readBytes(written), original);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ScreenMaps, ReaderDefaults)
{
    // The reader drops the first and last character of the text layer as if they were quotes, so
    // abcd becomes bc. An empty colour element is filled with code 112 for each of the 2 x 3
    // cells, whereas a missing one leaves the layer empty. A field element is taken even when it
    // is named x, and a missing end_pos leaves nothing after END.
    struct Case {
        const char* name;
        QByteArray map;
        QString text, colour, attributes;
        QStringList fields;
    } cases[] = {
        {"unquoted text loses its edges", "<text_layer>abcd</text_layer><attribute_layer>1</attribute_layer>", "bc", "", "1", {}},
        {"empty colour layer", "<text_layer>\"ab\"</text_layer><color_layer/><attribute_layer>1</attribute_layer>", "ab",
         QString(6, QChar(112)), "1", {}},
        {"no layers", "", "", "", "", {}},
        {"empty input fields", "<attribute_layer>1</attribute_layer><input_fields/>", "", "", "1", {}},
        {"fields as written", "<input_fields><field start_pos=\"3\" end_pos=\"4\"/><x start_pos=\"7\"/></input_fields>", "",
         "", "", {"START3END4", "START7END"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        colScreenMaps maps;
        ASSERT_EQ(read("<screen_maps><screen_map host_rows=\"2\" host_cols=\"3\"> M " + c.map + "</screen_map></screen_maps>",
                       maps),
                  MapsRead::Read);
        ASSERT_EQ(maps.Count(), 1);
        const auto m = maps.Item(1);
        EXPECT_EQ(m->mapName, QStringLiteral("M"));
        EXPECT_EQ(m->mapEmulation, QString());
        EXPECT_EQ(m->mapTextLayer, c.text);
        EXPECT_EQ(m->mapColorLayer, c.colour);
        EXPECT_EQ(m->mapAttributeLayer, c.attributes);
        EXPECT_EQ(m->mapInputFields, c.fields);
    }
    colScreenMaps maps;
    // An unexpected root is reported only through the result: no map is taken and no message
    // appears.
    EXPECT_EQ(read("<other><screen_map host_rows=\"1\" host_cols=\"1\">M</screen_map></other>", maps), MapsRead::OtherRoot);
    EXPECT_EQ(maps.Count(), 0);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ScreenMaps, FaultsStopTheReadKeepingTheMapsBeforeThem)
{
    // Each case puts this readable map before a faulty one, so a count of 1 shows that the reader
    // keeps what it had when it stopped.
    const QByteArray good = "<screen_map host_rows=\"1\" host_cols=\"2\">first<text_layer>\"ab\"</text_layer></screen_map>";
    struct Case {
        const char* name;
        QByteArray second;
    } cases[] = {
        {"no rows", "<screen_map host_cols=\"2\">B</screen_map>"},
        {"empty text layer", "<screen_map host_rows=\"1\" host_cols=\"2\">B<text_layer/></screen_map>"},
        {"one-character text layer", "<screen_map host_rows=\"1\" host_cols=\"2\">B<text_layer>x</text_layer></screen_map>"},
        {"empty attribute layer", "<screen_map host_rows=\"1\" host_cols=\"2\">B<attribute_layer/></screen_map>"},
        {"name taken in another case", "<screen_map host_rows=\"1\" host_cols=\"2\">FIRST</screen_map>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.p.calls.clear();
        colScreenMaps maps;
        EXPECT_EQ(read("<screen_maps>" + good + c.second + "</screen_maps>", maps), MapsRead::Fault);
        ASSERT_EQ(maps.Count(), 1);
        EXPECT_EQ(maps.Item(1)->mapName, QStringLiteral("first"));
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes().first().title, QStringLiteral("ScreenReco_ScreenMaps_Load"));
    }
    prompts.p.calls.clear();
    colScreenMaps maps;
    // The closing root tag is missing. The document fails as a whole, so not even the complete
    // first map is kept, unlike in the cases above.
    EXPECT_EQ(read("<screen_maps>" + good, maps), MapsRead::Unparsable);
    EXPECT_EQ(maps.Count(), 0);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().first().text.startsWith(QStringLiteral("Screen Maps Load Error:\r\n\r\nURL: ")));
}

TEST_F(ScreenMaps, StrictReadingRefusesMapsThatCannotBeAddressed)
{
    // The limit is on rows times columns: 200 x 164 is 32,800 and is refused, 256 x 128 is exactly
    // 32,768 and passes. The second argument turns strict reading on; without it the third map is
    // accepted although it names no emulation.
    qv::xml::Document doc;
    ASSERT_TRUE(doc.loadXml(QByteArray("<m><a host_emulation=\"5250\" host_rows=\"200\" host_cols=\"164\">A</a>"
                                       "<b host_emulation=\"5250\" host_rows=\"256\" host_cols=\"128\">B</b>"
                                       "<c host_rows=\"1\" host_cols=\"1\">C</c></m>")));
    const auto items = doc.documentElement().childElements();
    EXPECT_THROW(ScreenMap_Read(items.at(0), true), RunError);    // 32,800 cells
    EXPECT_NO_THROW(ScreenMap_Read(items.at(1), true));           // 32,768
    EXPECT_THROW(ScreenMap_Read(items.at(2), true), RunError);    // no emulation
    EXPECT_NO_THROW(ScreenMap_Read(items.at(2), false));
}

// One offset that does not fit the 16-bit numbers the writer takes is clamped into the map when
// read; it no longer makes every later save fail with "Overflow".
TEST_F(ScreenMaps, AnOffsetOutOfRangeIsClampedWhenRead)
{
    // The map has 2 x 12 = 24 cells. An end of 99999 does not fit 16 bits and becomes 24, and a
    // start of -70000 becomes 0. The values 30 and 32767 lie beyond the map as well, but they fit
    // and are kept.
    struct Case {
        const char* name;
        QByteArray field;
        QString entry;
    } cases[] = {
        {"end far beyond", "<field start_pos=\"10\" end_pos=\"99999\"/>", "START10END24"},
        {"start far below", "<field start_pos=\"-70000\" end_pos=\"3\"/>", "START0END3"},
        {"in range stays as stored", "<field start_pos=\"30\" end_pos=\"32767\"/>", "START30END32767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.p.calls.clear();
        colScreenMaps maps;
        ASSERT_EQ(read("<screen_maps><screen_map host_rows=\"2\" host_cols=\"12\">M<text_layer>\"x\"</text_layer>"
                       "<attribute_layer>0</attribute_layer><input_fields>"
                           + c.field + "</input_fields></screen_map></screen_maps>",
                       maps),
                  MapsRead::Read);
        ASSERT_EQ(maps.Count(), 1);
        EXPECT_EQ(maps.Item(1)->mapInputFields, QStringList{c.entry});
        ASSERT_TRUE(ScreenMaps_WriteFile(path("saved.xml"), maps));
        EXPECT_TRUE(boxes().isEmpty());
        colScreenMaps back;
        ASSERT_EQ(ScreenMaps_ReadFile(path("saved.xml"), back), MapsRead::Read);
        EXPECT_EQ(back.Item(1)->mapInputFields, QStringList{c.entry});
    }
}
