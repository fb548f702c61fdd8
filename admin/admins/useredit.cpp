/*
 * Keeps the working values of the user and group editor and turns them into rows for rights,
 * filters and origin addresses, then takes the changes made on those rows back into the same
 * state. Rights are strings with one letter per right number: Y, N, or G for a right taken from
 * the user's group. Choosing a group copies its rights from the last group fetch, and the user
 * grid works out its results from both strings. Typed filters and addresses are checked and
 * cleaned before they enter their collections.
 */
#include "admin/admins/useredit.h"

#include "admin/core/addresses.h"
#include "admin/core/rights.h"
#include "admin/core/runerror.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

UserEditState userEdit;

namespace {

const QString kNone = QStringLiteral("*NONE");
const QString kYes = QStringLiteral("*YES");
const QString kNo = QStringLiteral("*NO");
const QString kGroup = QStringLiteral("*GROUP");

// A position outside the string gives a null QChar, which matches no flag letter, so the grids
// show such a right as *NO.
QChar flagAt(const QString& flags, int right)
{
    return right >= 0 && right < flags.size() ? flags.at(right) : QChar();
}

// "ITEM17" gives 17. A key with no number after the four-letter prefix, or one beyond the rights
// string, gives -1, and the callers skip it.
int rightOfKey(const QString& key)
{
    bool ok = false;
    const int n = key.mid(4).toInt(&ok);
    return ok && n >= 0 && n < kRightsStringLength ? n : -1;
}

void setFlag(QString& flags, int right, QChar value)
{
    // The indexed write below needs a string of full length. One of another length is replaced
    // first, so setting right 5 in an empty string gives N everywhere except at position 5.
    if (flags.size() != kRightsStringLength)
        flags = UserAdmin_CheckFlags(flags);
    flags[right] = value;
}

} // namespace

void UserAdmin_StoreEditUserInfo(UserEditState& s, const QString& userId, const QStringList& fields, int serverBuild)
{
    // value() yields an empty string for a missing field, so a short answer blanks the rest and
    // reads as not enabled. The group's rights, the filters and the origin addresses are not
    // touched here and keep what they held.
    s.editUserName = userId;
    s.editUserType = fields.value(0);
    s.editUserGroup = fields.value(1);
    s.editUserEnabled = fields.value(2) == QLatin1String("1");
    s.editUserPasswordDate = fields.value(3);
    s.editUserFlags = UserAdmin_CheckFlags(fields.value(4));
    if (serverBuild < 140)
        s.editUserDescription = QStringLiteral("n/a");
    else
        s.editUserDescription = fields.size() >= 7 ? fields.at(6) : QString();
}

QList<GridRow> UserAdmin_SecFlags_Rows(GridKind kind, const UserEditState& s, bool groupNone)
{
    if (RightsTable.isEmpty())
        UserAdmin_SecData_Load();
    const QString connection = QString::fromLatin1(kConnectionListCategory);
    QList<GridRow> rows;
    for (const RightsRow& r : RightsTable) {
        if (r.number.isEmpty())
            continue;
        const bool conn = r.category == connection;
        if (kind == GridKind::Filter && !conn)
            continue;
        // Each filter carries connection rights of its own, so the user grid drops that category
        // once one filter exists. CollectRows then returns G for those rights, as they have no
        // row.
        if (kind == GridKind::User && conn && s.editFilters.Count() > 0)
            continue;
        const int n = r.number.toInt();
        GridRow row{QStringLiteral("ITEM") + r.number, r.category, r.name, {}, {}};
        if (kind != GridKind::User) {
            row.setting = flagAt(s.editFlags, n) == QLatin1Char('Y') ? kYes : kNo;
        } else {
            // A flag G under a group whose own flag is Y shows setting *GROUP and value *YES.
            // Without a group there is nothing to inherit, so G reads *NO in both columns.
            const QChar u = flagAt(s.editUserFlags, n);
            if (u != QLatin1Char('G'))
                row.setting = u == QLatin1Char('Y') ? kYes : kNo;
            else
                row.setting = groupNone ? kNo : kGroup;
            if (groupNone || u != QLatin1Char('G'))
                row.value = row.setting;
            else
                row.value = flagAt(s.editUserGroupFlags, n) == QLatin1Char('Y') ? kYes : kNo;
        }
        rows << row;
    }
    return rows;
}

void UserAdmin_SecFlags_Set(GridKind kind, UserEditState& s, const QStringList& keys, QChar value)
{
    QString& target = kind == GridKind::User ? s.editUserFlags : s.editFlags;
    for (const QString& key : keys) {
        const int n = rightOfKey(key);
        if (n >= 0)
            setFlag(target, n, value);
    }
}

QString UserAdmin_SecFlags_CollectRows(const QList<GridRow>& rows)
{
    QString flags(kRightsStringLength, QLatin1Char('G'));
    for (const GridRow& r : rows) {
        const int n = rightOfKey(r.key);
        // The second character of the setting word is the flag itself: *YES gives Y, *NO gives N,
        // *GROUP gives G. A new setting word must keep to this; the size test protects at(1) from
        // an empty setting.
        if (n >= 0 && r.setting.size() >= 2)
            flags[n] = r.setting.at(1);
    }
    return flags;
}

QChar UserAdmin_SecFlags_Toggle(GridKind kind, const QString& setting, bool groupNone)
{
    // A user with a group goes round three values, *GROUP to Y, *YES to N, *NO to G. Elsewhere G
    // is not offered and the setting only flips between Y and N.
    if (kind == GridKind::User && !groupNone) {
        if (setting == kGroup)
            return QLatin1Char('Y');
        return setting == kYes ? QLatin1Char('N') : QLatin1Char('G');
    }
    return setting == kYes ? QLatin1Char('N') : QLatin1Char('Y');
}

QString UserAdmin_GroupFlags(const UserEditState& s, const QString& group)
{
    const qsizetype i = s.groupNames.indexOf(group);
    return i < 0 ? QString() : s.groupFlagsList.value(i);
}

void UserAdmin_ChooseGroup(UserEditState& s, const QString& group)
{
    if (group == kNone) {
        s.editUserGroup = kNone;
        // Without a group no right can stay inherited, so each G becomes N while the user's own Y
        // and N are kept.
        s.editUserFlags = UserAdmin_CheckFlags(s.editUserFlags).replace(QLatin1Char('G'), QLatin1Char('N'));
        return;
    }
    s.editUserGroup = group;
    // Joining a group starts again from all G, which discards the user's own Y and N choices. A
    // name not in the last fetch leaves the group rights empty, and the grid then shows every
    // inherited right as *NO.
    s.editUserFlags = QString(kRightsStringLength, QLatin1Char('G'));
    s.editUserGroupFlags = UserAdmin_GroupFlags(s, group);
}

QList<FilterRow> UserAdmin_FilterRows(const colFilters& filters)
{
    QList<FilterRow> rows;
    for (const auto& f : filters) {
        rows << FilterRow{QStringLiteral("CONNECTION-") + f->filterType + f->filterFilter,
                          f->filterType == QLatin1String("I") ? QStringLiteral("IP Range") : QStringLiteral("Device Group"),
                          f->filterFilter};
    }
    return rows;
}

QString UserAdmin_FilterKey(const QString& rowText, const QString& filterText)
{
    // This has to match the type letter plus filter text that UserAdmin_Filter_Replace builds, or
    // the row's filter would not be found in the collection.
    return (rowText == QLatin1String("Device Group") ? QStringLiteral("G") : QStringLiteral("I")) + filterText;
}

bool UserAdmin_Connections_Add(FilterEntry& e, QString* focus)
{
    const auto fail = [focus](const char* box) {
        if (focus)
            *focus = QString::fromLatin1(box);
        return false;
    };
    if (e.byGroup) {
        if (e.group.trimmed().isEmpty()) {
            ui::MsgBox(QStringLiteral("You must select a Device Group for this connection filter."), ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("Invalid Device Group"));
            return fail("lbDeviceGroup");
        }
        return true;
    }
    double low = 0;
    double high = 0;
    if (!ValidateIP(e.low, low, false))
        return fail("tLowRange");
    // The cleaned form is written back at once, so the low box stays cleaned even when the high
    // address is refused next.
    e.low = CleanIP(e.low, false);
    if (!ValidateIP(e.high, high, false))
        return fail("tHighRange");
    e.high = CleanIP(e.high, false);
    // The numeric values are compared because text order would put "10" before "9". Equal ends
    // pass, giving a range of one address.
    if (low > high) {
        ui::MsgBox(QStringLiteral("Low IP address must be less than High IP Address."), ui::Buttons::OK,
                   ui::Icon::Exclamation, QStringLiteral("Invalid IP Range"));
        return fail("tLowRange");
    }
    return true;
}

clsFilter UserAdmin_FilterFromEntry(const FilterEntry& e, const QString& flags)
{
    clsFilter f;
    if (e.byGroup) {
        f.filterType = QStringLiteral("G");
        f.filterFilter = e.group;
    } else {
        f.filterType = QStringLiteral("I");
        f.filterFilter = e.low.trimmed() + QLatin1Char('-') + e.high.trimmed();
    }
    f.filterFlags = flags;
    return f;
}

bool UserAdmin_Filter_Replace(colFilters& filters, const QString& oldKey, const clsFilter& edited)
{
    const QString newKey = edited.filterType + edited.filterFilter;
    // The test comes before the removal so that a refusal loses nothing. A key that differs from
    // the old one only in case counts as the same filter; without that exception an edit of the
    // rights alone would collide with itself.
    if (newKey.compare(oldKey, Qt::CaseInsensitive) != 0 && filters.Exists(newKey)) {
        ShowRunError(duplicateKeyError(), QStringLiteral("UserAdmin_Connections_Edit"));
        return false;
    }
    filters.Remove(oldKey);
    filters.Add(edited.filterType, edited.filterFilter, edited.filterFlags);
    return true;
}

void UserAdmin_SplitRange(const QString& filter, QString& low, QString& high)
{
    const qsizetype dash = filter.indexOf(QLatin1Char('-'));
    low = dash < 0 ? filter : filter.left(dash);
    high = dash < 0 ? filter : filter.mid(dash + 1);
}

QStringList UserAdmin_OriginRows(const QStringList& origins)
{
    QStringList rows;
    for (const QString& s : origins)
        if (!s.trimmed().isEmpty())
            rows << s;
    return rows;
}

bool UserAdmin_OriginAdd(QStringList& origins, const QString& typed)
{
    if (typed.isEmpty())
        return false;
    double value = 0;
    if (!ValidateIP(typed, value, false))
        return false;
    const QString clean = CleanIP(typed, false);
    // Deleted addresses are blank slots and never match here, so one that was deleted can be added
    // again; it gets a new slot at the end.
    if (origins.contains(clean)) {
        ui::MsgBox(QStringLiteral("This IP is already allowed."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Duplicate IP"));
        return false;
    }
    origins << clean;
    return true;
}

bool UserAdmin_OriginDelete(QStringList& origins, const QString& address)
{
    const qsizetype i = origins.indexOf(address);
    if (i < 0)
        return false;
    // The slot is emptied, not removed, so the other addresses keep their positions and slot 0
    // survives. UserAdmin_OriginRows leaves blanks out of the display.
    origins[i].clear();
    return true;
}

} // namespace qv::admin
