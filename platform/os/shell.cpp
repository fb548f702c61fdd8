/*
 * Starts programs and hands files, folders and addresses to the desktop. shellOpen, shellExecute
 * and startProgram do not wait, and report only whether the start worked. desktopOpen keeps its
 * QProcess attached and learns from the exit code whether a handler was found, so it needs a
 * running event loop; showInFileManager asks the file manager over D-Bus first and falls back to
 * desktopOpen. The replaceable starter stands in front of startProgram alone.
 */
#include "platform/os/shell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace qv::os {

namespace {

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // The child outlives this QProcess object, which is destroyed on return.
    return process.startDetached();
}

// The static is built on first use, so a starter can be set even while other statics are being
// initialised. An empty function means that none is set.
std::function<bool(const QString&, const QStringList&)>& starter()
{
    static std::function<bool(const QString&, const QStringList&)> s;
    return s;
}

} // namespace

bool startProgram(const QString& program, const QStringList& arguments)
{
    if (starter())
        return starter()(program, arguments);
    return startDetached(program, arguments, {});
}

void setProgramStarter(std::function<bool(const QString&, const QStringList&)> s)
{
    starter() = std::move(s);
}

void showInFileManager(const QString& file, std::function<void(const QString&)> failed)
{
    const QFileInfo info(file);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a start-up id, left empty here; the path is made absolute
    // so that the URI is complete.
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // Blocks the caller for up to 3 seconds; an error reply or a timeout goes on to opening the
    // folder.
    if (bus.isConnected() && bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage)
        return;
    desktopOpen(info.absolutePath(), std::move(failed));
}

void desktopOpen(const QString& target, std::function<void(const QString&)> failed)
{
    // failed is copied into report, and report into both handlers, since they can run after this
    // function has returned.
    const auto report = [failed](const QString& missing) {
        if (failed)
            failed(missing);
    };
    if (target.isEmpty()) {
        report(QStringLiteral("Nothing was given to open."));
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        report(QStringLiteral("The desktop's opener xdg-open is not installed (package xdg-utils)."));
        return;
    }
    // Not detached: its exit code says whether it found a program. It deletes itself when
    // xdg-open ends; a handler xdg-open waits for keeps it until then.
    auto* process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({target});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError e) {
        // After a failed start finished never comes, so this handler must delete the process
        // itself; a crash is still followed by finished, which deletes it there.
        if (e != QProcess::FailedToStart)
            return;
        report(QStringLiteral("The desktop's opener xdg-open could not be started."));
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, report, target](int code, QProcess::ExitStatus) {
        process->deleteLater();
        // xdg-open's exit codes: 2 the file is missing, 3 no program (or a tool it needs) was
        // found, 4 the program it chose failed.
        switch (code) {
        case 0:
        case 1:
            return;
        case 2:
            report(QStringLiteral("The file does not exist: ") + target);
            return;
        case 3:
            report(QStringLiteral("No program on this desktop opens it: install one for this kind of file (a web "
                                  "browser for pages, a file manager for folders, a text editor for logs) or "
                                  "choose one with xdg-mime."));
            return;
        default:
            report(QStringLiteral("The program the desktop chose to open it failed (xdg-open exit code ")
                   + QString::number(code) + QStringLiteral(")."));
            return;
        }
    });
    process->start();
}

bool shellOpen(const QString& fileOrUrl)
{
    // As the "open" verb, this runs an executable file instead of handing it to xdg-open.
    return shellExecute(QStringLiteral("open"), fileOrUrl);
}

bool shellExecute(const QString& verb, const QString& file, const QString& parameters, const QString& workingFolder)
{
    if (file.isEmpty())
        return false;
    const QString v = verb.trimmed().toLower();
    if (v.isEmpty() || v == QLatin1String("open")) {
        const QFileInfo info(file);
        // Folders usually carry the execute bit too, so isFile keeps them out of this branch.
        // Parameters of -f "my file" reach the program as two arguments, -f and my file.
        if (info.isFile() && info.isExecutable())
            return startDetached(info.absoluteFilePath(), QProcess::splitCommand(parameters), workingFolder);
    } else if (v != QLatin1String("explore") && v != QLatin1String("edit")) {
        return false;
    }
    return startDetached(QStringLiteral("xdg-open"), {file}, workingFolder);
}

}  // namespace qv::os
