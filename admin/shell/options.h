#pragma once
// The administrator's options of [SYSTEM]: the transaction time-out, the Java console client and
// the local port range of the session monitor. The checks of the options dialog, without it.

#include <QString>

namespace qv::admin {

struct OptionsFields {
    QString timeout;
    QString portLow;
    QString portHigh;
};

struct OptionsVerdict {
    enum class Field { None, Timeout, PortLow, PortHigh };
    bool ok = true;
    QString text;              // the refusal shown, empty when ok
    QString title;
    Field focus = Field::None;
    bool zeroPorts = false;    // both port boxes become "0"
};

// Time-out 5 to 60 seconds, ports 0 to 65535 (each by its leading number), the low port not above
// the high one unless either is 0, which means no range.
OptionsVerdict Options_Check(const OptionsFields& fields);

// Copies the fields into the globals and [SYSTEM] of the INI file.
void Options_Store(const OptionsFields& fields, bool javaConsole);

} // namespace qv::admin
