// Small device services: CRC-32 of files, the beeper, the console size, the IPv4 text check and
// a few file and path helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// CRC-32 (IEEE 802.3, reflected, as zlib and PKZIP compute it).
uint32_t crc_update(std::size_t length, uint32_t crc, const void* data);   // carry a running CRC
uint32_t crc32_file(std::FILE* file);          // from the current position to the end
int Crc32_Quorvantis_CRC(const char* file_name, uint32_t* crc);   // 0, or 1 when not opened

// Beeper: modes 1-4; -1 for another mode. beep_mute returns the previous flag.
int beep_mode(unsigned mode);
bool beep_mute(bool mute);

// Screen size from the settings (the command line's size wins) and back at stop.
void console_size_setup();
void console_size_restore();

// Four decimal numbers of at most three digits (leading zeros allowed), the last 1 to 254.
bool ip_text_valid(const char* text);
// Screen size in the range the command line allows (rows 4-50, columns 10-150); a value outside
// it is brought to the nearest bound (and logged when report is set: config_load reports it, the
// console's own reads of the same keys do not say it again). Every source of a size (quorvant.ini, a pushed
// setting, the command line) passes here before a page is made.
constexpr int SCREEN_ROWS_MIN = 4, SCREEN_ROWS_MAX = 50;
constexpr int SCREEN_COLS_MIN = 10, SCREEN_COLS_MAX = 150;
void screen_size_bound(int* rows, int* cols, bool report = true);
void remove_quotes(char* text);
std::string remove_quotes(const std::string& text);

bool file_exists(const char* name);
bool delete_file(const char* name);
bool read_file(std::FILE* file, void* buffer, long size, long* count);
std::string change_extension(const std::string& path, const char* extension);
std::string program_folder(const std::string& path);     // the folder part of a path
