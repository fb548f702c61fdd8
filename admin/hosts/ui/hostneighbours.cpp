/*
 * Links the host entry dialog to other editors by copying its state into a request, showing the
 * editor and copying the answer back. The property commands send their request to g_propertyEditor
 * or, if none is set, to keyEditor, which translates it for the keyboard windows. The barcode and
 * recognition commands hand over clones and take them back only if the editor reports changes. The
 * property commands rely on hostPropDefs, which must already hold the definitions for the dialog's
 * emulation.
 */
#include "admin/hosts/ui/hostneighbours.h"

#include "admin/hosts/ui/frmhostmaint.h"

#include "admin/hosts/hostentry.h"
#include "admin/hosts/hostprops.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "admin/recognition/ui/recognitiondialogs.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/serverlink/ui/uierrors.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QComboBox>
#include <QLineEdit>

namespace qv::admin {

namespace {

// Empty until setPropertyEditor is called, and an empty std::function tests as false, which
// selects keyEditor. It is shared, so an editor set here serves all host entry dialogs; setting an
// empty one brings keyEditor back.
PropertyEditor g_propertyEditor;

// The key editor of the keyboard windows in its property modes.
PropertyEditResult keyEditor(const PropertyEditRequest& request, QWidget* parent)
{
    KeyMaintSetup setup;
    // Any mode other than PropAdd is treated as an update.
    const bool add = request.mode == QLatin1String("PropAdd");
    setup.mode = add ? KeyMaintMode::PropAdd : KeyMaintMode::PropUpdate;
    setup.caption = request.caption;
    setup.frameCaption = QStringLiteral("Emulation Property");
    setup.keyLabel = QStringLiteral("Property:");
    setup.mapLabel = QStringLiteral("Value:");
    // Every definition is passed in both modes. Which of them may be chosen in an add is told
    // separately through offeredProperties.
    for (const auto& def : hostPropDefs) {
        KeyMaintProperty p;
        p.name = def->hostPropName;
        p.description = def->hostPropDescription;
        for (const auto& v : def->hostPropValues)
            p.values.append(*v);
        setup.properties.append(p);
    }
    setup.offeredProperties = request.names;
    setup.fields.propListVisible = add;
    if (!add) {
        setup.fields.comboVisible = true;
        setup.fields.comboCaption = request.name;
        setup.mappingList = request.labels;
        // The row is -1 if the shown text is not among the labels, as for a free-text property,
        // whose label list is empty.
        setup.fields.mappingRow = int(request.labels.lastIndexOf(request.shown));
        setup.fields.mappingText = request.shown;
        // An empty label list marks free text, so the value goes into the alpha field; a property
        // with fixed values leaves that field empty.
        setup.fields.alphaText = request.labels.isEmpty() ? request.shown : QString();
    }
    const KeyMaintResult r = KeyMaint_Show(setup, parent);
    PropertyEditResult result;
    result.cancelled = r.cancel;
    result.name = r.fields.propText;
    result.label = r.fields.mappingText;
    // In an add the request has no labels, so this is -1 and PropMaint_Add goes by the label text
    // instead. In an update -1 means that no known label was chosen.
    result.labelIndex = int(request.labels.indexOf(r.fields.mappingText));
    result.text = r.fields.alphaText;
    return result;
}

// The default port of a VT-VELMORA entry follows its SSH session property.
void sshPort(FrmHostMaint& dialog, const QString& constant, const QString& value)
{
    if (constant != QLatin1String("SSHSession") || dialog.cmbEmulation->currentText() != QLatin1String("VT-VELMORA"))
        return;
    // Without a result from HostMaint_SshPort the port field stays as it is.
    if (const auto port = HostMaint_SshPort(value, false, dialog.oldPortNumber))
        dialog.txtHostPort->setText(*port);
}

} // namespace

void setPropertyEditor(PropertyEditor editor)
{
    g_propertyEditor = std::move(editor);
}

void PropMaint_Add(FrmHostMaint& dialog)
{
    try {
        PropertyEditRequest request;
        request.mode = QStringLiteral("PropAdd");
        request.caption = QStringLiteral("Add Emulation Property");
        for (const auto& def : hostPropDefs) {
            // Compared by constant, the key under which properties are stored; the names are only
            // for display.
            if (!dialog.hostProperties.Item(def->hostPropConstant))
                request.names << def->hostPropName;
        }
        const PropertyEditResult result = g_propertyEditor ? g_propertyEditor(request) : keyEditor(request, &dialog);
        if (result.cancelled)
            return;
        std::shared_ptr<clsHostProp> def;
        // The editor returns a display name, which is mapped back to its definition here. The
        // first match wins, and a name that matches none ends the command without a change.
        for (const auto& d : hostPropDefs) {
            if (!def && d->hostPropName == result.name)
                def = d;
        }
        if (!def)
            return;
        QString value;
        if (!def->isFreeText()) {
            for (const auto& v : def->hostPropValues) {
                if (value.isNull() && v->valueDescription == result.label)
                    value = v->valueData;
            }
        } else if (!result.text.trimmed().isEmpty()) {
            value = result.text.trimmed();
        }
        // value is still null if no label matched or the typed text was blank, and then no
        // property is added.
        if (!value.isNull()) {
            // The constant serves as content and as key, which is how the next add recognises that
            // the entry already has this property.
            dialog.hostProperties.Add(def->hostPropConstant, value, def->hostPropConstant);
            sshPort(dialog, def->hostPropConstant, value);
        }
        dialog.ChangesMade = true;
        dialog.Hosts_PropListLoad();
    } catch (const std::exception& e) {
        reportUnexpected("PropMaint_Add", e);
    }
}

void PropMaint_Update(FrmHostMaint& dialog)
{
    try {
        ui::ListRow* row = dialog.lvProperties->currentRow();
        const auto property = dialog.hostProperties.Item(row ? row->key() : QString());
        if (!property) {
            ui::MsgBox(QStringLiteral("Could not access Host Property."), ui::Buttons::OK, ui::Icon::None,
                       QStringLiteral("Selection Error"));
            return;
        }
        QString name;
        QString description;
        const QString shown = Hosts_GetPropertyData(property->propertyConstant, property->propertyValue, name, description);
        // The entry can hold a property that the loaded definitions do not know. It cannot be
        // edited then, but it stays in the list until the user deletes it.
        const auto def = hostPropDefs.Item(property->propertyConstant);
        if (!def) {
            ui::MsgBox(QStringLiteral("The property '") + property->propertyConstant +
                           QStringLiteral("' is not valid for the ") + dialog.cmbEmulation->currentText() +
                           QStringLiteral(" Emulation Type.\r\n\r\nYou can leave this property in the list or delete it."),
                       ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Invalid Emulation Property"));
            return;
        }
        PropertyEditRequest request;
        request.mode = QStringLiteral("PropUpdate");
        request.caption = QStringLiteral("Update Emulation Property");
        request.name = name;
        request.description = description;
        // Free text is edited as stored. A property with fixed values passes its display text,
        // which keyEditor looks for among the labels to preselect the row.
        request.shown = def->isFreeText() ? property->propertyValue : shown;
        if (!def->isFreeText()) {
            for (const auto& v : def->hostPropValues)
                request.labels << v->valueDescription;
        }
        const PropertyEditResult result = g_propertyEditor ? g_propertyEditor(request) : keyEditor(request, &dialog);
        if (result.cancelled)
            return;
        if (!def->isFreeText()) {
            // The collection counts from 1 and the labels were added in its order, so label 0
            // belongs to Item(1). A labelIndex of -1 asks for Item(0) and is turned down by the
            // second condition.
            if (const auto v = def->hostPropValues.Item(result.labelIndex + 1); v && result.labelIndex >= 0)
                property->propertyValue = v->valueData;
        } else if (!result.text.trimmed().isEmpty()) {
            // Blank input does not erase a value: the old one stays, and the text is stored
            // without outer spaces.
            property->propertyValue = result.text.trimmed();
        }
        dialog.ChangesMade = true;
        dialog.Hosts_PropListLoad();
        sshPort(dialog, property->propertyConstant, property->propertyValue);
    } catch (const std::exception& e) {
        reportUnexpected("PropMaint_Update", e);
    }
}

void HostMaint_BarcodeMaint(FrmHostMaint& dialog)
{
    try {
        BarcodeOwner owner;
        owner.kind = BarcodeOwnerKind::HostEntry;
        // Barcodes_EditRight reads this: "Add" asks for the right to add hosts, any other mode for
        // the right to edit them.
        owner.Mode = dialog.Mode;
        owner.name = dialog.txtHostName->text();
        owner.barCodes = dialog.barCodes.Clone();
        owner.scanUndefinedBarcodes = dialog.scanUndefinedBarcodes;
        owner.fillShortScan = dialog.fillShortScan;
        owner.lastFieldEnter = dialog.lastFieldEnter;
        owner.barcodePrefix = dialog.barcodePrefix;
        owner.barcodeSuffix = dialog.barcodeSuffix;
        Barcodes_Configure(owner, &dialog);
        // Without changes the dialog keeps its own values, and its ChangesMade flag is not raised
        // by a mere look at the barcodes.
        if (!owner.ChangesMade)
            return;
        dialog.barCodes = owner.barCodes.Clone();
        dialog.scanUndefinedBarcodes = owner.scanUndefinedBarcodes;
        dialog.fillShortScan = owner.fillShortScan;
        dialog.lastFieldEnter = owner.lastFieldEnter;
        dialog.barcodePrefix = owner.barcodePrefix;
        dialog.barcodeSuffix = owner.barcodeSuffix;
        dialog.ChangesMade = true;
    } catch (const std::exception& e) {
        reportUnexpected("HostMaint_BarcodeMaint", e);
    }
}

void HostMaint_ScreenReco(FrmHostMaint& dialog)
{
    try {
        ScreenRecoHostEntry host;
        host.txtHostName = dialog.txtHostName->text();
        host.hostEmulation = dialog.cmbEmulation->currentText();
        host.tapSpotsEntry = dialog.lbTapSpotsCollection->currentText();
        host.tapSpotsGraphical = dialog.lbTapSpotsCollection->currentData().toBool();
        host.recoScreens = dialog.recoScreens.Clone();
        host.recoEnabled = dialog.recoEnabled;
        host.guiSettings = dialog.guiSettings.Clone();
        host.editable = dialog.editable;
        // The dialog is locked while the recognition screens are open. It is enabled again before
        // cmdOK_Click runs, and also in the catch block, so an exception does not leave it locked.
        dialog.setEnabled(false);
        ScreenReco_Configure(host, serverLink(), &dialog);
        dialog.setEnabled(true);
        if (host.ChangesMade) {
            dialog.recoScreens = host.recoScreens.Clone();
            dialog.recoEnabled = host.recoEnabled;
            dialog.guiSettings = host.guiSettings.Clone();
            dialog.ChangesMade = true;
        }
        // This comes after the changes are copied back, so that cmdOK_Click works with the new
        // screens and settings.
        if (host.SaveAllChanges) {
            // Save everything: the entry now, then its group (the group dialog reads the flag).
            dialog.SaveAllChanges = true;
            dialog.cmdOK_Click();
        }
    } catch (const std::exception& e) {
        dialog.setEnabled(true);
        reportUnexpected("mnuScreenReco_Click", e);
    }
}

} // namespace qv::admin
