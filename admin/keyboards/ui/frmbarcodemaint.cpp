/*
 * Edits one barcode rule in a modal window without touching the rule itself. load() fills the
 * widgets from a BarcodeMaintFields and locks them according to the mode, showModal() runs the
 * window, and OKButton_Click() lets it close once BarcodeMaint_Validate accepts the input. The
 * caller then looks at Cancel and, when it is false, takes the result from fields(). While
 * loading_ is set, widget signals do not count as edits, so filling the window from code leaves
 * ChangesMade alone.
 */
#include "admin/keyboards/ui/frmbarcodemaint.h"

#include "admin/core/runerror.h"
#include "admin/core/ui/ansifields.h"
#include "admin/keyboards/ui/dialogsupport.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// When set, showModal() hands the window to this function instead of running a modal loop.
std::function<void(FrmBarcodeMaint&)> g_driver;

const char* const kTrimSpaces[] = {"Neither Side", "Left Side Only", "Right Side Only", "Both Sides"};

QLineEdit* shortBox(QWidget* parent, const char* tip)
{
    auto* box = new QLineEdit(parent);
    box->setMaxLength(4);
    box->setToolTip(QString::fromLatin1(tip));
    return box;
}

QComboBox* trimList(QWidget* parent, const char* tip)
{
    auto* list = new QComboBox(parent);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setToolTip(QString::fromLatin1(tip));
    return list;
}

// The chosen index is looked up directly in barMnemonics, so the descriptions must come in the
// same order as that table. The box starts with no entry chosen, and what counts later is its
// text, not its index.
void offerMnemonics(QComboBox* list)
{
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(barMnemonics_Descriptions());
    list->setCurrentIndex(-1);
    // Choosing a description puts its mnemonic into the box; typed text stays as typed.
    QObject::connect(list, &QComboBox::activated, list, [list](int index) {
        if (index >= 0 && index < barMnemonics.size())
            list->setEditText(barMnemonics.at(index).mnemonic);
    });
}

} // namespace

void setBarcodeMaintDriver(std::function<void(FrmBarcodeMaint&)> driver)
{
    g_driver = std::move(driver);
}

// rules is kept as a reference for the duplicate check on OK, so the caller's collection must
// outlive the window. The widgets are built and connected here but stay unfilled until load().
FrmBarcodeMaint::FrmBarcodeMaint(const colBarcodes& rules, int serverBuild, QWidget* parent)
    : CommandDialog(parent), rules_(rules), build_(serverBuild)
{
    setObjectName(QStringLiteral("frmBarcodeMaint"));
    setWindowTitle(QStringLiteral("Barcode Maintenance"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    int r = 0;
    // Each logical column takes two grid columns, label then field: column 1 puts the label in
    // grid column 2 and the field in 3. r is captured by reference, so a call uses the row reached
    // at that moment.
    const auto add = [&](const char* label, QWidget* w, int column = 0, int span = 1) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), r, column * 2);
        grid->addWidget(w, r, column * 2 + 1, 1, span);
    };

    cbTypes = new QComboBox(this);
    cbTypes->setToolTip(QStringLiteral("Select a Barcode Type"));
    if (barTypes.isEmpty())
        Load_BarTypes();
    QList<BarTypeRow> sorted;
    for (const BarTypeRow& row : barTypes) {
        if (!row.name.trimmed().isEmpty())
            sorted.append(row);
    }
    // The sort ignores case, and being stable it keeps types of equal name in table order. The
    // order matters beyond looks: typeChosen() and load() treat position 0 as the type that can be
    // expanded.
    std::stable_sort(sorted.begin(), sorted.end(), [](const BarTypeRow& a, const BarTypeRow& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // The type number travels as item data because the sorted position says nothing about it;
    // putFields() finds the entry by this number and fields() reads it back.
    for (const BarTypeRow& row : sorted)
        cbTypes->addItem(row.name, row.number);
    cbTypes->setCurrentIndex(-1);
    add("Barcode Type:", cbTypes, 0, 3);
    ++r;
    ckDecode = new QCheckBox(QStringLiteral("Decode this type:"), this);
    ckDecode->setLayoutDirection(Qt::RightToLeft);
    ckDecode->setToolTip(QStringLiteral("Select this to allow this barcode to be scanned"));
    ckExpand = new QCheckBox(QStringLiteral("Expand Symbology:"), this);
    ckExpand->setLayoutDirection(Qt::RightToLeft);
    ckExpand->setToolTip(QStringLiteral("Select this to allow this barcode to be expanded (Reg. Plessey only)"));
    grid->addWidget(ckDecode, r, 1);
    grid->addWidget(ckExpand, r, 3);
    ++r;
    tMinLength = shortBox(this, "Enter the minimum length of the barcode (0 = no min.)");
    tMaxLength = shortBox(this, "Enter the maximum length of the barcode (0 = no max.)");
    add("Minimum Length:", tMinLength);
    add("Maximum Length:", tMaxLength, 1);
    ++r;
    grid->addWidget(new QLabel(QStringLiteral("Set both Min Length and Max Length to zero to impose no length "
                                              "restriction"),
                               this),
                    r++, 0, 1, 4);
    lbTrimSpaces = new QComboBox(this);
    for (const char* name : kTrimSpaces)
        lbTrimSpaces->addItem(QString::fromLatin1(name));
    add("Trim all spaces from:", lbTrimSpaces, 0, 3);
    ++r;
    lbSubstFrom = new QComboBox(this);
    lbSubstFrom->addItems({QStringLiteral("Substitute Char"), QStringLiteral("Substitute String")});
    lbSubstFrom->setToolTip(QStringLiteral("Select the substitution type."));
    tSubFrom = shortBox(this, "Enter the character to substitute in the 0x00 hex format.");
    lbSubstTo = new QComboBox(this);
    lbSubstTo->addItems({QStringLiteral("with Char"), QStringLiteral("with String")});
    lbSubstTo->setToolTip(QStringLiteral("Select the substitution type."));
    tSubTo = shortBox(this, "Enter the character to be substituted in the 0x00 hex format.");
    grid->addWidget(lbSubstFrom, r, 0);
    grid->addWidget(tSubFrom, r, 1);
    grid->addWidget(lbSubstTo, r, 2);
    grid->addWidget(tSubTo, r, 3);
    ++r;
    tCtlTo = shortBox(this, "Enter the character to be substituted in the 0x00 hex format.");
    add("Substitute all embedded Control Codes with this character:", tCtlTo, 0, 3);
    ++r;
    lbTrimBegin = trimList(this, "Select or enter the number of characters to trim from the beginning of the barcode.");
    lbTrimEnd = trimList(this, "Select or enter the number of characters to trim from the end of the barcode.");
    add("Trim from Beginning:", lbTrimBegin);
    add("Trim from End:", lbTrimEnd, 1);
    ++r;
    tUseFirst = shortBox(this, "After trimming, this specifies the number of digits of the beginning of the barcode to be used.");
    add("Use First ## Digits", tUseFirst);
    grid->addWidget(new QLabel(QStringLiteral("(Enter Zero to keep the entire barcode)"), this), r++, 2, 1, 2);
    cmbPrefix = new QComboBox(this);
    cmbSuffix = new QComboBox(this);
    offerMnemonics(cmbPrefix);
    offerMnemonics(cmbSuffix);
    add("Scan Prefix:", cmbPrefix);
    add("Scan Suffix:", cmbSuffix, 1);
    ++r;
    grid->addWidget(new QLabel(QStringLiteral("Regular Expression Processing:"), this), r++, 0, 1, 4);
    lvRegEx = new RegExListEditor(this);
    lvRegEx->setFixedHeight(ui::twipsToPixelsY(1400, this));
    grid->addWidget(lvRegEx, r++, 0, 1, 4);
    mnuRegEx = lvRegEx->menu();
    bar->addMenu(mnuRegEx);
    txtNotes = new QPlainTextEdit(this);
    txtNotes->setToolTip(QStringLiteral("Enter a description to help you to remember the purpose of this barcode entry."));
    txtNotes->setFixedHeight(ui::twipsToPixelsY(700, this));
    add("Notes:", txtNotes, 0, 3);
    ++r;

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    outer->addLayout(buttons);

    // activated fires when the user picks an entry, not when code sets the index. That is why
    // putFields() has to call substKindChosen() itself after setting each kind.
    connect(cbTypes, &QComboBox::activated, this, [this] { typeChosen(); });
    connect(lbSubstFrom, &QComboBox::activated, this, [this] { substKindChosen(false); });
    connect(lbSubstTo, &QComboBox::activated, this, [this] { substKindChosen(true); });
    // Shared by all the change signals below. Several of them also fire when code sets a value,
    // hence the test of loading_.
    const auto mark = [this] {
        if (!loading_)
            ChangesMade = true;
    };
    for (QLineEdit* box : {tMinLength, tMaxLength, tSubFrom, tSubTo, tCtlTo, tUseFirst})
        connect(box, &QLineEdit::textChanged, this, mark);
    for (QComboBox* list : {cbTypes, lbTrimSpaces, lbSubstFrom, lbSubstTo})
        connect(list, &QComboBox::currentIndexChanged, this, mark);
    // These boxes take free text, so the edit text is watched rather than the index; it changes on
    // typing as well as on choosing an entry.
    for (QComboBox* list : {lbTrimBegin, lbTrimEnd, cmbPrefix, cmbSuffix})
        connect(list, &QComboBox::editTextChanged, this, mark);
    for (QCheckBox* box : {ckDecode, ckExpand})
        connect(box, &QCheckBox::toggled, this, mark);
    connect(txtNotes, &QPlainTextEdit::textChanged, this, mark);
    connect(lvRegEx, &RegExListEditor::changed, this, mark);
    connect(OKButton, &QPushButton::clicked, this, &FrmBarcodeMaint::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &FrmBarcodeMaint::CancelButton_Click);
    // The stored placement is looked up by object name, so this has to come after setObjectName()
    // above.
    placeWindow(this);
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmBarcodeMaint::~FrmBarcodeMaint() = default;

// Picking the first type ticks the expand box, and picking another one clears it, whatever it held
// before.
void FrmBarcodeMaint::typeChosen()
{
    // Only the first entry of the sorted list can be expanded.
    const bool first = cbTypes->currentIndex() == 0;
    ckExpand->setEnabled(first);
    ckExpand->setChecked(first);
}

// Fits one substitution box to the kind chosen beside it; target selects the "with" side. Index 0
// is a single character written like "0x41", hence the limit of 4, and index 1 is a free string.
// With no kind chosen the box becomes read-only and keeps its last limit. Going back from string
// to character cuts longer text to four characters, since QLineEdit truncates to a new maximum.
void FrmBarcodeMaint::substKindChosen(bool target)
{
    QComboBox* kind = target ? lbSubstTo : lbSubstFrom;
    QLineEdit* box = target ? tSubTo : tSubFrom;
    box->setReadOnly(kind->currentIndex() < 0);
    if (kind->currentIndex() == 1) {
        box->setMaxLength(32767);
        box->setToolTip(target ? QStringLiteral("Enter the string of characters to be substituted.")
                               : QStringLiteral("Enter a string of characters to substitute."));
    } else if (kind->currentIndex() == 0) {
        box->setMaxLength(4);
        box->setToolTip(target ? QStringLiteral("Enter the character to be substituted in the 0x00 hex format.")
                               : QStringLiteral("Enter the character to substitute in the 0x00 hex format."));
    }
}

void FrmBarcodeMaint::putFields(const BarcodeMaintFields& f)
{
    // A number that is not in the list makes findData() answer -1, so an unknown type shows as no
    // selection, just like a negative symbology.
    cbTypes->setCurrentIndex(f.symbology < 0 ? -1 : cbTypes->findData(f.symbology));
    ckDecode->setChecked(f.decode);
    ckExpand->setChecked(f.expand);
    tMinLength->setText(f.minLength);
    tMaxLength->setText(f.maxLength);
    tMinLength->setEnabled(f.lengthsEnabled);
    tMaxLength->setEnabled(f.lengthsEnabled);
    lbTrimSpaces->setCurrentIndex(f.trimSpaces);
    lbSubstFrom->setCurrentIndex(f.subFromKind);
    // The kind must be applied before the text is set: the box starts with a limit of 4, so a
    // stored string such as "ABCDEF" would otherwise arrive as "ABCD".
    substKindChosen(false);
    tSubFrom->setText(f.subFrom);
    lbSubstTo->setCurrentIndex(f.subToKind);
    substKindChosen(true);
    tSubTo->setText(f.subTo);
    tCtlTo->setText(f.ctlTo);
    for (QComboBox* list : {lbTrimBegin, lbTrimEnd}) {
        list->clear();
        if (f.trimListsOffered)
            list->addItem(QString::fromLatin1(kToFitField));
        // Adding the first item to an empty combo box selects it, so the selection is taken back
        // before the stored text is put in below. Whether the item was offered can be read later
        // from the list's count, as fields() does.
        list->setCurrentIndex(-1);
    }
    lbTrimBegin->setEditText(f.trimBegin);
    lbTrimEnd->setEditText(f.trimEnd);
    tUseFirst->setText(f.useFirst);
    cmbPrefix->setEditText(f.prefix);
    cmbSuffix->setEditText(f.suffix);
    txtNotes->setPlainText(f.notes);
    txtNotes->setEnabled(f.notesEnabled);
    lvRegEx->setRows(f.regEx);
}

// Everything between setting and clearing loading_ may fire change signals without marking an
// edit; ChangesMade then takes the value the caller gave. The enabling steps come after
// putFields() because that call sets some enabled states of its own.
void FrmBarcodeMaint::load(BarcodeMaintMode mode, const BarcodeMaintFields& fields, bool typeOpen, bool editable,
                           bool changesMade)
{
    loading_ = true;
    Mode = mode;
    putFields(fields);
    // An update keeps the stored flag only where the type allows expanding; a copy keeps it always.
    if (mode == BarcodeMaintMode::Update && cbTypes->currentIndex() != 0)
        ckExpand->setChecked(false);
    // The box is hidden, yet its tick still carries the expand flag: fields() reads it whether it
    // shows or not.
    ckExpand->setVisible(false);
    ckExpand->setEnabled(cbTypes->currentIndex() == 0);
    cbTypes->setEnabled(typeOpen);
    const bool fieldsOpen = editable && mode != BarcodeMaintMode::Delete;
    for (QWidget* w : std::initializer_list<QWidget*>{ckDecode, lbTrimSpaces, lbSubstFrom, tSubFrom, lbSubstTo, tSubTo,
                                                      tCtlTo, lbTrimBegin, lbTrimEnd, tUseFirst, cmbPrefix, cmbSuffix}) {
        w->setEnabled(fieldsOpen);
        if (!fieldsOpen)
            w->setFocusPolicy(Qt::NoFocus);
    }
    // The length boxes and the notes are only ever closed here, never opened, because putFields()
    // has already enabled or disabled them from lengthsEnabled and notesEnabled.
    if (!fieldsOpen) {
        tMinLength->setEnabled(false);
        tMaxLength->setEnabled(false);
        txtNotes->setReadOnly(true);
    }
    if (!fields.notesEnabled)
        txtNotes->setEnabled(false);
    lvRegEx->setEditable(fieldsOpen);
    // A read-only update leaves the expression list enabled though not editable; a delete disables
    // it altogether.
    lvRegEx->setEnabled(mode != BarcodeMaintMode::Delete);
    mnuRegEx->menuAction()->setEnabled(fieldsOpen);
    ChangesMade = changesMade;
    loading_ = false;
}

// Takes a snapshot of the widgets, unchecked and untrimmed. Both OKButton_Click() and the caller
// use it, the caller after the window has closed.
BarcodeMaintFields FrmBarcodeMaint::fields() const
{
    BarcodeMaintFields f;
    f.symbology = cbTypes->currentIndex() < 0 ? -1 : cbTypes->currentData().toInt();
    f.decode = ckDecode->isChecked();
    f.expand = ckExpand->isChecked();
    f.minLength = tMinLength->text();
    f.maxLength = tMaxLength->text();
    f.lengthsEnabled = tMinLength->isEnabled();
    // No selection is index -1, which is read as 0, "Neither Side". The substitution kinds below
    // keep their -1, since OKButton_Click() acts on a negative kind.
    f.trimSpaces = std::max(0, lbTrimSpaces->currentIndex());
    f.subFromKind = lbSubstFrom->currentIndex();
    f.subFrom = tSubFrom->text();
    f.subToKind = lbSubstTo->currentIndex();
    f.subTo = tSubTo->text();
    f.ctlTo = tCtlTo->text();
    f.trimBegin = lbTrimBegin->currentText();
    f.trimEnd = lbTrimEnd->currentText();
    f.trimListsOffered = lbTrimBegin->count() > 0;
    f.useFirst = tUseFirst->text();
    f.prefix = cmbPrefix->currentText();
    f.suffix = cmbSuffix->currentText();
    f.notes = txtNotes->toPlainText();
    f.notesEnabled = txtNotes->isEnabled();
    f.regEx = lvRegEx->rows();
    return f;
}

void FrmBarcodeMaint::OKButton_Click()
{
    try {
        // An update without the right to edit: nothing can have changed.
        if (!cbTypes->isEnabled() && !ckDecode->isEnabled() && Mode != BarcodeMaintMode::Delete) {
            // Leaving as cancelled makes the caller skip its write. Delete mode has the same two
            // widgets disabled, so the condition excludes it; otherwise a confirmed delete would
            // come out as a cancel.
            finish(true);
            return;
        }
        BarcodeMaintFields f = fields();
        BarcodeMaintFocus focus = BarcodeMaintFocus::None;
        const bool ok = BarcodeMaint_Validate(Mode, f, rules_, build_, &focus);
        // The check writes back what it normalised.
        loading_ = true;
        // The caller calls fields() again after the window closes, so normalised values held just
        // in f would be lost. A "from" kind that the check left negative clears both lists, as the
        // two kinds belong together. loading_ keeps this write-back from counting as an edit.
        if (f.subFromKind < 0) {
            lbSubstFrom->setCurrentIndex(-1);
            lbSubstTo->setCurrentIndex(-1);
        }
        tSubFrom->setText(f.subFrom);
        tSubTo->setText(f.subTo);
        tCtlTo->setText(f.ctlTo);
        loading_ = false;
        if (!ok) {
            // The cursor goes to the field the check named; a focus value not listed here ends at
            // lbTrimBegin. The window stays open with the input as it stands.
            QWidget* target = focus == BarcodeMaintFocus::Type        ? static_cast<QWidget*>(cbTypes)
                              : focus == BarcodeMaintFocus::MinLength ? tMinLength
                              : focus == BarcodeMaintFocus::SubFrom   ? tSubFrom
                              : focus == BarcodeMaintFocus::SubTo     ? tSubTo
                              : focus == BarcodeMaintFocus::CtlTo     ? tCtlTo
                                                                      : static_cast<QWidget*>(lbTrimBegin);
            target->setFocus();
            return;
        }
        finish(false);
    } catch (const RunError& e) {
        // An error thrown by the check also leaves the window open, because finish() has not been
        // reached.
        ShowRunError(e, QStringLiteral("OKButton_Click"));
    } catch (const std::exception& e) {
        ShowUnexpectedError("OKButton_Click", e);
    }
}

// Also reached from the close box and Escape. Yes goes through OKButton_Click(), so input that
// fails the check keeps the window open instead of being dropped; an answer other than Yes or No
// returns to editing. A delete has nothing to save and never asks.
void FrmBarcodeMaint::CancelButton_Click()
{
    if (Mode != BarcodeMaintMode::Delete && ChangesMade) {
        switch (askSaveChanges()) {
        case qv::ui::Answer::Yes: OKButton_Click(); return;
        case qv::ui::Answer::No: break;
        default: return;
        }
    }
    finish(true);
}

// Cancel is the result the caller reads. It is set on its own because closeByCode() does nothing
// more for a window that is not visible, as can be the case under a driver.
void FrmBarcodeMaint::finish(bool cancelled)
{
    Cancel = cancelled;
    closeByCode(!cancelled);
}

void FrmBarcodeMaint::showModal()
{
    // Starts as cancelled, so an ending that does not pass through finish(false) counts as a
    // cancel.
    Cancel = true;
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

void FrmBarcodeMaint::unload()
{
    saveWindow(this);
}

} // namespace qv::admin
