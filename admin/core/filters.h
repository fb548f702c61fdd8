#pragma once
// Connection filters of an administrator user: each limits the user's rights to the sessions of
// one device group ("G") or one address range ("I"). Kept keyed by type + filter text.

#include "admin/core/keyedcollection.h"

#include <QString>

namespace qv::admin {

class clsFilter {
public:
    QString filterType;    // "G" device group, "I" address range
    QString filterFilter;  // the group's description, or low and high address joined by "-"
    QString filterFlags;   // 200-character rights string of "Y" and "N"
};

class colFilters : public KeyedCollection<clsFilter> {
public:
    // Adds a filter keyed by type + filter text; a filter already present fails the add (nullptr).
    std::shared_ptr<clsFilter> Add(const QString& filterType, const QString& filterFilter,
                                   const QString& filterFlags)
    {
        auto f = std::make_shared<clsFilter>();
        f->filterType = filterType;
        f->filterFilter = filterFilter;
        f->filterFlags = filterFlags;
        return addItem(std::move(f), filterType + filterFilter);
    }
};

} // namespace qv::admin
