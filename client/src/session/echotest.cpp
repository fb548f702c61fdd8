/*
 * Runs the echo test as a state machine that echo_test_run advances step by step, together with
 * its dialog, settings and counters. The dialog ends in echo_test_start, which sets the client and
 * echo states; the run then sends packets built by echo_packet, while echo_reply books the answers
 * into the shared g_counters, and those counts decide when the run alarms or ends. What the start
 * step changes (window, beeps, send window) is kept in file-level saves and put back by
 * echo_test_abandon, so a started test has to leave through it.
 */
#include "echotest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clientstate.h"
#include "consolestate.h"
#include "sessionstate.h"
#include "config.h"
#include "console.h"
#include "device.h"
#include "keyb.h"
#include "log.h"
#include "net.h"
#include "tick.h"

namespace {

EchoSettings g_settings;
EchoCounters g_counters;
// Ticks between packets, derived from the rate; it must be worked out again wherever the rate
// changes, as the load and the dialog do.
unsigned g_interval = 5;
uint32_t g_next_send = 0, g_next_draw = 0, g_delay_until = 0;
// Taken in the ECHO_START step and used by echo_test_abandon; the two fall in different calls, so
// these cannot be locals.
bool g_saved_mute = false;
int g_saved_window = 16;
WindowSave g_window;

constexpr uint16_t N = ATTR_NORMAL;
constexpr uint16_t R = ATTR_REVERSE;

struct Field {
    const char* label;
    const char* help;
    int length;
    int type;
};
const Field kFields[7] = {
    {"Packet size:", "___ (1-450)", 3, FIELD_DIGITS},   {"Packet count:", "_____ (1-65536)", 5, FIELD_DIGITS},
    {"TX Rate:", "__ (20=Full)", 2, FIELD_DIGITS},       {"Quiet:", "_ (Y/N)", 1, FIELD_LETTERS},
    {"TX Buffers:", "__ (8-16)", 2, FIELD_DIGITS},       {"Delay:", "____ (0-3600)", 4, FIELD_DIGITS},
    {"Alarm:", "_ (Y/N)", 1, FIELD_LETTERS},
};

void draw_counters() {
    // The test's window is opened on page 4; with another page in front the counters go on but are
    // not drawn.
    if (current_page() != 4) return;
    const NetStats& s = g_net_stats;
    const EchoCounters& e = g_counters;
    // Shown counts are cut to 16 bits, so 65536 is drawn as 0; the counters themselves stay whole.
    auto v = [](unsigned long x) { return static_cast<unsigned>(static_cast<uint16_t>(x)); };
    const unsigned rtt = e.second_count ? v(e.second_sum / e.second_count) : 0;
    format_message(1, 3, "snt: %-4u cll: %-4u", v(s.snt), v(e.sent));
    format_message(1, 4, "rcv: %-4u rsp: %-4u", v(s.rcv), v(e.responses));
    format_message(1, 5, "syn: %-4u rtt: %-4u", v(s.syn), rtt);
    format_message(1, 6, "ims: %-4u", v(s.ims));
    format_message(1, 7, "dup: %-4u rt1: %-4u", v(s.dup), v(e.rt1));
    format_message(1, 8, "osq: %-4u rt2: %-4u", v(s.osq), v(e.rt2));
    format_message(1, 9, "rtx: %-4u rt3: %-4u", v(s.rtx), v(e.rt3));
    format_message(1, 10, "txf: %-4u", v(s.txf));
}

void draw_screen(int screen) {
    window_clear();
    // Three fields to a screen, so the seven fill screens 0 to 2 and the last has one. Field index
    // 4 is on screen 1 at row 6, its help and entry on row 7.
    for (int i = screen * 3; i < 7 && i < screen * 3 + 3; ++i) {
        const int row = 3 + (i % 3) * 3;
        text_at(2, row, kFields[i].label, N);
        text_at(2, row + 1, kFields[i].help, N);
    }
}

}  // namespace

EchoSettings& echo_settings() { return g_settings; }
const EchoCounters& echo_counters() { return g_counters; }

// Ten ticks make a second, so this is about 10 / rate in whole ticks: 4 packets a second would
// need 2.5 ticks and get 3.
unsigned echo_interval(unsigned rate) {
    if (rate == 1) return 10;
    if (rate == 2) return 5;
    if (rate == 3 || rate == 4) return 3;
    if (rate >= 5 && rate <= 7) return 2;
    if (rate >= 20) return 0;
    return 1;
}

// Number 7 at time 0x1A2B with size 3 gives "AT~0007~00001A2B~ZZZ". The size counts the fill
// alone; the 17 characters before it come on top.
std::string echo_packet(unsigned long number, uint32_t send_time, unsigned size) {
    char head[40];
    std::snprintf(head, sizeof head, "AT~%04lu~%08lX~", number, static_cast<unsigned long>(send_time));
    return std::string(head) + std::string(size, 'Z');
}

void echo_settings_load() {
    g_counters = EchoCounters{};
    EchoSettings& s = g_settings;
    s.size = static_cast<unsigned>(config_get_int(CFG_ECHO_SIZE));
    s.count = static_cast<unsigned>(config_get_int(CFG_ECHO_COUNT));
    s.rate = static_cast<unsigned>(config_get_int(CFG_ECHO_TXRATE));
    s.quiet = config_get_int(CFG_ECHO_QUIET) != 0;
    s.txlimit = static_cast<unsigned>(config_get_int(CFG_ECHO_TXLIMIT));
    s.delay = static_cast<unsigned>(config_get_int(CFG_ECHO_DELAY));
    s.alarm = config_get_int(CFG_ECHO_ALARM) != 0;
    g_interval = echo_interval(s.rate);
    log_printf("[echotest]\n");
    log_printf("echo_size=%u\n", s.size);
    log_printf("echo_count=%u\n", s.count);
    log_printf("echo_txrate=%u\n", s.rate);
    log_printf("echo_quiet=%u\n", s.quiet ? 1u : 0u);
    log_printf("echo_txlimit=%u\n", s.txlimit);
    log_printf("echo_delay=%u\n", s.delay);
    log_printf("echo_alarm=%u\n", s.alarm ? 1u : 0u);
}

EchoFieldCheck echo_check_fields(const std::string f[7]) {
    // An empty text becomes -1, which is below each lower limit; as 0 it would pass for the delay.
    auto num = [](const std::string& t) { return t.empty() ? -1L : std::strtol(t.c_str(), nullptr, 10); };
    const long size = num(f[0]), count = num(f[1]), rate = num(f[2]), limit = num(f[4]), delay = num(f[5]);
    // Checked in field order, and the first error wins. Fields 4 and 7 (quiet, alarm) have no rule
    // here; the dialog takes anything but "Y" as no.
    if (size < 1 || size > 450) return {1, "Invalid size!"};
    if (count < 1 || count > 65000) return {2, "Invalid count!"};
    if (rate < 1 || rate > 20) return {3, "Invalid rate!"};
    if (limit < 8 || limit > 16) return {5, "Invalid limit"};
    if (delay < 0 || delay > 3600) return {6, "Invalid delay"};
    return {0, nullptr};
}

void echo_test_dialog() {
    EchoSettings& s = g_settings;
    WindowSave saved;
    window_open(2, &saved);
    title_line(0, "[ Echo Test ]", N);
    status_line("Test parameters", R);
    cursor_show(true);
    std::string f[7] = {std::to_string(s.size), std::to_string(s.count), std::to_string(s.rate),
                        s.quiet ? "Y" : "N", std::to_string(s.txlimit), std::to_string(s.delay),
                        s.alarm ? "Y" : "N"};
    int field = 0, shown = -1;
    bool apply = false;
    while (!g_menu_abort) {
        if (field / 3 != shown) {
            shown = field / 3;
            draw_screen(shown);
            // Drawing the screen cleared the window, so the texts typed so far are written back.
            for (int i = shown * 3; i < 7 && i < shown * 3 + 3; ++i) {
                const int row = 3 + (i % 3) * 3 + 1;
                write_at(row, 2, f[i].size(), f[i].c_str(), N);
            }
        }
        const int row = 3 + (field % 3) * 3 + 1;
        // The edits go to f alone; g_settings stays as it was until the answer is yes.
        const int key = edit_field(2, row, f[field], kFields[field].length, kFields[field].type,
                                   kFields[field].type == FIELD_LETTERS);
        if (key == EDIT_ESCAPE) break;
        if (key == EDIT_UP) {
            if (field > 0) --field;
            continue;
        }
        if (field < 6) {
            ++field;
            continue;
        }
        const EchoFieldCheck check = echo_check_fields(f);
        if (check.field != 0) {
            status_line(check.message, R);
            beep_mode(1);
            // check.field counts from 1: error 5 leads to index 4, and the loop then brings up
            // screen 1.
            field = check.field - 1;
            continue;
        }
        status_line("Confirm (y/n/q)?", R);
        const uint32_t k = wait_key();
        const uint8_t ch = key_char(k);
        if (ch == 'y' || ch == 'Y') {
            apply = true;
            break;
        }
        if (ch == 'q' || ch == 'Q' || ch == 1) break;
        // Any other answer goes back to the first field with the typed texts kept.
        status_line("Test parameters", R);
        field = 0;
    }
    if (apply) {
        status_line("Testing...", R);
        s.size = static_cast<unsigned>(std::atoi(f[0].c_str()));
        s.count = static_cast<unsigned>(std::atoi(f[1].c_str()));
        s.rate = static_cast<unsigned>(std::atoi(f[2].c_str()));
        s.quiet = f[3] == "Y";
        s.txlimit = static_cast<unsigned>(std::atoi(f[4].c_str()));
        s.delay = static_cast<unsigned>(std::atoi(f[5].c_str()));
        s.alarm = f[6] == "Y";
        g_interval = echo_interval(s.rate);
        status_clear(R);
        // This sets the states and no more; the test window opens in echo_test_run, after the
        // dialog's window is closed below.
        echo_test_start();
    }
    window_close(&saved);
}

void echo_test_start() {
    g_client.state = CS_ECHO_TEST;
    g_session.echo_state = ECHO_START;
}

void echo_test_run() {
    ClientState& c = g_client;
    EchoSettings& s = g_settings;
    EchoCounters& e = g_counters;
    switch (g_session.echo_state) {
    case ECHO_START:
        window_open(4, &g_window);
        stats_clear();
        e = EchoCounters{};
        title_line(0, "[ Echo Test ]", N);
        status_line("Testing...", R);
        // Muted first in either case, because that call hands back the former setting; a test that
        // is not quiet puts it back at once.
        g_saved_mute = beep_mute(true);
        if (!s.quiet) beep_mute(g_saved_mute);
        g_saved_window = net_window();
        net_set_window(static_cast<int>(s.txlimit));
        net_set_echo_running(true);
        g_session.echo_state = ECHO_SENDING;
        g_next_draw = tick_now() + 10;
        draw_counters();
        if (s.delay) g_delay_until = tick_now() + s.delay * 10;
        log_printf("--- echo test begin ---\n");
        log_printf("size=%d, cnt=%u, rate=%d, lmt=%d\n", static_cast<int>(s.size), s.count, static_cast<int>(s.rate),
                   static_cast<int>(s.txlimit));
        g_next_send = tick_now() + g_interval;
        return;
    case ECHO_SENDING:
        if (g_interval == 0 || expired(g_next_send)) {
            if (e.sent < s.count) {
                bool counted = false;
                // Outside NS_NORMAL, or with the send buffers full, nothing is counted, and the
                // same number is tried again after the interval.
                if (net_state() == NS_NORMAL) {
                    const std::string packet = echo_packet(e.number + 1, tick_now() + 1, s.size);
                    if (net_queue(packet.data(), packet.size()) != NET_TXBUF_FULL) {
                        ++e.number;
                        ++e.sent;
                        counted = true;
                    }
                }
                g_next_send = tick_now() + g_interval;
                // With a delay the rate is also the size of a burst: rate 5 and delay 3 pause for
                // 30 ticks after packets 5, 10 and 15. Testing s.rate first keeps the remainder
                // from dividing by zero.
                if (counted && s.delay && s.rate && e.sent % s.rate == 0) {
                    status_line("Wait...", R);
                    g_delay_until = tick_now() + s.delay * 10;
                    g_session.echo_state = ECHO_DELAY;
                }
            } else if (e.responses >= s.count) {
                // Reached once all packets are sent and answered; while answers are missing the
                // state stays ECHO_SENDING until the terminate key.
                g_session.echo_state = ECHO_END;
            }
        }
        break;
    case ECHO_DELAY:
        if (expired(g_delay_until)) {
            // Answers still missing after the pause hold the sending until echo_reply has brought
            // the two counts level.
            if (s.alarm && e.responses < e.sent) {
                g_session.echo_state = ECHO_ALARM;
                status_line("Alarm!...", R);
                log_printf("<-alarm begin\n");
                beep_mode(1);
            } else {
                status_line("Testing...", R);
                g_next_send = tick_now() + g_interval;
                g_session.echo_state = ECHO_SENDING;
            }
        }
        break;
    case ECHO_ALARM:
        if (e.responses == e.sent) {
            log_printf("<-alarm end\n");
            status_line("Testing...", R);
            g_session.echo_state = ECHO_SENDING;
        }
        break;
    case ECHO_END: {
        stats_log();
        const unsigned rta = e.responses ? static_cast<unsigned>(e.rtt_sum / e.responses) : 0;
        log_printf("rta=%u, rt1=%u, rt2=%u, rt3=%u\n", rta, static_cast<unsigned>(e.rt1),
                   static_cast<unsigned>(e.rt2), static_cast<unsigned>(e.rt3));
        log_printf("--- echo test end ---\n");
        draw_counters();
        status_line("Press any key", R);
        // Moving on at once keeps the summary from being logged again on the next pass.
        g_session.echo_state = ECHO_WAIT_KEY;
        return;
    }
    case ECHO_WAIT_KEY: {
        uint32_t key = 0;
        if (!keyb_get_key(key) && !g_menu_abort) return;
        echo_test_abandon();
        c.state = CS_SESSION;
        return;
    }
    default:
        return;
    }
    // States 3 to 5: the counters once a second, and the terminate key.
    if (expired(g_next_draw)) {
        g_next_draw = tick_now() + 10;
        draw_counters();
        // Emptied even when the page is not drawn, so the rtt shown is the mean of the last second
        // and not of the whole test.
        e.second_sum = e.second_count = 0;
    }
    uint32_t key = 0;
    if (keyb_get_key(key) && key == g_console.terminate_key) {
        log_printf("<- test abort!\n");
        // Goes through ECHO_END, so a stopped test still gets its summary in the log.
        g_session.echo_state = ECHO_END;
    }
}

void echo_test_abandon() {
    // ECHO_START is left out because nothing is saved or opened yet. The ECHO_IDLE set below makes
    // a second call restore nothing.
    if (g_session.echo_state > ECHO_START && g_session.echo_state <= ECHO_WAIT_KEY) {
        beep_mute(g_saved_mute);
        net_set_window(g_saved_window);
        net_set_echo_running(false);
        window_close(&g_window);
    }
    g_session.echo_state = ECHO_IDLE;
}

int echo_reply(const char* params, std::size_t len) {
    // The send time is the hexadecimal number after the first '~'. params need not end in a zero
    // byte, as len bounds both the search and the digits.
    const char* tilde = static_cast<const char*>(std::memchr(params, '~', len));
    if (!tilde) return 0;       // no time to measure: not counted
    std::size_t pos = static_cast<std::size_t>(tilde - params) + 1;
    uint32_t sent = 0;
    for (int i = 0; i < 8 && pos < len; ++i, ++pos) {
        const char ch = params[pos];
        const int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
        if (d < 0) break;
        sent = sent << 4 | static_cast<uint32_t>(d);
    }
    // The 1 added here matches the 1 added at sending. A packet sent at tick 100 carries 101;
    // answered at 103 it gives 104 - 101 = 3, counted in rt2. Unsigned arithmetic keeps this right
    // when the tick count wraps.
    const uint32_t rtt = tick_now() + 1 - sent;
    EchoCounters& e = g_counters;
    e.rtt_sum += rtt;
    ++e.rtt_count;
    e.second_sum += rtt;
    ++e.second_count;
    // The echo state is not looked at, so answers arriving during ECHO_DELAY and ECHO_ALARM count
    // as well; that is what ends the alarm.
    ++e.responses;
    if (rtt <= 2) ++e.rt1;
    else if (rtt <= 5) ++e.rt2;
    else ++e.rt3;
    return 0;
}
