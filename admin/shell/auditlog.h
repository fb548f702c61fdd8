#pragma once
// The administrator's audit log: dataPath/QUORVANTISADMIN.LOG, Windows-1252 text with CR LF line
// ends, opened, appended and closed for every line, written only while auditLogEnabled is set.
//
// Secrets never reach the file: WriteAuditLog replaces every credential it knows of (see below)
// by its length. Requesters pass request texts through AuditLog_RequestText and transferred file
// data through AuditLog_FileData, which withhold log-on and password requests and the data of
// files that hold credentials.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::admin {

inline constexpr const char* kAuditLogFileName = "QUORVANTISADMIN.LOG";
// A log larger than this at start-up is deleted and begins anew.
inline constexpr qint64 kAuditLogMaxBytes = 4194304;

// Set by the requesters of the user list, the user information and the usage-tracking lists
// while their response arrives; the transfer receiver then also logs each raw packet.
extern bool auditLog_DumpData;

// dataPath + "/QUORVANTISADMIN.LOG".
QString AuditLog_Path();

// Size check (delete when above kAuditLogMaxBytes) and start banner. Clears auditLogEnabled when
// the file cannot be opened or written.
void StartAuditLog();
// One stamped line " (MM/DD/YYYY at hh:mm:ss) " + text; errors are ignored.
void WriteAuditLog(const QString& text);
// End banner and an empty line.
void EndAuditLog();

// --- keeping secrets out --------------------------------------------------------------------
// WriteAuditLog withholds, wherever they occur in a line, every credential the administrator
// holds: autoPassword and the four passwords of each entry of serverList and of currentServer
// (found by itself at each write), plus the texts registered here. Withheld text shows as
// AuditLog_Withheld(its length).
// Registers one more text (a scrambled credential, say); empty texts are ignored.
void AuditLog_AddSecret(const QString& secret);
// Registers a function asked at each write for further secrets (the field scrambler gives the
// scrambled forms of the passwords it holds).
void AuditLog_AddSecretSource(std::function<QStringList()> source);
// Forgets the registered texts and sources (not the ones found in the globals).
void AuditLog_ClearSecrets();
// "[N characters withheld]"
QString AuditLog_Withheld(qsizetype length);
// The request text as it may be logged: the legacy password log-on (0E), the log-on (18) and the
// password change (19 X) keep only their command and the length of the rest.
QString AuditLog_RequestText(const QString& request);
// True for configuration files that hold credentials (kvradmin.xml).
bool AuditLog_FileHoldsSecrets(const QString& fileName);
// data, or only its length when fileName holds credentials.
QString AuditLog_FileData(const QString& fileName, const QString& data);

// --- formats and clock (also used by tests) -------------------------------------------------
QString AuditLog_FormatLine(const QDateTime& when, const QString& text);
QStringList AuditLog_StartBannerLines(const QDateTime& when);
QStringList AuditLog_EndBannerLines(const QDateTime& when);
// Replaces the clock that stamps lines; an empty function restores the local time of day.
void AuditLog_SetClock(std::function<QDateTime()> clock);

// --- checks for tests -----------------------------------------------------------------------
// The entries of secrets (non-empty ones) that occur anywhere in the log file at logPath, read
// as Windows-1252 text. Empty when the file is missing.
QStringList AuditLog_FindSecrets(const QString& logPath, const QStringList& secrets);

} // namespace qv::admin
