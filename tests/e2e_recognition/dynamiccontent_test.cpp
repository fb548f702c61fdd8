// Dynamic content on maps fetched from the stand-in server: the options a host's settings offer,
// then the title and the fields each option gives, in place on a page as large as the host and
// moved to the left edge and stacked on a smaller one.

#include "../e2e_logon/support.h"

#include "admin/designer/dynamic.h"
#include "admin/recognition/screenmaps.h"
#include "admin/serverlink/ui/serverviews.h"

#include <QFile>

using namespace qv::admin;

namespace {

QByteArray sampleVariant(const char* name)
{
    // A file that cannot be opened yields an empty array and no failure of its own, so the trouble
    // shows only in the steps that use the maps.
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample-variants/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "type row,col len host row,col value", in collection order.
QStringList dump(const DesignPage& page)
{
    // An input has no value, so its line ends in a space, as in "input 3,1 8 20,60 ". The expected
    // lists must keep that space.
    QStringList out;
    for (const auto& e : page.page->screenElements)
        out << QStringLiteral("%1 %2,%3 %4 %5,%6 %7")
                   .arg(e->elementType)
                   .arg(e->elementRow)
                   .arg(e->elementCol)
                   .arg(e->elementLength)
                   .arg(e->elementHostRow)
                   .arg(e->elementHostCol)
                   .arg(e->elementValue);
    return out;
}

class DynamicContentE2E : public qv::admin::test::LogOnFixture {
protected:
    void TearDown() override
    {
        // The maps live in a global collection, which is emptied so that the next test does not
        // start with these.
        screenMaps = colScreenMaps{};
        LogOnFixture::TearDown();
    }
};

} // namespace

TEST_F(DynamicContentE2E, SampleMapsGiveTheirTitleAndFieldsInPlaceOrRelocated)
{
    // The sample is served under the name screenmaps.xml, so the maps arrive by the ordinary load
    // from the server.
    Sim sim({}, {{QStringLiteral("screenmaps.xml"), sampleVariant("screenmaps-dynamic.xml")}});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    ASSERT_TRUE(ScreenReco_ScreenMaps_Load(serverLink()));

    using S = QHash<QString, QString>;
    // The elements are compared in collection order, so the title comes first and the fields
    // follow from top to bottom.
    struct Case {
        const char* what;
        const char* map;
        const char* emulation;
        S settings;
        int rows, cols;   // the page
        QStringList elements;
    };
    // The title is centred by whole-number division, (page columns - title length) / 2: STOCK on
    // 20 columns starts at (20 - 5) / 2 = 7, and D4 on 132 at 65. Fields in place repeat their
    // host position. Stacked ones take column 1 from row 2 down and keep the host position for
    // reference, so the field at host 20,60 lands on 3,1 as the second of its map.
    const Case cases[] = {
        {"16 x 20, one title part, fields in place", "stock_16x20", "5250", S{{"fields5250", "true"}}, 16, 20,
         {"constant 1,7 0 0,0  STOCK", "input 3,10 6 3,10 ", "input 5,10 10 5,10 "}},
        {"27 x 132 on its own size, seven title parts", "wide_27x132", "5250", S{{"fields5250", "true"}}, 27, 132,
         {"constant 1,65 0 0,0 D4", "input 5,100 20 5,100 ", "input 20,60 8 20,60 ", "input 27,1 5 27,1 "}},
        {"27 x 132 on 16 x 20: stacked on the left edge, cut to the page", "wide_27x132", "5250",
         S{{"fields5250", "true"}}, 16, 20,
         {"constant 1,9 0 0,0 D4", "input 2,1 20 5,100 ", "input 3,1 8 20,60 ", "input 4,1 5 27,1 "}},
        {"5250 fields not asked for", "wide_27x132", "5250", S{}, 27, 132, {"constant 1,65 0 0,0 D4"}},
        {"VT 0: no fields", "vt_runs", "VT220", S{{"fieldsVT", "0"}}, 16, 20, {"constant 1,8 0 0,0 DOCK"}},
        {"VT 1: underscore runs, one reaching the last column", "vt_runs", "VT220", S{{"fieldsVT", "1"}}, 24, 80,
         {"constant 1,38 0 0,0 DOCK", "input 4,10 6 4,10 ", "input 24,75 6 24,75 "}},
        {"VT 2: underline attributes, stacked", "vt_runs", "VT220", S{{"fieldsVT", "2"}}, 16, 20,
         {"constant 1,8 0 0,0 DOCK", "input 2,1 8 8,5 "}},
        {"VT 3: asterisks", "vt_runs", "VT220", S{{"fieldsVT", "3"}}, 24, 80,
         {"constant 1,38 0 0,0 DOCK", "input 6,20 4 6,20 "}},
        {"VT 4: reverse video (attribute bit of value 4)", "vt_runs", "VT220", S{{"fieldsVT", "4"}}, 24, 80,
         {"constant 1,38 0 0,0 DOCK", "input 10,30 5 10,30 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostScreen host;
        ASSERT_TRUE(ScreenReco_Design_LoadHostMap(QString::fromLatin1(c.map), screenMaps, 210,
                                                  QString::fromLatin1(c.emulation), host));
        // The selection as the option window gives it: the checked rows that are not red.
        QString selection;
        // Every chosen option is preceded by a line break, so the selection begins with one, and
        // it stays empty when nothing is chosen.
        for (const DynamicOption& o : Design_DynamicOptions(QString::fromLatin1(c.emulation), c.settings, false))
            if (o.checked && !o.red)
                selection += QStringLiteral("\r\n") + o.text;
        DesignPage page;
        page.page = std::make_shared<clsRefScreen>();
        page.rows = c.rows;
        page.cols = c.cols;
        page.emulation = QString::fromLatin1(c.emulation);
        // What the page held before is replaced.
        clsRefElement old;
        // None of the expected lists contains this element, so if the load added to the page
        // instead of replacing its content, the dump would differ.
        old.elementType = QStringLiteral("constant");
        old.elementRow = 9;
        old.elementCol = 1;
        old.elementValue = QStringLiteral("OLD");
        page.page->screenElements.Add(old, QStringLiteral("Row 09 Col 001"));

        const DynamicResult r = Design_LoadDynamicContent(page, host, selection, {});
        EXPECT_EQ(dump(page), c.elements);
        // Relocation takes both conditions: a page smaller than the host in at least one
        // direction, and a chosen option whose text contains "Fields". A small page that gets only
        // a title is therefore not reported as relocated.
        EXPECT_EQ(r.relocated, (c.rows < host.rows || c.cols < host.cols) && selection.contains(QLatin1String("Fields")));
        EXPECT_TRUE(r.buttonsError.isEmpty());
        // Every element lies on the page.
        for (const auto& e : page.page->screenElements) {
            EXPECT_LE(e->elementRow, c.rows) << e->key.toStdString();
            // The last column is the start plus the larger of length and text size, minus 1.
            // Constants have length 0, so their text counts: STOCK ends at 7 + 5 - 1 = 11. The
            // input at 24,75 of length 6 ends at 80, exactly the last column of its page.
            EXPECT_LE(e->elementCol + qMax<int>(e->elementLength, int(e->elementValue.size())) - 1, c.cols)
                << e->key.toStdString();
        }
    }
}
