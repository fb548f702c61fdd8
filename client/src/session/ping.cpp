/*
 * Pings a host with ICMP echo requests and shows the outcome in a window. ping_dialog asks for an
 * address and a confirmation, ping_screen paints the progress and the result, and ping_host does
 * the socket work between them. Each request carries its send tick in the payload; the reply
 * brings it back, so the round trip needs no table of send times. Identifiers and sequence numbers
 * run on from one ping to the next.
 */
#include "ping.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "clientstate.h"
#include "console.h"
#include "device.h"
#include "keyb.h"
#include "log.h"
#include "netaddr.h"
#include "tick.h"

namespace {

// Since both counters run on, a late reply to an earlier ping does not match the requests of the
// current one.
uint16_t g_next_id = 0x5100;
uint16_t g_next_seq = 0;
// The last confirmed target, offered again by the dialog; 0 means none yet.
uint32_t g_last_target = 0;

struct Sent {
    uint16_t id, seq;
};

}  // namespace

// The Internet checksum: big-endian 16-bit words are summed, carries are folded back in, and the
// result is inverted. FF FF 00 02 sums to 0x10001, folds to 0x0002 and gives 0xFFFD.
uint16_t icmp_checksum(const uint8_t* data, std::size_t len) {
    uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < len; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (i < len) sum += static_cast<uint32_t>(data[i] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

std::vector<uint8_t> icmp_echo_request(uint16_t id, uint16_t seq, uint32_t send_tick) {
    std::vector<uint8_t> p(ICMP_ECHO_SIZE, 0);
    p[0] = 8;
    p[4] = static_cast<uint8_t>(id >> 8);
    p[5] = static_cast<uint8_t>(id);
    p[6] = static_cast<uint8_t>(seq >> 8);
    p[7] = static_cast<uint8_t>(seq);
    // The tick starts at the odd offset 9, hence memcpy. It stays in the machine's own byte order,
    // as icmp_parse_reply reads it back the same way.
    std::memcpy(p.data() + 9, &send_tick, 4);
    for (int i = 0; i < 32; ++i) p[static_cast<std::size_t>(13 + i)] = static_cast<uint8_t>(0x20 + i);
    // The checksum must be computed while bytes 2 and 3 are still zero, and stored afterwards.
    const uint16_t sum = icmp_checksum(p.data(), p.size());
    p[2] = static_cast<uint8_t>(sum >> 8);
    p[3] = static_cast<uint8_t>(sum);
    return p;
}

// Decodes without judging the type, which is left to the caller. On false, nothing has been
// written to out.
bool icmp_parse_reply(const uint8_t* data, std::size_t len, bool ip_header, IcmpReply* out) {
    std::size_t at = 0;
    if (ip_header) {
        if (len < 20) return false;
        at = static_cast<std::size_t>(data[0] & 0x0F) * 4;    // the header's own length
        if (at < 20) return false;
    }
    // 13 bytes reach to the end of the send tick (offset 9 plus 4), the last field read here.
    if (len < at + 13) return false;
    const uint8_t* p = data + at;
    out->type = p[0];
    out->id = static_cast<uint16_t>(p[4] << 8 | p[5]);
    out->seq = static_cast<uint16_t>(p[6] << 8 | p[7]);
    std::memcpy(&out->sent, p + 9, 4);
    return true;
}

// The result is 0 on a timeout as well; only *replied tells whether the host answered. The target
// is in host byte order.
int ping_host(uint32_t target, int count, uint32_t timeout_ticks, bool* replied, uint32_t* rtt_ticks) {
    *replied = false;
    *rtt_ticks = 0;
    // A raw socket usually needs privileges, so the ICMP datagram socket is the fallback. The flag
    // also tells the parser whether an IP header precedes the message.
    bool raw = true;
    int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        raw = false;
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    }
    if (fd < 0) return log_err_at(PING_NO_SOCKET, "errno=%d\n", errno);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(target);
    std::vector<Sent> sent;
    int rc = 0;
    const uint32_t start = tick_now();
    while (!*replied) {
        // One request goes out per pass until count is reached, and a failed send uses up one of
        // them. The poll below spaces them by up to 200 ms.
        if (static_cast<int>(sent.size()) < count) {
            const Sent s{g_next_id++, g_next_seq++};
            const std::vector<uint8_t> req = icmp_echo_request(s.id, s.seq, tick_now());
            if (::sendto(fd, req.data(), req.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
                log_err_at(PING_SEND, "errno=%d\n", errno);
            sent.push_back(s);
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 200);
        if (ready < 0) {
            if (errno == EINTR) continue;
            rc = log_err_at(PING_WAIT, "errno=%d\n", errno);
            break;
        }
        if (ready > 0) {
            uint8_t buf[1500];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            IcmpReply r;
            if (n < 0) {
                log_err_at(PING_RECEIVE, "errno=%d\n", errno);
            } else if (icmp_parse_reply(buf, static_cast<std::size_t>(n), raw, &r)) {
                // The datagram socket's kernel gives the request an identifier of its own and
                // hands this socket only its replies; a raw socket sees everything, on loopback
                // its own requests first.
                bool ours = false;
                // All requests sent so far are compared, so a slow answer to the first still
                // counts after the second has gone out.
                for (const Sent& s : sent) ours = ours || ((!raw || r.id == s.id) && r.seq == s.seq);
                if (ours && r.type == 0) {
                    *replied = true;
                    *rtt_ticks = tick_now() - r.sent;
                } else if (!(ours && r.type == 8) && r.type != 0) {
                    log_err_at(PING_TYPE, "type=%u\n", static_cast<unsigned>(r.type));
                }
            }
        }
        // The unsigned difference stays right when the tick counter wraps.
        if (!*replied && tick_now() - start > timeout_ticks) break;
    }
    // A failed close is reported only when no earlier error is held in rc.
    if (::close(fd) != 0 && rc == 0) rc = log_err_at(PING_CLOSE, "errno=%d\n", errno);
    return rc;
}

void ping_screen(uint32_t target) {
    WindowSave saved;
    window_open(1, &saved);
    title_line(1, "[ Ping ]", ATTR_NORMAL);
    title_line(3, ip_to_text(target).c_str(), ATTR_NORMAL);
    status_line("Pinging...", ATTR_REVERSE);
    // ping_host does not paint while it waits, so the text has to reach the screen first.
    console_flush();
    bool replied = false;
    uint32_t rtt = 0;
    ping_host(target, 3, 20, &replied, &rtt);
    char line[32];
    // One tick counts as 100 ms: 3 ticks show as 300 ms, and an answer within the same tick as 0
    // ms.
    if (replied) std::snprintf(line, sizeof line, "rtt=%lu ms", static_cast<unsigned long>(rtt) * 100);
    else std::snprintf(line, sizeof line, "Timeout!");
    title_line(5, line, ATTR_NORMAL);
    status_line("Press any key", ATTR_REVERSE);
    wait_key();
    window_close(&saved);
}

void ping_dialog(uint32_t default_target) {
    if (g_last_target == 0) g_last_target = default_target;
    std::string field = g_last_target != 0 ? ip_to_text(g_last_target) : std::string();
    WindowSave saved;
    window_open(1, &saved);
    cursor_show(true);
    title_line(1, "[ Ping ]", ATTR_NORMAL);
    bool confirmed = false;
    while (!g_menu_abort) {
        status_line("Enter target addr", ATTR_REVERSE);
        text_at(2, 3, "Host Address:", ATTR_NORMAL);
        text_at(2, 4, "_______________", ATTR_NORMAL);
        const int end = edit_field(2, 4, field, 15, FIELD_IPV4, false);
        if (end == EDIT_ESCAPE) break;
        if (end != EDIT_ENTER) continue;
        if (!ip_text_valid(field.c_str())) {
            status_line("Invalid IP address", ATTR_REVERSE);
            beep_mode(1);
            console_flush();
            // Keeps the message visible for a second before the next pass overwrites the status
            // line.
            do_Sleep(1000);
            continue;
        }
        status_line("Confirm (y/n/q)?", ATTR_REVERSE);
        uint8_t ch = 0;
        do {
            ch = static_cast<uint8_t>(std::toupper(key_char(wait_key())));
        } while (ch != 'Y' && ch != 'N' && ch != 'Q' && ch != 27 && !g_menu_abort);
        // N goes back to editing with the typed text kept; Q, Escape or a menu abort leave without
        // a ping.
        if (ch == 'N') continue;
        confirmed = ch == 'Y';
        break;
    }
    window_close(&saved);
    if (!confirmed) return;
    // Stored only after the confirmation, so a cancelled entry does not replace the remembered
    // target.
    g_last_target = ip_from_text(field.c_str());
    ping_screen(g_last_target);
}
