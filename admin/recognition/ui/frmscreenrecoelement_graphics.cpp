// The element dialog's frames of page elements and tile buttons: their controls, the linked
// colour lists, the "*HOST" attribute, the graphical input field, the colour sample with its
// pop-up menu of colours and alignments, and the image alignment pictures.

#include "admin/recognition/ui/frmscreenrecoelement.h"

#include "admin/core/designerlink.h"
#include "admin/recognition/graphicframes.h"
#include "admin/widgets/frmcolorpicker.h"
#include "platform/ui/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace qv::admin {

namespace {

// Lays out label / control pairs in rows of the given number of pairs.
class FrameGrid {
public:
    // A pair takes two grid columns, one for the label and one for the control, so two pairs per
    // row give a grid four columns wide. The layout and the controls belong to the frame and live
    // on when this helper goes out of scope.
    FrameGrid(QGroupBox* frame, int pairsPerRow) : frame_(frame), grid_(new QGridLayout(frame)), perRow_(pairsPerRow) {}
    // span counts pairs, not grid columns. In a frame with two pairs per row, an edit of span 2
    // fills a whole row: its label sits in column 0 and the box covers columns 1 to 3.
    QLineEdit* edit(const char* label, const char* name, int maxLength, int span = 1)
    {
        auto* e = new QLineEdit(frame_);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        add(label, e, span);
        return e;
    }
    QComboBox* list(const char* label, const char* name, const QStringList& items, int span = 1)
    {
        auto* c = new QComboBox(frame_);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        add(label, c, span);
        return c;
    }
    QCheckBox* check(const char* text, const char* name, int span = 1)
    {
        auto* c = new QCheckBox(QString::fromLatin1(text), frame_);
        c->setObjectName(QString::fromLatin1(name));
        add(nullptr, c, span);
        return c;
    }
    // Label made by the latest add, for callers that must hide or rename it later. Read it right
    // after the call, before the next control replaces it; it is null after a control without a
    // label.
    QLabel* lastLabel = nullptr;
    // Places a control at the current pair and moves on by span. After a full row column_ equals
    // perRow_, and the wrap happens at the next add. With two pairs per row, a span of 2 asked for
    // at column 1 gives 1 + 2 > 2, so it starts the next row and leaves the rest of the present
    // one empty.
    void add(const char* label, QWidget* w, int span)
    {
        if (column_ + span > perRow_) {
            ++row_;
            column_ = 0;
        }
        lastLabel = label ? new QLabel(QString::fromLatin1(label), frame_) : nullptr;
        if (lastLabel)
            grid_->addWidget(lastLabel, row_, column_ * 2);
        // A span of 1 covers 1 * 2 - 1 = 1 grid column; a span of 2 covers 3, taking in the next
        // pair's label column as well as its control.
        grid_->addWidget(w, row_, column_ * 2 + 1, 1, span * 2 - 1);
        column_ += span;
    }
    // Does nothing on a row without a control, so calling it twice leaves no blank line. The
    // attributes helper relies on this when it calls it both before and after its check boxes.
    void newRow()
    {
        if (column_ > 0) {
            ++row_;
            column_ = 0;
        }
    }

private:
    QGroupBox* frame_;
    QGridLayout* grid_;
    int perRow_;
    int row_ = 0;
    int column_ = 0;
};

// Index 2 with "ckAttBold" gives "ckAttBold2". Controls kept in arrays get their object names this
// way.
QString indexedName(const char* base, int index)
{
    return QStringLiteral("%1%2").arg(QLatin1String(base)).arg(index);
}

} // namespace

// Needs the frames in frElement and the dialog's layout to exist. Indexes 0 to 3 of the colour and
// attribute arrays belong to frames 4 to 7, index 4 of the colour arrays to frame 10. Check boxes,
// radio buttons and lists report through clicked and activated, which only the user sets off, so
// setting them from code does not count as a change; textChanged, used for the edits, fires on
// setText too.
void frmScreenRecoElement::buildGraphicalFrames()
{
    const auto flag = [this] { changed(); };
    // The names passed to check are empty because the real ones need the index and are set
    // afterwards. The connected lambda takes i by value: it runs long after this call, when a
    // reference to the parameter would dangle.
    const auto attributes = [&](FrameGrid& g, int i, bool withHost, bool shortNames) {
        g.newRow();
        if (withHost) {
            ckAttHost[i] = g.check("*HOST", "");
            ckAttHost[i]->setObjectName(indexedName("ckAttHost", i));
            connect(ckAttHost[i], &QCheckBox::clicked, this, [this, i] { ckAttHost_Click(i); });
        }
        ckAttBold[i] = g.check("Bold", "");
        ckAttUnderline[i] = g.check(shortNames ? "Uline" : "Underline", "");
        ckAttBlink[i] = g.check(shortNames ? "Blink" : "Blinking", "");
        ckAttItalic[i] = g.check("Italic", "");
        ckAttBold[i]->setObjectName(indexedName("ckAttBold", i));
        ckAttUnderline[i]->setObjectName(indexedName("ckAttUnderline", i));
        ckAttBlink[i]->setObjectName(indexedName("ckAttBlink", i));
        ckAttItalic[i]->setObjectName(indexedName("ckAttItalic", i));
        for (QCheckBox* c : {ckAttBold[i], ckAttUnderline[i], ckAttBlink[i], ckAttItalic[i]})
            connect(c, &QCheckBox::clicked, this, flag);
        g.newRow();
    };
    // withHost is true for indexes 2 and 3, the same two whose lists lbForeColor_Click and
    // lbBackColor_Click keep linked by index. A change to the entries of one pair has to keep the
    // two lists matching.
    const auto colours = [&](FrameGrid& g, int i, bool withHost) {
        lbForeColor[i] = g.list("Forecolor:", "", GraphicFrames_HostColours(withHost));
        lbBackColor[i] = g.list("Backcolor:", "", GraphicFrames_HostColours(withHost));
        lbForeColor[i]->setObjectName(indexedName("lbForeColor", i));
        lbBackColor[i]->setObjectName(indexedName("lbBackColor", i));
        connect(lbForeColor[i], &QComboBox::activated, this, [this, i] { lbForeColor_Click(i); });
        connect(lbBackColor[i], &QComboBox::activated, this, [this, i] { lbBackColor_Click(i); });
    };

    {   // Frame 4.
        FrameGrid g(frElement[4], 2);
        txtConstantRow = g.edit("Row:", "txtConstantRow", 2);
        txtConstantCol = g.edit("Column:", "txtConstantCol", 3);
        txtConstantValue = g.edit("Text:", "txtConstantValue", 100, 2);
        colours(g, 0, false);
        attributes(g, 0, false, false);
        txtConstantTapScript = g.edit("Tap Script:", "txtConstantTapScript", 100, 2);
    }
    {   // Frame 5.
        FrameGrid g(frElement[5], 2);
        txtReformatVariableRow = g.edit("Row:", "txtReformatVariableRow", 2);
        txtReformatVariableCol = g.edit("Column:", "txtReformatVariableCol", 3);
        lbReformatVariable = g.list("Variable:", "lbReformatVariable", {}, 2);
        connect(lbReformatVariable, &QComboBox::activated, this, flag);
        colours(g, 1, false);
        attributes(g, 1, false, false);
        txtVariableTapScript = g.edit("Tap Script:", "txtVariableTapScript", 100, 2);
    }
    {   // Frame 6.
        FrameGrid g(frElement[6], 2);
        txtCopyRow = g.edit("Row:", "txtCopyRow", 2);
        txtCopyCol = g.edit("Column:", "txtCopyCol", 3);
        txtCopyHeight = g.edit("Height:", "txtCopyHeight", 2);
        txtCopyWidth = g.edit("Width:", "txtCopyWidth", 3);
        txtCopyHostRow = g.edit("Host Row:", "txtCopyHostRow", 2);
        txtCopyHostCol = g.edit("Host Col:", "txtCopyHostCol", 3);
        colours(g, 2, true);
        attributes(g, 2, true, true);
        txtCopyTapScript = g.edit("Tap Script:", "txtCopyTapScript", 100, 2);
        ckApplyTapSpots = g.check("Apply Velmora Tap Spot Collection to this Copy Block", "ckApplyTapSpots", 2);
        connect(ckApplyTapSpots, &QCheckBox::clicked, this, flag);
    }
    {   // Frame 7.
        FrameGrid g(frElement[7], 2);
        txtInputRow = g.edit("Row:", "txtInputRow", 2);
        txtInputCol = g.edit("Column:", "txtInputCol", 3);
        txtInputHostRow = g.edit("Host Row:", "txtInputHostRow", 2);
        txtInputHostCol = g.edit("Host Col:", "txtInputHostCol", 3);
        // The user can see these two values but not type in them; setText from code still works.
        for (QLineEdit* e : {txtInputHostRow, txtInputHostCol}) {
            e->setReadOnly(true);
            e->setEnabled(false);
        }
        txtInputHostLength = g.edit("Input Length:", "txtInputHostLength", 5);
        lbInputAllowed = g.list("Type:", "lbInputAllowed",
                                {QStringLiteral("*ALL"), QStringLiteral("*KEY"), QStringLiteral("*SCAN"),
                                 QStringLiteral("*VOICE")});
        connect(lbInputAllowed, &QComboBox::activated, this, flag);
        colours(g, 3, true);
        attributes(g, 3, true, true);
        ckGUIField = g.check("Graphical Field", "ckGUIField");
        ckInputAutoEnter = g.check("Auto-Enter", "ckInputAutoEnter");
        connect(ckInputAutoEnter, &QCheckBox::clicked, this, flag);
        lbFieldHeight = g.list("Height:", "lbFieldHeight", {});
        lblFieldHeight = g.lastLabel;
        // Heights 1 to 9 sit at indexes 0 to 8, so index 0 means height 1. ckGUIField_Click goes
        // back to that entry when the box is unchecked.
        for (int i = 1; i <= 9; ++i)
            lbFieldHeight->addItem(QString::number(i));
        lbFieldHeight->setCurrentIndex(0);
        connect(lbFieldHeight, &QComboBox::activated, this, flag);
        txtGhostText = g.edit("Ghost Text:", "txtGhostText", 50);
        lblGhostText = g.lastLabel;
        connect(ckGUIField, &QCheckBox::clicked, this, [this] { ckGUIField_Click(); });
        // The ghost text's limit depends on this length, so the text is cut to fit before the
        // change is reported. The general loop below skips this box, or changed() would run twice
        // for one keystroke.
        connect(txtInputHostLength, &QLineEdit::textChanged, this, [this] {
            applyGhostLimit();
            changed();
        });
    }
    {   // Frame 9.
        FrameGrid g(frElement[9], 2);
        txtGUIBGImageFile = g.edit("Image File Name/URL:", "txtGUIBGImageFile", 32767, 2);
        txtGUIBGImageFile->setToolTip(QStringLiteral("Enter the path, URL or [rgb ######] value for the background image"));
        // On frame 9 the sample shows the colour written in this text, so it is redrawn as the
        // text changes. This box too has its own connection and is skipped by the general loop.
        connect(txtGUIBGImageFile, &QLineEdit::textChanged, this, [this] {
            drawSample();
            changed();
        });
        ckGUIBGPersistent = g.check("Persistent Background?", "ckGUIBGPersistent");
        connect(ckGUIBGPersistent, &QCheckBox::clicked, this, flag);
        lbGUIBGStyle = g.list("Background Style:", "lbGUIBGStyle",
                              {QStringLiteral("Center"), QStringLiteral("Stretch"), QStringLiteral("Tiled")});
        connect(lbGUIBGStyle, &QComboBox::activated, this, flag);
        txtGUIBGImageOpacity = g.edit("  Opacity%:", "txtGUIBGImageOpacity", 3);
    }
    {   // Frame 10.
        FrameGrid g(frElement[10], 2);
        txtGUIRow = g.edit("Row:", "txtGUIRow", 2);
        txtGUICol = g.edit("Column:", "txtGUICol", 3);
        txtGUIHeight = g.edit("Height:", "txtGUIHeight", 2);
        txtGUIWidth = g.edit("Width:", "txtGUIWidth", 3);
        // Index 4 has fixed colour names instead of the list from GraphicFrames_HostColours. Its
        // labels are kept because showGraphicalFrame hides one and renames the other for an image.
        lbForeColor[4] = g.list("Forecolor:", "lbForeColor4",
                                {QStringLiteral("Black"), QStringLiteral("Blue"), QStringLiteral("Cyan"), QStringLiteral("Gray"),
                                 QStringLiteral("Green"), QStringLiteral("Red"), QStringLiteral("Yellow"),
                                 QStringLiteral("White")});
        lblForeColor4_ = g.lastLabel;
        lbBackColor[4] = g.list("Backcolor:", "lbBackColor4",
                                {QStringLiteral("Transparent"), QStringLiteral("Black"), QStringLiteral("Blue"),
                                 QStringLiteral("Cyan"), QStringLiteral("Gray"), QStringLiteral("Green"), QStringLiteral("Red"),
                                 QStringLiteral("Yellow"), QStringLiteral("White")});
        lblBackColor4_ = g.lastLabel;
        connect(lbForeColor[4], &QComboBox::activated, this, [this] { lbForeColor_Click(4); });
        connect(lbBackColor[4], &QComboBox::activated, this, flag);
        g.newRow();
        static const char* const kStyles[] = {"Plain Text", "Bold Text", "Italic Text"};
        // Radio buttons with the same parent exclude one another, so as children of the frame
        // these three form one choice. With two to a row, the third starts a new line.
        for (int i = 0; i < 3; ++i) {
            optGUILabelStyle[i] = new QRadioButton(QString::fromLatin1(kStyles[i]), frElement[10]);
            optGUILabelStyle[i]->setObjectName(indexedName("optGUILabelStyle", i));
            g.add(nullptr, optGUILabelStyle[i], 1);
            connect(optGUILabelStyle[i], &QRadioButton::clicked, this, flag);
        }
        g.newRow();
        // The alignment buttons get a parent of their own. As direct children of the frame they
        // would join the exclusive group of the style buttons, and picking an alignment would
        // clear the style.
        auto* alignGroup = new QWidget(frElement[10]);
        auto* alignRow = new QHBoxLayout(alignGroup);
        alignRow->setContentsMargins(0, 0, 0, 0);
        // Indexes 1 and 3 get no button here, so kAligns has empty entries there and
        // showGraphicalFrame names 0, 2 and 4 one by one instead of looping over the array.
        for (int i : {0, 2, 4}) {
            static const char* const kAligns[] = {"Center Align", "", "Left Align", "", "Right Align"};
            optGUILabelAlign[i] = new QRadioButton(QString::fromLatin1(kAligns[i]), alignGroup);
            optGUILabelAlign[i]->setObjectName(indexedName("optGUILabelAlign", i));
            alignRow->addWidget(optGUILabelAlign[i]);
            connect(optGUILabelAlign[i], &QRadioButton::clicked, this, flag);
        }
        g.add(nullptr, alignGroup, 2);
        txtGUILabelCaption = g.edit("Label Text:", "txtGUILabelCaption", 32767, 2);
        lblGUILabelCaption = g.lastLabel;
        txtGUITapScript = g.edit("Tap Script:", "txtGUITapScript", 32767, 2);
        txtGUIImageOpacity = g.edit("Opacity%:", "txtGUIImageOpacity", 3);
        lblGUIImageOpacity_ = g.lastLabel;
        pbAlignHorizontal = new QLabel(frElement[10]);
        pbAlignVertical = new QLabel(frElement[10]);
        pbAlignHorizontal->setObjectName(QStringLiteral("pbAlignHorizontal"));
        pbAlignVertical->setObjectName(QStringLiteral("pbAlignVertical"));
        for (QLabel* p : {pbAlignHorizontal, pbAlignVertical}) {
            // A twip is 1/1440 inch, so at 96 dots per inch 1800 by 600 twips come to 120 by 40
            // pixels. The size is fixed before the first drawing because drawAlignment makes its
            // pixmap from it.
            p->setFixedSize(ui::twipsToPixelsX(1800, this), ui::twipsToPixelsY(600, this));
            p->setCursor(Qt::PointingHandCursor);
            // QLabel has no clicked signal; filtering its events lets the dialog notice the mouse
            // here.
            p->installEventFilter(this);
        }
        g.newRow();
        g.add(nullptr, pbAlignHorizontal, 1);
        g.add(nullptr, pbAlignVertical, 1);
    }
    {   // Frame 11.
        FrameGrid g(frElement[11], 2);
        txtButtonRow = g.edit("Row:", "txtButtonRow", 2);
        txtButtonCol = g.edit("Column:", "txtButtonCol", 3);
        txtButtonHeight = g.edit("Height:", "txtButtonHeight", 2);
        txtButtonWidth = g.edit("Width:", "txtButtonWidth", 3);
        txtButtonCaption = g.edit("Caption:", "txtButtonCaption", 32767, 2);
        txtButtonRegex = g.edit("Regex:", "txtButtonRegex", 32767, 2);
        txtButtonRegex->setToolTip(
            QStringLiteral("Enter the Regular Expression to use when matching text at the Host Row and Column"));
        txtButtonHostRow = g.edit("Host Row:", "txtButtonHostRow", 2);
        txtButtonHostCol = g.edit("Host Col:", "txtButtonHostCol", 3);
        txtButtonScript = g.edit("Script:", "txtButtonScript", 32767, 2);
    }
    {   // Frame 12.
        FrameGrid g(frElement[12], 2);
        txtTileButtonRow = g.edit("Row:", "txtTileButtonRow", 2);
        txtTileButtonCol = g.edit("Column:", "txtTileButtonCol", 3);
        txtTileButtonHeight = g.edit("Height:", "txtTileButtonHeight", 2);
        txtTileButtonWidth = g.edit("Width:", "txtTileButtonWidth", 3);
        txtTileButtonCaption = g.edit("Caption:", "txtTileButtonCaption", 32767, 2);
        txtTileButtonScript = g.edit("Script:", "txtTileButtonScript", 32767, 2);
        txtTileButtonTransparency = g.edit("Transparency:", "txtTileButtonTransparency", 3);
        txtTileButtonTransparency->setToolTip(
            QStringLiteral("Enter the Transparency value of the Tile button (0 = opaque, 100 = transparent)"));
        ckTileButtonKeyboard = g.check("Keyboard Button", "ckTileButtonKeyboard");
        ckTileButtonKeyboard->setToolTip(QStringLiteral("Check this to have the Tile Button process 'Pressed Transparency'"));
        ckTileButtonBrioMenu = g.check("Show in BrioMenu", "ckTileButtonBrioMenu");
        for (QCheckBox* c : {ckTileButtonKeyboard, ckTileButtonBrioMenu})
            connect(c, &QCheckBox::clicked, this, flag);
    }
    // Runs after the frames are filled, as findChildren sees just what exists by then. The length
    // test reads the limits set above: txtGhostText still has 50 at this point, since
    // applyGhostLimit has not shortened it yet.
    for (int frame : {4, 5, 6, 7, 9, 10, 11, 12}) {
        for (QLineEdit* e : frElement[frame]->findChildren<QLineEdit*>()) {
            if (e != txtInputHostLength && e != txtGUIBGImageFile)
                connect(e, &QLineEdit::textChanged, this, flag);
            // Position, size, length and transparency boxes select their text on entry.
            if (e->maxLength() <= 5)
                e->installEventFilter(this);
        }
    }

    // One label serves frames 7, 9, 10, 11 and 12, and showGraphicalFrame decides when it appears.
    // It starts hidden, and drawSample returns at once while it is.
    picButtonSample = new QLabel(this);
    picButtonSample->setObjectName(QStringLiteral("picButtonSample"));
    picButtonSample->setToolTip(QStringLiteral("Click to choose attributes"));
    picButtonSample->setCursor(Qt::PointingHandCursor);
    picButtonSample->setFixedSize(ui::twipsToPixelsX(1500, this), ui::twipsToPixelsY(500, this));
    picButtonSample->installEventFilter(this);
    picButtonSample->hide();
    cmdFonts = new QPushButton(QStringLiteral("Fonts"), this);
    cmdFonts->setObjectName(QStringLiteral("cmdFonts"));
    cmdFonts->hide();
    connect(cmdFonts, &QPushButton::clicked, this, &frmScreenRecoElement::cmdFonts_Click);
    auto* sampleRow = new QHBoxLayout();
    sampleRow->addWidget(picButtonSample);
    sampleRow->addWidget(cmdFonts);
    sampleRow->addStretch(1);
    // The cast takes for granted that the dialog already has a layout and that it is a
    // QVBoxLayout; with none, or another kind, the call is undefined.
    static_cast<QVBoxLayout*>(layout())->addLayout(sampleRow);

    // The frames share this one menu, so the code that opens it must first set the texts,
    // visibility and check marks that differ between them. popAlignment is a submenu here and is
    // also opened alone by pbAlign_Click.
    popColors = new QMenu(this);
    popColors->setObjectName(QStringLiteral("popColors"));
    popBackColor = popColors->addAction(QStringLiteral("&Background Color"));
    popCaptionColor = popColors->addAction(QStringLiteral("&Caption Color"));
    popBorderColor = popColors->addAction(QStringLiteral("B&order Color"));
    popAlignment = popColors->addMenu(QStringLiteral("&Alignment"));
    popAlignFill = popAlignment->addAction(QStringLiteral("&Fill"));
    popAlignCenter = popAlignment->addAction(QStringLiteral("&Center"));
    popAlignLeft = popAlignment->addAction(QStringLiteral("&Left"));
    popAlignRight = popAlignment->addAction(QStringLiteral("&Right"));
    popRestoreDefaults = popColors->addAction(QStringLiteral("&Restore Defaults"));
    // A checkable action flips its own mark when triggered, so the marks are no record of the
    // choice. They are set again from the stored alignment before the alignment entries are
    // offered.
    for (QAction* a : {popAlignFill, popAlignCenter, popAlignLeft, popAlignRight})
        a->setCheckable(true);
    popAlignFill->setVisible(false);
    connect(popBackColor, &QAction::triggered, this, [this] { colourCommand(QStringLiteral("Background")); });
    connect(popCaptionColor, &QAction::triggered, this, [this] { colourCommand(QStringLiteral("Caption")); });
    connect(popBorderColor, &QAction::triggered, this, [this] { colourCommand(QStringLiteral("Border")); });
    connect(popAlignFill, &QAction::triggered, this, [this] { alignmentCommand(QStringLiteral("F")); });
    connect(popAlignCenter, &QAction::triggered, this, [this] { alignmentCommand(QStringLiteral("C")); });
    connect(popAlignLeft, &QAction::triggered, this, [this] { alignmentCommand(QStringLiteral("L")); });
    connect(popAlignRight, &QAction::triggered, this, [this] { alignmentCommand(QStringLiteral("R")); });
    connect(popRestoreDefaults, &QAction::triggered, this, &frmScreenRecoElement::popRestoreDefaults_Click);
}

// isVisibleTo asks whether the frame would show once the dialog does, so the answer is also right
// before the dialog is on screen. The first match is enough because showGraphicalFrame leaves a
// single frame shown. With all 13 hidden the result is -1, which matches none of the frame numbers
// the callers test.
int frmScreenRecoElement::shownFrame() const
{
    for (int i = 0; i < 13; ++i) {
        if (frElement[i]->isVisibleTo(this))
            return i;
    }
    return -1;
}

// Switches to one frame and derives what depends on the server build. The caption also steers the
// logic: on frame 10 the word Image selects the image variant, and picButtonSample_Click and
// drawSample later look for Label in the window title. Check boxes, colours and alignments should
// be set before the call, since visibility and pictures are worked out from them here.
void frmScreenRecoElement::showGraphicalFrame(int frame, const QString& caption, int serverBuild)
{
    graphicalBuild_ = serverBuild;
    form_.serverBuild = serverBuild;
    for (QGroupBox* f : frElement)
        f->hide();
    frElement[frame]->show();
    setWindowTitle(caption);
    for (QWidget* w : {static_cast<QWidget*>(lblHostCursorRow), static_cast<QWidget*>(txtHostCursorRow),
                       static_cast<QWidget*>(lblHostCursorCol), static_cast<QWidget*>(txtHostCursorCol),
                       static_cast<QWidget*>(lblVariable), static_cast<QWidget*>(cmbVariable)})
        w->hide();
    const bool image = frame == 10 && caption.contains(QLatin1String("Image"));
    if (frame == 10) {
        frElement[10]->setTitle(image ? QStringLiteral("Graphical Image") : QStringLiteral("Graphical Label"));
        lblGUILabelCaption->setText(image ? QStringLiteral("Image File:") : QStringLiteral("Label Text:"));
        // An image needs build 151 or later for its two alignment pictures; a label has the radio
        // buttons below instead.
        for (QWidget* w : {static_cast<QWidget*>(pbAlignHorizontal), static_cast<QWidget*>(pbAlignVertical)})
            w->setVisible(image && serverBuild > 150);
        for (QRadioButton* r : {optGUILabelStyle[0], optGUILabelStyle[1], optGUILabelStyle[2], optGUILabelAlign[0],
                                optGUILabelAlign[2], optGUILabelAlign[4]})
            r->setVisible(!image);
        txtGUIImageOpacity->setVisible(!image);
        lblGUIImageOpacity_->setVisible(!image);
        lbForeColor[4]->setVisible(!image);
        lblForeColor4_->setVisible(!image);
        // An image has a border colour where a label has its background.
        lblBackColor4_->setText(image ? QStringLiteral("Border Color:") : QStringLiteral("Backcolor:"));
        // Just the text of entry 0 changes, so an index means the same for both variants: 0 is no
        // colour, 1 is Black.
        lbBackColor[4]->setItemText(0, image ? QStringLiteral("None") : QStringLiteral("Transparent"));
        lbBackColor[4]->setToolTip(image ? QStringLiteral("Select the border color for the Graphical Image") : QString());
        txtGUILabelCaption->setToolTip(image ? QStringLiteral("Enter the URL or Path of the Grapical Image File") : QString());
        txtGUITapScript->setToolTip(image ? QStringLiteral("Enter the script to process when the Graphical Image is tapped")
                                          : QString());
        drawAlignment(pbAlignHorizontal, imageAlignHorizontal, false);
        drawAlignment(pbAlignVertical, imageAlignVertical, true);
    }
    // With the Graphical Field box checked, build 205 shows the height list (205 > 200) but
    // neither the ghost text nor the sample of frame 7, which need 207. ckGUIField_Click repeats
    // the limits 200 and 207, so they have to be changed in both places.
    ckApplyTapSpots->setVisible(serverBuild >= 151);
    ckGUIField->setVisible(serverBuild >= 148);
    const bool gui = ckGUIField->isChecked();
    lblFieldHeight->setVisible(serverBuild > 200 && gui);
    lbFieldHeight->setVisible(serverBuild > 200 && gui);
    lblGhostText->setVisible(serverBuild >= 207 && gui);
    txtGhostText->setVisible(serverBuild >= 207 && gui);
    // A label shows the sample when its colour list reads RGB, frame 11 from build 149 on, and
    // frames 9 and 12 whatever the build. An image gets none.
    bool sample = false;
    switch (frame) {
    case 7: sample = serverBuild >= 207 && gui; break;
    case 9: sample = true; break;
    case 10: sample = !image && lbForeColor[4]->currentText() == QLatin1String("RGB"); break;
    case 11: sample = serverBuild > 148; break;
    case 12: sample = true; break;
    default: break;
    }
    picButtonSample->setVisible(sample);
    cmdFonts->setVisible(frame == 10 || frame == 12);
    if (frame == 9)
        picButtonSample->setToolTip(QStringLiteral("Click to pick a background color"));
    else if (frame == 10)
        picButtonSample->setToolTip(QStringLiteral("Click to pick a text color"));
    else
        picButtonSample->setToolTip(QStringLiteral("Click to choose attributes"));
    // Comes last because drawSample reads the shown frame, the window title and the sample's own
    // visibility, which are settled above.
    drawSample();
}

// Index 4 shows or hides the sample as RGB is chosen or left. On 2 and 3 the picked foreground may
// move the background list. setCurrentIndex does not emit activated, so lbBackColor_Click is not
// set off and the two handlers cannot call each other in a circle.
void frmScreenRecoElement::lbForeColor_Click(int i)
{
    if (i == 4) {
        picButtonSample->setVisible(lbForeColor[4]->currentText() == QLatin1String("RGB"));
        drawSample();
    } else if (i >= 2 && i <= 3) {
        lbBackColor[i]->setCurrentIndex(GraphicFrames_LinkedColour(true, lbForeColor[i]->currentIndex(),
                                                                    lbBackColor[i]->currentIndex()));
    }
    changed();
}

// Mirrors lbForeColor_Click for indexes 2 and 3: false says that the background was picked, so its
// index goes in first and the result moves the foreground list.
void frmScreenRecoElement::lbBackColor_Click(int i)
{
    if (i >= 2 && i <= 3)
        lbForeColor[i]->setCurrentIndex(GraphicFrames_LinkedColour(false, lbBackColor[i]->currentIndex(),
                                                                   lbForeColor[i]->currentIndex()));
    changed();
}

// Valid for indexes 2 and 3, where a *HOST box is built. Turning it on clears and greys the other
// four; turning it off enables them but leaves them unchecked, as their former state is not kept.
// setChecked emits no clicked signal, so changed() runs once.
void frmScreenRecoElement::ckAttHost_Click(int i)
{
    const bool host = ckAttHost[i]->isChecked();
    for (QCheckBox* c : {ckAttBold[i], ckAttUnderline[i], ckAttBlink[i], ckAttItalic[i]}) {
        if (host)
            c->setChecked(false);
        c->setEnabled(!host);
    }
    changed();
}

// Text beyond the new limit is lost: when the input length goes down and up again, the cut part
// does not come back.
void frmScreenRecoElement::applyGhostLimit()
{
    const int max = GraphicFrames_GhostTextMax(txtInputHostLength->text());
    txtGhostText->setMaxLength(max);
    if (txtGhostText->text().size() > max)
        txtGhostText->setText(txtGhostText->text().left(max));
}

// Repeats the visibility tests of showGraphicalFrame with the build stored there. Unchecking puts
// the height back to 1, while the ghost text is merely hidden and keeps its content. The sample's
// visibility is set before drawSample, which would otherwise return without drawing.
void frmScreenRecoElement::ckGUIField_Click()
{
    const bool gui = ckGUIField->isChecked();
    if (graphicalBuild_ > 200) {
        lblFieldHeight->setVisible(gui);
        lbFieldHeight->setVisible(gui);
        if (!gui)
            lbFieldHeight->setCurrentIndex(0);
    }
    if (graphicalBuild_ >= 207) {
        lblGhostText->setVisible(gui);
        txtGhostText->setVisible(gui);
        picButtonSample->setVisible(gui);
        applyGhostLimit();
        drawSample();
    }
    changed();
}

// Frames 9 and 10 go straight to the colour picker, the others to the shared menu. The picker's
// result is empty when no colour was chosen, and these two frames then stay as they were. popup()
// returns at once; the menu's choice arrives later in colourCommand, alignmentCommand or
// popRestoreDefaults_Click.
void frmScreenRecoElement::picButtonSample_Click()
{
    const int frame = shownFrame();
    switch (frame) {
    case 7:
        // An input field offers no alignment, so the submenu is hidden and the caption entry
        // renamed. The branch for frames 11 and 12 sets both back, because the menu is the same
        // object.
        popAlignment->menuAction()->setVisible(false);
        popCaptionColor->setText(QStringLiteral("Text Color"));
        popColors->popup(picButtonSample->mapToGlobal(QPoint(0, picButtonSample->height())));
        break;
    case 9: {
        // The colour lives in the text of the image box: the text supplies the preset and the pick
        // is written back as text. setText then fires textChanged, which reports the change.
        const QString preset = GraphicFrames_RgbOfImageText(txtGUIBGImageFile->text());
        if (const auto chosen = ColorPicker_Pick(QStringLiteral("Background Color Picker"), preset, this)) {
            txtGUIBGImageFile->setText(GraphicFrames_ImageTextOfRgb(*chosen));
            drawSample();
        }
        break;
    }
    case 10:
        if (windowTitle().contains(QLatin1String("Label"))) {
            // A label's text colour is kept in buttonBackgroundColor, the field that other frames
            // use for the background, and drawSample fills the whole sample with it.
            if (const auto chosen = ColorPicker_Pick(QStringLiteral("Label Text Color Picker"), buttonBackgroundColor, this)) {
                buttonBackgroundColor = *chosen;
                drawSample();
                ChangesMade = true;
            }
        }
        break;
    case 11:
        // Exactly build 150 goes straight to the background picker; other builds share the menu
        // with frame 12.
        if (graphicalBuild_ == 150) {
            colourCommand(QStringLiteral("Background"));
            break;
        }
        [[fallthrough]];
    case 12:
        popAlignment->menuAction()->setVisible(true);
        popCaptionColor->setText(QStringLiteral("&Caption Color"));
        // Fill is offered on frame 12 but not on 11, and alignmentCommand ignores it there as
        // well.
        popAlignFill->setVisible(frame == 12);
        popAlignFill->setChecked(buttonCaptionAlignment == QLatin1String("F"));
        popAlignCenter->setChecked(buttonCaptionAlignment == QLatin1String("C"));
        popAlignLeft->setChecked(buttonCaptionAlignment == QLatin1String("L"));
        popAlignRight->setChecked(buttonCaptionAlignment == QLatin1String("R"));
        // pbAlign_Click renames these same actions to Top and Bottom for the vertical alignment,
        // so their texts are set back here.
        popAlignLeft->setText(QStringLiteral("&Left"));
        popAlignRight->setText(QStringLiteral("&Right"));
        popColors->popup(picButtonSample->mapToGlobal(QPoint(0, picButtonSample->height())));
        break;
    default:
        break;
    }
}

// A word other than Background or Caption means the border. The chosen field supplies the picker's
// preset and is overwritten when a colour comes back.
void frmScreenRecoElement::colourCommand(const QString& which)
{
    QString* field = which == QLatin1String("Background") ? &buttonBackgroundColor
                     : which == QLatin1String("Caption")  ? &buttonCaptionColor
                                                          : &buttonBorderColor;
    if (const auto chosen = ColorPicker_Pick(GraphicFrames_PickerCaption(which, shownFrame() == 7), *field, this))
        *field = *chosen;
    ChangesMade = true;
    drawSample();
}

// Serves the captions of frames 11 and 12 and both image alignments. Captions store the letter
// itself, images a digit. Choosing Top for an image triggers popAlignLeft, which sends "L", and
// that is stored as "1" in imageAlignVertical.
void frmScreenRecoElement::alignmentCommand(const QString& code)
{
    const int frame = shownFrame();
    if (frame == 11 || frame == 12) {
        if (code != QLatin1String("F") || frame == 12)
            buttonCaptionAlignment = code;
        drawSample();
    } else {
        // Image alignments: Fill 0, Left/Top 1, Right/Bottom 2, Center 3.
        const QString value = code == QLatin1String("F")   ? QStringLiteral("0")
                              : code == QLatin1String("L") ? QStringLiteral("1")
                              : code == QLatin1String("R") ? QStringLiteral("2")
                                                           : QStringLiteral("3");
        // pbAlign_Click set alignTarget_ when it opened the menu; a value other than H means
        // vertical.
        if (alignTarget_ == QLatin1String("H")) {
            imageAlignHorizontal = value;
            drawAlignment(pbAlignHorizontal, value, false);
        } else {
            imageAlignVertical = value;
            drawAlignment(pbAlignVertical, value, true);
        }
    }
    ChangesMade = true;
}

// The four fields are replaced together, so colours picked earlier are gone, and the alignment is
// reset even on frame 7, whose menu does not offer it.
void frmScreenRecoElement::popRestoreDefaults_Click()
{
    const ButtonLook look = GraphicFrames_Defaults(shownFrame() == 7);
    buttonBackgroundColor = look.background;
    buttonCaptionColor = look.caption;
    buttonBorderColor = look.border;
    buttonCaptionAlignment = look.alignment;
    ChangesMade = true;
    drawSample();
}

// Opens the alignment submenu by itself below the picture. alignTarget_ is set first because
// alignmentCommand reads it when the choice arrives. The Left and Right actions double as Top and
// Bottom. A value outside 0 to 3 leaves the entries unchecked, although drawAlignment draws it
// like centre.
void frmScreenRecoElement::pbAlign_Click(const QString& target)
{
    alignTarget_ = target;
    const bool horizontal = target == QLatin1String("H");
    const QString value = horizontal ? imageAlignHorizontal : imageAlignVertical;
    popAlignLeft->setText(horizontal ? QStringLiteral("&Left") : QStringLiteral("&Top"));
    popAlignRight->setText(horizontal ? QStringLiteral("&Right") : QStringLiteral("&Bottom"));
    popAlignFill->setVisible(true);
    popAlignFill->setChecked(value == QLatin1String("0"));
    popAlignLeft->setChecked(value == QLatin1String("1"));
    popAlignRight->setChecked(value == QLatin1String("2"));
    popAlignCenter->setChecked(value == QLatin1String("3"));
    QLabel* picture = horizontal ? pbAlignHorizontal : pbAlignVertical;
    popAlignment->popup(picture->mapToGlobal(QPoint(0, picture->height())));
}

// A false result leaves ChangesMade as it was, so a change flagged earlier is not lost.
void frmScreenRecoElement::cmdFonts_Click()
{
    if (ScreenReco_Design_GUILable_SelectFonts(guiLabelFonts))
        ChangesMade = true;
}

// Draws a black frame and a red line for the alignment. On a 120 by 40 picture the inset is int(40
// * 0.15) = 6. A horizontal value 1 then puts the line at 6, 2 at 120 - 6 = 114 and 3 at 120 / 2 =
// 60; vertically the places are 6, 34 and 20.
void frmScreenRecoElement::drawAlignment(QLabel* picture, const QString& value, bool vertical)
{
    QPixmap pixmap(picture->size());
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    const int w = pixmap.width();
    const int h = pixmap.height();
    // Taken from the height for both directions, so the margin is equally wide on the four sides.
    const int inset = int(h * 0.15);
    p.setPen(Qt::black);
    p.drawRect(inset, inset, w - 2 * inset - 1, h - 2 * inset - 1);
    p.setPen(QPen(Qt::red, 2));
    const int length = vertical ? h : w;
    const int at = value == QLatin1String("1") ? inset : value == QLatin1String("2") ? length - inset : length / 2;
    if (value == QLatin1String("0")) {
        // A line across the middle between the insets, with a short cross bar at each end.
        if (vertical) {
            p.drawLine(w / 2, inset, w / 2, h - inset);
            p.drawLine(w / 2 - 4, inset, w / 2 + 4, inset);
            p.drawLine(w / 2 - 4, h - inset, w / 2 + 4, h - inset);
        } else {
            p.drawLine(inset, h / 2, w - inset, h / 2);
            p.drawLine(inset, h / 2 - 4, inset, h / 2 + 4);
            p.drawLine(w - inset, h / 2 - 4, w - inset, h / 2 + 4);
        }
    } else if (vertical) {
        // A vertical alignment moves a level line up and down; a horizontal one, in the next
        // branch, moves an upright line from side to side.
        p.drawLine(inset, at, w - inset, at);
    } else {
        p.drawLine(at, inset, at, h - inset);
    }
    QFont font = p.font();
    font.setPointSize(8);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(pixmap.rect(), Qt::AlignCenter,
               vertical ? QStringLiteral("Vertical Align") : QStringLiteral("Horizontal Align"));
    p.end();
    picture->setPixmap(pixmap);
}

// Does more than draw: on frame 9 it copies the colour found in the text into
// buttonBackgroundColor, and on frame 9 and for labels it sets buttonCaptionColor to suit the
// background. The null test covers a text change that comes before buildGraphicalFrames has made
// the sample.
void frmScreenRecoElement::drawSample()
{
    if (!picButtonSample || !picButtonSample->isVisibleTo(this))
        return;
    const int frame = shownFrame();
    QPixmap pixmap(picButtonSample->size());
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    QString text = QStringLiteral("Sample");
    // A string of six characters is read as hex digits, so "FF0000" becomes #FF0000. An empty
    // string or one of another length gives black.
    const auto colour = [](const QString& rgb) {
        return rgb.size() == 6 ? QColor(QLatin1Char('#') + rgb) : QColor(Qt::black);
    };
    if (frame == 10 && windowTitle().contains(QLatin1String("Label"))) {
        p.fillRect(pixmap.rect(), colour(buttonBackgroundColor));
        // The fallback 000000 applies in the same case in which colour() gives black, so the
        // caption colour is worked out for the colour really painted.
        buttonCaptionColor = GraphicFrames_TextColourOn(buttonBackgroundColor.size() == 6 ? buttonBackgroundColor
                                                                                          : QStringLiteral("000000"));
        text = QStringLiteral("Pick RGB Color");
    } else if (frame == 9) {
        // Without a colour in the text the white of the first fill stays, the caption colour is
        // worked out for FFFFFF, and buttonBackgroundColor keeps its earlier value.
        const QString rgb = GraphicFrames_RgbOfImageText(txtGUIBGImageFile->text());
        if (!rgb.isEmpty()) {
            buttonBackgroundColor = rgb;
            p.fillRect(pixmap.rect(), colour(rgb));
        }
        buttonCaptionColor = GraphicFrames_TextColourOn(rgb.isEmpty() ? QStringLiteral("FFFFFF") : rgb);
        text = QStringLiteral("Pick Color");
    } else {
        p.fillRect(pixmap.rect(), colour(buttonBackgroundColor));
        p.setPen(colour(buttonBorderColor));
        // The outline drawn by drawRect reaches one pixel past the given size, so without the -1
        // the right and bottom edges would fall outside the pixmap.
        p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    }
    QFont font = p.font();
    // Fill shows as larger text of 12 points and is centred like C, since the choice below knows
    // just L and R apart from the centre.
    font.setPointSizeF(buttonCaptionAlignment == QLatin1String("F") ? 12 : 8.25);
    p.setFont(font);
    p.setPen(colour(buttonCaptionColor));
    // Two pixels stay free on either side, so that left and right aligned text keeps off the
    // border.
    const QRect area = pixmap.rect().adjusted(2, 0, -2, 0);
    const Qt::Alignment horizontal = buttonCaptionAlignment == QLatin1String("L")   ? Qt::AlignLeft
                                     : buttonCaptionAlignment == QLatin1String("R") ? Qt::AlignRight
                                                                                    : Qt::AlignHCenter;
    p.drawText(area, int(horizontal | Qt::AlignVCenter), text);
    p.end();
    picButtonSample->setPixmap(pixmap);
}

} // namespace qv::admin
