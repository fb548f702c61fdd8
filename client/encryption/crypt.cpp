/*
 * Keeps one session's cipher level, key and generator, and scrambles or enciphers messages in
 * place with them. session_key_make seeds the generator and draws the key from it, and the salts
 * of later messages continue the same stream. The level has to be set first, since at level 0 the
 * seed is taken but no key is drawn. Calls from outside take lock_, which does not nest, so the
 * private helpers rely on their callers holding it.
 */
#include "crypt.h"

#include <cstdio>
#include <cstring>

using Guard = std::lock_guard<std::mutex>;

PayloadCipher::PayloadCipher() {
    // The callback reads log_ at each call, so a logger set later also receives bf_'s messages. It
    // runs with lock_ held, so a logger must not call back into this object.
    bf_.set_logger([this](const char* text) { log(text); });
}

void PayloadCipher::set_logger(std::function<void(const char*)> log) {
    Guard g(lock_);
    log_ = std::move(log);
}

void PayloadCipher::log(const char* text) {
    if (log_) log_(text);
}

void PayloadCipher::set_level(int level) {
    Guard g(lock_);
    level_ = level >= 0 && level <= 2 ? level : 0;
}

int PayloadCipher::level() const {
    Guard g(lock_);
    return level_;
}

// The key goes with the level: a session's level-1 key must not read the next session's text.
void PayloadCipher::reset() {
    Guard g(lock_);
    level_ = 0;
    // bf_ keeps its old key schedule; clearing this flag is what stops encrypt and decrypt from
    // using it.
    key_present_ = false;
    std::memset(key_, 0, sizeof key_);
    key_len_ = 0;
}

bool PayloadCipher::key_present() const {
    Guard g(lock_);
    return key_present_;
}

std::size_t PayloadCipher::key_length() const {
    Guard g(lock_);
    return key_len_;
}

void PayloadCipher::session_key_make(uint32_t seed, std::size_t length) {
    Guard g(lock_);
    gen_.seed(seed);
    if (level_ == 0) return;
    key_len_ = length < CIPHER_KEY_MAX ? length : CIPHER_KEY_MAX;
    for (std::size_t i = 0; i < key_len_; ++i) key_[i] = gen_.draw();
    // Level 1 works from key_ and key_len_ alone, so the flag is raised only for level 2.
    if (level_ == 2 && bf_.set_key(key_, key_len_)) key_present_ = true;
}

void PayloadCipher::set_shared_key(const uint8_t* text, std::size_t length) {
    Guard g(lock_);
    if (level_ != 2 || !key_present_) return;
    // Only the Blowfish key changes here: key_ stays the session key and goes on supplying the
    // IVs.
    bf_.set_key(text, length);
}

bool PayloadCipher::encrypt(uint8_t* buffer, std::size_t* length, std::size_t capacity) {
    Guard g(lock_);
    if (level_ != 2 || !key_present_) return true;
    const std::size_t len = *length;
    // Padding is 1 to 8 bytes, never 0: 5 bytes of text take 3 and become 9 with the salt, 16 take
    // 8 and become 25.
    const std::size_t pad = Blowfish::kBlock - len % Blowfish::kBlock;
    if (len > CIPHER_PLAIN_MAX || len + pad + 1 > capacity) {
        char text[64];
        std::snprintf(text, sizeof text, "RSA err: payload too long for level 2, len=%zu", len);
        log(text);
        return false;
    }
    const uint8_t s = gen_.draw();
    uint8_t iv[Blowfish::kBlock];
    for (std::size_t i = 0; i < Blowfish::kBlock; ++i) iv[i] = static_cast<uint8_t>(key_[i % key_len_] ^ s);
    // The text moves up before the salt is stored, or the salt would overwrite its first byte.
    std::memmove(buffer + 1, buffer, len);
    std::memset(buffer + 1 + len, static_cast<int>(pad), pad);
    buffer[0] = s;
    if (bf_.encrypt(Blowfish::CBC, iv, buffer + 1, len + pad) != 0) return false;
    *length = len + pad + 1;
    return true;
}

bool PayloadCipher::decrypt(uint8_t* buffer, std::size_t* length) {
    Guard g(lock_);
    if (level_ != 2 || !key_present_) return true;
    const std::size_t len = *length;
    if (len < 1 || (len - 1) % Blowfish::kBlock != 0 || len == 1) {
        char text[48];
        std::snprintf(text, sizeof text, "RSA blowfish block-size=%d", static_cast<int>(len) - 1);
        log(text);
        return false;
    }
    const uint8_t s = buffer[0];
    uint8_t iv[Blowfish::kBlock];
    for (std::size_t i = 0; i < Blowfish::kBlock; ++i) iv[i] = static_cast<uint8_t>(key_[i % key_len_] ^ s);
    if (bf_.decrypt(Blowfish::CBC, iv, buffer + 1, len - 1) != 0) return false;
    // The text starts at index 1, so plain is both the count of deciphered bytes and the index of
    // the last one.
    std::size_t plain = len - 1;
    const uint8_t p = buffer[plain];
    // Strips at most p trailing bytes and stops early at the first that is not p.
    for (uint8_t i = 0; i < p && plain > 0 && buffer[plain] == p; ++i) --plain;
    std::memmove(buffer, buffer + 1, plain);
    buffer[plain] = 0;
    *length = plain;
    return true;
}

void PayloadCipher::scramble_host_text(uint8_t* text, std::size_t length, uint32_t k) {
    Guard g(lock_);
    if (level_ != 1 || key_len_ == 0 || length == 0) return;
    const uint8_t km = static_cast<uint8_t>(k % 255);
    if (length == 1) {
        text[0] = static_cast<uint8_t>(text[0] ^ key_[k % key_len_] ^ km);
        return;
    }
    // With k = 300 and a 16-byte key, km is 45 and j starts at 12, so the fifth byte is XORed with
    // 49 and key_[0].
    std::size_t j = k % key_len_;
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<uint8_t>(text[i] ^ static_cast<uint8_t>(km + i) ^ key_[j]);
        if (++j == key_len_) j = 0;
    }
}

// Callers check that key_len_ is not 0 before they get to this modulo.
uint8_t PayloadCipher::key_byte_for(uint8_t salt) const { return key_[salt % key_len_]; }

void PayloadCipher::scramble_key_report(uint8_t* report, std::size_t length) {
    Guard g(lock_);
    const uint8_t s = gen_.draw();
    if (level_ == 1 && key_len_ > 0 && length > 8)
        for (std::size_t i = 3; i <= 8; ++i) report[i] ^= key_byte_for(s);
    if (length > 10) report[10] = s;
}

void PayloadCipher::scramble_barcode(uint8_t* buffer, std::size_t length, std::size_t count, std::size_t start) {
    Guard g(lock_);
    const uint8_t s = gen_.draw();
    if (level_ == 1 && key_len_ > 0)
        for (std::size_t i = start; i < start + count && i < length; ++i) buffer[i] ^= key_byte_for(s);
    if (start + count + 1 < length) buffer[start + count + 1] = s;
}

void PayloadCipher::unscramble_key_report(uint8_t* report, std::size_t length) const {
    Guard g(lock_);
    if (level_ != 1 || key_len_ == 0 || length <= 10) return;
    for (std::size_t i = 3; i <= 8; ++i) report[i] ^= key_byte_for(report[10]);
}

void PayloadCipher::unscramble_barcode(uint8_t* buffer, std::size_t length, std::size_t count, std::size_t start) const {
    Guard g(lock_);
    if (level_ != 1 || key_len_ == 0 || start + count + 1 >= length) return;
    const uint8_t s = buffer[start + count + 1];
    for (std::size_t i = start; i < start + count; ++i) buffer[i] ^= key_byte_for(s);
}
