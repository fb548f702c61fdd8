/*
 * Composes local file names and "~"-separated requests, and fetches a device file from a server.
 * DeviceFileGet checks the address, builds the name and hands over to DeviceFileGetAs, which
 * binds, sends the request, waits for the reply, receives into a temporary file and renames it.
 * The outcome arrives partly through the shared variables transferPort, transferComplete and
 * transferFailReason, which are not tied to one fetch. Two fetches must therefore not overlap, and
 * the first two are reset before the step that reads them.
 */
#include "admin/sessions/devicefiles.h"

#include "admin/core/servers.h"
#include "admin/core/sessionmodel.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/sessions/sessionlist.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace qv::admin {

namespace {

// Accepts a text as a single path component. Both kinds of separator are refused, and so is ".."
// anywhere, even inside "a..b". A null character would end the C string given to std::rename too
// early.
bool plainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

} // namespace

bool isDottedIPv4(const QString& address)
{
    // The alternatives cover 250-255, 200-249 and 0-199, so 256 finds no match. A part such as
    // "07" passes, while "007" does not, because three digits must start with 1 or 2.
    static const QRegularExpression re(QStringLiteral("^(25[0-5]|2[0-4]\\d|1?\\d?\\d)(\\.(25[0-5]|2[0-4]\\d|1?\\d?\\d)){3}$"));
    return re.match(address).hasMatch();
}

QString deviceFileName(const QString& base, const QString& address, const QString& extension)
{
    return base + QLatin1Char('.') + address + QLatin1Char('.') + extension;
}

QString Connections_GetFilename(const QString& path)
{
    // The later of the two separators wins, so mixed paths work: "a\b/c.txt" gives "c.txt". A path
    // that ends in a separator gives an empty name.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString sessionLogName(const QString& prefix, const clsConnection& c, int build)
{
    // The screen dump ignores the build and gets no ".log" ending.
    if (prefix == QLatin1String("QuorvantisScreenDump")) {
        const QString id = c.sessionID.trimmed();
        return plainName(id) ? prefix + QLatin1Char('.') + id : QString();
    }
    if (build >= 139) {
        const QString suffix = c.logFileSuffix.trimmed();
        return plainName(suffix) ? prefix + QLatin1Char('.') + suffix + QStringLiteral(".log") : QString();
    }
    const QString ip = c.IPAddress.trimmed();
    return isDottedIPv4(ip) ? prefix + QLatin1Char('.') + ip + QStringLiteral(".log") : QString();
}

QString Req_DeviceFile(const QString& id, const QString& base, const QString& extension, const QString& localIp,
                       quint16 localPort)
{
    // The port is zero-padded to five digits, so 5010 is sent as "05010" and the highest port,
    // 65535, just fits.
    return QStringLiteral("A8~0C~") + sid5(id) + QStringLiteral("~DG~") + padField(base, 8) + QLatin1Char('~')
           + padField(extension, 3) + QLatin1Char('~') + padField(localIp.trimmed(), 15) + QLatin1Char('~')
           + QStringLiteral("%1").arg(localPort, 5, 10, QLatin1Char('0')) + QLatin1Char('~');
}

QString Req_RemoteProgram(const QString& id, bool pressAnyKey, bool clearScreen, const QString& command)
{
    // The length field has exactly two digits: 7 characters give "07" and 99 give "99". A longer
    // count would not fit, hence the fixed "00".
    const QString length = command.size() >= 100 ? QStringLiteral("00") : QStringLiteral("%1").arg(command.size(), 2, 10, QLatin1Char('0'));
    return QStringLiteral("A8~0F~") + sid5(id) + QLatin1Char('~') + (pressAnyKey ? QLatin1Char('1') : QLatin1Char('0'))
           + QLatin1Char('~') + (clearScreen ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char('~') + length
           + QLatin1Char('~') + command + QLatin1Char('~');
}

DeviceFileOutcome DeviceFileGet(ServerLink& link, clsServer& server, const QString& id, const QString& address,
                                const QString& base, const QString& extension, const QString& folder, QString* error)
{
    // Checked first because the address becomes part of the local file name on the next step.
    if (!isDottedIPv4(address))
        return DeviceFileOutcome::BadAddress;
    return DeviceFileGetAs(link, server, id, base, extension, deviceFileName(base, address, extension), folder, error);
}

DeviceFileOutcome DeviceFileGetAs(ServerLink& link, clsServer& server, const QString& id, const QString& base,
                                  const QString& extension, const QString& localName, const QString& folder,
                                  QString* error)
{
    // Stands before any traffic or file access, so a refused name leaves the link, the shared
    // variables and the disk as they were.
    if (!plainName(localName))
        return DeviceFileOutcome::BadAddress;
    // Cleared before the request, so that a port left from an earlier fetch cannot pass for the
    // answer to this one. Still 0 after a reply means that no port was announced.
    transferPort = 0;
    if (!link.udp_Bind(server)) {
        Servers_NotResponding(server);
        return DeviceFileOutcome::NoReply;
    }
    // The local port has to be known before the request is built, since the request carries it
    // together with the local address.
    const quint16 port = link.tcp_GetPort();
    if (!link.sendAndWait(Req_DeviceFile(id, base, extension, link.transferLocalIp(), port), 4, link.timings.ordinaryWaitMs)) {
        Servers_NotResponding(server);
        return DeviceFileOutcome::NoReply;
    }
    if (transferPort < 1)
        return DeviceFileOutcome::NoSession;
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + localName;
    // The temporary file lies in the target's own folder, so the later rename stays within one
    // file system and moves no data.
    QFile tmp(target + QStringLiteral(".tmp"));
    if (!tmp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = tmp.errorString();
        return DeviceFileOutcome::LocalError;
    }
    transferComplete = false;
    const DownloadResult r = link.ReceiveFile(server, tmp);
    // Closing writes out buffered data and has to come before the file is removed or renamed.
    tmp.close();
    // The old copy stays unless the server said the whole file came.
    if (r != DownloadResult::Done || !transferComplete) {
        QFile::remove(tmp.fileName());
        if (r == DownloadResult::Cancelled)
            return DeviceFileOutcome::Cancelled;
        if (r == DownloadResult::LocalWriteError) {
            if (error)
                *error = transferFailReason;
            return DeviceFileOutcome::LocalError;
        }
        if (transferFailReason.trimmed().isEmpty())
            transferFailReason = QStringLiteral("The transfer ended before the server reported it complete.");
        return DeviceFileOutcome::Failed;
    }
    // std::rename replaces an existing target on POSIX systems, whereas QFile::rename refuses to
    // overwrite one. If it fails, the earlier copy is still in place and only the temporary file
    // is removed.
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        if (error)
            *error = QStringLiteral("The received file could not replace '") + target + QStringLiteral("'.");
        QFile::remove(tmp.fileName());
        return DeviceFileOutcome::LocalError;
    }
    return DeviceFileOutcome::Done;
}

} // namespace qv::admin
