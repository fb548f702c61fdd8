/*
 * Serves the host's file requests on one folder, one open file at a time, and installs a received
 * program or settings file. service_file_open checks the name, maps it to a local one and leaves
 * the handle in g_file and the name in g_name, on which write, read and close then work. Uploads
 * of the program and the settings go to temporary names; a close with commit checks them and lets
 * self_update rename them into place, so an upload that is cut short leaves the running files
 * alone. The program's signature file has to be in the folder before that close.
 */
#include "filexfer.h"

#include <fcntl.h>
#include <sodium.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "entry.h"
#include "clientstate.h"
#include "config.h"
#include "device.h"
#include "inifile.h"
#include "log.h"
#include "pump.h"

namespace {

// The host asks for the program by its wire name, while the folder holds it under kProgram;
// transfer_local_name translates.
constexpr const char* kProgramWire = "kvrwin32.exe";
constexpr const char* kProgram = "kvrwin32";
constexpr const char* kProgramTemp = "qv.rft.exe";
constexpr const char* kIni = "quorvant.ini";
constexpr const char* kIniTemp = "qv.rft.ini";
constexpr const char* kSignature = "kvrwin32.sig";
constexpr const char* kPkt = "pkt.ini";
constexpr const char* kMonitor = "monitor";
constexpr std::size_t kVersionMax = 16;
// Thirty seconds, at ten ticks a second.
constexpr uint32_t kLogReopenTicks = 300;

std::FILE* g_file = nullptr;
// The local name of the open file, not the wire name; at the close it decides whether there is
// something to install.
std::string g_name;
std::string g_folder;
// Kept as a pointer so that self_update can be run with another rename; passing null to the setter
// brings std::rename back.
int (*g_rename)(const char*, const char*) = std::rename;
bool g_restart = false;

// Case is ignored, so a wire name in capitals still meets the special names and the program check.
bool same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::string folder() { return g_folder.empty() ? program_folder() : g_folder; }
std::string path_of(const std::string& name) {
    const std::string f = folder();
    // Without a folder the name stays relative to the working directory.
    return f.empty() ? name : f + "/" + name;
}

// The name as the log may show it: control bytes as "?".
std::string printable(const std::string& s) {
    // Cut to 64 bytes; with line breaks replaced, a name cannot begin a log line of its own.
    std::string out = s.substr(0, 64);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

void close_file() {
    if (!g_file) return;
    // The order matters: fflush hands the stdio buffer to the system and fsync puts it on the
    // disk, so a later rename does not put a file in place before its contents.
    std::fflush(g_file);
    ::fsync(fileno(g_file));
    std::fclose(g_file);
    g_file = nullptr;
}

bool read_all(const std::string& path, std::string* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), {});
    return !f.bad();
}

bool copy_file(const std::string& from, const std::string& to) {
    std::string data;
    if (!read_all(from, &data)) return false;
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()) && ::fsync(fd) == 0;
    // close stands first in the condition so that it runs after a failed write too; its own
    // failure also counts.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

// The programs of the folder: the client (under either of its names), their backups, the running
// file, and any file with an execute bit. The file services never open or remove one by its own
// name: the only road to replacing the program is the signed update, under the wire name.
bool program_file(const std::string& local) {
    // A received program waits under its temporary name until its signature is checked; one
    // left behind (mode 0755 when its last rename failed) must not block the next update.
    if (same(local, kProgramTemp)) return false;
    // The client may have been started under another name, so the base name of the running file is
    // compared as well.
    std::string running = program_path();
    const auto slash = running.find_last_of('/');
    if (slash != std::string::npos) running.erase(0, slash + 1);
    for (const std::string& name : {std::string(kProgram), std::string(kMonitor), running}) {
        if (name.empty()) continue;
        if (same(local, name.c_str()) || same(local, (name + ".bak").c_str())) return true;
    }
    // stat follows links, so a link to an executable file counts too. A name not in the folder yet
    // gives false and can be created.
    struct stat st {};
    return ::stat(path_of(local).c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

// Dotted version numbers, part by part: <0, 0 or >0. A missing part counts as 0.
int version_compare(const std::string& a, const std::string& b) {
    // "1.10" against "1.9" compares 10 with 9 and gives 1; "2" against "2.0" gives 0. Both texts
    // must hold digits and dots alone, as version_text_ok demands, since the characters are turned
    // into numbers unchecked.
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        unsigned long x = 0, y = 0;
        while (i < a.size() && a[i] != '.') x = x * 10 + static_cast<unsigned long>(a[i++] - '0');
        while (j < b.size() && b[j] != '.') y = y * 10 + static_cast<unsigned long>(b[j++] - '0');
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    return 0;
}

bool version_text_ok(const std::string& v) {
    // "1.2.3" passes; "", ".5", "1." and "1..2" do not. The length limit also keeps a part within
    // a 64-bit unsigned long.
    if (v.empty() || v.size() > kVersionMax || v.front() == '.' || v.back() == '.') return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '.' ? i > 0 && v[i - 1] == '.' : !std::isdigit(static_cast<unsigned char>(v[i]))) return false;
    }
    return true;
}

// A received quorvant.ini keeps the update key of the running one: the key decides which
// programs the client installs, so a file the server sends must not choose it. False when the
// received file cannot be made to carry it.
bool keep_update_key(const std::string& received) {
    const std::string key = config_get_text(CFG_UPDATE_KEY);
    const ConfigKey* k = config_key(CFG_UPDATE_KEY);
    const char* section = ini_section_name(k->section);
    char got[256] = {};
    ini_get_string_in(received.c_str(), section, k->key, "", got, sizeof got);
    if (key == got) return true;
    log_error("update_key of the received %s refused, the key stays\n", kIni);
    ini_write_value_in(received.c_str(), section, k->key, key.c_str());
    // Read back from the file, because what it now holds decides and not the outcome of the write.
    ini_get_string_in(received.c_str(), section, k->key, "", got, sizeof got);
    return key == got;
}

int update_failed(const char* target) {
    // Saved before the first log call, which may change errno. The 0 returned is self_update's own
    // failure value.
    const int e = errno;
    log_err_at(203, "file=%s\n", target);
    log_err_at(203, "err=%d\n", e);
    return 0;
}

// Called after the upload is closed, so the whole program is on the disk when it is read back.
// Gives 0 when installed and -1 when refused or not put in place.
int install_program() {
    std::string program, signature;
    read_all(path_of(kProgramTemp), &program);
    const bool have_signature = read_all(path_of(kSignature), &signature);
    const bool ok = have_signature ? update_signature_ok(program, signature, config_get_text(CFG_UPDATE_KEY))
                                   : (log_error("update refused: no signature (%s)\n", kSignature), false);
    ::unlink(path_of(kSignature).c_str());
    if (!ok) {
        ::unlink(path_of(kProgramTemp).c_str());
        return -1;
    }
    if (!self_update(kProgramTemp, kProgram)) return -1;
    log_printf("update installed, size=%zu\n", program.size());
    // In the monitor state the new program is put in place, but no restart is asked for.
    if (g_client.state != CS_MONITOR) {
        config_set_str(CFG_AUTO_CONNECT, "1");
        // Should the new program not start, the previous one goes back in its place.
        relaunch_set_fallback(change_extension(path_of(kProgram), "bak"));
        g_restart = true;
    }
    return 0;
}

}  // namespace

std::string update_signed_text(const std::string& version, const std::string& program) {
    // The zero byte marks where the version ends: without it "1.2" before a program starting with
    // "3" would be the same text as "1.23" before the rest. The signing side has to build exactly
    // this text.
    return version + '\0' + program;
}

bool transfer_name_ok(const std::string& name) {
    // Leaves bare names of the folder. A zero byte is refused because the C calls would stop there
    // and open another name than the one checked.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string transfer_local_name(const std::string& name, int mode) {
    const bool writing = mode == FILE_WRITE || mode == FILE_APPEND;
    if (same(name, kProgramWire)) return writing ? kProgramTemp : kProgram;
    if (same(name, kIni)) return writing ? kIniTemp : kIni;
    if (same(name, kPkt)) return kPkt;
    const std::string log = log_file_name();
    // Returned in the log's own spelling, so service_file_open can compare it exactly.
    if (!log.empty() && same(name, log.c_str())) return log;
    return name;
}

int service_file_open(int mode, const char* name, std::size_t len, FileReply& reply) {
    reply = FileReply{};
    // An earlier file still open is closed without commit. Clearing g_name as well means that, if
    // this open fails, a later close finds nothing to install.
    close_file();
    g_name.clear();
    const std::string wire(name, len);
    if (!transfer_name_ok(wire)) {
        log_error("err: file name refused. name=|%s|\n", printable(wire).c_str());
        return -1;
    }
    // Has the radio statistics written out before the file is opened, so the host reads current
    // ones.
    if (same(wire, kPkt)) radio_stats_to_pkt_ini();
    if (mode != FILE_WRITE && mode != FILE_APPEND && mode != FILE_READ) return -2;
    const std::string local = transfer_local_name(wire, mode);
    // Reading the program under its wire name is a service of its own; nothing else opens a
    // program of the folder.
    if (!(mode == FILE_READ && same(wire, kProgramWire)) && program_file(local)) {
        log_error("err: file name refused, a program of the folder. name=|%s|\n", printable(wire).c_str());
        return -1;
    }
    // A leftover of an earlier upload goes first, so an append starts with an empty file too.
    if (local == kProgramTemp || local == kIniTemp) ::unlink(path_of(local).c_str());
    const std::string log_name = log_file_name();
    // The log lets go of its file while it is transferred. The delayed reopening covers a transfer
    // that is not closed; the close brings the log back at once.
    if (!log_name.empty() && local == log_name) {
        log_close();
        log_reopen_after(kLogReopenTicks);
    }
    const char* how = mode == FILE_WRITE ? "wb" : mode == FILE_APPEND ? "ab" : "rb";
    std::FILE* f = std::fopen(path_of(local).c_str(), how);
    if (!f) {
        log_printf("err: fopen(), file=%s, errno=%d\n", printable(local).c_str(), errno);
        return -1;
    }
    struct stat st {};
    reply.size = ::fstat(fileno(f), &st) == 0 ? static_cast<long>(st.st_size) : 0;
    std::fseek(f, 0, SEEK_SET);
    g_file = f;
    g_name = local;
    return 0;
}

int service_file_write(const char* bytes, std::size_t count) {
    if (!g_file) return -1;
    // A longer block is cut, not refused; the count returned tells the caller how much was taken.
    if (count > FILE_WRITE_MAX) count = FILE_WRITE_MAX;
    const std::size_t n = std::fwrite(bytes, 1, count, g_file);
    // Handed to the system at once; the close makes it durable.
    if (std::fflush(g_file) != 0 || (n < count && std::ferror(g_file))) {
        // The error flag would otherwise stay set and make later short writes look failed.
        std::clearerr(g_file);
        return n > 0 ? static_cast<int>(n) : -1;
    }
    return static_cast<int>(n);
}

// Gives the number of bytes read, -1 without an open file, -2 on a read error and -3 when the
// rewind fails.
int service_file_read(int restart, int count, FileReply& reply) {
    reply = FileReply{};
    if (!g_file) return -1;
    if (restart == 1 && std::fseek(g_file, 0, SEEK_SET) != 0) return -3;
    if (count < 0) count = 0;
    if (count > static_cast<int>(FILE_READ_MAX)) count = FILE_READ_MAX;
    char buf[FILE_READ_MAX];
    const std::size_t n = std::fread(buf, 1, static_cast<std::size_t>(count), g_file);
    if (std::ferror(g_file)) {
        std::clearerr(g_file);
        return -2;
    }
    reply.data.assign(buf, n);
    struct stat st {};
    const long at = std::ftell(g_file);
    // feof is set only by a read past the end. Reading 100 bytes of a 100-byte file leaves it
    // clear, but the position 100 has reached the size, so the end is reported with the last bytes
    // and no empty read is needed.
    reply.eof = std::feof(g_file) || (::fstat(fileno(g_file), &st) == 0 && at >= st.st_size) ? 1 : 0;
    return static_cast<int>(n);
}

int service_file_remove(const char* name, std::size_t len) {
    const std::string wire(name, len);
    if (!transfer_name_ok(wire)) {
        log_error("err: file name refused. name=|%s|\n", printable(wire).c_str());
        return -1;
    }
    // Mapped as for reading, so the request means the file itself and not its temporary upload.
    const std::string local = transfer_local_name(wire, FILE_READ);
    if (program_file(local)) {
        log_error("err: remove refused, a program of the folder. name=|%s|\n", printable(wire).c_str());
        return -2;
    }
    const std::string path = path_of(local);
    struct stat st {};
    // lstat looks at the name itself, so a link whose target is gone can still be removed.
    if (::lstat(path.c_str(), &st) != 0) return -1;
    if (std::remove(path.c_str()) == 0) return 0;
    const int e = errno;
    log_err_at(900, "remove(%s), errno=%d\n", printable(wire).c_str(), e);
    // -1 means not there, -2 not permitted, -3 any other failure.
    return e == ENOENT ? -1 : (e == EACCES || e == EPERM) ? -2 : -3;
}

int service_file_close(int commit) {
    close_file();
    // Taken out of g_name, so a repeated close with commit installs nothing a second time.
    const std::string name = std::exchange(g_name, std::string());
    int result = 0;
    // For the settings file the key is settled before self_update runs; if that fails, the running
    // file is not touched.
    if (commit && same(name, kProgramTemp)) result = install_program();
    else if (commit && same(name, kIniTemp) && (!keep_update_key(path_of(kIniTemp)) || !self_update(kIniTemp, kIni)))
        result = -1;
    log_reopen_after(0);
    log_open(false);
    return result;
}

void file_transfer_session_end() {
    if (!g_file) return;
    // Closed without commit, so a half-received program or settings file is not installed.
    close_file();
    const std::string name = std::exchange(g_name, std::string());
    // A transfer of the log's own file closed the log; it comes back as at a close request.
    log_reopen_after(0);
    log_open(false);
    log_printf("file transfer cut by the end of the session, file=%s\n", printable(name).c_str());
}

bool update_signature_ok(const std::string& program, const std::string& signature, const std::string& key_hex) {
    // sodium_init gives 1 when the library is already set up, so only a negative value is a
    // failure.
    if (sodium_init() < 0) {
        log_error("update refused: no signature check\n");
        return false;
    }
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    std::size_t key_len = 0;
    if (key_hex.empty()) {
        log_error("update refused: no update_key is set\n");
        return false;
    }
    // A key that is too short can still be good hexadecimal, hence the check of the length: 32
    // bytes, or 64 digits.
    if (sodium_hex2bin(key, sizeof key, key_hex.data(), key_hex.size(), nullptr, &key_len, nullptr) != 0 ||
        key_len != sizeof key) {
        log_error("update refused: update_key is not %zu bytes of hexadecimal\n", sizeof key);
        return false;
    }
    // The signature file is 64 bytes of signature followed by the version text: 70 bytes leave six
    // characters, such as "1.10.2". A line break at its end makes the version fail.
    const std::string version = signature.size() > crypto_sign_BYTES ? signature.substr(crypto_sign_BYTES) : std::string();
    if (signature.size() <= crypto_sign_BYTES || !version_text_ok(version)) {
        log_error("update refused: the signature has %zu bytes and no version\n", signature.size());
        return false;
    }
    // The version is part of what is signed, so changing it in the signature file makes the check
    // fail.
    const std::string text = update_signed_text(version, program);
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                    reinterpret_cast<const unsigned char*>(text.data()), text.size(), key) != 0) {
        log_error("update refused: the signature does not match, size=%zu\n", program.size());
        return false;
    }
    // A program signed once stays signed: an older one sent again must not replace a newer.
    if (version_compare(version, KVR_VERSION) < 0) {
        log_error("update refused: version %s is older than %s\n", version.c_str(), KVR_VERSION);
        return false;
    }
    log_printf("update version=%s\n", version.c_str());
    return true;
}

// Gives 1 on success and 0 on failure, unlike the services. The old file stays under its name
// until the rename replaces it in one step, so a failure before that leaves the target in place.
int self_update(const char* received, const char* target) {
    const std::string from = path_of(received), to = path_of(target);
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        const std::string backup = change_extension(to, "bak");
        // link does not overwrite, so the previous backup has to go first; on a first update there
        // is none, which is fine.
        if (::unlink(backup.c_str()) != 0 && errno != ENOENT) return update_failed(target);
        // The copy serves file systems without hard links.
        if (::link(to.c_str(), backup.c_str()) != 0 && !copy_file(to, backup)) return update_failed(target);
    }
    // Set before the rename, so the program is executable from the moment it has its final name.
    if (same(target, kProgram)) ::chmod(from.c_str(), 0755);
    if (g_rename(from.c_str(), to.c_str()) != 0) return update_failed(target);
    return 1;
}

bool file_restart_pending() { return g_restart; }

void file_transfer_set_folder(const std::string& folder) { g_folder = folder; }
void self_update_set_rename(int (*rename_fn)(const char*, const char*)) { g_rename = rename_fn ? rename_fn : std::rename; }
// Nothing is installed, and the folder and the rename function stay as they were set.
void file_transfer_reset() {
    close_file();
    g_name.clear();
    g_restart = false;
}

bool has_wildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Takes the parts off one by one: "C:\logs\a*.txt" gives "C:", "\logs\", "a*" and ".txt", with
// SPLIT_WILD_NAME among the flags. Joined again in that order they are the path. out may be null
// when the flags are enough.
int split_path(const std::string& path, SplitPath* out) {
    SplitPath parts;
    int flags = 0;
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        parts.drive = rest.substr(0, 2);
        rest.erase(0, 2);
        flags |= SPLIT_DRIVE;
    }
    const auto slash = rest.find_last_of("/\\");
    if (slash != std::string::npos) {
        parts.folder = rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
        flags |= SPLIT_FOLDER;
        if (has_wildcard(parts.folder)) flags |= SPLIT_WILD_FOLDER;
    }
    // Searched after the folder is cut off, so a dot in a folder name does not count. ".profile"
    // gives an extension and no name.
    const auto dot = rest.find_last_of('.');
    if (dot != std::string::npos) {
        parts.ext = rest.substr(dot);
        rest.erase(dot);
        flags |= SPLIT_EXT;
    }
    if (!rest.empty()) {
        parts.name = rest;
        flags |= SPLIT_NAME;
    }
    if (has_wildcard(parts.name) || has_wildcard(parts.ext)) flags |= SPLIT_WILD_NAME;
    if (out) *out = parts;
    return flags;
}
