/*
 * Wraps the two texts in a new shared object and returns whatever the keyed collection answers for
 * it.
 */
#include "admin/devices/propvalues.h"

namespace qv::admin {

std::shared_ptr<clsPropValue> colPropValues::Add(const QString& valueData, const QString& valueDescription,
                                                 const QString& key)
{
    auto v = std::make_shared<clsPropValue>();
    v->valueData = valueData;
    v->valueDescription = valueDescription;
    return addItem(std::move(v), key);
}

} // namespace qv::admin
