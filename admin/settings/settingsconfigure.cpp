/*
 * Runs the server settings dialog from log-on to upload and supplies the NAT list behind it.
 * Settings_Configure loads the settings, lends the dialog a local NAT list, then repeats show,
 * apply and upload until the user cancels or the upload succeeds. cNAT_Click copies that list once
 * more for the list editor, whose add and remove callbacks change the copy and reload the visible
 * rows from it.
 */
#include "admin/admins/serversettings.h"
#include "admin/admins/settingstransfer.h"
#include "admin/admins/settingswriters.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/listeditor.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/settings/frmsettings.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QLineEdit>

#include <exception>

namespace qv::admin {

void NAT_ListSetup(ui::ListView* list)
{
    list->clearColumns();
    // cNAT_Click passes the same name as columnWidthsName, so the two must stay equal.
    QString name = QStringLiteral("lvNAT");
    list->setColumnTag(list->addColumn(QStringLiteral("Public Address"), Listview_GetColumnWidth(list, 1, 2300, name)),
                       QStringLiteral("outside"));
    list->setColumnTag(list->addColumn(QStringLiteral("Private Address"), Listview_GetColumnWidth(list, 2, 2300, name)),
                       QStringLiteral("inside"));
}

// Rebuilds the rows from the collection. A row's key is "NAT-" plus the public address, the same
// form the entry's key has in the collection.
void NAT_ListLoad(ui::ListView* list, const colNATs& tempNAT)
{
    list->clearRows();
    for (const auto& n : tempNAT)
        list->addRow(QStringLiteral("NAT-") + n->outside, n->outside, {n->inside});
}

bool NATMaint_Add(ui::ListView* list, colNATs& tempNAT, QWidget* parent)
{
    FrmNATMaint dialog(tempNAT, parent);
    dialog.setWindowTitle(QStringLiteral("Add New NAT Entry"));
    dialog.ChangesMade = false;
    dialog.showModal();
    // Cancel starts out true, so a dialog that closes without clearing it leaves the list
    // untouched.
    if (dialog.Cancel)
        return false;
    const QString outside = dialog.txtPublicAddress->text();
    // Add takes the private address first, but the key comes from the public one; swapping them
    // would leave NATMaint_Remove looking for a key that isn't there.
    tempNAT.Add(dialog.txtPrivateAddress->text(), outside, QStringLiteral("NAT-") + outside);
    NAT_ListLoad(list, tempNAT);
    return dialog.listChanged;
}

bool NATMaint_Remove(ui::ListView* list, colNATs& tempNAT)
{
    ui::ListRow* row = list->currentRow();
    if (!row || row->key().isEmpty()) {
        ui::MsgBox(QStringLiteral("There is nothing to delete."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("NAT entry not selected."));
        return false;
    }
    // Column 0 shows the public address, so the prefix turns it back into the entry's key.
    tempNAT.Remove(QStringLiteral("NAT-") + row->text(0));
    NAT_ListLoad(list, tempNAT);
    return true;
}

void FrmSettings::cNAT_Click()
{
    try {
        // The editor works on a copy; the settings change only when it closes with changes kept.
        colNATs tempNAT;
        for (const auto& n : *natEntries)
            tempNAT.Add(n->inside, n->outside, QStringLiteral("NAT-") + n->outside);
        const auto mayEdit = [] { return UserAdmin_IsAllowed(RIGHT_SERVER_SETTINGS_EDIT); };
        ListEditorMode mode;
        mode.word = QStringLiteral("nat");
        mode.rightClick = ListEditorMode::RightClick::Editor;
        mode.editorAllowed = mayEdit;
        mode.saveAllowed = mayEdit;
        mode.columnWidthsName = QStringLiteral("lvNAT");
        // The callbacks hold tempNAT by reference, so it has to outlive the editor, which its
        // earlier declaration ensures. They only ever set ChangesMade, so a cancelled add doesn't
        // undo the mark of an earlier change.
        mode.add = [&tempNAT](FrmNAT& w) {
            if (NATMaint_Add(w.lvNAT, tempNAT, &w))
                w.ChangesMade = true;
        };
        mode.remove = [&tempNAT](FrmNAT& w) {
            if (NATMaint_Remove(w.lvNAT, tempNAT))
                w.ChangesMade = true;
        };
        FrmNAT editor(mode, this);
        editor.setWindowTitle(QStringLiteral("Manage Host One-to-One NAT"));
        NAT_ListSetup(editor.lvNAT);
        NAT_ListLoad(editor.lvNAT, tempNAT);
        editor.showMenu(editor.popEditor, mayEdit());
        editor.showModal();
        if (!editor.ChangesMade)
            return;
        // natEntries points at the list lent by Settings_Configure, so the contents are replaced
        // and the pointer stays. serverSettings isn't touched here.
        natEntries->Clear();
        for (const auto& n : tempNAT)
            natEntries->Add(n->inside, n->outside, QStringLiteral("NAT-") + n->outside);
        ChangesMade = -1;
    } catch (const std::exception& e) {
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("cNAT_Click"));
    }
}

void Settings_Configure()
{
    if (!currentServer || !Authenticate(false))
        return;
    clsServer& server = *currentServer;
    ui::setHourglass(true);
    if (!Settings_Load(serverLink())) {
        ui::setHourglass(false);
        return;
    }
    MainWindow* w = mainWindow();
    FrmSettings dialog(server.serverBuild, w ? w->dialogParent() : nullptr);
    // The dialog edits its own NAT list: the settings take it only with OK, and a refused upload,
    // which reads the settings again from the file put back, leaves the dialog's list as edited.
    colNATs nat = serverSettings.natEntries;
    dialog.natEntries = &nat;
    dialog.setup(Settings_Setup(serverSettings, server.serverName, server.serverBuild,
                                UserAdmin_IsAllowed(RIGHT_SERVER_SETTINGS_EDIT)));
    ui::setHourglass(false);
    for (;;) {
        dialog.showModal();
        if (dialog.Cancel)
            break;
        // The guard lives for one pass of the loop, so it is gone before the dialog shows again.
        ui::HourglassGuard wait;
        const bool keys = dialog.BFKeyChangesMade != 0;
        // Needed on every pass: a failed upload has put the fetched list back into serverSettings,
        // while nat still holds the user's edit.
        serverSettings.natEntries = nat;
        Settings_ApplyForm(dialog.form(), serverSettings, keys);
        // A failed upload brings the dialog back as it was left, while the local copy and the
        // settings are back as fetched: a Cancel then leaves nothing of the edit behind.
        if (Settings_SaveAndUpload(serverLink(), keys))
            break;
    }
}

} // namespace qv::admin
