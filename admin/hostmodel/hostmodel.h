#pragma once
// The telnet host entries of one host group, as one `host` (or `group_host`) element of hosts.xml
// holds each: connection, emulation, keyboard and scan options, viewport, scripts, emulation
// properties, graphical settings, alternate keyboards, barcode rules, tap-spot collection and the
// recognition screens. Also the two small pair types the host code shares.

#include "admin/core/keyedcollection.h"
#include "admin/devices/altkeyboards.h"
#include "admin/keyboards/barcodes.h"
#include "admin/hostmodel/recomodel.h"
#include "platform/xml/dom.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace qv::admin {

// One constant and value pair (emulation properties, graphical settings).
class clsProperty {
public:
    QString propertyConstant;
    QString propertyValue;

    bool operator==(const clsProperty&) const = default;
};

class colProperties : public KeyedCollection<clsProperty> {
public:
    // A key already present fails (nullptr); the caller reports it.
    std::shared_ptr<clsProperty> Add(const QString& propertyConstant, const QString& propertyValue, const QString& key);
    // A new pair for every item, in order, each keyed by its constant.
    colProperties Clone() const;
    // The value of a constant, or absent when the collection does not hold it.
    QString valueOf(const QString& constant, const QString& absent = {}) const;
};

// One name and value pair (parameter values of the web-service host APIs).
class clsValue {
public:
    QString Name;
    QString Value;
};

class colValues : public KeyedCollection<clsValue> {
public:
    std::shared_ptr<clsValue> Add(const QString& Name, const QString& Value, const QString& key);
};

// A member holding shared items (a collection) joins Hosts_Snapshot.
class clsHosts {
public:
    qint16 hostIndex = 0;     // 1-based position in the group: order of the list and of the file
    QString hostPort;
    QString hostAddress;
    QString hostname;
    QString hostEmulation = QStringLiteral("5250");
    QString hostSize = QStringLiteral("24x80");
    bool hostCapsLock = false;
    bool hostClearField = false;
    bool hostViewPortLocked = false;
    qint16 hostViewPortCol = 0;
    qint16 hostViewPortRow = 0;
    bool hostViewPortFollowCursor = true;
    QString hostScript;
    QString reconnectAction;
    colProperties hostProperties;
    colAltKeybrds altKeyboards;
    bool barcodesEnabled = false;
    bool fillShortScan = false;
    bool lastFieldEnter = false;
    QString barcodePrefix;
    QString barcodeSuffix;
    colBarcodes barCodes;
    qint16 hostScanOnly = 0;       // field attribute code 0-9
    qint16 hostKeyboardOnly = 0;
    QString hostAPISeparator = QStringLiteral("0x7E");
    qint16 hostAPICol = 2;
    qint16 hostAPIRow = 1;
    bool hostAPIAlwaysDisplay = false;
    bool hostRecoEnabled = false;
    QString tapSpotCollection;
    colRecoScreens hostRecoScreens;
    colProperties guiSettings;

    bool operator==(const clsHosts&) const = default;
};

// "HOST-" + the lower-case, trimmed name.
QString Hosts_Key(const QString& hostname);

// A copy of h that shares nothing with it (every collection cloned): an edit of h made in place
// does not reach it.
clsHosts Hosts_Snapshot(const clsHosts& h);

// The element of a host that could not be read, kept so that a save puts it back unchanged after
// the readable host it followed (none: before the first).
struct KeptHostElement {
    std::shared_ptr<clsHosts> after;   // nullptr: before the first host
    xml::Element element;
};

class colHosts : public KeyedCollection<clsHosts> {
public:
    // A key already present shows the error box titled "Add" and adds nothing (nullptr).
    std::shared_ptr<clsHosts> Add(const clsHosts& values, const QString& key);
    // The entries in hostIndex order: for i = 1 to Count the first entry whose index is i.
    QList<Ptr> byIndex() const;

    // Elements of the group's hosts that could not be read when it was loaded.
    QList<KeptHostElement> kept;

    // Each host as it was read, with its place among the group's host elements, and the digest of
    // the file it was read from: a save puts a host that still equals what was read back as the
    // file holds it, without building it again.
    struct AsRead {
        std::weak_ptr<clsHosts> host;
        clsHosts snapshot;
        qsizetype ordinal = -1;
    };
    QHash<const clsHosts*, AsRead> asRead;
    quint64 readDigest = 0;
    QString readGroup;
};

// The host group loaded for editing (a new, empty collection at every load), the host the writer
// is writing, the host of the last Copy, and the group's name as it was opened ("" for a new one).
extern colHosts hostEntries;
extern std::shared_ptr<clsHosts> currentHost;
extern std::shared_ptr<clsHosts> copiedHost;
extern QString editGroupName;
extern QString selectedGroupName;
extern QString selectedHostName;
// The two menu flags of the group loaded for the quick-access view.
extern bool groupUseName;
extern bool groupShowQuit;

} // namespace qv::admin
