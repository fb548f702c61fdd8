// Client log (quorvant.log), devconfig.log and the transport statistics block.
// Every logger is safe to call from any thread; a line is written with one write call.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

#include "netstats.h"

// Transport counters; the transport raises them, stats_log writes them.
extern NetStats g_net_stats;

// Debug masks of debug_proto.
enum : unsigned {
    DBG_SYNC = 0x01, DBG_RETRANSMIT = 0x02, DBG_GAP = 0x04, DBG_SYNC_MGR = 0x08,
    DBG_DUPLICATE = 0x10, DBG_SEND = 0x20, DBG_RECEIVE = 0x40, DBG_ADAPTER = 0x80,
};

void log_set_off(bool off);           // /q: nothing is written
bool log_is_off();
void log_set_limit(long bytes);       // size at which the log is reset
long log_limit();
void log_set_backup(bool on);         // backup_log: keep the previous text in quorlog.bak
void log_set_session_logs(bool on);   // session_logs: choose quorvant_NNN.log at the first open
void log_set_debug_mask(unsigned mask);
unsigned log_debug_mask();

void log_open(bool clear, const char* name = nullptr);
void log_close();
bool log_is_open();
std::string log_file_name();          // the chosen name, empty before the first open
void log_reset_naming();              // forget the chosen name (tests, a fresh run)

void log_write(char kind, const char* format, va_list args);
void log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_error_pos(const char* module, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int log_err_code(const char* module, int line, int code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void log_debug_pos(const char* module, int line, unsigned mask, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The position travels with each call, so two threads never swap positions.
#define log_error(...) log_error_pos(__FILE__, __LINE__, __VA_ARGS__)
#define log_err_at(code, ...) log_err_code(__FILE__, __LINE__, (code), __VA_ARGS__)
#define log_debug(mask, ...) log_debug_pos(__FILE__, __LINE__, (mask), __VA_ARGS__)

// The line prefix "yymmdd-hhmmss.mmm:[k] " for the current local time (tests, devconfig).
std::string log_prefix(char kind);
// Lower-case file name of a source path ("Client/Src/Config.cpp" -> "config.cpp").
std::string log_module_name(const char* path);

// Statistics block.
void stats_log();
void stats_clear();
void stats_schedule();                // next statistics time = tick now + stats period

// devconfig.log: kind 0 information, 1 debug, 2 error.
void devconfig_open(const char* name = "devconfig.log");
void devconfig_log(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
void devconfig_close(bool stamped);
bool devconfig_is_open();
constexpr long DEVCONFIG_LIMIT = 102400;

// Text shown in every log instead of a secret value.
inline constexpr const char* LOG_SECRET_MASK = "****";
