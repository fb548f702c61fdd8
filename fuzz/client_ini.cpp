// The client's INI reader and writer on any quorvant.ini, session.ini and colors.ini: the whole
// configuration and the colour table load with the screen size in its bounds, reads respect the
// caller's buffer, a written value reads back, and a new key removed again reads its default.
#include "clientsupport.h"

#include <cstring>

#include "client.h"
#include "clientstate.h"
#include "config.h"
#include "device.h"
#include "inifile.h"
#include "settingsload.h"

namespace {

std::string read(int section, const char* key) {
    char out[256];
    ini_get_string(section, key, "default", out, sizeof out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterClientFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    for (const char* name : {"quorvant.ini", "session.ini", "colors.ini"}) fuzz::writeFile(name, in.rest());
    client_state_reset();
    g_cmdline = CommandLine{};

    config_load();
    FUZZ_CHECK(g_client.screen_rows + 1 >= SCREEN_ROWS_MIN && g_client.screen_rows + 1 <= SCREEN_ROWS_MAX);
    FUZZ_CHECK(g_client.screen_cols + 1 >= SCREEN_COLS_MIN && g_client.screen_cols + 1 <= SCREEN_COLS_MAX);
    load_colors();

    char small[4];
    const int n = ini_get_string(INI_QUORVANT_DEFAULTS, "host_ip", "0.0.0.0", small, sizeof small);
    FUZZ_CHECK(n >= 0 && n < int(sizeof small) && std::strlen(small) == std::size_t(n));

    const int section = 1 + mode % INI_SESSION_DEFAULTS;   // the sections of quorvant.ini and session.ini
    const char* key = (mode & 0x80) ? "host_port" : "fuzz_added";
    // Any line naming the key (an empty one hides later duplicates from reads) rules out the
    // check after the removal.
    const std::string text(in.rest());
    const bool existed = strcasestr(text.c_str(), key) != nullptr || text.size() != std::strlen(text.c_str());
    if (ini_write_value(section, key, "3006") != 0) return 0;
    FUZZ_CHECK(read(section, key) == "3006");
    if (!existed && ini_write_value(section, key, "") == 0) FUZZ_CHECK(read(section, key) == "default");
    return 0;
}
