/*
 * Tests for a current server before fetching; without one the result is false and nothing is
 * fetched.
 */
#include "admin/devices/keyboardfetch.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/serverlink/configfiles.h"

namespace qv::admin {

bool Devices_KeyboardLoadAlternates(ServerLink& link)
{
    return currentServer && ConfigFileGet(link, *currentServer, QStringLiteral("keyboards.xml"));
}

} // namespace qv::admin
