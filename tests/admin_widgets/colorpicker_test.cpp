// The colour picker as its callers and users meet it: preset, typed components, bases, Use Last,
// and what is remembered between uses (offscreen, boxes answered through the prompt seam).

#include "admin/core/globals.h"
#include "admin/widgets/frmcolorpicker.h"
#include "platform/ui/prompt.h"
#include "tests/support/application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Runs ColorPicker_Pick from the call to the returned text, with a driver callback acting as the
// user at the open window. Each test hands pick() an action that works the widgets and returns
// true for OK or false for Cancel; the result is six hex digits or nullopt. The fixture points the
// global dataPath at a temporary directory, so several uses within one test share it while
// different tests do not. The environment registered here is set up before the first test, since
// widgets need a QApplication.
const auto* g_env = qv::test::addApplicationEnvironment<QApplication>("admin_widgets_test");

class ColorPicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        savedDataPath = dataPath;
        dataPath = tmp.path();
    }
    void TearDown() override
    {
        // The driver is global and refers to the action of a finished pick() call, so it must not
        // outlive the test.
        setColorPickerDriver({});
        dataPath = savedDataPath;
    }
    // One use of the picker: the driver acts, then OK or Cancel as it says.
    std::optional<QString> pick(const QString& initial, const std::function<bool(frmColorPicker&)>& act)
    {
        // Captures act by reference, which is valid because the picker runs the driver before
        // ColorPicker_Pick returns.
        setColorPickerDriver([&](frmColorPicker& p) {
            if (act(p))
                p.cmdOK->click();
            else
                p.cmdCancel->click();
        });
        return ColorPicker_Pick(QStringLiteral("Background Color Picker"), initial);
    }
    static void type(QLineEdit* box, const char* keys)
    {
        // With the old text selected, the first accepted key replaces it instead of adding to it.
        box->selectAll();
        // Sends the keys one by one, so the key filter and the range check act on each of them,
        // unlike setText.
        QTest::keyClicks(box, QString::fromLatin1(keys));
    }

    QTemporaryDir tmp;
    QString savedDataPath;
    qv::ui::ScopedScriptedPrompter prompts;
};

} // namespace

TEST_F(ColorPicker, PresetShowsComponentsAndReturnsUpperCase)
{
    const auto chosen = pick(QStringLiteral("0a00ff"), [](frmColorPicker& p) {
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Background Color Picker"));
        EXPECT_EQ(p.R_Value->text(), QStringLiteral("10"));
        EXPECT_EQ(p.G_Value->text(), QStringLiteral("0"));
        EXPECT_EQ(p.B_Value->text(), QStringLiteral("255"));
        EXPECT_EQ(p.Adjust_R->value(), 10);
        // Red sits in the lowest byte and blue in the third: 0x0A, 0x00 and 0xFF pack to 0xFF000A.
        EXPECT_EQ(p.Selected_Col, 0xFF000Au);
        return true;
    });
    EXPECT_EQ(chosen, QStringLiteral("0A00FF"));
}

TEST_F(ColorPicker, BadPresetLeavesWhite)
{
    // One text is shorter and one longer than six characters; neither is read in part, so OK
    // returns the white the picker starts with.
    for (const char* preset : {"ABC", "0A00FF0"}) {
        const auto chosen = pick(QString::fromLatin1(preset), [](frmColorPicker&) { return true; });
        EXPECT_EQ(chosen, QStringLiteral("FFFFFF")) << preset;
    }
}

TEST_F(ColorPicker, TypedComponentsAreFilteredAndRangeChecked)
{
    const auto chosen = pick(QStringLiteral("000000"), [&](frmColorPicker& p) {
        // The third key makes 300, which is above 255: a box appears and the text is cut back to
        // 30, which the component and the slider then follow.
        type(p.R_Value, "300");
        EXPECT_EQ(p.R_Value->text(), QStringLiteral("30"));
        EXPECT_EQ(p.Selected_R, 30);
        EXPECT_EQ(p.Adjust_R->value(), 30);
        type(p.G_Value, "7A");   // A dropped in decimal
        EXPECT_EQ(p.G_Value->text(), QStringLiteral("7"));
        // Switching to hex rewrites the shown numbers without changing the colour: 30 becomes 1E.
        p.optBase[1]->click();
        EXPECT_EQ(p.R_Value->text(), QStringLiteral("1E"));
        // The a is taken as A, G and z are dropped, and 1 is kept.
        type(p.B_Value, "aGz1");
        EXPECT_EQ(p.B_Value->text(), QStringLiteral("A1"));
        // The slider drives the text as well, in the current base: 200 shows as C8 and replaces
        // the 7 typed earlier.
        p.Adjust_G->setValue(200);
        EXPECT_EQ(p.G_Value->text(), QStringLiteral("C8"));
        return true;
    });
    EXPECT_EQ(chosen, QStringLiteral("1EC8A1"));
    const auto boxes = prompts.p.callsOf(QStringLiteral("message"));
    // Just the 300 caused a box; dropped keys are silent.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Invalid value. Range must be within (0-255)."));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Can't Set Red"));
    EXPECT_EQ(boxes[0].icon, qv::ui::Icon::None);
}

TEST_F(ColorPicker, PastedHexAboveFFIsRefused)
{
    pick(QStringLiteral("000000"), [&](frmColorPicker& p) {
        p.optBase[1]->click();
        // setText goes past the key filter as a paste does, so the range check has to catch it:
        // 0x1FF is 511, and the cut leaves 1F.
        p.B_Value->setText(QStringLiteral("1FF"));
        EXPECT_EQ(p.B_Value->text(), QStringLiteral("1F"));
        EXPECT_EQ(p.Selected_B, 0x1F);
        return false;
    });
    const auto boxes = prompts.p.callsOf(QStringLiteral("message"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Invalid value. Range must be within (0-FF)."));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Can't Set Blue"));
}

TEST_F(ColorPicker, OnlyAnAcceptedColourIsOfferedAsLastWithItsBase)
{
    EXPECT_EQ(pick(QStringLiteral("112233"), [](frmColorPicker& p) {
                  p.optBase[1]->click();
                  return true;
              }),
              QStringLiteral("112233"));
    EXPECT_EQ(pick(QStringLiteral("445566"), [](frmColorPicker&) { return false; }), std::nullopt);
    // Cancelled with the close box: also never remembered.
    EXPECT_EQ(pick(QStringLiteral("778899"), [](frmColorPicker& p) {
                  // Sends the close event itself, which must set Cancel before the driver goes on
                  // to press the Cancel button.
                  QCloseEvent e;
                  QCoreApplication::sendEvent(&p, &e);
                  EXPECT_TRUE(p.Cancel);
                  return false;
              }),
              std::nullopt);
    const auto chosen = pick(QStringLiteral("000000"), [](frmColorPicker& p) {
        EXPECT_TRUE(p.optBase[1]->isChecked());   // kept as "112233False"
        // The remembered colour does not override the preset; it comes in when Use Last is
        // pressed.
        EXPECT_EQ(p.R_Value->text(), QStringLiteral("0"));
        p.cmdUseLast->click();
        // Shown in hex because the base was remembered too; in decimal this would read 34.
        EXPECT_EQ(p.G_Value->text(), QStringLiteral("22"));
        return true;
    });
    EXPECT_EQ(chosen, QStringLiteral("112233"));
}

TEST_F(ColorPicker, PalettePixelAndSimplifiedLayout)
{
    pick(QStringLiteral("000000"), [](frmColorPicker& p) {
        const QImage square = p.Col_Palette[1]->pixmap().toImage();
        // The expected colour is read from the palette's own picture, so the test does not depend
        // on how the palette is painted.
        const QColor c = square.pixelColor(20, 5);
        QTest::mousePress(p.Col_Palette[1], Qt::LeftButton, {}, QPoint(20, 5));
        EXPECT_EQ(p.getRGBValue(), QStringLiteral("%1%2%3")
                                       .arg(c.red(), 2, 16, QLatin1Char('0'))
                                       .arg(c.green(), 2, 16, QLatin1Char('0'))
                                       .arg(c.blue(), 2, 16, QLatin1Char('0'))
                                       .toUpper());
        // The preset is black, so this rules out a press that changed nothing on a pixel that
        // happened to be black.
        EXPECT_NE(p.getRGBValue(), QStringLiteral("000000"));
        const int full = p.width();
        p.Simplified_UI->click();
        EXPECT_EQ(p.Simplified_UI->text(), QStringLiteral(">"));
        // isHidden reads the widget's own hide flag, so it does not depend on whether the window
        // is on screen.
        EXPECT_TRUE(p.Col_Palette[1]->isHidden());
        EXPECT_LT(p.width(), full);
        p.Simplified_UI->click();
        EXPECT_EQ(p.width(), full);
        EXPECT_FALSE(p.Col_Palette[1]->isHidden());
        return false;
    });
}
