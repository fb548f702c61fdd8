/*
 * Turns datagrams of the request socket, and reply texts handed in by other callers, into typed
 * values. ReceiveRequestDatagram unwraps a datagram, chooses the branch by the two-character code
 * in columns 4 and 5, fills the store of that code and raises replyArrived last, which ends the
 * sender's wait. The parsers cut fixed columns, and the length of the text decides which later
 * fields exist; absent ones get a default. Results land in shared link state or in the caller's
 * ReplyTargets, so a requester should read them before a later reply replaces them.
 */
#include "admin/serverlink/replies.h"

#include "admin/core/auditlog.h"
#include "admin/core/servers.h"
#include "common/wire/packet.h"
#include "platform/text/ansi.h"

namespace qv::admin {

QString replyField(const QString& text, int column, int width)
{
    // A column past the end gives an empty string. Column 4 with width 2 of "A9~05~" gives "05".
    return text.mid(column - 1, width);
}

namespace {

// Widths 100..155 travel as two hexadecimal digits of width + 100 ("C8".."FF").
QString decodeWidth(const QString& raw)
{
    // Plain text order separates the two forms, since digits sort before letters: "80" stays as it
    // is, while "E4" is 228 and becomes "128". Text that sorts high but is not hexadecimal is
    // returned unchanged.
    if (raw.compare(QStringLiteral("C8"), Qt::CaseSensitive) >= 0) {
        bool ok = false;
        const int v = raw.toInt(&ok, 16);
        if (ok)
            return QString::number(v - 100);
    }
    return raw;
}

} // namespace

std::shared_ptr<clsConnection> ParseSessionRecord(const QString& t)
{
    // Views into the record, copied once: session lists run to many thousand records.
    const QStringView v(t);
    const auto raw = [&](int column, int width) { return v.mid(column - 1, width).toString(); };
    const auto trim = [&](int column, int width) { return v.mid(column - 1, width).trimmed().toString(); };
    // An optional field counts as present when at least one character follows its last column. The
    // group in columns 161 to 210 is therefore read from length 211 on, and a record of exactly
    // 210 gives "n/a".
    const int len = int(t.size());
    auto c = std::make_shared<clsConnection>();
    // The id keeps its padding, and AddSessionRecord uses it in this form as the collection key.
    c->sessionID = raw(7, 5);
    c->deviceName = raw(13, 10);
    c->IPAddress = trim(24, 15);
    c->sessionStarted = raw(40, 19);
    c->lastActivity = raw(60, 19);
    c->deviceType = raw(80, 10);
    c->clientVersion = raw(91, 10);
    c->clientStatus = raw(102, 10);
    c->macAddress = raw(113, 12);
    c->deviceHeight = raw(126, 2);
    c->deviceWidth = decodeWidth(raw(129, 2));
    c->isMonitored = raw(132, 1);
    c->userID = len > 155 ? trim(134, 20) : QStringLiteral("[unsupported]");
    c->isActive = len > 155 ? raw(155, 1) : QStringLiteral("Y");
    c->deviceManagement = len < 158 ? 0 : qint16(leadingInteger(trim(157, 1)));
    // A shorter record keeps the value a new clsConnection starts with.
    if (len > 159)
        c->deviceManagementAllowed = qint16(leadingInteger(trim(159, 1)));
    c->deviceGroup = len < 211 ? QStringLiteral("n/a") : trim(161, 50);
    c->deviceCRC = len < 220 ? QStringLiteral("n/a") : trim(212, 8);
    // Must come after isActive is set. A record of 155 characters or less got "Y" there, so it
    // shows "Active".
    if (len > 235)
        c->sessionStatus = trim(221, 15);
    else
        c->sessionStatus = c->isActive == QLatin1String("Y") ? QStringLiteral("Active")
                                                            : QStringLiteral("Inactive");
    // The five fields from column 237 to 311 come together or not at all, so one test on the end
    // of the last covers them.
    const bool hasAddresses = len > 311;
    const QString na = QStringLiteral("n/a");
    c->logFileSuffix = hasAddresses ? trim(237, 31) : QString();
    c->hostIPAddress = hasAddresses ? trim(269, 15) : na;
    c->publicIPAddress = hasAddresses ? trim(285, 15) : na;
    c->hostPort = hasAddresses ? trim(301, 5) : na;
    c->clientPort = hasAddresses ? trim(307, 5) : na;
    c->clientUID = len < 325 ? QString() : trim(313, 12);

    // Blanks are replaced when the record is too short to carry a status, or when its status is
    // one of the two below. With another status in a long record the blank name stays.
    if (QStringView(c->deviceName).trimmed().isEmpty()) {
        const bool shortRecord = len <= 235;
        const bool teStatus = c->sessionStatus == QLatin1String("TE-5250")
                              || c->sessionStatus == QLatin1String("TE-3270");
        if (shortRecord || teStatus)
            c->deviceName = QStringLiteral("{Automatic}");
    }
    return c;
}

std::shared_ptr<clsConnection> AddSessionRecord(colConnections& sessions, const QString& text)
{
    // When the id is already in the collection, the caller gets this new record while the
    // collection keeps the earlier one.
    auto c = ParseSessionRecord(text);
    sessions.AddEntry(c, c->sessionID);
    return c;
}

ServerStatsReply ParseStatsReply(const QString& t)
{
    const int len = int(t.size());
    ServerStatsReply r;
    r.upDays = replyField(t, 7, 4);
    r.upHours = replyField(t, 12, 2);
    r.upMinutes = replyField(t, 15, 2);
    r.upSeconds = replyField(t, 18, 2);
    // From 47 characters on, a five-column count at column 42 takes the place of the three-column
    // one, which ends at 999.
    r.connections = len > 46 ? replyField(t, 42, 5) : replyField(t, 21, 3);
    r.build = replyField(t, 25, 3);
    r.serial = len >= 39 ? replyField(t, 29, 10) : QStringLiteral("{unsupported}");
    r.adminAvailable = len >= 55 && replyField(t, 54, 1) == QLatin1String("Y");
    if (len > 97) {
        r.osPlatform = replyField(t, 56, 15).trimmed();
        r.osVersion = replyField(t, 72, 10).trimmed();
        r.javaVersion = replyField(t, 83, 15).trimmed();
    }
    return r;
}

void ApplyStatsToServer(const QString& t, clsServer& s)
{
    const int len = int(t.size());
    s.serverUpDays = replyField(t, 7, 4);
    s.serverUpHours = replyField(t, 12, 2);
    s.serverUpMinutes = replyField(t, 15, 2);
    s.serverUpSeconds = replyField(t, 18, 2);
    s.serverConnections = qint16(leadingInteger(replyField(t, 21, 3)));
    if (len > 38) {
        const QString serial = replyField(t, 29, 10);
        // A serial of seven characters gets an "S", so "1234567" is stored as "1234567S"; other
        // lengths keep their padding. ParseStatsReply leaves the serial as received.
        s.serverSN = serial.trimmed().size() == 7 ? serial.trimmed() + QLatin1Char('S') : serial;
    } else {
        s.serverSN = QStringLiteral("{unsupported}");
    }
    if (len > 46)
        s.serverConnections = qint16(leadingInteger(replyField(t, 42, 5)));
    s.serverAdminAvailable = len >= 55 && replyField(t, 54, 1) == QLatin1String("Y");
    if (len > 97) {
        s.osPlatform = replyField(t, 56, 15).trimmed();
        s.osVersion = replyField(t, 72, 10).trimmed();
        s.javaVersion = replyField(t, 83, 15).trimmed();
    } else {
        // The entry outlives a single reply, so values from an earlier, longer one must not
        // remain.
        s.osPlatform.clear();
        s.osVersion.clear();
        s.javaVersion.clear();
    }
    // Last: the status query waits for a non-zero build, so every other field is in place first.
    s.serverBuild = qint16(leadingInteger(replyField(t, 25, 3)));
}

UserVariables ParseUserVariables(const QString& t)
{
    UserVariables v;
    if (t == QLatin1String("A9~1A~~")) {
        // The server's mark for a session that no longer exists.
        v.lowerBound = 1;
        for (int i = 0; i < 10; ++i)
            v.entries << QString();
        return v;
    }
    // Drops the six-character header and the closing character, then splits: "A9~1A~x~~z~" becomes
    // "x~~z" and gives "x", an empty entry and "z". Empty entries are kept so that positions hold.
    QString body = t.mid(6);
    body.chop(1);
    v.entries = body.split(QLatin1Char('~'));
    return v;
}

AgentStatsReply ParseAgentStats(const QString& t)
{
    AgentStatsReply a;
    a.flag = replyField(t, 7, 1);
    // Eight columns per counter plus one between them: the last ends at column 43, and the text
    // length starts at 45.
    const int columns[4] = {9, 18, 27, 36};
    for (int i = 0; i < 4; ++i)
        a.counters[i] = leadingInteger(replyField(t, columns[i], 8));
    const qint64 textLength = leadingInteger(replyField(t, 45, 3));
    // The announced length is an upper limit; a reply that ends sooner gives the shorter text.
    if (textLength > 0)
        a.text = replyField(t, 49, int(textLength));
    return a;
}

namespace {

quint32 leadingHex(const QString& text)
{
    // Reading stops at the first character that is not a hexadecimal digit: "1f G" gives 31, and
    // empty text gives 0. Eight digits fill the 32 bits exactly.
    quint32 v = 0;
    for (QChar ch : text) {
        const int d = QStringLiteral("0123456789ABCDEF").indexOf(ch.toUpper());
        if (d < 0)
            break;
        v = (v << 4) | quint32(d);
    }
    return v;
}

} // namespace

ReplyDisposition ReceiveRequestDatagram(const QByteArray& datagram, ReplyTargets& targets)
{
    // Set before the checks, so a datagram rejected below also counts as traffic.
    lastPacketTime = linkClockMs();
    AuditLog_RawData(QStringLiteral("sockConnections_DataArrival(%1 bytes) = ").arg(datagram.size()),
                     AuditLog_Datagram(datagram));
    const wire::Unwrapped u = wire::UnwrapPacket(datagram);
    if (!u.hasSignature)
        return ReplyDisposition::NoSignature;
    const QString& t = u.text;
    if (!t.startsWith(QLatin1String("A9")))
        return ReplyDisposition::NotReply;

    const QString code = replyField(t, 4, 2);
    if (code == QLatin1String("01")) {
        // A blank id ends the list. Records before it return Streamed without replyArrived, so one
        // wait in sendAndWait can span several records.
        if (replyField(t, 7, 5).trimmed().isEmpty()) {
            replyArrived = true;
            return ReplyDisposition::Handled;
        }
        AddSessionRecord(targets.currentConnections, t);
        return ReplyDisposition::Streamed;
    }
    if (code == QLatin1String("05")) {
        targets.querySession = replyField(t, 7, 5);
        targets.queryResult = replyField(t, 13, 1);
    } else if (code == QLatin1String("06")) {
        serverStatsReply = ParseStatsReply(t);
    } else if (code == QLatin1String("08")) {
        // Unlike code 01, a record here also raises replyArrived and ends the wait;
        // endOfSessionList tells the requester that no more follow.
        if (replyField(t, 7, 5).trimmed().isEmpty())
            endOfSessionList = true;
        else
            AddSessionRecord(targets.currentConnections, t);
    } else if (code == QLatin1String("0A")) {
        queriedSession = ParseSessionRecord(t);
    } else if (code == QLatin1String("0B")) {
        transferPort = qint32(leadingInteger(replyField(t, 7, 5)));
        WriteAuditLog(QStringLiteral("sockConnections.DataArrival(): Server is waiting for TCP connection on port ")
                      + QString::number(transferPort));
    } else if (code == QLatin1String("0E")) {
        accessModeReply = qint32(leadingInteger(replyField(t, 7, 1)));
    } else if (code == QLatin1String("12")) {
        transferPort = qint32(leadingInteger(replyField(t, 7, 5)));
    } else if (code == QLatin1String("15")) {
        targets.serverDateTime = replyField(t, 7, 14);
    } else if (code == QLatin1String("16")) {
        targets.queryResult = replyField(t, 7, 1);
    } else if (code == QLatin1String("1A")) {
        sessionUserVariables = ParseUserVariables(t);
        // A blank record replaces the result of an earlier 0A reply, so old session data is not
        // shown beside these variables.
        queriedSession = std::make_shared<clsConnection>();
    } else if (code == QLatin1String("1E")) {
        serverFileCrc = leadingHex(replyField(t, 7, 8));
    } else if (code == QLatin1String("21")) {
        agentStatsReply = ParseAgentStats(t);
    } else {
        // replyArrived stays unset, so the sender goes on waiting and resending.
        return ReplyDisposition::UnknownCode;
    }
    // Raised after the store is filled, because a requester reads the store once its wait has
    // ended.
    replyArrived = true;
    return ReplyDisposition::Handled;
}

} // namespace qv::admin
