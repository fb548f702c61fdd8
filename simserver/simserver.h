#pragma once
// The stand-in server: a UDP request port and one short-lived TCP listener per bulk transfer.

#include "simserver/journal.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;

namespace simserver {

struct Options {
    QHostAddress bindAddress = QHostAddress::LocalHost;
    quint16 port = 3006;
    QString dataDir;
    int build = 210;
    QString serial = QStringLiteral("SIM0000001");
    int dropFirst = 0;        // datagrams left unanswered before the first answer
    bool silent = false;      // never answer
    int delayMs = 0;          // answer this much later
    QString journalPath;
    bool badSignature = false; // answer with 0xEF instead of 0xEE
    bool noA9 = false;         // answer with a text that does not begin with "A9"
    int ackTimeoutMs = 10000;  // give up a transfer whose acknowledgement does not come
};

// A file name from a request is used only when it names a plain entry of the data folder.
bool isSafeFileName(const QString& name);

// The statistics reply text (98 characters) for the given figures.
QByteArray statsReplyText(qint64 upSeconds, int build, const QString& serial, int sessions);

class SimServer : public QObject {
    Q_OBJECT
public:
    explicit SimServer(const Options& options, QObject* parent = nullptr);
    bool start(QString* error);
    quint16 port() const;

private:
    void onDatagram();
    QByteArray handle(const QByteArray& text, const QString& source);
    QByteArray startFileGet(const QString& name, const QString& request);
    void sendReply(const QHostAddress& to, quint16 port, QByteArray text);

    Options m_opt;
    QDir m_data;
    QUdpSocket* m_udp = nullptr;
    Journal m_journal;
    QElapsedTimer m_up;
    int m_received = 0;

    friend class GetTransfer;
};

} // namespace simserver
