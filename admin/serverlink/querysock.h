#pragma once
// One status-query pair: a one-shot timer and a UDP socket with the same index, both tagged with
// the address of the server they ask. Status queries run on these pairs so that every server is
// asked at once and independently of the request socket.

#include <QHostAddress>
#include <QObject>
#include <QString>

class QTimer;
class QUdpSocket;

namespace qv::admin {

class ServerLink;

class QueryPair : public QObject {
    Q_OBJECT
public:
    QueryPair(ServerLink& link, int index);

    int index() const { return m_index; }
    QTimer* timer() const { return m_timer; }
    QUdpSocket* socket() const { return m_socket; }

    QString timerTag;    // address of the server; empty on element 0 when no whole-list query runs
    QString socketTag;   // address of the server, or "ERROR" after a failed read or unknown server

    // Datagrams sent by the last Servers_QueryStats of this pair.
    int sends = 0;

    // Where the query went: only replies from there are taken; others are dropped and counted.
    QHostAddress expectedAddress;
    quint16 expectedPort = 0;
    int dropped = 0;
    QString lastDroppedFrom;

private:
    ServerLink& m_link;
    int m_index;
    QTimer* m_timer;
    QUdpSocket* m_socket;
};

} // namespace qv::admin
