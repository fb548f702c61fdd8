#pragma once
// Drives the stand-in server as the administrator's sockets would: one request datagram, its
// reply, and for replies that announce a port the TCP answer (acknowledged with a carriage
// return) or an upload.

#include "tests/support/simserver.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

class Sim : public qv::test::SimServer {
public:
    // Starts simserver with a temporary data folder holding copies of the given files.
    explicit Sim(const QStringList& args = {}, const QStringList& files = {});

    QString path(const QString& name) const { return dataPath(name); }

    // Sends text (framed) and waits for one reply; the reply text after the header, or nothing.
    // The wait ends with the reply: it is long because a password's key derivation on a busy
    // machine takes seconds. A test that expects silence gives its own.
    std::optional<QByteArray> request(const QString& text, int waitMs = 10000) const;
    // Sends text and gathers the TCP answer of the port the reply announces (the whole stream,
    // acknowledged with one CR per read). Nothing when no reply or port 0.
    std::optional<QByteArray> exchange(const QString& text) const;
    // Sends "A8~0B~P~..." (or another sub-code: "S" for a client setting file) and uploads data in
    // the given chunk sizes; the UDP reply text. What the server sent back over TCP goes to answer.
    QByteArray put(const QString& name, const QByteArray& data, const QList<int>& chunks,
                   QByteArray* answer = nullptr, QChar op = QLatin1Char('P')) const;
};

// The administrator's log-on request and the answer text as gathered from "A9~18~" packets.
QString logOnRequest(const QString& user, const QString& password);
QString adminAnswer(const QByteArray& packet);

// --- user administration as the administrator sends it ----------------------------------------
extern const QByteArray kTable;   // the default field scrambler table
// The fixture users.xml and kvradmin.xml.
QStringList fixtureFiles();
// The log-on answer, or "<no answer>".
QString logOn(const Sim& sim, const QString& user, const QString& password);
// "A8~19~" + op + fields; the gathered answer, or "<no answer>".
QString userAdmin(const Sim& sim, QChar op, const QStringList& fields);
// The id escaped and scrambled with field number 1.
QString scrambledId(const QString& id);
// "~0~" + scrambled + "~" read back as the administrator does.
QString unscrambledInfo(const QString& answer);
// 200 x base with "Y" at the granted rights.
QString rights(std::initializer_list<int> granted, QChar base = QLatin1Char('N'));
