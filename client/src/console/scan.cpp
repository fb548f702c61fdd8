/*
 * Turns barcode records from the scanner mailbox into "AD" reports and posts them to the host.
 * Each scan_process() call pumps the keys and takes at most one record, so it has to be called
 * repeatedly to empty the mailbox. barcode_record() builds the same 12-byte header that
 * scan_process() takes apart.
 */
#include "scan.h"

#include <cstdio>
#include <cstring>

#include "event.h"
#include "keyb.h"
#include "log.h"
#include "net.h"

std::string barcode_report(uint32_t type, uint32_t flag, uint32_t length, const std::string& data) {
    // Type 0x41, flag 1, length 5 and data "12345" give "AD~41~1~05~12345~".
    char head[48];
    std::snprintf(head, sizeof head, "AD~%02X~%1u~%02u~", type, flag, length);
    return head + data + "~";
}

std::string barcode_record(uint32_t type, uint32_t flag, const std::string& data) {
    std::string rec(12, '\0');
    const uint32_t len = static_cast<uint32_t>(data.size());
    std::memcpy(&rec[0], &type, 4);
    std::memcpy(&rec[4], &flag, 4);
    std::memcpy(&rec[8], &len, 4);
    return rec + data;
}

void scan_process() {
    key_pump();
    Mailbox* mbx = scanner_mailbox();
    if (!mbx) return;
    MbxMessage* msg = nullptr;
    int32_t len = 0;
    const int rc = Mbx_Get_Msg(MBX_TAKE, mbx, &msg, &len);
    if (rc != 0) {
        log_err_at(rc, "Mbx_Get_Msg()\n");
        return;
    }
    if (!msg) return;
    // A record too short for its header is released without a report.
    if (len >= 12) {
        uint32_t type, flag, length;
        std::memcpy(&type, msg->data, 4);
        std::memcpy(&flag, msg->data + 4, 4);
        std::memcpy(&length, msg->data + 8, 4);
        // The data is what the record holds, whatever its length field says.
        const std::string data(reinterpret_cast<const char*>(msg->data) + 12, static_cast<std::size_t>(len - 12));
        // The data ends at the first zero byte, while the reported length stays the one in the
        // header.
        const std::string report = barcode_report(type, flag, length, data.substr(0, strnlen(data.c_str(), data.size())));
        net_post(report.data(), report.size());
    }
    mbx_release(msg);
}
