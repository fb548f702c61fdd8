// Key reports and mnemonics to the host: the keyboard makes them, the session sends them
// through its cipher.
#pragma once
#include <string>

// Sends a key report, scrambled at cipher level 1: the status of net_queue.
int send_key_report(std::string report);
// Sends mnemonic number (text: the "[key=xxxxxx]" form for 76) to the host: 0, or 1 when
// nothing was sent.
int send_mnemonic(int number, const char* text);
