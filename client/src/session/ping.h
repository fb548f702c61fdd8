// The ping diagnostic: ICMP echo requests to an address and the "[ Ping ]" screens. A raw ICMP
// socket needs CAP_NET_RAW; without it the ICMP datagram socket is used where
// net.ipv4.ping_group_range lets the user's group open one; else the ping fails with 522.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum : int { PING_NO_SOCKET = 522, PING_WAIT = 523, PING_CLOSE = 524, PING_SEND = 525, PING_RECEIVE = 526,
             PING_TYPE = 527 };
constexpr std::size_t ICMP_ECHO_SIZE = 45;

// The Internet checksum (RFC 1071).
uint16_t icmp_checksum(const uint8_t* data, std::size_t len);
// Echo request: type 8, code 0, checksum, identifier, sequence (both in network order), one 0
// byte, the send tick, and 32 bytes 0x20 to 0x3F.
std::vector<uint8_t> icmp_echo_request(uint16_t id, uint16_t seq, uint32_t send_tick);
struct IcmpReply {
    uint8_t type = 0;
    uint16_t id = 0, seq = 0;
    uint32_t sent = 0;          // the echoed send tick
};
// A reply as read: from a raw socket behind its IPv4 header, from a datagram socket without.
bool icmp_parse_reply(const uint8_t* data, std::size_t len, bool ip_header, IcmpReply* out);

// count requests; gives up timeout ticks after the start. 0, or the failure's code.
int ping_host(uint32_t target, int count, uint32_t timeout_ticks, bool* replied, uint32_t* rtt_ticks);
void ping_dialog(uint32_t default_target);
void ping_screen(uint32_t target);
