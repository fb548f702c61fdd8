// A fresh temporary program folder as the current directory, with the client's logs reset.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "clientstate.h"
#include "client.h"
#include "config.h"
#include "inifile.h"
#include "log.h"

// Gives a test an empty folder and known log, settings and client state. These are shared by the
// whole process, as is the current directory, so tests on this fixture cannot run side by side in
// one process.
class RuntimeDir : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        char tmpl[] = "/tmp/kvrrt_XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::filesystem::current_path(dir_);
        log_close();
        devconfig_close(false);
        log_reset_naming();
        log_set_off(false);
        log_set_backup(false);
        log_set_session_logs(false);
        log_set_debug_mask(0);
        log_set_limit(1 << 20);
        client_state_reset();
        g_cmdline = CommandLine{};
        // The buffer belongs to this object, so TearDown has to detach it before the object is
        // destroyed.
        ini_set_buffer(buffer_);
    }
    void TearDown() override {
        log_close();
        devconfig_close(false);
        log_reset_naming();
        ini_set_buffer(nullptr);
        // Leave the folder before it is removed.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    static void write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    // A missing file reads as an empty string, just like an empty one; use exists to tell them
    // apart.
    static std::string read(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

    std::filesystem::path old_;
    std::string dir_;
    char buffer_[INI_BUFFER_SIZE];
};
