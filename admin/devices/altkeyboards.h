#pragma once
// Alternate-keyboard pairs: devices whose keyboard is of one device type and emulation use the
// keyboard map of another. Kept per device group and per telnet host entry, at most one pair per
// original keyboard ("ALT-" + device type + " - " + emulation, case-insensitive).

#include "admin/core/keyedcollection.h"

#include <QString>

#include <memory>

namespace qv::admin {

class clsAltKeyboard {
public:
    QString fromDeviceType;
    QString fromEmulation;
    QString toDeviceType;
    QString toEmulation;

    bool operator==(const clsAltKeyboard&) const = default;
};

// "ALT-" + fromDeviceType + " - " + fromEmulation
QString AltKeyboard_Key(const QString& fromDeviceType, const QString& fromEmulation);

class colAltKeybrds : public KeyedCollection<clsAltKeyboard> {
public:
    // A key already present fails (nullptr); the caller reports it.
    std::shared_ptr<clsAltKeyboard> Add(const QString& fromDeviceType, const QString& fromEmulation,
                                        const QString& toDeviceType, const QString& toEmulation,
                                        const QString& key);
    // A copy of every pair in order, each under the key rule.
    colAltKeybrds Clone() const;
};

} // namespace qv::admin
