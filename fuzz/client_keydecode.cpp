// The key decoder on any terminal input: the keys decoded do not depend on how the bytes fall
// into reads, nothing stays pending after a flush, and every key gives a well-formed report.
#include "check.h"

#include "keyb.h"

namespace {

std::vector<ConsoleKeyEvent> decode(std::string_view bytes, uint8_t split) {
    KeyDecoder d;
    std::vector<ConsoleKeyEvent> out;
    uint32_t x = split;
    for (std::size_t at = 0; at < bytes.size();) {
        x = x * 1103515245u + 12345u;
        const std::size_t n = split == 0 ? bytes.size() : std::min<std::size_t>(1 + (x >> 16) % 8, bytes.size() - at);
        d.feed(reinterpret_cast<const uint8_t*>(bytes.data() + at), n, out);
        at += n;
    }
    d.flush(out);
    FUZZ_CHECK(!d.pending());
    return out;
}

bool same(const ConsoleKeyEvent& a, const ConsoleKeyEvent& b) {
    return a.key_down == b.key_down && a.repeat == b.repeat && a.vk == b.vk && a.scan == b.scan &&
           a.ch == b.ch && a.ctrl_state == b.ctrl_state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t split = in.byte();
    const std::string_view bytes = in.rest();

    const std::vector<ConsoleKeyEvent> whole = decode(bytes, 0);
    const std::vector<ConsoleKeyEvent> pieces = decode(bytes, split | 1);
    FUZZ_CHECK(whole.size() == pieces.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        FUZZ_CHECK(same(whole[i], pieces[i]));
        FUZZ_CHECK(key_report(key_from_event(whole[i])).size() == 12);
    }
    return 0;
}
