/*
 * Turns a view name and a verb into one call of a subsystem's entry point. A static list of tables
 * pairs sets of views with rows of verb and closure, and the small builder functions at the top
 * make those closures from entry points and fixed texts. Popup_Dispatch first handles three verbs
 * that work in whatever view is open, then walks the tables and runs the first row that fits. The
 * context travels to the closure at that moment, so the selection it carries belongs to the call
 * and is not stored in the tables.
 */
#include "admin/shell/dispatch.h"

#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/recognition/screenmaps.h"
#include "admin/recognition/ui/quickaccess.h"
#include "admin/core/sessionmodel.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/configexchange.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/shell/features.h"

#include <QList>
#include <QStringList>

namespace qv::admin {

namespace {

using Run = std::function<void(const DispatchContext&)>;

// One verb and the closure it starts. The closure receives the context even where it has no use
// for it, so that rows of every kind fit in one list.
struct Row {
    QString verb;
    Run run;
};

// One table: the views that take its verbs and what each verb runs.
struct Table {
    // More than one view may share a set of rows, as marrowset and marrowcall do. The closures get
    // the context but not the view name, so a command shared this way is not told which of the
    // views was open.
    QStringList views;
    QList<Row> rows;
};

// Adapts an entry point without parameters to the row signature. The context is dropped, so a
// command wrapped this way has to find the selected row by its own means. Use a lambda instead
// where the command needs the selection or fixed arguments.
Run plain(void (*f)())
{
    // The function pointer is captured by value, so the closure stays valid after this helper
    // returns.
    return [f](const DispatchContext&) { f(); };
}

// Builds a command that asks for one file of the device by base name, extension and window
// caption. The ViewLog row, for example, ends in Connections_DeviceFileView with quorvant, log and
// Client Log.
Run deviceFileView(const char* base, const char* extension, const char* caption)
{
    // The texts are converted once, while the table is built, and the closure keeps its own
    // QString copies. Running the command later therefore does not depend on the pointers passed
    // in here.
    const QString b = QString::fromLatin1(base);
    const QString e = QString::fromLatin1(extension);
    const QString c = QString::fromLatin1(caption);
    return [b, e, c](const DispatchContext&) { Connections_DeviceFileView(b, e, c); };
}

// Builds a command for the log views of live connections. Unlike deviceFileView it passes no
// extension, just the base name of the log and the caption.
Run viewLog(const char* base, const char* caption)
{
    const QString b = QString::fromLatin1(base);
    const QString c = QString::fromLatin1(caption);
    return [b, c](const DispatchContext&) { Connections_ViewLog(b, c); };
}

// Builds a command that sends a code to the device. The code stays text because its leading zero
// counts: 04 must arrive as two characters, not as the number 4. The words describe the action and
// go along with the code.
Run deviceCommand(const char* code, const char* words)
{
    const QString c = QString::fromLatin1(code);
    const QString w = QString::fromLatin1(words);
    return [c, w](const DispatchContext&) { Connections_SendDeviceCommand(c, w); };
}

// Counterpart of viewLog for the usage-tracking views. Both use base names such as
// QuorvantisSession, so the view decides where ViewSession leads: in connections it calls
// Connections_ViewLog, in tracked_devices UsageTracking_ViewLog.
Run usageLog(const char* base, const char* caption)
{
    const QString b = QString::fromLatin1(base);
    const QString c = QString::fromLatin1(caption);
    return [b, c](const DispatchContext&) { UsageTracking_ViewLog(b, c); };
}

// Written as a function of its own because it needs several steps: the selected text is looked up
// as a key, and the session found there supplies the suffix and the ID that the zip routine asks
// for.
void zipSessionLogs(const DispatchContext& c)
{
    // Without a selected row there is no key to look up, so the command ends quietly.
    if (!c.hasSelection)
        return;
    // The lookup happens when the command runs, not when the menu was opened, so the session may
    // be gone by now and the result null. The shared pointer also keeps the object alive until the
    // zip call returns, even if the list lets go of it meanwhile.
    const std::shared_ptr<clsConnection> session = serverLink().currentConnections.Item(c.selectedText);
    if (!session)
        return;
    Logging_ZIP_Session_Logs(c.owner, currentServer, session->logFileSuffix, session->sessionID);
}

// Holds every verb that depends on a view. Each view name stands in just one table here; a new
// verb for an existing view belongs in that table, spelled exactly as the menu stores it.
const QList<Table>& tables()
{
    // Built on the first call and kept until the program ends. Only closures are created at that
    // point; no entry point runs and no right is checked yet.
    static const QList<Table> t = {
        {{QStringLiteral("keyboards")},
         {{QStringLiteral("Add"), [](const DispatchContext&) { Keyboard_Add(QString(), QString()); }},
          {QStringLiteral("Copy"), plain(Keyboard_Copy)},
          {QStringLiteral("Compare"), plain(Keyboard_Compare)},
          {QStringLiteral("Create"), plain(Keyboard_Create)},
          {QStringLiteral("Delete"), plain(Keyboard_Delete)},
          {QStringLiteral("Edit"), plain(Keyboard_Update)},
          {QStringLiteral("Import"), plain(Keyboard_Import)}}},
        {{QStringLiteral("hosts")},
         {{QStringLiteral("Add"), plain(HostGroups_Add)},
          {QStringLiteral("Edit"), plain(HostGroups_Edit)},
          {QStringLiteral("Delete"), plain(HostGroups_Delete)},
          {QStringLiteral("ManageMaps"),
           [](const DispatchContext&) {
               ScreenReco_ScreenMaps_Load(serverLink());   // the browser shows whatever loaded
               // The right is read each time the command runs, so a change of rights takes effect
               // without rebuilding the table. These four arguments select the overload in
               // features.cpp, which notes the call, turns the 0 into false and adds the server
               // link and the active window.
               ScreenReco_ScreenMaps_Browse(true, QString(), 0, UserAdmin_IsAllowed(RIGHT_HOSTS_EDIT));
           }},
          {QStringLiteral("ManageScreenReco"),
           [](const DispatchContext&) { ScreenReco_ManageScreenReco(serverLink()); }}}},
        {{QStringLiteral("device_settings")},
         {{QStringLiteral("Add"), [](const DispatchContext&) { DeviceSettings_Add(QString()); }},
          {QStringLiteral("SearchSettings"),
           [](const DispatchContext&) { DeviceSettings_Add(QStringLiteral("SEARCHSETTINGS")); }},
          {QStringLiteral("Edit"), plain(DeviceSettings_Edit)},
          {QStringLiteral("Delete"), plain(DeviceSettings_Delete)}}},
        {{QStringLiteral("deployment")}, {{QStringLiteral("Edit"), plain(Deployment_Update)}}},
        {{QStringLiteral("session_partners")},
         {{QStringLiteral("Add"), [](const DispatchContext&) { Partner_Add(QString(), QString()); }},
          {QStringLiteral("Edit"), plain(Partner_Update)},
          {QStringLiteral("Delete"), plain(Partner_Delete)}}},
        {{QStringLiteral("tapspots")},
         {{QStringLiteral("Add"), plain(Spots_Collection_Add)},
          {QStringLiteral("Edit"), plain(Spots_Collection_Update)},
          {QStringLiteral("Copy"), plain(Spots_Collection_Copy)},
          {QStringLiteral("Paste"), plain(Spots_Collection_Paste)},
          {QStringLiteral("Delete"), plain(Spots_Collection_Delete)},
          {QStringLiteral("Import"), plain(Spots_Collection_Import)}}},
        {{QStringLiteral("briopanels")},
         {{QStringLiteral("Add"), [](const DispatchContext&) { BrioPanels_Add(nullptr); }},
          // With nothing copied the buffer is empty and this opens a new collection like Add.
          {QStringLiteral("Paste"), [](const DispatchContext&) { BrioPanels_Add(copiedTileCol); }},
          {QStringLiteral("Edit"), plain(BrioPanels_Design)},
          {QStringLiteral("Copy"), plain(BrioPanels_Copy)},
          {QStringLiteral("Delete"), plain(BrioPanels_Delete)},
          {QStringLiteral("Import"), plain(BrioPanels_Import)}}},
        {{QStringLiteral("marrowset"), QStringLiteral("marrowcall")},
         {{QStringLiteral("Add"), plain(Marrowset_Profile_Add)},
          {QStringLiteral("Edit"), plain(Marrowset_Profile_Edit)},
          {QStringLiteral("Delete"), plain(Marrowset_Profile_Delete)}}},
        {{QStringLiteral("administrator_users")},
         {{QStringLiteral("Create"), plain(UserAdmin_User_Create)},
          {QStringLiteral("Edit"), plain(UserAdmin_User_Edit)},
          {QStringLiteral("Delete"), plain(UserAdmin_User_Delete)}}},
        {{QStringLiteral("administrator_groups")},
         {{QStringLiteral("Create"), plain(UserAdmin_Group_Create)},
          {QStringLiteral("Edit"), plain(UserAdmin_Group_Edit)},
          {QStringLiteral("Delete"), plain(UserAdmin_Group_Delete)}}},
        {{QStringLiteral("tamsel_settings")},
         {{QStringLiteral("Add"), plain(TamselServer_Recipient_Add)},
          {QStringLiteral("Edit"), plain(TamselServer_Setting_Edit)},
          {QStringLiteral("Delete"), plain(TamselServer_Recipient_Delete)},
          {QStringLiteral("TestEmail"), plain(TamselServer_Test_Email)}}},
        {{QStringLiteral("by_uniqueid"), QStringLiteral("tracked_devices"), QStringLiteral("tracked_country_by"),
          QStringLiteral("tracked_division_by"), QStringLiteral("tracked_location_by"), QStringLiteral("session")},
         {{QStringLiteral("ViewSession"), usageLog("QuorvantisSession", "Session Log")},
          {QStringLiteral("ViewProtocol"), usageLog("QuorvantisHandler", "Handler Log")},
          {QStringLiteral("ViewTraffic"), usageLog("QuorvantisSocket", "Socket Log")},
          {QStringLiteral("UsageTrackingClientSetting"),
           [](const DispatchContext& c) {
               // The fourth column is only meaningful with a selected row. Without one nothing
               // opens, yet Popup_Dispatch still answers true because the verb was found.
               if (c.hasSelection)
                   UsageTracking_ClientSetting(c.selectedColumn4);
           }}}},
        {{QStringLiteral("connections")},
         {{QStringLiteral("Details"), plain(Connections_Details)},
          {QStringLiteral("Terminate"), plain(Connections_Terminate)},
          {QStringLiteral("SendFileReliable"), plain(Reliable_SendFile)},
          {QStringLiteral("RecvFileReliable"), plain(Reliable_ReceiveFile)},
          {QStringLiteral("ViewLog"), deviceFileView("quorvant", "log", "Client Log")},
          {QStringLiteral("ViewTamselAgent"), deviceFileView("tamselagent", "log", "Tamsel Agent Log")},
          {QStringLiteral("ViewRadio"), deviceFileView("pkt", "ini", "Radio Config")},
          {QStringLiteral("ViewNet"), deviceFileView("net", "cfg", "Network Config")},
          {QStringLiteral("ViewDevice"), deviceFileView("quorvant", "ini", "Client INI File")},
          {QStringLiteral("ViewFile"), deviceFileView("", "", "Remote File")},
          {QStringLiteral("EditINI"),
           [](const DispatchContext&) {
               // Names the same file as the ViewDevice row, quorvant with extension ini, but opens
               // it for editing.
               Connections_DeviceFileEdit(QStringLiteral("quorvant"), QStringLiteral("ini"),
                                          QStringLiteral("Client INI File"));
           }},
          {QStringLiteral("ViewSession"), viewLog("QuorvantisSession", "Session Log")},
          {QStringLiteral("ViewZARNSession"), viewLog("QuorvantisZARN", "ZARN Session Log")},
          {QStringLiteral("ViewVTACLSession"), viewLog("QuorvantisVT", "VT-VELMORA Session Log")},
          {QStringLiteral("ViewProtocol"), viewLog("QuorvantisHandler", "Handler Log")},
          {QStringLiteral("ViewTraffic"), viewLog("QuorvantisSocket", "Socket Log")},
          {QStringLiteral("ViewDump"), viewLog("QuorvantisScreenDump", "Session Screen Dump")},
          {QStringLiteral("ZipSessionLogs"), zipSessionLogs},
          {QStringLiteral("ExportMap"), plain(Connections_ExportMap)},
          {QStringLiteral("ViewUsage"),
           [](const DispatchContext&) { UsageTracking_ListProcess(QStringLiteral("by_uniqueid"), QString(), QString()); }},
          {QStringLiteral("ClearLog"), deviceCommand("04", "clear the client log file")},
          {QStringLiteral("ResendSettings"), deviceCommand("08", "resend all client settings")},
          {QStringLiteral("RestartClient"), deviceCommand("02", "restart the client application")},
          {QStringLiteral("RebootDevice"), deviceCommand("03", "reboot the device")},
          {QStringLiteral("DisableScan"), deviceCommand("09", "disable the scanner laser")},
          {QStringLiteral("EnableScan"), deviceCommand("10", "enable the scanner laser")},
          {QStringLiteral("SoftScan"), deviceCommand("11", "trigger the soft scan")},
          {QStringLiteral("RadioStats"), deviceCommand("06", "display the radio stats")},
          {QStringLiteral("EchoTest"), deviceCommand("05", "run an echo test")},
          {QStringLiteral("Disconnect"), deviceCommand("07", "disconnect the device")},
          {QStringLiteral("SendMessage"), plain(Connections_SendAdminMsg)},
          {QStringLiteral("SendMnemonic"), plain(Connections_SendMnemonic)},
          {QStringLiteral("Monitor"), plain(Connections_MonitorStart)},
          {QStringLiteral("Share"), plain(Connections_ShareSession)},
          {QStringLiteral("Control"), plain(Connections_TakeControl)},
          {QStringLiteral("ExecuteRemoteProgram"), plain(Connections_ExecuteRemoteProgram)},
          {QStringLiteral("Transfer"), plain(Connections_TransferSession)},
          {QStringLiteral("LaunchMobi"), plain(Connections_LaunchMobi)}}},
    };
    return t;
}

} // namespace

// The answer tells that a command was found, not that it succeeded or did anything. Apart from the
// scrolling verb, exceptions thrown by a command pass through to the caller.
bool Popup_Dispatch(const QString& view, const QString& verb, const DispatchContext& context)
{
    // Verbs that do not depend on the view.
    if (verb == QLatin1String("ensureVisible")) {
        // Calling an empty std::function throws, so the callback is tested along with the
        // selection before it is used.
        if (context.hasSelection && context.ensureVisible) {
            try {
                context.ensureVisible();
            } catch (...) {
                // Scrolling is a courtesy; a failure changes nothing else.
            }
        }
        // The verb counts as handled even when there was no row to scroll to or the scrolling
        // failed.
        return true;
    }
    // Import and export of the configuration are compared ahead of the tables, so a table row with
    // one of these verbs would not be reached.
    if (verb == QLatin1String("Config_Import")) {
        Server_ConfigImportSelect();
        return true;
    }
    if (verb == QLatin1String("Config_Export")) {
        Server_ConfigExport();
        return true;
    }
    for (const Table& table : tables()) {
        // View names are compared exactly, including case; a table that does not list the view is
        // skipped whole.
        if (!table.views.contains(view))
            continue;
        for (const Row& row : table.rows) {
            // For view connections and verb RebootDevice the search skips the tables before the
            // last one, finds the row there and calls Connections_SendDeviceCommand with 03 and
            // its words.
            if (row.verb == verb) {
                // The function returns right after the first match, so one call runs at most one
                // command.
                row.run(context);
                return true;
            }
        }
    }
    // Reached for an unknown view, and also for a known view without the verb: deployment holds
    // only Edit, so Delete ends here and nothing has run.
    return false;
}

} // namespace qv::admin
