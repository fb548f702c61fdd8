/*
 * Copies the IPv4 entries of the system's interface list into sorted values and frees the list.
 * Addresses are turned to host order first, because the shifts in dotted and the sort work on
 * plain numbers. A failed query gives an empty list.
 */
#include "platform/os/subnets.h"

#include <QSet>

#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace qv::os {

namespace {
QString dotted(std::uint32_t v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}
}  // namespace

QList<LocalSubnet> localIPv4Subnets()
{
    QList<LocalSubnet> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return out;
    QSet<std::uint32_t> seen;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface entry without an address has a null ifa_addr.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP))
            continue;
        const std::uint32_t addr = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        std::uint32_t mask = 0;
        if (a->ifa_netmask)
            mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
        // An address met again on another interface is dropped, so the first mask is kept.
        if (seen.contains(addr))
            continue;
        seen.insert(addr);
        out.append(LocalSubnet{dotted(addr), dotted(mask), addr, mask});
    }
    ::freeifaddrs(list);
    std::sort(out.begin(), out.end(),
              [](const LocalSubnet& x, const LocalSubnet& y) { return x.addressValue < y.addressValue; });
    return out;
}

}  // namespace qv::os
