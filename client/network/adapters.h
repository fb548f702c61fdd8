// Network adapters: the list the system gives (interfaces, their type, MAC, address, mask,
// gateway and DHCP lease), the choice of the adapter whose MAC identifies the device, and the
// client's own IPv4 address.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "netenv.h"

enum : int { ADAPTER_ETHERNET = 6, ADAPTER_WIRELESS = 71, ADAPTER_LOOPBACK = 24, ADAPTER_OTHER = 1 };

struct Adapter {
    std::string name;               // also its description on this platform
    std::string description;
    int type = ADAPTER_OTHER;
    uint8_t mac[6] = {};
    uint32_t ip = 0, mask = 0, gateway = 0;     // host byte order
    bool dhcp = false;
    uint32_t dhcp_server = 0;
    int64_t lease_obtained = 0, lease_expires = 0;   // seconds since 1970
};

struct NetParams {
    std::string host_name, domain;
    std::vector<std::string> dns;
    bool wins = false;              // never on this platform
    std::string wins_primary, wins_secondary;
};

class AdapterSource {
public:
    virtual ~AdapterSource() = default;
    // The adapters in the system's order; false (with *err) when no list can be had.
    virtual bool adapters(std::vector<Adapter>& out, int* err) = 0;
    virtual NetParams params() = 0;
    // The address of the computer's own host name; 0xFFFFFFFF with *err on a failure.
    virtual uint32_t host_name_address(std::string* host, int* err) = 0;
};

// Linux: getifaddrs and /sys/class/net/<if> (type 1 is Ethernet, wireless when "wireless/"
// exists), gateways from /proc/net/route, DNS from /etc/resolv.conf, DHCP from a dhclient or
// systemd-networkd lease. The loopback interface counts as Ethernet, after all others, only
// when with_loopback() says so (the server is on this machine).
class SystemAdapters : public AdapterSource {
public:
    std::function<bool()> with_loopback;
    bool adapters(std::vector<Adapter>& out, int* err) override;
    NetParams params() override;
    uint32_t host_name_address(std::string* host, int* err) override;
};

// Readers of the system's text files, apart for tests.
uint32_t route_gateway(const std::string& proc_net_route, const std::string& ifname);
std::vector<std::string> resolv_servers(const std::string& text, std::string* domain);
// systemd-networkd lease (KEY=VALUE lines); obtained is the file's time.
bool networkd_lease(const std::string& text, int64_t obtained, uint32_t* server, int64_t* expires);
// dhclient leases file: the last lease of the interface.
bool dhclient_lease(const std::string& text, const std::string& ifname, int64_t obtained,
                    uint32_t* server, int64_t* expires);

// "Sunday, January 01, 2023 10:00:00": the date form of the lease times (UTC).
std::string lease_date_text(int64_t seconds);

std::string mac_to_hex(const uint8_t mac[6], bool with_colons);
bool mac_from_hex(const char* text, uint8_t mac[6]);
inline bool mac_differs(const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < 6; ++i)
        if (a[i] != b[i]) return true;
    return false;
}

// The adapter choice (winsock_start, select_adapter, client_ip).
class AdapterSelector {
public:
    AdapterSelector(NetEnv& env, AdapterSource& source) : env_(env), source_(source) {}

    int choose();                                       // winsock_start: 1 chosen, 0 none
    int select(const uint8_t* mac, bool report);        // 1 found, 0 not found, 500
    int select_by_text(const std::string& hex12);
    bool mac_known(const std::string& hex12);
    uint32_t client_ip();

    uint8_t selected_mac[6] = {};
    // Data of the selected adapter.
    uint32_t ip = 0, mask = 0, gateway = 0;
    bool dhcp = false;
    uint32_t dhcp_server = 0;
    int64_t lease_obtained = 0, lease_expires = 0;

private:
    void clear_data();
    void write_report(const Adapter& a);
    void logf(unsigned trace_mask, const char* format, ...) __attribute__((format(printf, 3, 4)));
    NetEnv& env_;
    AdapterSource& source_;
};

enum : int { NETFILE_CFG = 1, NETFILE_PKT = 2 };
