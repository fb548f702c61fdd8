#pragma once
// Bringing the local keyboards.xml up to date, so that the alternate-keyboard choices offered
// while a host entry is edited are the server's current maps.

namespace qv::admin {

class ServerLink;

// The fetch-only half of loading the alternate keyboards: ConfigFileGet of keyboards.xml for the
// current server. False when it could not be brought up to date (reported by the fetch).
bool Devices_KeyboardLoadAlternates(ServerLink& link);

} // namespace qv::admin
