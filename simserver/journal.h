#pragma once
// The journal end-to-end tests read: one tab-separated line per datagram and per transfer,
// written and flushed as it happens.
//   <time>  UDP  <source>  <action>  <text after the header, control bytes as \xHH>
//   <time>  TCP  <peer>    <result>  <request>  bytes=<n>  acks=<n>

#include <QFile>
#include <QString>

namespace simserver {

class Journal {
public:
    bool open(const QString& path);
    void datagram(const QString& source, const QString& action, const QByteArray& text);
    void transfer(const QString& peer, const QString& result, const QString& request, qint64 bytes,
                  int acks);
    static QString escape(const QByteArray& bytes);

private:
    void line(const QString& text);
    QFile m_file;
};

} // namespace simserver
