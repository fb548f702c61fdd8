#pragma once
// Emulation properties: the named properties a host entry may set for its emulation, with their
// display names, descriptions and allowed values, from hostprops.xml of the program folder (read
// only). A host stores its chosen properties as constant and value pairs.

#include "admin/core/keyedcollection.h"
#include "admin/devices/propvalues.h"

#include <QString>

#include <memory>

namespace qv::admin {

inline constexpr const char* kHostPropsFile = "hostprops.xml";
// The first value of a free-text property.
inline constexpr const char* kFreeTextValue = "%ALPHA%";

class clsHostProp {
public:
    colPropValues hostPropValues;   // data -> label, keyed by data, in file order
    QString hostPropDescription;
    QString hostPropConstant;
    QString hostPropName;
    bool isFreeText() const;
};

class colHostProps : public KeyedCollection<clsHostProp> {
public:
    // A key already present fails (nullptr).
    std::shared_ptr<clsHostProp> Add(const colPropValues& values, const QString& description, const QString& constant,
                                     const QString& name, const QString& key);
};

// The definitions of the emulation loaded last.
extern colHostProps hostPropDefs;

// What a load found. Only NoneForEmulation says that the emulation has no properties, so that a
// host's stored properties may be emptied; Unavailable (file missing, unreadable or faulty) must
// leave them alone.
enum class HostPropsLoad { Loaded, NoneForEmulation, Unavailable };

// Fills hostPropDefs for an emulation ("VT..." other than "VT-VELMORA" is looked up as "VT").
HostPropsLoad Hosts_LoadProperties(const QString& emulation);

// The display value of a stored pair; name and description from hostPropDefs (name = the constant
// and display = the value when no definition has the constant).
QString Hosts_GetPropertyData(const QString& constant, const QString& value, QString& name, QString& description);

// The root's date for the About box; "n/a" when the file or the attribute is missing.
QString Hosts_GetPropertiesFileDate();

} // namespace qv::admin
