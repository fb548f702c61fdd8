// The adapter choice over a fake adapter list, the client address fallbacks, the report into
// net.cfg and pkt.ini, and the readers of the system's route, resolver and lease files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "adapters.h"
#include "fakes.h"
#include "net.h"

namespace {

// Shared by most adapters in these tests, so the last MAC byte, not the address, tells two of them
// apart.
constexpr uint32_t kIp = 0xC0A80A07;    // 192.168.10.7

// Each row is an adapter list with the settings that steer the walk. The first row shows the order
// of the tests: tun0 has an address but the wrong type, eth0 the right type but no address, so
// wlan0 at index 2 wins.
TEST(AdapterChoice, WalkPicksTheFirstUsableEthernetOrWirelessAdapter) {
    struct Case {
        const char* name;
        std::vector<Adapter> list;
        std::string lan_adapter;
        bool allow_vmware;
        int chosen;             // index in the list, -1 when the walk fails
    } cases[] = {
        {"skips other types and unaddressed",
         {adapter("tun0", ADAPTER_OTHER, 1, kIp), adapter("eth0", ADAPTER_ETHERNET, 2, 0),
          adapter("wlan0", ADAPTER_WIRELESS, 3, kIp)},
         "", false, 2},
        {"VMware only when allowed",
         {adapter("VMware Virtual Ethernet", ADAPTER_ETHERNET, 4, kIp), adapter("eth1", ADAPTER_ETHERNET, 5, kIp)},
         "", false, 1},
        {"VMware allowed",
         {adapter("vmware net", ADAPTER_ETHERNET, 4, kIp), adapter("eth1", ADAPTER_ETHERNET, 5, kIp)},
         "", true, 0},
        {"lan_adapter even without address",
         {adapter("eth0", ADAPTER_ETHERNET, 6, 0), adapter("eth1", ADAPTER_ETHERNET, 7, kIp)},
         "ETH0", false, 0},
        {"none better: the first", {adapter("eth0", ADAPTER_ETHERNET, 8, 0)}, "", false, 0},
        {"only other types", {adapter("tun0", ADAPTER_OTHER, 9, kIp), adapter("lo", ADAPTER_LOOPBACK, 0, 0x7F000001)},
         "", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment per row keeps one row's settings and log lines from satisfying the
        // checks of the next.
        FakeEnv env;
        env.s.lan_adapter = c.lan_adapter;
        env.s.mac_allow_vmware = c.allow_vmware;
        FakeAdapters source;
        source.list = c.list;
        AdapterSelector sel(env, source);
        // choose() returns 1 for a pick and 0 for a failed walk, so an index of -1 in the table
        // maps to 0.
        EXPECT_EQ(sel.choose(), c.chosen >= 0 ? 1 : 0);
        // Past this point the index is cast to size_t, where -1 would become a huge value and read
        // far outside the list.
        if (c.chosen < 0) continue;
        const Adapter& a = c.list[static_cast<size_t>(c.chosen)];
        // In the VMware rows both adapters carry kIp, so the address check below would pass for
        // the wrong one. The MACs, ending in 4 and 5, decide.
        EXPECT_FALSE(mac_differs(sel.selected_mac, a.mac));
        EXPECT_EQ(sel.ip, a.ip);
        // The log counts adapters from 1: index 2 must give ETHERNET(3), and a wireless adapter is
        // logged under the same word.
        EXPECT_TRUE(env.logged("ETHERNET(" + std::to_string(c.chosen + 1) + ") is the ADAPTER selected !!!"));
    }
}

TEST(AdapterChoice, NoEthernetAdapterLeavesTheNetworkStopped) {
    FakeEnv env;
    FakeAdapters source;
    source.list = {adapter("lo", ADAPTER_LOOPBACK, 0, 0x7F000001)};
    FakeUdp udp;
    NetStats stats{};
    net_install(&env, &udp, &source, &stats);
    // Net_Start returns 0 here and also after the successful start below, so its result does not
    // tell whether the network runs; net_started() does.
    EXPECT_EQ(Net_Start(), 0);
    EXPECT_FALSE(net_started());
    EXPECT_TRUE(env.logged("err: tcp/ip stack not found!"));
    EXPECT_TRUE(env.logged(">>> NON-ETHERNET(1) MAC=[00:11:22:33:44:00], IP=[127.0.0.1]"));

    source.list[0].type = ADAPTER_ETHERNET;     // the loopback counts when the server is local
    // List and settings are changed in place after net_install, and the next Net_Start must see
    // both, so neither may be kept from the failed start.
    env.s.host_addr = 0x7F000001;
    EXPECT_EQ(Net_Start(), 0);
    EXPECT_TRUE(net_started());
    EXPECT_TRUE(env.logged("ip addr: 127.0.0.1"));
    EXPECT_TRUE(env.logged("gateway: none"));
    EXPECT_TRUE(env.logged("pinger ip: 127.0.0.1"));
    // The network layer was given pointers to this test's locals. It is stopped while they still
    // exist, then the pointers are cleared so that no later test reaches a dead stack frame.
    net_stop();
    net_install(nullptr, nullptr, nullptr, nullptr);
}

TEST(AdapterChoice, MacSettingThatMatchesNothingLeavesTheDataCleared) {
    FakeEnv env;
    FakeAdapters source;
    source.list = {adapter("eth0", ADAPTER_ETHERNET, 1, kIp), adapter("eth1", ADAPTER_ETHERNET, 2, kIp + 1)};
    AdapterSelector sel(env, source);
    // These are the twelve digits of 00:11:22:33:44:02, the MAC that adapter() builds for eth1.
    // The selector already exists at this point, so choose() has to read the setting when it is
    // called.
    env.s.mac_adapter = "001122334402";
    ASSERT_EQ(sel.choose(), 1);
    EXPECT_EQ(sel.ip, kIp + 1) << "mac_adapter picks the adapter whose data are reported";
    EXPECT_EQ(sel.selected_mac[5], 2);
    env.s.mac_adapter = "AABBCCDDEEFF";
    // The walk itself still succeeds when no MAC matches, hence the 1. Only the address of 0 shows
    // that no adapter's data were taken over.
    ASSERT_EQ(sel.choose(), 1);
    EXPECT_EQ(sel.ip, 0u);
    EXPECT_EQ(sel.select(nullptr, false), 500);
    // mac_known() answers from the adapter list and not from the current setting, which at this
    // point matches neither adapter.
    EXPECT_TRUE(sel.mac_known("001122334401"));
    EXPECT_FALSE(sel.mac_known("001122334409"));
}

TEST(AdapterChoice, ReportGoesIntoNetCfgAndPktIni) {
    // Lease times are reported as local time, so the zone is pinned before choose() formats them;
    // on a machine in another zone the expected texts would differ. tzset() makes the C library
    // take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    FakeEnv env;
    FakeAdapters source;
    Adapter a = adapter("wlan0", ADAPTER_WIRELESS, 0xAB, kIp);
    a.gateway = 0xC0A80A01;
    a.dhcp = true;
    a.dhcp_server = 0xC0A80A02;
    a.lease_obtained = 1672567200;      // Sunday, January 01, 2023 10:00:00
    // 86,400 seconds after the start of the lease, which is why the report shows the same hour on
    // the next day.
    a.lease_expires = 1672653600;
    source.list = {a};
    source.p.host_name = "devbox";
    source.p.domain = "example.test";
    source.p.dns = {"10.1.1.1", "127.0.0.1", "10.1.1.2", "10.1.1.3", "10.1.1.4"};
    AdapterSelector sel(env, source);
    ASSERT_EQ(sel.choose(), 1);
    EXPECT_EQ(env.forgotten, 1);
    // Each number is file * 100 + id, as FakeEnv::report() stores it: 104 and 202 are the MAC in
    // files 1 and 2. The vectors are compared whole, so the order of the reports counts as well as
    // their content.
    const std::vector<std::pair<int, std::string>> expected = {
        {101, "wlan0"}, {201, "wlan0"}, {102, "192.168.10.7"}, {103, "255.255.255.0"},
        {104, "00:11:22:33:44:AB"}, {202, "00:11:22:33:44:AB"}, {105, "192.168.10.1"}, {106, "Yes"},
        {107, "192.168.10.2"}, {108, "Sunday, January 01, 2023 10:00:00"},
        {109, "Monday, January 02, 2023 10:00:00"}, {110, "devbox"}, {111, "example.test"},
        {112, "10.1.1.1"}, {113, "10.1.1.2"}, {114, "10.1.1.3"},
    };
    EXPECT_EQ(env.reports, expected);
}

TEST(ClientAddress, FallsBackFromTheAdapterToTheHostNameToLoopback) {
    struct Case {
        uint32_t adapter_ip;
        uint32_t host_ip;       // the host name's address (all ones: the look-up fails)
        uint32_t expected;
    } cases[] = {
        {kIp, 0xFFFFFFFFu, kIp},
        {0xC0A83765, 0x0A000005, 0x0A000005},       // 192.168.55.101 stands for "no address"
        {0, 0x0A000005, 0x0A000005},
        {0, 0xFFFFFFFFu, 0x7F000001},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},    // the adapter's own, when it is not 0
    };
    for (const Case& c : cases) {
        FakeEnv env;
        FakeAdapters source;
        // An adapter without an address is still chosen when it is the sole one, so the rows with
        // 0 reach the fallback with an adapter selected.
        source.list = {adapter("eth0", ADAPTER_ETHERNET, 1, c.adapter_ip)};
        source.host_address = c.host_ip;
        AdapterSelector sel(env, source);
        // This has to run before client_ip(), which starts from the address that the selection
        // left in the selector.
        sel.choose();
        EXPECT_EQ(sel.client_ip(), c.expected) << std::hex << c.adapter_ip;
    }
}

TEST(SystemFiles, RouteResolverAndLeases) {
    // Addresses in this table are hexadecimal with the bytes reversed: 010AA8C0 read from the back
    // is C0 A8 0A 01, or 192.168.10.1. The first row has a destination other than 0 and no
    // gateway; the answer must come from the row with destination 0.
    const std::string route =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
        "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n"
        "eth0\t00000000\t010AA8C0\t0003\t0\t0\t0\t00000000\n";
    EXPECT_EQ(route_gateway(route, "eth0"), 0xC0A80A01u);
    EXPECT_EQ(route_gateway(route, "wlan0"), 0u);

    std::string domain;
    // Just the first word after "search" becomes the domain, and servers are kept as text, so an
    // IPv6 one passes through unchanged.
    EXPECT_EQ(resolv_servers("# x\nsearch lan corp\nnameserver 10.0.0.53\nnameserver ::1\n", &domain),
              (std::vector<std::string>{"10.0.0.53", "::1"}));
    EXPECT_EQ(domain, "lan");

    uint32_t server = 0;
    int64_t expires = 0;
    // LIFETIME is a duration, counted from the time passed in: 1000 + 3600 = 4600.
    EXPECT_TRUE(networkd_lease("ADDRESS=192.168.10.7\nSERVER_ADDRESS=192.168.10.2\nLIFETIME=3600\n", 1000, &server, &expires));
    EXPECT_EQ(server, 0xC0A80A02u);
    EXPECT_EQ(expires, 4600);
    EXPECT_FALSE(networkd_lease("# nothing\n", 1000, &server, &expires));

    // Two blocks for different interfaces, each with its own way of writing the expiry: a weekday
    // digit with a UTC date and time, or "epoch" with plain seconds and a trailing comment. Each
    // look-up must stay within the block that names its interface.
    const std::string dhclient =
        "lease {\n  interface \"eth1\";\n  option dhcp-server-identifier 10.9.9.9;\n  expire 1 2023/01/02 10:00:00;\n}\n"
        "lease {\n  interface \"eth0\";\n  option dhcp-server-identifier 10.0.0.1;\n  expire epoch 1700000000; # x\n}\n";
    EXPECT_TRUE(dhclient_lease(dhclient, "eth1", 0, &server, &expires));
    EXPECT_EQ(server, 0x0A090909u);
    EXPECT_EQ(expires, 1672653600);
    EXPECT_TRUE(dhclient_lease(dhclient, "eth0", 0, &server, &expires));
    EXPECT_EQ(expires, 1700000000);
    EXPECT_FALSE(dhclient_lease(dhclient, "wlan0", 0, &server, &expires));
}

TEST(MacText, HexadecimalBothWays) {
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xEF};
    EXPECT_EQ(mac_to_hex(mac, false), "001A2B3C4DEF");
    EXPECT_EQ(mac_to_hex(mac, true), "00:1A:2B:3C:4D:EF");
    uint8_t back[6];
    // Lower case is accepted on input although output is upper case. The assertion is fatal
    // because back has no initial value and is compared next.
    ASSERT_TRUE(mac_from_hex("001a2b3c4def", back));
    EXPECT_FALSE(mac_differs(mac, back));
    // Eleven digits are refused for their length; the next line has the right length but an X
    // among the digits.
    EXPECT_FALSE(mac_from_hex("001A2B3C4DE", back));
    EXPECT_FALSE(mac_from_hex("001A2B3C4DXF", back));
}

}  // namespace
