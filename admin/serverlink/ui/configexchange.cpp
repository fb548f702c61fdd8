/*
 * Packs the connected server's configuration files into one .qvc archive and loads such an archive
 * back onto a server. Export downloads the fixed files, then the extra files that settings.xml
 * names, and zips what it collected; the list of files, the list of failures and the transfer
 * window are statics shared by its two steps. Import starts in Server_ConfigImportSelect, which
 * unpacks the archive, lets the user tick entries and hands their labels to Server_ConfigImport
 * for upload. Both directions keep extra files in the same "files/" folder under the configuration
 * path, which is emptied before each unpacking.
 */
#include "admin/core/ui/errorbox.h"
#include "admin/serverlink/ui/configexchange.h"

#include "admin/core/auditlog.h"
#include "admin/core/filedialogs.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/listeditor.h"
#include "admin/serverlink/configexchange.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/configpaths.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/software.h"
#include "admin/serverlink/transfer.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"
#include "platform/zip/zip.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <memory>

namespace qv::admin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");


// Prefixes the export's log lines; the import writes its own prefix where it logs.
void audit(const QString& text)
{
    WriteAuditLog(QStringLiteral("SERVER CONFIG EXPORT: ") + text);
}

QString filesFolder()
{
    // The configuration path has to end in a separator, since "files/" is simply appended:
    // "C:/cfg/" gives "C:/cfg/files/". An empty path stays empty instead of turning into the
    // relative folder "files/".
    const QString config = Server_GetConfigPath();
    return config.isEmpty() ? QString() : config + QStringLiteral("files/");
}

bool cancelled(const std::unique_ptr<TransferWindow>& w)
{
    // Without a window there is no Cancel button, so a null pointer counts as not cancelled and
    // the run goes on.
    return w && w->cancelTransfer();
}

void label(const std::unique_ptr<TransferWindow>& w, const QString& text)
{
    // The window is optional: the opener may not be installed, and then the run proceeds without
    // showing progress.
    if (w)
        w->setLabel(text);
}

// A configuration-file-transfer name that may not become a local or server path is told and
// passed over.
bool transferNameUsable(const QString& name, const char* title)
{
    // An empty problem text means the name is usable; otherwise the text is the reason, shown to
    // the user in the message below.
    const QString problem = ProductFile_NameProblem(name);
    if (problem.isEmpty())
        return true;
    ui::MsgBox(QStringLiteral("The configuration file transfer setting names the file '") + name
                   + QStringLiteral("', which cannot be transferred: ") + problem + QStringLiteral(".") + kCrLf
                   + QStringLiteral("Click OK to continue."),
               ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(title));
    return false;
}

// The files collected by an export run.
QStringList& exportList()
{
    // Holds full local paths, ready for ZipIt. Server_ConfigExport empties it at the start of a
    // run and both export functions append to it, so the contents of the last run stay until the
    // next one begins.
    static QStringList list;
    return list;
}

// The files an export run could not fetch (a file the server does not have is not one of them).
QStringList& exportFailures()
{
    // Holds bare file names rather than paths, because they are listed to the user in the
    // "incomplete" message. Any entry here keeps the run from being reported as successful.
    static QStringList list;
    return list;
}

// The export's transfer window while it runs.
std::unique_ptr<TransferWindow>& exportWindow()
{
    // Kept outside Server_ConfigExport so that Server_ConfigExportFiles can label the same window
    // and see its Cancel flag. Resetting the pointer closes the window.
    static std::unique_ptr<TransferWindow> w;
    return w;
}

} // namespace

// Gate for both directions: a server must be selected and authenticated, and the user needs the
// right to edit server settings as well as the import/export right. Server_ConfigImport does not
// ask again and relies on Server_ConfigImportSelect having done so.
bool Server_ConfigExchangeAllowed()
{
    // The pointer test has to stay first, since the && chain is what keeps a null currentServer
    // from being dereferenced.
    return currentServer && currentServer->serverAuthenticated && UserAdmin_IsAllowed(RIGHT_SERVER_SETTINGS_EDIT)
           && UserAdmin_IsAllowed(RIGHT_SERVER_IMPORT_EXPORT);
}

// Second step of the export: fetches the extra files named in the local settings.xml, so it has to
// run after the fixed files were downloaded. Returns the given count plus the number fetched:
// called with 6 and fetching 2, it returns 8.
int Server_ConfigExportFiles(int count)
{
    try {
        const QString local = Server_GetConfigPath() + QStringLiteral("settings.xml");
        for (const QString& name : configTransferFileNames(local)) {
            // Leaves without a message; the flag stays set, and the caller's own check after this
            // call tells the user and ends the run.
            if (cancelled(exportWindow()))
                break;
            if (!transferNameUsable(name, "Configuration Export"))
                continue;
            label(exportWindow(), QStringLiteral("Download Configuration File..."));
            // The "FILE-" prefix exists only on the local side and in the archive. A file
            // "logo.png" is fetched from kDeployFilesFolder as "logo.png" and stored as
            // "files/FILE-logo.png"; Server_ConfigImportFiles builds the same name, so the two
            // must change together.
            const QString path = filesFolder() + QStringLiteral("FILE-") + name;
            if (Software_Product_Download(serverLink(), *currentServer, path,
                                          QString::fromLatin1(kDeployFilesFolder) + name)) {
                exportList().append(path);
                audit(QStringLiteral("Adding '") + path + QStringLiteral("' to the list of files to be exported."));
                ++count;
            } else if (!cancelled(exportWindow())) {
                // A download cut off by Cancel is not recorded, because the run is about to end
                // anyway.
                exportFailures().append(name);
            }
        }
    } catch (const std::exception& e) {
        ShowUnexpectedError("Server_ConfigExportFiles", e);
    }
    return count;
}

// Runs the whole export: asks for the target, collects files from the server, zips them, and
// reports the result as failed, incomplete or complete. Files that cannot be fetched do not stop
// the run; they are gathered and shown at the end, where the user decides about the archive.
void Server_ConfigExport()
{
    if (!Server_ConfigExchangeAllowed())
        return;
    try {
        QString name = currentServer->serverName + QStringLiteral(".qvc");
        audit(QStringLiteral("Displaying the Browse to Save File dialog with a default file name of '") + name
              + QLatin1Char('\''));
        const QString path = BrowseSaveFile(QString(), name, BrowseFilter(QStringLiteral("*.qvc")));
        if (path.isEmpty()) {
            audit(QStringLiteral("Browse to Save File dialog was cancelled."));
            return;
        }
        audit(QStringLiteral("Export is beginning, writing configuration to '") + name + QLatin1Char('\''));
        ui::setHourglass(true);
        Server_MakeConfigPath();
        // The lists are static, so leftovers of an earlier run would otherwise be zipped or
        // reported again.
        exportList().clear();
        exportFailures().clear();
        exportWindow() = serverLink().openTransferWindow(QStringLiteral("Export Configuration"));
        label(exportWindow(), QStringLiteral("Transferring files from Server"));
        // A Cancel flag that was still set would end this run at its first check.
        if (exportWindow())
            exportWindow()->clearCancelTransfer();
        // Common ending for the normal, cancelled and nothing-collected paths: closes the window
        // and restores the cursor.
        const auto stop = [] {
            exportWindow().reset();
            ui::setHourglass(false);
        };
        // Returns true when the user cancelled, after cleaning up and telling them, so the caller
        // only has to return. The window goes first, so it is no longer open behind the message.
        const auto wasCancelled = [&stop] {
            if (!cancelled(exportWindow()))
                return false;
            stop();
            ui::MsgBox(QStringLiteral("Export is cancelled."), ui::Buttons::OK, ui::Icon::None,
                       QStringLiteral("Server Configuration"));
            return true;
        };
        const int build = currentServer->serverBuild;
        for (const ConfigExportFile& f : configExportFiles(build)) {
            label(exportWindow(), f.progress);
            // The reason is compared after a failed download. Without this reset, "File does not
            // exist." left by one file could hide a different failure of the next one.
            transferFailReason.clear();
            if (ConfigFileGet(serverLink(), *currentServer, f.file)) {
                const QString local = Server_GetConfigPath() + f.file;
                exportList().append(local);
                audit(QStringLiteral("Adding '") + local + QStringLiteral("' to the list of files to be exported."));
            } else if (transferFailReason != QLatin1String("File does not exist.")) {
                // A file the server says it does not have is skipped silently, as it leaves no gap
                // in the export; any other reason makes the export incomplete.
                exportFailures().append(f.file);
            }
            if (wasCancelled())
                return;
        }
        // Servers below this build cannot deliver the extra files, so the user is told and the
        // archive holds the fixed files only.
        if (build < kConfigTransferFilesBuild) {
            ui::MsgBox(QStringLiteral("Your server is not capable of exporting the 'Configuration File Transfer' objects "
                                      "that may be referenced in the 'Client Settings' file.")
                           + kCrLf + kCrLf + QStringLiteral("Press OK to continue with the export."),
                       ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Configuration Export"));
        } else {
            Server_ConfigExportFiles(int(exportList().size()));
            if (wasCancelled())
                return;
        }
        // Tested before an existing file at the chosen path is deleted, so a run that collected
        // nothing leaves an earlier export in place.
        if (exportList().isEmpty()) {
            audit(QStringLiteral("Zero files collected for export."));
            ui::MsgBox(QStringLiteral("Unable to collect any configuration from the server. Configuration export is not "
                                      "possible."),
                       ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Configuration Export Failed"));
            stop();
            return;
        }
        label(exportWindow(), QStringLiteral("Saving configuration"));
        if (QFileInfo::exists(path)) {
            audit(QStringLiteral("Deleting existing export file: ") + path);
            QFile::remove(path);
        }
        audit(QStringLiteral("Zipping %1 configuration files out to: ").arg(exportList().size()) + path);
        // Counts callbacks from ZipIt. It is incremented before use, so with 5 files the first
        // callback shows 1 of 5 and the fifth shows 5 of 5.
        qint64 packed = 0;
        const int code = zip::ZipIt(exportList(), path, 9, false, [&packed] {
            if (exportWindow())
                exportWindow()->setProgress(++packed, exportList().size());
        });
        // A packaging error is handled ahead of missing files: the question about keeping an
        // incomplete archive only makes sense once one was written.
        if (code != 0) {
            audit(QStringLiteral("Export Error #%1").arg(code));
            ui::MsgBox(QStringLiteral("Error %1 when attempting to package the export file named '").arg(code) + path
                           + QStringLiteral("'."),
                       ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Configuration Export Failed"));
        } else if (!exportFailures().isEmpty()) {
            // An archive without some of the server's files must not pass for a whole export.
            audit(QStringLiteral("Export incomplete, not exported: ") + exportFailures().join(QStringLiteral(", ")));
            QString names;
            // Each name brings its own leading line break, which puts every file on a separate
            // line of the message.
            for (const QString& f : exportFailures())
                names += kCrLf + f;
            const bool keep =
                ui::MsgBox(QStringLiteral("The server configuration export is incomplete. These files could not be "
                                          "fetched from the server:")
                               + kCrLf + names + kCrLf + kCrLf + QStringLiteral("Do you want to keep the incomplete archive '")
                               + path + QStringLiteral("'?"),
                           ui::Buttons::YesNo, ui::Icon::Exclamation, QStringLiteral("Configuration Export Incomplete"))
                == ui::Answer::Yes;
            // Only an explicit Yes keeps the archive; any other answer deletes it.
            if (!keep) {
                QFile::remove(path);
                audit(QStringLiteral("Incomplete export file deleted: ") + path);
            } else {
                audit(QStringLiteral("Incomplete export file kept: ") + path);
            }
        } else {
            audit(QStringLiteral("Export Successful."));
            ui::MsgBox(QStringLiteral("The server configuration has been exported to '") + path + QStringLiteral("'."),
                       ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Configuration Export Completed"));
        }
        stop();
    } catch (const std::exception& e) {
        // The holder is static, so leaving the function does not close the window; it has to be
        // dropped here.
        exportWindow().reset();
        ShowUnexpectedError("Server_ConfigExport", e);
    }
}

// Empties the "files/" folder and unpacks the archive into it. A folder that cannot be cleared, a
// refused archive and an exception are each reported here, so the caller just stops on false.
bool Server_ConfigImportUnzip(const QString& archive, bool listOnly)
{
    try {
        Server_MakeConfigPath();
        const QString folder = filesFolder();
        // An empty path must not reach QDir, which would take it as the current directory, and the
        // loop below would delete the files there.
        if (folder.isEmpty())
            return false;
        QDir dir(folder);
        // Old files have to go before unpacking, since Server_ConfigImportSelect judges by
        // presence and would offer leftovers as part of this archive. Hidden and system files are
        // named explicitly because entryList otherwise leaves them out; subfolders are not
        // touched.
        for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(f);
        // Serves as the probe for a failed clearing: if hosts.xml is still there, it is from
        // before, and unpacking does not start.
        if (QFileInfo::exists(folder + QStringLiteral("hosts.xml"))) {
            ui::MsgBox(QStringLiteral("The '..\\config\\files' folder could not be cleared. Unable to continue."),
                       ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Server Configuration Import Failed"));
            return false;
        }
        zip::UnzipOptions o;
        o.archive = archive;
        o.folder = folder;
        o.listOnly = listOnly;
        o.maxEntryBytes = configImportEntryCap();
        o.maxTotalBytes = configImportTotalCap();
        const zip::UnzipResult r = zip::UnzipArchive(o);
        if (r.ok)
            return true;
        WriteAuditLog(QStringLiteral("SERVER CONFIG IMPORT: ") + r.error);
        // The reason names the entry that was refused.
        ui::MsgBox(QStringLiteral("Selected file is not a valid Server Configuration (.qvc) file.")
                       + (r.error.isEmpty() ? QString() : kCrLf + kCrLf + r.error),
                   ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Invalid Server Configuration File"));
        return false;
    } catch (const std::exception& e) {
        ShowUnexpectedError("Server_ConfigImportUnzip", e);
        return false;
    }
}

// Interactive first half of the import. The archive is unpacked in full before the list appears,
// because the ticks depend on which files it contained; nothing is sent to the server until the
// user has closed the list with changes and answered Yes twice.
void Server_ConfigImportSelect()
{
    if (!Server_ConfigExchangeAllowed())
        return;
    try {
        QString pattern = QStringLiteral("*.qvc");
        const QString archive = BrowseOpenFile(QString(), pattern);
        if (archive.isEmpty())
            return;
        ui::setHourglass(true);
        // The reason was already shown by the unpacking step, so only the cursor needs restoring.
        if (!Server_ConfigImportUnzip(archive, false)) {
            ui::setHourglass(false);
            return;
        }
        ListEditorMode mode;
        mode.word = QStringLiteral("config_import");
        // Goes together with setRowRed below, which marks the choices the archive has no data for.
        mode.redRowsLocked = true;
        FrmNAT w(mode, mainWindow() ? mainWindow()->dialogParent() : nullptr);
        w.setWindowTitle(QStringLiteral("Select Configuration Files to Import"));
        w.showMenu(w.mnuProcess, true);
        w.showMenu(w.mnuEdit, true);
        w.showMenu(w.mnuFile, false);
        w.showMenu(w.popEditor, false);
        for (QAction* a : {w.mnuEditSep, w.mnuEditScreen, w.mnuEditMap})
            a->setVisible(false);
        ui::ListView* list = w.lvNAT;
        // Keeps the rows in the order configImportChoices gives them.
        list->setSorted(false);
        list->setCheckBoxes(true);
        list->addColumn(QStringLiteral("Configuration File"), 0);
        list->setColumnWidthTwips(0, 4000);
        list->header()->setStretchLastSection(true);
        const QString folder = filesFolder();
        for (const ConfigImportChoice& c : configImportChoices(currentServer->serverBuild)) {
            ui::ListRow* row = list->addRow(c.key, c.text);
            const QFileInfo file(folder + c.file);
            // An empty file counts as absent: 0 bytes gives an unticked red row, 1 byte a ticked
            // one.
            const bool present = file.isFile() && file.size() > 0;
            row->setChecked(present);
            if (!present)
                setRowRed(row, true);
        }
        list->clearSelectedRows();
        ui::setHourglass(false);
        w.showModal();
        if (w.ChangesMade) {
            // Collects the labels of the ticked rows, each after a line break. The same string is
            // shown in both questions and passed to Server_ConfigImport, which finds its choices
            // by searching for c.text in it, so the row text must stay identical to that label.
            QString texts;
            for (ui::ListRow* row : list->rows())
                if (row->isChecked())
                    texts += kCrLf + row->text(0);
            if (texts.isEmpty()) {
                ui::MsgBox(QStringLiteral("You have not selected any configuration files to be imported."),
                           ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Configuration Import Cancelled"));
            } else if (ui::MsgBox(QStringLiteral("You have selected the following files to be imported:") + kCrLf + texts
                                      + kCrLf + kCrLf + QStringLiteral("Do you wish to proceed with the import?"),
                                  ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Import Configuration Files"))
                           == ui::Answer::Yes
                       && ui::MsgBox(QStringLiteral("Are about to alter the configuration of the server named:") + kCrLf
                                         + kCrLf + currentServer->serverName + kCrLf + kCrLf
                                         + QStringLiteral("This action will replace these configuration files: ") + kCrLf
                                         + texts + kCrLf + kCrLf
                                         + QStringLiteral("Are you absolutely sure that you wish to proceed with the "
                                                          "import?"),
                                     ui::Buttons::YesNo, ui::Icon::Exclamation, QStringLiteral("Import Configuration Files"))
                              == ui::Answer::Yes) {
                Server_ConfigImport(texts);
            }
        }
    } catch (const std::exception& e) {
        ShowUnexpectedError("Server_ConfigImportSelect", e);
    }
    // Reached after the dialog whatever was answered, and also after an exception, so the cursor
    // is restored on each of these paths.
    ui::setHourglass(false);
}

// Uploads the extra files that settings.xml names. It reads the copy in the configuration folder,
// which Server_ConfigImport has just replaced with the imported one, so the names come from the
// new configuration.
void Server_ConfigImportFiles()
{
    try {
        const QString local = Server_GetConfigPath() + QStringLiteral("settings.xml");
        for (const QString& name : configTransferFileNames(local)) {
            if (!transferNameUsable(name, "Import Configuration"))
                continue;
            // Reverses the export's naming: "files/FILE-logo.png" goes up as "logo.png" in
            // kDeployFilesFolder.
            Software_Product_Upload(serverLink(), *currentServer, filesFolder() + QStringLiteral("FILE-") + name,
                                    QString::fromLatin1(kDeployFilesFolder) + name,
                                    QStringLiteral("Import Configuration"));
        }
    } catch (const std::exception& e) {
        ShowUnexpectedError("Server_ConfigImportFiles", e);
    }
}

// Second half of the import: checks, copies and uploads each chosen file in turn. A file that
// fails is reported and skipped, and the remaining ones still go ahead.
void Server_ConfigImport(const QString& choices)
{
    try {
        ui::setHourglass(true);
        std::unique_ptr<TransferWindow> window = serverLink().openTransferWindow(QStringLiteral("Import Configuration"));
        label(window, QString());
        const QString folder = filesFolder();
        bool settingsSent = false;
        for (const ConfigImportChoice& c : configImportChoices(currentServer->serverBuild)) {
            const QString unpacked = folder + c.file;
            // Skips what the user did not tick, and also a ticked entry whose unpacked file has
            // since disappeared.
            if (!choices.contains(c.text) || !QFileInfo::exists(unpacked))
                continue;
            label(window, QStringLiteral("Importing ") + c.text);
            const QString failed = QStringLiteral("Unable to import the '") + c.text
                                   + QStringLiteral("' configuration to the server.");
            // A file that does not parse would break the server's configuration: neither the
            // local copy nor the server gets it. Checked as a stream: the file is not held whole.
            const xml::ParseError e = xml::checkWellFormed(unpacked, ConfigFile_Controls(c.file));
            if (e.errorCode != 0) {
                ui::MsgBox(failed + kCrLf + QStringLiteral("Line %1: ").arg(e.line) + e.reason + kCrLf
                               + QStringLiteral("Click OK to continue."),
                           ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Import Configuration"));
                continue;
            }
            const QString target = Server_GetConfigPath() + c.file;
            // QFile::copy does not overwrite an existing file, so the old copy has to be removed
            // first.
            QFile::remove(target);
            const bool copied = QFile::copy(unpacked, target);
            // The upload is tried only when the local copy succeeded; either failure gives the
            // same message.
            if (!copied || !ConfigFilePut(serverLink(), c.file)) {
                ui::MsgBox(failed + kCrLf + QStringLiteral("Click OK to continue."), ui::Buttons::OK, ui::Icon::Critical,
                           QStringLiteral("Import Configuration"));
                continue;
            }
            // Reached only after a successful upload. If settings.xml was refused or not chosen,
            // the flag stays false and the extra files it names are not sent.
            if (c.file == QLatin1String("settings.xml"))
                settingsSent = true;
        }
        if (settingsSent) {
            if (currentServer->serverBuild < kConfigTransferFilesBuild)
                ui::MsgBox(QStringLiteral("Your server is not capable of importing the 'Configuration File Transfer' "
                                          "objects that may be referenced in the 'Client Settings' file.")
                               + kCrLf + kCrLf + QStringLiteral("Press OK to continue with the import."),
                           ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Import Configuration"));
            else
                Server_ConfigImportFiles();
        }
        // Closes the progress window before the views are rebuilt and the final message appears.
        window.reset();
        if (MainWindow* w = mainWindow())
            w->showManageView();
        Servers_TreeBuildNodes(currentServer);
        Admin_SetMenuAccess();
        ui::setHourglass(false);
        ui::MsgBox(QStringLiteral("The configuration file import is completed.") + kCrLf
                       + QStringLiteral("New sessions started on this server will use the new configuration."),
                   ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Import Configuration"));
    } catch (const std::exception& e) {
        ShowUnexpectedError("Server_ConfigImport", e);
    }
}

} // namespace qv::admin
