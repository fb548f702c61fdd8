#pragma once
// Selection values of a setting or host property: the text stored and the label shown, in
// insertion order under optional keys (case-insensitive).

#include "admin/core/keyedcollection.h"

#include <QString>

#include <memory>

namespace qv::admin {

class clsPropValue {
public:
    QString valueData;          // the value stored
    QString valueDescription;   // the label shown
};

class colPropValues : public KeyedCollection<clsPropValue> {
public:
    // A key already present fails (nullptr); readers ignore it, so the first of two keys wins.
    std::shared_ptr<clsPropValue> Add(const QString& valueData, const QString& valueDescription, const QString& key);
};

} // namespace qv::admin
