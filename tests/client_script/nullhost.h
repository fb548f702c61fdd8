// A client that takes every outside effect of a compiled script and does nothing with it: for
// running programs where only the machine itself is measured or checked.
#pragma once
#include <string>

#include "ccx.h"

struct NullCcxHost : CcxHost {
    void error(const std::string&) override {}
    void write_text(int, int, const std::string&) override {}
    void write_number(int, int, int32_t) override {}
    void clear_screen() override {}
    void sleep_ticks(int32_t) override {}
    void key_report(const std::string&) override {}
    void barcode(const std::string&) override {}
    void reconnect() override {}
    void end_session() override {}
    void log(const std::string&) override {}
    void wait_text(const std::string&, int32_t) override {}
    void session_key() override {}
    void identity() override {}
    void restart() override {}
    bool connected() override { return true; }
    void mnemonic(const std::string&) override {}
    int32_t millis() override { return 0; }
    int32_t random() override { return 4; }
};
