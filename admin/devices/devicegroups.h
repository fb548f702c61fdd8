#pragma once
// Device groups of the current server and their file devices.xml: how the devices of an address
// range (optionally narrowed by device type and server address) connect and behave.
//
// The reader keeps the loaded document: what it does not take (a default-named group with a
// range, a repeated description, unknown attributes and elements, comments) is written back
// unchanged by the writer, which rewrites the groups it knows in place.

#include "admin/core/keyedcollection.h"
#include "admin/devices/altkeyboards.h"
#include "admin/keyboards/barcodes.h"
#include "platform/xml/dom.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

class ServerLink;

inline constexpr const char* kDevicesFileName = "devices.xml";
inline constexpr const char* kDefaultDeviceGroup = "Default Device Group";

class clsDevice {
public:
    QString lowRange;
    QString highRange;
    QString deviceType;
    QString Description;
    bool allowConnect = true;
    bool allowDual = true;
    QString hostGroup = QStringLiteral("Default");
    bool displayOIA = true;
    bool debugOIA = false;
    bool allowColor = true;
    QString devicePrefix;
    qint16 deviceSuffixOctets = 3;
    bool deviceSuffixUseDecimal = false;
    qint16 backlightTimer = 10;
    qint16 keyTimeout = 120;
    bool barcodesEnabled = true;
    bool fillShortScan = true;
    bool lastFieldEnter = false;
    qint16 vtAlarmCol = 0;
    qint16 vtAlarmRow = 0;
    QString vtAlarmChar = QStringLiteral(" ");
    bool vtAlarmHideID = false;
    QString alarmHandler = QStringLiteral("long");
    QString messageMethod = QStringLiteral("popup");
    QString messageLocation = QStringLiteral("top");
    QString messageAudible = QStringLiteral("double");
    QString barcodePrefix;
    QString barcodeSuffix;
    QString callDescription1, callFileName1, callProgram1;
    QString callDescription2, callFileName2, callProgram2;
    QString callDescription3, callFileName3, callProgram3;
    colBarcodes barCodes;
    bool printEnabled = false;
    bool printDisplayScreen = false;
    QString printStartId;
    qint16 printStartCol = 0;
    qint16 printStartRow = 0;
    QString printEndId;
    QString printCRLFId;
    QString printCompletionAction;
    QString printCancelAction;
    QString printDevice;
    qint32 printBaudRate = 0;
    qint16 printDataBits = 0;
    QString printParity;
    qint16 printStopBits = 0;
    QString printFlowControl;
    qint16 printTimeout = 0;
    QString script5250;
    QString script3270;
    QString scriptVT;
    colAltKeybrds altKeyboards;
    QString serverIP;
    bool printThrottle = false;
    QString printContinueId;
    QString printContinueAction;
    qint16 maxConnections = 0;

    // The element of the loaded devices.xml this group was read from (null for a group made
    // here): the writer rewrites it in place, keeping what the reader did not take.
    xml::Element source;
    // Set for a group read back from the group dialog. A group as read is not rewritten: its
    // element goes back byte for byte, whatever this server's build would write for it.
    bool edited = false;
};

// Keyed "DESC-" + the trimmed lower-case description.
class colDevices : public KeyedCollection<clsDevice> {
public:
    // Adds a copy of values under key ("" = keyOf(values.Description)). A key already present
    // shows the error box titled "Add" and adds nothing (nullptr).
    std::shared_ptr<clsDevice> Add(const clsDevice& values, const QString& key = {});
    // The filter editor's short form: range, type and description, every other field default.
    std::shared_ptr<clsDevice> Add(const QString& lowRange, const QString& highRange, const QString& deviceType,
                                   const QString& description);
    static QString keyOf(const QString& description);
};

// The groups of the current server, replaced by every Devices_Load.
extern colDevices deviceGroups;

// What decides the file's form: the server build and whether server-IP filters are on.
struct DevicesFormat {
    int build = 0;
    bool advanced = false;
};
// currentServer's build and the administration settings' advanced_device_groups.
DevicesFormat Devices_CurrentFormat();

// --- the read state of devices.xml ------------------------------------------------------------
// deviceGroups may be written to the server only while it holds this server's complete file:
// set by a complete Devices_Load, cleared by a failed fetch, a file that does not parse or lacks
// its root, a faulty group, a failed kvradmin.xml fetch, and (implicitly) by a change of server.
struct DevicesReadState {
    bool complete = false;
    QString server;              // address:port the file was read from
    QString fault;               // why it is not complete ("" when it is)
    xml::Document document;      // the loaded file, edited in place by the writer
    QList<xml::Element> skipped; // root children the reader passed over, kept as they are
};
extern DevicesReadState devicesReadState;

// True when deviceGroups may be saved to currentServer; otherwise fault (when given) says why.
// The one question every writer of devices.xml asks.
bool Devices_CanWrite(QString* fault = nullptr);
// Marks the groups as not this server's complete file (the server's read state of devices.xml too).
void Devices_MarkIncomplete(const QString& fault);
// True when deviceGroups may be saved; otherwise tells the user which file and why it is not
// written (the read state's box, titled title). The one road of every writer of devices.xml.
bool Devices_MayWrite(const QString& title);

// --- reading and writing --------------------------------------------------------------------
// Rebuilds groups from a local devices.xml (see the file's format in the .cpp). A file that does
// not parse is shown under "Devices Load Error:" and gives the default group alone (true). False
// when a group is faulty: the groups before it stay, the default group is not added. state, when
// given, receives the document and whether the read was complete.
bool Devices_Read(const QString& path, colDevices& groups, const DevicesFormat& format,
                  DevicesReadState* state = nullptr);
// The same with the current server's format (the connection-filter editor).
bool Devices_Read(const QString& path, colDevices& groups);

// The file's text for groups: the state's document rewritten in place (a fresh one when it has
// none). Throws RunError when a text cannot stand in XML.
QByteArray Devices_Write(const colDevices& groups, const DevicesFormat& format, DevicesReadState& state);

// Fetches devices.xml of currentServer and reads it into deviceGroups. False when the fetch or
// the reading failed (a failed fetch leaves the default group alone).
bool Devices_Load(ServerLink& link);
// Writes deviceGroups to the local copy and puts it to the server; reports a failed upload. False
// when nothing was written (refused by the read state or a faulty text, each reported) or the
// upload failed.
bool Devices_Save(ServerLink& link);

// The cells of a group's row in the Device Groups view, in column order (the first is the row's
// text).
QStringList Devices_RowCells(const clsDevice& group, const DevicesFormat& format);

// The default group's record with the values the reader gives it.
clsDevice Devices_DefaultGroup();

} // namespace qv::admin
