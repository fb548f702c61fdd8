// Host screens: the runs of text with order bytes that the server sends, drawn on the active
// display page.
#pragma once
#include <cstddef>
#include <cstdint>

class Console;

// Order bytes inside a run.
enum : uint8_t {
    ORDER_ESC = 0x1B,       // "[7m" reverse, "[0m" normal; anything else drops the 0x1B
    ORDER_FIELD = 0xF9,     // f: field flags = f & 0x0F (8: input field)
    ORDER_WIDE = 0xFA,      // byte pairs up to 0xFC: one "U" per pair
    ORDER_COLOUR = 0xFB,    // c: attribute 0xFB00 + c
    ORDER_END = 0xFC,
    ORDER_DBCS = 0xFD,      // byte pairs up to 0xFC: "D", "B" per pair
    ORDER_FILL = 0xFE,      // n: n blanks (underscores in an input field)
};

// Draws the run at the cursor of con's active page; the cursor stays where the last write put it.
void paint_host_text(Console& con, const uint8_t* run, std::size_t length);
// The same on the client's console; first, while the console's text watch is armed (a script
// waits for a host text), a run that holds the watched text (read up to its first NUL) sets the
// watch's seen flag.
void paint_host_text(const uint8_t* run, std::size_t length);
