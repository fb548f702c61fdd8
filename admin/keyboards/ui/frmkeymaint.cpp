/*
 * Edits one key, tap spot or property mapping in a modal dialog whose visible fields follow the
 * mode and the caller's setup. The constructor builds the widgets for all modes, fills and hides
 * them, and only then connects the change signals, so that filling doesn't count as an edit. OK
 * collects the widgets through fields() and has them validated; a refusal moves the focus and
 * keeps the dialog open. Once the dialog has closed, result() collects the same fields again,
 * together with the colours and alignment, which are held in the sample widget itself.
 */
#include "admin/keyboards/ui/frmkeymaint.h"

#include "admin/core/ui/ansifields.h"
#include "admin/keyboards/ui/dialogsupport.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "admin/widgets/frmcolorpicker.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

KeyMaintDriver g_driver;

} // namespace

void setKeyMaintDriver(KeyMaintDriver driver)
{
    g_driver = std::move(driver);
}

SpotSample::SpotSample(QWidget* parent) : QWidget(parent)
{
    setToolTip(QStringLiteral("Click to choose attributes"));
    setMinimumSize(ui::twipsToPixelsX(1500, this), ui::twipsToPixelsY(500, this));
}

// Draws the preview from the widget's own colour and alignment strings, so whoever changes one of
// them must call update() to see it.
void SpotSample::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), rgbColour(background));
    p.setPen(QPen(rgbColour(border), 2));
    // The two-pixel pen is centred on the outline, so the rectangle is drawn one pixel inside. At
    // a width of 100 the lines lie at 1 and 99 and the pen covers 0 to 100; without the inset the
    // outer half would be cut off.
    p.drawRect(rect().adjusted(1, 1, -1, -1));
    p.setPen(rgbColour(caption));
    const int left = ui::twipsToPixelsX(30, this);
    QRect text = rect().adjusted(left, 0, -left, 0);
    Qt::Alignment a = Qt::AlignVCenter;
    a |= alignment == QLatin1String("L") ? Qt::AlignLeft : alignment == QLatin1String("R") ? Qt::AlignRight
                                                                                           : Qt::AlignHCenter;
    // A value other than L or R is centred, and over the full width without the side indent.
    if (alignment != QLatin1String("L") && alignment != QLatin1String("R"))
        text = rect();
    p.drawText(text, int(a), QStringLiteral("Sample"));
}

void SpotSample::mousePressEvent(QMouseEvent*)
{
    if (pressed)
        pressed();
}

// Works in two passes: the first creates and lays out each widget whatever the mode, the second
// shows, hides and fills them from setup. fields() can therefore read any of them without a null
// test.
FrmKeyMaint::FrmKeyMaint(const KeyMaintSetup& setup, QWidget* parent) : CommandDialog(parent), setup_(setup)
{
    setObjectName(QStringLiteral("frmKeyMaint"));
    Mode = setup.mode;
    setWindowTitle(setup.caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* outer = new QVBoxLayout(this);
    frame = new QGroupBox(setup.frameCaption, this);
    auto* grid = new QGridLayout(frame);
    outer->addWidget(frame);

    lblKeyLabel = new QLabel(setup.keyLabel, frame);
    lblKeyCombo = new QLabel(frame);
    QFont bold = lblKeyCombo->font();
    bold.setBold(true);
    lblKeyCombo->setFont(bold);
    tTapText = new QLineEdit(frame);
    tTapText->setMaxLength(132);
    tTapText->setToolTip(QStringLiteral("Enter the text to be identified  as a Tap Spot"));
    cmbProp = new QComboBox(frame);
    cmbProp->setToolTip(QStringLiteral("Select a property for this VT host"));
    // The fixed caption, the text box and the property list share one cell; which of them show is
    // decided further down.
    auto* keyCell = new QHBoxLayout;
    keyCell->addWidget(lblKeyCombo);
    keyCell->addWidget(tTapText);
    keyCell->addWidget(cmbProp);
    grid->addWidget(lblKeyLabel, 0, 0);
    grid->addLayout(keyCell, 0, 1, 1, 3);

    lblMapLabel = new QLabel(setup.mapLabel, frame);
    cmbMapping = new QComboBox(frame);
    cmbMapping->setEditable(true);
    // Typed text may be a value of its own, but it isn't added to the list, so the rows and the
    // count that fields() reports stay those of the list as filled.
    cmbMapping->setInsertPolicy(QComboBox::NoInsert);
    cmbMapping->setToolTip(QStringLiteral("Select or type the value to be mapped to this key combination."));
    tAlpha = new QLineEdit(frame);
    tAlpha->setMaxLength(255);
    tAlpha->setToolTip(QStringLiteral("Enter the text to be used as the value for this property"));
    // The list and the free text box share this cell, because one takes the place of the other
    // depending on the property.
    auto* mapCell = new QHBoxLayout;
    mapCell->addWidget(cmbMapping, 1);
    mapCell->addWidget(tAlpha, 1);
    grid->addWidget(lblMapLabel, 1, 0);
    grid->addLayout(mapCell, 1, 1, 1, 3);

    const char* labels[] = {"Modifier:", "Key Name:", "From Row:", "To Row:"};
    // The positions matter later: 0 and 1 go with the modifier and the key, 2 and 3 with the two
    // row boxes.
    for (int i = 0; i < 4; ++i)
        lLabel[i] = new QLabel(QString::fromLatin1(labels[i]), frame);
    cmbModifier = new QComboBox(frame);
    cmbModifier->setEditable(true);
    cmbModifier->setInsertPolicy(QComboBox::NoInsert);
    cmbModifier->setToolTip(QStringLiteral("Select or type the test used to describe the key modifier"));
    tKey = new QLineEdit(frame);
    tKey->setMaxLength(25);
    tKey->setToolTip(QStringLiteral("Enter the text used to identify the key"));
    grid->addWidget(lLabel[0], 2, 0);
    grid->addWidget(cmbModifier, 2, 1, 1, 3);
    grid->addWidget(lLabel[1], 3, 0);
    grid->addWidget(tKey, 3, 1, 1, 3);
    picButtonSample = new SpotSample(frame);
    grid->addWidget(picButtonSample, 4, 1, 1, 3);
    tFromRow = new QLineEdit(frame);
    tToRow = new QLineEdit(frame);
    // Three characters limit a row number to 999.
    for (QLineEdit* box : {tFromRow, tToRow})
        box->setMaxLength(3);
    tFromRow->setToolTip(QStringLiteral("Enter the first row to which this tap spot will apply. (Zero for all)"));
    tToRow->setToolTip(QStringLiteral("Enter the last row to which this tap spot will apply. (Zero for all)"));
    grid->addWidget(lLabel[2], 5, 0);
    grid->addWidget(tFromRow, 5, 1);
    grid->addWidget(lLabel[3], 5, 2);
    grid->addWidget(tToRow, 5, 3);

    frNotes = new QGroupBox(QStringLiteral("Notes"), this);
    auto* notesLayout = new QVBoxLayout(frNotes);
    txtNotes = new QPlainTextEdit(frNotes);
    txtNotes->setToolTip(
        QStringLiteral("Enter a description to help you to remember the purpose of this client setting."));
    txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNotes->setFixedHeight(ui::twipsToPixelsY(900, this));
    notesLayout->addWidget(txtNotes);
    outer->addWidget(frNotes);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);

    popColors = new QMenu(this);
    popColors->addAction(QStringLiteral("&Background Color"), this, [this] { pickColour(0); });
    popColors->addAction(QStringLiteral("&Caption Color"), this, [this] { pickColour(1); });
    popColors->addAction(QStringLiteral("B&order Color"), this, [this] { pickColour(2); });
    QMenu* align = popColors->addMenu(QStringLiteral("&Alignment"));
    // Pairs of menu text and stored letter. The letter is also kept as the action's data, by which
    // samplePressed finds the item to tick.
    const char* alignments[][2] = {{"&Center", "C"}, {"&Left", "L"}, {"&Right", "R"}};
    for (const auto& a : alignments) {
        QAction* item = align->addAction(QString::fromLatin1(a[0]));
        item->setCheckable(true);
        item->setData(QString::fromLatin1(a[1]));
        const QString value = QString::fromLatin1(a[1]);
        connect(item, &QAction::triggered, this, [this, value] { setAlignment(value); });
    }
    popColors->addAction(QStringLiteral("&Restore Defaults"), this, [this] { restoreDefaults(); });

    // What the mode shows.
    const KeyMaintFields& f = setup.fields;
    const bool prop = KeyMaint_IsPropMode(Mode);
    lblKeyCombo->setVisible(f.comboVisible);
    lblKeyCombo->setText(f.comboCaption);
    // Property modes never show this box, even when setup asks for it.
    tTapText->setVisible(setup.showTapText && !prop);
    tTapText->setText(f.tapText);
    if (Mode == KeyMaintMode::KeyAdd)
        tTapText->setToolTip(QStringLiteral("Enter the 6-digit key code that is generated by the device."));
    if (KeyMaint_IsSpotMode(Mode))
        cmbMapping->setToolTip(QStringLiteral("Select or type the value to be mapped to this Tap Spot."));
    cmbProp->setVisible(Mode == KeyMaintMode::PropAdd);
    QStringList offered = setup.offeredProperties;
    // After sorting, an index no longer matches the order in setup, which is why cmbProp_Click
    // looks the property up by its text.
    offered.sort(Qt::CaseInsensitive);
    cmbProp->addItems(offered);
    // Clears the first entry, which became current when the list was filled, so that a property
    // has to be picked.
    cmbProp->setCurrentIndex(-1);
    cmbMapping->addItems(setup.mappingList);
    tAlpha->setVisible(false);
    if (Mode == KeyMaintMode::PropUpdate) {
        // A free-text property swaps the list for the text box; another one replaces the general
        // mapping list with its own values. If the property isn't found, the list from setup
        // stays.
        if (const KeyMaintProperty* p = KeyMaint_FindProperty(setup.properties, f.comboCaption)) {
            lblKeyCombo->setToolTip(p->description);
            if (p->freeText()) {
                tAlpha->setVisible(true);
                cmbMapping->setVisible(false);
                tAlpha->setText(f.alphaText);
            } else {
                cmbMapping->clear();
                for (const clsPropValue& v : p->values)
                    cmbMapping->addItem(v.valueDescription);
            }
        }
    }
    // Must come after the list has its final content, since the row is an index into it. With 3
    // entries the rows 0 to 2 are selected, while -1 or 3 falls back to the plain text.
    if (f.mappingRow >= 0 && f.mappingRow < cmbMapping->count())
        cmbMapping->setCurrentIndex(f.mappingRow);
    else {
        cmbMapping->setCurrentIndex(-1);
        // Has to follow the reset to -1, which empties the edit field.
        cmbMapping->setEditText(f.mappingText);
    }
    const bool modifierAndKey = setup.showModifierAndKey;
    lLabel[0]->setVisible(modifierAndKey);
    cmbModifier->setVisible(modifierAndKey);
    cmbModifier->addItems(setup.modifierList);
    // Overrides the first modifier, which became current when the list was filled.
    cmbModifier->setEditText(f.modifier);
    lLabel[1]->setVisible(modifierAndKey || setup.showCaption);
    tKey->setVisible(modifierAndKey || setup.showCaption);
    // The key name box doubles as the caption box. Its limit must go from 25 to 132 before the
    // text is set below, or a longer caption would be cut to 25 characters.
    if (setup.showCaption) {
        lLabel[1]->setText(QStringLiteral("Caption:"));
        tKey->setMaxLength(132);
        if (KeyMaint_IsSpotMode(Mode))
            tKey->setToolTip(QStringLiteral("Enter the optional Velmora button caption."));
    }
    tKey->setText(f.keyName);
    picButtonSample->setVisible(setup.showSample);
    picButtonSample->background = setup.buttonBackgroundColor;
    picButtonSample->caption = setup.buttonCaptionColor;
    picButtonSample->border = setup.buttonBorderColor;
    picButtonSample->alignment = setup.buttonCaptionAlignment;
    picButtonSample->pressed = [this] { samplePressed(); };
    for (int i = 2; i < 4; ++i)
        lLabel[i]->setVisible(f.rowsVisible);
    tFromRow->setVisible(f.rowsVisible);
    tToRow->setVisible(f.rowsVisible);
    tFromRow->setText(f.fromRow);
    tToRow->setText(f.toRow);
    frNotes->setVisible(setup.showNotes);
    txtNotes->setPlainText(f.notes);
    if (prop) {
        setTabOrder(cmbProp, cmbMapping);
        setTabOrder(cmbMapping, tAlpha);
        setTabOrder(tAlpha, cmdOK);
        setTabOrder(cmdOK, cmdCancel);
    }

    // Starts from the caller's value, so changes made before the dialog opened still count.
    ChangesMade = setup.changesMade;
    const auto mark = [this] { changed(); };
    for (QLineEdit* box : {tTapText, tKey, tAlpha, tFromRow, tToRow})
        connect(box, &QLineEdit::textChanged, this, mark);
    connect(txtNotes, &QPlainTextEdit::textChanged, this, mark);
    connect(cmbModifier, &QComboBox::editTextChanged, this, mark);
    // activated fires even when the same entry is picked again, so such a pick counts as a change,
    // which editTextChanged alone would not report.
    connect(cmbMapping, &QComboBox::activated, this, mark);
    connect(cmbMapping, &QComboBox::editTextChanged, this, mark);
    connect(cmbProp, &QComboBox::activated, this, [this] { cmbProp_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &FrmKeyMaint::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmKeyMaint::cmdCancel_Click);

    // Taken after the fields are shown or hidden, so the height fits the mode. The width is at
    // least 5600 twips, about 373 pixels at 96 dots per inch.
    setFixedSize(sizeHint().expandedTo(QSize(ui::twipsToPixelsX(5600, this), 0)));
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmKeyMaint::~FrmKeyMaint() = default;

void FrmKeyMaint::changed()
{
    ChangesMade = true;
}

void FrmKeyMaint::cmbProp_Click()
{
    try {
        // Emptied before the lookup, so an unknown property leaves no values of the previous one
        // to choose from.
        cmbMapping->clear();
        const KeyMaintProperty* p = KeyMaint_FindProperty(setup_.properties, cmbProp->currentText());
        if (!p)
            return;
        cmbProp->setToolTip(p->description);
        if (p->freeText()) {
            // Text entered for the previously chosen property must not carry over to this one.
            tAlpha->clear();
            tAlpha->setVisible(true);
            cmbMapping->setVisible(false);
        } else {
            for (const clsPropValue& v : p->values)
                cmbMapping->addItem(v.valueDescription);
            cmbMapping->setCurrentIndex(-1);
            cmbMapping->setVisible(true);
            tAlpha->setVisible(false);
        }
        changed();
    } catch (const std::exception& e) {
        ShowUnexpectedError("cmbProp_Click", e);
    }
}

// Takes a snapshot of the widgets for both validation and the result, so the two work by the same
// rules.
KeyMaintFields FrmKeyMaint::fields() const
{
    KeyMaintFields f;
    f.tapText = tTapText->text();
    // isHidden tells whether the field itself was hidden. isVisible would be false for all fields
    // once the dialog has closed, which is when result() calls this.
    f.comboVisible = !lblKeyCombo->isHidden();
    f.comboCaption = lblKeyCombo->text();
    // Typed text that equals an entry, letter case included, counts as that entry: text equal to
    // the third one gives row 2. Other text gives -1.
    const int row = cmbMapping->findText(cmbMapping->currentText(), Qt::MatchExactly);
    // Property modes report no row, so the value has to be told by its text.
    f.mappingRow = KeyMaint_IsPropMode(Mode) ? -1 : row;
    f.mappingText = cmbMapping->currentText();
    // A hidden list counts as empty, whatever entries it still holds.
    f.mappingCount = cmbMapping->isHidden() ? 0 : cmbMapping->count();
    f.modifier = cmbModifier->currentText();
    f.keyName = tKey->text();
    f.rowsVisible = !tFromRow->isHidden();
    f.fromRow = tFromRow->text();
    f.toRow = tToRow->text();
    f.propListVisible = !cmbProp->isHidden();
    f.propText = cmbProp->currentText();
    // Hidden text is left out, so a value typed before switching to a list property isn't
    // reported.
    f.alphaText = tAlpha->isHidden() ? QString() : tAlpha->text();
    f.notes = txtNotes->toPlainText();
    return f;
}

// Filled in after a cancel too, so the caller must look at cancel before using the rest. The
// mapping is derived from the collected fields and so comes after them.
KeyMaintResult FrmKeyMaint::result() const
{
    KeyMaintResult r;
    r.cancel = Cancel;
    r.changesMade = ChangesMade;
    r.fields = fields();
    r.mapping = KeyMaint_Mapping(r.fields);
    r.buttonBackgroundColor = picButtonSample->background;
    r.buttonCaptionColor = picButtonSample->caption;
    r.buttonBorderColor = picButtonSample->border;
    r.buttonCaptionAlignment = picButtonSample->alignment;
    return r;
}

void FrmKeyMaint::focusOn(KeyMaintFocus focus)
{
    QWidget* target = nullptr;
    switch (focus) {
    case KeyMaintFocus::TapText: target = tTapText; break;
    case KeyMaintFocus::Mapping: target = cmbMapping; break;
    case KeyMaintFocus::Caption: target = tKey; break;
    case KeyMaintFocus::FromRow: target = tFromRow; break;
    case KeyMaintFocus::ToRow: target = tToRow; break;
    case KeyMaintFocus::PropList: target = cmbProp; break;
    case KeyMaintFocus::Alpha: target = tAlpha; break;
    case KeyMaintFocus::None: break;
    }
    // A field that the mode hides is skipped, and the focus stays where it was.
    if (target && target->isVisible())
        target->setFocus();
}

void FrmKeyMaint::cmdOK_Click()
{
    try {
        KeyMaintFocus focus = KeyMaintFocus::None;
        // Validation sets focus to the field at fault; on a refusal the dialog stays open with its
        // contents untouched.
        if (!KeyMaint_Validate(Mode, fields(), setup_.context, setup_.secrets, &focus)) {
            focusOn(focus);
            return;
        }
        finish(false);
    } catch (const std::exception& e) {
        ShowUnexpectedError("cmdOK_Click", e);
    }
}

// Without changes it closes at once. Otherwise Yes takes the full OK path, so a refused value
// still keeps the dialog open, No discards the changes, and another answer returns to editing.
void FrmKeyMaint::cmdCancel_Click()
{
    try {
        if (ChangesMade) {
            switch (askSaveChanges()) {
            case qv::ui::Answer::Yes: cmdOK_Click(); return;
            case qv::ui::Answer::No: break;
            default: return;
            }
        }
        finish(true);
    } catch (const std::exception& e) {
        ShowUnexpectedError("cmdCancel_Click", e);
    }
}

void FrmKeyMaint::finish(bool cancelled)
{
    // Set before closing, because result() reads it once the modal loop has ended.
    Cancel = cancelled;
    closeByCode(!cancelled);
}

void FrmKeyMaint::samplePressed()
{
    // For this server build only the background colour is offered, without the menu.
    if (setup_.context.serverBuild == 150) {
        pickColour(0);
        return;
    }
    // Clicking a checkable item flips its own tick, so the ticks are set anew from the sample
    // before each display. setChecked doesn't emit triggered, hence setAlignment isn't called
    // here.
    for (QAction* a : popColors->actions()) {
        if (QMenu* sub = a->menu()) {
            for (QAction* item : sub->actions())
                item->setChecked(item->data().toString() == picButtonSample->alignment);
        }
    }
    popColors->popup(QCursor::pos());
}

// which indexes both arrays, so captions and fields must keep the same order: 0 background, 1
// caption, 2 border. The pointers lead straight into the sample, so a picked colour is stored and
// previewed in one step.
void FrmKeyMaint::pickColour(int which)
{
    const char* captions[] = {"Background Color Picker", "Caption Color Picker", "Border Color Picker"};
    QString* field[] = {&picButtonSample->background, &picButtonSample->caption, &picButtonSample->border};
    const auto picked = ColorPicker_Pick(QString::fromLatin1(captions[which]), *field[which], this);
    // No colour picked: neither the sample nor ChangesMade is touched.
    if (!picked)
        return;
    *field[which] = *picked;
    picButtonSample->update();
    changed();
}

void FrmKeyMaint::setAlignment(const QString& alignment)
{
    picButtonSample->alignment = alignment;
    picButtonSample->update();
    changed();
}

// The defaults are fixed here and don't come from setup: grey background, white caption and
// border, centred. It marks a change even if the sample already looked like this.
void FrmKeyMaint::restoreDefaults()
{
    picButtonSample->background = QStringLiteral("888888");
    picButtonSample->caption = QStringLiteral("FFFFFF");
    picButtonSample->border = QStringLiteral("FFFFFF");
    picButtonSample->alignment = QStringLiteral("C");
    picButtonSample->update();
    changed();
}

KeyMaintResult KeyMaint_Show(const KeyMaintSetup& setup, QWidget* parent)
{
    // A driver stands in for the whole dialog: no window is built, and its result goes straight to
    // the caller.
    if (g_driver)
        return g_driver(setup);
    FrmKeyMaint dialog(setup, parent);
    dialog.exec();
    // The return value of exec isn't needed, since Cancel carries the outcome. The result is read
    // while the dialog and its widgets still exist.
    return dialog.result();
}

} // namespace qv::admin
