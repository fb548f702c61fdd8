// Barcode reports: records of the scanner mailbox sent to the host as "AD".
#pragma once
#include <cstdint>
#include <string>

// "AD~%02X~%1u~%02u~%s~": symbology type, flag, data length, data.
std::string barcode_report(uint32_t type, uint32_t flag, uint32_t length, const std::string& data);
// One pass: the key pump, then one record of the scanner mailbox to the host.
void scan_process();
// A barcode record as the scanner mailbox holds it (type, flag, length, then the data).
std::string barcode_record(uint32_t type, uint32_t flag, const std::string& data);
