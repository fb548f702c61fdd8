// The page-element and tile frames of the element dialog as a designer shows them.

#include "admin/core/globals.h"
#include "admin/recognition/graphicframes.h"
#include "admin/recognition/ui/frmscreenrecoelement.h"
#include "admin/widgets/frmcolorpicker.h"
#include "tests/admin_recodialog/layoutfaults.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qv::admin {
namespace {

// Drives one frmScreenRecoElement without a user: showGraphicalFrame selects a frame by number,
// caption and build, the test writes into the public controls, calls the matching click handler
// itself and reads controls and colour fields back. The colour picker is answered by a callback
// that must be installed with setColorPickerDriver before the handler that opens the picker runs.
// The fixture points the global dataPath at a temporary folder for the length of a test. The last
// test goes through the frames once more, shown on screen, and measures their layout.
class GraphicalFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog member is already constructed when SetUp runs, so only what it reads from
        // here on sees the temporary folder.
        savedDataPath = dataPath;
        dataPath = tmp.path();
    }
    void TearDown() override
    {
        // A driver may capture a test's locals by reference, and those are gone by now, so it must
        // not outlive the test.
        setColorPickerDriver({});
        dataPath = savedDataPath;
    }
    QTemporaryDir tmp;
    QString savedDataPath;
    // Declared before the dialog, so the scripted prompter is in place before the dialog is built
    // and until after it is destroyed.
    ui::ScopedScriptedPrompter prompts;
    frmScreenRecoElement d;
};

TEST_F(GraphicalFrames, LinkedListsAndHostAttribute)
{
    d.showGraphicalFrame(6, QStringLiteral("Add Reformatting Copy Block"), 151);
    // The two colour lists are linked both ways: *HOST on the background pulls the foreground to
    // *HOST, and a real foreground colour then moves the background off *HOST to Black.
    d.lbBackColor[2]->setCurrentIndex(kHostColourIndex);
    d.lbBackColor_Click(2);
    EXPECT_EQ(d.lbForeColor[2]->currentText(), QStringLiteral("*HOST"));
    d.lbForeColor[2]->setCurrentIndex(4);
    d.lbForeColor_Click(2);
    EXPECT_EQ(d.lbBackColor[2]->currentText(), QStringLiteral("Black"));
    EXPECT_TRUE(d.ChangesMade);

    d.showGraphicalFrame(7, QStringLiteral("Add Reformatting Input Field"), 151);
    // Bold is ticked first so that the host attribute has something to clear. Unticking host later
    // enables the box again but does not bring the old tick back.
    d.ckAttBold[3]->setChecked(true);
    d.ckAttHost[3]->setChecked(true);
    d.ckAttHost_Click(3);
    EXPECT_FALSE(d.ckAttBold[3]->isChecked());
    EXPECT_FALSE(d.ckAttItalic[3]->isEnabled());
    d.ckAttHost[3]->setChecked(false);
    d.ckAttHost_Click(3);
    EXPECT_TRUE(d.ckAttBold[3]->isEnabled());
    EXPECT_FALSE(d.ckAttBold[3]->isChecked());
}

TEST_F(GraphicalFrames, GhostTextFollowsTheInputLength)
{
    d.showGraphicalFrame(7, QStringLiteral("Add Reformatting Input Field"), 207);
    // Length 0 puts no limit of its own on the ghost text, so all 50 characters stay. Changing the
    // length to 5 cuts the existing text to "ggggg" at once, with no handler called.
    d.txtInputHostLength->setText(QStringLiteral("0"));
    d.ckGUIField->setChecked(true);
    d.ckGUIField_Click();
    EXPECT_FALSE(d.txtGhostText->isHidden());
    EXPECT_FALSE(d.picButtonSample->isHidden());
    d.txtGhostText->setText(QString(50, QLatin1Char('g')));
    EXPECT_EQ(d.txtGhostText->text().size(), 50);
    d.txtInputHostLength->setText(QStringLiteral("5"));
    EXPECT_EQ(d.txtGhostText->text(), QStringLiteral("ggggg"));
    d.ckGUIField->setChecked(false);
    d.ckGUIField_Click();
    EXPECT_TRUE(d.txtGhostText->isHidden());
    EXPECT_EQ(d.lbFieldHeight->currentText(), QStringLiteral("1"));
}

TEST_F(GraphicalFrames, BackgroundImageColourThroughThePicker)
{
    d.showGraphicalFrame(9, QStringLiteral("Add Graphical Background Image"), 151);
    // Setting the text alone refreshes the sample and picks a readable caption colour: black on
    // bright 00FF00, white on dark 000080. A file path is no colour, so the sample falls back to
    // white with a black caption.
    d.txtGUIBGImageFile->setText(QStringLiteral("[rgb 00FF00]"));
    EXPECT_EQ(d.buttonCaptionColor, QStringLiteral("000000"));
    EXPECT_EQ(d.picButtonSample->pixmap().toImage().pixelColor(1, 1), QColor(0, 255, 0));
    // The picker must open on the colour now in the text box, hence green 255 and red 0. If it
    // never opened these checks would not run, but the text expected after the click would then
    // fail.
    setColorPickerDriver([](frmColorPicker& p) {
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Background Color Picker"));
        EXPECT_EQ(p.Adjust_G->value(), 255);
        EXPECT_EQ(p.Adjust_R->value(), 0);
        p.setRGBValue(QStringLiteral("000080"));
        p.cmdOK->click();
    });
    d.picButtonSample_Click();
    EXPECT_EQ(d.txtGUIBGImageFile->text(), QStringLiteral("[rgb 000080]"));
    EXPECT_EQ(d.buttonCaptionColor, QStringLiteral("FFFFFF"));
    d.txtGUIBGImageFile->setText(QStringLiteral("/images/bg.png"));
    EXPECT_EQ(d.buttonCaptionColor, QStringLiteral("000000"));
    EXPECT_EQ(d.picButtonSample->pixmap().toImage().pixelColor(1, 1), QColor(Qt::white));
}

TEST_F(GraphicalFrames, ButtonColoursDefaultsAndTheBuild150Shortcut)
{
    d.showGraphicalFrame(12, QStringLiteral("Add Tile Button"), 207);
    // Both values are moved off their defaults first, otherwise the restore could do nothing and
    // still pass.
    d.buttonBackgroundColor = QStringLiteral("123456");
    d.buttonCaptionAlignment = QStringLiteral("F");
    d.popRestoreDefaults_Click();
    EXPECT_EQ(d.buttonBackgroundColor, QStringLiteral("888888"));
    EXPECT_EQ(d.buttonCaptionColor, QStringLiteral("FFFFFF"));
    EXPECT_EQ(d.buttonBorderColor, QStringLiteral("FFFFFF"));
    EXPECT_EQ(d.buttonCaptionAlignment, QStringLiteral("C"));
    // A cancelled pick changes no colour.
    setColorPickerDriver([](frmColorPicker& p) { p.cmdCancel->click(); });
    d.colourCommand(QStringLiteral("Border"));
    EXPECT_EQ(d.buttonBorderColor, QStringLiteral("FFFFFF"));

    QString caption;
    setColorPickerDriver([&](frmColorPicker& p) {
        caption = p.windowTitle();
        p.setRGBValue(QStringLiteral("FF0000"));
        p.cmdOK->click();
    });
    // At build 150 a click on the sample leads straight to the background colour, which the
    // recorded picker title proves.
    d.showGraphicalFrame(11, QStringLiteral("Add Graphical Button"), 150);
    d.picButtonSample_Click();
    EXPECT_EQ(caption, QStringLiteral("Background Color Picker"));
    EXPECT_EQ(d.buttonBackgroundColor, QStringLiteral("FF0000"));
    d.alignmentCommand(QStringLiteral("F"));   // fill is for tile buttons only
    EXPECT_EQ(d.buttonCaptionAlignment, QStringLiteral("C"));
}

TEST_F(GraphicalFrames, EveryFrameHoldsItsControlsAtTheSmallestSize)
{
    // Frame 10 is listed twice because its caption decides between label and image.
    const std::pair<int, const char*> frames[] = {
        {4, "Add Reformatting Constant"}, {5, "Add Reformatting Variable"}, {6, "Add Reformatting Copy Block"},
        {7, "Add Reformatting Input Field"}, {9, "Add Graphical Background Image"}, {10, "Add Graphical Label"},
        {10, "Add Graphical Image"}, {11, "Add Graphical Button"}, {12, "Add Tile Button"},
    };
    d.ckGUIField->setChecked(true);   // the input field's optional rows
    for (const auto& [frame, caption] : frames) {
        d.showGraphicalFrame(frame, QString::fromLatin1(caption), 207);
        d.show();
        // Qt holds a window to its minimum size, so asking for 1 by 1 gives the smallest allowed
        // layout. The dialog must be shown and its events processed first, because layoutFaults
        // skips hidden controls and reads final positions.
        d.resize(1, 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(test::layoutFaults(d).join(QStringLiteral("; ")), QString()) << caption;
        d.hide();
    }
}

} // namespace
} // namespace qv::admin
