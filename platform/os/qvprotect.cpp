// Reads a password from standard input and prints its protected form, the value an
// administrator puts into [SYSTEM] AutoPassword for the user who runs the administrator.

#include "platform/os/protect.h"

#include <QString>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

// Prompts and errors go to standard error and only the hex to standard output, so the result can
// be piped. Exit code 2 means wrong usage, 1 no input or no usable key, 0 success.
int main(int argc, char** argv)
{
    if (argc > 1) {
        std::fprintf(stderr,
                     "usage: %s < password\n"
                     "Reads one line (the password) from standard input and prints it protected for\n"
                     "the current user, for the AutoPassword key of QUORVANTISADMIN.INI.\n",
                     argv[0]);
        return 2;
    }
    const bool tty = ::isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        std::fprintf(stderr, "Password: ");
        std::fflush(stderr);
        if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    std::string line;
    // An empty line is accepted as an empty password; input that ends before any character is not.
    const bool got = bool(std::getline(std::cin, line)) || !line.empty();
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!got) {
        std::fprintf(stderr, "qvprotect: no password on standard input\n");
        return 1;
    }
    // getline drops the LF alone, so "secret" from a CRLF file would keep its CR and be sealed as
    // a different password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const QString hex = qv::os::protectText(QString::fromUtf8(line.data(), qsizetype(line.size())));
    std::fill(line.begin(), line.end(), '\0');
    // Even an empty password seals to 80 digits, so an empty result can only mean failure.
    if (hex.isEmpty()) {
        std::fprintf(stderr, "qvprotect: cannot read or create the key file %s\n",
                     qUtf8Printable(qv::os::protectKeyFile()));
        return 1;
    }
    std::printf("%s\n", qPrintable(hex));
    return 0;
}
