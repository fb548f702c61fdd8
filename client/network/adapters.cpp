/*
 * Reads the machine's network interfaces and settles which one the client uses. SystemAdapters
 * builds the list from getifaddrs, the route table, sysfs and DHCP lease files, handing file
 * contents to the text parsers as strings. AdapterSelector asks source_ for a fresh list each
 * time: choose picks an interface and stores its MAC in selected_mac, then select finds a MAC in
 * the list and copies that adapter's address and lease fields. client_ip reads those fields,
 * running select again under DHCP or when no address is known.
 */
#include "adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netpacket/packet.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "netaddr.h"

namespace {

// A file that can't be opened gives an empty string, like an empty file, and leaves *mtime
// untouched, so callers test the text before using the time.
std::string slurp(const std::string& path, int64_t* mtime = nullptr) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    std::stringstream s;
    s << f.rdbuf();
    if (mtime) {
        struct stat st{};
        *mtime = ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
    }
    return s.str();
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool is_bad_client_ip(uint32_t ip) {
    return ip == 0 || ip == 0xFFFFFFFFu || ip == 0xC0A83765u || ip == 0xC0A83766u;   // .55.101/.102
}

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "2024/01/02 03:04:05" (UTC) as seconds since 1970.
int64_t utc_seconds(const std::string& date, const std::string& time) {
    struct tm t{};
    if (std::sscanf(date.c_str(), "%d/%d/%d", &t.tm_year, &t.tm_mon, &t.tm_mday) != 3) return 0;
    if (std::sscanf(time.c_str(), "%d:%d:%d", &t.tm_hour, &t.tm_min, &t.tm_sec) != 3) return 0;
    // tm counts years from 1900 and months from 0, so 2024/01 becomes 124 and 0. timegm reads the
    // fields as UTC, where mktime would apply the local zone.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    return static_cast<int64_t>(timegm(&t));
}

}  // namespace

std::string mac_to_hex(const uint8_t mac[6], bool with_colons) {
    char buf[24];
    int n = 0;
    for (int i = 0; i < 6; ++i)
        n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), with_colons ? "%02X:" : "%02X", mac[i]);
    // The loop leaves a colon after the sixth pair; with n = 18 the terminator replaces it at
    // index 17.
    if (with_colons) buf[n - 1] = '\0';
    return buf;
}

// Takes 12 hex digits without separators and ignores what follows them. On failure mac may already
// hold the first bytes, so it must not be used.
bool mac_from_hex(const char* text, uint8_t mac[6]) {
    if (!text) return false;
    for (int i = 0; i < 6; ++i) {
        const int hi = hexval(text[2 * i]);
        // The low digit is read only after a valid high one, so text that ends early is not read
        // past its terminator.
        const int lo = hi < 0 ? -1 : hexval(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        mac[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

// Finds the first default route (destination 00000000) of ifname in the text of /proc/net/route
// and returns its gateway in host order. 0 means no such row or a route without a gateway.
uint32_t route_gateway(const std::string& text, const std::string& ifname) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);   // heading
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string iface, dest, gw;
        if (!(f >> iface >> dest >> gw) || iface != ifname || dest != "00000000") continue;
        const uint32_t v = static_cast<uint32_t>(std::strtoul(gw.c_str(), nullptr, 16));
        // The kernel prints the address as the machine's own integer of the network-order bytes.
        uint8_t b[4];
        // On a little-endian machine "0101A8C0" becomes 0x0101A8C0, whose bytes in memory are C0
        // A8 01 01, so the result is 0xC0A80101, or 192.168.1.1.
        std::memcpy(b, &v, 4);
        return static_cast<uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    }
    return 0;
}

// Servers keep their file order, which write_report relies on. A later domain line replaces an
// earlier one, while only the first name of the first search line is kept, for use when *domain is
// still empty.
std::vector<std::string> resolv_servers(const std::string& text, std::string* domain) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    std::string search;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string key, value;
        if (!(f >> key >> value)) continue;
        if (key == "nameserver") out.push_back(value);
        else if (key == "domain" && domain) *domain = value;
        else if (key == "search" && search.empty()) search = value;
    }
    if (domain && domain->empty()) *domain = search;
    return out;
}

// Reads the KEY=value lines of a systemd-networkd lease; true if an ADDRESS is among them. The
// lifetime is a duration, so obtained = 1000 with LIFETIME=3600 puts *expires at 4600, and a
// missing lifetime gives 0.
bool networkd_lease(const std::string& text, int64_t obtained, uint32_t* server, int64_t* expires) {
    std::istringstream in(text);
    std::string line;
    bool any = false;
    int64_t lifetime = 0;
    *server = 0;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        if (key == "ADDRESS") any = true;
        else if (key == "SERVER_ADDRESS") *server = ip_from_text(value.c_str());
        else if (key == "LIFETIME") lifetime = std::strtoll(value.c_str(), nullptr, 10);
    }
    *expires = lifetime > 0 ? obtained + lifetime : 0;
    return any;
}

// dhclient appends renewed leases to its file, so the scan runs to the end and the last complete
// block for ifname wins. The outputs stay untouched if no block matches.
bool dhclient_lease(const std::string& text, const std::string& ifname, int64_t obtained,
                    uint32_t* server, int64_t* expires) {
    (void)obtained;
    bool found = false;
    std::istringstream in(text);
    std::string line;
    bool inside = false, mine = false;
    uint32_t srv = 0;
    int64_t exp = 0;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (t.rfind("lease", 0) == 0 && t.find('{') != std::string::npos) {
            // Values wait in srv and exp until the closing brace, since the interface line that
            // decides whether the block counts may stand anywhere in it.
            inside = true;
            mine = false;
            srv = 0;
            exp = 0;
        } else if (inside && t == "}") {
            inside = false;
            if (mine) {
                found = true;
                *server = srv;
                *expires = exp;
            }
        } else if (inside) {
            if (!t.empty() && t.back() == ';') t.pop_back();
            std::istringstream f(t);
            std::string a, b, c, d;
            // A dated expiry has a weekday number before the date, as in "expire 2 2024/01/02
            // 03:04:05", so c and d hold date and time. The epoch form has its seconds in c.
            f >> a >> b >> c >> d;
            if (a == "interface") mine = b == "\"" + ifname + "\"";
            else if (a == "option" && b == "dhcp-server-identifier") srv = ip_from_text(c.c_str());
            else if (a == "expire" && b == "epoch") exp = std::strtoll(c.c_str(), nullptr, 10);
            else if (a == "expire") exp = utc_seconds(c, d);
        }
    }
    return found;
}

std::string lease_date_text(int64_t seconds) {
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
                                       "Friday", "Saturday"};
    static const char* const months[] = {"January", "February", "March", "April", "May", "June",
                                         "July", "August", "September", "October", "November",
                                         "December"};
    const time_t t = static_cast<time_t>(seconds);
    struct tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %s %02d, %04d %02d:%02d:%02d", days[tm.tm_wday], months[tm.tm_mon],
                  tm.tm_mday, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// ---- the system's list ------------------------------------------------------------------------

bool SystemAdapters::adapters(std::vector<Adapter>& out, int* err) {
    out.clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        *err = errno;
        return false;
    }
    std::vector<Adapter> found;
    std::vector<bool> loopback;
    // getifaddrs returns a separate node for each address of an interface, so nodes are merged by
    // name. An index is returned because push_back may move the elements and leave a reference
    // dangling.
    auto entry = [&](const char* name) -> std::size_t {
        for (std::size_t i = 0; i < found.size(); ++i)
            if (found[i].name == name) return i;
        Adapter a;
        a.name = name;
        a.description = name;
        found.push_back(a);
        loopback.push_back(false);
        return found.size() - 1;
    };
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        const std::size_t i = entry(a->ifa_name);
        if (a->ifa_flags & IFF_LOOPBACK) loopback[i] = true;
        if (!a->ifa_addr) continue;
        if (a->ifa_addr->sa_family == AF_PACKET) {
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            if (ll->sll_halen == 6) std::memcpy(found[i].mac, ll->sll_addr, 6);
        } else if (a->ifa_addr->sa_family == AF_INET && found[i].ip == 0) {
            // The ip == 0 test keeps an interface's first IPv4 address, and the mask comes from
            // the same node so that the two belong together.
            found[i].ip = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
            if (a->ifa_netmask)
                found[i].mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
        }
    }
    ::freeifaddrs(list);

    const std::string routes = slurp("/proc/net/route");
    // The optional with_loopback callback lets the loopback interface pass as Ethernet, so that
    // AdapterSelector will consider it.
    const bool want_loopback = with_loopback && with_loopback();
    std::vector<Adapter> tail;
    for (std::size_t i = 0; i < found.size(); ++i) {
        Adapter& a = found[i];
        const std::string sys = "/sys/class/net/" + a.name;
        struct stat st{};
        if (loopback[i]) {
            a.type = want_loopback ? ADAPTER_ETHERNET : ADAPTER_LOOPBACK;
        } else if (::stat((sys + "/wireless").c_str(), &st) == 0) {
            // Tested before the type file, because wireless interfaces usually report type 1, the
            // kernel's Ethernet type, there as well.
            a.type = ADAPTER_WIRELESS;
        } else {
            a.type = trim(slurp(sys + "/type")) == "1" ? ADAPTER_ETHERNET : ADAPTER_OTHER;
        }
        a.gateway = route_gateway(routes, a.name);
        const unsigned index = if_nametoindex(a.name.c_str());
        int64_t mtime = 0;
        // systemd-networkd names its lease files by interface index. The file's modification time
        // is taken as the moment the lease was obtained.
        const std::string networkd = slurp("/run/systemd/netif/leases/" + std::to_string(index), &mtime);
        if (!networkd.empty() && networkd_lease(networkd, mtime, &a.dhcp_server, &a.lease_expires)) {
            a.dhcp = true;
            a.lease_obtained = mtime;
        } else {
            // Without a networkd lease, the interface's own dhclient file is tried before the
            // shared one, and the first with a matching block ends the search.
            for (const std::string& f : {"/var/lib/dhcp/dhclient." + a.name + ".leases",
                                         std::string("/var/lib/dhcp/dhclient.leases")}) {
                const std::string text = slurp(f, &mtime);
                if (!text.empty() && dhclient_lease(text, a.name, mtime, &a.dhcp_server, &a.lease_expires)) {
                    a.dhcp = true;
                    a.lease_obtained = mtime;
                    break;
                }
            }
        }
        (loopback[i] ? tail : out).push_back(a);
    }
    // Loopback entries go last whatever type they were given, so the selector reaches the other
    // interfaces first.
    out.insert(out.end(), tail.begin(), tail.end());
    return true;
}

NetParams SystemAdapters::params() {
    NetParams p;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) p.host_name = host;
    p.dns = resolv_servers(slurp("/etc/resolv.conf"), &p.domain);
    return p;
}

// Resolves the machine's own name to its first IPv4 address, with 0xFFFFFFFF for failure. *host is
// filled between the two steps, so client_ip can tell from an empty one that gethostname failed.
// *err is errno for that step and getaddrinfo's return code for the other.
uint32_t SystemAdapters::host_name_address(std::string* host, int* err) {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        *err = errno;
        return 0xFFFFFFFFu;
    }
    if (host) *host = name;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    const int rc = ::getaddrinfo(name, nullptr, &hints, &res);
    if (rc != 0 || !res) {
        *err = rc;
        return 0xFFFFFFFFu;
    }
    const uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(res->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(res);
    return ip;
}

// ---- the choice -------------------------------------------------------------------------------

void AdapterSelector::logf(unsigned mask, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    if (mask != 0)
        net_vtrace(env_, mask, format, ap);
    else
        net_vlog(env_, 0, format, ap);
    va_end(ap);
}

// Leaves selected_mac alone, because choose has just stored it for select to look up.
void AdapterSelector::clear_data() {
    ip = mask = gateway = 0;
    dhcp = false;
    dhcp_server = 0;
    lease_obtained = lease_expires = 0;
}

namespace {
bool walks_on(int type) { return type == ADAPTER_ETHERNET || type == ADAPTER_WIRELESS; }
bool starts_with_nocase(const std::string& s, const char* prefix) {
    return strncasecmp(s.c_str(), prefix, std::strlen(prefix)) == 0;
}
}  // namespace

// Returns 0 when the list fails, is empty, or ends on a type walks_on refuses before any adapter
// matched. If the last entry is of an accepted type and none matched, choice is still 0 and the
// first entry is taken.
int AdapterSelector::choose() {
    NetSettings s;
    env_.settings(s);
    env_.sleep_ms(100);
    std::vector<Adapter> list;
    int err = 0;
    if (!source_.adapters(list, &err) || list.empty()) {
        char text[64];
        std::snprintf(text, sizeof text, "GetAdaptersInfo(), err=%d", err);
        env_.error(214, text);
        return 0;
    }
    const int count = static_cast<int>(list.size());
    logf(0x80, "**** ETHERNET auto-detect: interfaces=%d ****", count);
    int choice = 0;
    for (int i = 0; i < count; ++i) {
        const Adapter& a = list[static_cast<std::size_t>(i)];
        const std::string ip_text = ip_to_text(a.ip);
        if (!walks_on(a.type)) {
            logf(0, ">>> NON-ETHERNET(%d) MAC=[%s], IP=[%s]", i + 1, mac_to_hex(a.mac, true).c_str(), ip_text.c_str());
            if (i == count - 1) return 0;
            continue;
        }
        logf(0, "ETHERNET(%d) MAC=[%s], IP=[%s]", i + 1, mac_to_hex(a.mac, true).c_str(), ip_text.c_str());
        if (!s.lan_adapter.empty()) {
            logf(0, "adapter=[%s]", a.name.c_str());
            // Only the first a.name.size() characters count, and case does not: the setting "ETH0
            // lan" matches eth0, while the shorter "eth" does not.
            if (strncasecmp(s.lan_adapter.c_str(), a.name.c_str(), a.name.size()) == 0) {
                choice = i;
                break;
            }
        }
        if (ip_text != "0.0.0.0" && (s.mac_allow_vmware || !starts_with_nocase(a.description, "VMWARE"))) {
            choice = i;
            break;
        }
    }
    logf(0, "ETHERNET(%d) is the ADAPTER selected !!!", choice + 1);
    std::memcpy(selected_mac, list[static_cast<std::size_t>(choice)].mac, 6);
    // The old data is dropped before select runs, so if select finds nothing the fields read 0 and
    // not the previous adapter's values.
    clear_data();
    select(nullptr, true);
    return 1;
}

// Looks up one MAC in a fresh list: the argument, else the mac_adapter setting, else selected_mac.
// Returns 1 when found, 500 when the last entry is of an accepted type but has another MAC, and 0
// when the list fails, is empty or ends on a refused type. Without a match the fields keep their
// old values.
int AdapterSelector::select(const uint8_t* mac, bool report) {
    NetSettings s;
    env_.settings(s);
    uint8_t sought[6];
    bool adopt = false;
    if (mac) {
        std::memcpy(sought, mac, 6);
        adopt = true;
    } else if (!s.mac_adapter.empty() && mac_from_hex(s.mac_adapter.c_str(), sought)) {
        adopt = true;
    } else {
        std::memcpy(sought, selected_mac, 6);
    }
    std::vector<Adapter> list;
    int err = 0;
    if (!source_.adapters(list, &err)) {
        char text[64];
        std::snprintf(text, sizeof text, "GetAdaptersInfo(), err=%d", err);
        env_.error(214, text);
        return 0;
    }
    const int count = static_cast<int>(list.size());
    logf(0x80, ">>>> ETHERNET auto-detect: interfaces=%d ****", count);
    for (int i = 0; i < count; ++i) {
        const Adapter& a = list[static_cast<std::size_t>(i)];
        const bool last = i == count - 1;
        if (!walks_on(a.type)) {
            if (last) return 0;
            continue;
        }
        logf(0, "ETHERNET(%d) MAC=[%s], IP=[%s]", i + 1, mac_to_hex(a.mac, true).c_str(), ip_to_text(a.ip).c_str());
        if (mac_differs(a.mac, sought)) {
            if (last) return 500;
            continue;
        }
        // The argument or setting becomes the selection only once an adapter with that MAC is
        // found, so an unknown one leaves selected_mac as it was.
        if (adopt) std::memcpy(selected_mac, a.mac, 6);
        if (report) {
            logf(0, "ETHERNET(%d) is the ADAPTER selected !!!", i + 1);
            write_report(a);
        }
        ip = a.ip;
        mask = a.mask;
        gateway = a.gateway;
        dhcp = a.dhcp;
        dhcp_server = a.dhcp_server;
        lease_obtained = a.lease_obtained;
        lease_expires = a.lease_expires;
        return 1;
    }
    return 0;
}

void AdapterSelector::write_report(const Adapter& a) {
    env_.forget_report();
    const std::string mac = mac_to_hex(a.mac, true);
    env_.report(NETFILE_CFG, 1, a.description.substr(0, 260).c_str());
    env_.report(NETFILE_PKT, 1, a.name.c_str());
    env_.report(NETFILE_CFG, 2, ip_to_text(a.ip).c_str());
    env_.report(NETFILE_CFG, 3, ip_to_text(a.mask).c_str());
    env_.report(NETFILE_CFG, 4, mac.c_str());
    env_.report(NETFILE_PKT, 2, mac.c_str());
    env_.report(NETFILE_CFG, 5, ip_to_text(a.gateway).c_str());
    env_.report(NETFILE_CFG, 6, a.dhcp ? "Yes" : "No");
    if (a.dhcp) {
        env_.report(NETFILE_CFG, 7, ip_to_text(a.dhcp_server).c_str());
        env_.report(NETFILE_CFG, 8, lease_date_text(a.lease_obtained).c_str());
        env_.report(NETFILE_CFG, 9, lease_date_text(a.lease_expires).c_str());
    }
    const NetParams p = source_.params();
    env_.report(NETFILE_CFG, 10, p.host_name.c_str());
    env_.report(NETFILE_CFG, 11, p.domain.c_str());
    if (!p.dns.empty()) env_.report(NETFILE_CFG, 12, p.dns[0].c_str());
    int more = 0;
    for (std::size_t i = 1; i < p.dns.size() && more < 2; ++i) {
        if (p.dns[i] == "127.0.0.1") continue;
        env_.report(NETFILE_CFG, 13 + more, p.dns[i].c_str());
        ++more;
    }
    if (p.wins) {
        env_.report(NETFILE_CFG, 15, p.wins_primary.c_str());
        env_.report(NETFILE_CFG, 16, p.wins_secondary.c_str());
    }
}

// Unusable text gives 0; otherwise select's own codes come back, 500 included, and a match becomes
// the new selection with a report written.
int AdapterSelector::select_by_text(const std::string& hex12) {
    uint8_t mac[6];
    if (hex12.size() < 12 || !mac_from_hex(hex12.c_str(), mac)) return 0;
    return select(mac, true);
}

// Asks only whether some interface has this MAC: the selection is unchanged, and types that select
// skips count as well.
bool AdapterSelector::mac_known(const std::string& hex12) {
    uint8_t mac[6];
    if (hex12.size() < 12 || !mac_from_hex(hex12.c_str(), mac)) return false;
    std::vector<Adapter> list;
    int err = 0;
    if (!source_.adapters(list, &err)) return false;
    for (const Adapter& a : list)
        if (!mac_differs(a.mac, mac)) return true;
    return false;
}

uint32_t AdapterSelector::client_ip() {
    // A DHCP address may have changed since the last select, so it is looked up again, without a
    // report. If the adapter is gone the old ip stays.
    if (dhcp) select(selected_mac, false);
    uint32_t addr = ip;
    if (is_bad_client_ip(addr)) {
        std::string host;
        int err = 0;
        addr = source_.host_name_address(&host, &err);
        if (addr == 0xFFFFFFFFu) {
            char text[160];
            if (host.empty())
                std::snprintf(text, sizeof text, "Gethostname failed, errno %d", err);
            else
                std::snprintf(text, sizeof text, "Getting local IP address using hostname \"%s\" failed, errno %d",
                              host.c_str(), err);
            env_.log(text);
        }
    }
    if (is_bad_client_ip(addr)) {
        // When the host name gives nothing usable either, a nonzero ip is returned even if
        // is_bad_client_ip refuses it, as with 192.168.55.101. Only an ip of 0 causes another
        // select.
        if (ip != 0) {
            addr = ip;
        } else {
            select(selected_mac, false);
            addr = ip;
        }
        if (addr == 0) addr = 0x7F000001u;
    }
    return addr;
}
