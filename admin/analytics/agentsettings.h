#pragma once
// The analytics agent's settings file tamselserver.xml (read, written whole), the checks of the
// agent dialog's boxes, and the status lines of the agent's answer to "A8~21~".

#include "admin/serverlink/linkstate.h"

#include <QString>

#include <optional>

namespace qv::admin {

class ServerLink;

inline constexpr const char* kAgentFileName = "tamselserver.xml";

// The file's nine attributes as text, with the defaults of a server that has no file.
struct TamselAgentSettings {
    QString enabled = QStringLiteral("N");
    QString ip = QStringLiteral("127.0.0.1");
    QString port = QStringLiteral("6969");
    QString timeout = QStringLiteral("5");
    QString ssl = QStringLiteral("N");
    QString level = QStringLiteral("1");
    QString maxsize = QStringLiteral("1024");
    QString backup = QStringLiteral("N");
    QString backupcount = QStringLiteral("10");
};

extern TamselAgentSettings tamselAgentSettings;

enum class AgentFileRead { Read, Missing, NotWellFormed, OtherRoot };

// Fills tamselAgentSettings from the file at path: the defaults first, then each attribute of the
// server and logging elements (trimmed; a missing attribute of a present element gives "").
// A file that does not parse writes the parser's details to the audit log.
AgentFileRead TamselAgent_GetSettings(const QString& path);

// Fetches tamselserver.xml of the current server and reads it into tamselAgentSettings, recording
// the file's read state. A server without the file holds nothing to lose: the defaults are shown
// (after a box) and may be written; a copy not handed over whole, or that did not read, may not.
bool TamselAgent_LoadSettings(ServerLink& link);

// Writes tamselAgentSettings as the whole file at path (declaration, the version comment, the
// root with its server and logging elements). False when it could not be saved.
bool TamselAgent_SaveSettings(const QString& path);

// The logging level to store for the dialog's check box: a stored level above 0 stays as it is
// while logging stays on; otherwise "1" or "0".
QString TamselAgent_LevelFor(bool loggingOn, const QString& storedLevel);
// A number box's text as stored: the leading number rounded to a whole number.
QString TamselAgent_NumberText(const QString& box);

// The dialog's boxes as typed; the check rewrites ip and the numbers in their stored form.
struct TamselAgentBoxes {
    QString ip, port, timeout, logSize, backups;
};
enum class AgentBox { Ip, Port, Timeout, LogSize, Backups };
struct TamselAgentFault {
    AgentBox box = AgentBox::Ip;
    QString message;   // empty: the address check has already named the fault
    QString title;
};
// The first fault in the order of the boxes, or nullopt with boxes rewritten.
std::optional<TamselAgentFault> TamselAgent_Check(TamselAgentBoxes& boxes);

// The five status lines of an answer.
struct TamselAgentStatusLines {
    QString status, queue, lastSync, failure, rejectSkip;
};
TamselAgentStatusLines TamselAgent_StatusLines(const AgentStatsReply& reply);
QString TamselAgent_StatusText(const QString& flag);
QString TamselAgent_AgeText(qint64 milliseconds);

} // namespace qv::admin
