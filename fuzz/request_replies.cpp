// Replies of the server link's datagram sockets: the request socket's receiver with every reply
// code it handles, each fixed-column parser on the unwrapped text, and a status-query socket.
#include "qtsupport.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/serverlink/querysock.h"
#include "admin/serverlink/replies.h"
#include "admin/serverlink/request.h"
#include "common/wire/packet.h"

namespace {

const QString kQueried = QStringLiteral("10.0.0.1");
qv::admin::ServerLink* serverLink = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    using namespace qv::admin;
    // The one listed server has the address that each run puts in the query socket's tag, so both
    // name the same server.
    serverList = std::make_unique<colServers>();
    serverList->Add(QStringLiteral("Queried"), kQueried, QStringLiteral("3006"), 0, {}, {}, {}, {}, {},
                    0, false, {}, {}, {}, -1, false, false, kQueried);
    // Kept for the whole run and shared by all inputs.
    serverLink = new ServerLink;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qv::admin;
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    // Must come before the receiver runs: a replyArrived left from the previous input would upset
    // the check on it below.
    resetLinkState();

    ReplyTargets targets;
    const ReplyDisposition d = ReceiveRequestDatagram(datagram, targets);
    FUZZ_CHECK(replyArrived == (d == ReplyDisposition::Handled));

    // The parsers get the text whatever the receiver made of the datagram, so one it does not
    // handle still reaches them. A session record must come back for any text, even an empty one.
    const QString text = qv::wire::UnwrapPacket(datagram).text;
    const auto record = ParseSessionRecord(text);
    FUZZ_CHECK(record && record->sessionID.size() <= 5);
    ParseStatsReply(text);
    ParseUserVariables(text);
    const AgentStatsReply agent = ParseAgentStats(text);
    FUZZ_CHECK(agent.text.size() <= 999);
    // A fresh server for each input, so no figures carry over from the last one.
    clsServer server;
    ApplyStatsToServer(text, server);

    serverLink->queryPair(0)->socketTag = kQueried;
    serverLink->sockQuery_DataArrival(0, datagram);
    return 0;
}
