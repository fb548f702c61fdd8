/*
 * Builds the key that identifies an original keyboard and fills the collection of pairs under such
 * keys. Add stores whatever key its caller passes, so callers have to take it from AltKeyboard_Key
 * for lookups and removal to work.
 */
#include "admin/devices/altkeyboards.h"

namespace qv::admin {

QString AltKeyboard_Key(const QString& fromDeviceType, const QString& fromEmulation)
{
    return QStringLiteral("ALT-") + fromDeviceType + QStringLiteral(" - ") + fromEmulation;
}

std::shared_ptr<clsAltKeyboard> colAltKeybrds::Add(const QString& fromDeviceType, const QString& fromEmulation,
                                                   const QString& toDeviceType, const QString& toEmulation,
                                                   const QString& key)
{
    auto pair = std::make_shared<clsAltKeyboard>();
    pair->fromDeviceType = fromDeviceType;
    pair->fromEmulation = fromEmulation;
    pair->toDeviceType = toDeviceType;
    pair->toEmulation = toEmulation;
    return addItem(std::move(pair), key);
}

colAltKeybrds colAltKeybrds::Clone() const
{
    colAltKeybrds copy;
    // New pair objects are created rather than the shared pointers copied, so editing a pair in
    // the copy leaves this collection unchanged.
    for (const auto& p : *this)
        copy.Add(p->fromDeviceType, p->fromEmulation, p->toDeviceType, p->toEmulation,
                 AltKeyboard_Key(p->fromDeviceType, p->fromEmulation));
    return copy;
}

} // namespace qv::admin
