// Helpers for the console tests: a scripted key source and text views of the page model.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <variant>

#include "client.h"
#include "clientstate.h"
#include "console.h"
#include "consolestate.h"
#include "keyb.h"

// Keys for the scripted source.
constexpr uint32_t kEsc = make_key(SC_ESC, 0x1B, 0);
constexpr uint32_t kEnter = make_key(SC_ENTER, 0x0D, 0);
constexpr uint32_t kBack = make_key(SC_BACKSPACE, 0x08, 0);
constexpr uint32_t kUp = make_key(SC_UP, 0, 0);
constexpr uint32_t kDown = make_key(SC_DOWN, 0, 0);

// A key for a typed character (scan code as the decoder gives it).
inline uint32_t typed(char c) {
    std::vector<ConsoleKeyEvent> evs;
    KeyDecoder d;
    const uint8_t b = static_cast<uint8_t>(c);
    d.feed(&b, 1, evs);
    return key_from_event(evs.at(0));
}

// Feeds keys one by one; a step may instead run a check of the screen at that moment. When the
// script runs out the console is "closed" (menu-abort), so every loop ends.
class KeyScript {
public:
    using Step = std::variant<uint32_t, std::function<void()>>;
    KeyScript& key(uint32_t k) { steps_.push_back(k); return *this; }
    KeyScript& text(const std::string& s) {
        for (char c : s) steps_.push_back(typed(c));
        return *this;
    }
    KeyScript& check(std::function<void()> f) { steps_.push_back(std::move(f)); return *this; }
    void install() {
        keyb_set_idle([] {});
        keyb_set_source([this](uint32_t& k) {
            while (!steps_.empty()) {
                Step s = steps_.front();
                steps_.pop_front();
                if (auto* f = std::get_if<std::function<void()>>(&s)) {
                    (*f)();
                    continue;
                }
                k = std::get<uint32_t>(s);
                return true;
            }
            exhausted_ = true;
            g_menu_abort = 1;
            return false;
        });
    }
    bool exhausted() const { return exhausted_; }
    std::size_t left() const { return steps_.size(); }

private:
    std::deque<Step> steps_;
    bool exhausted_ = false;
};

inline std::string row(int page, int r) { return console().page(page).row_string(r); }
// Cells col .. col + n - 1 of a row as UTF-8.
inline std::string cells(int page, int r, int col, int n) {
    std::string all;
    const Page& p = console().page(page);
    Page part;
    part.rows = 1;
    part.cols = n;
    for (int c = col; c < col + n; ++c) part.cells.push_back(p.at(r, c));
    return part.row_string(0);
}
inline std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}
inline std::string trow(int page, int r) { return trimmed(row(page, r)); }
// The whole page as text, for failure messages.
inline std::string dump(int page) {
    std::string s;
    for (int r = 0; r < console().rows(); ++r) s += row(page, r) + "\n";
    return s;
}

// A fresh 25 x 80 console and client record for each test.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        client_state_reset();
        console() = Console();
        console().alloc(25, 80);
        keyb_set_source(nullptr);
        keyb_set_idle([] {});
    }
    void TearDown() override {
        keyb_set_source(nullptr);
        keyb_set_idle(nullptr);
        g_menu_abort = 0;
    }
};
