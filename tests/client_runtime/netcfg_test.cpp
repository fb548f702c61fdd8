/*
 * Checks that netcfg_put and pkt_put edit one key of a sectioned text file and leave the other
 * lines alone. A call rewrites net.cfg or pkt.ini in the current folder and returns 0 or a status
 * code, using the buffer that RuntimeDir handed to ini_set_buffer. A key is padded with dots to 20
 * characters, so ip_address gets ten of them.
 */
#include <string>

#include "netcfg.h"
#include "runtime_fixture.h"

namespace {

using KvrNetCfg = RuntimeDir;

TEST_F(KvrNetCfg, WritesKeysInTheirSection) {
    ASSERT_EQ(netcfg_put(NETCFG_IP_ADDRESS, "10.0.0.9"), 0);
    ASSERT_EQ(netcfg_put(NETCFG_IP_ADDRESS, "10.0.0.10"), 0);     // twice: one line
    ASSERT_EQ(netcfg_put(NETCFG_DHCP_ENABLED, "No"), 0);
    ASSERT_EQ(netcfg_put(NETCFG_PRIMARY_WINS, "10.0.0.1"), 0);
    ASSERT_EQ(netcfg_put(NETCFG_PRIMARY_WINS, "10.0.0.2"), 0);    // a key holding blanks
    EXPECT_EQ(read("net.cfg"),
              "network\n"
              "  ip_address.......... 10.0.0.10\n"
              "  dhcp_enabled........ No\n"
              "  primary wins svr.... 10.0.0.2\n");
}

TEST_F(KvrNetCfg, KeyGoesBeforeTheNextSectionAndLongValuesAreCut) {
    write("pkt.ini", "radio\n  mac_address......... 00:11\nother\n  x 1\n");
    // The value of 90 characters is cut to 80.
    ASSERT_EQ(pkt_put(PKT_ADAPTER_NAME, std::string(90, 'n').c_str()), 0);
    ASSERT_EQ(pkt_put(PKT_MAC_ADDRESS, "aa:bb"), 0);
    EXPECT_EQ(read("pkt.ini"),
              "radio\n  mac_address......... aa:bb\n  adapter_name........ " + std::string(80, 'n') +
                  "\nother\n  x 1\n");
}

TEST_F(KvrNetCfg, EmptyValueRemovesAndMissingSectionIsAppended) {
    write("net.cfg", "network\n  net_mask............ 255.0.0.0\n  gateway_ip.......... 10.0.0.1\n");
    ASSERT_EQ(netcfg_put(NETCFG_NET_MASK, ""), 0);
    EXPECT_EQ(read("net.cfg"), "network\n  gateway_ip.......... 10.0.0.1\n");
    // The last line has no line feed; one must be added before the new section, or "radio" would
    // join "k v".
    write("pkt.ini", "something\n  k v");
    ASSERT_EQ(pkt_put(PKT_MAC_ADDRESS, "01"), 0);
    EXPECT_EQ(read("pkt.ini"), "something\n  k v\nradio\n  mac_address......... 01\n");
}

TEST_F(KvrNetCfg, StatusCodes) {
    EXPECT_EQ(netcfg_put(0, "x"), ST_BAD_SETTING);
    EXPECT_EQ(netcfg_put(17, "x"), ST_BAD_SETTING);
    EXPECT_EQ(pkt_put(10, "x"), ST_BAD_SETTING);
    std::string big(INI_FILE_MAX + 1, '#');
    write("net.cfg", big);
    EXPECT_EQ(netcfg_put(NETCFG_HOST_NAME, "h"), ST_FILE_SIZE);
    EXPECT_EQ(read("net.cfg"), big);
    // net.cfg is still too large here, so the missing buffer is reported ahead of the file size.
    ini_set_buffer(nullptr);
    EXPECT_EQ(netcfg_put(NETCFG_HOST_NAME, "h"), ST_NO_MEMORY);
}

}  // namespace
