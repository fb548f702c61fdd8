#pragma once
// The rules of the host entry dialog that need no window: which emulations and screen sizes a
// server offers, the default port when the emulation changes, the tap-spot collection a host
// stores, and the checks an entry passes before it is stored (messages through the prompt seam).

#include "admin/hostmodel/hostmodel.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qv::admin {

class ScriptSecrets;

// The emulations offered at a server build, in list order.
QStringList HostMaint_Emulations(int build);
// The screen sizes of an emulation; the first is selected on every emulation change.
QStringList HostMaint_Sizes(const QString& emulation);
// Whether the size list is shown for the emulation.
bool HostMaint_HasSizeList(const QString& emulation);
// The port after the user changed the emulation, given the port as last changed; nullopt keeps
// it. velmoraSsh: a VT-VELMORA entry whose listed properties show "SSHSession" as "true".
std::optional<QString> HostMaint_DefaultPort(const QString& emulation, const QString& oldPort, bool velmoraSsh);
// The port after the SSHSession property of a VT-VELMORA entry changed (set to value, or removed
// when removed is true); nullopt keeps it.
std::optional<QString> HostMaint_SshPort(const QString& value, bool removed, const QString& oldPort);

// The collection name an entry without one takes: its emulation, "VT" for any "VT..." one.
QString HostMaint_DefaultCollection(const QString& emulation);
// The entry of the tap-spot list that stands for a stored name ("Default Tap Spots for " + name
// for the three reserved ones).
QString HostMaint_WantedCollection(const QString& name);
// The name stored for the list's selected text at a build (empty at 148 or below).
QString HostMaint_StoredCollection(const QString& selectedText, int build);

// The attribute choices of the scan-only and keyboard-only lists.
QStringList HostMaint_AttributeChoices(bool scanOnly);

// The dialog's fields as the checks read them.
struct HostEntryForm {
    QString mode;              // "Add" or "Update"
    QString originalName;      // Update: the entry's name as opened
    QString name;
    QString address;           // cleaned in place when it passes
    QString port;
    QString emulation;
    bool viewPortLocked = false;
    QString viewPortCol;
    QString viewPortRow;
    QString separator;
    QString apiCol;
    QString apiRow;
    int scanOnly = 0;
    int keyboardOnly = 0;
    QString startScript;
    QString reconnectScript;
    const ScriptSecrets* startSecrets = nullptr;
    const ScriptSecrets* reconnectSecrets = nullptr;
    bool tapSpotSelected = false;
    bool tapSpotGraphical = false;
    bool guiTapSpots = false;   // "tapspots" = "true" among the graphical settings
};

// Which control the first failed check puts the focus on (None: a refusal that keeps it).
enum class HostField { None, Name, Address, Port, ViewPortCol, ViewPortRow, Separator, ApiCol, ApiRow,
                       KeyboardOnly, StartScript, ReconnectScript, TapSpots };

// The checks of OK in order; the first failure is shown and its field returned. nullopt: passes.
std::optional<HostField> HostMaint_Check(HostEntryForm& form, const colHosts& hosts);

} // namespace qv::admin
