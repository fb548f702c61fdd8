#pragma once
// The local machine's IPv4 addresses with their masks.

#include <QList>
#include <QString>
#include <cstdint>

namespace qv::os {

struct LocalSubnet {
    QString address;              // dotted, e.g. "192.168.1.20"
    QString mask;                 // dotted, e.g. "255.255.255.0"
    std::uint32_t addressValue;   // host order: 192.168.1.20 = 0xC0A80114
    std::uint32_t maskValue;
    std::uint32_t network() const { return addressValue & maskValue; }
};

// Every IPv4 address of every interface that is up (loopback included), one entry per address,
// ordered by address value.
QList<LocalSubnet> localIPv4Subnets();

}  // namespace qv::os
