#pragma once
// Procedures of neighbouring parts of the administrator that start-up calls. Each does the
// simple job start-up needs today and keeps its final name and signature, so that the full
// version replaces it here without touching its callers. The server list, tree, current server,
// status queries and the server dialog are the server link's own (serverviews.h, frmserverip.h).

#include "admin/serverlink/ui/frmserverip.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/core/ui/recentservers.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace qv::admin {

// Recently used host-API companies, systems and events ([HALCYRA_COMPANIES] companies1..100,
// [HALCYRA_SYSTEMS] systems1..100, [HALCYRA_EVENTS] events1 onward).
extern QStringList halcyraCompanies;
extern QStringList halcyraSystems;
extern QStringList halcyraEvents;
void mHalcyraApi_mruLoad();

} // namespace qv::admin
