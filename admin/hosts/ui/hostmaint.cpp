/*
 * Carries out the commands on the shared hostEntries collection that the host list shows. The
 * editing commands prepare a dialog, fill it through fillNew or fillFrom, set ChangesMade, show it
 * modally and, unless it was cancelled, pass it to store, which updates the collection and reloads
 * the list. Copy leaves its entry in copiedHost, where a later Paste picks it up. The build of the
 * current server decides which parts of the form can be used.
 */
#include "admin/hosts/ui/hostmaint.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/hostmodel/halcyradefs.h"
#include "admin/hosts/hostentry.h"
#include "admin/hosts/hostprops.h"
#include "admin/hosts/ui/frmhostmaint.h"
#include "admin/hosts/ui/frmhosts.h"
#include "admin/hosts/ui/hostlistview.h"
#include "admin/serverlink/ui/uierrors.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qv::admin {

namespace {

// With no current server the build counts as 0, so the checks below choose what they choose for
// the oldest servers: no view port and no tap spots.
int build()
{
    return currentServer ? currentServer->serverBuild : 0;
}

// A list can have a current row that is not selected, so both are checked. Otherwise the result is
// a null string, on which HostMaint_Update returns without a message.
QString selectedHostText(FrmHosts& hosts)
{
    ui::ListRow* row = hosts.lvHosts->currentRow();
    return row && row->isSelected() ? row->text(0) : QString();
}

// The blank form of a new entry.
void fillNew(FrmHostMaint& d)
{
    d.txtHostName->clear();
    d.txtAddress->clear();
    d.txtHostPort->setText(QStringLiteral("23"));
    d.ckCapsLock->setChecked(false);
    d.ckClearField->setChecked(false);
    d.lbKeyboardOnly->setCurrentIndex(0);
    d.lbScanOnly->setCurrentIndex(0);
    d.ckViewPortLocked->setChecked(false);
    d.tViewPortRow->setText(QStringLiteral("0"));
    d.tViewPortCol->setText(QStringLiteral("0"));
    // Row and column can be edited only while the view port is locked, and a new entry starts
    // unlocked. fillFrom follows the same rule.
    d.tViewPortRow->setEnabled(false);
    d.tViewPortCol->setEnabled(false);
    d.ckViewPortFollowCursor->setChecked(true);
    // The view port needs build 125 or later; 124 still disables the frame.
    d.fraViewPort->setEnabled(build() > 124);
    d.tHostScript->setPlainText(Script_Decode(d.startSecrets, QString()));
    d.tReconnectAction->setPlainText(Script_Decode(d.reconnectSecrets, QString()));
    d.tHostAPISeparator->setText(QStringLiteral("0x7E"));
    d.tHostAPICol->setText(QStringLiteral("2"));
    d.tHostAPIRow->setText(QStringLiteral("1"));
    d.ckHostAPIAlwaysDisplay->setChecked(false);
}

// The form of an existing entry (Update) or of the copied one (Paste). editable: the controls
// may be changed. The entry's own properties are emptied only when its emulation has none.
void fillFrom(FrmHostMaint& d, clsHosts& c, bool editable)
{
    // The dialog gets its own collection, so properties added there do not appear in c while the
    // dialog is open. The other collections further down are cloned in the same way.
    d.hostProperties = c.hostProperties.Clone();
    // The result is kept for the property check below, where it separates an emulation that has no
    // properties from a load that ended in some other way.
    const HostPropsLoad loaded = Hosts_LoadProperties(c.hostEmulation);
    HalcyraApiDefs_Load();
    d.altKeyboards = c.altKeyboards.Clone();
    d.selectEmulation(c.hostEmulation);
    // The sizes depend on the emulation, so this must follow selectEmulation: the list is built
    // from the text that cmbEmulation shows by then. A stored size that is not in the list gives
    // -1 from findText and falls back to the first size.
    d.cmbSize->clear();
    d.cmbSize->addItems(HostMaint_Sizes(d.cmbEmulation->currentText()));
    const int size = d.cmbSize->findText(c.hostSize, Qt::MatchExactly | Qt::MatchCaseSensitive);
    d.cmbSize->setCurrentIndex(size >= 0 ? size : 0);
    d.txtHostName->setText(c.hostname);
    d.txtAddress->setText(c.hostAddress);
    d.txtHostPort->setText(c.hostPort);
    d.ckCapsLock->setChecked(c.hostCapsLock);
    d.ckClearField->setChecked(c.hostClearField);
    // Only 0 to 9 are taken as list positions; a stored 12 or -1 selects row 0. The keyboard list
    // is treated alike.
    d.lbScanOnly->setCurrentIndex(c.hostScanOnly >= 0 && c.hostScanOnly <= 9 ? c.hostScanOnly : 0);
    d.lbKeyboardOnly->setCurrentIndex(c.hostKeyboardOnly >= 0 && c.hostKeyboardOnly <= 9 ? c.hostKeyboardOnly : 0);
    d.ckViewPortLocked->setChecked(c.hostViewPortLocked);
    d.ckViewPortFollowCursor->setChecked(c.hostViewPortFollowCursor);
    // The stored position is shown only for a locked view port; an unlocked one shows 0 even if
    // the entry holds 5.
    d.tViewPortRow->setText(c.hostViewPortLocked ? QString::number(c.hostViewPortRow) : QStringLiteral("0"));
    d.tViewPortCol->setText(c.hostViewPortLocked ? QString::number(c.hostViewPortCol) : QStringLiteral("0"));
    d.tViewPortRow->setEnabled(c.hostViewPortLocked);
    d.tViewPortCol->setEnabled(c.hostViewPortLocked);
    d.tHostScript->setPlainText(Script_Decode(d.startSecrets, c.hostScript));
    d.tReconnectAction->setPlainText(Script_Decode(d.reconnectSecrets, c.reconnectAction));
    d.tHostAPISeparator->setText(c.hostAPISeparator);
    d.tHostAPICol->setText(QString::number(c.hostAPICol));
    d.tHostAPIRow->setText(QString::number(c.hostAPIRow));
    d.ckHostAPIAlwaysDisplay->setChecked(c.hostAPIAlwaysDisplay);
    d.editable = editable;
    if (build() > 124) {
        d.fraViewPort->setEnabled(true);
        // Properties are dropped if the emulation has none or if a successful load left no
        // definitions. Any other result keeps them, so a load that did not succeed does not cost
        // the entry its properties.
        if (loaded == HostPropsLoad::NoneForEmulation || (loaded == HostPropsLoad::Loaded && hostPropDefs.Count() == 0)) {
            c.hostProperties.Clear();
            d.hostProperties.Clear();
        }
        d.showProperties(editable);
    } else {
        c.hostProperties.Clear();
        d.hostProperties.Clear();
        d.fraViewPort->setEnabled(false);
        d.showProperties(false);
        d.fraProperties->setVisible(false);
    }
    d.scanUndefinedBarcodes = c.barcodesEnabled;
    d.fillShortScan = c.fillShortScan;
    d.lastFieldEnter = c.lastFieldEnter;
    d.barcodePrefix = c.barcodePrefix;
    d.barcodeSuffix = c.barcodeSuffix;
    d.barCodes = c.barCodes.Clone();
    d.recoScreens = c.hostRecoScreens.Clone();
    d.guiSettings = c.guiSettings.Clone();
    d.recoEnabled = c.hostRecoEnabled;
    // Tap spot collections need build 149 or later. From there on an entry without one gets the
    // default of its emulation before the list is loaded.
    if (build() < 149) {
        d.setTapSpotsUnavailable();
    } else {
        if (c.tapSpotCollection.isEmpty())
            c.tapSpotCollection = HostMaint_DefaultCollection(c.hostEmulation);
        d.Hosts_TapSpotCollectionsLoad(c.tapSpotCollection);
    }
    QWidget* fields[] = {d.cmbEmulation,     d.cmbSize,           d.txtHostName,     d.txtAddress,
                         d.txtHostPort,      d.ckCapsLock,        d.ckClearField,    d.lbScanOnly,
                         d.lbKeyboardOnly,   d.ckViewPortLocked,  d.ckViewPortFollowCursor,
                         d.tHostScript,      d.tReconnectAction,  d.tHostAPISeparator, d.tHostAPICol,
                         d.tHostAPIRow,      d.ckHostAPIAlwaysDisplay, d.cmbMnemonic};
    for (QWidget* w : fields)
        w->setEnabled(editable);
    if (!editable) {
        // These three are missing from the fields above because their state depends on more than
        // editable. In that loop, an editable entry with an unlocked view port would get its row
        // and column enabled; here they are only ever switched off.
        d.tViewPortRow->setEnabled(false);
        d.tViewPortCol->setEnabled(false);
        d.lbTapSpotsCollection->setEnabled(false);
    }
    d.HostMaint_SetupShare();
}

// Stores the dialog's entry at index, in place of the entry named replaced (Update).
void store(FrmHosts& hosts, FrmHostMaint& d, qint16 index, const QString& replaced = {})
{
    clsHosts h = d.entry();
    h.hostIndex = index;
    // The old entry goes first, so an unchanged name does not meet its own key when the new entry
    // is added. Removing by the old name also covers a rename: changing A to B removes A's key and
    // adds B's. Add and Paste leave replaced null and remove nothing.
    if (!replaced.isNull())
        hostEntries.Remove(Hosts_Key(replaced));
    hostEntries.Add(h, Hosts_Key(h.hostname));
    selectedHostName = h.hostname.toLower();
    hosts.ChangesMade = true;
    hosts.Hosts_ListLoad();
}

} // namespace

void HostMaint_Add(FrmHosts& hosts)
{
    try {
        FrmHostMaint d(&hosts);
        d.prepare();
        d.setWindowTitle(QStringLiteral("Add New Host Entry"));
        d.Mode = QStringLiteral("Add");
        fillNew(d);
        HalcyraApiDefs_Load();
        // Qt signals an index change only when the index differs. Going through -1 makes the step
        // to 0 a real change even if row 0 was already selected, so whatever is connected to the
        // emulation list runs for the new form.
        d.cmbEmulation->setCurrentIndex(-1);
        d.cmbEmulation->setCurrentIndex(0);
        if (build() < 149)
            d.setTapSpotsUnavailable();
        else
            d.Hosts_TapSpotCollectionsLoad(QString());
        // A new entry holds nothing of the user's until something is entered: Cancel asks only then.
        d.ChangesMade = false;
        d.showModal();
        if (!d.Cancel) {
            // A new entry goes to the end: with four entries stored it gets index 5.
            store(hosts, d, qint16(hostEntries.Count() + 1));
            // Passes on a request to save everything, which HostMaint_ScreenReco can set on the
            // entry dialog.
            hosts.SaveAllChanges = d.SaveAllChanges;
        }
    } catch (const std::exception& e) {
        reportUnexpected("HostMaint_Add", e);
    }
}

void HostMaint_Update(FrmHosts& hosts)
{
    try {
        const QString original = selectedHostText(hosts);
        if (original.isEmpty())
            return;
        FrmHostMaint d(&hosts);
        d.prepare();
        d.setWindowTitle(QStringLiteral("Update Host Entry"));
        d.Mode = QStringLiteral("Update");
        d.OriginalDescription = original;
        selectedHostName = original.toLower();
        // The list shows only text, so the entry is looked up again by its key. If the collection
        // does not have it, the command ends here and nothing is stored.
        const auto entry = hostEntries.Item(Hosts_Key(original));
        if (!entry) {
            ui::MsgBox(QStringLiteral("Could not access host."), ui::Buttons::OK, ui::Icon::None,
                       QStringLiteral("Selection Error"));
            return;
        }
        d.hostIndex = entry->hostIndex;
        fillFrom(d, *entry, hosts.popupVisible());
        // Cleared after fillFrom, so that filling the controls does not count as an edit by the
        // user.
        d.ChangesMade = false;
        d.showModal();
        if (!d.Cancel) {
            // The entry keeps its index and thus its place in the order, and original names the
            // entry to replace even if the user has typed a new name.
            store(hosts, d, d.hostIndex, original);
            hosts.SaveAllChanges = d.SaveAllChanges;
        }
    } catch (const std::exception& e) {
        reportUnexpected("HostMaint_Update", e);
    }
}

// Each call overwrites the earlier copy, even when the lookup finds nothing; Paste then returns at
// once.
void HostMaint_Copy(FrmHosts& hosts)
{
    copiedHost = hostEntries.Item(Hosts_Key(selectedHostText(hosts)));
}

void HostMaint_Paste(FrmHosts& hosts)
{
    try {
        if (!copiedHost)
            return;
        FrmHostMaint d(&hosts);
        d.prepare();
        d.setWindowTitle(QStringLiteral("Paste Host Entry"));
        // A paste creates an entry, so it runs as Add. The string matters beyond this dialog:
        // HostMaint_BarcodeMaint passes it on, and Barcodes_EditRight picks the add or the edit
        // right by it.
        d.Mode = QStringLiteral("Add");
        fillFrom(d, *copiedHost, true);
        // Unlike Add and Update, a pasted form counts as changed from the start, because it
        // already holds data that is not stored yet.
        d.ChangesMade = true;
        d.showModal();
        if (!d.Cancel) {
            store(hosts, d, qint16(hostEntries.Count() + 1));
            hosts.SaveAllChanges = d.SaveAllChanges;
        }
    } catch (const std::exception& e) {
        reportUnexpected("HostMaint_Paste", e);
    }
}

void HostMaint_Remove(FrmHosts& hosts)
{
    try {
        ui::ListRow* row = hosts.lvHosts->currentRow();
        if (!row || !row->isSelected()) {
            ui::MsgBox(QStringLiteral("There is nothing to delete."), ui::Buttons::OK, ui::Icon::None,
                       QStringLiteral("Host not selected."));
            return;
        }
        const QString name = row->text(0);
        if (ui::MsgBox(QStringLiteral("Are you sure that you want to delete the '") + name +
                           QStringLiteral("' Telnet Host Entry?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete Telnet Host Entry")) !=
            ui::Answer::Yes)
            return;
        hosts.ChangesMade = true;
        // Copied out of the row before removeRow, after which row must not be used.
        const QString key = row->key();
        hostEntries.Remove(key);
        hosts.lvHosts->removeRow(key);
        selectedHostName.clear();
        // This must follow both removals, as it numbers the entries by the rows that are left.
        // Without it, removing the first of three entries would leave indexes 2 and 3, and the
        // next Add would give out Count() + 1 = 3 a second time.
        Hosts_Renumber(hostEntries, hosts.rowKeys());
        hosts.Hosts_ListLoad();
    } catch (const std::exception& e) {
        reportUnexpected("HostMaint_Remove", e);
    }
}

} // namespace qv::admin
