/*
 * Holds the host-group rules as plain functions over names, row keys and collections. A group is
 * checked before it is saved. The host list is built from a collection, its keys are reordered
 * after a drop, and the new order is written back as host indexes through those same keys. A
 * separate search filters and sorts setting definitions.
 */
#include "admin/hosts/hostgroups.h"

#include <algorithm>

namespace qv::admin {

QStringList hostGroupNames;

namespace {

// Group names are compared in this form, so "Default", " default " and "DEFAULT" are one name.
QString folded(const QString& s)
{
    return s.trimmed().toLower();
}

const QString kInvalidGroup = QStringLiteral("Invalid Host Group");

} // namespace

std::optional<HostGroupFault> HostGroups_Check(const QString& name, bool nameEnabled, const QString& openedName,
                                               const QStringList& groupNames, int hostRows, bool& nameIsNew)
{
    nameIsNew = false;
    const QString wanted = folded(name);
    if (wanted.isEmpty())
        return HostGroupFault{QStringLiteral("You must enter a Host Group Name"), kInvalidGroup};
    if (wanted != QLatin1String("default")) {
        const QString opened = folded(openedName);
        for (const QString& row : groupNames) {
            const QString r = folded(row);
            // The group's own row is skipped by its opened name, so saving without a rename is not
            // reported as a duplicate.
            if (r != opened && r == wanted)
                return HostGroupFault{QStringLiteral("'") + name.trimmed() + QStringLiteral("' is an existing Host Group Name"),
                                      kInvalidGroup};
        }
        // Stays true even when the check for missing rows below returns a fault.
        nameIsNew = true;
    } else if (nameEnabled) {
        // With the name box disabled, "default" goes on to the row check and nameIsNew stays
        // false.
        return HostGroupFault{QStringLiteral("'Default' is a reserved Host Group Name"), kInvalidGroup};
    }
    if (hostRows == 0)
        return HostGroupFault{QStringLiteral("You must create at least one host entry in a host group"), kInvalidGroup,
                              false};
    return std::nullopt;
}

bool Hosts_HasNoPortOrSize(const QString& emulation)
{
    return emulation == QLatin1String("PGMCALL") || emulation == QLatin1String("BROWSER") ||
           emulation == QLatin1String("DMONLY") || emulation.startsWith(QLatin1String("SHARE"));
}

QList<HostRow> Hosts_Rows(const colHosts& hosts)
{
    QList<HostRow> rows;
    for (const auto& h : hosts.byIndex()) {
        const bool bare = Hosts_HasNoPortOrSize(h->hostEmulation);
        rows.append({QStringLiteral("HOST-") + h->hostname, h->hostname,
                     {h->hostAddress, bare ? QString() : h->hostPort, h->hostEmulation, bare ? QString() : h->hostSize}});
    }
    return rows;
}

void Hosts_Renumber(colHosts& hosts, const QStringList& rowKeys)
{
    for (int i = 0; i < rowKeys.size(); ++i) {
        // A key without an entry is skipped but still uses up its position.
        if (const auto h = hosts.Item(rowKeys.at(i)))
            h->hostIndex = qint16(i + 1);
    }
}

QStringList Hosts_DropOrder(QStringList rowKeys, int from, int to)
{
    const int n = int(rowKeys.size());
    if (from == to || from < 1 || from > n || to < 1 || to > n)
        return rowKeys;
    const QString moved = rowKeys.takeAt(from - 1);
    // Taking the row out moves the later ones up a place, hence the extra step when from < to.
    // With A B C D, 1 to 3 inserts at index 1 and gives B A C D; 4 to 2 also inserts at 1 and
    // gives A D B C.
    rowKeys.insert(from < to ? to - 2 : to - 1, moved);
    return rowKeys;
}

int Hosts_DropSelection(int from, int to)
{
    return from < to ? to - 1 : to;
}

QList<SettingHit> Hosts_SearchSettings(const QList<SettingDef>& defs, const QString& term, bool forProfiles)
{
    const QString wanted = term.trimmed().toUpper();
    QList<SettingHit> hits;
    if (wanted.isEmpty())
        return hits;
    for (const SettingDef& d : defs) {
        if (forProfiles && d.id == 999)
            continue;
        const int hyphen = int(d.name.indexOf(QLatin1Char('-')));
        if (hyphen < 0)
            continue;
        const QString group = d.name.left(hyphen).trimmed();
        // Drops the group and two more characters. "Display - Font size" has 19, so 19 - 7 - 2 =
        // 10 are kept, and trimming their leading space gives "Font size".
        const qsizetype tail = d.name.size() - group.size() - 2;
        const QString setting = tail > 0 ? d.name.right(tail).trimmed() : QString();
        if (setting.toUpper().contains(wanted) || d.description.toUpper().contains(wanted))
            hits.append({QStringLiteral("SETTING-") + QString::number(d.id), group, setting, d.description});
    }
    const auto byText = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    // The minor key is sorted first; the second stable pass then keeps the setting order within
    // each group.
    std::stable_sort(hits.begin(), hits.end(),
                     [&](const SettingHit& a, const SettingHit& b) { return byText(a.setting, b.setting); });
    std::stable_sort(hits.begin(), hits.end(),
                     [&](const SettingHit& a, const SettingHit& b) { return byText(a.group, b.group); });
    return hits;
}

int Hosts_GroupListIndex(const QStringList& entries, const QString& hostGroup)
{
    const int exact = int(entries.indexOf(hostGroup));
    if (exact >= 0)
        return exact;
    if (hostGroup == QLatin1String("[DMONLY]")) {
        const int dm = int(entries.indexOf(QStringLiteral("Device Management Only")));
        if (dm >= 0)
            return dm;
    }
    // An empty list gives 0 too, although it has no such entry.
    const int def = int(entries.lastIndexOf(QStringLiteral("Default")));
    return def >= 0 ? def : 0;
}

} // namespace qv::admin
