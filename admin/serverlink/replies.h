#pragma once
// Reply layouts of the request socket: fixed-column fields of the text after the 6-byte header,
// columns counted from 1. Every field of a short reply falls back to its default, so no reply
// length makes the parse fail.

#include "admin/core/sessionmodel.h"
#include "admin/serverlink/linkstate.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace qv::admin {

class clsServer;

// Characters [column, column + width) of text, 1-based; shorter where the text ends.
QString replyField(const QString& text, int column, int width);

// One session record (codes 01, 08, 0A and "A9~14~" responses) with the defaults of short records.
std::shared_ptr<clsConnection> ParseSessionRecord(const QString& text);
// Parses and adds under the session id; a repeated id is skipped. Gives the parsed record.
std::shared_ptr<clsConnection> AddSessionRecord(colConnections& sessions, const QString& text);

// Statistics reply of the request socket.
ServerStatsReply ParseStatsReply(const QString& text);
// Statistics reply of a query socket, written straight into the server entry.
void ApplyStatsToServer(const QString& text, clsServer& server);

UserVariables ParseUserVariables(const QString& text);
AgentStatsReply ParseAgentStats(const QString& text);

// Fields the main window keeps for the requesters.
struct ReplyTargets {
    QString querySession;      // code 05
    QString queryResult;       // codes 05 and 16
    QString serverDateTime;    // code 15
    colConnections currentConnections;
};

// What the receiver did with a datagram.
enum class ReplyDisposition {
    NoSignature,   // first byte not 0xEE
    NotReply,      // text after the header does not begin with "A9"
    UnknownCode,   // "A9" but a code the receiver does not handle
    Handled,       // handled; replyArrived set
    Streamed,      // a code 01 record added without ending the list
};

// Handles one datagram read from the request socket (at most 1024 bytes): sets lastPacketTime,
// writes the audit line, checks signature and marker, fills the store of its code and sets
// replyArrived for every handled code but a non-empty code 01 record.
ReplyDisposition ReceiveRequestDatagram(const QByteArray& datagram, ReplyTargets& targets);

} // namespace qv::admin
