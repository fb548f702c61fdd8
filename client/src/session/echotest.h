// The echo test: numbered echo packets (AT) at a chosen rate, answered by the server as host
// service 34; the counters and round-trip times shown live and summed up in the log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum : int {
    ECHO_IDLE = 1, ECHO_START = 2, ECHO_SENDING = 3, ECHO_DELAY = 4, ECHO_ALARM = 5, ECHO_END = 6,
    ECHO_WAIT_KEY = 7,
};

struct EchoSettings {
    unsigned size = 1, count = 200, rate = 2;
    bool quiet = true;
    unsigned txlimit = 8, delay = 0;
    bool alarm = false;
};

struct EchoCounters {
    unsigned long sent = 0, responses = 0, number = 0;
    unsigned long rtt_sum = 0, rtt_count = 0, second_sum = 0, second_count = 0;
    unsigned long rt1 = 0, rt2 = 0, rt3 = 0;
};

EchoSettings& echo_settings();
const EchoCounters& echo_counters();

void echo_settings_load();
// Ticks between packets for a rate (0: a packet on every pass).
unsigned echo_interval(unsigned rate);
// "AT~%04d~%08lX~" and size "Z" characters.
std::string echo_packet(unsigned long number, uint32_t send_time, unsigned size);

// The dialog's rules: the field (1-7) in error and its message, or 0 and nullptr. The texts are
// as typed; quiet and alarm are "Y" or "N".
struct EchoFieldCheck {
    int field;
    const char* message;
};
EchoFieldCheck echo_check_fields(const std::string fields[7]);

void echo_test_dialog();
void echo_test_start();          // client state 8 with echo state 2
void echo_test_run();
// Ends a started test without its summary: its window closes and the send window, the beeps and
// the transport's logging are as before it (the test is over, or its session ended under it).
void echo_test_abandon();
int echo_reply(const char* params, std::size_t len);
