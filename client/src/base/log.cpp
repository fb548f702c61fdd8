/*
 * Writes time-stamped lines to the client log and to a separate device configuration log, and
 * prints the transport counters into the former. A message is formatted before the lock is taken;
 * under one shared mutex the file is then reset if it has outgrown its limit, and the line is
 * appended. Messages are dropped silently until log_open has succeeded, after log_close, and while
 * logging is switched off. The device configuration log has its own descriptor and limit but uses
 * the same stamping and line building.
 */
#include "log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <atomic>
#include <mutex>

#include "clientstate.h"
#include "event.h"
#include "inifile.h"
#include "tick.h"

NetStats g_net_stats{};

namespace {

constexpr const char* kLogName = "quorvant.log";
constexpr const char* kBackupName = "quorlog.bak";
constexpr size_t kTextMax = 1023;

// Covers both logs and is not recursive: code that holds it must not call log_printf or another
// function that locks it.
std::mutex g_log_mutex;
// Read without the lock by the quick "nothing to do" checks, so both are atomic.
std::atomic<int> g_fd{-1};
std::atomic<bool> g_off{false};
bool g_backup = false;
bool g_session_logs = false;
// In bytes, compared before a line is written, so the file may exceed it by the last line.
long g_limit = 16384;
unsigned g_debug_mask = 0;
std::string g_name;

int open_log_file(const std::string& name, bool truncate) {
    // O_APPEND puts every write at the current end of the file, and O_DSYNC makes write return
    // only after the data has been handed to storage.
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_DSYNC;
    if (truncate) flags |= O_TRUNC;
    return ::open(name.c_str(), flags, 0644);
}

bool exists(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0;
}

// Keeps the previous text in quorlog.bak when backup_log asks for it.
void rotate(bool keep) {
    // Without keep the old file stays in place, and the caller empties it by opening with
    // truncate. With keep there is a single backup, replaced each time.
    if (!keep) return;
    if (exists(kBackupName)) ::unlink(kBackupName);
    if (exists(g_name)) ::rename(g_name.c_str(), kBackupName);
}

// date: 7 bytes, time: 11 bytes at least.
void stamp(char* date, char* time) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm lt;
    // localtime_r fills a local struct. Plain localtime shares static storage, and log_prefix can
    // run on several threads without the lock.
    localtime_r(&tv.tv_sec, &lt);
    // The remainders hold each field to its width: tm_year counts from 1900, so 124 prints as
    // "24", and tm_mon counts from 0, hence the + 1.
    snprintf(date, 16, "%02d%02d%02d", lt.tm_year % 100, (lt.tm_mon + 1) % 100, lt.tm_mday % 100);
    snprintf(time, 24, "%02d%02d%02d.%03d", lt.tm_hour % 100, lt.tm_min % 100, lt.tm_sec % 100,
             static_cast<int>(tv.tv_usec / 1000) % 1000);
}

// "prefix + text" with the text cut to 1023 characters and ending in CR LF.
std::string build_line(const std::string& prefix, const char* text) {
    std::string t(text);
    if (t.size() > kTextMax) t.resize(kTextMax);
    // Removes one line ending at most, so "abc", "abc\n" and "abc\r\n" all become "abc\r\n".
    if (!t.empty() && t.back() == '\n') {
        t.pop_back();
        if (!t.empty() && t.back() == '\r') t.pop_back();
    }
    return prefix + t + "\r\n";
}

void write_all(int fd, const std::string& s) {
    const char* p = s.data();
    size_t left = s.size();
    // Continues after a partial write. On failure the rest is dropped, and the caller is not told.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// The caller must hold g_log_mutex. The state is tested again because another thread may have
// closed the log between the caller's quick check and the lock.
void write_locked(char kind, const std::string& text) {
    if (g_off || g_fd < 0) return;
    struct stat st;
    if (::fstat(g_fd, &st) == 0 && st.st_size > g_limit) {
        char msg[64];
        snprintf(msg, sizeof msg, "--- reset log at size=%ld ---\r\n", static_cast<long>(st.st_size));
        // This notice goes into the old file, so it survives only when a backup is kept.
        write_all(g_fd.load(), msg);
        ::close(g_fd.load());
        rotate(g_backup);
        // Truncation empties the file when rotate left it in place. If opening fails, g_fd stays
        // negative and later lines are dropped until log_open runs again.
        g_fd = open_log_file(g_name, true);
        if (g_fd < 0) return;
    }
    write_all(g_fd.load(), build_line(log_prefix(kind), text.c_str()));
}

std::string vformat(const char* format, va_list args) {
    // Room for 1023 characters, a newline and the NUL; longer output is cut by vsnprintf.
    char buf[kTextMax + 2];
    va_list copy;
    // Formatting consumes the copy, so the caller's list is left as it was.
    va_copy(copy, args);
    vsnprintf(buf, sizeof buf, format, copy);
    va_end(copy);
    return buf;
}

}  // namespace

void log_set_off(bool off) { std::lock_guard<std::mutex> g(g_log_mutex); g_off = off; }
bool log_is_off() { return g_off; }
void log_set_limit(long bytes) { g_limit = bytes; }
long log_limit() { return g_limit; }
void log_set_backup(bool on) { g_backup = on; }
void log_set_session_logs(bool on) { g_session_logs = on; }
void log_set_debug_mask(unsigned mask) { g_debug_mask = mask; }
unsigned log_debug_mask() { return g_debug_mask; }
bool log_is_open() { return g_fd >= 0; }
std::string log_file_name() { return g_name; }
void log_reset_naming() { g_name.clear(); }

// Takes no lock, which lets write_locked call it while holding the mutex.
std::string log_prefix(char kind) {
    char date[16], time[24], out[64];
    stamp(date, time);
    snprintf(out, sizeof out, "%s-%s:[%c] ", date, time, kind);
    return out;
}

std::string log_module_name(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    std::string s(base);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void log_open(bool clear, const char* name) {
    std::lock_guard<std::mutex> g(g_log_mutex);
    if (g_off) return;
    // The log opens before the settings are loaded, so the two keys that shape the opening are
    // read from quorvant.ini here.
    const bool session_logs = g_session_logs || ini_get_int(INI_QUORVANT_DEFAULTS, "session_logs", 0) != 0;
    // The mutex is held during these reads, so the INI reader must not log on this path, or the
    // thread would wait for itself.
    const bool keep = g_backup || ini_get_int(INI_QUORVANT_DEFAULTS, "backup_log", 0) != 0;
    if (g_name.empty()) {
        // The first open chooses the name; a per-instance name only applies later.
        g_name = kLogName;
        if (session_logs) {
            char buf[32];
            // Takes the first number whose file does not exist. If 001 to 255 are all present, 256
            // is used even when it exists too.
            for (int i = 1; i <= 256; ++i) {
                snprintf(buf, sizeof buf, "quorvant_%03d.log", i);
                if (!exists(buf) || i == 256) break;
            }
            g_name = buf;
        }
    } else if (name && *name) {
        g_name = name;
    }
    if (clear) {
        // Closing first matters: a descriptor left open would follow the renamed file into the
        // backup.
        if (g_fd >= 0) { ::close(g_fd); g_fd = -1; }
        rotate(keep);
        // Opened only to create or empty the file; the lasting descriptor is opened below without
        // truncation.
        int fd = open_log_file(g_name, true);
        if (fd >= 0) ::close(fd);
    }
    if (g_fd >= 0) return;
    g_fd = open_log_file(g_name, false);
}

void log_close() {
    std::lock_guard<std::mutex> g(g_log_mutex);
    if (g_fd >= 0) ::close(g_fd);
    // g_name is kept, so a later log_open without a name continues in the same file.
    g_fd = -1;
}

void log_write(char kind, const char* format, va_list args) {
    // A quick exit that saves the formatting; write_locked makes the binding check under the lock.
    if (g_off || g_fd < 0) return;
    std::string text = vformat(format, args);
    std::lock_guard<std::mutex> g(g_log_mutex);
    write_locked(kind, text);
}

void log_printf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    log_write('i', format, ap);
    va_end(ap);
}

namespace {
// Writes text under the "module(line), " head, with extra right after the head.
void write_positioned(char kind, const char* module, int line, const std::string& extra, const std::string& text) {
    // Produces for example "config.cpp(120), e=202, " before the text. The head counts towards the
    // 1023 characters, so a long message loses that much at its end.
    const std::string head = log_module_name(module) + "(" + std::to_string(line) + "), " + extra;
    std::lock_guard<std::mutex> g(g_log_mutex);
    write_locked(kind, head + text);
}
}  // namespace

void log_error_pos(const char* module, int line, const char* format, ...) {
    if (g_off || g_fd < 0) return;
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    write_positioned('e', module, line, "", text);
}

int log_err_code(const char* module, int line, int code, const char* format, ...) {
    // The code is returned even when nothing is logged, so callers can write "return
    // log_err_at(...)" and rely on the status.
    if (g_off || g_fd < 0) return code;
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    write_positioned('e', module, line, "e=" + std::to_string(code) + ", ", text);
    return code;
}

void log_debug_pos(const char* module, int line, unsigned mask, const char* format, ...) {
    // One shared bit between mask and g_debug_mask is enough to let the message through.
    if ((mask & g_debug_mask) == 0 || g_off || g_fd < 0) return;
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    write_positioned('d', module, line, "", text);
}

void stats_log() {
    const NetStats& s = g_net_stats;
    // Each call takes the lock separately, so lines from other threads may appear inside the
    // block.
    log_printf("--- stats ---\n");
    log_printf("snt=%lu, rcv=%lu, syn=%lu, ims=%lu\n", s.snt, s.rcv, s.syn, s.ims);
    log_printf("dup=%lu, osq=%lu, oos=%lu, oor=%lu\n", s.dup, s.osq, s.oos, s.oor);
    log_printf("rtx=%lu, txf=%lu, skf=%lu, mxr=%u\n", s.rtx, s.txf, s.skf, s.mxr);
    log_printf("idl=%lu, evt=%d\n", s.idl, event_pending());
}

void stats_clear() { g_net_stats = NetStats{}; }

void stats_schedule() { g_client.stats_deadline = tick_now() + g_client.stats_timeout; }

// ---- devconfig.log ---------------------------------------------------------------------------
namespace {
int g_dc_fd = -1;
// Kept beside the descriptor because a reset has to rename the file and open it again by name.
std::string g_dc_name;

std::string change_ext_bak(const std::string& name) {
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder: "logs.d/dev" becomes "logs.d/dev.bak",
    // while "devconfig.log" becomes "devconfig.bak".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + ".bak";
    return name.substr(0, dot) + ".bak";
}

long fd_size(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

void dc_line(const char* marks) {
    char date[16], time[24];
    stamp(date, time);
    char buf[256];
    snprintf(buf, sizeof buf, "%s-%s:%s %s %s\r\n", date, time, marks, g_dc_name.c_str(), marks);
    write_all(g_dc_fd, buf);
}
}  // namespace

void devconfig_open(const char* name) {
    std::lock_guard<std::mutex> g(g_log_mutex);
    // A second open is ignored, whatever its name; the first file stays in use until
    // devconfig_close.
    if (g_dc_fd >= 0) return;
    g_dc_fd = ::open(name, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_DSYNC, 0644);
    if (g_dc_fd >= 0) g_dc_name = name;
}

bool devconfig_is_open() { return g_dc_fd >= 0; }

void devconfig_log(int kind, const char* format, ...) {
    if (g_dc_fd < 0) return;
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    std::lock_guard<std::mutex> g(g_log_mutex);
    long size = fd_size(g_dc_fd);
    if (size > DEVCONFIG_LIMIT) {
        char msg[64];
        snprintf(msg, sizeof msg, "--- reset log at size=%ld ---\r\n", size);
        write_all(g_dc_fd, msg);
        ::close(g_dc_fd);
        // Unlike the client log, the old text is moved to a .bak file at every reset, independent
        // of the backup setting.
        std::string bak = change_ext_bak(g_dc_name);
        if (exists(bak)) ::unlink(bak.c_str());
        ::rename(g_dc_name.c_str(), bak.c_str());
        g_dc_fd = ::open(g_dc_name.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_DSYNC, 0644);
        if (g_dc_fd < 0) return;
        // Measured again so that the new, empty file gets its opening mark below.
        size = fd_size(g_dc_fd);
    }
    // Only an empty file gets the opening mark; appending to an existing log adds none.
    if (size == 0) dc_line("++++++++++");
    char k = kind == 1 ? 'd' : kind == 2 ? 'e' : 'i';
    write_all(g_dc_fd, build_line(log_prefix(k), text.c_str()));
}

void devconfig_close(bool stamped) {
    std::lock_guard<std::mutex> g(g_log_mutex);
    if (g_dc_fd < 0) return;
    // The closing mark needs both the descriptor and the name, so it comes before they are
    // cleared.
    if (stamped) dc_line("##########");
    ::close(g_dc_fd);
    g_dc_fd = -1;
    g_dc_name.clear();
}
