// Device services shared by many parts of the client.
#include "device.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

#include "entry.h"
#include "clientstate.h"
#include "config.h"
#include "console.h"
#include "log.h"
#include "netaddr.h"

namespace {

// Built on the first call; the language lets one thread initialise a local static while others
// wait. Entry i is byte i after eight shift steps: 128 shifts right seven times to 1, and the
// eighth step turns that into 0xEDB88320.
const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

std::atomic<bool> g_mute{false};

}  // namespace

// Neither presets nor inverts the CRC, so data can be fed in pieces: start with 0xFFFFFFFF, pass
// each result to the next call and invert the last, as crc32_file does. A length of 0 returns crc
// unchanged.
uint32_t crc_update(std::size_t length, uint32_t crc, const void* data) {
    const auto& t = crc_table();
    const auto* p = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < length; ++i) crc = t[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// An empty file gives 0, the inverse of the untouched start value. The stream stays open for the
// caller to close.
uint32_t crc32_file(std::FILE* file) {
    uint32_t crc = 0xFFFFFFFFu;
    uint8_t buf[8192];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, file);
        if (n > 0) crc = crc_update(n, crc, buf);
        if (n < sizeof buf) break;      // end of file or a read error
    }
    return ~crc;
}

int Crc32_Quorvantis_CRC(const char* file_name, uint32_t* crc) {
    *crc = 0;
    std::FILE* f = std::fopen(file_name, "rb");
    if (!f) return 1;
    *crc = crc32_file(f);
    std::fclose(f);
    return 0;
}

int beep_mode(unsigned mode) {
    // Checked ahead of the mute flag, so a bad mode is logged and gives -1 even while muted.
    if (mode < 1 || mode > 4) {
        log_error("err: unsupported beep. mode=%u\n", mode);
        return -1;
    }
    if (g_mute) return 0;
    switch (mode) {
    case 1: do_Beep(100); break;
    case 2:
    case 4: do_Beep(300); break;
    case 3:
        do_Beep(100);
        do_Sleep(40);
        do_Beep(100);
        break;
    }
    return 0;
}

bool beep_mute(bool mute) { return g_mute.exchange(mute); }

void console_size_setup() {
    int rows = config_get_int(CFG_SCREEN_ROWS);
    int cols = config_get_int(CFG_SCREEN_COLS);
    // The command line's size counts only as a pair: with just one of the two given, both settings
    // stay in force.
    if (g_cmdline.height != 0 && g_cmdline.width != 0) {
        rows = g_cmdline.height;
        cols = g_cmdline.width;
    }
    screen_size_bound(&rows, &cols, false);
    const int colour = config_get_int(CFG_COLOR_SUPPORT);
    Console& con = console();
    if (con.rows() != rows || con.cols() != cols) alloc_display_pages(rows, cols);
    con.cursor_shape(0);
    con.cursor_show(false);
    static const uint8_t frame[8] = {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC4, 0xC0, 0xB3};
    con.set_frame(frame);
    con.set_colour_enabled(colour != 0);
    // Rows and columns are kept as the last index, the cell count as a full product: 25 by 80
    // gives 24, 79 and 2000.
    g_client.screen_rows = rows - 1;
    g_client.screen_cols = cols - 1;
    g_client.screen_cells = rows * cols;
    g_client.color_support = colour;
}

void screen_size_bound(int* rows, int* cols, bool report) {
    auto bound = [report](const char* key, int* v, int lo, int hi) {
        const int was = *v;
        *v = was < lo ? lo : was > hi ? hi : was;
        if (*v != was && report) log_error("%s=%d out of range, %d used\n", key, was, *v);
    };
    bound("screen_rows", rows, SCREEN_ROWS_MIN, SCREEN_ROWS_MAX);
    bound("screen_cols", cols, SCREEN_COLS_MIN, SCREEN_COLS_MAX);
}

void console_size_restore() {
    Console& con = console();
    con.cursor_show(true);
    if (con.rows() != 25 || con.cols() != 80) alloc_display_pages(25, 80);
}

bool ip_text_valid(const char* text) {
    uint32_t ip = 0;
    if (!ip_parse(text, &ip)) return false;
    const uint32_t last = ip & 0xFF;
    return last >= 1 && last <= 254;
}

// Works in place: out never gets ahead of in, so no character is overwritten before it has been
// read.
void remove_quotes(char* text) {
    char* out = text;
    for (const char* in = text; *in; ++in)
        if (*in != '"') *out++ = *in;
    *out = '\0';
}

std::string remove_quotes(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '"') out += c;
    return out;
}

bool file_exists(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

bool delete_file(const char* name) { return ::unlink(name) == 0; }

// A clean end of file is a success with a count of 0, and a short read is a success too. False
// means a null file, a size of 0 or less, or an error before the first byte.
bool read_file(std::FILE* file, void* buffer, long size, long* count) {
    if (count) *count = 0;
    if (!file || size <= 0) return false;
    const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(size), file);
    if (count) *count = static_cast<long>(n);
    return n > 0 || !std::ferror(file);
}

std::string change_extension(const std::string& path, const char* extension) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot counts only behind the last slash, so "/opt/v1.2/client" with "ini" becomes
    // "/opt/v1.2/client.ini". A null or empty extension just removes the old one.
    std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                           ? path.substr(0, dot)
                           : path;
    // Leading dots of the new extension are skipped; it has at most three characters.
    while (extension && *extension == '.') ++extension;
    if (extension && *extension) base += '.' + std::string(extension).substr(0, 3);
    return base;
}

std::string program_folder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
