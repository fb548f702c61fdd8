#pragma once
// A main window in a temporary data folder with two listed servers, every feature call noted and
// every log-on dialog noted and cancelled.

#include "admin/admins/logon.h"
#include "admin/shell/features.h"
#include "platform/ui/prompt.h"
#include "tests/support/printing.h"

#include "common/wire/packet.h"

#include <QNetworkDatagram>
#include <QObject>
#include <QString>
#include <QUdpSocket>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace qv::admin {
inline void PrintTo(const FeatureCall& c, std::ostream* os)
{
    *os << c.name.toStdString() << "(" << c.args.join(QStringLiteral(", ")).toStdString() << ")";
}
class FrmAdmin;
class clsServer;
} // namespace qv::admin

namespace qv::admin::test {

// A server on loopback that notes each request and answers the session and usage-tracking
// requests with nothing: no transfer port for the lists, the end record for the walk, and every
// session alive. A log is never there to fetch; a log delete succeeds when logDeletes is set.
class SessionPeer : public QObject {
public:
    SessionPeer()
    {
        socket.bind(QHostAddress::LocalHost, 0);
        connect(&socket, &QUdpSocket::readyRead, this, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                const QByteArray text = d.data().mid(wire::kHeaderSize);
                requests << QString::fromLatin1(text);
                QByteArray reply;
                if (text.startsWith("A8~12~") || text.startsWith("A8~13~") || text.startsWith("A8~14~")
                    || text.startsWith("A8~0B~G~") || text.startsWith("A8~1C~"))
                    reply = "A9~0B~00000~";
                else if (text.startsWith("A8~0B~D~"))
                    reply = logDeletes ? "A9~0B~01234~" : "A9~0B~00000~";
                else if (text.startsWith("A8~08~"))
                    reply = "A9~08~" + QByteArray(319, ' ');
                else if (text.startsWith("A8~05~"))
                    reply = "A9~05~" + text.mid(6, 5) + "~Y~";
                if (!reply.isEmpty())
                    socket.writeDatagram(wire::WrapBytes(reply), d.senderAddress(), quint16(d.senderPort()));
            }
        });
    }
    QUdpSocket socket;
    QStringList requests;
    bool logDeletes = false;
};

// Shorthand for an expected call.
FeatureCall call(const char* name, QStringList args = {});

class NavFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir tmp_;
    std::unique_ptr<ui::ScopedScriptedPrompter> prompts_;
    ui::ScriptedPrompter& prompts() { return prompts_->p; }
    FrmAdmin* window = nullptr;
    std::shared_ptr<clsServer> serverA;   // 10.0.0.1, build 150, logged on, current at start
    std::shared_ptr<clsServer> serverB;   // 10.0.0.2, build 150, logged on
    // The log-on dialogs shown; each was cancelled, so only a server already logged on opens.
    QList<LogOnPrompt> logOnPrompts;
    // The keyboard windows the commands opened (each cancelled at once), by caption.
    QStringList keyboardWindows;
    // Requests to a server that is not there give up at once.
    void shortLinkWaits();
};

} // namespace qv::admin::test
