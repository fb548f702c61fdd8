/*
 * Opens the log viewers and the device file editor, runs the reports and zip sets started from
 * them, and fills the server alerts list. A report run reads the viewer's local file, writes its
 * result beside it and ends in Logging_Show, which reuses an open window where it can. The editor
 * runs modally; its file is written locally first and then sent through links registered
 * beforehand. Alerts go from fetch to loadedAlerts() to the list, and the row keys lead back from
 * a selected row to its alert. The registered links, the open viewers and the loaded alerts are
 * shared state kept in function-local statics.
 */
#include "admin/logs/ui/logviews.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/logon/authenticate.h"
#include "admin/logs/alerts.h"
#include "admin/logs/logfetch.h"
#include "admin/logs/lognames.h"
#include "admin/logs/ui/frmlogging.h"
#include "admin/logs/zipsets.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "common/loganalysis/handlerlog.h"
#include "common/loganalysis/statssummary.h"
#include "platform/os/shell.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

namespace qv::admin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The link stays empty until setLogEditorLinks is called, so each of its functions is tested
// before use.
LogEditorLinks& editorLinks()
{
    static LogEditorLinks l;
    return l;
}

std::function<void(FrmLogging&)>& editorRunner()
{
    static std::function<void(FrmLogging&)> r;
    return r;
}

// Without a call to setZipReveal, the archive is shown in the system's file manager.
std::function<void(const QString&)>& zipReveal()
{
    static std::function<void(const QString&)> r = [](const QString& archive) {
        os::showInFileManager(archive, [](const QString& missing) {
            ui::MsgBox(missing, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Open Logs Folder"));
        });
    };
    return r;
}

// The list does not own the windows: a viewer deletes itself on close and its QPointer turns null,
// so each entry is checked before use.
QList<QPointer<FrmLogging>>& viewers()
{
    static QList<QPointer<FrmLogging>> v;
    return v;
}

// The alerts of the last load.
colAlerts& loadedAlerts()
{
    static colAlerts a;
    return a;
}

QString folderWithSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QWidget* dialogParent()
{
    MainWindow* w = mainWindow();
    return w ? w->dialogParent() : nullptr;
}

// The transfer window of a report run, its Cancel polled by the progress callback.
loganalysis::ProgressFn progressIn(TransferWindow* window, const char* analyzing)
{
    // Returning false stops the run. The window pointer is captured as it is, so the window must
    // outlive the run; it may be null, and then there is no progress display and no way to cancel.
    return [window, analyzing](loganalysis::Phase phase, std::int64_t value, std::int64_t maximum) {
        if (window) {
            // The label changes only at value 0, the start of a phase, and not at each progress
            // step.
            if (phase == loganalysis::Phase::Loading && value == 0)
                window->setLabel(QString::fromLatin1(loganalysis::text::kLoading));
            else if (phase != loganalysis::Phase::Loading && value == 0)
                window->setLabel(QString::fromLatin1(analyzing));
            window->setProgress(value, maximum);
        }
        // The run blocks this thread; without handling events here the window would not repaint
        // and a click on Cancel would not be seen.
        QCoreApplication::processEvents();
        return !(window && window->cancelTransfer());
    };
}

} // namespace

bool LogFileGet(const std::shared_ptr<clsServer>& server, QString& logName, const QString& localPath)
{
    if (!server)
        return false;
    return fetchLog(serverLink(), *server, logName, localPath).received;
}

bool LogFileDelete(const std::shared_ptr<clsServer>& server, const QString& logName)
{
    return server && deleteLog(serverLink(), *server, logName);
}

void Logging_Show(const std::shared_ptr<clsServer>& server, const QString& folder, const QString& fileName,
                  const QString& title, const QString& logFileSuffix, const QString& sessionId)
{
    logZipRunning = false;
    const QString path = folderWithSlash(folder);
    // A window is reused only for the same path on the same server address, so equally named files
    // of two servers keep separate windows. Without a server there is nothing to compare and a new
    // window is opened.
    if (server) {
        for (const QPointer<FrmLogging>& v : viewers()) {
            // Null entries must be ruled out first, as the later tests go through the pointer.
            if (!v || !v->thisServer || v->editorMode() || v->filePath() != path + fileName
                || v->thisServer->serverIP != server->serverIP)
                continue;
            if (v->isMinimized())
                v->showNormal();
            v->raise();
            v->activateWindow();
            // The file may have been fetched or written again since the window opened, so the
            // reused window reads it anew. Its title and menus stay as they were.
            v->RefreshLog();
            return;
        }
    }
    auto* v = new FrmLogging(dialogParent());
    // No caller holds the window, so it frees itself when closed.
    v->setAttribute(Qt::WA_DeleteOnClose);
    // Entries of windows closed since the last call are dropped here, which keeps the list from
    // growing.
    viewers().removeAll(nullptr);
    viewers().append(v);
    v->thisServer = server;
    v->localPath = path;
    v->fileName = fileName;
    v->setWindowTitle(QStringLiteral("File Viewer for ") + title + (server ? QStringLiteral(" on ") + server->serverName : QString()));
    v->mnuFileZipServer->setVisible(offersZipServerLogs(fileName));
    v->mnuFileZipSession->setVisible(offersZipSessionLogs(fileName, title));
    v->logFileSuffix = logFileSuffix;
    v->sessionID = sessionId;
    v->show();
    if (v->isMinimized())
        v->showNormal();
    // Comes after the path and name are set, as both go into filePath(). If the file is missing,
    // the message appears and the empty window stays open.
    v->RefreshLog();
}

void setLogEditorLinks(LogEditorLinks links)
{
    editorLinks() = std::move(links);
}

void setLogEditorRunner(std::function<void(FrmLogging&)> runner)
{
    editorRunner() = std::move(runner);
}

// Returns once the user has finished and the file was sent or given up. The file must already be
// in the local folder; this function does not fetch it.
void Logging_FileEdit(const QString& folder, const QString& fileName, const QString& title, const QString& sessionId)
{
    auto editor = std::make_unique<FrmLogging>(dialogParent());
    editor->setWindowTitle(QStringLiteral("File Editor for ") + title);
    editor->localPath = folderWithSlash(folder);
    editor->fileName = fileName;
    editor->sessionID = sessionId;
    // Must come before RefreshLog: in viewer mode only the tail would be loaded, and no page for
    // editorBytes to give back.
    editor->setEditorMode(true);
    editor->mnuFileAnalyze->setVisible(false);
    editor->mnuFileOpenFolder->setVisible(false);
    editor->mnuFileNotepad->setVisible(false);
    editor->mnuFileRefresh->setVisible(false);
    editor->sepRefresh->setVisible(false);
    editor->mnuFileSave->setVisible(true);
    editor->RefreshLog();
    // Only what the user does from here on counts as a change.
    editor->ChangesMade = false;
    // Also ends the call after a failed read, which RefreshLog has already reported; a blank file
    // ends it without a message.
    if (editor->editorBlank())
        return;
    // A registered runner takes the place of the modal loop and has to leave ChangesMade and
    // Cancel as the editor's menu would.
    if (editorRunner())
        editorRunner()(*editor);
    else
        editor->exec();
    // Both flags are needed: leaving an unchanged editor sets Cancel, and answering No to the save
    // prompt leaves ChangesMade true with Cancel set.
    if (!editor->ChangesMade || editor->Cancel)
        return;

    const QString title2 = QStringLiteral("Save File to Device");
    // The file goes to the device only once it is written whole here: a failed write sends nothing.
    QString error;
    if (!writeFileReplacing(editor->filePath(), editor->editorBytes(), &error)) {
        ui::MsgBox(QStringLiteral("The file could not be written, so it was not sent to the device: ") + error,
                   ui::Buttons::OK, ui::Icon::Exclamation, title2);
        return;
    }
    ui::HourglassGuard busy;
    // The written file stays in place, so each retry sends the same bytes again until one succeeds
    // or the user declines.
    for (;;) {
        // A link that was not set counts as a failed transfer and leads to the retry question.
        const bool sent = editorLinks().send
                          && editorLinks().send(currentServer, sessionId, editor->filePath(), QStringLiteral("quorvant.ini"));
        if (sent) {
            // The restart is offered only after a successful transfer, and the command goes out
            // only on Yes and when a link for it is set.
            if (ui::MsgBox(QStringLiteral("Transfer Complete.") + kCrLf + kCrLf + QStringLiteral("Restart Client?"),
                           ui::Buttons::YesNo, ui::Icon::Question, title2)
                    == ui::Answer::Yes
                && editorLinks().deviceCommand)
                editorLinks().deviceCommand(QStringLiteral("02"), QStringLiteral("restart the client application"));
            break;
        }
        if (ui::MsgBox(QStringLiteral("Retry Transfer?"), ui::Buttons::YesNo, ui::Icon::Question, title2) != ui::Answer::Yes)
            break;
    }
}

void Logging_Analyze_Handler(FrmLogging& viewer)
{
    namespace la = loganalysis;
    const QString path = viewer.filePath();
    // The transfer window may be null; progressIn allows for that.
    std::unique_ptr<TransferWindow> window = serverLink().openTransferWindow(QString::fromLatin1(la::text::kProgressCaption));
    la::AnalysisOptions options;
    options.form = la::Form::Administrator;
    la::RunResult run;
    {
        // The inner block ends the hourglass before any message box below waits for the user.
        ui::HourglassGuard busy;
        run = la::analyzeFile(path, options, progressIn(window.get(), la::text::kAnalyzing));
    }
    // Closed before the status is reported, so that the progress window does not stand beside the
    // message.
    window.reset();
    switch (run.status) {
    case la::Status::NotFound:
        ui::MsgBox(la::text::notFound(path), ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(la::text::kNotFoundTitle));
        break;   // the viewer then shows an earlier report, or says there is none
    case la::Status::Cancelled:
        ui::MsgBox(QString::fromLatin1(la::text::kCancelled), ui::Buttons::OK, ui::Icon::None,
                   QString::fromLatin1(la::text::kReportTitle));
        return;
    case la::Status::Fault:
        ui::MsgBox(la::text::faultMessage(run.fault), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Logging_Analyze_Handler"));
        return;
    case la::Status::Completed:
        break;
    }
    // The report keeps the log's full name in front: "a.log" gives "a.log.analysis.log" in the
    // same folder. It is shown for the viewer's server, so running the analysis again refreshes
    // the report window already open.
    Logging_Show(viewer.thisServer, viewer.localPath, viewer.fileName + QStringLiteral(".analysis.log"),
                 la::text::reportViewerTitle(viewer.windowTitle()), QString(), QString());
}

void Logging_Summarize_Stats(FrmLogging& viewer)
{
    namespace la = loganalysis;
    const QString path = viewer.filePath();
    std::unique_ptr<TransferWindow> window = serverLink().openTransferWindow(QString::fromLatin1(la::text::kSummaryTitle));
    // Set at once, as the progress callback sets a label only when a phase reports value 0.
    if (window)
        window->setLabel(QString::fromLatin1(la::text::kSummaryProgress));
    la::SummaryResult r;
    {
        ui::HourglassGuard busy;
        r = la::summarizeStatsFile(path, progressIn(window.get(), la::text::kSummaryProgress));
    }
    window.reset();
    const QString title = QString::fromLatin1(la::text::kSummaryTitle);
    // Unlike the handler analysis, a missing file ends here too: only a completed run opens the
    // summary.
    switch (r.status) {
    case la::SummaryStatus::NotFound:
        ui::MsgBox(la::text::notFound(path), ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(la::text::kNotFoundTitle));
        return;
    case la::SummaryStatus::Empty:
        ui::MsgBox(QString::fromLatin1(la::text::kNoStatistics), ui::Buttons::OK, ui::Icon::Critical, title);
        return;
    case la::SummaryStatus::Cancelled:
        ui::MsgBox(QString::fromLatin1(la::text::kSummaryCancelled), ui::Buttons::OK, ui::Icon::None, title);
        return;
    case la::SummaryStatus::Fault:
        ui::MsgBox(la::text::faultMessage(r.fault), ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Logging_Summarize_Stats"));
        return;
    case la::SummaryStatus::Completed:
        break;
    }
    // For example, "QuorvantisStats.log" gives "QuorvantisStats.log.summary.csv".
    Logging_Show(viewer.thisServer, viewer.localPath, viewer.fileName + QStringLiteral(".summary.csv"), title, QString(), QString());
}

void setZipReveal(std::function<void(const QString&)> reveal)
{
    zipReveal() = std::move(reveal);
}

namespace {

ZipSetLinks zipLinks(QWidget* owner)
{
    // The viewer that started the zip set may be closed before the callback runs; the QPointer
    // then is null and nothing is activated.
    QPointer<QWidget> o(owner);
    return {[o] {
                if (o)
                    o->activateWindow();
            },
            zipReveal()};
}

} // namespace

void Logging_ZIP_Server_Logs(QWidget* owner, const std::shared_ptr<clsServer>& server)
{
    if (server)
        zipServerLogs(serverLink(), *server, zipLinks(owner));
}

void Logging_ZIP_Session_Logs(QWidget* owner, const std::shared_ptr<clsServer>& server, const QString& logFileSuffix,
                              const QString& sessionId)
{
    if (server)
        zipSessionLogs(serverLink(), *server, logFileSuffix, sessionId, zipLinks(owner));
}

// --- Server Alerts ------------------------------------------------------------------------------

void Alerts_Display()
{
    // The busy test comes first, so no logon is asked for while another transfer runs.
    if (commsBusy || !Authenticate(false))
        return;
    ui::HourglassGuard busy;
    Alerts_ListSetup();
    ui::ListView* list = MainWindow_List();
    // Repainting is held back while the rows are filled in and is turned on again whether or not
    // the load succeeds. A failed load leaves the headers over an empty list.
    if (list)
        list->setUpdatesEnabled(false);
    if (Alerts_Load())
        Alerts_ListLoad();
    if (list)
        list->setUpdatesEnabled(true);
}

void Alerts_ListSetup()
{
    // The widths are saved while the previous view's columns still stand and currentView still
    // names it; both change just below.
    Admin_List_SaveColumnWidths();
    currentView = QStringLiteral("alerts");
    if (MainWindow* w = mainWindow()) {
        w->setManageCaption(QStringLiteral("Server Alerts"));
        w->showViewHeader();
    }
    ui::ListView* list = MainWindow_List();
    if (!list)
        return;
    list->clearRows();
    list->clearColumns();
    QString listName = QStringLiteral("lvAlerts");
    const char* const headers[] = {"Alert Level", "Alert Date/Time", "Alert Message"};
    for (int i = 0; i < 3; ++i) {
        // Column numbers for the saved widths start at 1, so i = 0 asks for column 1.
        list->addColumn(QString::fromLatin1(headers[i]), Listview_GetColumnWidth(list, i + 1, 2300, listName));
    }
    // With sorting off, the rows stay in the order Alerts_ListLoad adds them.
    list->setSorted(false);
    list->setSortOrder(Qt::AscendingOrder);
}

bool Alerts_Load()
{
    logZipRunning = false;
    QString name = kAlertsLog;
    if (!currentServer)
        return false;
    const LogFetch f = fetchLog(serverLink(), *currentServer, name, QString());
    // A failed fetch leaves the earlier alerts in loadedAlerts(); they are dropped only once a new
    // log has arrived.
    if (!f.received)
        return false;
    ui::HourglassGuard busy;
    // Emptied before the open, so that a file that cannot be read does not leave old alerts
    // behind.
    loadedAlerts() = colAlerts();
    QFile file(f.localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::MsgBox(QStringLiteral("Alerts Load Error:") + kCrLf + kCrLf + file.errorString(), ui::Buttons::OK,
                   ui::Icon::Exclamation, QStringLiteral("Quorvantis Administrator"));
        return false;
    }
    loadedAlerts() = readAlerts(file.readAll());
    // What came of an alerts log cut short is listed, and said to be incomplete.
    if (f.incomplete)
        if (MainWindow* w = mainWindow())
            w->setManageCaption(QStringLiteral("Server Alerts (incomplete: the alerts log arrived in part)"));
    return true;
}

void Alerts_ListLoad()
{
    ui::ListView* list = MainWindow_List();
    if (!list)
        return;
    list->clearRows();
    int number = 0;
    for (const auto& a : loadedAlerts()) {
        // Keys are numbered from 1 in the collection's order, and Alerts_Description hands the
        // selected row's key to loadedAlerts().Item. Numbering and collection must stay in step,
        // or a row would open another alert.
        ui::ListRow* row = list->addRow(alertKey(++number), a->alertLevel.toUpper(), {a->alertDateTime, a->alertMessage});
        const Rgb c = alertLevelColor(a->alertLevel);
        row->setForeColor(QColor(c.r, c.g, c.b));
    }
    // Scrolling waits 10 ms, by which time Alerts_Display has normally turned repainting on again.
    // The list is the timer's context, so the call is dropped if the list is destroyed first.
    if (number > 0)
        QTimer::singleShot(10, list, [list] {
            if (ui::ListRow* r = list->currentRow())
                list->scrollToItem(r);
        });
}

void Alerts_Description()
{
    ui::ListRow* row = MainWindow_SelectedRow();
    if (!row)
        return;
    // The details come from the last load and not from the row's text; a row whose key is not
    // found there shows nothing.
    const auto alert = loadedAlerts().Item(row->key());
    if (!alert)
        return;
    const AlertIcon icon = alertLevelIcon(alert->alertLevel);
    ui::MsgBox(alertDetails(*alert), ui::Buttons::OK,
               icon == AlertIcon::Critical      ? ui::Icon::Critical
               : icon == AlertIcon::Exclamation ? ui::Icon::Exclamation
                                                : ui::Icon::Information,
               QStringLiteral("Server Alert"));
}

} // namespace qv::admin
