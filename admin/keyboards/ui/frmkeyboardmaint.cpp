/*
 * Runs the keyboard map window, with one map on the left or, when the global keyboardMode is
 * "Compare", two maps side by side. Key edits go straight into the shared leftMap and rightMap and
 * into the matching list rows, and set ChangesMade or ChangesMadeRight. Saving is a separate step:
 * popSave_Click writes the changed maps locally, uploads the file with ConfigFilePut and restores
 * the earlier local copy if the upload fails. Rows and keys are tied together by the key code,
 * which also pairs the two lists in a comparison.
 */
#include "admin/keyboards/ui/frmkeyboardmaint.h"

#include "admin/core/runerror.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/keyboards/kbdefs.h"
#include "admin/keyboards/keymaps.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/keyboards/ui/dialogsupport.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "admin/keyboards/ui/keyboardprint.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/fetchedcopy.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::admin {

namespace {

// While this is set, showModal hands the window to it and does not call exec.
std::function<void(FrmKeyboardMaint&)> g_driver;

// Side 0 is the left map and any other value the right one. The result is a reference to the
// shared map, so a change made through it takes effect at once, before any save.
KeyboardMapInfo& mapOf(int side)
{
    return side == 0 ? leftMap : rightMap;
}

// Both lists build their row keys this way, so the same code gives the same row key left and
// right; syncSelection relies on that.
QString rowKey(const QString& code)
{
    return QStringLiteral("CODE-") + code;
}

// The key behind a row: the last six characters of its key are the code.
std::shared_ptr<clsKeymap> keyOf(int side, ui::ListRow* row)
{
    // Counts on codes of exactly six characters: "CODE-123456" yields "123456". A null row gives a
    // null key, so callers need only one check for "nothing selected" and "not in the map".
    return row ? mapOf(side).keys.Item(row->key().right(6)) : nullptr;
}

bool accessFailed()
{
    qv::ui::MsgBox(QStringLiteral("Could not access Key Mapping."), qv::ui::Buttons::OK, qv::ui::Icon::Exclamation,
                   QStringLiteral("Selection Error"));
    return false;
}

// Gives, for example, "ABC (VT) Office" for device ABC, host VT and name Office; saveBoth lists
// the changed maps in this form.
QString describeMap(const KeyboardMapInfo& m)
{
    return m.rawDevice + QStringLiteral(" (") + m.host + QStringLiteral(") ") + m.name;
}

// Null when nothing is selected; callers use that as a state of its own, not just as an error.
ui::ListRow* selectedRow(ui::ListView* list)
{
    const auto rows = list->selectedRows();
    return rows.isEmpty() ? nullptr : rows.first();
}

} // namespace

void setKeyboardMaintDriver(std::function<void(FrmKeyboardMaint&)> driver)
{
    g_driver = std::move(driver);
}

FrmKeyboardMaint::FrmKeyboardMaint(QWidget* parent) : CommandDialog(parent)
{
    setObjectName(QStringLiteral("frmKeyboardMaint"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    auto* bar = new QMenuBar(this);
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    popSave = mnuFile->addAction(QStringLiteral("&Save Changes"));
    popSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    popSep = mnuFile->addSeparator();
    popDefaults = mnuFile->addAction(QStringLiteral("&Load Defaults"));
    popPrint = mnuFile->addAction(QStringLiteral("&Print Keyboard"));
    popExport = mnuFile->addAction(QStringLiteral("&Export Keyboard"));
    popSep3 = mnuFile->addSeparator();
    popExit = mnuFile->addAction(QStringLiteral("E&xit"));
    popEditor = bar->addMenu(QStringLiteral("&Key Map"));
    popAdd = popEditor->addAction(QStringLiteral("&Add"));
    popEdit = popEditor->addAction(QStringLiteral("&Edit"));
    popClear = popEditor->addAction(QStringLiteral("&Clear"));
    // Not part of the menu bar: eventFilter opens this menu on a right-click in a comparison,
    // after prepareComparePopup has picked which two of its four items show.
    popCompare = new QMenu(QStringLiteral("&Compare"), this);
    popCopyLeft = popCompare->addAction(QStringLiteral("Copy Mnemonic to &Left"));
    popClearRight = popCompare->addAction(QStringLiteral("&Clear Mnemonic"));
    popCopyRight = popCompare->addAction(QStringLiteral("Copy Mnemonic to &Right"));
    popClearLeft = popCompare->addAction(QStringLiteral("&Clear Mnemonic"));

    // Both sides are always built; Keyboard_ListSetup later hides the right one outside a
    // comparison. The lambdas below capture side by value, so each keeps its own side after the
    // loop ends.
    for (int side = 0; side < 2; ++side) {
        frKeyboards[side] = new QGroupBox(this);
        auto* grid = new QGridLayout(frKeyboards[side]);
        const char* captions[] = {"Device Name:", "Device Type:", "Emulation:", "Based On:"};
        QLabel** values[] = {&lDeviceName[side], &lDeviceType[side], &lEmulation[side], &lBasedOn[side]};
        for (int i = 0; i < 4; ++i) {
            // Two caption and value pairs per grid row: i = 3 puts its caption at row 1, column 2
            // and its value at row 1, column 3.
            grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), frKeyboards[side]), i / 2, (i % 2) * 2);
            *values[i] = new QLabel(frKeyboards[side]);
            QFont bold = (*values[i])->font();
            bold.setBold(true);
            (*values[i])->setFont(bold);
            grid->addWidget(*values[i], i / 2, (i % 2) * 2 + 1);
        }
        lvKeys[side] = new ui::ListView(this);
        lvKeys[side]->setObjectName(QStringLiteral("lvKeys"));
        lvKeys[side]->setToolTip(QStringLiteral("Right-click on row for options"));
        // Mouse presses in an item view arrive at its viewport, so the filter has to sit there and
        // not on the list itself.
        lvKeys[side]->viewport()->installEventFilter(this);
        // columnClicked counts columns from 0, while the sort helper is passed the number counted
        // from 1.
        connect(lvKeys[side], &ui::ListView::columnClicked, this,
                [this, side](int column) { ListView_SuperSort(lvKeys[side], column + 1); });
        connect(lvKeys[side], &QTreeWidget::itemClicked, this, [this, side] {
            if (comparison())
                syncSelection(side);
        });
    }
    // Only the left list opens the editor on a double-click. The visibility of the Key Map menu
    // serves as the editable flag, as setEditable leaves it.
    connect(lvKeys[0], &ui::ListView::rowDoubleClicked, this, [this] {
        if (popEditor->menuAction()->isVisible() && !comparison())
            KeyMaint_Update();
    });

    // The key commands run from this one-shot timer, 10 ms after the menu item fires, so the modal
    // editor opens once the menu's own handler has returned. There is one pending verb: a second
    // command within that time replaces the first.
    tmrPopup = new QTimer(this);
    tmrPopup->setSingleShot(true);
    tmrPopup->setInterval(10);
    connect(tmrPopup, &QTimer::timeout, this, [this] {
        tmrPopup->stop();
        // "Delete" is the Clear item and acts on the left side; the comparison menu calls
        // KeyMaint_Remove directly with its own side.
        if (pendingVerb_ == QLatin1String("Add"))
            KeyMaint_Add();
        else if (pendingVerb_ == QLatin1String("Edit"))
            KeyMaint_Update();
        else if (pendingVerb_ == QLatin1String("Delete"))
            KeyMaint_Remove(0);
    });
    const auto later = [this](const char* verb) {
        return [this, verb] {
            pendingVerb_ = QString::fromLatin1(verb);
            tmrPopup->start();
        };
    };
    connect(popAdd, &QAction::triggered, this, later("Add"));
    connect(popEdit, &QAction::triggered, this, later("Edit"));
    connect(popClear, &QAction::triggered, this, later("Delete"));
    connect(popEditor, &QMenu::aboutToShow, this, &FrmKeyboardMaint::popEditor_Show);
    // Worked out at each opening, because keyboardMode is a global that can change after the
    // window is built.
    connect(mnuFile, &QMenu::aboutToShow, this,
            [this] { popDefaults->setEnabled(keyboardMode != QLatin1String("Create")); });
    connect(popSave, &QAction::triggered, this, &FrmKeyboardMaint::popSave_Click);
    connect(popDefaults, &QAction::triggered, this, &FrmKeyboardMaint::popDefaults_Click);
    connect(popPrint, &QAction::triggered, this, &FrmKeyboardMaint::popPrint_Click);
    connect(popExport, &QAction::triggered, this, &FrmKeyboardMaint::popExport_Click);
    connect(popExit, &QAction::triggered, this, &FrmKeyboardMaint::popExit_Click);
    // A selected row on the receiving side means the key exists there, so only its mnemonic is
    // replaced; with none selected the whole key is added. syncSelection sets up this state just
    // before the menu opens.
    connect(popCopyLeft, &QAction::triggered, this, [this] {
        if (selectedRow(lvKeys[0]))
            copyMnemonic(0);
        else
            copyKey(0);
    });
    connect(popCopyRight, &QAction::triggered, this, [this] {
        if (selectedRow(lvKeys[1]))
            copyMnemonic(1);
        else
            copyKey(1);
    });
    connect(popClearLeft, &QAction::triggered, this, [this] { KeyMaint_Remove(0); });
    connect(popClearRight, &QAction::triggered, this, [this] { KeyMaint_Remove(1); });

    auto* outer = new QVBoxLayout(this);
    outer->setMenuBar(bar);
    auto* sides = new QGridLayout;
    for (int side = 0; side < 2; ++side) {
        sides->addWidget(frKeyboards[side], 0, side);
        sides->addWidget(lvKeys[side], 1, side);
    }
    sides->setRowStretch(1, 1);
    outer->addLayout(sides);
    resize(ui::twipsToPixelsX(7000, this), ui::twipsToPixelsY(6000, this));
}

FrmKeyboardMaint::~FrmKeyboardMaint() = default;

// Reads the global mode at each call, so the mode must be set before setEditable or a click
// handler depends on it.
bool FrmKeyboardMaint::comparison() const
{
    return keyboardMode == QLatin1String("Compare");
}

void FrmKeyboardMaint::Keyboard_ListSetup(bool compare)
{
    try {
        // Outside a comparison the right list is left untouched and only hidden below.
        for (int side = 0; side < (compare ? 2 : 1); ++side) {
            ui::ListView* list = lvKeys[side];
            list->clearColumns();
            list->clearRows();
            QString name = QStringLiteral("lvKeys");
            const char* captions[] = {"Modifier", "Key", "Code", "Mnemonic"};
            const double widths[] = {1000, 1000, 1000, 2400};
            // The width lookup gets the column number counted from 1 and the name "lvKeys", the
            // same name unload stores the widths under.
            for (int i = 0; i < 4; ++i)
                list->addColumn(QString::fromLatin1(captions[i]), Listview_GetColumnWidth(list, i + 1, widths[i], name));
        }
        frKeyboards[1]->setVisible(compare);
        lvKeys[1]->setVisible(compare);
        // Only ever widens: a window already broader than 9000 twips keeps its width, and the
        // height does not change.
        if (compare)
            resize(std::max(width(), ui::twipsToPixelsX(9000, this)), height());
    } catch (const std::exception& e) {
        ShowUnexpectedError("Keyboard_ListSetup", e);
    }
}

// Fixes the column order the other methods read by number: 0 modifier, 1 key name, 2 code, 3
// mnemonic. Column 3 holds the masked text, so the real mnemonic must be taken from the key, never
// from the row.
void FrmKeyboardMaint::addRow(int side, const clsKeymap& key)
{
    lvKeys[side]->addRow(rowKey(key.code), key.modifier, {key.Char, key.code, Script_Mask(key.mnemonic.trimmed())});
}

// Rebuilds the rows from the maps, so the maps must be loaded first. Edits already made survive a
// reload because they live in the map and not in the list.
void FrmKeyboardMaint::Keyboard_ListLoad(bool compare)
{
    try {
        for (int side = 0; side < (compare ? 2 : 1); ++side) {
            ui::ListView* list = lvKeys[side];
            // Painting is held back until the rows are in, and list sorting is off so that they
            // stay in the order worked out below.
            list->setUpdatesEnabled(false);
            list->setSorted(false);
            list->clearRows();
            // Ordered by modifier and, within a modifier, by key name.
            QList<std::shared_ptr<clsKeymap>> keys;
            keys.reserve(mapOf(side).keys.Count());
            for (const auto& k : mapOf(side).keys)
                keys.append(k);
            // Case is ignored, so "alt" and "ALT" fall in one group and the key name decides
            // within it. Keys equal in both keep the order of the collection, since the sort is
            // stable.
            std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
                const int m = a->modifier.compare(b->modifier, Qt::CaseInsensitive);
                return m != 0 ? m < 0 : a->Char.compare(b->Char, Qt::CaseInsensitive) < 0;
            });
            for (const auto& k : keys)
                addRow(side, *k);
            // Brings back the row last edited or cleared; an empty code, or one no longer in the
            // list, leaves the selection alone.
            if (!lastKeyCode.isEmpty()) {
                if (ui::ListRow* row = list->row(rowKey(lastKeyCode))) {
                    list->setCurrentRow(row);
                    list->scrollToItem(row);
                }
            }
            list->setUpdatesEnabled(true);
        }
    } catch (const std::exception& e) {
        ShowUnexpectedError("Keyboard_ListLoad", e);
    }
}

void FrmKeyboardMaint::fillLabels(int side)
{
    const KeyboardMapInfo& m = mapOf(side);
    lDeviceName[side]->setText(m.name);
    lDeviceType[side]->setText(m.rawDevice);
    lEmulation[side]->setText(m.host);
    lBasedOn[side]->setText(m.basedOn);
}

// Applies the mode to the menus: Save also stays available in a comparison, while defaults, export
// and the Key Map menu need an editable single map. The last line matters beyond its looks, since
// the double-click handler and eventFilter read that visibility to decide whether editing is
// allowed.
void FrmKeyboardMaint::setEditable(bool editable)
{
    const bool compare = comparison();
    popSave->setVisible(editable || compare);
    popSep->setVisible(editable && !compare);
    popDefaults->setVisible(editable && !compare);
    popExport->setVisible(editable && !compare);
    popPrint->setVisible(!compare);
    popEditor->menuAction()->setVisible(editable && !compare);
}

// Codes of the left rows without the five-character "CODE-" prefix; KeyMaint_Add hands them to the
// editor as the codes already in use.
QSet<QString> FrmKeyboardMaint::leftCodes() const
{
    QSet<QString> codes;
    for (ui::ListRow* row : lvKeys[0]->rows()) {
        if (row->key().startsWith(QLatin1String("CODE-")))
            codes.insert(row->key().mid(5));
    }
    return codes;
}

// Runs on aboutToShow, so it covers both the menu bar and the right-click popup. Clear needs a row
// whose mnemonic column is not blank; Edit needs just a row.
void FrmKeyboardMaint::popEditor_Show()
{
    ui::ListRow* row = selectedRow(lvKeys[0]);
    popAdd->setEnabled(true);
    popEdit->setEnabled(row != nullptr);
    popClear->setEnabled(row && !row->text(3).trimmed().isEmpty());
}

void FrmKeyboardMaint::KeyMaint_Add()
{
    try {
        KeyMaintSetup s;
        s.mode = KeyMaintMode::KeyAdd;
        s.caption = QStringLiteral("Add Key Entry");
        s.keyLabel = QStringLiteral("Key Code:");
        s.showTapText = true;
        s.showModifierAndKey = true;
        // Offers the modifiers already in the list, without blanks or repeats and in row order.
        // Rows with Alt, Ctrl, Alt give Alt and Ctrl, with Alt preset; an empty list presets
        // "None" and leaves modifierList as it was.
        QStringList modifiers;
        for (ui::ListRow* row : lvKeys[0]->rows()) {
            const QString m = row->text(0);
            if (!m.trimmed().isEmpty() && !modifiers.contains(m))
                modifiers << m;
        }
        if (!modifiers.isEmpty())
            s.modifierList = modifiers;
        s.fields.modifier = modifiers.isEmpty() ? QStringLiteral("None") : modifiers.first();
        s.mappingList = currentMnemonicTable.descriptions();
        s.context.leftCodes = leftCodes();
        // Emptied before each editing session, so values kept for an earlier key cannot end up in
        // this one.
        secrets_.clear();
        s.secrets = secrets_;
        const KeyMaintResult r = KeyMaint_Show(s, this);
        if (r.cancel)
            return;
        const QString code = r.fields.tapText.trimmed();
        // A chosen table row (0 or higher) returns the mnemonic ready to store; typed text has row
        // -1 and goes through Script_Recode with the same secrets_ the editor was given.
        const QString mnemonic = r.fields.mappingRow >= 0 ? r.mapping
                                                           : Script_Recode(secrets_, r.fields.mappingText.trimmed());
        // The code serves both as a field and as the collection key. A null result means the code
        // is taken; the throw then skips both the new row and the change flag.
        auto key = leftMap.keys.Add(r.fields.modifier, r.fields.keyName, code, mnemonic, code);
        if (!key)
            throw duplicateKeyError();
        addRow(0, *key);
        ChangesMade = true;
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("KeyMaint_Add"));
    }
}

void FrmKeyboardMaint::KeyMaint_Update()
{
    try {
        ui::ListRow* row = selectedRow(lvKeys[0]);
        if (!row)
            return;
        // Remembered before the editor opens, so a later reload selects this row even if the edit
        // is cancelled.
        lastKeyCode = row->text(2);
        const auto key = keyOf(0, row);
        if (!key) {
            accessFailed();
            return;
        }
        // A key that is part of the keyboard definition can only get another mnemonic. Its
        // modifier and name appear in a fixed caption such as "Alt-F1 (123456)", while other keys
        // have both fields open to change. The code stays the same in either case.
        const bool definitionKey = leftMap.definitionKeys.Item(key->code) != nullptr;
        KeyMaintSetup s;
        s.mode = KeyMaintMode::KeyUpdate;
        s.caption = QStringLiteral("Update Key Entry");
        s.fields.comboVisible = true;
        if (definitionKey) {
            s.fields.comboCaption = key->modifier + QLatin1Char('-') + key->Char + QStringLiteral(" (") + key->code
                                    + QLatin1Char(')');
        } else {
            s.keyLabel = QStringLiteral("Key Code:");
            s.fields.comboCaption = key->code;
            s.showModifierAndKey = true;
            s.fields.modifier = key->modifier;
            s.fields.keyName = key->Char;
        }
        s.mappingList = currentMnemonicTable.descriptions();
        const int tableRow = currentMnemonicTable.rowOfMnemonic(key->mnemonic);
        // The order matters: secrets_ is cleared, then passed to Script_Decode for a mnemonic not
        // in the table, and only then given to the editor. Script_Recode below needs the same
        // secrets_ to turn the edited text back into its stored form.
        secrets_.clear();
        s.fields.mappingRow = tableRow;
        s.fields.mappingText = tableRow >= 0 ? currentMnemonicTable.description(tableRow)
                                             : Script_Decode(secrets_, key->mnemonic.trimmed());
        s.secrets = secrets_;
        const KeyMaintResult r = KeyMaint_Show(s, this);
        if (r.cancel)
            return;
        // Changes the shared key object itself, so the map is up to date without being added to
        // again; the row gets only the masked text.
        key->mnemonic = r.fields.mappingRow >= 0 ? r.mapping : Script_Recode(secrets_, r.fields.mappingText.trimmed());
        row->setText(3, Script_Mask(key->mnemonic.trimmed()));
        if (!definitionKey) {
            key->modifier = r.fields.modifier;
            key->Char = r.fields.keyName;
            row->setText(0, key->modifier);
            row->setText(1, key->Char);
        }
        ChangesMade = true;
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("KeyMaint_Update"));
    }
}

// Clears or deletes, depending on the key: one from the keyboard definition stays in the map with
// an empty mnemonic, any other leaves both the map and the list. Serves both sides and sets the
// change flag of the side it was called for.
void FrmKeyboardMaint::KeyMaint_Remove(int side)
{
    try {
        ui::ListRow* row = selectedRow(lvKeys[side]);
        const auto key = keyOf(side, row);
        if (!key) {
            accessFailed();
            return;
        }
        KeyboardMapInfo& m = mapOf(side);
        if (m.definitionKeys.Item(key->code)) {
            key->mnemonic.clear();
            row->setText(3, QString());
            lastKeyCode = key->code;
        } else {
            // The local shared pointer keeps the key alive while the collection drops its own
            // reference.
            m.keys.Remove(key->code);
            lvKeys[side]->removeRow(row);
        }
        (side == 0 ? ChangesMade : ChangesMadeRight) = true;
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("KeyMaint_Remove"));
    }
}

// Needs a selected row on both sides, as syncSelection leaves them when the code exists in both
// maps. The modifier and key name of the target stay as they are.
void FrmKeyboardMaint::copyMnemonic(int toSide)
{
    const int from = 1 - toSide;
    ui::ListRow* target = selectedRow(lvKeys[toSide]);
    const auto key = keyOf(toSide, target);
    const auto source = keyOf(from, selectedRow(lvKeys[from]));
    if (!key || !source) {
        accessFailed();
        return;
    }
    // The stored mnemonic itself: a protected value stays the source's, byte for byte.
    key->mnemonic = source->mnemonic;
    target->setText(3, Script_Mask(key->mnemonic.trimmed()));
    (toSide == 0 ? ChangesMade : ChangesMadeRight) = true;
}

// Adds the other side's key under the same code, with modifier, name and mnemonic. An existing
// code is refused with a message and never overwritten, and the change flag is set only after a
// real addition.
void FrmKeyboardMaint::copyKey(int toSide)
{
    const int from = 1 - toSide;
    const auto source = keyOf(from, selectedRow(lvKeys[from]));
    if (!source) {
        accessFailed();
        return;
    }
    KeyboardMapInfo& m = mapOf(toSide);
    if (m.keys.Item(source->code)) {
        qv::ui::MsgBox(QStringLiteral("Cannot copy the key because the keycode ") + source->code
                           + (toSide == 0 ? QStringLiteral(" already exists in the left keybaord map.")
                                          : QStringLiteral(" already exists in the right keybaord map.")),
                       qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QStringLiteral("Copy Key Error"));
        return;
    }
    const auto key = m.keys.Add(source->modifier, source->Char, source->code, source->mnemonic, source->code);
    addRow(toSide, *key);
    ui::ListRow* row = lvKeys[toSide]->row(rowKey(key->code));
    lvKeys[toSide]->setCurrentRow(row);
    // Lets pending events run before the scroll, so the list has had a chance to lay out the new
    // row.
    QCoreApplication::processEvents();
    lvKeys[toSide]->scrollToItem(row);
    (toSide == 0 ? ChangesMade : ChangesMadeRight) = true;
}

// Selects the clicked row, pairs the other list with it and sets up the menu; false means no menu
// is shown. A row with a blank mnemonic still gets selected and paired but offers nothing to copy
// or clear.
bool FrmKeyboardMaint::prepareComparePopup(int side, ui::ListRow* row)
{
    if (!row)
        return false;
    lvKeys[side]->setCurrentRow(row);
    syncSelection(side);
    if (row->text(3).trimmed().isEmpty())
        return false;
    // Read only after syncSelection, when a selection on the other side means the same code exists
    // there. It decides between "Copy Mnemonic" and "Copy Key", and the menu handler tests the
    // same selection again when clicked.
    const bool otherHasRow = selectedRow(lvKeys[1 - side]) != nullptr;
    const bool fromRight = side == 1;
    popCopyLeft->setVisible(fromRight);
    popClearRight->setVisible(fromRight);
    popCopyRight->setVisible(!fromRight);
    popClearLeft->setVisible(!fromRight);
    if (fromRight)
        popCopyLeft->setText(otherHasRow ? QStringLiteral("Copy Mnemonic to &Left") : QStringLiteral("Copy Key to &Left"));
    else
        popCopyRight->setText(otherHasRow ? QStringLiteral("Copy Mnemonic to &Right")
                                          : QStringLiteral("Copy Key to &Right"));
    return true;
}

void FrmKeyboardMaint::syncSelection(int fromSide)
{
    ui::ListRow* row = selectedRow(lvKeys[fromSide]);
    ui::ListView* other = lvKeys[1 - fromSide];
    // Looks up the same "CODE-" row key in the other list.
    ui::ListRow* match = row ? other->row(row->key()) : nullptr;
    if (match) {
        other->setCurrentRow(match);
        other->scrollToItem(match);
    } else {
        // Without a partner the other list must end up with no selection, since an old one would
        // make the copy command overwrite an unrelated key.
        other->clearSelectedRows();
        other->setCurrentItem(nullptr);
    }
}

// Takes over plain right-clicks on the two lists and passes on other events, including
// right-clicks with Shift, Ctrl or Alt held. A press it handles is swallowed, so the list does not
// process it as well.
bool FrmKeyboardMaint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        for (int side = 0; side < 2; ++side) {
            if (watched != lvKeys[side]->viewport() || press->button() != Qt::RightButton
                || (press->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
                continue;
            // A single map that is not editable gets no menu at all.
            if (!popEditor->menuAction()->isVisible() && !comparison())
                return true;
            // The position is relative to the viewport, which is also what itemAt expects; the
            // popup below needs the screen position instead.
            const QPoint at = press->position().toPoint();
            ListView_ProcessRightClick(lvKeys[side], at);
            auto* row = static_cast<ui::ListRow*>(lvKeys[side]->itemAt(at));
            if (!comparison()) {
                if (row)
                    lvKeys[side]->setCurrentRow(row);
                // Opens even when the click hit no row, since Add does not need one;
                // popEditor_Show then sets the items by the current selection.
                popEditor->popup(press->globalPosition().toPoint());
            } else if (prepareComparePopup(side, row)) {
                popCompare->popup(press->globalPosition().toPoint());
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmKeyboardMaint::popDefaults_Click()
{
    if (leftMap.definitionFile.isEmpty()) {
        qv::ui::MsgBox(QStringLiteral("Defaults cannot be loaded because the Keyboard Definition is missing. Please "
                                      "report this event to Quorvantis Technical Support."),
                       qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QStringLiteral("Cannot Load Defaults"));
        return;
    }
    if (qv::ui::MsgBox(QStringLiteral("Are you sure that you want to reset this entire keyboard back to the default "
                                      "mappings?"),
                       qv::ui::Buttons::YesNo, qv::ui::Icon::Question, QStringLiteral("Restore Default Keyboard Mappings"))
        != qv::ui::Answer::Yes)
        return;
    // Cleared first, so the reload does not go back to the row of an earlier edit.
    lastKeyCode.clear();
    Keyboard_LoadDefaults();
    Keyboard_ListLoad(false);
    ChangesMade = true;
}

void FrmKeyboardMaint::popPrint_Click()
{
    // Printing and export are both refused while edits are unsaved.
    if (ChangesMade) {
        qv::ui::MsgBox(QStringLiteral("Changes are pending, please save changes before printing."), qv::ui::Buttons::OK,
                       qv::ui::Icon::Exclamation, QStringLiteral("Changes Pending"));
        return;
    }
    Keyboard_Print();
}

void FrmKeyboardMaint::popExport_Click()
{
    if (ChangesMade) {
        qv::ui::MsgBox(QStringLiteral("Changes to this keyboard map are pending. Please save the changes before "
                                      "exporting the keyboard map."),
                       qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QStringLiteral("Export Keyboard Map"));
        return;
    }
    // Names the keyboard by the texts fillLabels put on the left side, so the labels must be
    // filled before an export.
    Keyboard_Export(lDeviceType[0]->text(), lEmulation[0]->text());
}

void FrmKeyboardMaint::popSave_Click()
{
    // A save runs (the upload lets events through): a second Ctrl+S is not a second save.
    if (!isEnabled() || saving_)
        return;
    saving_ = true;
    // The save methods can return early or throw at several points, some with the window still
    // disabled, so the lines after the catch enable it, reset the hourglass and drop the guard for
    // all of them.
    try {
        if (comparison())
            saveBoth();
        else
            saveOne();
    } catch (const std::exception& e) {
        ShowUnexpectedError("popSave_Click", e);
    }
    setEnabled(true);
    qv::ui::setHourglass(false);
    saving_ = false;
}

// Writes the left map to the local file, then uploads that file. The window closes only when both
// steps succeed; otherwise it stays open with ChangesMade still set.
void FrmKeyboardMaint::saveOne()
{
    if (lvKeys[0]->rowCount() == 0) {
        qv::ui::MsgBox(QStringLiteral("You cannot save a keyboard map that contains no keys."), qv::ui::Buttons::OK,
                       qv::ui::Icon::Exclamation, QStringLiteral("Empty Keyboard Map"));
        return;
    }
    qv::ui::setHourglass(true);
    setEnabled(false);
    // Must be taken before Keyboard_SaveMap writes, because restore() brings the local file back
    // to this state if the upload fails.
    const FetchedCopy before(Keyboard_LocalPath());
    if (!Keyboard_SaveMap(leftMap.name, leftMap.rawDevice, leftMap.host, leftMap.basedOn, leftMap.keys)) {
        qv::ui::setHourglass(false);
        setEnabled(true);
        return;
    }
    // Device and host joined in lower case: "ABC" and "VT" give "abcvt".
    selectedKeyboard = (leftMap.rawDevice + leftMap.host).toLower();
    if (!ConfigFilePut(QString::fromLatin1(kKeyboardsFile))) {
        before.restore();
        qv::ui::setHourglass(false);
        Keyboard_ShowUploadFailure(QStringLiteral("Save Keyboard Map"));
        return;
    }
    // renameListRow is an optional callback, called only in "Edit" mode and only after the upload
    // has gone through.
    if (keyboardMode == QLatin1String("Edit") && renameListRow)
        renameListRow(leftMap.name);
    ChangesMade = false;
    finish();
}

// Saves whichever sides have changed and uploads once for both, since the two maps are written to
// the same local file. If only one side could be written, the user decides whether to go on with
// it.
void FrmKeyboardMaint::saveBoth()
{
    const QString title = QStringLiteral("Compare Keyboard Maps");
    if (!ChangesMade && !ChangesMadeRight) {
        qv::ui::MsgBox(QStringLiteral("There were no changes made to either keyboard map. Nothing to save."),
                       qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, title);
        return;
    }
    QString question;
    if (ChangesMade && ChangesMadeRight)
        question = QStringLiteral("Changes have been made to both keyboard maps:\r\n\r\n") + describeMap(leftMap)
                   + QStringLiteral("\r\n") + describeMap(rightMap);
    else if (ChangesMade)
        question = QStringLiteral("Changes have been made to the left keyboard map:\r\n\r\n") + describeMap(leftMap);
    else
        question = QStringLiteral("Changes have been made to the right keyboard map:\r\n\r\n") + describeMap(rightMap);
    question += QStringLiteral("\r\n\r\nDo you wish to save these changes?");
    if (qv::ui::MsgBox(question, qv::ui::Buttons::YesNo, qv::ui::Icon::Question, title) != qv::ui::Answer::Yes)
        return;
    if (!Keyboard_MayWrite())
        return;
    qv::ui::setHourglass(true);
    setEnabled(false);
    const FetchedCopy before(Keyboard_LocalPath());
    // False can mean unchanged, empty or failed, so the checks below pair it with the change flag.
    // With only the left map changed and saved, rightSaved is false but ChangesMadeRight is too,
    // and no warning appears.
    const bool leftSaved = ChangesMade && lvKeys[0]->rowCount() > 0
                           && Keyboard_SaveMap(leftMap.name, leftMap.rawDevice, leftMap.host, leftMap.basedOn, leftMap.keys);
    const bool rightSaved = ChangesMadeRight && lvKeys[1]->rowCount() > 0
                            && Keyboard_SaveMap(rightMap.name, rightMap.rawDevice, rightMap.host, rightMap.basedOn,
                                                rightMap.keys);
    qv::ui::setHourglass(false);
    if (!leftSaved && !rightSaved) {
        qv::ui::MsgBox(QStringLiteral("Neither of the changed keyboard maps could be saved to the local file system. No "
                                      "changes saved to the server."),
                       qv::ui::Buttons::OK, qv::ui::Icon::Critical, title);
        return;
    }
    // Asks whether to upload the side that was written. Any answer but Yes puts the local file
    // back as it was, which also undoes that side's local save.
    const auto stillGo = [&title, &before](const char* text) {
        if (qv::ui::MsgBox(QString::fromLatin1(text), qv::ui::Buttons::YesNo, qv::ui::Icon::Question, title)
            == qv::ui::Answer::Yes)
            return true;
        before.restore();
        return false;
    };
    if (ChangesMade && !leftSaved
        && !stillGo("The left keyboard map could not be saved to the local file system.\r\n\r\nDo you want to try to "
                    "save changes to the right keyboard map to the server?"))
        return;
    if (ChangesMadeRight && !rightSaved
        && !stillGo("The right keyboard map could not be saved to the local file system.\r\n\r\nDo you want to try to "
                    "save changes to the left keyboard map to the server?"))
        return;
    qv::ui::setHourglass(true);
    if (!ConfigFilePut(QString::fromLatin1(kKeyboardsFile))) {
        before.restore();
        qv::ui::setHourglass(false);
        Keyboard_ShowUploadFailure(title);
        return;
    }
    ChangesMade = false;
    ChangesMadeRight = false;
    finish();
}

// Also serves the window's close request. Unsaved edits are asked about first: Cancel keeps the
// window open, Yes saves, and No leaves without saving.
void FrmKeyboardMaint::popExit_Click()
{
    if (ChangesMade || (comparison() && ChangesMadeRight)) {
        switch (askSaveChanges()) {
        case qv::ui::Answer::Cancel: return;
        case qv::ui::Answer::Yes:
            if (lvKeys[0]->rowCount() == 0) {
                qv::ui::MsgBox(QStringLiteral("You cannot save a keyboard map that contains no keys."),
                               qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QStringLiteral("Empty Keyboard Map"));
                return;
            }
            // popSave_Click closes the window itself on success and leaves it open on failure, so
            // neither finish() nor Cancel = true may follow here.
            popSave_Click();
            return;
        default: break;
        }
    }
    Cancel = true;
    finish();
}

void FrmKeyboardMaint::finish()
{
    // Hiding a QDialog ends its exec() loop, which lets showModal return.
    closeByCode(true);
    hide();
}

void FrmKeyboardMaint::showModal()
{
    // Starts as false and turns true only when popExit_Click leaves without saving, so a
    // successful save returns with it still false.
    Cancel = false;
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

void FrmKeyboardMaint::unload()
{
    // A comparison stores nothing, so its wider window and its column widths do not replace those
    // kept for a single map.
    if (comparison())
        return;
    QString name = QStringLiteral("lvKeys");
    Listview_SaveColumnWidths(lvKeys[0], name);
    saveWindow(this);
}

void FrmKeyboardMaint::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
}

} // namespace qv::admin
