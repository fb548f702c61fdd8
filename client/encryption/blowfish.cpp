/*
 * Runs Blowfish in place over whole 8-byte blocks. set_key expands a key into ctx_, which encrypt
 * and decrypt then share. Both go through check first, so a refused call changes neither buffer
 * nor iv. A successful set_key has to come before either, because check looks only at mode and
 * length.
 */
#include "blowfish.h"

#include <nettle/cbc.h>

#include <cstdio>
#include <cstring>

namespace {

// nettle's CBC routines take the block cipher as a function with a void context, so these two
// wrappers restore its type.
void ecb_encrypt(const void* ctx, std::size_t length, uint8_t* dst, const uint8_t* src) {
    blowfish_encrypt(static_cast<const blowfish_ctx*>(ctx), length, dst, src);
}
void ecb_decrypt(const void* ctx, std::size_t length, uint8_t* dst, const uint8_t* src) {
    blowfish_decrypt(static_cast<const blowfish_ctx*>(ctx), length, dst, src);
}

}  // namespace

void Blowfish::log(const char* text) {
    if (log_) log_(text);
}

bool Blowfish::set_key(const uint8_t* key, std::size_t length) {
    if (length == 0 || !key) {
        log("RSA err: incorrect key length");
        return false;
    }
    if (length > kMaxKey) length = kMaxKey;
    // The key schedule takes the key bytes cyclically, so a key shorter than the library's
    // smallest is the same key repeated to a length it takes: whole copies, at least 8 bytes.
    uint8_t expanded[kMaxKey];
    // A 3-byte key is copied at 0, 3 and 6 and ends with n = 9. A 7-byte key gives the longest
    // repeated result, 14 bytes, well inside expanded.
    std::size_t n = 0;
    while (n < BLOWFISH_MIN_KEY_SIZE) {
        std::memcpy(expanded + n, key, length);
        n += length;
    }
    // A weak key (two equal S-box entries) is still the published cipher; the peer uses it too.
    blowfish_set_key(&ctx_, n, expanded);
    keyed_ = true;
    return true;
}

bool Blowfish::check(Mode mode, std::size_t length) {
    if (mode != ECB && mode != CBC && mode != CFB) {
        char text[48];
        std::snprintf(text, sizeof text, "RSA err: invalid mode==%d", static_cast<int>(mode));
        log(text);
        return false;
    }
    if (length == 0 || length % kBlock != 0) {
        log("RSA err: incorrect buffer length");
        return false;
    }
    return true;
}

int Blowfish::encrypt(Mode mode, uint8_t* iv, uint8_t* buffer, std::size_t length) {
    if (!check(mode, length)) return -1;
    switch (mode) {
    case ECB: blowfish_encrypt(&ctx_, length, buffer, buffer); break;
    case CBC: cbc_encrypt(&ctx_, ecb_encrypt, kBlock, iv, length, buffer, buffer); break;
    case CFB:
        for (std::size_t at = 0; at < length; at += kBlock) {
            uint8_t pad[kBlock];
            blowfish_encrypt(&ctx_, kBlock, pad, iv);
            for (std::size_t i = 0; i < kBlock; ++i) buffer[at + i] ^= pad[i];
            // The ciphertext just made is the input for the next pad, so this copy has to follow
            // the XOR.
            std::memcpy(iv, buffer + at, kBlock);
        }
        break;
    }
    return 0;
}

int Blowfish::decrypt(Mode mode, uint8_t* iv, uint8_t* buffer, std::size_t length) {
    if (!check(mode, length)) return -1;
    switch (mode) {
    case ECB: blowfish_decrypt(&ctx_, length, buffer, buffer); break;
    case CBC: cbc_decrypt(&ctx_, ecb_decrypt, kBlock, iv, length, buffer, buffer); break;
    case CFB:
        for (std::size_t at = 0; at < length; at += kBlock) {
            uint8_t pad[kBlock];
            // CFB runs the cipher forwards in both directions, since only the pad passes through
            // it.
            blowfish_encrypt(&ctx_, kBlock, pad, iv);
            // The ciphertext must be saved as the next iv before the XOR overwrites it.
            std::memcpy(iv, buffer + at, kBlock);
            for (std::size_t i = 0; i < kBlock; ++i) buffer[at + i] ^= pad[i];
        }
        break;
    }
    return 0;
}
