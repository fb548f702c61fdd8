#include "admin/shell/features.h"

#include "admin/recognition/screenlist.h"
#include "admin/recognition/ui/frmmapmanager.h"
#include "admin/serverlink/ui/serverviews.h"

#include "admin/core/servers.h"
#include "admin/core/sessionmodel.h"
#include "platform/ui/listview.h"

#include <QApplication>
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
        screenMapsBrowser() = static_cast<QString (*)(bool, const QString&, qint16, bool)>(ScreenReco_ScreenMaps_Browse);
    return true;
}();
} // namespace

QString ScreenReco_ScreenMaps_Browse(bool manage, const QString& mapName, qint16 check, bool editable)
{
    noteFeatureCall(QStringLiteral("ScreenReco_ScreenMaps_Browse"),
                    {flag(manage), mapName, QString::number(check), flag(editable)});
    return ScreenReco_ScreenMaps_Browse(serverLink(), manage, mapName, check != 0, editable,
                                        QApplication::activeWindow());
}

// --- tiles and tap spots ----------------------------------------------------------------------

// --- client provisioning ----------------------------------------------------------------------
void Deployment_Configure() { noteFeatureCall(QStringLiteral("Deployment_Configure")); }
void Deployment_Update() { noteFeatureCall(QStringLiteral("Deployment_Update")); }
void Partners_Configure() { noteFeatureCall(QStringLiteral("Partners_Configure")); }
void Partner_Add(const QString& first, const QString& second)
{
    noteFeatureCall(QStringLiteral("Partner_Add"), {first, second});
}
void Partner_Update() { noteFeatureCall(QStringLiteral("Partner_Update")); }
void Partner_Delete() { noteFeatureCall(QStringLiteral("Partner_Delete")); }
void Reliable_SendFile() { noteFeatureCall(QStringLiteral("Reliable_SendFile")); }
void Reliable_ReceiveFile() { noteFeatureCall(QStringLiteral("Reliable_ReceiveFile")); }
void Deployment_Import() { noteFeatureCall(QStringLiteral("Deployment_Import")); }
void Deployment_Remove() { noteFeatureCall(QStringLiteral("Deployment_Remove")); }
void Deployment_Save()
{
    noteFeatureCall(QStringLiteral("Deployment_Save"), {QString::number(deploymentMaxTransfers)});
}
int deploymentMaxTransfers = 0;
void Reliable_SendDialog(const std::shared_ptr<clsServer>& server, const QString& sessionId,
                         const QString& deviceType, const QString& ipAddress, const QString& macAddress,
                         const QString& filePath)
{
    noteFeatureCall(QStringLiteral("Reliable_SendDialog"),
                    {server ? server->serverIP : QString(), sessionId, deviceType, ipAddress, macAddress, filePath});
}

// --- logs, usage tracking and analytics -------------------------------------------------------
bool Reliable_Receive(const std::shared_ptr<clsServer>& server, const QString& sessionId, const QString& localFile,
                      const QString& remotePath)
{
    noteFeatureCall(QStringLiteral("Reliable_Receive"), {server ? server->serverIP : QString(), sessionId, localFile, remotePath});
    return featureAnswers().reliableReceive;
}
bool Reliable_Send(const std::shared_ptr<clsServer>& server, const QString& sessionId, const QString& localPath,
                   const QString& remoteName)
{
    noteFeatureCall(QStringLiteral("Reliable_Send"), {server ? server->serverIP : QString(), sessionId, localPath, remoteName});
    return false;
}

} // namespace qv::admin
