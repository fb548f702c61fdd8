/*
 * Builds a modal dialog in which red, green and blue are set by typing, by slider or by clicking a
 * palette, and hands the colour back as text. Selected_R, Selected_G and Selected_B hold the
 * current colour, and the three text boxes are the hub: writing a box runs textChanged, which
 * stores the component, moves the slider and repaints the samples. ColorPicker_Pick sets the order
 * of a use: construct, preset, showModal, read the result, unload. Cancel carries the outcome from
 * finish to both the result and the saved memory, so it has to stay untouched between showModal
 * and unload.
 */
#include "admin/widgets/frmcolorpicker.h"

#include "admin/core/globals.h"
#include "admin/core/ui/errorbox.h"
#include "admin/core/startup.h"
#include "admin/widgets/colorrules.h"
#include "common/placement_widget.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <exception>

namespace qv::admin {

namespace {

// While this is empty, showModal runs the real modal loop; otherwise it calls the hook once and
// returns.
ColorPickerDriver g_driver;

// Widths in twips, 1440 to the inch: at 96 dpi a pixel is 15 twips, so these come to 383 and 231
// pixels.
constexpr int kFullWidthTwips = 5745;
constexpr int kSimpleWidthTwips = 3465;

// A wide spectrum: hue across, from white at the top through the full colour to black below.
QImage spectrumImage()
{
    QImage image(200, 84, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Dividing by height - 1 lets the last row reach exactly 0: y = 0 gives 1.0 (white), y =
        // 83 gives 0.0 (black). The hue below divides by the full width instead, so it stops at
        // 199/200 and does not repeat the red of column 0.
        const double lightness = 1.0 - double(y) / (image.height() - 1);
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor::fromHslF(double(x) / image.width(), 1.0, lightness));
    }
    return image;
}

// A square palette: the 216 web colours and nine greys in cells of 9 pixels.
QImage squareImage()
{
    constexpr int cell = 9;
    QImage image(15 * cell, 15 * cell, QImage::Format_RGB32);
    for (int i = 0; i < 225; ++i) {
        QColor c;
        // The index is read as a three-digit number in base 6, one digit per component, each step
        // worth 51. For i = 100 the digits are 2, 4 and 4, giving 102, 204, 204; i = 215 gives 5,
        // 5, 5, which is white.
        if (i < 216)
            c = QColor(51 * (i / 36), 51 * ((i / 6) % 6), 51 * (i % 6));
        else
            c = QColor::fromRgb(QRgb(0x1C1C1C * (i - 215) + 0x0A0A0A));
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                image.setPixelColor((i % 15) * cell + x, (i / 15) * cell + y, c);
    }
    return image;
}

QLabel* swatch(QWidget* parent, const char* name, const char* tip, int w, int h)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(QString::fromLatin1(tip));
    l->setFixedSize(w, h);
    // paint() colours a swatch through its Window palette role, and a label fills itself with that
    // role only when this is on.
    l->setAutoFillBackground(true);
    l->setFrameShape(QFrame::Box);
    return l;
}

void paint(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, c);
    l->setPalette(p);
}

} // namespace

void setColorPickerDriver(ColorPickerDriver driver)
{
    g_driver = std::move(driver);
}

// The colour is taken from the picker's fields and not from a dialog result, so a hook that never
// shows the window works the same way. An initial text that cannot be parsed leaves the picker at
// its starting 255, 255, 255.
std::optional<QString> ColorPicker_Pick(const QString& caption, const QString& initial, QWidget* parent)
{
    auto picker = std::make_unique<frmColorPicker>(parent);
    picker->setWindowTitle(caption);
    picker->setRGBValue(initial);
    picker->showModal();
    std::optional<QString> chosen;
    if (!picker->Cancel)
        chosen = picker->getRGBValue();
    picker->unload();
    return chosen;
}

frmColorPicker::frmColorPicker(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmColorPicker"));
    setWindowTitle(QStringLiteral(" RGB Color Picker"));
    setModal(true);

    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    outer->addLayout(left);

    const QImage images[2] = {spectrumImage(), squareImage()};
    for (int i = 0; i < 2; ++i) {
        auto* palette = new QLabel(this);
        palette->setObjectName(QStringLiteral("Col_Palette%1").arg(i));
        palette->setToolTip(QStringLiteral("Click to pick from palette"));
        palette->setCursor(Qt::PointingHandCursor);
        palette->setPixmap(QPixmap::fromImage(images[i]));
        palette->setFixedSize(images[i].size());
        // A QLabel has no click signal, so presses and drags on the palettes are caught in
        // eventFilter.
        palette->installEventFilter(this);
        Col_Palette[i] = palette;
    }
    left->addWidget(Col_Palette[0]);

    auto* controls = new QHBoxLayout();
    controls->setSpacing(2);
    left->addLayout(controls);
    static const char* const kLetters[] = {"R", "G", "B"};
    static const char* const kNames[] = {"Red", "Green", "Blue"};
    for (int c = 0; c < 3; ++c) {
        auto* column = new QGridLayout();
        auto* label = new QLabel(QString::fromLatin1(kLetters[c]), this);
        auto* value = new QLineEdit(QStringLiteral("255"), this);
        value->setObjectName(QStringLiteral("%1_Value").arg(QLatin1String(kLetters[c])));
        value->setToolTip(QStringLiteral("%1 Value").arg(QLatin1String(kNames[c])));
        value->setMaxLength(3);
        value->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("888")) + 10);
        value->installEventFilter(this);
        auto* adjust = new QSlider(Qt::Vertical, this);
        adjust->setObjectName(QStringLiteral("Adjust_%1").arg(QLatin1String(kLetters[c])));
        adjust->setRange(0, 255);
        adjust->setPageStep(5);
        adjust->setValue(255);
        adjust->setFixedHeight(ui::twipsToPixelsY(1500, this));
        auto* inColour = swatch(this, "", "", 18, 18);
        inColour->setObjectName(QStringLiteral("%1_In_Colour").arg(QLatin1String(kLetters[c])));
        inColour->setToolTip(QStringLiteral("Sample %1").arg(QLatin1String(kNames[c])));
        column->addWidget(label, 0, 0, Qt::AlignHCenter);
        column->addWidget(value, 1, 0, Qt::AlignHCenter);
        column->addWidget(adjust, 2, 0, Qt::AlignHCenter);
        column->addWidget(inColour, 3, 0, Qt::AlignHCenter);
        controls->addLayout(column);
        (c == 0 ? R_Value : c == 1 ? G_Value : B_Value) = value;
        (c == 0 ? Adjust_R : c == 1 ? Adjust_G : Adjust_B) = adjust;
        (c == 0 ? R_In_Colour : c == 1 ? G_In_Colour : B_In_Colour) = inColour;
        // Connected only after the starting text and slider value are set and the members
        // assigned, since both handlers reach the widgets through those members. The component
        // index is captured by value because c changes with the loop.
        connect(value, &QLineEdit::textChanged, this, [this, c] { textChanged(c); });
        connect(adjust, &QSlider::valueChanged, this, [this, c](int v) { sliderChanged(c, v); });
    }

    auto* side = new QVBoxLayout();
    controls->addLayout(side);
    auto* frBase = new QGroupBox(QStringLiteral("Base"), this);
    frBase->setObjectName(QStringLiteral("frBase"));
    auto* baseLayout = new QVBoxLayout(frBase);
    optBase[0] = new QRadioButton(QStringLiteral("Dec"), frBase);
    optBase[1] = new QRadioButton(QStringLiteral("Hex"), frBase);
    for (int i = 0; i < 2; ++i) {
        optBase[i]->setObjectName(QStringLiteral("optBase%1").arg(i));
        baseLayout->addWidget(optBase[i]);
        // One switch of base emits toggled twice, for the button going off and for the one going
        // on; acting on the second alone rewrites the boxes once.
        connect(optBase[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                showComponentTexts();
        });
    }
    // This already runs showComponentTexts, before Show_Selected exists. Setting a box to the text
    // it holds emits no textChanged, so updateSamples, which paints Show_Selected, is not reached
    // as long as the boxes start with the decimal text of the starting colour.
    optBase[0]->setChecked(true);
    side->addWidget(frBase);
    frSelected = new QGroupBox(QStringLiteral("Selected Color"), this);
    frSelected->setObjectName(QStringLiteral("frSelected"));
    auto* selectedLayout = new QVBoxLayout(frSelected);
    Show_Selected = swatch(frSelected, "Show_Selected", "Sample Colour", 60, 40);
    Show_Selected->setMinimumWidth(30);
    Show_Selected->setMaximumWidth(QWIDGETSIZE_MAX);
    selectedLayout->addWidget(Show_Selected);
    side->addWidget(frSelected);
    side->addStretch(1);

    auto* buttons = new QHBoxLayout();
    left->addLayout(buttons);
    Simplified_UI = new QPushButton(QStringLiteral("<"), this);
    Simplified_UI->setObjectName(QStringLiteral("Simplified_UI"));
    Simplified_UI->setToolTip(QStringLiteral("Click to Simplify Interface"));
    Simplified_UI->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("<<")) + 12);
    cmdUseLast = new QPushButton(QStringLiteral("&Use Last"), this);
    cmdUseLast->setObjectName(QStringLiteral("cmdUseLast"));
    cmdUseLast->setToolTip(QStringLiteral("Close"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Close"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setToolTip(QStringLiteral("Close & Accept "));
    cmdOK->setDefault(true);
    for (QPushButton* b : {Simplified_UI, cmdUseLast, cmdCancel, cmdOK}) {
        // An auto-default button takes over the Enter key when it gets the focus. Leaving it on
        // for OK alone keeps Enter meaning OK wherever the focus is.
        b->setAutoDefault(b == cmdOK);
        buttons->addWidget(b);
    }
    connect(cmdOK, &QPushButton::clicked, this, &frmColorPicker::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmColorPicker::cmdCancel_Click);
    connect(cmdUseLast, &QPushButton::clicked, this, &frmColorPicker::cmdUseLast_Click);
    connect(Simplified_UI, &QPushButton::clicked, this, &frmColorPicker::Simplified_UI_Click);

    auto* right = new QVBoxLayout();
    outer->addLayout(right);
    right->addWidget(Col_Palette[1]);
    Tip = new QLabel(QStringLiteral("*Tip: Hold down                        button on palettes..."), this);
    Tip->setObjectName(QStringLiteral("Tip"));
    Tip->setWordWrap(true);
    Tip->setFixedWidth(Col_Palette[1]->width());
    right->addWidget(Tip);
    right->addStretch(1);

    setFixedWidth(ui::twipsToPixelsX(kFullWidthTwips, this));
    // Taken while the square palette and the tip are visible; Simplified_UI_Click changes only the
    // width, so the height stays the same in both layouts.
    setFixedHeight(sizeHint().height());

    try {
        // The returned text is what unload saved after an earlier accepted pick. It fills only
        // LastSelected_* and the base; the current colour stays as it is until setRGBValue or the
        // user changes it. An exception is reported and the dialog remains usable with the values
        // it has so far.
        const QString extra = common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
        const PickerMemory memory = ColorPicker_ReadMemory(extra);
        LastSelected_R = quint8(memory.last.r);
        LastSelected_G = quint8(memory.last.g);
        LastSelected_B = quint8(memory.last.b);
        optBase[memory.decimal ? 0 : 1]->setChecked(true);
        showComponentTexts();
        // Needed even after showComponentTexts: when the remembered base is decimal no box text
        // changes, so no handler has painted the swatches yet.
        updateSamples();
        ui::setHourglass(false);
    } catch (const std::exception& e) {
        ShowUnexpectedError(" Form_Load ", e);
    }
}

frmColorPicker::~frmColorPicker() = default;

bool frmColorPicker::hexBase() const
{
    return optBase[1]->isChecked();
}

QLineEdit* frmColorPicker::box(int c) const
{
    return c == 0 ? R_Value : c == 1 ? G_Value : B_Value;
}

QSlider* frmColorPicker::slider(int c) const
{
    return c == 0 ? Adjust_R : c == 1 ? Adjust_G : Adjust_B;
}

QLabel* frmColorPicker::sample(int c) const
{
    return c == 0 ? R_In_Colour : c == 1 ? G_In_Colour : B_In_Colour;
}

// Returns a reference so that the change handlers can store into the component they were called
// for. As in box and slider, 0 is red, 1 is green and any other index means blue.
quint8& frmColorPicker::selected(int c)
{
    return c == 0 ? Selected_R : c == 1 ? Selected_G : Selected_B;
}

QString frmColorPicker::getRGBValue() const
{
    return ColorPicker_FormatRGB({Selected_R, Selected_G, Selected_B});
}

// Text that does not parse is ignored without a message and the previous colour stays.
void frmColorPicker::setRGBValue(const QString& value)
{
    const std::optional<PickerRgb> rgb = ColorPicker_ParseRGB(value);
    if (!rgb)
        return;
    Selected_R = quint8(rgb->r);
    Selected_G = quint8(rgb->g);
    Selected_B = quint8(rgb->b);
    showComponentTexts();
    updateSamples();
}

// The packed value must use the channel order of ColorPicker_ColorValue, which packs the palette's
// pixel before pickFromPalette passes it here.
void frmColorPicker::Convert_To_RGB(quint32 colVal)
{
    const PickerRgb rgb = ColorPicker_FromColorValue(colVal);
    Selected_R = quint8(rgb.r);
    Selected_G = quint8(rgb.g);
    Selected_B = quint8(rgb.b);
    showComponentTexts();
    updateSamples();
}

// The boxes show the components; the sliders follow through the boxes' change handler.
void frmColorPicker::showComponentTexts()
{
    // Copied before the first setText, because each changed box runs textChanged, which writes
    // back into Selected_* while this loop is still going.
    const quint8 values[3] = {Selected_R, Selected_G, Selected_B};
    for (int c = 0; c < 3; ++c)
        box(c)->setText(ColorPicker_ComponentText(values[c], hexBase()));
}

// Selected_Col is derived here and nowhere else, so this has to follow any change of the three
// components. Each small swatch shows its own share: 200, 100, 50 paints (200, 0, 0), (0, 100, 0)
// and (0, 0, 50).
void frmColorPicker::updateSamples()
{
    Selected_Col = ColorPicker_ColorValue({Selected_R, Selected_G, Selected_B});
    paint(Show_Selected, QColor(Selected_R, Selected_G, Selected_B));
    paint(R_In_Colour, QColor(Selected_R, 0, 0));
    paint(G_In_Colour, QColor(0, Selected_G, 0));
    paint(B_In_Colour, QColor(0, 0, Selected_B));
}

void frmColorPicker::textChanged(int c)
{
    QLineEdit* edit = box(c);
    const ComponentCheck check = ColorPicker_CheckComponent(edit->text(), hexBase());
    if (check.refused) {
        ui::MsgBox(check.message, ui::Buttons::OK, ui::Icon::None, ColorPicker_RangeTitle(c));
        edit->setText(check.cutText);   // runs this rule again on the shorter text
        edit->setCursorPosition(int(edit->text().size()));
        // The setText above has already run this method for the cut text and stored its value;
        // going on would store the refused one over it.
        return;
    }
    selected(c) = quint8(check.value);
    // setValue calls sliderChanged before it returns, so the flag covers exactly that nested call.
    movingSlider_ = true;
    slider(c)->setValue(check.value);
    movingSlider_ = false;
    // setValue emits nothing when the slider already stands at the value, so the samples are
    // refreshed here as well.
    updateSamples();
}

// For a drag to 128 in decimal, the component becomes 128 and the box is set to its text;
// textChanged then sets the slider to 128 again, which emits nothing, and the round trip ends.
void frmColorPicker::sliderChanged(int c, int value)
{
    selected(c) = quint8(value);
    updateSamples();
    // A slider moved by the box's own text leaves the text as typed ("05" stays "05").
    if (!movingSlider_)
        box(c)->setText(ColorPicker_ComponentText(value, hexBase()));
}

void frmColorPicker::pickFromPalette(int index, const QPoint& pos)
{
    const QPixmap pixmap = Col_Palette[index]->pixmap();
    // During a drag the label keeps getting move events after the pointer has left it, with
    // positions outside the picture; those are dropped and the last colour stays.
    if (pixmap.isNull() || !QRect(QPoint(0, 0), pixmap.size()).contains(pos))
        return;
    const QColor c = pixmap.toImage().pixelColor(pos);
    Convert_To_RGB(ColorPicker_ColorValue({c.red(), c.green(), c.blue()}));
}

// Loads the colour remembered at construction and leaves the dialog open, so it still takes OK to
// accept it.
void frmColorPicker::cmdUseLast_Click()
{
    Selected_R = LastSelected_R;
    Selected_G = LastSelected_G;
    Selected_B = LastSelected_B;
    showComponentTexts();
    updateSamples();
}

void frmColorPicker::Simplified_UI_Click()
{
    // The button's own caption is the state: "<" means the full layout is showing, ">" the narrow
    // one.
    const bool simplify = Simplified_UI->text() == QLatin1String("<");
    Col_Palette[1]->setVisible(!simplify);
    Tip->setVisible(!simplify);
    Simplified_UI->setText(simplify ? QStringLiteral(">") : QStringLiteral("<"));
    setFixedWidth(ui::twipsToPixelsX(simplify ? kSimpleWidthTwips : kFullWidthTwips, this));
}

void frmColorPicker::cmdOK_Click()
{
    finish(false);
}

void frmColorPicker::cmdCancel_Click()
{
    finish(true);
}

void frmColorPicker::finish(bool cancelled)
{
    Cancel = cancelled;
    // done() ends the exec() loop and hides the window. With an installed hook the window may
    // never have been shown, and then recording Cancel is all there is to do.
    if (isVisible())
        done(cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void frmColorPicker::showModal()
{
    // Set before anything runs, so that a hook which returns without pressing a button counts as a
    // cancelled pick.
    Cancel = true;
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

void frmColorPicker::unload()
{
    try {
        const QString memory = ColorPicker_MemoryText({Selected_R, Selected_G, Selected_B}, !hexBase());
        // The null pointer tells Form_SaveWindow that there is no new memory text. A failure here
        // is reported, and the window is still closed below.
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, Cancel ? nullptr : &memory);
    } catch (const std::exception& e) {
        ShowUnexpectedError(" Form_Unload ", e);
    }
    // Without this flag closeEvent would treat close() as the user's close box and set Cancel to
    // true, even after an OK.
    closingByCode_ = true;
    close();
    closingByCode_ = false;
}

void frmColorPicker::closeEvent(QCloseEvent* e)
{
    if (closingByCode_) {
        e->accept();
        return;
    }
    // The close box acts as Cancel.
    e->ignore();
    try {
        cmdCancel_Click();
    } catch (const std::exception& ex) {
        ShowUnexpectedError("Form_QueryUnload", ex);
    }
}

// Esc arrives here. Going through finish sets Cancel, and since finish calls done() and not
// reject(), it does not recurse.
void frmColorPicker::reject()
{
    cmdCancel_Click();
}

bool frmColorPicker::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 2; ++i) {
        if (watched != Col_Palette[i])
            continue;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
            const auto* me = static_cast<QMouseEvent*>(event);
            // buttons() tells which buttons are held down; button() would be empty for a move
            // event, so a drag could not be followed.
            if (me->buttons() & Qt::LeftButton)
                pickFromPalette(i, me->position().toPoint());
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && (watched == R_Value || watched == G_Value || watched == B_Value)) {
        // Typed characters only: editing keys (arrows, Delete, Backspace, Tab) carry no printable text.
        const auto* ke = static_cast<QKeyEvent*>(event);
        const QString typed = ke->text();
        // Shortcuts such as Ctrl+V carry a control character and pass through, so pasted text
        // skips this filter and is checked by textChanged instead.
        if (typed.size() == 1 && typed.at(0).isPrint()) {
            // Three outcomes: a null character swallows the key, a different one is inserted in
            // its place and the original swallowed, and an unchanged one goes on to the line edit
            // as usual.
            const QChar taken = ColorPicker_FilterKey(typed.at(0), hexBase());
            if (taken.isNull())
                return true;
            if (taken != typed.at(0)) {
                static_cast<QLineEdit*>(watched)->insert(QString(taken));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv::admin
