#pragma once
// Live device sessions as the administrator sees them: loaded from sessions.xml of the data
// folder (one <session> per session, its fields as attributes, var1..var10 and transferResult) or
// generated (--generate-sessions N). The requests that list, query and act on them live in
// SimServer; this keeps the table, builds the fixed-column session record and answers the
// group and subnet questions.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace simserver {

// The host screen a session shows, as sessions.xml gives it (<screen> inside the <session>): each
// row's text, a code below 32 written as U+E000 + code; its colours and attributes, two
// hexadecimal digits a cell; the input fields' first and last positions.
struct HostScreen {
    QString emulation;
    int rows = 0, cols = 0;
    QStringList text, color, attr;   // one entry a row
    QList<std::pair<int, int>> fields;
};
// The capture file of a screen, served as "QuorvantisScreenMap." + the session id: short rows are
// filled with blanks (colour and attribute "00"), long ones cut; codes below 32 are written as
// the bytes they stand for.
QByteArray captureFile(const HostScreen& screen);

struct LiveSession {
    QString deviceName, IPAddress, sessionStarted, lastActivity, deviceType, sessionID, clientVersion,
        clientStatus, macAddress, deviceHeight, deviceWidth, isMonitored, userID, isActive, deviceManagement,
        deviceManagementAllowed, deviceGroup, deviceCRC, sessionStatus, logFileSuffix, hostIPAddress,
        publicIPAddress, hostPort, clientPort, clientUID;
    QStringList userVariables;   // ten values
    QString transferResult;      // one character answered to a transfer of this session; may be blank
    std::optional<HostScreen> screen;   // none: the session has no screen to capture
    bool console = false;        // a console client's own session (not from sessions.xml)
};

// What the server knows of a connected console client: its connect request (device name, MAC,
// program CRC and version, its own address), where its datagrams come from, its device
// information (rows and columns), and the session's times and monitor.
struct ConsoleClient {
    QString id, deviceName, address, publicAddress, macAddress, crc, version, rows, cols, hostAddress;
    quint16 hostPort = 0, clientPort = 0;
    QDateTime started, lastActivity;
    bool monitored = false;
};
// The session record of a console client, as the administrator lists it.
LiveSession consoleSession(const ConsoleClient& c);

// The record lengths older servers send; 325 is the whole record.
inline constexpr int kFullRecordLength = 325;
bool isRecordLength(int length);

// Subnet of a session: the first three octets of its address and ".".
QString subnetOf(const QString& ip);

class LiveSessions {
public:
    // A missing file is an empty table; a file that does not parse is an error.
    bool load(const QString& path, QString* error);
    void generate(int count);

    int count() const { return int(m_sessions.size()); }
    // The console clients' sessions now, in place of those given before (after the listed ones).
    void setConsoleSessions(const QList<LiveSession>& sessions);
    const QList<LiveSession>& all() const { return m_sessions; }
    // By the id of a request: compared with leading zeros and blanks ignored.
    LiveSession* find(const QString& id);
    bool remove(const QString& id);

    // The record after the tag ("A9~08~" ...): text of kFullRecordLength characters cut to length.
    static QByteArray record(const QByteArray& tag, const LiveSession& s, int length);
    // A record whose session id is blank (the end of the walk, or an unknown session).
    static QByteArray blankRecord(const QByteArray& tag, int length);

    // The session that follows id in table order (the first for "00000" or an id not found
    // before any), nullptr at the end.
    const LiveSession* after(const QString& id) const;

    // Names of a group list (12): kind S subnets, T device types, G device groups; sorted, distinct.
    QStringList groups(const QString& kind) const;
    // Subnets of one device type (T) or device group (G) (13).
    QStringList subnets(const QString& kind, const QString& name) const;
    // Sessions of a session list (14): A all, S one subnet, T/G a type/group in a subnet, U a
    // unique id.
    QList<const LiveSession*> matching(const QString& kind, const QString& name, const QString& subnet) const;

private:
    QList<LiveSession> m_sessions;
};

} // namespace simserver
