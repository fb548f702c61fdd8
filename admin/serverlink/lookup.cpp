/*
 * Wraps the system resolver for look-ups in both directions, IPv4 only. The calls block the
 * calling thread until the resolver answers, and the start-up and clean-up functions do nothing.
 */
#include "admin/serverlink/lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace qv::admin {

bool Winsock_Startup()
{
    return true;
}

QString Winsock_ResolveHost(const QString& hostName)
{
    const QByteArray name = hostName.trimmed().toUtf8();
    if (name.isEmpty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from listing the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &list) != 0 || !list)
        return {};
    QString result;
    for (addrinfo* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr) {
            char buf[INET_ADDRSTRLEN] = {};
            const auto* sin = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
            if (inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf))
                result = QString::fromLatin1(buf);
            // Stops at the first IPv4 entry even if its conversion failed, in which case the
            // result stays empty.
            break;
        }
    }
    freeaddrinfo(list);
    return result;
}

void Winsock_Cleanup() {}

bool ReverseDns_Startup()
{
    return true;
}

QString ReverseDns_Lookup(const QString& address)
{
    const QByteArray text = address.trimmed().toLatin1();
    const in_addr_t raw = inet_addr(text.constData());
    if (raw == INADDR_NONE)
        return {};
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    // inet_addr already answers in network byte order, so the value goes in unconverted.
    sin.sin_addr.s_addr = raw;
    char host[257] = {};
    // NI_NAMEREQD makes an address without a name fail; otherwise its digits would come back as if
    // they were a host name.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&sin), sizeof sin, host, 256, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return {};
    return QString::fromLocal8Bit(host, qsizetype(strnlen(host, 256)));
}

void ReverseDns_Cleanup() {}

} // namespace qv::admin
