#pragma once
// IPv4 address helpers for addresses the user types or the rights check compares: validation
// with a message naming the fault, normalised text, an ordering value, and the local machine's
// own subnets (filled once at start-up) against which session addresses are tested.

#include "admin/core/keyedcollection.h"
#include "platform/os/subnets.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

namespace qv::admin {

// One IPv4 subnet: the address's, the mask's and the network's four numbers.
class clsSubnet {
public:
    qint16 ip1 = 0, ip2 = 0, ip3 = 0, ip4 = 0;
    qint16 sn1 = 0, sn2 = 0, sn3 = 0, sn4 = 0;
    qint16 net1 = 0, net2 = 0, net3 = 0, net4 = 0;
    QString address;   // the address text (the key of the local subnets)
};

class colSubnets : public KeyedCollection<clsSubnet> {
public:
    // Adds a subnet from its twelve numbers under key (no key when empty); the address text is
    // the key. A key already present fails the add (nullptr).
    std::shared_ptr<clsSubnet> Add(const std::array<qint16, 4>& ip, const std::array<qint16, 4>& sn,
                                   const std::array<qint16, 4>& net, const QString& key);
};

// The local machine's IPv4 subnets (loopback and 0.0.0.0 left out).
extern colSubnets localSubnets;

// Title and messages of ValidateIP (exclamation icon).
inline constexpr const char* kInvalidIpTitle = "Invalid IP entered";
inline constexpr const char* kIpOctetCountMessage = "Invalid number of IP octets";
inline constexpr const char* kIpDigitsOnlyMessage = "Invalid octet value (must be digits only)";
inline constexpr const char* kIpOctetRangeMessage = "Invalid octet value (should be 0 to 255)";
inline constexpr const char* kIpOctetLengthMessage = "Invalid octet length (should be 1 to 3 digits)";
inline constexpr const char* kIpBroadcastMessage = "Broadcast IPs are not allowed";

// Checks an address typed by the user. With allowNames, a text holding a letter A-Z (any case)
// is a host name and passes with value untouched. Otherwise the first fault is shown and the
// answer is false; a valid address sets value to its ValueOfIP.
bool ValidateIP(const QString& text, double& value, bool allowNames);

// Each octet as a plain number ("10.01.1.5" -> "10.1.1.5", " 10.1.1.5" -> "10.1.1.5"); a host
// name (with allowNames) or a text without exactly four parts comes back unchanged.
QString CleanIP(const QString& text, bool allowNames);

// a.b.c.d as a * 10^9 + b * 10^6 + c * 1000 + d; 0 unless there are four non-blank parts of 0 to
// 255 and the last is not 0.
double ValueOfIP(const QString& text);

// Whether the dotted address lies in one of localSubnets.
bool isClientIPinLocalSubnet(const QString& text);

// Dotted text of an address held in network byte order.
QString IPToText(quint32 networkOrderAddress);

// Fills localSubnets from the machine's address table; called once at start-up.
void LoadLocalSubnets();
// The same from given rows (tests, and callers that already hold the table).
void LoadLocalSubnetsFrom(const QList<os::LocalSubnet>& rows);

} // namespace qv::admin
