// Writes a synthetic handler log of the given size: genlog <path> <MiB>
#include "bench/loganalysis/genlog.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <path> <MiB>\n", argv[0]);
        return 2;
    }
    // Turns MiB into bytes. Text that is not a number yields 0 and so an empty file.
    const std::size_t total = std::strtoull(argv[2], nullptr, 10) << 20;
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    qv::bench::HandlerLogGenerator gen;
    std::string chunk;
    std::size_t written = 0;
    while (written < total) {
        chunk.clear();
        // Working in pieces of at most 4 MiB keeps memory small. A piece may overshoot, since
        // fill() finishes its last event.
        gen.fill(chunk, std::min<std::size_t>(4 << 20, total - written));
        std::fwrite(chunk.data(), 1, chunk.size(), f);
        written += chunk.size();
    }
    std::fclose(f);
    return 0;
}
