#pragma once
// Entry points of the logs feature that the main window's menus, tree and lists call: the log
// fetch and delete, the viewer and the editor, the zipped log sets and the Server Alerts view.

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace qv::admin {

class clsServer;
class FrmLogging;

// Fetches a log into the logs folder (a screen map into localPath); a screen dump's name gets
// ".txt" in logName too. True when a new copy arrived.
bool LogFileGet(const std::shared_ptr<clsServer>& server, QString& logName, const QString& localPath);
// Asks the server to delete one of its logs; true when it did.
bool LogFileDelete(const std::shared_ptr<clsServer>& server, const QString& logName);

// Shows a local file in a viewer: the open viewer of the same file and server comes forward
// and reloads instead of a second one.
void Logging_Show(const std::shared_ptr<clsServer>& server, const QString& folder, const QString& fileName,
                  const QString& title, const QString& logFileSuffix, const QString& sessionId);
// Edits a device file (folder, name) and sends it back to the session's device.
void Logging_FileEdit(const QString& folder, const QString& fileName, const QString& title, const QString& sessionId);

// How the editor puts the saved file on the device (server, session id, local path, remote
// name; true when sent) and restarts the client (device command "02" to the selected session).
// The shell sets them at start.
struct LogEditorLinks {
    std::function<bool(const std::shared_ptr<clsServer>&, const QString&, const QString&, const QString&)> send;
    std::function<void(const QString& code, const QString& description)> deviceCommand;
};
void setLogEditorLinks(LogEditorLinks links);
// The editor's modal run; tests take its place to type and press (given the loaded window).
void setLogEditorRunner(std::function<void(FrmLogging&)> runner);

// The analysis of the viewer's handler log and the summary of its statistics log.
void Logging_Analyze_Handler(FrmLogging& viewer);
void Logging_Summarize_Stats(FrmLogging& viewer);

void Logging_ZIP_Server_Logs(QWidget* owner, const std::shared_ptr<clsServer>& server);
void Logging_ZIP_Session_Logs(QWidget* owner, const std::shared_ptr<clsServer>& server, const QString& logFileSuffix,
                              const QString& sessionId);
// Where a finished archive is shown (the desktop's file manager unless a test replaces it).
void setZipReveal(std::function<void(const QString& archive)> reveal);

// The Server Alerts view of the main list.
void Alerts_Display();
void Alerts_ListSetup();
bool Alerts_Load();
void Alerts_ListLoad();
void Alerts_Description();

} // namespace qv::admin
