// The session's payload cipher: level 0 (none), 1 (XOR scrambling of selected fields with the
// session key) or 2 (Blowfish CBC over every data payload), the session key drawn from a seed
// the server sends, the per-message salt, and the framing of a level-2 payload:
//   salt byte s | Blowfish-CBC(payload + p bytes of value p), IV = first 8 key bytes XOR s
// Both ends hold one of these; the client and the stand-in server share the generator below.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "blowfish.h"

// The key and salt generator: a multiplicative congruential generator (Park and Miller's
// minimal standard). Any seed, 0 included, gives a nonzero state, so no seed freezes it.
struct KeyGenerator {
    static constexpr uint32_t kMultiplier = 48271;
    static constexpr uint32_t kModulus = 2147483647;      // 2^31 - 1
    static constexpr uint32_t kInitial = 20240613;        // before any seed arrives
    uint32_t state = kInitial;
    void seed(uint32_t s) { state = s % (kModulus - 1) + 1; }
    uint8_t draw() {
        state = static_cast<uint32_t>(static_cast<uint64_t>(state) * kMultiplier % kModulus);
        return static_cast<uint8_t>(1 + state % 255);
    }
};

constexpr std::size_t CIPHER_KEY_MAX = 16;
// The largest plain payload that still fits 1024 bytes once enciphered at level 2.
constexpr std::size_t CIPHER_PLAIN_MAX = 1015;

class PayloadCipher {
public:
    PayloadCipher();
    void set_logger(std::function<void(const char*)> log);

    // The level of service 20 (3 or more counts as 0 there); a connect or disconnect resets it to
    // 0 with the key marked absent.
    void set_level(int level);
    int level() const;
    void reset();
    bool key_present() const;
    std::size_t key_length() const;

    // Service 18 (16 bytes) and 36 (8 bytes): seed = hours x 3600 + minutes x 60 + seconds.
    void session_key_make(uint32_t seed, std::size_t length);
    // Service 47: at level 2 with a key present the text becomes the Blowfish key.
    void set_shared_key(const uint8_t* text, std::size_t length);

    // Level 2 in place: buffer holds capacity bytes, of which *length are the payload. False
    // when refused (logged): a payload above CIPHER_PLAIN_MAX, or a ciphertext that is no whole
    // number of blocks. At other levels or without a key the buffer is left as it is (true).
    bool encrypt(uint8_t* buffer, std::size_t* length, std::size_t capacity);
    bool decrypt(uint8_t* buffer, std::size_t* length);

    // Level 1. Host text of services 14, 28 and 41 with the request key k (applying it twice
    // restores the text).
    void scramble_host_text(uint8_t* text, std::size_t length, uint32_t k);
    // A key report "AC~ssccmm~ ~": a salt at position 10 at every level; at level 1 the key
    // code (positions 3-8) XORed with a key byte the salt chooses.
    void scramble_key_report(uint8_t* report, std::size_t length);
    // A script's barcode report: count bytes from start XORed at level 1, the salt at
    // start + count + 1 at every level.
    void scramble_barcode(uint8_t* buffer, std::size_t length, std::size_t count, std::size_t start);
    // What the receiving end does with the two (the salt is in the report).
    void unscramble_key_report(uint8_t* report, std::size_t length) const;
    void unscramble_barcode(uint8_t* buffer, std::size_t length, std::size_t count, std::size_t start) const;

private:
    void log(const char* text);
    uint8_t key_byte_for(uint8_t salt) const;
    mutable std::mutex lock_;
    int level_ = 0;
    bool key_present_ = false;
    uint8_t key_[CIPHER_KEY_MAX] = {};
    std::size_t key_len_ = 0;
    KeyGenerator gen_;
    Blowfish bf_;
    std::function<void(const char*)> log_;
};
