#include "admin/logs/logtext.h"

#include "platform/text/ansi.h"

#include <QFile>
#include <QSaveFile>

namespace qv::admin {

FileBytes readViewerBytes(const QString& path)
{
    FileBytes out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    out.opened = true;
    const qint64 size = f.size();
    // From the 1-based position (size - 63000) to the end.
    if (size > kViewerTail && f.seek(size - kViewerTail - 1))
        out.bytes = f.read(kViewerTail + 1);
    else
        out.bytes = f.readAll();
    return out;
}

FileBytes readWholeFile(const QString& path)
{
    FileBytes out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    out.opened = true;
    out.bytes = f.readAll();
    return out;
}

QString viewerText(const QByteArray& bytes)
{
    QString t = text::fromAnsi(bytes);
    t.replace(QChar(0), QLatin1Char('0'));
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

EditorText editorText(const QByteArray& bytes)
{
    EditorText out;
    out.bytes = bytes;
    QByteArray joined;
    joined.reserve(bytes.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        QByteArray end(1, c);
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            end = QByteArrayLiteral("\r\n");
        joined += bytes.mid(start, i - start);
        joined += '\n';
        out.lineEnds.append(end);
        i += end.size() - 1;
        start = i + 1;
    }
    joined += bytes.mid(start);
    out.text = text::fromAnsi(joined);
    return out;
}

QByteArray editedBytes(const EditorText& loaded, const QString& edited)
{
    if (edited == loaded.text)
        return loaded.bytes;
    const QByteArray fallback = loaded.lineEnds.isEmpty() ? QByteArrayLiteral("\r\n") : loaded.lineEnds.first();
    const QList<QByteArray> lines = text::toAnsi(edited).split('\n');
    QByteArray out;
    out.reserve(loaded.bytes.size() + 64);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += lines.at(i);
        if (i + 1 < lines.size())
            out += i < loaded.lineEnds.size() ? loaded.lineEnds.at(i) : fallback;
    }
    return out;
}

bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace qv::admin
