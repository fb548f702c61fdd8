#include "common/placement.h"
#include "platform/ini/profile.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace qv::common;

namespace {

PlacementRecord rec(qint16 state, qint32 top, qint32 height, qint32 left, qint32 width)
{
    PlacementRecord r;
    r.windowState = state;
    r.top = top;
    r.height = height;
    r.left = left;
    r.width = width;
    return r;
}

} // namespace

TEST(PlacementRecord, FormatPutsEachFieldInItsColumns)
{
    struct Case { PlacementRecord r; QString extra; QString value; };
    const Case cases[] = {
        // state | top | height | left | width | extra
        {rec(0, 500, 3000, 1200, 4000), "", "0" "00500" "03000" "01200" "04000"},
        // The main window keeps its splitter position and tree visibility as extra text.
        {rec(2, 15, 9000, 30, 12000), "3120~1", "2" "00015" "09000" "00030" "12000" "3120~1"},
        // Top and left are stored as at least 1.
        {rec(0, 0, 100, -400, 200), "", "0" "00001" "00100" "00001" "00200"},
        // Beyond the 5-digit field: kept at the edge; negative sizes as 0.
        {rec(1, 123456, -5, 100000, 99999), "", "1" "99999" "00000" "99999" "99999"},
        // Trailing blanks of the extra text go, inner ones stay.
        {rec(0, 1, 1, 1, 1), "last message  ", "0" "00001" "00001" "00001" "00001" "last message"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Form_FormatPlacement(c.r, c.extra), c.value) << c.value.toStdString();

    const QString longExtra = QString(300, QLatin1Char('x'));
    EXPECT_EQ(Form_FormatPlacement(rec(0, 1, 1, 1, 1), longExtra).size(), 21 + 254);
}

TEST(PlacementRecord, ParseReadsColumnsAndTheExtraText)
{
    struct Case { QString value; bool centerAll; bool entry; PlacementRecord r; QString extra; };
    const Case cases[] = {
        {"0" "00500" "03000" "01200" "04000", false, true, rec(0, 500, 3000, 1200, 4000), ""},
        {"2" "00015" "09000" "00030" "12000" "3120~1", false, true, rec(2, 15, 9000, 30, 12000), "3120~1"},
        // With CenterAllPanels the place is dropped but the extra text still comes back.
        {"2" "00015" "09000" "00030" "12000" "3120~1", true, true, rec(0, 0, 0, 0, 0), "3120~1"},
        // Twenty characters or fewer: no entry at all.
        {"0" "00500" "03000" "01200" "0400", false, false, rec(0, 0, 0, 0, 0), ""},
        {"", false, false, rec(0, 0, 0, 0, 0), ""},
        // A damaged column reads as far as it is a number.
        {"0" "00x00" "  300" "01200" "04000" "a b", false, true, rec(0, 0, 300, 1200, 4000), "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        PlacementRecord r = rec(1, 9, 9, 9, 9);
        QString extra = QStringLiteral("old");
        EXPECT_EQ(Form_ParsePlacement(c.value, c.centerAll, r, extra), c.entry);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(extra, c.extra);
    }
}

TEST(PlacementRecord, IniEntryRoundTripAndTheSearchWindowName)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("QUORVANTISADMIN.INI"));

    QString name = QStringLiteral("frmAdmin");
    Form_SaveSettings(ini, name, rec(0, 720, 6000, 1440, 9000), QStringLiteral("2400~0"));
    EXPECT_EQ(qv::ini::getString(ini, QStringLiteral("PANELS"), QStringLiteral("PANEL_frmAdmin")),
              QStringLiteral("000720060000144009000" "2400~0"));

    PlacementRecord r;
    QString extra;
    name = QStringLiteral("frmAdmin");
    EXPECT_TRUE(Form_GetSettings(ini, name, r, extra, false));
    EXPECT_EQ(r, rec(0, 720, 6000, 1440, 9000));
    EXPECT_EQ(extra, QStringLiteral("2400~0"));

    // The host list in search mode keeps a place of its own.
    name = QStringLiteral("frmHosts");
    Form_SaveSettings(ini, name, rec(0, 100, 200, 300, 400), QString(), QStringLiteral("SearchHosts"));
    EXPECT_EQ(name, QStringLiteral("frmSettingsSearch"));
    EXPECT_FALSE(qv::ini::getString(ini, QStringLiteral("PANELS"), QStringLiteral("PANEL_frmSettingsSearch")).isEmpty());
    EXPECT_TRUE(qv::ini::getString(ini, QStringLiteral("PANELS"), QStringLiteral("PANEL_frmHosts")).isEmpty());
    EXPECT_EQ(Form_PanelName(QStringLiteral("frmHosts"), QStringLiteral("Edit")), QStringLiteral("frmHosts"));
    EXPECT_EQ(Form_PanelName(QStringLiteral("frmDevices"), QStringLiteral("Search")), QStringLiteral("frmDevices"));

    // A window never stored reads as no entry.
    name = QStringLiteral("frmNever");
    EXPECT_TRUE(Form_GetSettings(ini, name, r, extra, false));
    EXPECT_EQ(r, PlacementRecord{});
    EXPECT_TRUE(extra.isEmpty());
}

TEST(PlacementRecord, FailedWriteIsReported)
{
    QTemporaryDir dir;
    qv::ui::ScopedScriptedPrompter prompts;
    QString name = QStringLiteral("frmOptions");
    Form_SaveSettings(dir.filePath(QStringLiteral("missing/folder/x.ini")), name, rec(0, 1, 1, 1, 1), QString());
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral(" Form_SaveSettings "));
    EXPECT_EQ(prompts.p.calls[0].icon, qv::ui::Icon::Critical);
}

TEST(PlacementFit, StoredPlaceOrCentredOnThePrimaryScreen)
{
    // Desktop: two monitors side by side (28800 x 10800 twips); primary 14400 x 10800.
    const qint32 deskW = 28800, deskH = 10800, primW = 14400, primH = 10800;
    const qint32 designedW = 6000, designedH = 4000;
    struct Case { const char* what; PlacementRecord r; bool resizable; PlacementFit fit; };
    const Case cases[] = {
        {"no entry", rec(0, 0, 0, 0, 0), true, {0, 3400, 4200, 4000, 6000, true}},
        {"stored place and size", rec(0, 500, 5000, 700, 8000), true, {0, 500, 700, 5000, 8000, false}},
        {"left 0 alone is a place", rec(0, 500, 0, 0, 0), true, {0, 500, 0, 4000, 6000, false}},
        {"fixed-size window ignores the size", rec(0, 500, 5000, 700, 8000), false, {0, 500, 700, 4000, 6000, false}},
        {"on the second monitor", rec(0, 500, 5000, 20000, 8000), true, {0, 500, 20000, 5000, 8000, false}},
        {"monitor gone to the right", rec(0, 500, 5000, 28000, 8000), true, {0, 2900, 3200, 5000, 8000, true}},
        {"just inside the right edge", rec(0, 500, 0, 27800, 0), true, {0, 500, 27800, 4000, 6000, false}},
        {"below the desktop", rec(0, 9801, 0, 700, 0), true, {0, 3400, 4200, 4000, 6000, true}},
        {"maximised keeps its normal place", rec(2, 500, 5000, 700, 8000), true, {2, 500, 700, 5000, 8000, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Form_Fit(c.r, designedW, designedH, c.resizable, deskW, deskH, primW, primH), c.fit);
    }
    // The primary screen to the right of a second one: centred on the primary, not on the left one.
    EXPECT_EQ(Form_Fit(rec(0, 0, 0, 0, 0), designedW, designedH, true, deskW, deskH, primW, primH, 14400, 0),
              (PlacementFit{0, 3400, 18600, 4000, 6000, true}));
    EXPECT_EQ(Form_Fit(rec(0, 500, 5000, 28000, 8000), designedW, designedH, true, deskW, deskH, primW, primH, 14400, 600),
              (PlacementFit{0, 3500, 17600, 5000, 8000, true}));
}
