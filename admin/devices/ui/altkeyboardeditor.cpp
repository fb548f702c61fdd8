/*
 * Runs the list editor for alternate keyboard pairs on a private copy and hands the result back
 * only when something changed. AltKeyboards_Edit clones the caller's pairs and wires the window's
 * add and remove actions to that clone. Each action changes the clone, sets ChangesMade and
 * rebuilds the rows from it, so the list and the clone stay in step. After the modal window
 * closes, ChangesMade alone decides whether the caller's pairs are replaced.
 */
#include "admin/devices/ui/altkeyboardeditor.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listeditor.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/devices/altkeyboardrules.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "admin/serverlink/configfiles.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/twips.h"

#include <QMenu>

namespace qv::admin {

namespace {

// The editor's size before its stored placement applies.
constexpr double kEditorWidthTwips = 6300;
constexpr double kEditorHeightTwips = 4200;

// The editor's two columns, as wide as last saved for the list.
void Devices_KeyboardListSetup(FrmNAT& nat)
{
    // The name under which the column widths are looked up; AltKeyboards_Edit gives the window the
    // same one as columnWidthsName, and the two must stay equal.
    QString listName = QStringLiteral("lvNAT");
    nat.lvNAT->addColumn(QStringLiteral("Device Type"), Listview_GetColumnWidth(nat.lvNAT, 1, 2300, listName),
                         Qt::AlignLeft, QStringLiteral("from"));
    nat.lvNAT->addColumn(QStringLiteral("Keyboard Map"), Listview_GetColumnWidth(nat.lvNAT, 2, 2300, listName),
                         Qt::AlignLeft, QStringLiteral("to"));
}

// One row per pair of the working copy, none selected.
void Devices_KeyboardListLoad(FrmNAT& nat, const colAltKeybrds& pairs)
{
    nat.lvNAT->clearRows();
    for (const AltKeyboardRow& r : Devices_KeyboardRows(pairs))
        nat.lvNAT->addRow(r.key, r.text, {r.mapText});
    nat.lvNAT->clearSelectedRows();
}

// The selection window's OK check: the pair it names, when the rules accept it.
bool Devices_KeyboardValidate(const colAltKeybrds& temp, const QString& deviceType, const QString& keyboardMap,
                              QString& fromDevice, QString& fromEmulation, QString& toDevice, QString& toEmulation)
{
    // The check runs against the working copy, so pairs added earlier in the same session count
    // too. The four output texts are left untouched when it refuses.
    const AltKeyboardChoice c = Devices_KeyboardCheck(deviceType, keyboardMap, temp);
    if (!c.accepted)
        return false;
    fromDevice = c.pair.fromDeviceType;
    fromEmulation = c.pair.fromEmulation;
    toDevice = c.pair.toDeviceType;
    toEmulation = c.pair.toEmulation;
    return true;
}

// Adds a pair chosen in the keyboard selection window to the working copy.
void Devices_KeyboardAdd(FrmNAT& nat, colAltKeybrds& temp)
{
    AlternateKeyboardSetup setup;
    {
        // The block ends the hourglass before the selection window opens.
        ui::HourglassGuard busy;
        // When the device types or keyboard maps cannot be had, the window opens with an empty
        // list instead of failing. Without a current server no keyboard maps are loaded at all.
        setup.deviceTypes = Devices_KeyboardLoadOriginals().value_or(QStringList());
        if (currentServer)
            setup.keyboardMaps =
                Devices_KeyboardAlternates(ConfigFile_LocalPath(*currentServer, QStringLiteral("keyboards.xml")))
                    .value_or(QStringList());
    }
    // temp is captured by reference, which is sound because the modal call below returns before
    // temp can go out of scope.
    setup.validate = [&temp](const QString& deviceType, const QString& keyboardMap, QString& fromDevice,
                             QString& fromEmulation, QString& toDevice, QString& toEmulation) {
        return Devices_KeyboardValidate(temp, deviceType, keyboardMap, fromDevice, fromEmulation, toDevice, toEmulation);
    };
    const AlternateKeyboardResult r = KeyboardSelect_ShowAlternate(setup, &nat);
    if (r.cancel)
        return;
    nat.ChangesMade = true;
    // The key is built from the source device and emulation only; the target keyboard is not part
    // of it.
    temp.Add(r.fromDevice, r.fromEmulation, r.toDevice, r.toEmulation, AltKeyboard_Key(r.fromDevice, r.fromEmulation));
    Devices_KeyboardListLoad(nat, temp);
}

// Removes the selected row's pair from the working copy.
void Devices_KeyboardRemove(FrmNAT& nat, colAltKeybrds& temp)
{
    ui::ListRow* row = nat.lvNAT->currentRow();
    // A current row need not be selected, and a rebuilt list has no selection. Without one the
    // text is empty, and the list is redrawn only if a pair was really removed.
    const QString text = row && row->isSelected() ? row->text(0) : QString();
    if (Devices_KeyboardRemovePair(temp, text)) {
        nat.ChangesMade = true;
        Devices_KeyboardListLoad(nat, temp);
    }
}

} // namespace

bool AltKeyboards_Edit(colAltKeybrds& pairs, const AltKeyboardEditorSetup& setup, QWidget* parent)
{
    // Declared before the window, and so destroyed after it: the add and remove actions below hold
    // references to this copy.
    colAltKeybrds temp = pairs.Clone();
    const bool editable = setup.editable;
    ListEditorMode mode;
    mode.word = setup.modeWord;
    mode.rightClick = ListEditorMode::RightClick::Editor;
    // Viewing only is enforced in several places: the editor is refused here, and its menu and the
    // Save entries are hidden below.
    mode.editorAllowed = [editable] { return editable; };
    mode.add = [&temp](FrmNAT& nat) { Devices_KeyboardAdd(nat, temp); };
    mode.remove = [&temp](FrmNAT& nat) { Devices_KeyboardRemove(nat, temp); };
    mode.columnWidthsName = QStringLiteral("lvNAT");
    FrmNAT nat(mode, parent);
    nat.resize(ui::twipsToPixelsX(kEditorWidthTwips, &nat), ui::twipsToPixelsY(kEditorHeightTwips, &nat));
    nat.setWindowTitle(setup.caption);
    nat.popEditor->setTitle(QStringLiteral("&Keyboard"));
    nat.showMenu(nat.popEditor, editable);
    nat.mnuSave->setVisible(editable);
    nat.mnuSaveSep->setVisible(editable);
    Devices_KeyboardListSetup(nat);
    Devices_KeyboardListLoad(nat, temp);
    nat.showModal();
    // Without changes the caller's pairs are not touched at all.
    if (!nat.ChangesMade)
        return false;
    pairs = temp.Clone();
    return true;
}

} // namespace qv::admin
