// A full 25 x 80 host screen as the server sends it in one run: a reversed title, then every row
// in its own colour with an input field. The paint and the session benchmarks draw the same one.
#pragma once
#include <cstdio>
#include <string>

inline std::string host_screen(int variant) {
    std::string run;
    auto fill = [&](int n) {
        run += '\xFE';
        run += static_cast<char>(n);
    };
    const std::string title = variant ? "  STOCK TRANSFER     " : "  INVENTORY INQUIRY  ";
    run += "\x1b[7m" + title + "\x1b[0m";
    fill(80 - static_cast<int>(title.size()));
    for (int r = 1; r < 24; ++r) {
        char label[32];
        std::snprintf(label, sizeof label, "Line %02d qty %5d", r, r * 37 + variant);
        run += '\xFB';
        run += static_cast<char>((r * 17 + variant) & 0xFF);
        run += label;
        run += "\x1b[0m ";
        run += "\xF9\x08";
        fill(20);
        run += std::string("\xF9\x00", 2);
        fill(80 - 17 - 1 - 20);
    }
    run += "\x1b[7mF3=Exit  F12=Cancel\x1b[0m";
    fill(80 - 20);
    return run;
}
