/*
 * Runs the client on a pseudo-terminal and plays the terminal itself, turning the bytes it writes
 * into a grid of cells. drain reads the output into pending_, feed applies each complete sequence
 * to cells_, and changed rows are copied to seen_, which wait_screen searches. Output is read only
 * inside the wait functions, so screen() shows the state at the last wait. The grid is built by
 * the first drain after start, so a wait has to come between start and screen().
 */
#include "kvrclient.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

// mkdtemp fills in the X's of tmpl in place. The program is copied into the new folder so that it
// runs from there, beside its own settings and log.
KvrClient::KvrClient() {
    char tmpl[] = "/tmp/kvre2e_XXXXXX";
    dir_ = mkdtemp(tmpl);
    fs::copy_file(fs::path(QV_BIN_DIR) / "kvrwin32", fs::path(dir_) / "kvrwin32");
}

KvrClient::~KvrClient() {
    // waitpid gives 0 only while the child still runs; a child that has already ended is reaped by
    // this same call. After wait_exit pid_ is -1, so a number the system may have given to another
    // process is left alone.
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    // Setting the variable to any value, even an empty one, keeps the folder for inspection.
    if (!std::getenv("QV_KEEP_CLIENT_DIR")) fs::remove_all(dir_);
}

void KvrClient::write_file(const std::string& name, const std::string& text) const {
    std::ofstream(fs::path(dir_) / name, std::ios::binary) << text;
}

// A file that does not exist reads as an empty string, so waiting on the log can begin before the
// client has created it.
std::string KvrClient::read_file(const std::string& name) const {
    std::ifstream f(fs::path(dir_) / name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void KvrClient::start(const std::vector<std::string>& args, int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    // An empty grid tells feed to build a new one in the size just set.
    cells_.clear();
    struct winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
        setenv("TERM", "xterm", 1);
        std::vector<char*> argv;
        const std::string exe = dir_ + "/kvrwin32";
        argv.push_back(const_cast<char*>("kvrwin32"));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The child leaves with _exit, so that it neither runs the test program's exit handlers
        // nor flushes its copied buffers. wait_exit reports 126 for a failed chdir and 127 for a
        // failed execv.
        if (chdir(dir_.c_str()) != 0) _exit(126);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
}

void KvrClient::keys(const std::string& bytes) {
    // An escape sequence goes as the terminal sends it, in one piece; typed text one key at a
    // time, as a person types it.
    if (bytes.size() > 1 && bytes[0] == '\x1b') {
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return;
    }
    for (char c : bytes) {
        if (::write(master_, &c, 1) != 1) return;
        // A lone Escape gets the longer pause, so that the next key is less likely to be taken for
        // the rest of an escape sequence.
        std::this_thread::sleep_for(std::chrono::milliseconds(c == '\x1b' ? 60 : 15));
    }
}

void KvrClient::drain(int ms) {
    pollfd p{master_, POLLIN, 0};
    while (master_ >= 0 && poll(&p, 1, ms) > 0) {
        char buf[8192];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) break;
        pending_.append(buf, static_cast<std::size_t>(n));
        // Only the first poll waits; later rounds take what is already there. Once the child has
        // closed its side, read fails and the loop ends.
        ms = 0;
    }
    feed();
    // Catches rows that changed while the cursor stayed on them.
    note_all();
}

std::string KvrClient::row_text(int r) const {
    std::string t;
    for (const std::string& c : cells_[static_cast<std::size_t>(r)]) t += c;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

std::string KvrClient::screen() const {
    std::string s;
    for (int r = 0; r < rows_; ++r) s += row_text(r) + "\n";
    return s;
}

// Appends a row to seen_ if it changed since it was last noted. A row caught half painted is added
// again later: "App" and then "Apple" leave both lines. The line end keeps a search from matching
// across two rows.
void KvrClient::note_row(int r) {
    if (r < 0 || r >= rows_ || !dirty_[static_cast<std::size_t>(r)]) return;
    dirty_[static_cast<std::size_t>(r)] = false;
    seen_ += row_text(r) + "\n";
}

void KvrClient::note_all() {
    for (int r = 0; r < rows_; ++r) note_row(r);
}

void KvrClient::put(const std::string& cell) {
    // The wrap waits for the next character: after column 79 of 80 is written col_ is 80 and the
    // row stays. A character in the bottom right cell therefore does not scroll the screen by
    // itself.
    if (col_ >= cols_) {
        col_ = 0;
        line_feed();
    }
    cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_)] = cell;
    dirty_[static_cast<std::size_t>(row_)] = true;
    ++col_;
}

// Moves rows top to bottom, both included, up for positive lines and down for negative. They are
// noted first, since the rows pushed out are lost from the grid.
void KvrClient::scroll(int top, int bottom, int lines) {
    for (int r = top; r <= bottom; ++r) note_row(r);
    auto blank = std::vector<std::string>(static_cast<std::size_t>(cols_), " ");
    for (int i = 0; i < std::abs(lines); ++i) {
        if (lines > 0) {
            cells_.erase(cells_.begin() + top);
            // The erase has shortened the grid by one, so inserting at bottom puts the blank row
            // exactly there and returns the rows below to their places.
            cells_.insert(cells_.begin() + bottom, blank);
        } else {
            cells_.erase(cells_.begin() + bottom);
            cells_.insert(cells_.begin() + top, blank);
        }
    }
    for (int r = top; r <= bottom; ++r) dirty_[static_cast<std::size_t>(r)] = true;
}

// Keeps the column, as "\n" alone does. Only the bottom row of the scroll region scrolls; below
// the region the cursor stops at the last row.
void KvrClient::line_feed() {
    note_row(row_);
    if (row_ == bottom_) scroll(top_, bottom_, 1);
    else if (row_ < rows_ - 1) ++row_;
}

void KvrClient::csi(char final, const std::string& params) {
    std::vector<int> n;
    const bool priv = !params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '=');
    std::size_t i = priv ? 1 : 0;
    // "5;10" gives 5 and 10. An empty string still gives one 0, because the loop runs once at i
    // equal to the size.
    while (i <= params.size()) {
        std::size_t j = params.find(';', i);
        if (j == std::string::npos) j = params.size();
        n.push_back(std::atoi(params.substr(i, j - i).c_str()));
        i = j + 1;
    }
    // A missing or zero parameter takes the default, so a bare "H" goes to row 0, column 0, and
    // "5;10H" to row 4, column 9.
    auto arg = [&](std::size_t k, int def) { return k < n.size() && n[k] != 0 ? n[k] : def; };
    auto clamp = [&] {
        row_ = std::max(0, std::min(row_, rows_ - 1));
        col_ = std::max(0, std::min(col_, cols_ - 1));
    };
    auto erase = [&](int r, int from, int to) {
        // Noted before it is blanked, so text shown only briefly still reaches seen_.
        note_row(r);
        for (int c = from; c <= to && c < cols_; ++c) cells_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = " ";
        dirty_[static_cast<std::size_t>(r)] = true;
    };
    if (priv) return;
    const int old_row = row_;
    switch (final) {
    case 'H': case 'f': row_ = arg(0, 1) - 1; col_ = arg(1, 1) - 1; clamp(); break;
    case 'A': row_ -= arg(0, 1); clamp(); break;
    case 'B': case 'e': row_ += arg(0, 1); clamp(); break;
    case 'C': case 'a': col_ += arg(0, 1); clamp(); break;
    case 'D': col_ -= arg(0, 1); clamp(); break;
    case 'E': row_ += arg(0, 1); col_ = 0; clamp(); break;
    case 'F': row_ -= arg(0, 1); col_ = 0; clamp(); break;
    case 'G': case '`': col_ = arg(0, 1) - 1; clamp(); break;
    case 'd': row_ = arg(0, 1) - 1; clamp(); break;
    case 'K': {
        const int mode = n.empty() ? 0 : n[0];
        erase(row_, mode == 0 ? col_ : 0, mode == 1 ? col_ : cols_ - 1);
        break;
    }
    case 'J': {
        const int mode = n.empty() ? 0 : n[0];
        if (mode == 0) {
            erase(row_, col_, cols_ - 1);
            for (int r = row_ + 1; r < rows_; ++r) erase(r, 0, cols_ - 1);
        } else if (mode == 1) {
            for (int r = 0; r < row_; ++r) erase(r, 0, cols_ - 1);
            erase(row_, 0, col_);
        } else {
            for (int r = 0; r < rows_; ++r) erase(r, 0, cols_ - 1);
        }
        break;
    }
    case 'X': erase(row_, col_, col_ + arg(0, 1) - 1); break;
    case 'b': {
        // Copied, because put overwrites cells while the character is being repeated.
        const std::string last = col_ > 0 ? cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_ - 1)] : " ";
        for (int k = 0; k < arg(0, 1); ++k) put(last);
        break;
    }
    case '@': case 'P': {
        auto& line = cells_[static_cast<std::size_t>(row_)];
        note_row(row_);
        for (int k = 0; k < arg(0, 1); ++k) {
            if (final == '@') {
                // One cell enters and one leaves each time, so the row keeps its cols_ cells.
                line.insert(line.begin() + col_, " ");
                line.pop_back();
            } else {
                line.erase(line.begin() + col_);
                line.push_back(" ");
            }
        }
        dirty_[static_cast<std::size_t>(row_)] = true;
        break;
    }
    // Inserting or deleting lines scrolls only from the cursor's row to the region's bottom, and
    // does nothing with the cursor outside the region.
    case 'L': if (row_ >= top_ && row_ <= bottom_) scroll(row_, bottom_, -arg(0, 1)); break;
    case 'M': if (row_ >= top_ && row_ <= bottom_) scroll(row_, bottom_, arg(0, 1)); break;
    case 'S': scroll(top_, bottom_, arg(0, 1)); break;
    case 'T': scroll(top_, bottom_, -arg(0, 1)); break;
    case 'r':
        top_ = arg(0, 1) - 1;
        bottom_ = arg(1, rows_) - 1;
        row_ = col_ = 0;
        break;
    case 's': saved_row_ = row_; saved_col_ = col_; break;
    case 'u': row_ = saved_row_; col_ = saved_col_; break;
    default: break;     // colours and modes do not change the text
    }
    // A row the cursor leaves is recorded now, before later output in the same batch can overwrite
    // it.
    if (row_ != old_row) note_row(old_row);
}

void KvrClient::feed() {
    if (cells_.empty()) {
        cells_.assign(static_cast<std::size_t>(rows_), std::vector<std::string>(static_cast<std::size_t>(cols_), " "));
        dirty_.assign(static_cast<std::size_t>(rows_), false);
        bottom_ = rows_ - 1;
    }
    std::size_t i = 0;
    while (i < pending_.size()) {
        const unsigned char c = static_cast<unsigned char>(pending_[i]);
        if (c == 0x1b) {
            // Here and below, a sequence cut off by the end of the data stops the loop and stays
            // in pending_ until the next drain brings the rest.
            if (i + 1 >= pending_.size()) break;
            const char k = pending_[i + 1];
            if (k == '[') {
                std::size_t end = i + 2;
                while (end < pending_.size() && !(pending_[end] >= 0x40 && pending_[end] <= 0x7E)) ++end;
                if (end >= pending_.size()) break;
                csi(pending_[end], pending_.substr(i + 2, end - i - 2));
                i = end + 1;
            } else if (k == ']' || k == 'P') {
                // Strings such as window titles are skipped whole, up to BEL or Escape, and never
                // reach the grid.
                std::size_t end = pending_.find_first_of(std::string("\a\x1b", 2), i + 2);
                if (end == std::string::npos) break;
                i = pending_[end] == '\a' ? end + 1 : end + 2;
            } else if (k == '(' || k == ')' || k == '#') {
                if (i + 2 >= pending_.size()) break;
                i += 3;
            } else {
                if (k == '7') { saved_row_ = row_; saved_col_ = col_; }
                if (k == '8') { note_row(row_); row_ = saved_row_; col_ = saved_col_; }
                if (k == 'D') line_feed();
                if (k == 'E') { col_ = 0; line_feed(); }
                if (k == 'M') {
                    note_row(row_);
                    // Moving up from the region's top row scrolls the region down instead.
                    if (row_ == top_) scroll(top_, bottom_, -1);
                    else if (row_ > 0) --row_;
                }
                i += 2;
            }
            continue;
        }
        if (c == '\r') col_ = 0;
        else if (c == '\n') line_feed();
        else if (c == '\b') { if (col_ > 0) --col_; }
        else if (c == '\t') col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8);
        else if (c >= 0x20) {
            // One cell per character, UTF-8 kept whole.
            std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            // A character split between two reads waits for its remaining bytes, so a cell never
            // gets half of one.
            if (i + len > pending_.size()) break;
            put(pending_.substr(i, len));
            i += len;
            continue;
        }
        // Control bytes not handled above, such as BEL, are dropped here.
        ++i;
    }
    pending_.erase(0, i);
}

// Looks at least once, even with ms 0. Control bytes never enter a cell, so a text containing one
// cannot match, and the call then just runs the terminal for ms.
bool KvrClient::wait_screen(const std::string& text, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        drain(20);
        if (seen_.find(text) != std::string::npos) return true;
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool KvrClient::wait_log_count(const std::string& text, int times, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        // Reading the terminal here keeps the client from blocking on a full output buffer while
        // its log is awaited.
        drain(20);
        const std::string l = log();
        int n = 0;
        for (auto at = l.find(text); at != std::string::npos && n < times; at = l.find(text, at + 1)) ++n;
        if (n >= times) return true;
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

int KvrClient::wait_exit(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // Takes the client's last output, so its final screen can still be checked.
            drain(0);
            // An end by signal gives 128 plus its number, for example 139 for signal 11.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        drain(20);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
}
