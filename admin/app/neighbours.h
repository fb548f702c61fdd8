#pragma once
// Procedures of neighbouring parts of the administrator that start-up calls. The server list,
// tree, current server, status queries and the server dialog are the server link's own
// (serverviews.h, frmserverip.h); the recently-used server addresses are the core's
// (recentservers.h); the recently-used host-API names are the hosts' (halcyramru.h).

#include "admin/core/ui/recentservers.h"
#include "admin/hosts/halcyramru.h"
#include "admin/serverlink/ui/frmserverip.h"
#include "admin/serverlink/ui/serverviews.h"
