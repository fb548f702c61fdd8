// The run step: the loop over the client state. Connecting, the session, the echo test and the
// host monitor join with the network layer; until then a connect goes back to the main menu.
#include <cstdio>

#include "client.h"
#include "clientstate.h"
#include "console.h"
#include "device.h"
#include "event.h"
#include "log.h"
#include "menus.h"
#include "net.h"

int client_run() {
    ClientState& c = g_client;
    c.state = CS_START;
    while (c.state != CS_END) {
        // A closed terminal or a termination request ends the run; the stop step follows.
        if (client_end_requested()) break;
        switch (c.state.load()) {
            case CS_START:
                log_printf("perf_mode=%d\n", 1);
                c.state = CS_MAIN_MENU;
                break;
            case CS_MAIN_MENU:
                beep_mute(false);
                c.disconnect_code = 0;
                c.dual_sessions = 0;
                if (c.always_connect == 2 && !c.connect_exit) c.state = CS_CONNECT;
                else c.state = main_menu();
                break;
            case CS_CONNECT:
                c.connect_exit = 0;
                if (c.host_addr == 0) {
                    address_warning();
                    if (c.host_addr == 0) {
                        c.state = CS_MAIN_MENU;
                        break;
                    }
                }
                // Without the network layer the connect fails at once; the menu comes back
                // as after the connect-exit key, so always_connect 2 does not spin.
                c.connect_exit = 1;
                c.state = CS_MAIN_MENU;
                break;
            case CS_EXIT:
                c.state = CS_END;
                break;
            default:
                log_error("err: unknown client state=%d\n", c.state.load());
                c.state = CS_END;
                break;
        }
    }
    c.state = CS_END;
    return 0;
}
