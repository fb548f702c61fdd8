// The payload cipher on any payload at level 2: deciphering never gives more than it was given,
// always ends what it gives with a NUL, and logs every refusal; what is enciphered (up to the
// largest payload) deciphers to itself at the other end.
#include "check.h"

#include <cstring>
#include <string>

#include "crypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint32_t seed = static_cast<uint32_t>(in.byte()) << 16 | static_cast<uint32_t>(in.byte()) << 8 | in.byte();
    const uint8_t options = in.byte();
    const std::string_view rest = in.rest();
    int refusals = 0;
    PayloadCipher client, server;
    for (PayloadCipher* c : {&client, &server}) {
        c->set_logger([&](const char* text) {
            FUZZ_CHECK(std::strncmp(text, "RSA", 3) == 0);
            ++refusals;
        });
        c->set_level(2);
        c->session_key_make(seed, (options & 1) ? 16 : 8);
        if (options & 2) c->set_shared_key(reinterpret_cast<const uint8_t*>(rest.data()), rest.size() % 61);
    }
    refusals = 0;
    // As received: the bytes are the payload.
    std::string buf(rest);
    buf.push_back('\x7F');
    std::size_t len = rest.size();
    const bool taken = server.decrypt(reinterpret_cast<uint8_t*>(buf.data()), &len);
    if (taken) {
        FUZZ_CHECK(len + 1 <= rest.size() || rest.empty());
        FUZZ_CHECK(buf[len] == '\0');
    } else {
        FUZZ_CHECK(refusals == 1);
    }
    // As sent: enciphered, then deciphered at the other end.
    std::string plain(rest.substr(0, CIPHER_PLAIN_MAX));
    std::string wire = plain + std::string(16, '\0');
    std::size_t n = plain.size();
    FUZZ_CHECK(client.encrypt(reinterpret_cast<uint8_t*>(wire.data()), &n, wire.size()));
    FUZZ_CHECK(n == plain.size() + 8 - plain.size() % 8 + 1);
    FUZZ_CHECK(server.decrypt(reinterpret_cast<uint8_t*>(wire.data()), &n));
    FUZZ_CHECK(n == plain.size() && wire.compare(0, n, plain) == 0);
    return 0;
}
