#include "simserver/journal.h"

#include <QDateTime>

namespace simserver {

bool Journal::open(const QString& path)
{
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

QString Journal::escape(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F || b == '\\')
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
        else
            out += QChar(b);   // Windows-1252 bytes above 0x7F shown as Latin-1
    }
    return out;
}

void Journal::line(const QString& text)
{
    if (!m_file.isOpen())
        return;
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    m_file.write((stamp + QLatin1Char('\t') + text + QLatin1Char('\n')).toUtf8());
    m_file.flush();
}

void Journal::datagram(const QString& source, const QString& action, const QByteArray& text)
{
    line(QStringLiteral("UDP\t") + source + QLatin1Char('\t') + action + QLatin1Char('\t') + escape(text));
}

void Journal::transfer(const QString& peer, const QString& result, const QString& request,
                       qint64 bytes, int acks)
{
    line(QStringLiteral("TCP\t%1\t%2\t%3\tbytes=%4\tacks=%5").arg(peer, result, request).arg(bytes).arg(acks));
}

void Journal::event(const QString& kind, const QString& source, const QStringList& fields)
{
    line(kind + QLatin1Char('\t') + source + QLatin1Char('\t') + fields.join(QLatin1Char('\t')));
}

} // namespace simserver
