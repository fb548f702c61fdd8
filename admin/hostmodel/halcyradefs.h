#pragma once
// The web-service APIs a recognition screen can call, from halcyraapidefs.xml of the program
// folder (read only): each API's category, action and key parameter, its fixed parameters, the
// parameters the user must or may fill in (singly or in groups) and how each value is chosen.

#include "admin/core/keyedcollection.h"
#include "admin/hostmodel/hostmodel.h"

#include <QString>

#include <memory>

namespace qv::admin {

inline constexpr const char* kHalcyraDefsFile = "halcyraapidefs.xml";

// How one parameter's value is chosen: "single_selection", "multi_selection", "eventid",
// "user_extras", or free text for any other type.
class clsExtraValue {
public:
    QString valueType;
    QString valueOption;      // "screen_variable" offers the screen variables too
    QString valueSeparator;
    colValues valueValues;    // label (Name) -> data written (Value), keyed by label
};

class colExtraValues : public KeyedCollection<clsExtraValue> {
public:
    std::shared_ptr<clsExtraValue> Add(const clsExtraValue& values, const QString& key);
};

class clsExtra {
public:
    QString extraName;          // the name in the action string
    QString extraDescription;   // shown; the key in its list
    bool extraRequired = false;
    colExtraValues extraValues; // at most one entry: the `values` element
};

class colExtras : public KeyedCollection<clsExtra> {
public:
    std::shared_ptr<clsExtra> Add(const clsExtra& values, const QString& key);
};

class clsExtraGroup {
public:
    QString extraGroupDescription;
    QString extraGroupKeyExtra;   // name of the member that stands for the group
    colExtras extraGroupExtras;
};

class colExtraGroups : public KeyedCollection<clsExtraGroup> {
public:
    std::shared_ptr<clsExtraGroup> Add(const clsExtraGroup& values, const QString& key);
};

class clsHalcyraApi {
public:
    QString apiType;
    QString apiName;
    bool apiAllowUserExtras = false;
    QString apiDescription;       // the key
    QString apiAction;
    QString apiCategory;
    clsValue apiKeyExtra;
    colValues apiStaticExtras;
    colExtras apiRequiredExtras;
    colExtras apiOptionalExtras;
    colExtraGroups apiRequiredExtraGroups;   // the loader leaves it empty
    colExtraGroups apiOptionalExtraGroups;
};

class colHalcyraApis : public KeyedCollection<clsHalcyraApi> {
public:
    std::shared_ptr<clsHalcyraApi> Add(const clsHalcyraApi& values, const QString& key);
};

extern colHalcyraApis halcyraApiDefs;

// Replaces halcyraApiDefs by the file's APIs (of two with one description the first stays; so
// within every list). False only when the file is missing; one that does not parse is reported
// and leaves the collection empty.
bool HalcyraApiDefs_Load();
// The root's date, "n/a" when missing, unreadable or without one.
QString HalcyraApiDefs_GetFileDate();

// The first definition whose apiName equals name exactly, nullptr when none.
std::shared_ptr<clsHalcyraApi> mHalcyraApi_GetAPIDefinition(const QString& name);
// The member of a group whose extraName equals its extraGroupKeyExtra, nullptr when none.
std::shared_ptr<clsExtra> mHalcyraApi_GetExtraGroupKeyExtra(const clsExtraGroup& group);

} // namespace qv::admin
