#pragma once
// The host entry commands of the host group dialog. Add, Update and Paste open the host entry
// dialog and store its result; Copy and Remove work on the list alone.

namespace qv::admin {

class FrmHosts;

void HostMaint_Add(FrmHosts& hosts);
void HostMaint_Update(FrmHosts& hosts);
void HostMaint_Copy(FrmHosts& hosts);
void HostMaint_Paste(FrmHosts& hosts);
void HostMaint_Remove(FrmHosts& hosts);

} // namespace qv::admin
