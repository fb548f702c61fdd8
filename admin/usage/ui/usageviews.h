#pragma once
// The usage-tracking browser in the main list: the groupings view, every list kind with its
// request, reply and Back state, the device actions (properties, delete, logs, client setting)
// and the settings view with its editors.

#include <QString>

#include <functional>

namespace qv::admin {

// --- lists -------------------------------------------------------------------------------------
// kind: a list kind, "sessionback" or "" (repeat the list on screen); from/to as the kind takes
// them (a session id or two times; for "sessionback" the unique id and the session to select).
void UsageTracking_ListProcess(const QString& kind, const QString& from, const QString& to);
void UsageTracking_ListSetup(const QString& kind, const QString& filter);
void UsageTracking_Groupings_ListSetup();
void UsageTracking_Groupings_ListLoad();
// The main window's Back button over a usage list whose manage header reads manageCaption.
void UsageTracking_Back(const QString& manageCaption);

// --- device actions ----------------------------------------------------------------------------
// True when the server took new properties for the selected device.
bool UsageTracking_EditProperties();
void UsageTracking_Delete();
bool UsageTracking_DeleteProcess(const QString& uniqueId);
void UsageTracking_ViewLog(const QString& logKind, const QString& title);
void UsageTracking_ClientSetting(const QString& macAddress);

// How a log of the server is fetched and shown: the shell links the log feature's LogFileGet and
// Logging_Show. fetch answers true when the log (its name may change) is in the "logs" folder.
struct UsageLogLinks {
    std::function<bool(QString& logName)> fetch;
    std::function<void(const QString& logName, const QString& title)> show;
};
void setUsageLogLinks(UsageLogLinks links);

// --- settings ----------------------------------------------------------------------------------
void UsageTracking_Settings_ListSetup();
// reload: fetch kvradmin.xml first (nothing changes when that fails).
void UsageTracking_Settings_ListLoad(bool reload);
void UsageTracking_Setting_Edit();

} // namespace qv::admin
