#pragma once
// The server settings dialog without its widgets: what it shows for a server build and an
// administrator's edit right (Settings_Setup), the checks of its OK (Settings_Validate), the copy
// of its values back into the settings (before the sections are written), and the check of one
// host one-to-one NAT entry (NATMaint_Validate).

#include <QString>
#include <QStringList>

#include <array>

namespace qv::admin {

struct ServerSettings;
class colNATs;

struct SettingsForm {
    QString caption;
    bool editable = false;            // the administrator holds the edit right
    // logging
    int logMode = 0;
    QString logSize;
    bool rangeVisible = true;
    QString lowRange, highRange;
    bool stdOutErr = true;
    bool stdOutErrEnabled = true;
    bool purgeVisible = false;
    QString purgeDays = QStringLiteral("0");
    // statistics
    QString statsInterval, statsSize;
    bool statsCountsOnly = false;
    bool countsOnlyVisible = false;
    bool statsEnabled = true;
    bool statsFrameVisible = true;
    // firewall
    bool usePortRange = false;
    QString portLow, portHigh;
    // client dynamic NAT and sessions
    bool natSupport = false, natPublicIP = false, natEnabled = true;
    bool onePerIP = false, onePerIPEnabled = true;
    bool orphan = false, orphanEnabled = true;
    bool deviceId = false, deviceIdEnabled = true;
    QString authTimeout;
    bool authTimeoutEnabled = false;
    QString jreEncoding;
    QStringList maxSessionsItems;
    int maxSessionsIndex = 0;
    bool maxSessionsEnabled = true;
    // encryption
    QStringList encryptLevels;        // "None", "Level 1" and, from build 137, "Blowfish"
    int encryptLevel = 0;
    QString bfInterval;
    bool allowUnencrypted = true;
    std::array<QString, 4> keys;
};

inline constexpr const char* kPurgeDaysChoices[] = {"0", "7", "14", "30", "90", "180", "365"};

// The dialog for build and the edit right, from the settings in memory.
SettingsForm Settings_Setup(const ServerSettings& s, const QString& serverName, int build, bool editable);

// The checks of OK in their order; the first failure shows its message (through the prompt seam)
// and gives false with focus naming the box ("tLogSize", "tLowRange", ..., "tBFKey2"). Addresses
// are normalised in the form; a Yes to the encryption question sets the level to "None".
bool Settings_Validate(SettingsForm& form, bool logSizeChanged, int build, QString* focus = nullptr);

// The dialog's values into the settings as the save takes them (keys only when keysChanged).
void Settings_ApplyForm(const SettingsForm& form, ServerSettings& s, bool keysChanged);

// The NAT entry dialog's OK: both addresses checked and normalised in place; a public address
// that entries already holds is refused. focus: "txtPublicAddress" or "txtPrivateAddress".
bool NATMaint_Validate(QString& publicAddress, QString& privateAddress, const colNATs& entries,
                       QString* focus = nullptr);

} // namespace qv::admin
