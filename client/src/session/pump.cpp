/*
 * Does the client's background work in small steps: each call of system_pump runs the timed jobs,
 * advances the network state once and, when nothing is pending, sleeps until an event. In the
 * normal state sync_check judges whether the link has gone silent; if the link is unavailable it
 * hands over to oor_step, which returns to normal when the link is back. How far an episode has
 * got is kept in link_state and oor_state of g_client between calls. An episode's marker must come
 * down before another goes up, since both use the same cell.
 */
#include "pump.h"

#include <cstdio>
#include <utility>

#include "clientstate.h"
#include "console.h"
#include "consolestate.h"
#include "device.h"
#include "event.h"
#include "keyb.h"
#include "log.h"
#include "net.h"
#include "netcfg.h"
#include "netglue.h"
#include "session.h"
#include "sessionstate.h"
#include "tick.h"

namespace {

bool (*g_script_idle)() = nullptr;

uint32_t g_log_reopen = 0;
// A depth and not a flag, because scopes can nest: leaving an inner one drops 2 to 1, and the pump
// still counts as inside a service.
int g_service_depth = 0;
std::function<bool()> g_link_probe;
uint32_t g_oor_deadline = 0;
int g_oor_retries = 0;

// A marker in the top-right cell and what it covers.
struct Marker {
    bool up = false;
    // The page and cursor from the start of the episode. Selecting this page again is also what
    // takes a link_window off the display when the episode began on another page.
    int page = 0, row = 0, col = 0;
    bool cursor = false;
    Cell cell;
};
Marker g_oos, g_oor;

// Leaves the cursor where it was, so interrupted output goes on at the right place. The retry
// screens call it again to change the attribute without saving the covered cell anew.
void marker_put(uint16_t attr, char ch) {
    Console& con = console();
    int row = 0, col = 0;
    get_cursor(&row, &col);
    const char text[2] = {ch, 0};
    write_at(0, con.last_col(), 1, text, attr);
    set_cursor(row, col);
}

void marker_begin(Marker& m, char ch) {
    Console& con = console();
    // Visibility is read before the cursor is hidden, and the cell before it is overwritten; the
    // other way round marker_end would restore the marker's own state.
    m.cursor = cursor_shown();
    cursor_show(false);
    m.page = current_page();
    get_cursor(&m.row, &m.col);
    m.cell = con.page(m.page).at(0, con.last_col());
    marker_put(ATTR_REVERSE, ch);
    m.up = true;
}

void marker_end(Marker& m) {
    if (!m.up) return;
    m.up = false;
    Console& con = console();
    select_page(m.page);
    // After a change of width the last column is another cell, so the saved one goes back only
    // while the page has the console's width.
    if (con.page(m.page).cols == con.cols()) {
        con.page(m.page).at(0, con.last_col()) = m.cell;
        con.touch();
    }
    set_cursor(m.row, m.col);
    cursor_show(m.cursor);
}

// The screens of the supervision: a window on page 1 with its title and lines at column 2.
void link_window(const char* title, int title_row, const std::pair<int, const char*>* lines, int n) {
    // The save is dropped because marker_end brings back the earlier page and cursor; a marker
    // must therefore be up before this is called.
    WindowSave ignored;
    window_open(1, &ignored);
    title_line(title_row, title, ATTR_NORMAL);
    for (int i = 0; i < n; ++i) text_at(2, lines[i].first, lines[i].second, ATTR_NORMAL);
    console_flush();
}

}  // namespace

void pump_set_script_idle(bool (*idle)()) { g_script_idle = idle; }

void log_reopen_after(uint32_t ticks) { g_log_reopen = ticks == 0 ? 0 : deadline_ticks(ticks); }

ServiceScope::ServiceScope() { ++g_service_depth; }
ServiceScope::~ServiceScope() { --g_service_depth; }

// Calling an empty std::function would throw, so without a probe the link counts as up.
bool link_available() { return g_link_probe ? g_link_probe() : true; }
void link_available_set(std::function<bool()> probe) { g_link_probe = std::move(probe); }

// Takes one state step per call, so a power cycle needs three: down to powered down, to power up,
// to normal.
int system_pump() {
    ClientState& c = g_client;
    if (tick_flag_take()) {
        if (g_log_reopen != 0 && expired(g_log_reopen)) {
            g_log_reopen = 0;
            log_open(false);
        }
        if (c.stats_timeout != 0 && expired(c.stats_deadline)) {
            // Logged before cleared, or the report would show zeros.
            stats_log();
            stats_clear();
            stats_schedule();
        }
        const uint32_t power = power_down_deadline();
        // Clearing the deadline makes it fire once. The state is read after these jobs, so a power
        // down set here is acted on in the same call.
        if (power != 0 && expired(power)) {
            power_save_deadline(0);
            net_set_state(NS_POWER_DOWN);
        }
    }
    const int state = net_state();
    switch (state) {
    case NS_POWER_DOWN:
        oor_cancel();
        if (c.connected) {
            net_send("AE~0~", 5);
            do_Sleep(500);
        }
        log_printf("<- pwr_dn, cc=%d\n", c.connected.load());
        net_set_state(NS_POWERED_DOWN);
        break;
    case NS_POWERED_DOWN: net_set_state(NS_POWER_UP); break;
    case NS_POWER_UP:
        // The power-save time-out of this platform is 0, which leaves the deadline off.
        power_save_deadline(0);
        log_printf("<- pwr_up, cc=%d\n", c.connected.load());
        if (c.connected) {
            net_send("AF~0~", 5);
            sync_timer_arm();
        }
        net_set_state(NS_NORMAL);
        break;
    case NS_NORMAL:
        net_pump_normal();
        net_set_state(sync_check());
        break;
    case NS_OUT_OF_RANGE: net_set_state(oor_step()); break;
    case NS_OUT_OF_SYNC:
        net_poll();
        net_set_state(sync_check());
        break;
    case NS_STOPPED: break;
    default: log_printf("unknown state. net_state=%d\n", state); break;
    }
    Mailbox* scan = scanner_mailbox();
    // A missing scanner mailbox or script callback does not keep the pump awake. Pending output is
    // flushed first, as it would otherwise stay unseen for the length of the wait.
    if (net_idle(g_service_depth == 0) && input_idle() && (!scan || mbx_count(scan) == 0) && (!g_script_idle || g_script_idle())) {
        console_flush();
        event_wait();
        event_consume();
    }
    return 0;
}

// ---- out of sync -------------------------------------------------------------------------------

int sync_check() {
    ClientState& c = g_client;
    for (;;) {
        switch (c.link_state) {
        case LINK_OK:
            // Only an established session keeps the link under watch: without reliable mode no
            // sync can be sent.
            if (!net_reliable() || !sync_timer_expired()) return NS_NORMAL;
            // An answer may already be waiting, so up to 32 successful polls run before the timer
            // is believed; the bound keeps steady traffic from holding the pump here.
            for (int i = 0; i < 32 && net_poll() == 1; ++i) {}
            if (!sync_timer_expired()) return NS_NORMAL;
            // The first expiry sends a sync and shows nothing. The marker appears only if the
            // timer expires again before the count is back at 0.
            if (sync_timeouts() == 0) {
                sync_send_now();
                sync_timeouts_set(1);
                return NS_NORMAL;
            }
            log_debug(DBG_SYNC_MGR, "y) to=%d\n", sync_timeouts());
            oos_begin();
            c.link_state = LINK_OOS;
            return NS_OUT_OF_SYNC;
        case LINK_OOS_START:
            c.link_state = LINK_OOS;
            return NS_NORMAL;
        case LINK_OOS:
        case LINK_SCREEN:
            // With the count at 1 from the silent try, the first expiry here passes 2 to
            // sync_retry_screen, the next one 3.
            if (sync_timer_expired()) {
                if (link_available()) {
                    sync_send_now();
                    sync_timeouts_set(sync_timeouts() + 1);
                    sync_retry_screen(sync_timeouts());
                    do_Sleep(50);
                } else {
                    log_debug(DBG_SYNC_MGR, "x) out of range\n");
                    oos_end();
                    c.link_state = LINK_OK;
                    return NS_OUT_OF_RANGE;
                }
            }
            // The status query in sync_retry_screen may have changed the state; its result is
            // handled now and not at the next pump.
            if (c.link_state == LINK_GONE || c.link_state == LINK_RESTART) continue;
            return NS_NORMAL;
        case 5:
            c.link_state = 6;
            return NS_NORMAL;
        case 6:
            c.link_state = LINK_OK;
            return NS_NORMAL;
        case LINK_GONE:
            log_printf("<- oos_abt\n");
            oos_end();
            c.link_state = LINK_OK;
            request_disconnect(DISC_LINK_LOST);
            continue;
        case LINK_RESTART:
            log_printf("<- oos_rst\n");
            sync_reset();
            oos_end();
            c.link_state = LINK_OK;
            continue;
        default:
            c.link_state = LINK_OK;
            continue;
        }
    }
}

void oos_begin() {
    log_printf("<- oos_beg\n");
    marker_begin(g_oos, '*');
    ++g_net_stats.oos;
}

void oos_end() {
    if (!g_oos.up) return;
    log_printf("<- oos_end\n");
    marker_end(g_oos);
}

void link_progress() {
    ClientState& c = g_client;
    if (c.link_state == LINK_OOS || c.link_state == LINK_SCREEN) oos_end();
    c.link_state = LINK_OK;
}

void sync_retry_screen(int count) {
    ClientState& c = g_client;
    // With a maximum of 5, counts 2 to 4 switch the marker between reverse (even) and normal
    // (odd), 5 opens the window, and from 6 on only the retry line is rewritten.
    const int max = g_session.sync_max_timeouts;
    if (count == max) {
        log_printf("<- oos_max\n");
        static const std::pair<int, const char*> lines[] = {
            {5, "Attempting to "}, {6, "reconnect..."}, {9, "Press ESC key"}, {10, "to terminate."}};
        link_window("[ Linking ]", 0, lines, 4);
        c.link_state = LINK_SCREEN;
    }
    if (count < max) marker_put(count % 2 ? ATTR_NORMAL : ATTR_REVERSE, '*');
    if (count >= max) {
        format_message(5, 3, "Retry: %d", count);
        console_flush();
        if (c.connected && g_session.query_status) {
            int result = 0;
            if (net_query_status(&result) == 0) {
                // A live session restarts the sync only if session_restart is set; otherwise the
                // retries go on. For a session that is gone the user's key is awaited first, and
                // sync_check requests the disconnect afterwards.
                if (result == QUERY_ALIVE && g_session.session_restart) c.link_state = LINK_RESTART;
                if (result == QUERY_GONE) {
                    c.link_state = LINK_GONE;
                    session_ended_screen();
                }
            }
        }
    }
}

void session_ended_screen() {
    static const std::pair<int, const char*> lines[] = {
        {3, "Unable to "}, {4, "reconnect..."}, {9, "Press ESC"}, {10, "to terminate."}};
    link_window("[ Session Ended ]", 0, lines, 4);
    beep_mode(2);
    wait_terminate_key();
}

// ---- out of range ------------------------------------------------------------------------------

int oor_step() {
    ClientState& c = g_client;
    switch (c.oor_state) {
    case OOR_IN_RANGE:
        g_oor_retries = 0;
        c.oor_state = OOR_START;
        break;
    case OOR_START:
        g_oor_deadline = deadline_ticks(10);
        oor_begin();
        c.oor_state = OOR_WAITING;
        break;
    case OOR_WAITING:
        if (link_available()) {
            c.oor_state = OOR_RECHECK;
            g_oor_deadline = deadline_ticks(10);
        } else if (expired(g_oor_deadline)) {
            out_of_range_screen(++g_oor_retries);
            g_oor_deadline = deadline_ticks(10);
        }
        break;
    case OOR_RECHECK:
        if (expired(g_oor_deadline)) {
            if (link_available()) {
                c.oor_state = OOR_BACK;
            } else {
                c.oor_state = OOR_WAITING;
                g_oor_deadline = deadline_ticks(10);
            }
        }
        break;
    case OOR_GIVEN_UP:
        log_printf("<- oor_abt\n");
        oor_end();
        c.oor_state = OOR_IN_RANGE;
        request_disconnect(DISC_OUT_OF_RANGE);
        return NS_NORMAL;
    case OOR_BACK:
        oor_end();
        c.oor_state = OOR_IN_RANGE;
        sync_reset();
        sync_send_now();
        return NS_NORMAL;
    default: break;
    }
    return NS_OUT_OF_RANGE;
}

void oor_begin() {
    marker_begin(g_oor, '!');
    ++g_net_stats.oor;
    log_printf("<- oor_beg\n");
}

void oor_end() {
    if (!g_oor.up) return;
    marker_end(g_oor);
    log_printf("<- oor_end\n");
}

void oor_cancel() {
    ClientState& c = g_client;
    if (c.oor_state != OOR_WAITING && c.oor_state != OOR_RECHECK) return;
    log_printf("<- oor_can\n");
    oor_end();
    c.oor_state = OOR_IN_RANGE;
}

namespace {
// The limit is a parameter because oor_wait passes 1, which opens the window on its first try,
// while oor_step uses the session's limit and changes the marker until then.
void out_of_range_screen_max(int retry, int max) {
    if (retry == max) {
        log_printf("<- oor_max\n");
        static const std::pair<int, const char*> lines[] = {{5, "Please return to"}, {6, "radio coverage"},
                                                            {7, "area."}, {9, "Press ESC key"}, {10, "to terminate."}};
        link_window("[ Out of Range ]", 0, lines, 5);
        log_printf("batt: main=%u, lith=%u\n", 0u, 0u);
    }
    if (retry < max) marker_put(retry % 2 ? ATTR_NORMAL : ATTR_REVERSE, '!');
    if (retry >= max) {
        format_message(5, 3, "Retry: %d", retry);
        console_flush();
    }
}
}  // namespace

void out_of_range_screen(int retry) { out_of_range_screen_max(retry, g_session.oor_max_timeouts); }

// The blocking counterpart of oor_step: it loops here until the link is back, the terminate key is
// pressed, or the state or g_menu_abort tells it to give up. Once the marker is up, each way out
// passes marker_end.
int oor_wait() {
    if (link_available()) return 0;
    ClientState& c = g_client;
    marker_begin(g_oor, '!');
    ++g_net_stats.oor;
    c.oor_state = OOR_WAITING;
    int rc = 0;
    for (int retry = 1;; ++retry) {
        out_of_range_screen_max(retry, 1);
        uint32_t key = 0;
        if (wait_key_for(key, 1) && key == g_console.terminate_key) {
            log_printf("<- oor_abt\n");
            rc = 1;
            break;
        }
        if (c.oor_state == OOR_GIVEN_UP || g_menu_abort) {
            log_printf("<- oor_abt\n");
            rc = 1;
            break;
        }
        if (link_available()) break;
    }
    marker_end(g_oor);
    c.oor_state = OOR_IN_RANGE;
    return rc;
}

// ---- radio statistics ---------------------------------------------------------------------------

void radio_stats_dialog() {
    WindowSave saved;
    window_open(1, &saved);
    title_line(0, "[ Radio Stats ]", ATTR_NORMAL);
    status_line("Press any key", ATTR_REVERSE);
    for (;;) {
        const NetStats& s = g_net_stats;
        format_message(2, 3, " TXRate: %-5u", 0u);
        format_message(2, 4, "TXRetry: %-5u", 0u);
        format_message(2, 5, " RXRSSI: %-5u", 0u);
        text_at(2, 6, "    APs: N/A", ATTR_NORMAL);
        // The remainder has at most five digits, the width of the field: 70000 shows as 4464.
        // Left-justified padding wipes what a longer earlier value left behind.
        format_message(2, 7, "   Sent: %-5u", static_cast<unsigned>(s.snt % 65536));
        format_message(2, 8, "   Recv: %-5u", static_cast<unsigned>(s.rcv % 65536));
        format_message(2, 9, "    OSQ: %-5u", static_cast<unsigned>(s.osq % 65536));
        format_message(2, 10, "    RTX: %-5u", static_cast<unsigned>(s.rtx % 65536));
        console_flush();
        uint32_t key = 0;
        if (wait_key_for(key, 10) || dialog_wait_over()) break;
    }
    window_close(&saved);
}

void radio_stats_to_pkt_ini() {
    const NetStats& s = g_net_stats;
    // Holds the 20 digits of the largest 64-bit value and the terminator; here the counters are
    // written in full.
    char buf[24];
    pkt_put(PKT_ALWAYS_IN_RANGE, g_session.always_in_range ? "Y" : "N");
    pkt_put(PKT_TRANSMIT_RATE, "N/A");
    pkt_put(PKT_TRANSMIT_RETRIES, "0");
    const std::pair<int, unsigned long> counters[] = {
        {PKT_PACKETS_SENT, s.snt}, {PKT_PACKETS_RECEIVED, s.rcv}, {PKT_OUT_OF_SEQUENCE, s.osq}, {PKT_RETRANSMITTED, s.rtx}};
    for (const auto& [id, value] : counters) {
        std::snprintf(buf, sizeof buf, "%lu", value);
        pkt_put(id, buf);
    }
}
