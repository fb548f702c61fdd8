#include "platform/os/shell.h"

#include <QFileInfo>
#include <QProcess>

namespace qv::os {

namespace {

bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    return process.startDetached();
}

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

bool shellOpen(const QString& fileOrUrl)
{
    return shellExecute(QStringLiteral("open"), fileOrUrl);
}

bool shellExecute(const QString& verb, const QString& file, const QString& parameters, const QString& workingFolder)
{
    if (file.isEmpty())
        return false;
    const QString v = verb.trimmed().toLower();
    if (v.isEmpty() || v == QLatin1String("open")) {
        const QFileInfo info(file);
        if (info.isFile() && info.isExecutable())
            return startDetached(info.absoluteFilePath(), QProcess::splitCommand(parameters), workingFolder);
    } else if (v != QLatin1String("explore") && v != QLatin1String("edit")) {
        return false;
    }
    return startDetached(QStringLiteral("xdg-open"), {file}, workingFolder);
}

}  // namespace qv::os
