#pragma once
// What the host entry dialog opens of other windows: the key editor for emulation properties,
// the list editor for alternate keyboards and graphical settings, the barcode rules dialog and
// the recognition screens, each through its typed call. The two list-editor commands live in
// hostlisteditors.cpp.

#include <QString>
#include <QStringList>

#include <functional>

namespace qv::admin {

class FrmHostMaint;

// What the key editor shows in its two property modes ("PropAdd", "PropUpdate") and what it hands
// back. The key editor of the keyboard windows answers unless another editor is set here.
struct PropertyEditRequest {
    QString mode;          // "PropAdd" or "PropUpdate"
    QString caption;       // "Add Emulation Property" or "Update Emulation Property"
    QStringList names;     // PropAdd: the names of the properties the entry does not have yet
    QString name;          // PropUpdate: the property's display name ...
    QString description;   // ... with its description as tool tip
    QStringList labels;    // PropUpdate: every value label; empty for a free-text property
    QString shown;         // PropUpdate: the display value, or the free text
};
struct PropertyEditResult {
    bool cancelled = true;
    QString name;          // PropAdd: the chosen property's display name
    QString label;         // PropAdd: the chosen label
    int labelIndex = -1;   // PropUpdate: the position of the chosen label, -1 for none
    QString text;          // a free-text value as typed
};
using PropertyEditor = std::function<PropertyEditResult(const PropertyEditRequest&)>;
void setPropertyEditor(PropertyEditor editor);

// Emulation property Add and Edit.
void PropMaint_Add(FrmHostMaint& dialog);
void PropMaint_Update(FrmHostMaint& dialog);
// Manage menu.
void Hosts_KeyboardMaint(FrmHostMaint& dialog);
void HostMaint_BarcodeMaint(FrmHostMaint& dialog);
void HostMaint_ScreenReco(FrmHostMaint& dialog);
void Hosts_GUITelnetMaint(FrmHostMaint& dialog);

} // namespace qv::admin
