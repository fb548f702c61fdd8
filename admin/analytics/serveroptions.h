#pragma once
// The analytics server's settings as the settings view lists and edits them: one row per setting,
// recipient and mail property, the checks of the typed values, the e-mail address rule and the
// address of the analytics web pages. The values live in serverSettings (admin/admins); the view
// and its boxes live in ui/.

#include "admin/admins/serversettings.h"

#include <QList>
#include <QString>

#include <optional>

namespace qv::admin {

// One row of the settings view. key: the setting's field name, the recipient's address or the
// mail property's name; raw: the value behind the shown text (mail properties, session expiry).
struct TamselSettingRow {
    QString key;
    QString label;
    QString shown;
    QString raw;
    bool bold = false;
    bool recipient = false;
};

// The rows in the view's order; recipients and mail properties only while alert e-mails are on.
QList<TamselSettingRow> TamselServer_SettingRows(const ServerSettings& s);

QString TamselServer_LoggingText(qint16 level);
QString TamselServer_ExpirationText(qint32 seconds);
// The row label of a mail property ("" for a name that is not one of the six).
QString TamselServer_SmtpLabel(const QString& name);

// An address a user typed: one "@", both parts of letters, digits, "_", "-" and "." without a
// leading or trailing "." and without "..", the domain with a "." and a last label of at least
// two letters.
bool Settings_IsValidEmail(const QString& address);

// "http://" or "https://", the host ("*ALL": serverAddress), ":" and the port.
QString TamselServer_LaunchAddress(const ServerSettings& s, const QString& serverAddress);

// The outcome of a typed value: accepted with the value to store, or refused with the warning
// (exclamation icon, title "Invalid Value" unless given) and the text the box comes back with.
struct TamselEntry {
    bool ok = false;
    QString value;
    QString message;
    QString title = QStringLiteral("Invalid Value");
    QString retry;
};

// The server name (1 to 60 characters once trimmed) and an activity stream name (1 to 25).
TamselEntry TamselServer_CheckName(const QString& typed);
TamselEntry TamselServer_CheckActivity(const QString& typed);
// The port: at most 5 characters, a whole number 1 to 65535; stored as that number.
TamselEntry TamselServer_CheckPort(const QString& typed);
// "2" gives 2, "1" gives 1, anything else 0.
qint16 TamselServer_LoggingFrom(const QString& typed);
// The session expiry: 0 or 60 to 86400 (a fraction rounds). nullopt when the text is no number.
std::optional<TamselEntry> TamselServer_CheckExpiration(const QString& typed);

// The property named leaves its place and comes back last with value; nothing for an unknown
// name. True when it was there.
bool TamselServer_SmtpUpdate(ServerSettings& s, const QString& name, const QString& value);
QString TamselServer_SmtpValue(const ServerSettings& s, const QString& name);

} // namespace qv::admin
