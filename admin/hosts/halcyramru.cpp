/*
 * Keeps three in-memory name lists in step with numbered keys in three INI sections. Loading and
 * changing go through two shared helpers, each handed a descriptor that ties a list to its section
 * and key prefix. A change edits the list in memory first and then rewrites its whole section.
 */
#include "admin/hosts/halcyramru.h"

#include "admin/core/startup.h"
#include "platform/ini/profile.h"

namespace qv::admin {

QStringList mruCompanies;
QStringList mruSystems;
QStringList mruEvents;

namespace {

constexpr int kStored = 100;

// The pointer refers to one of the global lists, so the helpers change the very list other code
// reads.
struct MruList {
    QStringList* list;
    const char* section;
    const char* prefix;
};

const MruList kCompanies{&mruCompanies, "HALCYRA_COMPANIES", "companies"};
const MruList kSystems{&mruSystems, "HALCYRA_SYSTEMS", "systems"};
const MruList kEvents{&mruEvents, "HALCYRA_EVENTS", "events"};

void load(const MruList& m)
{
    m.list->clear();
    for (int n = 1; n <= kStored; ++n) {
        const QString value = ini::getString(iniPath(), QString::fromLatin1(m.section),
                                             QString::fromLatin1(m.prefix) + QString::number(n), QString(), 100);
        if (value.isEmpty())
            break;
        if (!m.list->contains(value, Qt::CaseInsensitive))
            m.list->append(value);
    }
}

void add(const MruList& m, const QString& name, bool removeOnly)
{
    const QString wanted = name.trimmed();
    // Removing before prepending moves a repeated name to the front instead of listing it twice.
    // Trimming serves the comparison only; the name is stored as passed.
    m.list->removeIf([&](const QString& e) { return e.trimmed().compare(wanted, Qt::CaseInsensitive) == 0; });
    if (!removeOnly)
        m.list->prepend(name);
    const QString section = QString::fromLatin1(m.section);
    // Clears the keys of a longer earlier list. After shrinking from five names to four, the old
    // fifth key would otherwise be loaded again.
    ini::deleteSection(iniPath(), section);
    for (int i = 0; i < m.list->size() && i < kStored; ++i)
        ini::writeString(iniPath(), section, QString::fromLatin1(m.prefix) + QString::number(i + 1), m.list->at(i));
}

} // namespace

void mHalcyraApi_mruLoad()
{
    load(kCompanies);
    load(kSystems);
    load(kEvents);
}

void mHalcyraApi_mruAddCompany(const QString& name, bool removeOnly)
{
    add(kCompanies, name, removeOnly);
}

void mHalcyraApi_mruAddSystem(const QString& name, bool removeOnly)
{
    add(kSystems, name, removeOnly);
}

void mHalcyraApi_mruAddEvent(const QString& name, bool removeOnly)
{
    add(kEvents, name, removeOnly);
}

} // namespace qv::admin
