#pragma once
// The server-wide settings of the current server, read from the local copy of kvradmin.xml by
// eleven section readers. Each reader works alone: it sets its fields to their defaults, loads
// the file and reads its section (wherever it stands under the root "kvradmin"). A file that does
// not parse is reported only in the audit log and leaves the defaults; a number too large for
// its field shows the error box titled with the reader's name and keeps what was read before.
//
// Fetching the file from the server is the caller's step; the readers take the path of the local
// copy, by default Server_GetConfigPath() + "kvradmin.xml".

#include "admin/core/keyedcollection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

namespace qv::admin {

class clsServer;

inline constexpr const char* kSettingsFileName = "kvradmin.xml";
inline constexpr const char* kSettingsRoot = "kvradmin";

// One host one-to-one NAT entry.
class clsNAT {
public:
    QString inside;    // private IPv4 address text
    QString outside;   // public IPv4 address text
};

class colNATs : public KeyedCollection<clsNAT> {
public:
    // Adds an entry under key (no key when empty); a key already present fails (nullptr).
    std::shared_ptr<clsNAT> Add(const QString& inside, const QString& outside, const QString& key);
};

// One mail property of the analytics server.
struct SmtpProperty {
    QString constant;
    QString value;
};
// The six properties with their defaults, in their first order.
QList<SmtpProperty> defaultSmtpProperties();

// Factory defaults of the three access-mode passwords of a server without user administration,
// used when kvradmin.xml does not give them; each can be changed by a [SYSTEM] key of the
// administrator's INI file.
inline constexpr const char* kFactoryAdminPassword = "XJZ";          // access mode 1
inline constexpr const char* kFactoryConnListPassword = "KWQ";       // access mode 2
inline constexpr const char* kFactorySubnetListPassword = "VBXJ";    // access mode 3
inline constexpr const char* kFactoryAdminPasswordKey = "FactoryAdminPassword";
inline constexpr const char* kFactoryConnListPasswordKey = "FactoryConnListPassword";
inline constexpr const char* kFactorySubnetListPasswordKey = "FactorySubnetListPassword";
// The default password of access mode 1, 2 or 3 (empty for another mode).
QString legacyPasswordDefault(int accessMode);

struct ServerSettings {
    // firewall
    bool firewallUsePortRange = false;
    qint32 firewallLowPort = 0;
    qint32 firewallHighPort = 0;
    colNATs natEntries;                 // keyed "NAT-" + outside
    // logging
    qint16 logMode = 0;                 // 0 none, 1 session, 2 + handler, 3 + socket
    qint16 logMaxSize = 1024;           // KB
    QString logLowRange;
    QString logHighRange;
    bool logReconnectAlerts = false;
    bool logStdOutErr = true;
    qint16 logPurgeDays = 0;
    // statistics
    qint16 usageStatisticsInterval = 0; // minutes
    qint16 usageStatisticsMaxLogSize = 1024;
    bool usageStatisticsCountsOnly = false;
    // sessions
    bool sessionsOnePerIP = true;
    qint16 sessionsEncryptLevel = 0;    // 0 none, 1 level 1, 2 Blowfish
    bool sessionsOrphanDetect = false;
    qint16 sessionsMaximum = 2;         // 2..10
    // authenticate (the three passwords live in the server entry)
    qint16 deviceAuthentication = 0;
    qint32 authenticationTimeout = 0;   // seconds
    // devicenat
    bool natServerSupport = false;
    bool natUsePublicIP = false;
    // jre
    QString jreEncoding;
    // encrypt_keys
    qint16 keyRotationInterval = 0;     // minutes
    bool allowUnencrypted = true;
    std::array<QString, 4> encryptKeys; // in clear, memory only
    // administration
    qint16 adminExpireDays = 30;
    qint16 adminMaxAttempts = 5;
    qint16 adminPWMinLength = 4;
    qint16 adminPWMaxLength = 20;
    bool adminPWDigits = false;
    QString adminFailAction = QStringLiteral("disable");
    bool advancedDeviceGroups = false;
    // usage_tracking
    bool usageTrackingEnabled = false;
    bool usageTrackingLogging = false;
    bool usageSessionEnabled = false;
    QString usageSessionDays = QStringLiteral("3d0h0m");
    bool usageActivityEnabled = false;
    QString usageActivityDays = QStringLiteral("3d0h0m");
    QString usageStatisticsEnabled = QStringLiteral("none");
    QString usageStatisticsDays = QStringLiteral("3d0h0m");
    bool usageUserIDEnabled = false;
    QString usageUserIDDays = QStringLiteral("3d0h0m");
    QString usagePurgeInterval = QStringLiteral("24h0m");
    qint16 usagePurgeBatchSize = 2000;
    bool usagePurgeExport = false;
    // tamselserver
    bool tamselServerEnabled = true;
    QString tamselServerName = QStringLiteral("Quorvantis Server");
    QString tamselServerIP = QStringLiteral("*ALL");
    QString tamselServerPort = QStringLiteral("3006");
    bool tamselSSLEnabled = false;
    bool tamselEmailAlerts = false;
    qint16 tamselLogging = 0;
    qint32 tamselSessionExpiration = 0; // seconds
    QList<SmtpProperty> smtpProperties = defaultSmtpProperties();
    // Properties of other names, as the file gave them: not shown, written back after the six.
    QList<SmtpProperty> otherSmtpProperties;
    QStringList alertRecipients;
    QString tamselActivity1 = QStringLiteral("Tamsel Activity 1");
    QString tamselActivity2 = QStringLiteral("Tamsel Activity 2");
    QString tamselActivity3 = QStringLiteral("Tamsel Activity 3");
};

// The settings of the server whose file was read last.
extern ServerSettings serverSettings;

// Server_GetConfigPath() + "kvradmin.xml", or "" when no server is current.
QString Settings_LocalCopyPath();

// The section readers. path: the local copy ("" = Settings_LocalCopyPath()). They fill
// serverSettings; Authentication_GetSettings also the three passwords of currentServer.
void Firewall_GetSettings(const QString& path = QString());
void Logging_GetSettings(const QString& path = QString());
void Statistics_GetSettings(const QString& path = QString());
void Sessions_GetSettings(const QString& path = QString());
void Authentication_GetSettings(const QString& path = QString());
void ServerNAT_GetSettings(const QString& path = QString());
void JRE_GetSettings(const QString& path = QString());
void Blowfish_GetSettings(const QString& path = QString());
void Administration_GetSettings(const QString& path = QString());
void UsageTracking_GetSettings(const QString& path = QString());   // after Statistics_GetSettings
void TamselServer_GetSettings(const QString& path = QString());

// All eleven readers in their order (firewall, logging, statistics, sessions, authenticate,
// devicenat, jre, encrypt_keys, administration, usage_tracking, tamselserver) over the local
// copy that the caller has fetched. Answers "" when every section came through, else the first
// reason why not (no local copy, not well-formed, another root, a faulty section) in read-state
// words.
QString Settings_ReadAll(const QString& path = QString());

// The audit-log text of a parse error of the local copy.
QString Settings_ParseErrorText(const QString& url, long code, const QString& reason, int line, int linePos);

} // namespace qv::admin
