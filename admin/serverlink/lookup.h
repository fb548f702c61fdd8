#pragma once
// Name look-up for the session monitor and the session details: a server's host name to its
// first IPv4 address, and a client's address to its host name. Each failure gives empty text.

#include <QString>

namespace qv::admin {

// Kept for the callers' start-up/look-up/clean-up order; the resolver needs no start-up here.
bool Winsock_Startup();
// First IPv4 address of the host in dotted form, or empty text.
QString Winsock_ResolveHost(const QString& hostName);
void Winsock_Cleanup();

bool ReverseDns_Startup();
// Host name of a dotted IPv4 address (the classic inet_addr forms are accepted; the
// "no address" value 255.255.255.255 is refused), or empty text.
QString ReverseDns_Lookup(const QString& address);
void ReverseDns_Cleanup();

} // namespace qv::admin
