#pragma once
// The administrator's audit log: dataPath/QUORVANTISADMIN.LOG, Windows-1252 text with CR LF line
// ends, opened, appended and closed for every line, written only while auditLogEnabled is set.
//
// Requesters pass request texts through AuditLog_RequestText, which withholds passwords, and wire
// texts through AuditLog_WireText; transferred file data is logged only by its size.

#include <QByteArray>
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
// Secrets are withheld where they are written: a caller that logs a request carrying a password
// passes it through AuditLog_RequestText, which puts one fixed mask in the password's place. The
// mask is the same for every password, so a line tells neither the password nor its length;
// nothing else of any line is altered.
inline constexpr const char* kAuditLogPasswordMask = "[password withheld]";
// The request text as it may be logged: the password field of the legacy log-on (0E), the log-on
// (18) and the password change (19 X) replaced by the mask; control characters made readable as
// AuditLog_WireText does.
QString AuditLog_RequestText(const QString& request);

// --- wire text ------------------------------------------------------------------------------------
// The log stays plain text: control characters of texts that came from or go to the wire (a CR LF
// would start a forged, stamped line) are written as their hexadecimal codes in angle brackets,
// one group per run: "a\r\nb" gives "a<0D 0A>b".
QString AuditLog_WireText(const QString& text);
// A datagram as it may be logged: its six header bytes shown as "<EE 02 00 00 00 00>", the rest
// as AuditLog_RequestText shows a request.
QString AuditLog_Datagram(const QByteArray& datagram);

// --- raw data of an answer -----------------------------------------------------------------------
// What a server sent, logged as it came (packets, response texts, the answer decoded), goes into
// the log up to kAuditLogRawDataCap characters per request, counted as written (whole lines, after
// the control characters were made readable) over every line that shows it: an answer of any size,
// logged in several forms and in any number of pieces, cannot fill the disk. The line that reaches the cap is cut there and followed by
// one line saying the rest was left out; further raw data of the same request writes nothing.
inline constexpr qsizetype kAuditLogRawDataCap = 65536;
// A request goes out: its answer has the whole allowance again.
void AuditLog_RawDataBegin();
// One line head + shown + tail, shown (the data as AuditLog_WireText or AuditLog_Datagram made it)
// within what is left of the request's allowance.
void AuditLog_RawData(const QString& head, const QString& shown, const QString& tail = {});
// The line that says raw data was left out.
QString AuditLog_RawDataLeftOutText();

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
