// net.cfg and pkt.ini, the adapter report files. Written only, never read back.
#pragma once

// The values index kNetKeys in netcfg.cpp, so a new id needs a key at the same position there, and
// NETCFG_LAST must name the last one.
enum NetCfgId {
    NETCFG_ADAPTER_NAME = 1, NETCFG_IP_ADDRESS, NETCFG_NET_MASK, NETCFG_MAC_ADDRESS,
    NETCFG_GATEWAY_IP, NETCFG_DHCP_ENABLED, NETCFG_DHCP_IP_ADDRESS, NETCFG_LEASE_OBTAINED,
    NETCFG_LEASE_EXPIRES, NETCFG_HOST_NAME, NETCFG_DNS_DOMAIN, NETCFG_DNS_SERVER,
    NETCFG_DNS_SERVER2, NETCFG_DNS_SERVER3, NETCFG_PRIMARY_WINS, NETCFG_SECONDARY_WINS,
    NETCFG_LAST = NETCFG_SECONDARY_WINS,
};
// Indexes kPktKeys in the same way, with PKT_LAST as its upper bound.
enum PktId {
    PKT_ADAPTER_NAME = 1, PKT_MAC_ADDRESS, PKT_TRANSMIT_RATE, PKT_TRANSMIT_RETRIES,
    PKT_PACKETS_SENT, PKT_PACKETS_RECEIVED, PKT_OUT_OF_SEQUENCE, PKT_RETRANSMITTED, 
    PKT_ALWAYS_IN_RANGE, PKT_LAST = PKT_ALWAYS_IN_RANGE,
};

// In bytes; a longer value is cut to this length, not refused.
constexpr int NETCFG_VALUE_MAX = 80;

int netcfg_put(int id, const char* value);
int pkt_put(int id, const char* value);
// Returns 0 on success; a null or empty value removes the key.
int netcfg_write_value(const char* section, const char* file, const char* key, const char* value);
const char* netcfg_key(int id);   // nullptr outside 1-16
const char* pkt_key(int id);      // nullptr outside 1-9
