/*
 * Stores a placement record in a temporary INI file, lets Form_Setup apply it to a widget or
 * Form_SaveWindow write it back, and compares the result in twips. A record is one text: a state
 * digit, then five digits each for top, height, left and width, then free extra text. The fixture
 * owns the widget and the INI path, and the widget's object name selects the entry. Geometry
 * checks allow a slack because twips are rounded to whole pixels.
 */
#include "common/placement_widget.h"
#include "platform/ini/profile.h"
#include "platform/ui/twips.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

using namespace qv::common;

namespace {

// Built on the first call and shared by the tests. The argument variables are static too, because
// QApplication keeps referring to argc and argv for as long as it lives.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "common_tests";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

class PlacementWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("QUORVANTISADMIN.INI"));
        owned = std::make_unique<QWidget>();
        // The object name is the link to the entry: store writes PANEL_frmOptions, so a window of
        // another name would not find the record.
        owned->setObjectName(QStringLiteral("frmOptions"));
        owned->resize(400, 300);
    }
    void store(const QString& value)
    {
        ASSERT_TRUE(qv::ini::writeString(ini, QStringLiteral("PANELS"), QStringLiteral("PANEL_frmOptions"), value));
    }
    QTemporaryDir dir;
    QString ini;
    std::unique_ptr<QWidget> owned;   // made after the application exists
    QWidget& window() { return *owned; }
};

// One pixel is at most this many twips at any usual dpi.
constexpr double kSlack = 16;

} // namespace

TEST_F(PlacementWidget, StoredPlaceSizeAndExtraTextAreApplied)
{
    // Reads as normal state, top 1500, height 4500, left 3000, width 7500, extra text "split~1".
    // Height comes before left, unlike the order of a TwipsRect.
    store(QStringLiteral("0" "01500" "04500" "03000" "07500" "split~1"));
    EXPECT_EQ(Form_Setup(&window(), ini, false, 100000, 100000), QStringLiteral("split~1"));
    const qv::ui::TwipsRect r = qv::ui::frameGeometryTwips(&window());
    EXPECT_NEAR(r.top, 1500, kSlack);
    EXPECT_NEAR(r.left, 3000, kSlack);
    EXPECT_NEAR(r.height, 4500, kSlack);
    EXPECT_NEAR(r.width, 7500, kSlack);
    EXPECT_EQ(window().windowState(), Qt::WindowNoState);
}

TEST_F(PlacementWidget, CenterAllPanelsKeepsTheDesignedSizeButReturnsTheExtraText)
{
    store(QStringLiteral("0" "00150" "04500" "00150" "07500" "last message"));
    // Measured before Form_Setup, since the stored 7500 by 4500 must not replace this size.
    const qv::ui::TwipsRect designed = qv::ui::frameGeometryTwips(&window());
    EXPECT_EQ(Form_Setup(&window(), ini, true, 100000, 100000), QStringLiteral("last message"));
    const qv::ui::TwipsRect r = qv::ui::frameGeometryTwips(&window());
    EXPECT_NEAR(r.width, designed.width, kSlack);
    EXPECT_NEAR(r.height, designed.height, kSlack);
    // Centred on the primary screen instead of the stored place.
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(r.left, (qv::ui::pixelsToTwipsX(primary.width()) - r.width) / 2, kSlack);
    EXPECT_NEAR(r.top, (qv::ui::pixelsToTwipsY(primary.height()) - r.height) / 2, kSlack);
}

TEST_F(PlacementWidget, MaximisedWindowReopensMaximisedAndSaveKeepsItsNormalPlace)
{
    store(QStringLiteral("2" "01500" "04500" "03000" "07500"));
    Form_Setup(&window(), ini, false, 100000, 100000);
    EXPECT_TRUE(window().windowState() & Qt::WindowMaximized);

    // Closed while maximised: the stored normal place stays, only the state is written.
    const QString keep = QStringLiteral("kept");
    // The extra text is passed in here, so "kept" is added to a record that had none.
    Form_SaveWindow(&window(), ini, false, &keep);
    EXPECT_EQ(qv::ini::getString(ini, QStringLiteral("PANELS"), QStringLiteral("PANEL_frmOptions")),
              QStringLiteral("2" "01500" "04500" "03000" "07500" "kept"));
}

TEST_F(PlacementWidget, NormalWindowSavesItsPlaceAndKeepsTheStoredExtraText)
{
    store(QStringLiteral("0" "00100" "00100" "00100" "00100" "splitter"));
    window().setWindowState(Qt::WindowNoState);
    // The order is left, top, width, height. The values differ clearly from the stored 100s, so a
    // place that was not saved would fail the checks.
    qv::ui::setFrameGeometryTwips(&window(), qv::ui::TwipsRect{2400, 1200, 6000, 4800});
    // With no extra text passed, the "splitter" already stored has to survive the rewrite.
    Form_SaveWindow(&window(), ini, false);
    PlacementRecord r;
    QString extra;
    QString name = QStringLiteral("frmOptions");
    Form_GetSettings(ini, name, r, extra, false);
    EXPECT_EQ(r.windowState, WindowNormal);
    EXPECT_NEAR(r.left, 2400, kSlack);
    EXPECT_NEAR(r.top, 1200, kSlack);
    EXPECT_NEAR(r.width, 6000, kSlack);
    EXPECT_NEAR(r.height, 4800, kSlack);
    EXPECT_EQ(extra, QStringLiteral("splitter"));
}

TEST_F(PlacementWidget, DesktopIsAtLeastThePrimaryScreen)
{
    EXPECT_GE(GetMetric(80, -1), 1);
    // A metric number that is not known gives back the caller's fallback, here -7.
    EXPECT_EQ(GetMetric(12345, -7), -7);
    EXPECT_GT(ScreenWidthPixels(), 0);
    EXPECT_GE(Form_DesktopWidthTwips(), qv::ui::pixelsToTwipsX(ScreenWidthPixels()) - 1);
    EXPECT_GE(Form_DesktopHeightTwips(), qv::ui::pixelsToTwipsY(ScreenHeightPixels()) - 1);
}
