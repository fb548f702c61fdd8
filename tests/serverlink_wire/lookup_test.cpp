// Name look-up: every failure gives empty text.

#include "admin/serverlink/lookup.h"

#include <gtest/gtest.h>

using namespace qv::admin;

TEST(NameLookup, ForwardAndReverse)
{
    ASSERT_TRUE(Winsock_Startup());
    EXPECT_EQ(Winsock_ResolveHost(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Winsock_ResolveHost(QStringLiteral(" localhost ")), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(Winsock_ResolveHost(QStringLiteral("no-such-host.invalid")).isEmpty());
    EXPECT_TRUE(Winsock_ResolveHost(QString()).isEmpty());
    Winsock_Cleanup();

    ASSERT_TRUE(ReverseDns_Startup());
    // The library's "no address" value and text that is no address give nothing.
    EXPECT_TRUE(ReverseDns_Lookup(QStringLiteral("255.255.255.255")).isEmpty());
    EXPECT_TRUE(ReverseDns_Lookup(QStringLiteral("not an address")).isEmpty());
    EXPECT_FALSE(ReverseDns_Lookup(QStringLiteral(" 127.0.0.1 ")).isEmpty());
    ReverseDns_Cleanup();
}
