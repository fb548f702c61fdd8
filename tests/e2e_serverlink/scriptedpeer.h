#pragma once
// A transfer peer whose packets and their timing the test controls (the stand-in server always
// behaves well): it plays its steps after the administrator connects and keeps what it gets.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

struct Step {
    int atMs;
    QByteArray bytes;   // empty: close the connection in order; kReset: reset it
};

// A step's bytes that reset the connection instead of writing.
inline const QByteArray kReset = QByteArray("\0reset", 6);

class ScriptedPeer : public QObject {
public:
    explicit ScriptedPeer(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            m_clock.start();
            connect(m_socket, &QTcpSocket::readyRead, this, [this] {
                const QByteArray b = m_socket->readAll();
                received += b;
                for (char ch : b)
                    if (ch == '\r')
                        ackTimes << m_clock.elapsed();
            });
            for (const Step& s : m_steps)
                QTimer::singleShot(s.atMs, this, [this, s] { play(s); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QList<qint64> ackTimes;
    QByteArray received;

private:
    void play(const Step& s)
    {
        if (!m_socket)
            return;
        if (s.bytes == kReset) {
            // Linger off with no time: the close sends a reset.
            const linger off{1, 0};
            ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &off, sizeof off);
            m_socket->abort();
        } else if (s.bytes.isEmpty()) {
            m_socket->disconnectFromHost();
        } else {
            m_socket->write(s.bytes);
            m_socket->flush();
        }
    }

    QList<Step> m_steps;
    QTcpServer m_server;
    QTcpSocket* m_socket = nullptr;
    QElapsedTimer m_clock;
};
