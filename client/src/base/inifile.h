// The client's own INI reader and writer. Files are named relative to the current directory,
// which is the program folder while the client runs.
#pragma once
#include <cstddef>
#include <cstdint>

enum IniSection {
    INI_QUORVANT_DEFAULTS = 1, INI_QUORVANT_TCPIP = 2, INI_QUORVANT_ECHOTEST = 3,
    INI_SESSION_DEFAULTS = 4, INI_RADIO_NETWORK = 5, INI_PKT_RADIO = 6, INI_SCANNER_DEFAULTS = 7,
    INI_EXTKEYS_DEFAULTS = 8, INI_RADIO_RADIO = 9, INI_DUMMY_SPREAD = 10, INI_EMPTY = 11,
};
constexpr int INI_SECTION_MAX = 11;
constexpr std::size_t INI_BUFFER_SIZE = 8193;  // holds a file of at most 8192 bytes
constexpr std::size_t INI_FILE_MAX = 8192;
constexpr std::size_t INI_LINE_MAX = 79;       // longest key line the writer produces

const char* ini_section_file(int section);     // nullptr outside 1-11
const char* ini_section_name(int section);
// A script identity keeps its sessions in a file of its own ("session.0001.ini").
void ini_set_session_file(const char* name);

// The buffer in which files are rewritten; device_start hands it over, device_stop takes it back.
void ini_set_buffer(char* buffer);
char* ini_buffer();

// Value of the key, or the default when the key is missing or empty; 0 and out untouched when
// the file does not exist. Returns the length of the result.
int ini_get_string(int section, const char* key, const char* def, char* out, std::size_t size);
int32_t ini_get_int(int section, const char* key, int32_t def);    // %i rules: 0x.., 0.. octal
uint32_t ini_get_hex(int section, const char* key, uint32_t def);
// The key's number by the %i rules (base 0) or as hexadecimal digits (base 16), before any cut to
// 32 bits, so that a caller can refuse one that does not fit (a number beyond 64 bits is given as
// the nearest 64-bit one). False when the key is missing, empty or holds no number.
bool ini_read_number(int section, const char* key, int base, int64_t* out);

// 0 or a status code: 200 no buffer, 201 create failed, 202 open failed, 205 too large, 801.
int ini_write_value(int section, const char* key, const char* text);
int ini_write_int(int section, const char* key, int32_t number);

// The same on a named file and section (the table above resolves to these).
int ini_get_string_in(const char* file, const char* section, const char* key, const char* def,
                      char* out, std::size_t size);
int ini_write_value_in(const char* file, const char* section, const char* key, const char* text);

// Status codes shared by the file writers.
enum : int {
    ST_NO_MEMORY = 200, ST_CREATE = 201, ST_OPEN = 202, ST_FILE_SIZE = 205,
    ST_BAD_SETTING = 800, ST_BAD_SECTION = 801, ST_PUSH_IGNORED = 804, ST_GENERAL = 900,
};
