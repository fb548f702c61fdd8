/*
 * Appends tab-separated event lines to a file. The public calls only arrange their values into a
 * list of fields; the private line() adds the time, escapes the fields and writes them out. Until
 * a file is open, line() returns at once, so callers need not check whether a journal is kept.
 */
#include "simserver/journal.h"

#include <QDateTime>

namespace simserver {

bool Journal::open(const QString& path)
{
    // No path means no journal, which counts as success.
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

QString Journal::escape(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar ch : field) {
        const ushort u = ch.unicode();
        // The backslash is escaped as well, so a tab (\x09) stays distinct from a field that
        // literally contains those four characters, which comes out as \x5cx09.
        if (u < 0x20 || u == 0x7F || u == '\\')
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

void Journal::line(const QStringList& fields)
{
    if (!m_file.isOpen())
        return;
    QString text = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    for (const QString& field : fields)
        text += QLatin1Char('\t') + escape(field);
    m_file.write((text + QLatin1Char('\n')).toUtf8());
    m_file.flush();
}

void Journal::datagram(const QString& source, const QString& action, const QByteArray& text)
{
    // Windows-1252 bytes above 0x7F shown as Latin-1.
    line({QStringLiteral("UDP"), source, action, QString::fromLatin1(text)});
}

void Journal::transfer(const QString& peer, const QString& result, const QString& request,
                       qint64 bytes, int acks, const QString& extra)
{
    QStringList fields{QStringLiteral("TCP"), peer, result, request, QStringLiteral("bytes=%1").arg(bytes),
                       QStringLiteral("acks=%1").arg(acks)};
    if (!extra.isEmpty())
        fields << extra;
    line(fields);
}

void Journal::event(const QString& kind, const QString& source, const QStringList& fields)
{
    line(QStringList{kind, source} + fields);
}

} // namespace simserver
