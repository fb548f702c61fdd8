/*
 * Produces a reproducible handler log from a small pseudo-random generator. Each round of fill()
 * draws one event, which appends one or more time-stamped lines through line() or send(). The
 * random state and the running clock live in the object, so successive calls continue the same
 * log, and a caller can write it in pieces. Two generators with the same seed and the same
 * sequence of calls give the same text.
 */
#pragma once
// A synthetic session handler log with the mix of lines a busy session produces: trace lines the
// analysis skips, device input, screen updates with blank runs, cursor moves, indicator lines,
// menus, device commands, printer traffic and graphical messages.
#include <cstdint>
#include <cstdio>
#include <string>

namespace qv::bench {

class HandlerLogGenerator {
public:
    // The seed must not be 0: the shifts and XORs in next() would then return 0 forever.
    explicit HandlerLogGenerator(std::uint32_t seed = 12345) : state_(seed) {}

    // Appends whole lines to `out` until it holds at least `bytes` bytes.
    void fill(std::string& out, std::size_t bytes)
    {
        // Counts what `out` already holds, so a caller that reuses the string clears it first. The
        // last event is kept whole and may pass the requested size.
        while (out.size() < bytes)
            event(out);
    }

private:
    // A xorshift step: cheap, and good enough for test data. The order of the three shifts is part
    // of the sequence, so changing it changes every generated log.
    std::uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Gives 0 to n - 1; n must not be 0.
    unsigned pick(unsigned n) { return next() % n; }

    void stamp(std::string& out)
    {
        // Each stamped line comes 7 to 186 ms after the one before, so times keep rising.
        ms_ += 7 + pick(180);
        const std::uint64_t s = ms_ / 1000, ms = ms_ % 1000;
        char buf[40];
        // The date is fixed and the hour wraps at 24, so a log that runs past midnight returns to
        // 00 on the same day.
        std::snprintf(buf, sizeof buf, "2026-12-17 %02u:%02u:%02u.%03u - ", unsigned(s / 3600 % 24),
                      unsigned(s / 60 % 60), unsigned(s % 60), unsigned(ms));
        out += buf;
    }
    void line(std::string& out, const std::string& message)
    {
        stamp(out);
        out += message;
        out += "\r\n";
    }
    // Pads with zeros to at least `width` digits: num(5, 3) gives "005", while a longer number
    // keeps all its digits. The buffer allows widths up to 15.
    static std::string num(unsigned v, int width)
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%0*u", width, v);
        return buf;
    }
    std::string word()
    {
        static const char* const words[] = {"PALLET", "QTY", "ITEM", "LOCATION", "ORDER", "SHIP", "RECEIVE",
                                            "F3=Exit", "ENTER", "WAREHOUSE", "00042", "A-17-03", "OK"};
        return words[pick(sizeof words / sizeof *words)];
    }
    std::string screenData()
    {
        // Joins one to six words. About one word in three is followed by the byte FE and a count
        // byte from 1 to 20, a packed run of blanks; the others are followed by a plain space.
        std::string d;
        const unsigned parts = 1 + pick(6);
        for (unsigned i = 0; i < parts; ++i) {
            d += word();
            if (pick(3) == 0) {
                d += '\xFE';
                d += static_cast<char>(1 + pick(20));
            } else {
                d += ' ';
            }
        }
        return d;
    }
    // The byte count in the prefix is drawn at random and is unrelated to the length of `rest`.
    // The quote opened here is left for the caller to close.
    void send(std::string& out, const std::string& rest) { line(out, "SEND: (00" + num(40 + pick(500), 3) + " bytes) '" + rest); }

    void event(std::string& out)
    {
        // One draw out of 1000 chooses the event, and each bound is exclusive: 0 to 299 gives
        // trace lines (30%), 300 to 419 device input (12%), 420 to 699 screen updates (28%). A new
        // kind must take its share from a neighbouring range.
        const unsigned r = pick(1000);
        if (r < 300) {  // trace lines the analysis does not report
            static const char* const traces[] = {
                "kvr_SocketRead() read 64 bytes from device",
                "kvr_SendToDevice() sequence 004211 acknowledged",
                "kvr_HostRead() 5250 data stream record received, length 1024",
                "kvr_Timer() keep-alive checked, session idle 0 seconds",
                "kvr_ProcessDeviceInput() received data: 'AB~00000000~'",
            };
            // The argument of pick() must equal the number of entries in the array above.
            line(out, traces[pick(5)]);
        } else if (r < 420) {  // key presses and scans
            // A quarter of the inputs are scans. Their 11 digits plus the carriage return make 12
            // characters, the length given in the field before them.
            if (pick(4) == 0)
                line(out, "kvr_ProcessDeviceInput() received data: 'AD~0001~012~" + num(pick(100000000), 11) + "\r'");
            else
                line(out, "kvr_ProcessDeviceInput() received data: 'AC~00" + num(41 + pick(20), 2) + "0D~'");
        } else if (r < 700) {  // screen updates
            // The text is made first because its length goes into the field in front of it: "OK "
            // is sent with 0003.
            const std::string data = screenData();
            send(out, "14~" + num(pick(70), 2) + "~" + num(pick(24), 2) + "~" + num(unsigned(data.size()), 4) + "~" + data + "~'");
        } else if (r < 730) {
            const std::string data = screenData();
            send(out, "28~" + num(pick(70), 2) + "~" + num(pick(24), 2) + "~" + num(unsigned(data.size()), 4) + "~" + data +
                          "~" + num(pick(80), 2) + "~" + num(pick(24), 2) + "~1~'");
        } else if (r < 800) {
            send(out, "17~" + num(pick(80), 2) + "~" + num(pick(24), 2) + "~'");
        } else if (r < 870) {
            send(out, "54~" + std::to_string(pick(2)) + "000A01001" + num(pick(24), 2) + num(pick(80), 3) + "~'");
        } else if (r < 900) {
            send(out, "15~" + std::to_string(1 + pick(4)) + "~'");
        } else if (r < 920) {
            // A whole menu is sent as one event, title, two entries and end, and the device then
            // answers with entry 1 or 2.
            send(out, "21~01~03~0010~00001~09~MAIN MENU~'");
            send(out, "22~01~01~010~1. Receive~'");
            send(out, "22~01~02~007~2. Ship~'");
            send(out, "23~'");
            line(out, "kvr_ProcessServiceResponse() response from device: '23~0" + std::to_string(1 + pick(2)) + "~'");
        } else if (r < 940) {
            send(out, "25~" + num(1 + pick(38), 2) + "~'");
        } else if (r < 950) {
            send(out, "38~COM001~009600~8~N~1~0~030~2~'");
            // This message leaves its quote open. The next line is appended directly, without a
            // time stamp, to give the analysis a message that spans lines.
            send(out, "39~0040~LINE " + num(pick(1000), 4));
            out += "continued printer text\r\n";
            send(out, "40~'");
        } else if (r < 970) {
            send(out, "53~00502004Qty\xFE\x03" + word() + "~'");
        } else if (r < 985) {
            send(out, "59~1~00503012011122~Arial~Total~M1~|01002005010000Courier~Qty~X'");
        } else if (r < 995) {
            send(out, "12~'");
        } else {
            line(out, "Quorvantis Handler Starting Session 00012 for 10.0.0.15");
            line(out, "Quorvantis Version 15.2.0.139");
            line(out, "kvr_GetDeviceConfig() returns 'AB~0123456789~CK65-ANDRO~25~80~'");
            line(out, "*** Client Settings Processing Start ***");
            line(out, "Setting kbd_type = 3");
            line(out, "*** Client Settings Processing End ***");
        }
    }

    std::uint32_t state_;
    // Milliseconds since midnight, starting at 08:00. Only stamp() moves it on.
    std::uint64_t ms_ = 8ull * 3600 * 1000;
};

}  // namespace qv::bench
