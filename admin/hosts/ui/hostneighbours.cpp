#include "admin/hosts/ui/hostneighbours.h"

#include "admin/hosts/ui/frmhostmaint.h"

#include <QLineEdit>

namespace qv::admin {

QList<HostNeighbourCall>& hostNeighbourCalls()
{
    static QList<HostNeighbourCall> calls;
    return calls;
}

namespace {

void note(const char* name, const FrmHostMaint& dialog)
{
    hostNeighbourCalls().append({QString::fromLatin1(name), {dialog.txtHostName->text()}});
}

} // namespace

void PropMaint_Add(FrmHostMaint& dialog)
{
    note("PropMaint_Add", dialog);
}

void PropMaint_Update(FrmHostMaint& dialog)
{
    note("PropMaint_Update", dialog);
}

void Hosts_KeyboardMaint(FrmHostMaint& dialog)
{
    note("Hosts_KeyboardMaint", dialog);
}

void HostMaint_BarcodeMaint(FrmHostMaint& dialog)
{
    note("HostMaint_BarcodeMaint", dialog);
}

void HostMaint_ScreenReco(FrmHostMaint& dialog)
{
    note("HostMaint_ScreenReco", dialog);
}

void Hosts_GUITelnetMaint(FrmHostMaint& dialog)
{
    note("Hosts_GUITelnetMaint", dialog);
}

} // namespace qv::admin
