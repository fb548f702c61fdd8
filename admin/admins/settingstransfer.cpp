/*
 * Moves the settings file between the current server and memory, in both directions. Loading
 * fetches the file, has its sections read and records whether that reading was complete; each save
 * consults that record first and stops if writing is refused. A save then hands its section writer
 * to writeAndUpload, which remembers the local copy, lets the writer change it on disk, uploads it
 * and rolls file and memory back if the upload fails. The global currentServer decides where
 * everything goes, and without one nothing is sent.
 */
#include "admin/admins/settingstransfer.h"

#include "admin/admins/serversettings.h"
#include "admin/admins/settingswriters.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/readstate.h"
#include "admin/core/servers.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/fetchedcopy.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "platform/ui/prompt.h"

#include <functional>

namespace qv::admin {

namespace {

void hourglass(bool on)
{
    if (MainWindow* w = mainWindow())
        w->setHourglass(on);
}

// Same transfer and failure message as Settings_Upload, but it never asks the server to read the
// file again. Without a current server it gives false and shows no message.
bool uploadOnly(ServerLink& link, const QString& title)
{
    if (!currentServer)
        return false;
    if (ConfigFilePut(link, QString::fromLatin1(kSettingsFileName)))
        return true;
    qv::ui::MsgBox(QStringLiteral("Unable to save settings to server.\r\nMake sure the server is running and that a valid IP route exists."),
                   qv::ui::Buttons::OK, qv::ui::Icon::Critical, title);
    return false;
}

// Writes sections into the local copy and uploads it under title. A refused upload puts the
// local copy back as it was and reads the settings from it again: what did not reach the server
// is not left to travel with the next save of another section.
bool writeAndUpload(ServerLink& link, const std::function<void()>& write, const QString& title, bool reload = true)
{
    // Has to be taken before write() runs, because the section writers save straight over this
    // local file.
    FetchedCopy before(Settings_LocalCopyPath());
    before.onRestore([] { Settings_ReadAll(); });
    write();
    if (reload ? Settings_Upload(link, title) : uploadOnly(link, title))
        return true;
    before.restore();
    return false;
}

} // namespace

bool Settings_Load(ServerLink& link)
{
    if (!currentServer)
        return false;
    hourglass(true);
    const QString file = QString::fromLatin1(kSettingsFileName);
    const bool fetched = ConfigFileGet(link, *currentServer, file);
    if (fetched) {
        const QString fault = Settings_ReadAll();
        if (fault.isEmpty())
            ServerFile_ReadComplete(file);
        else
            ServerFile_ReadFailed(file, fault);
    }
    hourglass(false);
    // Tells only whether the file arrived. A file that arrived but could not be read completely
    // still gives true; its fault goes into the read state, which Settings_MayWrite consults
    // before a later save.
    return fetched;
}

void Administration_RequestReload(ServerLink& link)
{
    if (!currentServer)
        return;
    // The request is sent only over a socket bound for this server; if binding fails the socket is
    // closed and the reload is silently skipped, so an upload that already succeeded still counts
    // as one.
    if (link.udp_Bind(*currentServer))
        link.sendOnce(QString::fromLatin1(kReloadRequestText));
    else
        link.closeRequestSocket();
}

// Does not ask Settings_MayWrite itself: the saves here do that before they touch the local copy,
// which is too late to do at this point.
bool Settings_Upload(ServerLink& link, const QString& title)
{
    if (!currentServer)
        return false;
    if (!ConfigFilePut(link, QString::fromLatin1(kSettingsFileName))) {
        qv::ui::MsgBox(QStringLiteral("Unable to save settings to server.\r\nMake sure the server is running and that a valid IP route exists."),
                       qv::ui::Buttons::OK, qv::ui::Icon::Critical, title);
        return false;
    }
    // The pointer is tested again after the transfer because the build is read through it.
    if (currentServer && Settings_ReloadDue(currentServer->serverBuild))
        Administration_RequestReload(link);
    return true;
}

bool Settings_MayWrite(const QString& title)
{
    return ServerFile_MayWrite(QString::fromLatin1(kSettingsFileName), title);
}

bool Settings_SaveAndUpload(ServerLink& link, bool keysChanged)
{
    if (!Settings_MayWrite(QStringLiteral("Save Server Settings File")))
        return false;
    return writeAndUpload(link, [keysChanged] { Settings_WriteSections(keysChanged); },
                          QStringLiteral("Save Server Settings File"));
}

void Administration_SaveAndUpload(ServerLink& link)
{
    if (!Settings_MayWrite(QStringLiteral("Administration_SaveSettings")))
        return;
    writeAndUpload(link, [] { Administration_SaveSettings(); }, QStringLiteral("Administration_SaveSettings"));
}

void UsageTracking_SaveAndUpload(ServerLink& link)
{
    if (!Settings_MayWrite(QStringLiteral("UsageTracking_SaveSettings")))
        return;
    writeAndUpload(link, [] { UsageTracking_SaveSettings(); }, QStringLiteral("UsageTracking_SaveSettings"));
}

void TamselServer_SaveAndUpload(ServerLink& link)
{
    if (!Settings_MayWrite(QStringLiteral("TamselServer_SaveSettings")))
        return;
    writeAndUpload(link, [] { TamselServer_SaveSettings(); }, QStringLiteral("TamselServer_SaveSettings"));
}

void Statistics_SaveAndUpload(ServerLink& link)
{
    const QString title = QStringLiteral("Save Server Settings File");
    if (!Settings_MayWrite(title))
        return;
    // The false selects uploadOnly, so even a server of build 149 or later gets no reload request
    // after this save.
    writeAndUpload(link, [] { Statistics_SaveSettings(); }, title, false);
}

void Authentication_SaveAndUpload(ServerLink& link)
{
    if (!Settings_MayWrite(QStringLiteral("Authentication_SaveSettings")))
        return;
    writeAndUpload(link, [] { Authentication_SaveSettings(); }, QStringLiteral("Authentication_SaveSettings"));
}

} // namespace qv::admin
