/*
 * Checks, normalises and compares dotted IPv4 texts and keeps the list of the machine's own
 * subnets. ValidateIP is the strict road for typed input and reports faults to the user, while
 * CleanIP and ValueOfIP work silently and answer unsuitable text with the same text or with 0.
 * LoadLocalSubnets fills localSubnets from the operating system's rows. isClientIPinLocalSubnet
 * reads that list, so it answers false until the list is filled.
 */
#include "admin/core/addresses.h"

#include "admin/core/startup.h"
#include "platform/ui/prompt.h"

#include <QtEndian>

namespace qv::admin {

colSubnets localSubnets;

std::shared_ptr<clsSubnet> colSubnets::Add(const std::array<qint16, 4>& ip, const std::array<qint16, 4>& sn,
                                           const std::array<qint16, 4>& net, const QString& key)
{
    auto s = std::make_shared<clsSubnet>();
    s->ip1 = ip[0]; s->ip2 = ip[1]; s->ip3 = ip[2]; s->ip4 = ip[3];
    s->sn1 = sn[0]; s->sn2 = sn[1]; s->sn3 = sn[2]; s->sn4 = sn[3];
    s->net1 = net[0]; s->net2 = net[1]; s->net3 = net[2]; s->net4 = net[3];
    s->address = key;
    return addItem(std::move(s), key);
}

namespace {

bool hasLetter(const QString& text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            return true;
    }
    return false;
}

// An empty part passes, so callers must test for blank parts themselves.
bool digitsOnly(QStringView part)
{
    for (QChar c : part) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    return true;
}

double addressValue(double a, double b, double c, double d)
{
    return a * 1e9 + b * 1e6 + c * 1000.0 + d;
}

void invalid(const char* message)
{
    qv::ui::MsgBox(QString::fromLatin1(message), qv::ui::Buttons::OK, qv::ui::Icon::Exclamation,
                   QString::fromLatin1(kInvalidIpTitle));
}

QString plainNumber(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

bool ValidateIP(const QString& text, double& value, bool allowNames)
{
    if (allowNames && hasLetter(text))
        return true;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        invalid(kIpOctetCountMessage);
        return false;
    }
    // The order of the checks decides the message: "1234" is reported as out of range before its
    // length is looked at, "0001" passes the range and fails on length, and an empty part gets
    // past digitsOnly to be caught as a range fault.
    for (const QString& part : parts) {
        if (!digitsOnly(part)) {
            invalid(kIpDigitsOnlyMessage);
            return false;
        }
        const double v = leadingNumber(part);
        if (part.trimmed().isEmpty() || v < 0 || v > 255) {
            invalid(kIpOctetRangeMessage);
            return false;
        }
        if (part.size() < 1 || part.size() > 3) {
            invalid(kIpOctetLengthMessage);
            return false;
        }
    }
    // ValueOfIP refuses a last octet of 0 as well, so an address that passes here never gets the
    // value 0, which marks unusable text.
    if (leadingNumber(parts.at(3)) == 0) {
        invalid(kIpBroadcastMessage);
        return false;
    }
    value = ValueOfIP(text);
    return true;
}

QString CleanIP(const QString& text, bool allowNames)
{
    if (allowNames && hasLetter(text))
        return text;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return text;
    QStringList clean;
    for (const QString& part : parts)
        clean << plainNumber(leadingNumber(part));
    return clean.join(QLatin1Char('.'));
}

double ValueOfIP(const QString& text)
{
    // Called for every session of a list fill: parts of plain digits are read in place, anything
    // else goes the general way.
    const QStringView t(text);
    double v[4];
    qsizetype start = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype dot = t.indexOf(u'.', start);
        // The first three parts must be followed by a dot and the fourth must not: "1.2.3" stops
        // at i = 2, "1.2.3.4.5" at i = 3.
        if ((i < 3) != (dot >= 0))
            return 0;   // not four parts
        const QStringView part = t.mid(start, (dot < 0 ? t.size() : dot) - start);
        start = dot + 1;
        if (!part.isEmpty() && part.size() <= 3 && digitsOnly(part)) {
            v[i] = part.toInt();
        } else {
            if (part.trimmed().isEmpty())
                return 0;
            v[i] = leadingNumber(part.toString());
        }
        if (v[i] < 0 || v[i] > 255)
            return 0;
    }
    if (v[3] == 0)
        return 0;
    return addressValue(v[0], v[1], v[2], v[3]);
}

bool isClientIPinLocalSubnet(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 4)
        return false;
    int octet[4];
    for (int i = 0; i < 4; ++i)
        octet[i] = int(roundHalfEven(leadingNumber(parts.at(i))));
    for (const auto& s : localSubnets) {
        if ((octet[0] & s->sn1) == s->net1 && (octet[1] & s->sn2) == s->net2
            && (octet[2] & s->sn3) == s->net3 && (octet[3] & s->sn4) == s->net4)
            return true;
    }
    return false;
}

QString IPToText(quint32 networkOrderAddress)
{
    // In host order the first octet sits in the top eight bits on any machine: 0x0A010105 reads as
    // 10.1.1.5.
    const quint32 host = qFromBigEndian(networkOrderAddress);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(host >> 24)
        .arg((host >> 16) & 0xFF)
        .arg((host >> 8) & 0xFF)
        .arg(host & 0xFF);
}

void LoadLocalSubnetsFrom(const QList<os::LocalSubnet>& rows)
{
    // Starting from an empty collection makes a second load replace the earlier rows instead of
    // adding to them.
    localSubnets = colSubnets();
    for (const os::LocalSubnet& row : rows) {
        // The rows hold host-order numbers, as the shifts below rely on, while IPToText expects
        // network order, hence the conversion.
        const QString address = IPToText(qToBigEndian(row.addressValue));
        if (address == QLatin1String("127.0.0.1") || address == QLatin1String("0.0.0.0"))
            continue;
        std::array<qint16, 4> ip{}, sn{}, net{};
        for (int i = 0; i < 4; ++i) {
            // Shifts of 24, 16, 8 and 0 pick the octets from first to last.
            const int shift = 24 - 8 * i;
            ip[i] = qint16((row.addressValue >> shift) & 0xFF);
            sn[i] = qint16((row.maskValue >> shift) & 0xFF);
            net[i] = qint16(ip[i] & sn[i]);
        }
        localSubnets.Add(ip, sn, net, address);   // a repeated address is skipped
    }
}

void LoadLocalSubnets()
{
    LoadLocalSubnetsFrom(os::localIPv4Subnets());
}

} // namespace qv::admin
