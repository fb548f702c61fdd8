#pragma once
// The journal end-to-end tests read: one tab-separated line per datagram and per transfer,
// written and flushed as it happens. Every field is escaped as it is written (control characters,
// the tab and the backslash as \xHH), so nothing a peer sends can start a line or a field.
//   <time>  UDP  <source>  <action>  <text after the header, control bytes as \xHH>
//   <time>  TCP  <peer>    <result>  <request>  bytes=<n>  acks=<n>  [xml=ok|xml=parse-error]
// Requests that carry credentials (18, 19, 0E) show only their head in the UDP line ("A8~18~A~",
// "A8~19~G~", "A8~0E~"); what was made of them goes into a line of its own, naming the user id
// and never a password or a scrambled field:
//   <time>  LOGON   <source>  <result>  user=<id>  [remaining=<n>]
//   <time>  ADMIN   <source>  <letter>  <result>  user=<id>
//   <time>  LEGACY  <source>  <result>  mode=<n>
//   <time>  RELOAD  <source>  count=<n>  <result>
//   <time>  USAGE   <source>  <letter>  <result>  bytes=<reply length>   (usage tracking, "A8~1C~")

#include <QFile>
#include <QString>
#include <QStringList>

namespace simserver {

class Journal {
public:
    bool open(const QString& path);
    void datagram(const QString& source, const QString& action, const QByteArray& text);
    // extra: further tab-separated fields ("xml=ok" for a stored .xml file), none when empty.
    void transfer(const QString& peer, const QString& result, const QString& request, qint64 bytes,
                  int acks, const QString& extra = {});
    void event(const QString& kind, const QString& source, const QStringList& fields);
    static QString escape(const QString& field);

private:
    void line(const QStringList& fields);
    QFile m_file;
};

} // namespace simserver
