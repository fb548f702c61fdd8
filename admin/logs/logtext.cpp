/*
 * Reads local log and device files as raw bytes, turns them into text for the screen, and turns
 * edited text back into bytes for writing. The viewer's path is one way: tail bytes, then text
 * with uniform line ends. The editor's path runs both ways: EditorPages cuts the bytes, editorText
 * splits one page into text and line ends, editedBytes joins them again and setPage stores the
 * result. load comes first, since it sets the page starts that the other page methods index.
 */
#include "admin/logs/logtext.h"

#include "platform/text/ansi.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace qv::admin {

FileBytes readViewerBytes(const QString& path)
{
    FileBytes out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    out.opened = true;
    // With 100000 bytes the read starts at offset 36999 and takes the last 63001; if the seek
    // fails, the whole file is read instead.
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
    // For "a\r\nb\n" the text becomes "a\nb\n" and lineEnds holds CR LF, then LF; what follows the
    // last line end has no entry.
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
    // Splitting gives one piece more than there are line feeds, so the last piece gets no end. A
    // page that had no line end takes CR LF for new ones.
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

void EditorPages::load(const QByteArray& bytes, qint64 pageSize)
{
    m_bytes = bytes;
    m_edited.clear();
    m_starts = {0};
    const qint64 size = bytes.size();
    const char* data = bytes.constData();
    qint64 start = 0;
    // With a page size of 4, "ab\r\ncd" gives the starts 0, 4 and 6: two pages. An empty file
    // gives 0 and 0: one empty page.
    while (size - start > pageSize) {
        // Cut after the first line end at or past the page size: after LF, or after a CR that
        // no LF follows, so that a CR LF pair never falls apart.
        qint64 i = start + pageSize - 1;
        while (i < size && !(data[i] == '\n' || (data[i] == '\r' && (i + 1 >= size || data[i + 1] != '\n'))))
            ++i;
        // The line end found is the last byte, or there is none: cutting here would add an empty
        // page.
        if (i >= size - 1)
            break;
        start = i + 1;
        m_starts.append(start);
    }
    m_starts.append(size);
}

QByteArray EditorPages::page(int index) const
{
    if (index < 0 || index >= count())
        return {};
    if (const auto it = m_edited.constFind(index); it != m_edited.constEnd())
        return *it;
    return m_bytes.mid(m_starts.at(index), m_starts.at(index + 1) - m_starts.at(index));
}

void EditorPages::setPage(int index, const QByteArray& bytes)
{
    if (index < 0 || index >= count())
        return;
    // A page brought back to its original bytes leaves m_edited, so edited() can turn false again.
    if (bytes == m_bytes.mid(m_starts.at(index), m_starts.at(index + 1) - m_starts.at(index)))
        m_edited.remove(index);
    else
        m_edited.insert(index, bytes);
}

QByteArray EditorPages::bytes() const
{
    if (m_edited.isEmpty())
        return m_bytes;
    QByteArray out;
    out.reserve(m_bytes.size() + 1024);
    for (int i = 0; i < count(); ++i)
        out += page(i);
    return out;
}

int EditorPages::pageWith(const QString& what, int from) const
{
    if (what.isEmpty())
        return -1;
    // Text with a line break is compared in decoded form, as the bytes may hold CR LF where the
    // editor has a single LF.
    const bool plain = !what.contains(QLatin1Char('\n')) && !what.contains(QLatin1Char('\r'));
    // What the code page cannot carry is in no page.
    if (plain && text::firstNonAnsi(what) >= 0)
        return -1;
    const QByteArray needle = text::toAnsi(what);
    for (int i = std::max(from, 0); i < count(); ++i) {
        // Without line ends the bytes hold the text exactly where the editor's text does.
        if (plain ? page(i).contains(needle) : editorText(page(i)).text.contains(what))
            return i;
    }
    return -1;
}

bool EditorPages::blank() const
{
    for (int i = 0; i < count(); ++i)
        if (!text::fromAnsi(page(i)).trimmed().isEmpty())
            return false;
    return true;
}

bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile f(path);
    // A short write counts as a failure too, and without commit the temporary file does not
    // replace path.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace qv::admin
