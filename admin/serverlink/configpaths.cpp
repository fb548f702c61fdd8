/*
 * Turns a server's address into the path of its local configuration folder and creates that folder
 * on disk. The path builder and the folder maker both put the address through the same name check
 * first, so a refused address ends in an empty path or a message before the disk is touched. The
 * variants without parameters pass in dataPath and the trimmed address of currentServer, which is
 * empty when no server is current and is then refused like any other empty address.
 */
#include "admin/serverlink/configpaths.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "platform/ui/prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qv::admin {

namespace {

QString withSlash(QString path)
{
    // An empty path stays empty, since a lone "/" would point at the root of the file system.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString currentAddress()
{
    return currentServer ? currentServer->serverIP.trimmed() : QString();
}

bool makeFolder(const QString& path)
{
    // A plain file of that name does not count as a folder; mkpath then fails on it and the
    // message appears.
    if (QFileInfo(path).isDir())
        return true;
    if (QDir().mkpath(path))
        return true;
    qv::ui::MsgBox(QStringLiteral("Error No. 75 Occurred - Path/File access error: the folder '%1' could not be created.")
                       .arg(path),
                   qv::ui::Buttons::OK, qv::ui::Icon::Critical, QStringLiteral("Server_MakeConfigPath"));
    return false;
}

} // namespace

QString Server_ConfigFolderNameProblem(const QString& address)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return QStringLiteral("the address is empty");
    if (a.contains(QLatin1Char('/')) || a.contains(QLatin1Char('\\')))
        return QStringLiteral("the address contains a path separator");
    // Two dots in a row are refused anywhere, so "a..b" fails as well as "..", while single dots
    // inside a name such as "host.example" pass.
    if (a == QLatin1String(".") || a.contains(QLatin1String("..")))
        return QStringLiteral("the address contains \"..\" or is \".\"");
    if (QDir::isAbsolutePath(a))
        return QStringLiteral("the address is an absolute path");
    if (a.contains(QChar(0)))
        return QStringLiteral("the address contains a null character");
    return {};
}

QString Server_ConfigPathFor(const QString& dataFolder, const QString& address)
{
    if (!Server_ConfigFolderNameProblem(address).isEmpty())
        return {};
    // With dataFolder "/data" and address " host1 " this gives "/data/config/host1/".
    return withSlash(dataFolder) + QStringLiteral("config/") + address.trimmed() + QLatin1Char('/');
}

QString Server_GetConfigPath() { return Server_ConfigPathFor(dataPath, currentAddress()); }

bool Server_MakeConfigPathFor(const QString& dataFolder, const QString& address,
                              const QString& programFolder)
{
    const QString problem = Server_ConfigFolderNameProblem(address);
    if (!problem.isEmpty()) {
        qv::ui::MsgBox(QStringLiteral("The server address '%1' cannot be used as the name of its local configuration folder: %2.")
                           .arg(address.trimmed(), problem),
                       qv::ui::Buttons::OK, qv::ui::Icon::Critical,
                       QStringLiteral("Server_MakeConfigPath"));
        return false;
    }
    const QString folder = withSlash(dataFolder) + QStringLiteral("config/") + address.trimmed();
    // The second call is skipped when the first fails, so the user sees one message and not two.
    if (!makeFolder(folder) || !makeFolder(folder + QStringLiteral("/files")))
        return false;
    // The result is dropped on purpose: the server's own folders already exist here, and they
    // alone decide the answer.
    makeFolder(withSlash(programFolder) + QStringLiteral("images"));
    return true;
}

bool Server_MakeConfigPath()
{
    return Server_MakeConfigPathFor(dataPath, currentAddress(), QCoreApplication::applicationDirPath());
}

} // namespace qv::admin
