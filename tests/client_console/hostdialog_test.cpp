// Dialogs the host opens (a host menu, an information box, the echo test) and a session that
// ends while they wait for the user.
#include <string>

#include "console_fixture.h"
#include "echotest.h"
#include "hostmenu.h"
#include "net.h"
#include "services.h"
#include "session.h"
#include "sessionstate.h"

namespace {

// The link supervision runs inside a dialog's wait (the system pump) and requests the
// disconnect there; the dialog then ends as Escape would, with its window closed, so that the
// state machine takes the client to its menu as if no dialog had been open.
TEST_F(ConsoleTest, HostDialogsEndWhenTheSessionEndsWhileTheyWait) {
    const struct {
        const char* what;
        int service;
        std::string request;
        int result;
    } cases[] = {
        {"host menu", 23, "SA~003~23~01~01~", 0},
        {"information box", 27, "SA~004~27~012~Hello there!", 0},
        {"echo test dialog (device command 5)", 25, "SA~005~25~5", 0},
    };
    constexpr int kGuard = 200;     // idle passes before the test closes the console itself
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_client.state = CS_SESSION;
        g_session.disconnect_code = 0;
        g_menu_abort = 0;
        select_page(0);
        clear_screen();
        write_at(0, 0, 9, "HOST PAGE", ATTR_NORMAL);
        host_menu() = HostMenu{};
        const std::string title = "Fruit", items = "Apple,Banana";
        ASSERT_EQ(host_menu_begin(2, 10, 12, 40, true, title.data(), title.size()), 1);
        ASSERT_EQ(host_menu_add(1, 2, items.data(), items.size()), 0);
        keyb_set_source([](uint32_t&) { return false; });      // the user presses nothing
        int idles = 0;
        bool dialog_seen = false;
        keyb_set_idle([&] {
            ++idles;
            if (idles == 3) {
                dialog_seen = trow(current_page(), 0) != "HOST PAGE" || current_page() != 0;
                request_disconnect(DISC_LINK_LOST);
            }
            if (idles == kGuard) g_menu_abort = 1;
        });
        const int result = service_dispatch(c.service, c.request.data(), c.request.size());
        EXPECT_TRUE(dialog_seen) << "the dialog was up while it waited";
        EXPECT_LT(idles, kGuard) << "the dialog waited on after its session had ended";
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(g_client.state.load(), CS_AFTER_DISCONNECT);
        EXPECT_EQ(g_session.disconnect_code, DISC_LINK_LOST);
        EXPECT_EQ(current_page(), 0) << "the dialog's window is closed";
    }
    // Between sessions nothing ends a dialog but a key or the closing console.
    g_client.state = CS_MAIN_MENU;
    g_menu_abort = 0;
    int idles = 0;
    keyb_set_idle([&] {
        if (++idles == 20) g_menu_abort = 1;
    });
    EXPECT_EQ(wait_key(), kEsc);
    EXPECT_EQ(idles, 20);
}

// An echo test that its session ends under (state 12 puts it away): its window closes and the
// next session sends with the send window it had before the test, not the test's.
TEST_F(ConsoleTest, EchoTestTheSessionEndsUnderIsPutAway) {
    net_set_window(16);
    echo_settings().txlimit = 8;
    select_page(0);
    g_client.state = CS_SESSION;
    echo_test_start();
    echo_test_run();
    ASSERT_EQ(current_page(), 4) << "the test's window is up";
    ASSERT_EQ(net_window(), 8);
    request_disconnect(DISC_LINK_LOST);
    echo_test_abandon();
    EXPECT_EQ(net_window(), 16);
    EXPECT_EQ(current_page(), 0);
    EXPECT_EQ(g_session.echo_state, ECHO_IDLE);
    echo_test_abandon();            // nothing more to put away
    EXPECT_EQ(current_page(), 0);
    EXPECT_EQ(net_window(), 16);
}

}  // namespace
