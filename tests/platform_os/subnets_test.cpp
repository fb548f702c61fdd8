/*
 * Checks localIPv4Subnets on the machine's real interfaces: loopback by value, the others just for
 * uniqueness and order.
 */
#include "platform/os/subnets.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace qv::os;

TEST(LocalSubnets, ListsLoopbackWithItsMaskAndEveryAddressOnce)
{
    const auto subnets = localIPv4Subnets();
    const LocalSubnet* loopback = nullptr;
    QSet<QString> seen;
    for (const LocalSubnet& s : subnets) {
        EXPECT_FALSE(seen.contains(s.address)) << qPrintable(s.address);
        seen.insert(s.address);
        if (s.address == QStringLiteral("127.0.0.1"))
            loopback = &s;
    }
    ASSERT_NE(loopback, nullptr);
    EXPECT_EQ(loopback->mask, QStringLiteral("255.0.0.0"));
    EXPECT_EQ(loopback->addressValue, 0x7F000001u);
    EXPECT_EQ(loopback->maskValue, 0xFF000000u);
    // 0x7F000001 & 0xFF000000 = 0x7F000000; the first octet sits in the top byte.
    EXPECT_EQ(loopback->network(), 0x7F000000u);
    // Strictly ascending by number, so equal values fail too.
    for (int i = 1; i < subnets.size(); ++i)
        EXPECT_LT(subnets[i - 1].addressValue, subnets[i].addressValue);
}
