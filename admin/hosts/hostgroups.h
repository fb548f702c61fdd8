#pragma once
// The rules of the host-group view and the host group dialog that need no window: the check a
// group passes before it is saved, the rows of the host list, reordering its entries, and the
// client-setting search the same dialog offers to the setting dialogs.

#include "admin/hostmodel/hostmodel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace qv::admin {

// The group names the host-group view lists now ("Default" first, then the named groups as the
// file holds them); the group check compares against them.
extern QStringList hostGroupNames;

// A group the dialog may not save: its message (exclamation icon), title, and whether the focus
// goes to the name box.
struct HostGroupFault {
    QString message;
    QString title;
    bool focusName = true;
};

// The check of a group before it is saved. name: the name box as typed (compared trimmed, so
// "   " is empty and " Default " reserved); nameEnabled: false for the Default group itself;
// hostRows: rows of the host list. nameIsNew is set when the name matches no other group.
std::optional<HostGroupFault> HostGroups_Check(const QString& name, bool nameEnabled, const QString& openedName,
                                               const QStringList& groupNames, int hostRows, bool& nameIsNew);

// One row of the host list.
struct HostRow {
    QString key;      // "HOST-" + name
    QString text;     // name
    QStringList cells;   // address, port, emulation, size
};
// Entry kinds with neither a port nor a size (the list leaves those columns empty).
bool Hosts_HasNoPortOrSize(const QString& emulation);
// The rows of hosts in hostIndex order: for i = 1 to Count the entry whose index is i.
QList<HostRow> Hosts_Rows(const colHosts& hosts);
// Every entry found by a row key gets its 1-based position as hostIndex.
void Hosts_Renumber(colHosts& hosts, const QStringList& rowKeys);

// Reordering: the row keys after moving the row at 1-based position from so that it ends just
// before the row that was at position to (a drop onto that row). from == to, or a position
// outside 1..n, leaves the order unchanged.
QStringList Hosts_DropOrder(QStringList rowKeys, int from, int to);
// The row selected after such a drop: to - 1 when from < to, else to.
int Hosts_DropSelection(int from, int to);

// A client-setting definition the setting dialogs hand to the search.
struct SettingDef {
    qint16 id = 0;
    QString name;          // normally group + " - " + setting name
    QString description;
};
struct SettingHit {
    QString key;           // "SETTING-" + id
    QString group;
    QString setting;
    QString description;
};
// Definitions whose setting name or description holds the term (upper-case, trimmed); names
// without a hyphen are never listed; forProfiles leaves out id 999. Sorted by setting name, then
// (stably) by group.
QList<SettingHit> Hosts_SearchSettings(const QList<SettingDef>& defs, const QString& term, bool forProfiles);

// The entry of a list of host-group names that stands for a device group's stored group name:
// the first equal one (exact), "Device Management Only" for "[DMONLY]", else the last "Default",
// else 0.
int Hosts_GroupListIndex(const QStringList& entries, const QString& hostGroup);

} // namespace qv::admin
