/*
 * Strict parsers for ports and IPv4 addresses, and the dotted form back; a parser writes its
 * output only when the whole text has been accepted.
 */
#include "netaddr.h"

#include <cstdio>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool port_parse(const char* text, uint16_t* port) {
    if (!text) return false;
    while (is_blank(*text)) ++text;
    uint32_t value = 0;
    int digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text, ++digits) {
        value = value * 10 + static_cast<uint32_t>(*text - '0');
        // Checked after each digit, so a long run of digits cannot overflow value.
        if (value > 65535) return false;
    }
    while (is_blank(*text)) ++text;
    if (digits == 0 || *text != '\0') return false;
    if (port) *port = static_cast<uint16_t>(value);
    return true;
}

bool ip_parse(const char* text, uint32_t* ip) {
    if (!text) return false;
    uint32_t addr = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *text++ != '.') return false;
        uint32_t value = 0;
        int digits = 0;
        for (; *text >= '0' && *text <= '9'; ++text) {
            // Three digits at most, so 010 is read as 10 but 0010 is refused.
            if (++digits > 3) return false;
            value = value * 10 + static_cast<uint32_t>(*text - '0');
        }
        if (digits == 0 || value > 255) return false;
        addr = addr << 8 | value;
    }
    if (*text != '\0') return false;
    if (ip) *ip = addr;
    return true;
}

uint32_t ip_from_text(const char* text) {
    uint32_t ip = 0;
    return ip_parse(text, &ip) ? ip : 0;
}

void ip_to_text(uint32_t ip, char* out, std::size_t size) {
    std::snprintf(out, size, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF,
                  ip & 0xFF);
}

std::string ip_to_text(uint32_t ip) {
    char buf[16];
    ip_to_text(ip, buf, sizeof buf);
    return buf;
}
