// Level-2 enciphering of the largest payload (1015 bytes: salt, padding, Blowfish CBC), next to
// nettle's bare Blowfish CBC over the same bytes padded to 1016: what the framing costs.
#include <benchmark/benchmark.h>
#include <nettle/blowfish.h>
#include <nettle/cbc.h>

#include <cstring>
#include <string>

#include "crypt.h"

namespace {

constexpr std::size_t kPlain = CIPHER_PLAIN_MAX;

void BM_Level2Encipher1015(benchmark::State& state) {
    PayloadCipher c;
    c.set_level(2);
    c.session_key_make(45296, 16);
    std::string plain(kPlain, 'x');
    for (std::size_t i = 0; i < kPlain; ++i) plain[i] = static_cast<char>(i * 13);
    uint8_t buf[1024];
    for (auto _ : state) {
        // encrypt works in place and gets the length through a pointer, so text and length are set
        // afresh for each pass; the copy is timed too.
        std::memcpy(buf, plain.data(), kPlain);
        std::size_t len = kPlain;
        c.encrypt(buf, &len, sizeof buf);
        benchmark::DoNotOptimize(buf);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlain));
}
BENCHMARK(BM_Level2Encipher1015);

void BM_Level2Decipher1015(benchmark::State& state) {
    PayloadCipher c;
    c.set_level(2);
    c.session_key_make(45296, 16);
    uint8_t sealed[1024];
    std::memset(sealed, 'y', kPlain);
    std::size_t sealed_len = kPlain;
    // Sealed once outside the timed loop; each pass then decrypts its own copy of the same bytes.
    c.encrypt(sealed, &sealed_len, sizeof sealed);
    uint8_t buf[1024];
    for (auto _ : state) {
        std::memcpy(buf, sealed, sealed_len);
        std::size_t len = sealed_len;
        c.decrypt(buf, &len);
        benchmark::DoNotOptimize(buf);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlain));
}
BENCHMARK(BM_Level2Decipher1015);

// cbc_encrypt expects a cipher function taking an untyped context, while blowfish_encrypt takes a
// typed one; this adapter converts the pointer.
void ecb(const void* ctx, std::size_t length, uint8_t* dst, const uint8_t* src) {
    blowfish_encrypt(static_cast<const blowfish_ctx*>(ctx), length, dst, src);
}

void BM_ReferenceNettleBlowfishCbc1016(benchmark::State& state) {
    blowfish_ctx ctx;
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    blowfish_set_key(&ctx, sizeof key, key);
    uint8_t buf[1016];
    for (std::size_t i = 0; i < sizeof buf; ++i) buf[i] = static_cast<uint8_t>(i * 13);
    for (auto _ : state) {
        // cbc_encrypt leaves the last cipher block in iv, so it is cleared for each pass to start
        // the chain anew.
        uint8_t iv[8] = {};
        cbc_encrypt(&ctx, ecb, 8, iv, sizeof buf, buf, buf);
        benchmark::DoNotOptimize(buf);
    }
    // Counts the payload's bytes, not the padded 1016, so that the rate compares directly with the
    // level-2 figures.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlain));
}
BENCHMARK(BM_ReferenceNettleBlowfishCbc1016);

}  // namespace

BENCHMARK_MAIN();
