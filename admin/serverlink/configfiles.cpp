/*
 * Moves configuration files between a server and the administrator's local copies, comparing CRCs
 * first where the build allows it. A get skips the download when the CRCs match; otherwise it
 * fetches into a temporary file, checks the XML and renames it over the old copy. A put asks
 * before overwriting a file whose server CRC differs from the remembered one, then sends chunks
 * and waits for the server's confirmation. Both hold commsBusy while they work, so an added exit
 * must release it. Answers arrive in shared variables such as serverFileCrc, transferPort and
 * transferFailReason, which the next request may change.
 */
#include "admin/serverlink/configfiles.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/readstate.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/serverlink/configpaths.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "common/wire/binaryfile.h"
#include "common/wire/crc32.h"
#include "common/wire/requests.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTcpSocket>
#include <QTimer>

#include <filesystem>
#include <system_error>

namespace qv::admin {

// Used both when a put finds the link busy and after a put has run; zero or less switches the
// pause off.
int configFilePutPauseMs = 1000;
// A put returns true both when the file was stored and when the user declined to overwrite; this
// flag is what tells the two apart.
bool configFilePutDeclined = false;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kRule = QString(49, QLatin1Char('-'));

// One table for the whole program, created at the first use. It holds the server CRC last seen or
// uploaded for each pair of server address and file name.
QHash<QString, quint32>& crcSlots()
{
    static QHash<QString, quint32> table;
    return table;
}

QString slotKey(const QString& serverAddress, const QString& name)
{
    // A tab cannot occur in an address or a file name, so the pair maps to one key.
    return serverAddress.trimmed() + QLatin1Char('\t') + name;
}

// Without a main window this and the helpers below do nothing, so a transfer can run with no
// window. The repaint is asked for at once because the steps that follow may keep the event loop
// waiting.
void status(const QString& text)
{
    if (MainWindow* w = mainWindow()) {
        w->setStatusText(4, text);
        w->repaintStatusBar();
    }
}

void progressVisible(bool visible)
{
    if (MainWindow* w = mainWindow())
        w->showTransferProgress(visible);
}

void progress(qint64 value, qint64 maximum)
{
    if (MainWindow* w = mainWindow())
        w->setTransferProgress(value, maximum);
}

void hourglass(bool on)
{
    if (MainWindow* w = mainWindow())
        w->setHourglass(on);
}

// Lets events run for ms milliseconds.
void pauseWithEvents(int ms)
{
    // For zero or less no event loop is started, so no events are handled either.
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // The caller is held here while events go on being handled, so code they reach may run and
    // change shared state before the caller continues.
    loop.exec();
}

// The text the file errors show: the user may lack the right to write the data folder.
QString authorityText(int number, const QString& description)
{
    return errorText(number, description) + kCrLf + kCrLf
           + QStringLiteral("You do not appear to have authority to write the configuration file. Please exit the "
                            "Quorvantis Administrator and then run the application 'As Administrator'. Or, ensure "
                            "that your user profile has adequate authority to the '")
           + dataPath + QStringLiteral("' directory.");
}

void reportGetAuthority(int number, const QString& description)
{
    const QString text = authorityText(number, description);
    qv::ui::MsgBox(text, qv::ui::Buttons::OK, qv::ui::Icon::Critical, QStringLiteral("ConfigFileGet"));
    WriteAuditLog(QStringLiteral("ConfigFileGet: ") + text);
}

// True means refused, with the user already told and the refusal logged; the caller only has to
// leave.
bool refuseName(const QString& name, const QString& title)
{
    const QString problem = ConfigFile_NameProblem(name);
    if (problem.isEmpty())
        return false;
    WriteAuditLog(title + QStringLiteral(": refused the file name '") + name + QStringLiteral("': ") + problem);
    qv::ui::MsgBox(QStringLiteral("The configuration file name '") + name
                       + QStringLiteral("' cannot be used as a local file name: ") + problem + QLatin1Char('.'),
                   qv::ui::Buttons::OK, qv::ui::Icon::Critical, title);
    return true;
}

// CRC-32 of a local file; false (with the error in number/description) when it cannot be read.
bool localCrc(const QString& path, quint32& crc, int& number, QString& description)
{
    // On success only crc is written, on failure only number and description, so the caller must
    // look at the result before using either.
    wire::clsBinaryFile file;
    if (!file.setFile(path)) {
        number = file.errorNumber();
        description = file.errorDescription();
        return false;
    }
    crc = wire::clsCRC32().GetFileCrc32(file);
    file.Dispose();
    return true;
}

// Replaces target by source in one step, so a failure leaves the old copy in place.
bool replaceFile(const QString& source, const QString& target, QString& description)
{
    std::error_code ec;
    // The overload with an error code reports a failure through ec instead of throwing. Source and
    // target lie in the same folder, so the rename never has to cross volumes.
    std::filesystem::rename(std::filesystem::path(source.toStdString()),
                            std::filesystem::path(target.toStdString()), ec);
    if (ec)
        description = QString::fromStdString(ec.message());
    return !ec;
}

} // namespace

// Only these names get a CRC slot, and the match is case-sensitive. For any other name the
// remembered CRC reads as 0, and a put then asks no conflict question.
const QStringList& ConfigFile_TrackedNames()
{
    static const QStringList names{
        QStringLiteral("hosts.xml"),    QStringLiteral("devices.xml"),  QStringLiteral("keyboards.xml"),
        QStringLiteral("tapspots.xml"), QStringLiteral("kvradmin.xml"), QStringLiteral("deploy.xml"),
        QStringLiteral("settings.xml"), QStringLiteral("partners.xml"), QStringLiteral("manifests.xml"),
        QStringLiteral("profiles.xml"), QStringLiteral("screenmaps.xml"), QStringLiteral("briopanels.xml")};
    return names;
}

// For these names a get shows no box when the server lacks the file and gives no general failure
// message. Other troubles, such as a corrupted file or a failed local write, are still reported.
bool ConfigFile_IsSilent(const QString& name)
{
    return name == QLatin1String("kvrpool.xml") || name == QLatin1String("screenmaps.xml")
           || name == QLatin1String("tamselserver.xml");
}

// Decides how the validating load in the download treats the file. Case does not matter here, so
// "ScreenMaps.xml" is loaded with Carried too.
xml::Controls ConfigFile_Controls(const QString& name)
{
    return name.compare(QLatin1String("screenmaps.xml"), Qt::CaseInsensitive) == 0 ? xml::Controls::Carried
                                                                                  : xml::Controls::Refused;
}

bool ConfigFile_CrcCapable(int serverBuild)
{
    // The limit itself does not count: a server of exactly kConfigFileCrcBuild is handled without
    // CRCs.
    return serverBuild > kConfigFileCrcBuild;
}

// Returns an empty text for a usable name, otherwise a reason worded to follow a colon in the
// refusal message. Names are joined directly to the server's local folder, so these checks are
// what keeps the resulting path inside it.
QString ConfigFile_NameProblem(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("the name is empty");
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("the name contains a path separator");
    // Two dots are refused anywhere in the name, so "a..b.xml" is turned down as well.
    if (name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return QStringLiteral("the name contains \"..\" or is \".\"");
    // The second test refuses a drive prefix such as "C:hosts.xml", which has no separator and so
    // passes the checks above.
    if (QDir::isAbsolutePath(name) || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return QStringLiteral("the name is an absolute path");
    // System calls that take C strings stop at a null character, so the file opened could be
    // another than the one checked.
    if (name.contains(QChar(0)))
        return QStringLiteral("the name contains a null character");
    return {};
}

void ConfigFileLastCRCSet(const QString& serverAddress, const QString& name, quint32 crc)
{
    // Untracked names are dropped without a word; for a tracked one the new value replaces the
    // old.
    if (ConfigFile_TrackedNames().contains(name))
        crcSlots().insert(slotKey(serverAddress, name), crc);
}

// Zero stands for "nothing remembered", be it an untracked name or a tracked one not yet seen on
// this server.
quint32 ConfigFileLastCRCGet(const QString& serverAddress, const QString& name)
{
    if (!ConfigFile_TrackedNames().contains(name))
        return 0;
    return crcSlots().value(slotKey(serverAddress, name), 0);
}

void ConfigFileLastCRCClear()
{
    crcSlots().clear();
}

QString ConfigFile_LocalPath(const clsServer& server, const QString& name)
{
    if (!ConfigFile_NameProblem(name).isEmpty())
        return {};
    const QString folder = Server_ConfigPathFor(dataPath, server.serverIP);
    // Folder and name are joined with nothing between them, so the folder must already end in a
    // separator. An empty result covers both a refused name and a server without a folder, and
    // callers have to test for it.
    return folder.isEmpty() ? QString() : folder + name;
}

// True means that the local copy matches the server's CRC or has just been replaced by a download
// whose XML loaded. On false, a local copy that existed before is still in place.
bool ConfigFileGet(ServerLink& link, clsServer& server, const QString& name)
{
    if (refuseName(name, QStringLiteral("ConfigFileGet")))
        return false;
    const bool crcCapable = ConfigFile_CrcCapable(server.serverBuild);
    if (!Server_MakeConfigPathFor(dataPath, server.serverIP, programFolder()))
        return false;
    // A get does not wait for a running transfer. It leaves before setting the flag itself, so it
    // cannot release the flag on behalf of the transfer that holds it.
    if (commsBusy)
        return false;
    const QString local = ConfigFile_LocalPath(server, name);
    if (local.isEmpty())
        return false;
    // The temporary file sits beside its target, "hosts.xml.tmp" next to "hosts.xml", so that the
    // final rename stays within one folder.
    const QString temporary = local + QStringLiteral(".tmp");
    SetCommsBusy(true);
    WriteAuditLog(kRule);

    if (crcCapable) {
        status(QStringLiteral("Retrieving CRC for server configuration file..."));
        WriteAuditLog(QStringLiteral("ConfigFileGet: Getting Server CRC for: ") + name);
        // A failed CRC request does not end the get: the code falls through to the download, as it
        // does for servers without CRCs.
        if (!link.ConfigFileCRCRequest(server, name)) {
            WriteAuditLog(QStringLiteral("ConfigFileGet: Could not get the Server CRC for: ") + name);
        } else {
            const quint32 serverCrc = serverFileCrc;
            WriteAuditLog(QStringLiteral("ConfigFileGet: Calculating local CRC for: ") + name);
            // Remembered whether or not a download follows. A later put compares the server's CRC
            // with this value to notice that the file was changed in between.
            ConfigFileLastCRCSet(server.serverIP, name, serverCrc);
            if (!QFileInfo::exists(local)) {
                status(QStringLiteral("Local administrator configuration file does not exist for: ") + name);
            } else {
                status(QStringLiteral("Calculating CRC for local administrator configuration file..."));
                quint32 crc = 0;
                int number = 0;
                QString description;
                // An existing local file that cannot be read ends the get here, before anything is
                // requested for download.
                if (!localCrc(local, crc, number, description)) {
                    reportGetAuthority(number, description);
                    progressVisible(false);
                    SetCommsBusy(false);
                    return false;
                }
                status(QStringLiteral("Completed calculating CRC for local administrator configuration file."));
                WriteAuditLog(QStringLiteral("ConfigFileGet: Comparing server CRC (") + wire::crcToSignedDecimal(serverCrc)
                              + QStringLiteral(") to local CRC (") + wire::crcToSignedDecimal(crc)
                              + QStringLiteral(") for: ") + name);
                // Equal CRCs make the existing copy count as current. The progress display has not
                // been switched on yet, so only the busy flag needs releasing.
                if (crc == serverCrc) {
                    ServerFile_CopyCurrent(server.key(), name);
                    WriteAuditLog(QStringLiteral("ConfigFileGet: No need to transfer from the server because the "
                                                 "server CRC matches local CRC for: ")
                                  + name);
                    status(QStringLiteral("Server configuration file matches the local administrator configuration file."));
                    SetCommsBusy(false);
                    return true;
                }
            }
        }
    }

    // The download. What was read of the old copy no longer counts: the file is not read until its
    // reader has been through the new one.
    ServerFile_ReadStarted(server.key(), name);
    // Cleared before the request, so that a port left over from an earlier transfer cannot be
    // taken for this server's offer.
    transferPort = 0;
    progress(0, 0);
    status(QString());
    progressVisible(true);
    WriteAuditLog(QStringLiteral("ConfigFileGet: Getting ") + name);
    // The request carries the local address and port the transfer will use, so both must be known
    // before its text is built.
    link.udp_Bind(server);
    const quint16 localPort = link.tcp_GetPort();
    const QString localIp = link.transferLocalIp();
    const QString text = wire::Req_FileTransfer(QLatin1Char('G'), name, server.serverBuild, localIp, localPort);
    WriteAuditLog(QStringLiteral("ConfigFileGet: Sending request to server from ") + localIp + QLatin1Char(':')
                  + QString::number(localPort));

    bool downloaded = false;
    // Set once the authority message has been shown, which keeps the general failure text further
    // down from reporting the same trouble again.
    bool fileError = false;
    bool cancelled = false;
    QString failure;   // why the download failed, for the file's read state
    // A false result covers an error as well as a time-out; requestFailed tells them apart for the
    // log, and either way the server is marked as not responding.
    if (!link.sendAndWait(text, 4, link.timings.ordinaryWaitMs)) {
        failure = QStringLiteral("the server did not answer the request");
        WriteAuditLog(requestFailed ? QStringLiteral("ConfigFileGet: Request to server has ended in error")
                                    : QStringLiteral("ConfigFileGet: Timed out waiting for server to respond to request"));
        Servers_NotResponding(server);
    } else {
        WriteAuditLog(QStringLiteral("ConfigFileGet: Server has responded to request"));
        if (transferPort <= 0) {
            // No port, no transfer: plainly a failed download.
            WriteAuditLog(QStringLiteral("ConfigFileGet: Server has responded to request, but transfer port = 0."));
            failure = QStringLiteral("the server offered no transfer");
        } else {
            QFile out(temporary);
            // Unbuffered, so a full disk shows at the write that fails, not after the transfer.
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
                reportGetAuthority(75, out.errorString());
                fileError = true;
                failure = out.errorString();
            } else {
                WriteAuditLog(QStringLiteral("ConfigFileGet: Connecting TCP to server at ") + server.serverIP
                              + QLatin1Char(':') + QString::number(transferPort));
                WriteAuditLog(QStringLiteral("ConfigFileGet: Waiting for file transfer to complete..."));
                const auto shown = QObject::connect(&link, &ServerLink::transferProgress, &link,
                                                    [](qint64 v, qint64 m) { progress(v, m); });
                // The file is read into memory whole once it is here: it is capped like an answer.
                const DownloadResult r = link.ReceiveFile(server, out, maxResponseBytes);
                // The connection is bound to the link, which outlives this call; left in place,
                // each further get would add another progress handler.
                QObject::disconnect(shown);
                out.close();
                // Done alone is not enough: an error on the output file turns a complete transfer
                // into a local write failure, handled by the next branch.
                if (r == DownloadResult::Done && out.error() == QFileDevice::NoError) {
                    downloaded = true;
                } else if (r == DownloadResult::LocalWriteError || r == DownloadResult::Done) {
                    // Writing here failed; the server did its part.
                    const QString reason = r == DownloadResult::Done ? out.errorString() : transferFailReason;
                    WriteAuditLog(QStringLiteral("ConfigFileGet: File transfer completed with error: ") + reason);
                    reportGetAuthority(75, reason);
                    fileError = true;
                    failure = reason;
                } else {
                    // For a time-out the reason is composed here, with the limit in seconds; the
                    // other ends use the text the transfer left behind.
                    const QString reason = r == DownloadResult::TimedOut
                                               ? QStringLiteral("Timed out: no data for more than %1 seconds.").arg(transTimeout)
                                               : transferFailReason;
                    WriteAuditLog(QStringLiteral("ConfigFileGet: File transfer completed with error: ") + AuditLog_WireText(reason));
                    failure = reason;
                    // The missing file is recognised by this exact text, tested again below when
                    // the read state is set, so both places must keep the same wording. It is
                    // tested ahead of the other ends, whose messages would not fit.
                    if (reason == QLatin1String("File does not exist.")) {
                        if (!ConfigFile_IsSilent(name))
                            qv::ui::MsgBox(QStringLiteral("The configuration file, '") + name
                                               + QStringLiteral("', was not found on the server named '")
                                               + server.serverName + QLatin1Char('\''),
                                           qv::ui::Buttons::OK, qv::ui::Icon::Critical,
                                           QStringLiteral("File Not Found on Server"));
                    } else if (r == DownloadResult::Cancelled) {
                        // The window whose Cancel was pressed tells what follows.
                        cancelled = true;
                    } else if (transferEndedByAnswer(r)) {
                        // Stopped here, or the server answered with its reason: it still responds.
                        qv::ui::MsgBox(r == DownloadResult::TooLarge
                                           ? QStringLiteral("The '") + name
                                                 + QStringLiteral("' configuration file was not taken from the server "
                                                                  "named '")
                                                 + server.serverName + QStringLiteral("':") + kCrLf + kCrLf + reason
                                           : QStringLiteral("The server named '") + server.serverName
                                                 + QStringLiteral("' could not send the '") + name
                                                 + QStringLiteral("' configuration file:") + kCrLf + kCrLf + reason,
                                       qv::ui::Buttons::OK, qv::ui::Icon::Exclamation,
                                       QStringLiteral("Network File Transfer"));
                    } else {
                        // Reached only for ends that transferEndedByAnswer does not count as an
                        // answer, so a server that gave its reason is not marked as silent.
                        Servers_NotResponding(server);
                    }
                }
            }
        }
    }
    progressVisible(false);

    bool result = false;
    if (!downloaded) {
        // A server without the file holds nothing that a write could lose: its reader decides.
        if (failure == QLatin1String("File does not exist."))
            ServerFile_ReadStarted(server.key(), name);
        else
            ServerFile_ReadFailed(server.key(), name, ReadFault_Fetch(failure));
        // A cancelled get has its own text and skips the general failure text, even for names that
        // are not silent.
        if (cancelled) {
            const QString text = QStringLiteral("The transfer of the '") + name
                                 + QStringLiteral("' configuration file was cancelled.");
            WriteAuditLog(QStringLiteral("ConfigFileGet: ") + text);
            status(text);
        } else if (!ConfigFile_IsSilent(name) && !fileError) {
            const QString failed = QStringLiteral("Failed to retrieve the '") + name
                                   + QStringLiteral("' configuration file from the server.");
            WriteAuditLog(QStringLiteral("ConfigFileGet: ") + failed);
            status(failed);
        }
        // The temporary file may never have been created, for instance when the server did not
        // answer; remove then merely returns false.
        QFile::remove(temporary);
    } else {
        WriteAuditLog(QStringLiteral("ConfigFileGet: File transfer completed successfully"));
        status(QStringLiteral("Validating XML of temporary configuration file..."));
        qv::xml::Document doc;
        // The parsed document is not kept. The load serves as a check that has to pass before the
        // old local copy may be replaced.
        if (!doc.load(temporary, ConfigFile_Controls(name))) {
            ServerFile_ReadFailed(server.key(), name, ReadFault_Parse(doc.parseError()));
            // The old local copy stays; the next download overwrites the temporary file.
            const QString corrupted = QStringLiteral("The '") + name
                                      + QStringLiteral("' file received from the server is corrupted");
            WriteAuditLog(QStringLiteral("ConfigFileGet: ") + corrupted);
            qv::ui::MsgBox(corrupted, qv::ui::Buttons::OK, qv::ui::Icon::Exclamation,
                           QStringLiteral("Network File Transfer"));
            status(QStringLiteral("The file received from the server is corrupted."));
        } else {
            WriteAuditLog(QStringLiteral("ConfigFileGet: Deleting old configuration file: ") + local);
            status(QStringLiteral("Deleting old local administrator configuration file..."));
            WriteAuditLog(QStringLiteral("ConfigFileGet: Renaming '") + temporary + QStringLiteral("' to '") + local
                          + QLatin1Char('\''));
            status(QStringLiteral("Renaming temporary configuration file to new name..."));
            QString description;
            // The deletion and the renaming reported above both happen inside this one call. If it
            // fails, the old copy is still there and the download stays in the temporary file.
            if (!replaceFile(temporary, local, description)) {
                reportGetAuthority(58, description);
                ServerFile_ReadFailed(server.key(), name, ReadFault_Fetch(description));
            } else {
                if (crcCapable)
                    status(QStringLiteral("The configuration file was retreived from the server."));
                result = true;
            }
        }
    }
    // Success and failure both end here, so this text replaces the more specific status set above;
    // the details remain in the audit log.
    status(QStringLiteral("Receiving and verifying configuration file has completed..."));
    progressVisible(false);
    SetCommsBusy(false);
    return result;
}

// True means that the server confirmed the upload or that the user declined to overwrite. False
// covers a missing server or local file, a refused name, a busy link and a failed transfer.
bool ConfigFilePut(ServerLink& link, const QString& name)
{
    // Reset ahead of every return, so a caller never sees the answer given to an earlier put.
    configFilePutDeclined = false;
    if (!currentServer)
        return false;
    if (refuseName(name, QStringLiteral("ConfigFilePut")))
        return false;
    clsServer& server = *currentServer;
    const QString local = ConfigFile_LocalPath(server, name);
    if (local.isEmpty() || !QFileInfo(local).isFile())
        return false;
    const bool crcCapable = ConfigFile_CrcCapable(server.serverBuild);
    // After the pause the put returns false without trying to send, so a caller that wants the
    // file stored has to call again; the pause spaces out such attempts.
    if (commsBusy) {
        WriteAuditLog(QStringLiteral("ConfigFilePut: Waiting one second after transfer to server..."));
        pauseWithEvents(configFilePutPauseMs);
        return false;
    }
    SetCommsBusy(true);

    if (crcCapable) {
        status(QStringLiteral("Retrieving CRC for server configuration file..."));
        hourglass(true);
        if (link.ConfigFileCRCRequest(server, name)) {
            const quint32 last = ConfigFileLastCRCGet(server.serverIP, name);
            // A conflict needs an earlier CRC to compare with. Remembered 100 and server 200
            // brings up the question, 100 and 100 does not, and neither does a remembered 0.
            if (last != 0 && serverFileCrc != last) {
                const qv::ui::Answer a = qv::ui::MsgBox(
                    QStringLiteral("The configuration file '") + name
                        + QStringLiteral("' has been changed on the server by another user.") + kCrLf + kCrLf
                        + QStringLiteral("Do you want to overwrite those changes?"),
                    qv::ui::Buttons::YesNo, qv::ui::Icon::Question, QStringLiteral("Configuration File Conflict"));
                if (a != qv::ui::Answer::Yes) {
                    // Nothing has been shown or opened for the transfer at this point, so only the
                    // busy flag and the hourglass have to be undone.
                    SetCommsBusy(false);
                    configFilePutDeclined = true;
                    status(QStringLiteral("Configuration file '") + name
                           + QStringLiteral("' was not saved to the server..."));
                    // The main window is told, so that it learns that the pending screen map
                    // changes did not reach the server.
                    if (name == QLatin1String("screenmaps.xml") && mainWindow())
                        mainWindow()->screenMapsChangesDropped();
                    hourglass(false);
                    return true;
                }
            }
        }
    }

    // An answer to the request does not by itself promise a transfer. If the port is still 0
    // afterwards, nothing is sent and the result stays false.
    transferPort = 0;
    progress(0, 0);
    status(QString());
    progressVisible(true);
    link.udp_Bind(server);
    const quint16 localPort = link.tcp_GetPort();
    const QString localIp = link.transferLocalIp();
    const QString text = wire::Req_FileTransfer(QLatin1Char('P'), name, server.serverBuild, localIp, localPort);

    bool result = false;
    if (!link.sendAndWait(text, 4, link.timings.ordinaryWaitMs)) {
        Servers_NotResponding(server);
    } else if (transferPort > 0) {
        // This exit and the one for an unreadable file undo everything by hand: socket, progress
        // display, busy flag and hourglass. Whatever is added to the set-up above needs undoing in
        // both.
        if (!link.ConnectTransfer(server)) {
            link.closeTransferSocket();
            Servers_NotResponding(server);
            progressVisible(false);
            SetCommsBusy(false);
            hourglass(false);
            return false;
        }
        // Cleared once the connection stands, so that what the checks after the loop find there
        // comes from this upload.
        transferFailed = false;
        transferFailReason.clear();
        QFile file(local);
        if (!file.open(QIODevice::ReadOnly)) {
            qv::ui::MsgBox(errorText(75, file.errorString()), qv::ui::Buttons::OK, qv::ui::Icon::Critical,
                           QStringLiteral("ConfigFilePut"));
            link.closeTransferSocket();
            progressVisible(false);
            SetCommsBusy(false);
            hourglass(false);
            return false;
        }
        // Taken once, as the bound of the loop and as the byte count the server has to confirm. An
        // empty file sends no chunk and goes straight to the confirmation with 0.
        const qint64 length = file.size();
        progress(0, length);
        // With a chunk size of 1000, a file of 2500 bytes goes out as 1000, 1000 and 500.
        while (file.pos() < length) {
            const QByteArray chunk = file.read(kConfigFileChunk);
            // No data before the expected end means a read error or a file that has become
            // shorter. The position would no longer advance, so without the break the loop would
            // not end.
            if (chunk.isEmpty()) {
                transferFailed = true;
                transferFailReason = file.errorString();
                break;
            }
            progress(file.pos(), length);
            // The count only: configuration files may hold credentials.
            WriteAuditLog(QStringLiteral("ConfigFilePut: Sending Data (%1 bytes)").arg(chunk.size()));
            // A failure without transferFailed only ends the loop; the wait for confirmation below
            // then settles how the transfer ended.
            if (!link.SendChunk(chunk)) {
                if (transferFailed)
                    Servers_NotResponding(server);
                break;
            }
        }
        file.close();
        // The file is on the server only once the server says it has every byte.
        bool confirmed = false;
        if (!transferFailed && file.error() == QFileDevice::NoError) {
            confirmed = link.WaitUploadConfirmed(length);
            if (!confirmed) {
                WriteAuditLog(QStringLiteral("ConfigFilePut: ") + AuditLog_WireText(transferFailReason));
                // The kind of end decides who is told: a server error is shown with its reason, an
                // end without an answer marks the server as not responding, and the rest is only
                // logged.
                const DownloadResult end = link.lastTransferEnd();
                if (end == DownloadResult::ServerError)
                    qv::ui::MsgBox(QStringLiteral("The server named '") + server.serverName
                                       + QStringLiteral("' could not store the '") + name
                                       + QStringLiteral("' configuration file:") + kCrLf + kCrLf + transferFailReason,
                                   qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QStringLiteral("ConfigFilePut"));
                else if (!transferEndedByAnswer(end))
                    Servers_NotResponding(server);
            }
        }
        // An orderly close, so the server reads every byte before it sees the end.
        if (QTcpSocket* s = link.transferSocket(); s && s->state() == QAbstractSocket::ConnectedState) {
            // The call returns at once and the socket closes after its pending data is written.
            // The loop below lets events run in steps of 5 ms so this can happen, and gives up
            // after about two seconds.
            s->disconnectFromHost();
            const qint64 start = linkClockMs();
            while (s->state() != QAbstractSocket::UnconnectedState && linkClockMs() - start < 2000)
                pauseWithEvents(5);
        }
        link.closeTransferSocket();
        // Only the server's confirmation counts, not the fact that every chunk was handed over.
        result = confirmed;
    }
    progressVisible(false);
    SetCommsBusy(false);

    WriteAuditLog(QStringLiteral("ConfigFilePut: Waiting one second after transfer to server..."));
    // The pause follows a failed transfer too. The busy flag is already released, so another
    // transfer may start from the events handled here, while the hourglass stays on until the end.
    pauseWithEvents(configFilePutPauseMs);

    if (result && crcCapable) {
        status(QStringLiteral("Configuration file has been saved."));
        quint32 crc = 0;
        int number = 0;
        QString description;
        // The server now holds the local file, so its CRC becomes the remembered one. Without this
        // the next put would take this upload for a change by another user.
        if (localCrc(local, crc, number, description))
            ConfigFileLastCRCSet(server.serverIP, name, crc);
    }
    hourglass(false);
    return result;
}

} // namespace qv::admin
