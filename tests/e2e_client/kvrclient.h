// The console client as a child process in a pseudo-terminal, in a folder of its own (its INI
// files and log stay there): keys go in, the screen's text and the log come back.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

class KvrClient {
public:
    KvrClient();
    ~KvrClient();
    KvrClient(const KvrClient&) = delete;
    KvrClient& operator=(const KvrClient&) = delete;

    const std::string& dir() const { return dir_; }
    pid_t pid() const { return pid_; }
    void write_file(const std::string& name, const std::string& text) const;
    std::string read_file(const std::string& name) const;
    std::string log() const { return read_file("quorvant.log"); }

    void start(const std::vector<std::string>& args, int rows = 25, int cols = 80);
    void keys(const std::string& bytes);
    // The terminal's rows now, one line each.
    std::string screen() const;
    // Waits until a row of the terminal has shown the text since the start or since
    // forget_screen (rows are taken as they change, so a text seen only briefly counts).
    bool wait_screen(const std::string& text, int ms = 8000);
    bool wait_log(const std::string& text, int ms = 8000) { return wait_log_count(text, 1, ms); }
    // Waits until the log holds the text at least times times.
    bool wait_log_count(const std::string& text, int times, int ms = 8000);
    // The exit code, or -1 when the program did not end in time (it is then killed).
    int wait_exit(int ms = 8000);
    void forget_screen() { seen_.clear(); }

private:
    void drain(int ms);
    // A small terminal: the escape sequences a curses program sends to an xterm, applied to
    // a grid of cells.
    void feed();
    void csi(char final, const std::string& params);
    void put(const std::string& cell);
    void line_feed();
    void scroll(int top, int bottom, int lines);
    void note_row(int r);
    void note_all();
    std::string row_text(int r) const;

    std::string dir_;
    pid_t pid_ = -1;
    int master_ = -1;
    std::string pending_;
    int rows_ = 25, cols_ = 80;
    std::vector<std::vector<std::string>> cells_;
    std::vector<bool> dirty_;
    int row_ = 0, col_ = 0, saved_row_ = 0, saved_col_ = 0, top_ = 0, bottom_ = 24;
    std::string seen_;
};

