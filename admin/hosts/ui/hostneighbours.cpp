#include "admin/hosts/ui/hostneighbours.h"

#include "admin/hosts/ui/frmhostmaint.h"

#include <QLineEdit>

namespace qv::admin {

QList<HostNeighbourCall>& hostNeighbourCalls()
{
    static QList<HostNeighbourCall> calls;
    return calls;
}

void noteHostNeighbourCall(const char* name, const FrmHostMaint& dialog)
{
    hostNeighbourCalls().append({QString::fromLatin1(name), {dialog.txtHostName->text()}});
}

void PropMaint_Add(FrmHostMaint& dialog)
{
    noteHostNeighbourCall("PropMaint_Add", dialog);
}

void PropMaint_Update(FrmHostMaint& dialog)
{
    noteHostNeighbourCall("PropMaint_Update", dialog);
}

void HostMaint_BarcodeMaint(FrmHostMaint& dialog)
{
    noteHostNeighbourCall("HostMaint_BarcodeMaint", dialog);
}

void HostMaint_ScreenReco(FrmHostMaint& dialog)
{
    noteHostNeighbourCall("HostMaint_ScreenReco", dialog);
}

} // namespace qv::admin
