/*
 * Keeps the recent server list in memory and in the INI file, leaving the list rules to the shared
 * mru code.
 */
#include "admin/core/ui/recentservers.h"

#include "admin/core/startup.h"
#include "common/mru.h"

namespace qv::admin {

QStringList mruServers;

void mruLoad()
{
    mruServers = common::mruLoad(iniPath());
}

void mruAdd(const QString& server)
{
    common::mruAdd(iniPath(), mruServers, server);
}

} // namespace qv::admin
