#include "admin/core/addresses.h"

#include "support.h"

#include <QtEndian>

using namespace qv::admin;
using qv::admin::test::ModelTest;

namespace {

class Addresses : public ModelTest {};

struct ValidateCase {
    const char* text;
    bool allowNames;
    bool valid;
    const char* message;   // nullptr: no box
    double value;          // expected value when valid (untouched sentinel -1 for names)
};

} // namespace

TEST_F(Addresses, ValidateIPNamesTheFirstFaultAndGivesTheValue)
{
    // Only one fault is reported, so the order of the checks shows. Text without three dots gets
    // the count message even when it holds letters, and an empty octet counts as out of range.
    // With names allowed, a letter makes the text a name, which is accepted without a value.
    const ValidateCase cases[] = {
        {"10.1.1.5", false, true, nullptr, 10001001005.0},
        {"10.1.1.255", false, true, nullptr, 10001001255.0},
        {"10.01.1.5", false, true, nullptr, 10001001005.0},
        {"10.1.1.0", false, false, kIpBroadcastMessage, -1},
        {"10.1.1.1000", false, false, kIpOctetRangeMessage, -1},   // value before length
        {"10.1.1.0000", false, false, kIpOctetLengthMessage, -1},
        {" 10.1.1.5", false, false, kIpDigitsOnlyMessage, -1},
        {"10.1..5", false, false, kIpOctetRangeMessage, -1},
        {"10.1.1", false, false, kIpOctetCountMessage, -1},
        {"10.1.1.5.6", false, false, kIpOctetCountMessage, -1},
        {"10.x.1.5", false, false, kIpDigitsOnlyMessage, -1},
        {"server1", false, false, kIpOctetCountMessage, -1},
        {"server1", true, true, nullptr, -1},
        {"Host.example.test", true, true, nullptr, -1},
        {"10.1.1.0", true, false, kIpBroadcastMessage, -1},        // no letter: still an address
    };
    for (const ValidateCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Boxes recorded for earlier rows would otherwise be counted again.
        prompts.p.calls.clear();
        // Reset for each row, so that -1 afterwards proves ValidateIP left the caller's variable
        // alone.
        double value = -1;
        EXPECT_EQ(ValidateIP(QString::fromLatin1(c.text), value, c.allowNames), c.valid);
        EXPECT_DOUBLE_EQ(value, c.value);
        const auto shown = boxes();
        if (!c.message) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(shown[0].title, QStringLiteral("Invalid IP entered"));
        EXPECT_EQ(shown[0].icon, qv::ui::Icon::Exclamation);
    }
}

TEST(AddressText, CleanIPAndValueOfIP)
{
    struct Case { const char* text; bool allowNames; const char* clean; double value; };
    const Case cases[] = {
        {"10.01.1.5", false, "10.1.1.5", 10001001005.0},
        {" 10.1.1.5", false, "10.1.1.5", 10001001005.0},
        {"010.001.000.007", false, "10.1.0.7", 10001000007.0},
        {"1.2.3.4", false, "1.2.3.4", 1002003004.0},
        {"10.0.0.0", false, "10.0.0.0", 0},
        {"255.255.255.255", false, "255.255.255.255", 255255255255.0},
        {"10.1.256.1", false, "10.1.256.1", 0},
        {"10..1.1", false, "10.0.1.1", 0},
        {"10.1.1", false, "10.1.1", 0},
        {"10.1.1.5.6", false, "10.1.1.5.6", 0},
        {"10.1.1.5 ", false, "10.1.1.5", 10001001005.0},
        {"1.2.3.0004", false, "1.2.3.4", 1002003004.0},
        {"10.1.1.5x", false, "10.1.1.5", 10001001005.0},
        {"10.1.1.-1", false, "10.1.1.-1", 0},
        {"server1", true, "server1", 0},
        {"server1", false, "server1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CleanIP(QString::fromLatin1(c.text), c.allowNames), QString::fromLatin1(c.clean));
        EXPECT_DOUBLE_EQ(ValueOfIP(QString::fromLatin1(c.text)), c.value);
    }
    // The values are 10000000254 and 10000001001, so order holds across an octet boundary, which
    // range comparisons need.
    EXPECT_LT(ValueOfIP(QStringLiteral("10.0.0.254")), ValueOfIP(QStringLiteral("10.0.1.1")));
}

TEST(AddressText, IPToTextReadsNetworkOrder)
{
    // qToBigEndian swaps the bytes only on little-endian machines, so the test holds on either
    // kind.
    const quint32 networkOrder = qToBigEndian(quint32(0xC0A8010A));   // 192.168.1.10
    EXPECT_EQ(IPToText(networkOrder), QStringLiteral("192.168.1.10"));
}

TEST(LocalSubnets, LoadSkipsLoopbackAndRepeatsAndMatchesByMask)
{
    // Here the first octet is the highest byte of the number, whatever the machine's byte order.
    auto row = [](quint32 address, quint32 mask) {
        qv::os::LocalSubnet s;
        s.addressValue = address;
        s.maskValue = mask;
        return s;
    };
    LoadLocalSubnetsFrom({row(0x7F000001, 0xFF000000), row(0x00000000, 0x00000000),
                          row(0xC0A8010A, 0xFFFFFF00), row(0xC0A8010A, 0xFFFF0000),
                          row(0x0A140000 | 7, 0xFFFC0000)});
    // Five rows leave two: loopback, the all-zero row and the repeated address are dropped.
    ASSERT_EQ(localSubnets.Count(), 2);
    const auto first = localSubnets.Item(QStringLiteral("192.168.1.10"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sn3, 255);
    // The network octet is address and mask combined: 10 & 0 = 0.
    EXPECT_EQ(first->net4, 0);
    const auto second = localSubnets.Item(2);
    EXPECT_EQ(second->address, QStringLiteral("10.20.0.7"));
    EXPECT_EQ(second->sn2, 252);

    struct Case { const char* address; bool local; };
    const Case cases[] = {
        {"192.168.1.200", true}, {"192.168.2.10", false},   // the second 192.168.1.10 row (/16) was skipped
        {"10.23.255.1", true}, {"10.24.0.1", false}, {"172.16.0.1", false}, {"192.168.1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isClientIPinLocalSubnet(QString::fromLatin1(c.address)), c.local) << c.address;

    // A load replaces the former list, so nothing is left after a loopback row alone.
    LoadLocalSubnetsFrom({row(0x7F000001, 0xFF000000)});
    EXPECT_EQ(localSubnets.Count(), 0);
    EXPECT_FALSE(isClientIPinLocalSubnet(QStringLiteral("127.0.0.1")));
}
