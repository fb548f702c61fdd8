// Host menus against the stand-in server: framed and plain menus chosen with the keys, the
// results of short, long and overfull item lists, and a monitor that only draws the menu.
#include "fixture.h"

namespace {

std::string result_of(const std::string& reply) { return reply.size() > 9 ? reply.substr(9) : reply; }

TEST_F(ClientSession, HostMenusAnswerWithTheChoiceOrTheRefusal) {
    std::string eighty;
    for (int i = 1; i <= 80; ++i) eighty += (i > 1 ? "," : "") + std::to_string(i);
    const QString path = script(
        "menu frame Fruit~Apple,Banana,Cherry\n"
        "menu plain Vegetables~Kale,Leek\n"
        "21~01~02~10~12~40~0~04~Test\n"
        "22~01~03~003~A,B\n"
        "22~01~03~007~C,D,E,F\n"
        "24~01~\n"
        "21~01~00~00~24~79~0~04~Full\n"
        "22~01~80~" + QByteArray::number(int(eighty.size())).rightJustified(3, '0') + "~" + QByteArray(eighty.c_str()) + "\n"
        "22~01~01~001~X\n"
        "22~02~01~001~X\n"
        "24~01~\n");
    serve({QStringLiteral("--session-script"), path});
    kvr.start({});
    connect_from_menu(kvr, "Fruit");
    ASSERT_TRUE(kvr.wait_screen("Apple")) << kvr.screen();
    const std::string framed = kvr.screen();
    EXPECT_NE(framed.find("┌"), std::string::npos) << framed;
    EXPECT_NE(framed.find("-----"), std::string::npos) << "dashes under the title";
    kvr.keys("\x1b[B");
    kvr.keys("\r");
    ASSERT_TRUE(kvr.wait_screen("Vegetables")) << kvr.screen();
    EXPECT_EQ(kvr.screen().find("┌"), std::string::npos) << "the second menu has no frame";
    kvr.keys("\x1b");
    const auto shown = wait_replies(23, 2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(result_of(shown[0]), "~02~") << "Down, Enter: the second item";
    EXPECT_EQ(result_of(shown[1]), "~00~") << "Escape";
    const auto added = wait_replies(22, 7);
    ASSERT_EQ(added.size(), 7u);
    EXPECT_EQ(result_of(added[2]), "~-3~") << "three announced, two sent";
    EXPECT_EQ(result_of(added[3]), "~-4~") << "three announced, four sent";
    EXPECT_EQ(result_of(added[4]), "~00~") << "eighty items";
    EXPECT_EQ(result_of(added[5]), "~-2~") << "the 81st item";
    EXPECT_EQ(result_of(added[6]), "~-1~") << "menu 2";
    EXPECT_EQ(result_of(wait_replies(24, 3).back()), "~00~");
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
}

// The demo host's menu (choice 4): after a choice or Escape the host's own screen comes back
// with the outcome under it, and its field takes the next choice.
TEST_F(ClientSession, DemoHostComesBackToItsMenuAfterTheHostMenu) {
    serve({});
    kvr.start({});
    connect_from_menu(kvr);
    kvr.keys("4\r");
    ASSERT_TRUE(kvr.wait_screen("Bravo")) << kvr.screen();
    kvr.forget_screen();
    kvr.keys("\x1b[B");
    kvr.keys("\r");
    ASSERT_TRUE(kvr.wait_screen("Menu choice: 02")) << kvr.screen();
    EXPECT_TRUE(kvr.wait_screen("MAIN MENU")) << kvr.screen();
    EXPECT_TRUE(kvr.wait_screen("Sign on: ______")) << kvr.screen();
    EXPECT_EQ(kvr.screen().find("Bravo"), std::string::npos) << kvr.screen();

    kvr.keys("4\r");
    ASSERT_TRUE(kvr.wait_screen("Charlie")) << kvr.screen();
    kvr.forget_screen();
    kvr.keys("\x1b");
    ASSERT_TRUE(kvr.wait_screen("Menu left with Escape.")) << kvr.screen();
    EXPECT_TRUE(kvr.wait_screen("MAIN MENU")) << kvr.screen();
    EXPECT_EQ(kvr.screen().find("Charlie"), std::string::npos) << kvr.screen();

    // The field takes the next choice: no "Unknown choice:" from an empty field.
    kvr.keys("2\r");
    EXPECT_TRUE(kvr.wait_screen("Beep sent.")) << kvr.screen();
    EXPECT_EQ(kvr.screen().find("Unknown choice"), std::string::npos) << kvr.screen();
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
}

TEST_F(ClientSession, MonitorDrawsTheHostMenuWithoutWaitingForAChoice) {
    serve({});
    kvr.start({});
    connect_from_menu(kvr);
    KvrClient monitor;
    ini(monitor, "");
    monitor.start({"/m", "/sid:00001"});
    ASSERT_TRUE(monitor.wait_screen("QUORVANTIS SIMULATED HOST"));
    kvr.keys("4\r");
    ASSERT_TRUE(kvr.wait_screen("Bravo")) << kvr.screen();
    ASSERT_TRUE(monitor.wait_screen("Host menu")) << monitor.screen();
    EXPECT_TRUE(monitor.wait_screen("Alpha")) << "the monitor draws the items";
    kvr.keys("\x1b[B");
    kvr.keys("\x1b[B");
    kvr.keys("\r");
    // The host's answer to the choice reaches the monitor too: it did not stop at the menu.
    EXPECT_TRUE(kvr.wait_screen("Menu choice: 03")) << kvr.screen();
    EXPECT_TRUE(monitor.wait_screen("Menu choice: 03")) << monitor.screen();
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
    EXPECT_EQ(monitor.wait_exit(), 0);
}

}  // namespace
