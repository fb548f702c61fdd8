/*
 * Reads and rewrites single keys in small INI files. A section number is resolved through a table
 * to a file and section name, and the reader and the writer then scan that file line by line with
 * the same matching helpers, so both agree on what counts as a header or a key. The reader copies
 * one value into the caller's memory. The writer rebuilds the whole text in one shared buffer and
 * stores it only if it changed, so ini_set_buffer must come before the first write. Nothing here
 * locks that buffer or the session file name, so writes must not overlap.
 */
#include "inifile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "log.h"

namespace {

struct SectionRow {
    const char* file;
    const char* name;
};
// Indexed directly by the IniSection number, so the rows must stay in enum order. Row 0 is a
// filler because the numbers start at 1. The file in row 4 is bypassed: ini_section_file answers
// with the session file name instead.
const SectionRow kSections[INI_SECTION_MAX + 1] = {
    {nullptr, nullptr},
    {"quorvant.ini", "defaults"},
    {"quorvant.ini", "Protocol TCPIP"},
    {"quorvant.ini", "echotest"},
    {"session.ini", "defaults"},
    {"radio.ini", "network"},
    {"pkt.ini", "radio"},
    {"scanner.ini", "defaults"},
    {"extkeys.ini", "defaults"},
    {"radio.ini", "radio"},
    {"dummy.ini", "SpreadPacket"},
    {"", ""},
};

// Borrowed memory that is never freed here. It must hold at least INI_FILE_MAX bytes, because that
// constant is the only limit Builder checks.
char* g_buffer = nullptr;

bool is_ws(char c) { return c == ' ' || c == '\t'; }
bool is_eol(char c) { return c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && (is_ws(s.front()) || is_eol(s.front()))) s.remove_prefix(1);
    while (!s.empty() && (is_ws(s.back()) || is_eol(s.back()))) s.remove_suffix(1);
    return s;
}

// The lengths are compared first, so strncasecmp stays inside both views, which need not end in a
// NUL.
bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view skip_ws(std::string_view s) {
    while (!s.empty() && is_ws(s.front())) s.remove_prefix(1);
    return s;
}

// The line's content without its line ending.
std::string_view content(std::string_view line) {
    while (!line.empty() && is_eol(line.back())) line.remove_suffix(1);
    return line;
}

// Looser than is_header_of: a line such as "[radio" without the closing bracket still ends the
// current section, although it can never open one.
bool starts_section(std::string_view line) {
    line = skip_ws(content(line));
    return !line.empty() && line.front() == '[';
}

// True when the line is the header of the named section: "[name]" compared without case.
bool is_header_of(std::string_view line, std::string_view section) {
    // Expects section to be trimmed already. Blanks inside the brackets and text after them are
    // ignored, so "[ Network ] x" matches "network".
    line = skip_ws(content(line));
    if (line.empty() || line.front() != '[') return false;
    line.remove_prefix(1);
    size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    return iequal(trim(line.substr(0, close)), section);
}

// Key of a "key = value" line; false for lines without "=" and for comment lines.
bool line_key(std::string_view line, std::string_view& key, std::string_view& value) {
    line = skip_ws(content(line));
    if (line.empty() || line.front() == ';' || line.front() == '#') return false;
    // The first "=" splits the line, so "a = b=c" gives the key "a" and the value " b=c". The
    // value keeps its leading blanks and the reader strips them.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = line.substr(0, eq);
    while (!key.empty() && is_ws(key.back())) key.remove_suffix(1);
    value = line.substr(eq + 1);
    return true;
}

// Whole keys only: a file key that is merely a leading part of the requested key, or an empty
// key, is a different key.
bool key_matches(std::string_view line, std::string_view key) {
    std::string_view k, v;
    return line_key(line, k, v) && !k.empty() && iequal(k, key);
}

bool file_exists(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

// Reads a whole file of at most max bytes. -1: cannot open, -2: larger than max.
long read_small_file(const char* name, char* out, size_t max) {
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0) { ::close(fd); return -1; }
    if (st.st_size > static_cast<off_t>(max)) { ::close(fd); return -2; }
    size_t got = 0;
    // One read may deliver less than was asked for, so the loop collects pieces until the buffer
    // is full or nothing more comes.
    while (got < max) {
        ssize_t n = ::read(fd, out + got, max - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    // A file that grew after the size check is still refused.
    char extra;
    if (got == max && ::read(fd, &extra, 1) == 1) { ::close(fd); return -2; }
    ::close(fd);
    return static_cast<long>(got);
}

// Appends into the INI buffer; remembers an overflow instead of writing past it.
struct Builder {
    char* buf;
    size_t len = 0;
    bool overflow = false;
    void add(std::string_view s) {
        // A piece that does not fit is dropped whole, while a later, shorter one may still be
        // added. Once overflow is set the text may have gaps, so the flag must be checked before
        // the buffer is used.
        if (len + s.size() > INI_FILE_MAX) { overflow = true; return; }
        memcpy(buf + len, s.data(), s.size());
        len += s.size();
    }
    // Text that will get more lines appended must end with a line ending. Lines end at LF for
    // the readers, so a CR left alone at the end is completed.
    void repair() {
        if (len == 0) return;
        char last = buf[len - 1];
        if (last == '\n') return;
        if (last == '\r') {
            add("\n");
            return;
        }
        log_printf("Adding a CRLF to %c\n", last);
        add("\r\n");
    }
};

// The limit covers key, "=" and text together: a key of 10 characters leaves 68 for the text. The
// line ending is added after the cut, so it is never lost and the result is at most 81 bytes.
std::string key_line(std::string_view key, const char* text) {
    std::string line(key);
    line += '=';
    line += text;
    if (line.size() > INI_LINE_MAX) line.resize(INI_LINE_MAX);
    return line + "\r\n";
}

}  // namespace

namespace {
std::string g_session_file = "session.ini";
}

// Keeps its own copy of the name; null or an empty name brings the default back. A pointer
// obtained earlier from ini_section_file for the session section must not be used after this call.
void ini_set_session_file(const char* name) { g_session_file = name && *name ? name : "session.ini"; }

const char* ini_section_file(int section) {
    if (section == INI_SESSION_DEFAULTS) return g_session_file.c_str();
    return section >= 1 && section <= INI_SECTION_MAX ? kSections[section].file : nullptr;
}
const char* ini_section_name(int section) {
    return section >= 1 && section <= INI_SECTION_MAX ? kSections[section].name : nullptr;
}

void ini_set_buffer(char* buffer) { g_buffer = buffer; }
char* ini_buffer() { return g_buffer; }

int ini_get_string_in(const char* file, const char* section, const char* key, const char* def,
                      char* out, size_t size) {
    // These cases leave out untouched, so a caller that ignores the result must have filled it
    // beforehand.
    if (!file || !*file || !file_exists(file) || !out || size == 0) return 0;
    if (!def) def = "";
    size_t n = strnlen(def, size - 1);
    // The default goes in first, so every later way out leaves a complete string. memmove allows
    // def to overlap out.
    memmove(out, def, n);
    out[n] = '\0';
    int result = static_cast<int>(n);

    FILE* f = fopen(file, "rb");
    if (!f) return result;
    std::string_view wanted_key = trim(key ? key : "");
    std::string_view wanted_section = trim(section ? section : "");
    char* line = nullptr;
    size_t cap = 0;
    ssize_t len;
    bool inside = false;
    while ((len = getline(&line, &cap, f)) >= 0) {
        std::string_view l(line, static_cast<size_t>(len));
        // Lines are skipped until the first matching header. The next header of any name ends the
        // search, so a second section with the same name is never read.
        if (!inside) {
            inside = is_header_of(l, wanted_section);
            continue;
        }
        if (starts_section(l)) break;
        std::string_view k, v;
        // The first matching key decides, even if the section repeats it.
        if (!line_key(l, k, v) || k.empty() || !iequal(k, wanted_key)) continue;
        v = skip_ws(v);
        v = v.substr(0, v.find('\0'));  // callers take the value as a C string
        if (content(v).empty()) break;  // an empty value gives the default
        // The value is cut to the buffer before its trailing blanks and line ending go. With size
        // 4, "ab cd" is cut to "ab " and returned as "ab" with length 2.
        size_t m = std::min(v.size(), size - 1);
        std::string_view cut = v.substr(0, m);
        while (!cut.empty() && (is_ws(cut.back()) || is_eol(cut.back()))) cut.remove_suffix(1);
        memmove(out, cut.data(), cut.size());
        out[cut.size()] = '\0';
        result = static_cast<int>(cut.size());
        break;
    }
    free(line);
    fclose(f);
    return result;
}

int ini_get_string(int section, const char* key, const char* def, char* out, size_t size) {
    // An invalid section number resolves to null names, which ends as 0 with out untouched.
    return ini_get_string_in(ini_section_file(section), ini_section_name(section), key, def, out,
                             size);
}

bool ini_read_number(int section, const char* key, int base, int64_t* out) {
    char buf[80];
    buf[0] = '\0';
    if (ini_get_string(section, key, "", buf, sizeof buf) <= 0) return false;
    char* end = nullptr;
    if (base == 16) {
        const unsigned long long v = strtoull(buf, &end, 16);
        // No digits were consumed, so the text holds no number. Text after the digits is ignored:
        // "12abc" in base 16 reads 0x12abc, while "12xyz" reads 0x12.
        if (end == buf) return false;
        *out = v > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v);
        return true;
    }
    const long long v = strtoll(buf, &end, 0);  // the %i rules: decimal, 0x hexadecimal, 0 octal
    if (end == buf) return false;
    *out = v;
    return true;
}

int32_t ini_get_int(int section, const char* key, int32_t def) {
    int64_t v = 0;
    // The cast keeps the low 32 bits, so 4294967297 comes back as 1. Callers that must refuse such
    // numbers use ini_read_number.
    return ini_read_number(section, key, 0, &v) ? static_cast<int32_t>(v) : def;
}

uint32_t ini_get_hex(int section, const char* key, uint32_t def) {
    int64_t v = 0;
    return ini_read_number(section, key, 16, &v) ? static_cast<uint32_t>(v) : def;
}

int ini_write_value_in(const char* file, const char* section, const char* key, const char* text) {
    if (!g_buffer) return log_err_at(ST_NO_MEMORY, "ini_buffer==NULL\n");
    std::string sect(trim(section ? section : ""));
    std::string k(trim(key ? key : ""));
    if (!text) text = "";
    // Null or empty text means that the key's line is to be deleted.
    const bool remove = *text == '\0';
    const std::string kline = key_line(k, text);
    Builder out{g_buffer};

    if (!file_exists(file)) {
        // The key is already absent, so no file is created for it.
        if (remove) return 0;
        char header[128];
        snprintf(header, sizeof header, "[%s]\r\n", sect.c_str());
        out.add(header);
        out.add(kline);
    } else {
        // The old text needs storage apart from g_buffer: the scan reads it while the builder
        // fills the other, and the final comparison needs both.
        char in[INI_FILE_MAX + 1];
        long size = read_small_file(file, in, INI_FILE_MAX);
        if (size == -1) return log_err_at(ST_OPEN, "can't open: %s\n", file);
        if (size == -2) {
            struct stat st;
            long real = ::stat(file, &st) == 0 ? static_cast<long>(st.st_size) : 0;
            return log_err_at(ST_FILE_SIZE, "file size=%lu\n", static_cast<unsigned long>(real));
        }
        // Before copies lines up to the wanted header, Inside looks for the key, and Placed copies
        // the remainder once the matter is settled.
        enum { Before, Inside, Placed } where = Before;
        std::string_view rest(in, static_cast<size_t>(size));
        while (!rest.empty()) {
            size_t nl = rest.find('\n');
            // Each line keeps its own ending, so untouched lines are copied byte for byte. The
            // last one may have none.
            std::string_view line = nl == std::string_view::npos ? rest : rest.substr(0, nl + 1);
            rest.remove_prefix(line.size());
            if (where == Before) {
                out.add(line);
                if (is_header_of(line, sect)) where = Inside;
            } else if (where == Inside) {
                if (starts_section(line)) {
                    // The section ended without the key, so the new line goes directly in front of
                    // the next header, after any blank lines that close the section.
                    if (!remove) { out.repair(); out.add(kline); }
                    out.add(line);
                    where = Placed;
                } else if (key_matches(line, k)) {
                    // Replacing in place keeps the key's position. Later duplicates are copied
                    // unchanged.
                    if (!remove) out.add(kline);
                    where = Placed;
                } else {
                    out.add(line);
                }
            } else {
                out.add(line);
            }
        }
        // The end of the file came before the key was placed: either the section is the last one,
        // or it does not exist and is appended with its header. Adding y=2 to "[a]\r\nx=1" first
        // completes the open line, giving "[a]\r\nx=1\r\ny=2\r\n".
        if (!remove) {
            if (where == Inside) {
                out.repair();
                out.add(kline);
            } else if (where == Before) {
                char header[128];
                snprintf(header, sizeof header, "[%s]\r\n", sect.c_str());
                out.repair();
                out.add(header);
                out.add(kline);
            }
        }
        if (out.overflow)
            return log_err_at(ST_FILE_SIZE, "file size=%lu\n",
                              static_cast<unsigned long>(out.len + kline.size()));
        // Identical text skips the write, which also covers deleting a key that is not there.
        if (out.len == static_cast<size_t>(size) && memcmp(out.buf, in, out.len) == 0) return 0;
    }
    if (out.overflow)
        return log_err_at(ST_FILE_SIZE, "file size=%lu\n", static_cast<unsigned long>(out.len));

    // The old text is destroyed only here, after the size checks, so a refused change leaves the
    // file as it was.
    int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return log_err_at(ST_CREATE, "unable to create: %s\n", file);
    size_t done = 0;
    while (done < out.len) {
        ssize_t n = ::write(fd, out.buf + done, out.len - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // A short write reports the same status as a failed open.
    if (done != out.len) return log_err_at(ST_CREATE, "unable to create: %s\n", file);
    return 0;
}

int ini_write_value(int section, const char* key, const char* text) {
    if (!g_buffer) return log_err_at(ST_NO_MEMORY, "ini_buffer==NULL\n");
    if (section < 1 || section > INI_SECTION_MAX)
        return log_err_at(ST_BAD_SECTION, "Invalid section=%d\n", section);
    return ini_write_value_in(ini_section_file(section), ini_section_name(section), key, text);
}

int ini_write_int(int section, const char* key, int32_t number) {
    // The longest number, "-2147483648", needs 12 bytes with its NUL.
    char buf[16];
    snprintf(buf, sizeof buf, "%d", number);
    return ini_write_value(section, key, buf);
}
