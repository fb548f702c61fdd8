/*
 * Takes a deployment package from a local zip archive to the server in two stages that the caller
 * runs in order. Verification lists the archive, extracts its two entries into the files folder
 * and loads the package's descriptor into importDescriptors. Import then uploads the extracted
 * deploy.zip, puts a copy of that descriptor into deployDescriptors, saves the server's deploy.xml
 * and loads the list again. The stages share no arguments: what passes between them is the
 * extracted files and importDescriptors, so an import works on whatever was verified last.
 */
#include "admin/deployment/package.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/servers.h"
#include "admin/deployment/descriptors.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/software.h"
#include "admin/serverlink/transfer.h"
#include "common/wire/binaryfile.h"
#include "common/wire/crc32.h"
#include "common/wire/requests.h"
#include "platform/ui/prompt.h"
#include "platform/zip/zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qv::admin {

// Set by Deployment_PackagePut on a CrcError verdict and read by Deploy_Import to choose between
// its two failure messages.
bool transferCrcError = false;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kZip = QStringLiteral("deploy.zip");
const QString kXml = QStringLiteral("deploy.xml");

// Holds the busy state for as long as the object lives, so the many early returns of
// Deployment_PackagePut need no clean-up of their own. Copying is barred because a second
// destructor would clear the state too early.
class BusyScope {
public:
    BusyScope() { SetCommsBusy(true); }
    ~BusyScope() { SetCommsBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// Callers may pass an empty StatusLine; calling an empty std::function would throw, hence the
// test.
void say(const StatusLine& status, const QString& text)
{
    if (status)
        status(text);
}

void invalidPackage(const QString& reason)
{
    ui::MsgBox(reason, ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Invalid Deployment Package"));
}

// Asks once per run; a blank answer is a refusal, and nothing of the answer is kept.
std::optional<QString> askPassword()
{
    const std::optional<QString> answer = ui::prompter().password(QStringLiteral("Please enter the Package Password:"),
                                                                  QStringLiteral("Import Deployment Package"));
    if (!answer || answer->isEmpty())
        return std::nullopt;
    return answer;
}

} // namespace

bool Deploy_Unzip(const QString& package, bool listOnly)
{
    const QString folder = Deployment_FilesFolder();
    QDir().mkpath(folder);
    // Both passes start by removing the files of an earlier package. Otherwise its deploy.xml
    // could be read as the new package's, and the moves below would fail, since QFile::rename does
    // not overwrite an existing file.
    QFile::remove(folder + kXml);
    QFile::remove(folder + kZip);
    zip::UnzipOptions o;
    o.archive = package;
    o.listOnly = listOnly;
    o.password = askPassword;
    o.ansiPassword = true;
    o.only = {kZip, kXml};
    o.maxEntryBytes = kPackageEntryMaxBytes;
    o.maxTotalBytes = kPackageTotalMaxBytes;
    // Written into a folder of its own first: a run that fails leaves nothing among the files.
    std::unique_ptr<QTemporaryDir> scratch;
    if (!listOnly) {
        // The scratch folder lies inside the files folder, so the finished files move only one
        // level up. QTemporaryDir deletes it with whatever is left in it when scratch goes out of
        // scope, on success and failure alike.
        scratch = std::make_unique<QTemporaryDir>(folder + QStringLiteral(".unpack-XXXXXX"));
        if (!scratch->isValid()) {
            invalidPackage(QStringLiteral("Selected file is not a valid Deployment Package (.sdp)."));
            return false;
        }
        o.folder = scratch->path();
    } else {
        o.folder = folder;
    }
    const zip::UnzipResult r = zip::UnzipArchive(o);
    if (!r.ok) {
        WriteAuditLog(QStringLiteral("Deploy_Unzip: ") + r.error);
        // Why the archive was refused (an entry that would land outside its folder, a link, a size
        // cap, a wrong password) is what the user can act on.
        invalidPackage(QStringLiteral("Selected file is not a valid Deployment Package (.sdp).")
                       + (r.error.isEmpty() ? QString() : kCrLf + kCrLf + QStringLiteral("Reason: ") + r.error));
        return false;
    }
    if (!listOnly) {
        // An entry that was not extracted is passed over here without an error; insisting on the
        // contents is the work of the listing pass, which therefore has to come first.
        for (const QString& name : {kZip, kXml}) {
            const QString from = scratch->filePath(name);
            if (QFile::exists(from) && !QFile::rename(from, folder + name)) {
                invalidPackage(QStringLiteral("Selected file is not a valid Deployment Package (.sdp)."));
                return false;
            }
        }
        return true;
    }
    const auto known = [](const QString& e) { return e == kZip || e == kXml; };
    // The count decides which reason is shown: deploy.zip, deploy.xml and a readme.txt make three
    // entries and give "Incorrect number of elements", while deploy.zip with only a readme.txt
    // makes two and gives "Incorrect element types".
    if (r.entries.size() == 2 && known(r.entries.at(0)) && known(r.entries.at(1)))
        return true;
    invalidPackage(QStringLiteral("Error: Contents of Package are invalid.") + kCrLf
                   + (r.entries.size() == 2 ? QStringLiteral("Reason: Incorrect element types.")
                                            : QStringLiteral("Reason: Incorrect number of elements.")));
    return false;
}

bool Deploy_VerifyPackage(ServerLink& link, const QString& package, const StatusLine& status)
{
    const QString path = package.trimmed();
    if (path.isEmpty()) {
        ui::MsgBox(QStringLiteral("You must select a Deployment Package"), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Quorvantis Administrator"));
        return false;
    }
    say(status, QStringLiteral("Validating deployment package..."));
    // The first pass only lists, so an archive with the wrong contents is turned down before
    // anything is extracted from it.
    bool ok = Deploy_Unzip(path, true);
    if (ok) {
        if (!Deploy_Unzip(path, false)) {
            say(status, QStringLiteral("Deployment package could not be extracted."));
            ui::MsgBox(QStringLiteral("Could not extract the contents of the package"), ui::Buttons::OK,
                       ui::Icon::Critical, QStringLiteral("Deployment Package Error"));
            return false;
        }
        // The load runs in import mode and fills importDescriptors from the extracted deploy.xml.
        // An empty file or one with two descriptors fails here, because Deploy_Import takes item 1
        // alone.
        ok = Deployment_Load(link, true) && importDescriptors.Count() == 1;
    }
    say(status, ok ? QStringLiteral("Deployment package has been verified.")
                   : QStringLiteral("Deployment package failed verification."));
    return ok;
}

bool Deployment_PackagePut(ServerLink& link, clsServer& server, const QString& name, const StatusLine& status)
{
    const QString path = Deployment_FilesFolder() + name;
    if (!QFile::exists(path) || commsBusy)
        return false;
    BusyScope busy;
    transferCrcError = false;
    quint32 crc = 0;
    // Servers up to build 132 get a CRC of 0 in the request and no verdict is awaited at the end;
    // from 133 both happen. The two build tests have to stay the same. The CRC is worked out first
    // because the request carries it.
    if (server.serverBuild > 132) {
        say(status, QStringLiteral("Calculating package CRC..."));
        wire::clsBinaryFile file;
        if (!file.setFile(path))
            return false;
        crc = wire::clsCRC32().GetFileCrc32(file);
        file.Dispose();
    }
    say(status, QStringLiteral("Sending package to server..."));
    // Cleared before the request so that a port left from an earlier transfer cannot pass for this
    // one's; a value still below 1 after the reply means that no transfer was offered.
    transferPort = 0;
    if (!link.udp_Bind(server)) {
        Servers_NotResponding(server);
        return false;
    }
    const quint16 localPort = link.tcp_GetPort();
    const QString text = wire::Req_FileTransfer(QLatin1Char('Z'), name, server.serverBuild, link.transferLocalIp(),
                                                localPort, crc);
    if (!link.sendAndWait(text, 4, link.timings.ordinaryWaitMs)) {
        Servers_NotResponding(server);
        return false;
    }
    if (transferPort < 1)
        return false;
    if (!link.ConnectTransfer(server)) {
        Servers_NotResponding(server);
        return false;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        link.closeTransferSocket();
        return false;
    }
    TransferWindow* window = link.transferWindow();
    // A cancel left over from an earlier transfer would otherwise stop this one at its first
    // check.
    if (window)
        window->clearCancelTransfer();
    const ChunkUpload sent = Upload_SendChunks(link, in, [window] { return window && window->cancelTransfer(); });
    in.close();
    link.closeTransferSocket();
    // The server is reported as not responding when sending failed, or when confirmation stayed
    // out and the transfer was not ended by an answer. A cancelled upload just returns false.
    if (sent == ChunkUpload::SendFailed
        || (sent == ChunkUpload::NotConfirmed && !transferEndedByAnswer(link.lastTransferEnd())))
        Servers_NotResponding(server);
    if (sent != ChunkUpload::Sent)
        return false;
    if (server.serverBuild > 132) {
        say(status, QStringLiteral("Verifying package CRC..."));
        switch (Upload_WaitCrcVerdict(link, server)) {
        case CrcVerdict::Good: break;
        case CrcVerdict::CrcError: transferCrcError = true; return false;
        case CrcVerdict::Cancelled:
        case CrcVerdict::ServerError: return false;
        case CrcVerdict::NoConnection:
        case CrcVerdict::Failed: Servers_NotResponding(server); return false;
        }
    }
    return true;
}

bool Deploy_Import(ServerLink& link, const StatusLine& status)
{
    if (!currentServer)
        return false;
    // Collections count from 1, so this is the first descriptor, the one verification loaded.
    const auto package = importDescriptors.Item(1);
    if (!package) {
        ui::MsgBox(QStringLiteral("The Deployment Package could not be read."), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Replace Existing Package?"));
        return false;
    }
    const bool replacing = deployDescriptors.Item(package->packageName) != nullptr;
    if (replacing
        && ui::MsgBox(QStringLiteral("This package already exists on the server.") + kCrLf + kCrLf
                          + QStringLiteral("Do you wish to replace the old package?"),
                      ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Replace Existing Package?"))
               != ui::Answer::Yes)
        return false;
    // The descriptor goes into the server's deploy.xml: a file not read whole takes no package.
    if (!ServerFile_MayWrite(QString::fromLatin1(kDeployFileName), QStringLiteral("Package Not Deployed")))
        return false;
    // The upload comes before any change to deployDescriptors, so a failed transfer leaves the
    // list as it was.
    if (!Deployment_PackagePut(link, *currentServer, kZip, status)) {
        if (currentServer->serverBuild > 0)
            ui::MsgBox(transferCrcError
                           ? QStringLiteral("Deployment Package Import ended with a CRC32 error.") + kCrLf + kCrLf
                                 + QStringLiteral("Probable corruption of package during transfer to server.")
                           : QStringLiteral("Deployment Package Import was cancelled or ended in error."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Package Not Deployed"));
        return false;
    }
    // The flags are changed on a copy, leaving importDescriptors as read. Whatever the package's
    // own deploy.xml says, it arrives disabled and not mandatory.
    clsDescriptor added = *package;
    added.packageEnabled = false;
    added.packageMandatory = false;
    // Removal has to come first, as Add returns nullptr and adds nothing while the key is taken.
    deployDescriptors.Remove(package->packageName);
    deployDescriptors.Add(added, added.packageName);
    say(status, QStringLiteral("Saving deployment configuration file..."));
    Deployment_Save(link);
    // The server reads its new deploy.xml before the list is fetched again.
    const qint64 until = linkClockMs() + 2100;
    // Events are pumped during the wait instead of sleeping, so the link and the windows stay
    // alive: started at 5000 ms, the loop ends at 7100.
    while (linkClockMs() < until)
        link.pumpEvents();
    say(status, QStringLiteral("Loading deployment packaget listing..."));
    Deployment_Load(link, false);
    return true;
}

} // namespace qv::admin
