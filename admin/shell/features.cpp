#include "admin/shell/features.h"

#include "admin/recognition/screenlist.h"

#include "admin/core/servers.h"
#include "admin/core/sessionmodel.h"
#include "platform/ui/listview.h"

#include <QMenu>
#include <QWidget>

namespace qv::admin {

namespace {

std::function<void(const FeatureCall&)>& observer()
{
    static std::function<void(const FeatureCall&)> o;
    return o;
}

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

FeatureAnswers& featureAnswers()
{
    static FeatureAnswers a;
    return a;
}

void clearFeatureAnswers()
{
    featureAnswers() = {};
}

std::shared_ptr<clsTileCollection> copiedTileCol;

QList<FeatureCall>& featureCalls()
{
    static QList<FeatureCall> calls;
    return calls;
}

void noteFeatureCall(const QString& name, const QStringList& args)
{
    const FeatureCall call{name, args};
    featureCalls().append(call);
    if (observer()) {
        // A copy: the observer may replace itself while it runs.
        const auto run = observer();
        run(call);
    }
}

void setFeatureCallObserver(std::function<void(const FeatureCall&)> o)
{
    observer() = std::move(o);
}

// --- live sessions of the current server --------------------------------------------------------


// --- screen designer and screen maps ----------------------------------------------------------
// The recognition windows open the map manager through their hook; until the designer installs
// its own, it is this entry point.
namespace {
const bool kMapManagerHooked = [] {
    if (!screenMapsBrowser())
        screenMapsBrowser() = ScreenReco_ScreenMaps_Browse;
    return true;
}();
} // namespace

QString ScreenReco_ScreenMaps_Browse(bool manage, const QString& mapName, qint16 check, bool editable)
{
    noteFeatureCall(QStringLiteral("ScreenReco_ScreenMaps_Browse"),
                    {flag(manage), mapName, QString::number(check), flag(editable)});
    return QString();
}

// --- tiles and tap spots ----------------------------------------------------------------------
void Spots_Configure() { noteFeatureCall(QStringLiteral("Spots_Configure")); }
bool Spots_HasCopy() { return featureAnswers().spotsHasCopy; }
void Spots_Collections_ListSetup() { noteFeatureCall(QStringLiteral("Spots_Collections_ListSetup")); }
void Spots_Collections_ListLoad() { noteFeatureCall(QStringLiteral("Spots_Collections_ListLoad")); }
void Spots_Collection_Add() { noteFeatureCall(QStringLiteral("Spots_Collection_Add")); }
void Spots_Collection_Update() { noteFeatureCall(QStringLiteral("Spots_Collection_Update")); }
void Spots_Collection_Copy() { noteFeatureCall(QStringLiteral("Spots_Collection_Copy")); }
void Spots_Collection_Paste() { noteFeatureCall(QStringLiteral("Spots_Collection_Paste")); }
void Spots_Collection_Delete() { noteFeatureCall(QStringLiteral("Spots_Collection_Delete")); }
void Spots_Collection_Import() { noteFeatureCall(QStringLiteral("Spots_Collection_Import")); }
void BrioPanels_Configure() { noteFeatureCall(QStringLiteral("BrioPanels_Configure")); }
void BrioPanels_Add(const std::shared_ptr<clsTileCollection>& collection)
{
    // A given collection is noted by its name, none by an empty argument list.
    noteFeatureCall(QStringLiteral("BrioPanels_Add"),
                    collection ? QStringList{collection->name} : QStringList{});
}
void BrioPanels_Design() { noteFeatureCall(QStringLiteral("BrioPanels_Design")); }
void BrioPanels_Copy() { noteFeatureCall(QStringLiteral("BrioPanels_Copy")); }
void BrioPanels_Delete() { noteFeatureCall(QStringLiteral("BrioPanels_Delete")); }
void BrioPanels_Import() { noteFeatureCall(QStringLiteral("BrioPanels_Import")); }

// --- client provisioning ----------------------------------------------------------------------
void Marrowset_Configure(const QString& key) { noteFeatureCall(QStringLiteral("Marrowset_Configure"), {key}); }
void Marrowset_Profile_Add() { noteFeatureCall(QStringLiteral("Marrowset_Profile_Add")); }
void Marrowset_Profile_Edit() { noteFeatureCall(QStringLiteral("Marrowset_Profile_Edit")); }
void Marrowset_Profile_Delete() { noteFeatureCall(QStringLiteral("Marrowset_Profile_Delete")); }

// --- logs, usage tracking and analytics -------------------------------------------------------
void UsageTracking_ListProcess(const QString& listKind, const QString& firstKey, const QString& secondKey)
{
    noteFeatureCall(QStringLiteral("UsageTracking_ListProcess"), {listKind, firstKey, secondKey});
}
void UsageTracking_Groupings_ListSetup() { noteFeatureCall(QStringLiteral("UsageTracking_Groupings_ListSetup")); }
void UsageTracking_Groupings_ListLoad() { noteFeatureCall(QStringLiteral("UsageTracking_Groupings_ListLoad")); }
void UsageTracking_Settings_ListLoad(bool reload)
{
    noteFeatureCall(QStringLiteral("UsageTracking_Settings_ListLoad"), {flag(reload)});
}
void UsageTracking_ViewLog(const QString& logBaseName, const QString& caption)
{
    noteFeatureCall(QStringLiteral("UsageTracking_ViewLog"), {logBaseName, caption});
}
void UsageTracking_ClientSetting(const QString& deviceId)
{
    noteFeatureCall(QStringLiteral("UsageTracking_ClientSetting"), {deviceId});
}
void Alerts_Display() { noteFeatureCall(QStringLiteral("Alerts_Display")); }
void Alerts_Description() { noteFeatureCall(QStringLiteral("Alerts_Description")); }
void UsageTracking_Delete() { noteFeatureCall(QStringLiteral("UsageTracking_Delete")); }
void UsageTracking_Setting_Edit() { noteFeatureCall(QStringLiteral("UsageTracking_Setting_Edit")); }
bool UsageTracking_EditProperties()
{
    noteFeatureCall(QStringLiteral("UsageTracking_EditProperties"));
    return featureAnswers().usageTrackingEditProperties;
}
bool LogFileGet(const std::shared_ptr<clsServer>& server, QString& logName, const QString& localPath)
{
    noteFeatureCall(QStringLiteral("LogFileGet"), {server ? server->serverIP : QString(), logName, localPath});
    return featureAnswers().logFileGet;
}
void Logging_Show(const std::shared_ptr<clsServer>& server, const QString& folder, const QString& fileName,
                  const QString& title, const QString& sessionId, const QString& extra)
{
    noteFeatureCall(QStringLiteral("Logging_Show"),
                    {server ? server->serverIP : QString(), folder, fileName, title, sessionId, extra});
}
void Logging_FileEdit(const QString& folder, const QString& fileName, const QString& title, const QString& sessionId)
{
    noteFeatureCall(QStringLiteral("Logging_FileEdit"), {folder, fileName, title, sessionId});
}
bool ScreenReco_ScreenMap_Add(const QString& name)
{
    noteFeatureCall(QStringLiteral("ScreenReco_ScreenMap_Add"), {name});
    return featureAnswers().screenMapAdd;
}
bool ScreenReco_ScreenMap_Exists(const QString& name)
{
    noteFeatureCall(QStringLiteral("ScreenReco_ScreenMap_Exists"), {name});
    return featureAnswers().screenMapExists;
}
bool LogFileDelete(const std::shared_ptr<clsServer>& server, const QString& logName)
{
    noteFeatureCall(QStringLiteral("LogFileDelete"), {server ? server->serverIP : QString(), logName});
    return featureAnswers().logFileDelete;
}
void Logging_ZIP_Server_Logs(QWidget* owner, const std::shared_ptr<clsServer>& server)
{
    noteFeatureCall(QStringLiteral("Logging_ZIP_Server_Logs"),
                    {owner ? owner->objectName() : QString(), server ? server->serverIP : QString()});
}
void Logging_ZIP_Session_Logs(QWidget* owner, const std::shared_ptr<clsServer>& server,
                              const QString& logFileSuffix, const QString& sessionId)
{
    noteFeatureCall(QStringLiteral("Logging_ZIP_Session_Logs"),
                    {owner ? owner->objectName() : QString(), server ? server->serverIP : QString(),
                     logFileSuffix, sessionId});
}

} // namespace qv::admin
