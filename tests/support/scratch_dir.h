// A fresh temporary folder as the current directory for as long as the object lives (a test
// fixture's member): the console client reads and writes its files in the current directory.
// Plain C++, for the client's tests too.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix) : old_(std::filesystem::current_path()) {
        std::string tmpl = "/tmp/" + prefix + "_XXXXXX";
        dir_ = mkdtemp(tmpl.data());
        std::filesystem::current_path(dir_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return dir_; }
    // A file of the folder (or any path) whole, empty when missing.
    static std::string read(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

private:
    std::filesystem::path old_;
    std::string dir_;
};
