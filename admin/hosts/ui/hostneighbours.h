#pragma once
// What the host entry dialog opens of other windows: the key editor for emulation properties,
// the list editor for alternate keyboards and graphical settings, the barcode rules dialog and
// the recognition screens. Each is a typed entry point; those whose window is not built yet only
// note that they were called (name and the dialog's host name) in hostNeighbourCalls(), and are
// replaced here when the window lands. The two list-editor commands are built
// (hostlisteditors.cpp); adding an alternate keyboard still waits for its selection window.

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

class FrmHostMaint;

struct HostNeighbourCall {
    QString name;
    QStringList args;
    bool operator==(const HostNeighbourCall&) const = default;
};
QList<HostNeighbourCall>& hostNeighbourCalls();
void noteHostNeighbourCall(const char* name, const FrmHostMaint& dialog);

// Emulation property Add and Edit (the key editor in modes "PropAdd" and "PropUpdate").
void PropMaint_Add(FrmHostMaint& dialog);
void PropMaint_Update(FrmHostMaint& dialog);
// Manage menu.
void Hosts_KeyboardMaint(FrmHostMaint& dialog);
void HostMaint_BarcodeMaint(FrmHostMaint& dialog);
void HostMaint_ScreenReco(FrmHostMaint& dialog);
void Hosts_GUITelnetMaint(FrmHostMaint& dialog);

} // namespace qv::admin
