/*
 * Sets, replaces or removes one key line in a small sectioned text file by rebuilding the whole
 * text in memory and writing it back. netcfg_put and pkt_put turn a numeric id into a dot-padded
 * key and pass it on with their own file and section. netcfg_write_value copies the old lines into
 * a string, puts the new line at its place in the section, then rewrites the file through the
 * buffer from ini_buffer. Success returns 0, and a failure returns what log_err_at gives.
 */
#include "netcfg.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "inifile.h"
#include "log.h"

namespace {

// Indexed directly by NetCfgId, so the order must match that enum; slot 0 is null because the ids
// start at 1. The dots are part of the key, both when it is written and when it is looked for.
const char* const kNetKeys[NETCFG_LAST + 1] = {
    nullptr,
    "adapter_name........", "ip_address..........", "net_mask............",
    "mac_address.........", "gateway_ip..........", "dhcp_enabled........",
    "dhcp_ip_address.....", "lease_obtained......", "lease_expires.......",
    "host_name...........", "dns_domain..........", "dns_server..........",
    "dns_server(2).......", "dns_server(3).......", "primary wins svr....",
    "secondary wins svr..",
};
// Indexed by PktId under the same rule as kNetKeys.
const char* const kPktKeys[PKT_LAST + 1] = {
    nullptr,
    "adapter_name........", "mac_address.........", "transmit_rate.......",
    "transmit_retries....", "packets_sent........", "packets_received....",
    "out_of_sequence.....", "retransmitted_pkts..", "always_in_range.....",
};

// Null gives an empty string. Only spaces at the two ends go; tabs and inner blanks stay, which
// keys such as "primary wins svr...." need.
std::string trim_blanks(const char* s) {
    std::string_view v(s ? s : "");
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return std::string(v);
}

bool starts_nocase(std::string_view line, std::string_view word) {
    // The size test comes first so that strncasecmp does not read past the end of a shorter line.
    return line.size() >= word.size() && strncasecmp(line.data(), word.data(), word.size()) == 0;
}

// A key line is "  key value"; the key must be followed by a blank or the line's end, so that
// keys holding blanks ("primary wins svr....") are found as well.
bool is_key_line(std::string_view line, std::string_view key) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!starts_nocase(line, key)) return false;
    // A key can end the file without a newline. Returning here also keeps the index on the next
    // line inside the view.
    if (line.size() == key.size()) return true;
    char next = line[key.size()];
    return next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

}  // namespace

// The range test keeps the lookup inside the table: 0, negative ids and 17 give null, which
// netcfg_put reports as ST_BAD_SETTING.
const char* netcfg_key(int id) { return id >= 1 && id <= NETCFG_LAST ? kNetKeys[id] : nullptr; }
const char* pkt_key(int id) { return id >= 1 && id <= PKT_LAST ? kPktKeys[id] : nullptr; }

// A null or empty value removes the key. Otherwise the key's line is replaced where it stands,
// added at the end of its section, or appended together with a new section when no line starts
// with the section name.
int netcfg_write_value(const char* section_in, const char* file, const char* key_in,
                       const char* value_in) {
    char* buffer = ini_buffer();
    if (!buffer) return log_err_at(ST_NO_MEMORY, "net_cfg_buff==NULL\n");
    std::string section = trim_blanks(section_in);
    std::string key = trim_blanks(key_in);
    std::string value(value_in ? value_in : "");
    if (value.size() > NETCFG_VALUE_MAX) value.resize(NETCFG_VALUE_MAX);
    const bool remove = value.empty();
    const std::string section_line = section + "\n";
    const std::string key_line = "  " + key + " " + value + "\n";

    std::string out;
    struct stat st;
    if (::stat(file, &st) != 0) {
        // Removing a key from a file that is not there is already done, so no empty file is
        // created.
        if (remove) return 0;
        out = section_line + key_line;
    } else {
        FILE* f = fopen(file, "rb");
        if (!f) return log_err_at(ST_OPEN, "can't open: %s\n", file);
        if (st.st_size > static_cast<off_t>(INI_FILE_MAX)) {
            fclose(f);
            return log_err_at(ST_FILE_SIZE, "file size=%ld\n", static_cast<long>(st.st_size));
        }
        // Before: section not met yet. Inside: in the section, key not met yet. Placed: the change
        // is made and the remaining lines are copied as they are.
        enum { Before, Inside, Placed } where = Before;
        // getline allocates this buffer and grows it as needed, so one free after the loop covers
        // all the lines.
        char* line = nullptr;
        size_t cap = 0;
        ssize_t len;
        while ((len = getline(&line, &cap, f)) >= 0) {
            std::string_view l(line, static_cast<size_t>(len));
            if (where == Before) {
                out.append(l);
                if (starts_nocase(l, section)) where = Inside;
            } else if (where == Inside) {
                // Key lines are indented, so a letter or digit in the first column starts the next
                // section. The new key goes in before that line and so stays in its own section.
                if (!l.empty() && std::isalnum(static_cast<unsigned char>(l.front()))) {
                    if (!remove) out += key_line;
                    out.append(l);
                    where = Placed;
                } else if (is_key_line(l, key)) {
                    // The old line is replaced simply by not copying it. With remove set, nothing
                    // takes its place.
                    if (!remove) out += key_line;
                    where = Placed;
                } else {
                    out.append(l);
                }
            } else {
                out.append(l);
            }
        }
        free(line);
        fclose(f);
        if (!remove) {
            // A last line without a newline would otherwise run together with the text added
            // below.
            if (!out.empty() && out.back() != '\n' && where != Placed) out += "\n";
            if (where == Inside) out += key_line;
            else if (where == Before) out += section_line + key_line;
        }
        if (out.size() > INI_FILE_MAX)
            return log_err_at(ST_FILE_SIZE, "file size=%ld\n", static_cast<long>(out.size()));
    }
    memcpy(buffer, out.data(), out.size());
    // O_TRUNC empties the old file at once, so the reading and the size checks have to be finished
    // before this open.
    int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return log_err_at(ST_CREATE, "unable to create: %s\n", file);
    ssize_t n = ::write(fd, buffer, out.size());
    ::close(fd);
    // A short write counts as a failure too, not only -1.
    if (n != static_cast<ssize_t>(out.size())) return log_err_at(ST_CREATE, "unable to create: %s\n", file);
    return 0;
}

int netcfg_put(int id, const char* value) {
    const char* key = netcfg_key(id);
    if (!key) return log_err_at(ST_BAD_SETTING, "net.cfg: invalid setting=%d\n", id);
    return netcfg_write_value("network", "net.cfg", key, value);
}

int pkt_put(int id, const char* value) {
    const char* key = pkt_key(id);
    if (!key) return log_err_at(ST_BAD_SETTING, "pkt.ini: invalid setting=%d\n", id);
    return netcfg_write_value("radio", "pkt.ini", key, value);
}
