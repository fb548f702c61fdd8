// The entry's part every layer shares.
#include "entry.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

CommandLine g_cmdline{};

[[noreturn]] void client_outcome(Outcome kind) { throw ClientOutcome{kind}; }

std::string program_path() {
    // Taken once: after a self-update has put a new program file in its place, the link of the
    // running image names a deleted file, while the program folder's file is the new one.
    static const std::string path = [] {
        char buf[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return std::string();
        buf[n] = '\0';
        return std::string(buf);
    }();
    return path;
}

std::string program_folder() {
    std::string p = program_path();
    size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : p.substr(0, slash);
}

namespace {
sigset_t g_old_mask;
bool g_mask_saved = false;
std::string g_fallback;
}  // namespace

void restore_signal_mask() {
    if (g_mask_saved) pthread_sigmask(SIG_SETMASK, &g_old_mask, nullptr);
}

void block_signals_keep_mask(const sigset_t& set) {
    g_mask_saved = pthread_sigmask(SIG_BLOCK, &set, &g_old_mask) == 0;
}

bool signal_mask_saved() { return g_mask_saved; }

void relaunch_set_fallback(const std::string& backup) { g_fallback = backup; }
const std::string& relaunch_fallback() { return g_fallback; }
