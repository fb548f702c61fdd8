#pragma once
// Shared by the fuzz targets: a broken invariant stops the run like a crash, so the input is kept
// as a finding; the input is read a few bytes at a time; file readers get a scratch folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#define FUZZ_CHECK(cond)                                                                     \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)

namespace fuzz {

// The input taken from the front: option bytes first, the rest as the reader's data.
class Input {
public:
    Input(const uint8_t* data, std::size_t size) : p_(data), n_(size) {}
    // The next byte, 0 once the input is used up.
    uint8_t byte() {
        if (n_ == 0) return 0;
        --n_;
        return *p_++;
    }
    // A number in [lo, hi] from the next byte.
    int range(int lo, int hi) { return lo + byte() % (hi - lo + 1); }
    std::string_view rest() const { return {reinterpret_cast<const char*>(p_), n_}; }

private:
    const uint8_t* p_;
    std::size_t n_;
};

// A private folder under the temporary folder for the files a reader takes, removed at exit.
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path* dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qvfuzz_XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        auto* made = new std::filesystem::path(tmpl);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchDir(), ec);
        });
        return made;
    }();
    return *dir;
}

// The client reads its files from the current folder. Paths given to libFuzzer and the seed
// driver must then be absolute (scripts/fuzz and ctest give them so).
inline void enterScratchDir() { std::filesystem::current_path(scratchDir()); }

inline void writeFile(const std::string& name, std::string_view bytes) {
    std::ofstream(scratchDir() / name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::string& name) {
    std::ifstream f(scratchDir() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace fuzz
