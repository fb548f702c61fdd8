#pragma once
// The working values of the user and group editor and the rules its windows apply: the rows of
// a rights grid and the changes made through it, the connection filters of the edited user and
// their keys, and the user's origin-address origins. The windows (admin/admins/ui) show these rows
// and call these rules; nothing here touches a widget.

#include "admin/core/filters.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

// The values the opening command fills, the windows edit and Save sends.
struct UserEditState {
    QString editUserName;
    QString editUserType;
    QString editUserGroup;          // "*NONE" for no group
    bool editUserEnabled = true;
    QString editUserPasswordDate;
    QString editUserFlags;
    QString editUserDescription;
    QString editUserGroupFlags;     // the rights of the user's group (read only here)
    QStringList editOriginIPs;      // slot 0 always exists; a blank slot is a deleted address
    bool originIPsChanged = false;  // an address was added or deleted since the last full save
    colFilters editFilters;
    QString editFlags;              // the group or the filter being edited
    QStringList groupNames;         // from the last group fetch, same index
    QStringList groupFlagsList;
};
extern UserEditState userEdit;

// Stores the answer of a user-information request for another user (fields type, group,
// enabled, date, rights, -, description).
void UserAdmin_StoreEditUserInfo(UserEditState& s, const QString& userId, const QStringList& fields, int serverBuild);

// --- rights grids -----------------------------------------------------------------------------
enum class GridKind { User, Group, Filter };

struct GridRow {
    QString key;        // "ITEM" + right number
    QString category;
    QString name;
    QString setting;    // the flag as chosen: "*YES", "*NO" or "*GROUP" (user grid) / the only flag
    QString value;      // user grid: the right that results; empty elsewhere
};
// The rows shown for the grid kind. groupNone: the user's group choice reads "*NONE".
QList<GridRow> UserAdmin_SecFlags_Rows(GridKind kind, const UserEditState& s, bool groupNone);
// Writes value at the rights of the given row keys: editUserFlags for the user grid, editFlags
// otherwise.
void UserAdmin_SecFlags_Set(GridKind kind, UserEditState& s, const QStringList& keys, QChar value);
// The 200-character user string read back from the user grid's rows (key, setting); rights
// without a row come back as "G".
QString UserAdmin_SecFlags_CollectRows(const QList<GridRow>& rows);
// The value a double-click gives the selected rows, from the selected row's setting.
QChar UserAdmin_SecFlags_Toggle(GridKind kind, const QString& setting, bool groupNone);

// --- group choice -----------------------------------------------------------------------------
// Choosing group (or "*NONE") once the question was answered Yes.
void UserAdmin_ChooseGroup(UserEditState& s, const QString& group);
// The rights of a group from the last fetch; empty when the name is not there.
QString UserAdmin_GroupFlags(const UserEditState& s, const QString& group);

// --- connection filters -----------------------------------------------------------------------
struct FilterRow {
    QString key;        // "CONNECTION-" + type + filter
    QString text;       // "IP Range" or "Device Group"
    QString filter;
};
QList<FilterRow> UserAdmin_FilterRows(const colFilters& filters);
// The collection key of a filter row: "G" for "Device Group", else "I", then the filter text.
QString UserAdmin_FilterKey(const QString& rowText, const QString& filterText);

// What the filter window holds when OK checks it.
struct FilterEntry {
    bool byGroup = false;       // "by Device Group" chosen
    QString group;
    QString low;
    QString high;
};
// Checks the entry as OK does (messages through the prompt seam); on success low and high hold
// their cleaned forms. focus: "lbDeviceGroup", "tLowRange" or "tHighRange" on failure.
bool UserAdmin_Connections_Add(FilterEntry& entry, QString* focus = nullptr);
// Type, filter text and key of an accepted entry.
clsFilter UserAdmin_FilterFromEntry(const FilterEntry& entry, const QString& flags);
// An edited filter back into the set under its rebuilt key: last in order. A rebuilt key that
// another filter holds is refused with the collection's duplicate error box (titled
// "UserAdmin_Connections_Edit") and the old filter stays where it was.
bool UserAdmin_Filter_Replace(colFilters& filters, const QString& oldKey, const clsFilter& edited);
// Splits an address filter at its first "-"; one address alone goes into both.
void UserAdmin_SplitRange(const QString& filter, QString& low, QString& high);

// --- origin addresses -------------------------------------------------------------------------
// The addresses shown: the non-blank origins in order.
QStringList UserAdmin_OriginRows(const QStringList& origins);
// Adds a typed address (validated, cleaned; a duplicate refused with "This IP is already
// allowed."). True when a slot was appended.
bool UserAdmin_OriginAdd(QStringList& origins, const QString& typed);
// Blanks the first slot equal to address. True when one was blanked.
bool UserAdmin_OriginDelete(QStringList& origins, const QString& address);

} // namespace qv::admin
