#pragma once
// Start-up of the administrator without any window: program identity, the data folder, the
// [SYSTEM] settings of QUORVANTISADMIN.INI and a few file helpers used during start-up.

#include "admin/core/globals.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace qv::admin {

// Program identity: version 15.2.0, and the comments text whose last characters carry the build.
inline constexpr int kVersionMajor = 15;
inline constexpr int kVersionMinor = 2;
inline constexpr int kVersionRevision = 0;
QString versionComments();                 // "... Build 210"
QString buildFromComments(const QString& comments);   // last three characters
QString versionText();                     // "15.2.0 Build 210"

// The folder of the running program (the INI template, servers.xml template, help, monitor).
// Tests point it at a temporary folder.
QString programFolder();
void setProgramFolder(const QString& folder);

inline constexpr char kIniName[] = "QUORVANTISADMIN.INI";
inline constexpr char kServersName[] = "servers.xml";

// Full path of the working INI file (dataPath + "/QUORVANTISADMIN.INI").
QString iniPath();

// "user", "common" or "legacy" from the raw [SYSTEM] storage_mode value.
QString storageModeFromText(const QString& raw);

// Copies source to target only when target does not exist yet; never overwrites.
// Answers true when a copy was made.
bool copyIfMissing(const QString& source, const QString& target);

// Chooses and prepares the data folder (sets storageMode and dataPath). False only when the
// program folder holds no INI file (after telling the user).
bool SetupDataPath();

// The [SYSTEM] values that Initialize turns into globals, with their defaults and limits applied.
struct SystemSettings {
    bool auditLogEnabled = true;
    bool ackTimerEnabled = false;
    qint32 ackTimerDelay = 100;
    QString transTimeout = QStringLiteral("5");
    bool javaConsole = false;
    QString monitorPortLow = QStringLiteral("0");
    QString monitorPortHigh = QStringLiteral("0");
    qint16 restrictedMode = 1;
    QString autoUser;
    QString autoPassword;
    bool centerAllPanels = false;
    qint64 maxResponseBytes = kDefaultMaxResponseMB << 20;   // MaxResponseMB, 1 to 4096 MiB
};

// Unprotects the stored automatic log-on password; nullopt when it cannot be unprotected.
using Unprotector = std::function<std::optional<QString>(const QString& hexText)>;

// Reads [SYSTEM] of an INI file with every default and limit. unprotect defaults to the
// platform's per-user data protection.
SystemSettings readSystemSettings(const QString& iniFile, const Unprotector& unprotect = {});

// Reads the settings into the globals, starts the audit log and warns when it is on.
// False when the data folder holds no INI file or an error occurred (the program then ends).
bool Initialize();

// Size in bytes of the file at path when its directory entry is exactly expectedName, else 0.
qint32 GetFileSize(const QString& path, const QString& expectedName);

// Numeric helpers of the INI rules: the leading numeric value of a text (blanks skipped, "abc"
// gives 0), and rounding half to even, as stored settings have always been read.
double leadingNumber(const QString& text);
qint64 roundHalfEven(double value);

// "Error No. " + number + " Occurred - " + description
QString errorText(int number, const QString& description);

} // namespace qv::admin
