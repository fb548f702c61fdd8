/*
 * Lets the user pick a keyboard from two linked lists: choosing a manufacturer refills the second
 * list, and choosing an entry there copies it into the shared leftMap at once, before OK is
 * pressed. Items carry 1-based positions in the global manufacturer and type tables as their data,
 * which leaves 0 free to mean that nothing is chosen. In the alternate mode the caller supplies
 * both lists and a check, and the two list handlers return without touching those tables. A caller
 * fills the lists, runs showModal, reads Cancel and the fields, and calls unload last to store the
 * choice for the next window.
 */
#include "admin/keyboards/ui/frmkeyboardselect.h"

#include "admin/core/ui/ansifields.h"
#include "admin/keyboards/kbdefs.h"
#include "admin/keyboards/keymaps.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/keyboards/ui/dialogsupport.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/twips.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace qv::admin {

namespace {

KeyboardSelectDriver g_driver;

// Entries in the order a sorted list shows them: letter case aside, equal ones as given.
QStringList sortedEntries(QStringList entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return entries;
}

} // namespace

void setKeyboardSelectDriver(KeyboardSelectDriver driver)
{
    g_driver = std::move(driver);
}

FrmKeyboardSelect::FrmKeyboardSelect(QWidget* parent) : CommandDialog(parent)
{
    setObjectName(QStringLiteral("frmKeyboardSelect"));
    setWindowTitle(QStringLiteral("Select a Keyboard"));
    // CustomizeWindowHint drops the default title bar buttons, and since no close hint is listed
    // the window is left through OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* grid = new QGridLayout(this);
    lblManufacturer = new QLabel(QStringLiteral("Manufacturer:"), this);
    cmbManufacturer = new QComboBox(this);
    cmbManufacturer->setToolTip(QStringLiteral("Select the device manufacturer"));
    lblKeyboard = new QLabel(QStringLiteral("Device - Host:"), this);
    cmbKeyboard = new QComboBox(this);
    cmbKeyboard->setEditable(true);
    cmbKeyboard->setInsertPolicy(QComboBox::NoInsert);
    cmbKeyboard->setToolTip(QStringLiteral("Select the device and emulation type"));
    // Key presses can reach either the inner line edit or the combo box itself, so eventFilter
    // watches both.
    cmbKeyboard->lineEdit()->installEventFilter(this);
    cmbKeyboard->installEventFilter(this);
    cmbKeyboard->setMinimumWidth(ui::twipsToPixelsX(4500, this));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    grid->addWidget(lblManufacturer, 0, 0);
    grid->addWidget(cmbManufacturer, 0, 1);
    grid->addWidget(cmdOK, 0, 2);
    grid->addWidget(lblKeyboard, 1, 0);
    grid->addWidget(cmbKeyboard, 1, 1);
    grid->addWidget(cmdCancel, 1, 2);

    // activated reports only what the user picks. Code that calls setCurrentIndex has to call the
    // click handler itself, as loadManufacturers and typeCharacter do.
    connect(cmbManufacturer, &QComboBox::activated, this, [this] { cmbManufacturer_Click(); });
    connect(cmbKeyboard, &QComboBox::activated, this, [this](int index) {
        rememberedIndex_ = index;
        cmbKeyboard_Click();
    });
    connect(cmdOK, &QPushButton::clicked, this, &FrmKeyboardSelect::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmKeyboardSelect::cmdCancel_Click);
    setFixedSize(sizeHint());
    const QString extra = placeWindow(this);
    // Splits the text that unload stored: "Maker|Device" has its bar at 5, giving lastMfg "Maker"
    // and lastDevice "Device". Text without a bar is taken as the manufacturer alone.
    const qsizetype bar = extra.indexOf(QLatin1Char('|'));
    lastMfg = (bar < 0 ? extra : extra.left(bar)).trimmed();
    lastDevice = bar < 0 ? QString() : extra.mid(bar + 1).trimmed();
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmKeyboardSelect::~FrmKeyboardSelect() = default;

void FrmKeyboardSelect::setAlternateMode(const QStringList& deviceTypes, const QStringList& keyboardMaps,
                                         std::function<bool(FrmKeyboardSelect&)> check)
{
    lblManufacturer->setText(QStringLiteral("Device Type:"));
    lblKeyboard->setText(QStringLiteral("Keyboard Map:"));
    // Both choices are sorted lists, whatever order the files give.
    cmbManufacturer->clear();
    cmbManufacturer->addItems(sortedEntries(deviceTypes));
    cmbKeyboard->clear();
    cmbKeyboard->addItems(sortedEntries(keyboardMaps));
    // Filling an empty combo box makes its first entry current, so this blanks the keyboard map
    // again; the device type keeps its first entry.
    cmbKeyboard->setCurrentIndex(-1);
    alternateCheck_ = std::move(check);
}

bool FrmKeyboardSelect::alternateMode() const
{
    // The label text is the mode flag, so this string must stay identical to the one set in
    // setAlternateMode.
    return lblManufacturer->text() == QLatin1String("Device Type:");
}

void FrmKeyboardSelect::loadManufacturers()
{
    cmbManufacturer->clear();
    QList<int> order;
    for (int i = 1; i <= manufacturerNames.size(); ++i)
        order << i;
    // Sorts positions, not names, so that each item can still point at its place in the unsorted
    // table. With the names "Beta", "Alpha" the order becomes 2, 1, and "Alpha" is listed first
    // with data 2.
    std::stable_sort(order.begin(), order.end(), [](int a, int b) {
        return manufacturerNames.at(a - 1).compare(manufacturerNames.at(b - 1), Qt::CaseInsensitive) < 0;
    });
    for (int i : order)
        cmbManufacturer->addItem(manufacturerNames.at(i - 1), i);
    const int last = cmbManufacturer->findText(lastMfg, Qt::MatchFixedString);
    if (last >= 0) {
        cmbManufacturer->setCurrentIndex(last);
        // The handler must run before the device is looked up, because it is what fills the second
        // list.
        cmbManufacturer_Click();
        const int device = cmbKeyboard->findText(lastDevice, Qt::MatchFixedString);
        if (device >= 0) {
            cmbKeyboard->setCurrentIndex(device);
            rememberedIndex_ = device;
            cmbKeyboard_Click();
        }
    } else {
        cmbManufacturer->setCurrentIndex(-1);
    }
}

void FrmKeyboardSelect::cmbManufacturer_Click()
{
    if (alternateMode())
        return;
    try {
        qv::ui::HourglassGuard busy;
        cmbKeyboard->clear();
        // An index remembered from the previous manufacturer's list would otherwise be applied to
        // the new list when the field loses focus.
        rememberedIndex_ = -1;
        const int mfg = chosenManufacturer();
        if (mfg <= 0)
            return;
        // The file list is parallel to the name list, so one position serves both. The loader
        // returns 1-based positions in keyboardTypes, which become the item data that chosenType
        // reads.
        for (int position : Keyboard_LoadTypes(manufacturerFiles.value(mfg - 1)))
            cmbKeyboard->addItem(keyboardTypes.at(position - 1).text(), position);
        cmbKeyboard->setCurrentIndex(-1);
    } catch (const std::exception& e) {
        ShowUnexpectedError("cmbManufacturer_Click", e);
    }
}

// Runs for a user's pick, a restored choice and a typed completion alike, so leftMap and the
// mnemonic table follow the current entry in all three cases.
void FrmKeyboardSelect::cmbKeyboard_Click()
{
    if (alternateMode() || cmbKeyboard->currentIndex() < 0)
        return;
    const int position = chosenType();
    if (position <= 0)
        return;
    const KeyboardTypeEntry& entry = keyboardTypes.at(position - 1);
    cmbKeyboard->setToolTip(entry.text());
    leftMap.name = entry.name;
    leftMap.rawDevice = entry.rawDevice;
    leftMap.host = entry.host;
    Keyboard_SelectMnemonicTable(entry.host);
}

// Completes to the first entry that starts with the typed text, letter case aside. The completed
// tail stays selected, so the next character replaces it and lengthens the prefix: with "Beta 20"
// shown and selected from 2, typing "t" searches for "Bet" and then selects 4 characters from 3.
// If nothing matches, the character is dropped and the text stays.
void FrmKeyboardSelect::typeCharacter(QChar c)
{
    if (c.unicode() < 32 || c.unicode() > 127)
        return;
    QLineEdit* edit = cmbKeyboard->lineEdit();
    const QString text = edit->text();
    const QString prefix = (edit->hasSelectedText() ? text.left(edit->selectionStart()) : text) + c;
    for (int i = 0; i < cmbKeyboard->count(); ++i) {
        const QString item = cmbKeyboard->itemText(i);
        if (item.startsWith(prefix, Qt::CaseInsensitive)) {
            cmbKeyboard->setCurrentIndex(i);
            rememberedIndex_ = i;
            cmbKeyboard_Click();
            edit->setText(item);
            edit->setSelection(int(prefix.size()), int(item.size() - prefix.size()));
            return;
        }
    }
}

int FrmKeyboardSelect::chosenType() const
{
    const int index = cmbKeyboard->currentIndex();
    // The field is editable, so its text can differ from the current item; such text counts as no
    // choice.
    if (index < 0 || cmbKeyboard->itemText(index) != cmbKeyboard->currentText())
        return 0;
    return cmbKeyboard->itemData(index).toInt();
}

int FrmKeyboardSelect::chosenManufacturer() const
{
    const int index = cmbManufacturer->currentIndex();
    return index < 0 ? 0 : cmbManufacturer->itemData(index).toInt();
}

bool FrmKeyboardSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmbKeyboard->lineEdit() || watched == cmbKeyboard) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Backspace, as a control character, and Ctrl or Alt combinations fall outside this
            // test and keep their normal effect.
            if (text.size() == 1 && text.at(0).unicode() >= 32 && text.at(0).unicode() <= 127
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // The isVisible test keeps the list from popping up when a driver works on a
                // window that was never shown.
                if (!cmbKeyboard->view()->isVisible() && cmbKeyboard->count() > 0 && isVisible())
                    cmbKeyboard->showPopup();
                typeCharacter(text.at(0));
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && rememberedIndex_ >= 0
                   && rememberedIndex_ < cmbKeyboard->count()) {
            // Leaving the field puts back the last entry picked, so half-edited text doesn't
            // remain. With nothing remembered the text is left alone.
            cmbKeyboard->setCurrentIndex(rememberedIndex_);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmKeyboardSelect::cmdOK_Click()
{
    try {
        if (alternateMode()) {
            // A check that returns false keeps the window open; without a check the choice is
            // accepted as it is.
            if (alternateCheck_ && !alternateCheck_(*this))
                return;
            finish(false);
            return;
        }
        if (chosenType() <= 0) {
            qv::ui::MsgBox(QStringLiteral("You must select a keyboard from the list."), qv::ui::Buttons::OK,
                           qv::ui::Icon::Exclamation, QStringLiteral("Select a Keyboard"));
            return;
        }
        finish(false);
    } catch (const std::exception& e) {
        ShowUnexpectedError("cmdOK_Click", e);
    }
}

void FrmKeyboardSelect::cmdCancel_Click()
{
    finish(true);
}

void FrmKeyboardSelect::finish(bool cancelled)
{
    Cancel = cancelled;
    closeByCode(!cancelled);
}

void FrmKeyboardSelect::showModal()
{
    // Presumes a cancel, so a window that ends without passing through finish isn't taken for an
    // OK.
    Cancel = true;
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

// Reads the combo boxes, so it must be called while the window still exists. The bar it writes is
// what the constructor splits on.
void FrmKeyboardSelect::unload()
{
    const QString extra = cmbManufacturer->currentText().trimmed() + QLatin1Char('|') + cmbKeyboard->currentText().trimmed();
    saveWindow(this, &extra);
}

AlternateKeyboardResult KeyboardSelect_ShowAlternate(const AlternateKeyboardSetup& setup, QWidget* parent)
{
    FrmKeyboardSelect window(parent);
    window.setWindowTitle(setup.caption);
    // Capturing setup by reference is enough, since the check runs only inside showModal, before
    // this function returns. The window's four from and to fields are handed to validate and read
    // back afterwards.
    window.setAlternateMode(setup.deviceTypes, setup.keyboardMaps, [&setup](FrmKeyboardSelect& w) {
        return !setup.validate
               || setup.validate(w.cmbManufacturer->currentText(), w.cmbKeyboard->currentText(), w.fromDevice,
                                 w.fromEmulation, w.toDevice, w.toEmulation);
    });
    window.showModal();
    AlternateKeyboardResult r;
    r.cancel = window.Cancel;
    r.fromDevice = window.fromDevice;
    r.fromEmulation = window.fromEmulation;
    r.toDevice = window.toDevice;
    r.toEmulation = window.toEmulation;
    window.unload();
    return r;
}

} // namespace qv::admin
