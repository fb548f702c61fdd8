// config_load over a full quorvant.ini and session.ini, and a single key read and rewrite, each
// beside a plain read of the same file as the reference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "client.h"
#include "clientstate.h"
#include "config.h"
#include "inifile.h"
#include "log.h"
#include "settingsload.h"

namespace {

// Moves the whole process into a fresh temporary folder, because the ini names used here are
// relative and resolve against the current directory. The old path is read by a member
// initialiser, so it is taken before the constructor body changes directory.
struct Folder {
    std::filesystem::path old = std::filesystem::current_path();
    std::string dir;
    char buffer[INI_BUFFER_SIZE];
    Folder() {
        char tmpl[] = "/tmp/kvrbench_XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::current_path(dir);
        std::ofstream ini("quorvant.ini", std::ios::binary);
        ini << "[defaults]\r\n";
        for (int id = 1; id <= CFG_KEY_LAST; ++id) {
            const ConfigKey* k = config_key(id);
            if (k->section != 1) continue;
            // Hexadecimal keys are written in base 16, so a default of 255 becomes ff. std::dec
            // must follow, since the base sticks to the stream and would spoil the later decimal
            // values.
            if (k->type == CFG_TEXT) ini << k->key << "=" << (k->def_text ? k->def_text : "") << "\r\n";
            else if (k->hex) ini << k->key << "=" << std::hex << k->def_num << std::dec << "\r\n";
            else ini << k->key << "=" << k->def_num << "\r\n";
        }
        ini << "[echotest]\r\necho_size=1\r\necho_count=200\r\n";
        ini.close();
        std::ofstream("session.ini", std::ios::binary) << "[defaults]\r\nsession_id=12345\r\nsession_number=1\r\n";
        log_set_off(true);
        ini_set_buffer(buffer);
    }
    ~Folder() {
        // The buffer is a member of this object, so it is withdrawn before it dies. The old
        // directory is restored before the temporary one is deleted.
        ini_set_buffer(nullptr);
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

void BM_ConfigLoad(benchmark::State& state) {
    Folder f;
    for (auto _ : state) {
        // The reset runs inside the loop, so its cost is part of the figure.
        client_state_reset();
        benchmark::DoNotOptimize(config_load());
    }
}
BENCHMARK(BM_ConfigLoad);

void BM_IniGetOneKey(benchmark::State& state) {
    Folder f;
    for (auto _ : state) benchmark::DoNotOptimize(ini_get_int(1, "mac_allow_vmware", 0));
}
BENCHMARK(BM_IniGetOneKey);

void BM_IniWriteOneKey(benchmark::State& state) {
    Folder f;
    int v = 0;
    // The value runs from 4 to 13 and starts over, so each write differs from the last and the
    // number changes between one and two digits.
    for (auto _ : state) benchmark::DoNotOptimize(ini_write_int(1, "tx_limit", 4 + (v++ % 10)));
}
BENCHMARK(BM_IniWriteOneKey);

// Reference: reading the same file whole with stdio, no parsing.
void BM_ReferencePlainRead(benchmark::State& state) {
    Folder f;
    char buf[INI_BUFFER_SIZE];
    for (auto _ : state) {
        FILE* fp = fopen("quorvant.ini", "rb");
        size_t n = fread(buf, 1, sizeof buf, fp);
        fclose(fp);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReferencePlainRead);

}  // namespace

BENCHMARK_MAIN();
