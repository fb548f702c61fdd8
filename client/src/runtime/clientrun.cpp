// The run step: the loop over the client state, and the two session operations of dual
// sessions (switch and re-attach).
#include <cstdio>
#include <cstring>

#include "client.h"
#include "clientstate.h"
#include "consolestate.h"
#include "runtimestate.h"
#include "scriptstate.h"
#include "sessionstate.h"
#include "config.h"
#include "console.h"
#include "device.h"
#include "echotest.h"
#include "event.h"
#include "keyb.h"
#include "keysend.h"
#include "log.h"
#include "menus.h"
#include "net.h"
#include "netglue.h"
#include "ping.h"
#include "pump.h"
#include "scan.h"
#include "script.h"
#include "services.h"
#include "session.h"

namespace {

// Hands the keyboard layer one record of actions. The lambdas capture nothing, so the record can
// be moved away and outlive this call.
void install_session_keys() {
    SessionKeyHandlers h;
    h.send_report = [](const std::string& report) { send_key_report(report); };
    h.run_script = [] { script_request_run(); };
    h.kill_script = [] { script_abort(); };
    h.echo = [] { echo_test_dialog(); };
    h.switch_session = [] { session_switch(1); };
    // The dialog is looked up when the key is pressed, so a service replaced after this point is
    // the one that runs, and an empty slot does nothing.
    h.stats = [] {
        if (menu_services().radio_stats_dialog) menu_services().radio_stats_dialog();
    };
    keyb_set_session_handlers(std::move(h));
}

// What the local menus reach above their layer.
void install_menu_services() {
    MenuServices& s = menu_services();
    // Only empty slots are filled, so a service set before the run stays in force and a second run
    // changes nothing.
    if (!s.net_restart) s.net_restart = [] { return client_net_restart(); };
    if (!s.ping_dialog) s.ping_dialog = [](uint32_t target) { ping_dialog(target); };
    if (!s.radio_stats_dialog) s.radio_stats_dialog = [] { radio_stats_dialog(); };
    if (!s.script_load) s.script_load = [](const char* name) { return script_load(name); };
}

void connect_state() {
    ClientState& c = g_client;
    // Cleared before the attempt, so the test at the end sees only a wish to leave that was raised
    // during this attempt.
    g_console.connect_exit = 0;
    if (c.host_addr == 0) {
        address_warning();
        // The address is read again because the warning may have led to one being entered. If it
        // is still 0, there is nothing to connect to.
        if (c.host_addr == 0) {
            c.state = CS_MAIN_MENU;
            return;
        }
    }
    const int rc = host_connect(false);
    if (rc != 0) {
        // The retry count is used up by failures. With connect_retry at 2 and an unattended
        // client, the first two failures leave 1 and 0 and try again; the third ends unattended
        // mode and goes to the main menu. An attended client returns to the menu after each
        // failure.
        if (g_script.connect_retry > 0) {
            --g_script.connect_retry;
            c.state = g_console.unattended ? CS_CONNECT : CS_MAIN_MENU;
        } else {
            g_console.unattended = 0;
            c.state = CS_MAIN_MENU;
        }
    } else {
        c.state = CS_SESSION;
        if (g_runtime.run_echo) {
            // The flag is cleared first, so a later reconnect does not start the test again.
            g_runtime.run_echo = 0;
            echo_test_start();
        }
    }
    // Tested after success and failure alike, so it can replace the state chosen above.
    if (g_console.connect_exit) request_disconnect(DISC_USER_ABORT);
}

void after_disconnect_state() {
    ClientState& c = g_client;
    echo_test_abandon();       // a test the session ended under
    select_page(0);
    beep_mute(false);
    client_disconnect();
    // The disconnect code picks the next state. Only the fast restart clears it here; the main
    // menu clears it otherwise.
    switch (g_session.disconnect_code) {
    case DISC_FAST_RESTART:
        g_session.disconnect_code = 0;
        c.state = CS_SESSION;
        break;
    case DISC_SWITCH:
    case DISC_TRANSFER:
        // The beeper stays muted through the reconnect until the next disconnect or the main menu
        // turns it on again.
        beep_mute(true);
        c.state = CS_CONNECT;
        break;
    case DISC_EXIT_RESTART:
        c.state = CS_CONNECT;
        break;
    default:
        c.state = g_session.auto_exit ? CS_END : CS_MAIN_MENU;
        break;
    }
}

}  // namespace

// Runs one state per pass until CS_END. An outcome raised inside a state is not caught here; it
// passes up to run_client_steps, which does the stop.
int client_run() {
    ClientState& c = g_client;
    install_session_keys();
    install_menu_services();
    c.state = CS_START;
    // The state can also be changed from the signal thread, so it is read afresh on each pass.
    while (c.state != CS_END) {
        // A closed terminal or a termination request ends the run; the stop step follows.
        if (client_end_requested()) break;
        switch (c.state.load()) {
        case CS_START:
            log_printf("perf_mode=%d\n", 1);
            // The first match wins: monitor, acquire, automatic connect, echo test, script, then
            // the menu. An echo test needs a session, so it goes through CS_CONNECT.
            if (g_session.monitor_mode) {
                c.state = CS_MONITOR_START;
            } else if (c.acquire_session) {
                c.state = CS_ACQUIRE;
            } else if (g_runtime.auto_connect) {
                // The setting is spent by this one connect.
                config_set_str(CFG_AUTO_CONNECT, "0");
                c.state = CS_CONNECT;
            } else if (g_runtime.run_echo) {
                c.state = CS_CONNECT;
            } else if (g_runtime.script_run) {
                g_runtime.script_run = 0;
                script_request_run();
                c.state = CS_SCRIPT;
            } else {
                c.state = CS_MAIN_MENU;
            }
            break;
        case CS_SCRIPT:
            if (script_run_requested()) {
                script_step();
                system_pump();
                script_keys();
            } else {
                c.state = CS_MAIN_MENU;
            }
            break;
        case CS_MAIN_MENU:
            script_abort();
            beep_mute(false);
            g_session.disconnect_code = 0;
            c.dual_sessions = 0;
            // A value of 2 skips the menu, unless the user left the last connect attempt;
            // connect_exit holds until connect_state clears it.
            if (g_console.always_connect == 2 && !g_console.connect_exit) c.state = CS_CONNECT;
            else c.state = main_menu();
            break;
        case CS_CONNECT:
            connect_state();
            break;
        case CS_SESSION:
            system_pump();
            service_poll();
            keyb_process();
            scan_process();
            script_step();
            break;
        case CS_ECHO_TEST:
            system_pump();
            echo_test_run();
            service_poll();
            break;
        case CS_MONITOR_START:
            c.state = host_monitor_start() == 0 ? CS_MONITOR : CS_MAIN_MENU;
            host_monitor_screen();
            break;
        case CS_MONITOR:
            system_pump();
            service_poll();
            host_monitor_keys();
            break;
        case CS_EXIT:
            host_monitor_stop();
            c.state = CS_END;
            break;
        case CS_AFTER_DISCONNECT:
            after_disconnect_state();
            break;
        case CS_SWITCH_SESSION:
            request_disconnect(DISC_SWITCH);
            break;
        case CS_ACQUIRE:
            c.state = host_acquire_start() == 0 ? CS_CONNECT : CS_MAIN_MENU;
            break;
        default:
            log_error("err: unknown client state=%d\n", c.state.load());
            c.state = CS_END;
            break;
        }
    }
    // An end request breaks out with some other state still set, so both ways out leave CS_END.
    c.state = CS_END;
    return 0;
}

