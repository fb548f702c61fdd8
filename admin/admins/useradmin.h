#pragma once
// The model side of user administration on a server ("A8~19~" + letter): the request texts of the
// thirteen operations that manage users, groups, origin addresses and connection filters, the
// forms of their answers, and the rows the user and group lists show. Sending and waiting belong
// to the operations in useradminops.h.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qv::admin {

class clsFilter;

// --- request texts ----------------------------------------------------------------------------
// Every scrambled field takes a fresh random first byte unless r (1..255) fixes it.

// A user id or group name as the requests carry it: trimmed (unless untrimmed), apostrophes
// doubled, tildes made hyphens, then scrambled with field number 1.
QString UserAdmin_IdField(const QString& id, bool trim = true, quint8 r = 0);

// C, D, H, N: the trimmed id or name; O, I: the id untrimmed.
QString UserAdmin_IdRequest(QChar letter, const QString& id, quint8 r = 0);
// E: id, the escaped description (only to servers of build 140 and later), the escaped group
// ("*NONE" for none) and the 200 rights characters.
QString UserAdmin_UpdateUserRequest(const QString& id, const QString& description, const QString& group,
                                    const QString& flags, int serverBuild, quint8 r = 0);
// J: id, the trimmed type, the escaped filter and the trimmed rights of one filter.
QString UserAdmin_FilterRequest(const QString& id, const clsFilter& filter, quint8 r = 0);
// P: id and the non-blank origins joined by "|" (an empty field when none is left).
QString UserAdmin_OriginIPsRequest(const QString& id, const QStringList& origins, quint8 r = 0);
// S: id and "enable", "disable" or "expire".
QString UserAdmin_StatusRequest(const QString& id, const QString& statusWord, quint8 r = 0);
// U: the group name and its rights.
QString UserAdmin_GroupUpdateRequest(const QString& name, const QString& flags, quint8 r = 0);
// L and M carry no field.
QString UserAdmin_UsersListRequest();
QString UserAdmin_GroupsListRequest();

// --- answers ----------------------------------------------------------------------------------
enum class AdminAnswer {
    Done,        // "~0~1~"
    Refused,     // "~0~ERROR:" + message + closing character
    Empty,       // "~0~Success~"
    Entries,     // "~0~" + entries
    Unexpected,  // anything else, the empty text included
};
// The form of a gathered answer; for a refusal, message gets the text from the tenth character
// on without the last one.
AdminAnswer UserAdmin_AnswerForm(const QString& response, QString* message = nullptr);
// The entries of a list answer: the "~"-separated fields from the third to the next-to-last.
QStringList UserAdmin_AnswerEntries(const QString& response);

// --- the user list ----------------------------------------------------------------------------
// The plain text of an "L" answer: the one field between "~0~" and the closing "~", unscrambled
// with field number 1. Empty when it is not hexadecimal.
QString UserAdmin_DecodeUsers(const QString& response);

// Status and expiry columns of a user, from its password date (first ten characters, yyyy-mm-dd),
// the enabled flag and the expiry interval. 2001-01-01 marks a user set to expire (no interval
// added). An unreadable or empty date gives an empty expiry and leaves the status to the flag.
struct UserExpiry {
    QString status;       // "Enabled", "Expired" or "Disabled"
    QString expireDate;   // "mm-dd-yyyy", "n/a" without an interval, "" without a date
};
UserExpiry UserAdmin_Expiry(const QString& passwordDate, bool enabled, int expireDays, const QDate& today);

struct UserRow {
    QString key;          // "USER-" + id
    QString id;
    QString type;         // "Administrator" or "User"
    QString description;  // "n/a" below build 140
    QString group;        // "n/a" for administrators
    QString status;
    QString expireDate;
    QString tag;          // the raw enabled flag
};
// One row per "|"-record of the plain text, in its order; records without an id are skipped.
QList<UserRow> UserAdmin_UserRows(const QString& plain, int serverBuild, int expireDays, const QDate& today);

// --- groups and origin addresses --------------------------------------------------------------
struct GroupEntries {
    QStringList names;
    QStringList flags;    // same index as names
};
GroupEntries UserAdmin_GroupEntries(const QString& response);
// One slot per address of an "O" answer; one blank slot when there is none.
QStringList UserAdmin_OriginSlots(const QString& response);

} // namespace qv::admin
