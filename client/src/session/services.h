// Host service requests: the server's numbered requests read from the transport, run, and
// answered.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum : int { SVC_UNKNOWN = 130, SVC_EMPTY_BOX = 131, SVC_UNKNOWN_COMMAND = 132 };

void service_poll();
// The service number of a request (130 when this client does not serve it).
int service_parse(const char* request, std::size_t len, int* number);
int service_dispatch(int number, const char* request, std::size_t len);
void service_reply(int number, int result, const char* request, std::size_t len);
void unknown_service_reply(const char* request, std::size_t len);

// Replies as texts, for the sender and for tests.
std::string reply_prefix(const char* request, std::size_t len);
std::string unknown_reply_text(const char* request, std::size_t len);
std::string device_info_text(const std::string& prefix, int server_build, bool monitor_or_acquire);

// A column carried in two characters: hexadecimal from server build 140 (above 0x99 the value
// less 100), else decimal.
int two_char_column(char hi, char lo, int server_build);
// Lines of the information box.
std::string word_wrap(const std::string& text, int width);

// The run-program service's shell: the command's result code (0, 252-255).
int run_command_line(const std::string& command);
