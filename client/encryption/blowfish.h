// Blowfish (nettle's) with the buffer operations the payload cipher uses: ECB, CBC and CFB over
// whole 8-byte blocks, and the key rules of the client (1 to 56 bytes, longer keys cut).
#pragma once
#include <nettle/blowfish.h>

#include <cstddef>
#include <cstdint>
#include <functional>

class Blowfish {
public:
    enum Mode : int { ECB = 0, CBC = 1, CFB = 2 };
    static constexpr std::size_t kBlock = BLOWFISH_BLOCK_SIZE;
    static constexpr std::size_t kMaxKey = BLOWFISH_MAX_KEY_SIZE;

    // Where the failure texts go ("RSA err: ..."); nowhere by default.
    void set_logger(std::function<void(const char*)> log) { log_ = std::move(log); }

    // False for an empty key, which leaves the previous key in place.
    bool set_key(const uint8_t* key, std::size_t length);
    bool has_key() const { return keyed_; }

    // In place; length a nonzero multiple of 8, else refused. iv (8 bytes) is read and, for CBC
    // and CFB, left at the chaining value that follows the buffer. 0 or -1.
    int encrypt(Mode mode, uint8_t* iv, uint8_t* buffer, std::size_t length);
    int decrypt(Mode mode, uint8_t* iv, uint8_t* buffer, std::size_t length);

private:
    bool check(Mode mode, std::size_t length);
    void log(const char* text);
    blowfish_ctx ctx_{};
    bool keyed_ = false;
    std::function<void(const char*)> log_;
};
