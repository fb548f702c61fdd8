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

bool ip_text_valid(const char* text);
void remove_quotes(char* text);
std::string remove_quotes(const std::string& text);

bool file_exists(const char* name);
bool delete_file(const char* name);
bool read_file(std::FILE* file, void* buffer, long size, long* count);
std::string change_extension(const std::string& path, const char* extension);
std::string program_folder(const std::string& path);     // the folder part of a path
