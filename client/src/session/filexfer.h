// File transfer services of the host (30 open, 31 close, 32 write, 33 remove, 35 read) on the
// program folder, and the self-update that a received client program or main INI file ends in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What the open and read replies carry besides the result.
struct FileReply {
    long size = 0;              // open: the file's length
    std::string data;           // read: the bytes
    int eof = 0;                // read: the end was reached
};

enum : int { FILE_WRITE = 0, FILE_APPEND = 1, FILE_READ = 2 };
constexpr std::size_t FILE_WRITE_MAX = 512;
constexpr std::size_t FILE_READ_MAX = 384;

int service_file_open(int mode, const char* name, std::size_t len, FileReply& reply);
int service_file_close(int commit);
int service_file_write(const char* bytes, std::size_t count);
int service_file_remove(const char* name, std::size_t len);
int service_file_read(int restart, int count, FileReply& reply);
// The session ended with a file still open: it is closed without a commit and its name forgotten,
// so that no later close installs it. What arrived stays under the name it was written to (a
// temporary name is deleted by its next open; a file under its own name is never deleted).
void file_transfer_session_end();

// A name from the server names a file of the program folder only: not empty, no "/" or "\",
// no "..".
bool transfer_name_ok(const std::string& name);
// The local file a wire name stands for. "kvrwin32.exe" (the program kvrwin32), "quorvant.ini",
// "pkt.ini" and the log's name count as whole names in any case; for writing and appending the
// program and "quorvant.ini" arrive under their temporary names "qv.rft.exe" and "qv.rft.ini".
std::string transfer_local_name(const std::string& name, int mode);

// received -> target in the program folder, the target kept as its ".bak" copy: 1 when the
// received file now carries the target's name. The target is never missing: the backup is a
// hard link (or a copy) and one rename puts the new file over the target.
int self_update(const char* received, const char* target);
// A received program's signature file "kvrwin32.sig": the 64-byte Ed25519 signature under
// update_key of update_signed_text(version, program), followed by the version ("12.1.0", digits
// and dots). True when the signature holds and the version is not older than the running one;
// the reason of a refusal goes to the log.
bool update_signature_ok(const std::string& program, const std::string& signature, const std::string& key_hex);
// What the signature covers: the version, a NUL byte, the program.
std::string update_signed_text(const std::string& version, const std::string& program);

// Set when a close installed a new program: the client restarts once the reply is out.
bool file_restart_pending();

// Test seams: the folder the services work in (the program folder when empty) and the rename
// of self_update's last step.
void file_transfer_set_folder(const std::string& folder);
void self_update_set_rename(int (*rename_fn)(const char* from, const char* to));
void file_transfer_reset();     // closes the file, forgets the name and the restart

// Path operations.
bool has_wildcard(const std::string& text);
enum : int { SPLIT_EXT = 1, SPLIT_NAME = 2, SPLIT_FOLDER = 4, SPLIT_DRIVE = 8, SPLIT_WILD_NAME = 0x10,
             SPLIT_WILD_FOLDER = 0x20 };
struct SplitPath {
    std::string drive, folder, name, ext;
};
// Drive ("C:"), folder (up to and with the last separator, "/" or "\"), name and extension
// (from the last "." of the file part, with it); the flags of the parts found.
int split_path(const std::string& path, SplitPath* out);
