// The host entry dialog's two list-editor commands: alternate keyboards (the editor shared with
// the device-group dialog) and the Dynamic Screen Settings. Both edit a working copy that reaches
// the dialog only when the editor closes with changes; both are editable exactly when the entry is (not when the Properties pop-up shows,
// which also hides for emulations without property definitions).

#include "admin/core/ui/listeditor.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/devices/ui/altkeyboardeditor.h"
#include "admin/hosts/guitelnet.h"
#include "admin/hosts/ui/frmhostmaint.h"
#include "admin/hosts/ui/hostneighbours.h"
#include "admin/serverlink/ui/uierrors.h"
#include "admin/widgets/frmcolorpicker.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "admin/serverlink/configfiles.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/twips.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace qv::admin {

namespace {

// The editor's size before its stored placement applies; each list fills its width.
constexpr double kEditorWidthTwips = 6300;
constexpr double kEditorHeightTwips = 4200;

// At 96 dpi a pixel is 15 twips, so 6300 by 4200 twips give 420 by 280 pixels.
void sizeEditor(FrmNAT& nat)
{
    nat.resize(ui::twipsToPixelsX(kEditorWidthTwips, &nat), ui::twipsToPixelsY(kEditorHeightTwips, &nat));
}

// Clearing the list loses the current row, so it is looked up again by key among the new rows; a
// key that is not found selects nothing.
void loadSettings(FrmNAT& nat, const colProperties& settings, const QString& selectKey = {})
{
    nat.lvNAT->clearRows();
    for (const GuiTelnetRow& r : Hosts_GUITelnetRows(settings))
        nat.lvNAT->addRow(r.key, r.caption, {r.shown});
    if (ui::ListRow* row = nat.lvNAT->row(selectKey))
        nat.lvNAT->setCurrentRow(row);
}

} // namespace

void Hosts_KeyboardMaint(FrmHostMaint& dialog)
{
    try {
        AltKeyboardEditorSetup setup;
        setup.modeWord = QStringLiteral("host_keyboards");
        setup.caption = QStringLiteral("Manage Alternate Keyboards for Telnet Host: ") + dialog.txtHostName->text();
        setup.editable = dialog.editable;
        // The mark is only ever set here, so changes made earlier in the dialog stay marked when
        // this editor reports none.
        if (AltKeyboards_Edit(dialog.altKeyboards, setup, &dialog))
            dialog.ChangesMade = true;
    } catch (const std::exception& e) {
        reportUnexpected("Hosts_KeyboardMaint", e);
    }
}

void Hosts_GUITelnetMaint(FrmHostMaint& dialog)
{
    try {
        // The double-click handler holds a reference to temp, and nat is built with that handler,
        // so temp has to be declared before nat and outlive it.
        colProperties temp = dialog.guiSettings.Clone();
        const bool editable = dialog.editable;
        ListEditorMode mode;
        mode.word = QStringLiteral("gui_telnet");
        mode.rightClick = ListEditorMode::RightClick::None;
        mode.doubleClick = [&temp, editable](FrmNAT& nat, ui::ListRow* row) {
            if (!row || !row->isSelected() || !editable)
                return;
            // Copied now because loadSettings clears the rows, after which row is no longer
            // usable.
            const QString key = row->key();
            try {
                // The colour picker is passed in as a callback so that it opens over this editor,
                // and nat.ChangesMade is handed over to record the edit. Exceptions are caught
                // inside the handler because it runs from Qt's event handling, through which they
                // must not pass.
                Hosts_GUITelnetEditSetting(
                    temp, key,
                    [&nat](const QString& caption, const QString& preset) { return ColorPicker_Pick(caption, preset, &nat); },
                    nat.ChangesMade);
            } catch (const std::exception& e) {
                reportUnexpected("Hosts_GUITelnetEditSetting", e);
            }
            // Also runs after an exception, so the rows show what temp really holds, with the same
            // setting current.
            loadSettings(nat, temp, key);
        };
        FrmNAT nat(mode, &dialog);
        sizeEditor(nat);
        nat.setWindowTitle(QStringLiteral("Manage Dynamic Screen Settings for Telnet Host: ") + dialog.txtHostName->text());
        nat.showMenu(nat.popEditor, false);
        // In a read-only entry the settings can be looked at, but neither changed nor saved.
        nat.mnuSave->setVisible(editable);
        nat.mnuSaveSep->setVisible(editable);
        nat.lvNAT->setToolTip(QStringLiteral("Double-click to change a setting"));
        nat.lvNAT->setCheckBoxes(false);
        // Unsorted, so the rows keep the order in which Hosts_GUITelnetRows gives them.
        nat.lvNAT->setSorted(false);
        // 400 twips of the width are held back and the rest is split evenly: (6300 - 400) / 2 =
        // 2950 for each column.
        const double half = (kEditorWidthTwips - 400) / 2;
        nat.lvNAT->addColumn(QStringLiteral("Graphical Elements"), half, Qt::AlignLeft, QStringLiteral("constant"));
        nat.lvNAT->addColumn(QStringLiteral("Setting Value"), half, Qt::AlignLeft, QStringLiteral("value"));
        loadSettings(nat, temp);
        nat.showModal();
        // Without changes temp is simply dropped, and the dialog keeps its settings and its change
        // mark.
        if (nat.ChangesMade) {
            dialog.guiSettings = temp.Clone();
            dialog.ChangesMade = true;
        }
    } catch (const std::exception& e) {
        reportUnexpected("Hosts_GUITelnetMaint", e);
    }
}

} // namespace qv::admin
