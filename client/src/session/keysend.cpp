// Key reports and mnemonics to the host.
#include "keysend.h"

#include "crypt.h"
#include "keyb.h"
#include "net.h"
#include "netglue.h"

// The report is taken by value because the scrambling changes its bytes in place.
int send_key_report(std::string report) {
    PayloadCipher& cipher = client_cipher();
    if (cipher.level() == 1) cipher.scramble_key_report(reinterpret_cast<uint8_t*>(report.data()), report.size());
    return net_post(report.data(), report.size());
}

int send_mnemonic(int number, const char* text) {
    std::string report;
    if (!mnemonic_report(number, text, report)) return 1;
    // Only reports that begin with "AC~" take the scrambling path. The send status is dropped in
    // both branches.
    if (report.rfind("AC~", 0) == 0) send_key_report(report);
    else net_post(report.data(), report.size());
    return 0;
}
