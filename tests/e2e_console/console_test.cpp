// The administrator and a real console client on one stand-in server: the client's session is
// listed with the version, rows and columns the client reports; a file sent to its device
// arrives whole in the client's folder (or the client's refusal is reported); and the session
// monitor, started with the administrator's own command line, shows the client's screen as it
// changes, at the session's size.

#include "../e2e_client/fixture.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/deployment/reliable.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/transfer.h"
#include "admin/sessions/monitor.h"
#include "admin/sessions/queries.h"
#include "admin/sessions/sessionlist.h"
#include "admin/shell/popups.h"
#include "platform/ui/prompt.h"
#include "tests/support/application.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QUdpSocket>

using namespace qv::admin;

namespace {

// The transfer window as the send sees it: the labels and the last progress.
class Window : public TransferWindow {
public:
    explicit Window(ServerLink& link) : link_(link) { link_.setTransferWindow(this); }
    ~Window() override { link_.setTransferWindow(nullptr); }
    QString caption() const override { return {}; }
    QString label() const override { return labels.isEmpty() ? QString() : labels.last(); }
    void setLabel(const QString& text) override { labels << text; }
    void setProgress(qint64 v, qint64) override { progress = v; }
    bool cancelTransfer() const override { return false; }
    void clearCancelTransfer() override {}
    QStringList labels;
    qint64 progress = 0;

private:
    ServerLink& link_;
};

class ConsoleAdmin : public ClientSession {
protected:
    void SetUp() override
    {
        qv::test::application<QApplication>("e2e_console_test");
        resetGlobals();
        resetLinkState();
        transTimeout = QStringLiteral("5");
        serverList = std::make_unique<colServers>();
        link = std::make_unique<ServerLink>();
        link->timings.ordinaryWaitMs = 400;
        link->setTransferWindowOpener([this](const QString&) -> std::unique_ptr<TransferWindow> {
            return std::make_unique<Window>(*link);
        });
        // While the administrator waits, the clients' terminals are read, as a terminal window
        // would: a client whose output nobody reads stops.
        drain.setInterval(20);
        QObject::connect(&drain, &QTimer::timeout, [this] {
            kvr.wait_screen("\x01never", 0);
            if (monitor)
                monitor->wait_screen("\x01never", 0);
        });
    }
    void TearDown() override
    {
        drain.stop();
        link.reset();
        currentServer.reset();
        serverList.reset();
        resetLinkState();
    }
    // The server, and a client connected to it at rows x cols (its sign-on screen shown).
    void connectClient(int rows, int cols)
    {
        serve({QStringLiteral("--build"), QStringLiteral("141")});
        kvr.start({"/h:" + std::to_string(rows), "/w:" + std::to_string(cols)});
        connect_from_menu(kvr);
        // The server has the client's device information (its rows and columns) once the client
        // has answered the device query.
        ASSERT_TRUE(wait_until([&] {
            for (const auto& d : delivered())
                if (d.size() > 10 && d.compare(6, 4, "~19~") == 0)
                    return true;
            return false;
        })) << sim.journalBytes().toStdString();
        currentServer = serverList->Add(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), QString::number(sim.port()), 141,
                                        {}, {}, {}, {}, {}, 0, false, {}, {}, {}, 0, false, false,
                                        serverKey(QStringLiteral("127.0.0.1"), QString::number(sim.port())));
        drain.start();
    }
    // The sessions the administrator lists now.
    QList<std::shared_ptr<clsConnection>> listed()
    {
        EXPECT_EQ(RequestSessions(*link, *currentServer, {QStringLiteral("A"), {}, {}}), ListOutcome::Done);
        QList<std::shared_ptr<clsConnection>> out;
        for (int i = 1; i <= link->currentConnections.Count(); ++i)
            out << link->currentConnections.Item(i);
        return out;
    }

    std::unique_ptr<ServerLink> link;
    std::unique_ptr<KvrClient> monitor;
    QTimer drain;
    qv::ui::ScopedScriptedPrompter prompts;
};

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

} // namespace

TEST_F(ConsoleAdmin, TheClientsSessionIsListedWithItsOwnVersionAndSize)
{
    connectClient(20, 60);
    const auto sessions = listed();
    ASSERT_EQ(sessions.size(), 1) << sim.journalBytes().toStdString();
    const clsConnection& s = *sessions.first();
    EXPECT_EQ(s.sessionID, QStringLiteral("00001"));
    // The version the client sends in its connect request: 12, 01, 0126.
    EXPECT_EQ(s.clientVersion.trimmed(), QStringLiteral("12.01.0126"));
    EXPECT_EQ(s.deviceName.trimmed(), QStringLiteral("KVRWIN32"));
    EXPECT_EQ(s.deviceHeight, QStringLiteral("20"));
    EXPECT_EQ(s.deviceWidth, QStringLiteral("60"));
    EXPECT_EQ(s.isMonitored, QStringLiteral("N"));
    EXPECT_EQ(s.clientStatus.trimmed(), QStringLiteral("Awake"));
    // So the session menu offers Send to Device.
    SessionFacts facts;
    facts.build = 141;
    facts.selectedCount = 1;
    facts.found = true;
    facts.clientVersion = s.clientVersion;
    const QList<EntryState> menu = sessionMenuOpening(facts);
    const EntryState* send = findEntry(menu, QStringLiteral("popConnectionFileSend"));
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->enabled, std::optional<bool>(true));
    // The server's status query knows it alive.
    EXPECT_EQ(QuerySessionID(*link, *currentServer, s.sessionID), QStringLiteral("GOODSESSION"));
}

TEST_F(ConsoleAdmin, AFileSentToTheDeviceLandsInTheClientsFolder)
{
    connectClient(25, 80);
    const auto sessions = listed();
    ASSERT_EQ(sessions.size(), 1);
    const QString id = sessions.first()->sessionID;
    // Written in several parts, with bytes a text protocol could trip on.
    QByteArray data;
    for (int i = 0; i < 3000; ++i)
        data.append(char((i * 31 + i / 7) % 256));
    data.replace(100, 3, "~\0~");
    QTemporaryDir local;
    const QString path = local.filePath(QStringLiteral("scanner.cfg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    QDir(QString::fromStdString(kvr.dir())).mkpath(QStringLiteral("blocked.cfg"));

    const struct {
        const char* remote;
        ReliableEnd end;
        bool arrives;
    } cases[] = {
        {"scanner.cfg", ReliableEnd::Complete, true},
        // A folder of that name stands where the file would go: the client cannot open it, and
        // that is what the administrator is told.
        {"blocked.cfg", ReliableEnd::DeviceFailed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        prompts.p.calls.clear();
        const ReliableEnd end = Reliable_SendFileTo(*link, *currentServer, id, path, QString::fromLatin1(c.remote));
        EXPECT_EQ(end, c.end);
        EXPECT_FALSE(commsBusy);
        if (c.arrives) {
            EXPECT_EQ(QByteArray::fromStdString(kvr.read_file(c.remote)), data);
            EXPECT_TRUE(prompts.p.calls.isEmpty());
        } else {
            ASSERT_EQ(prompts.p.calls.size(), 1);
            EXPECT_TRUE(prompts.p.calls[0].text.contains(QStringLiteral("The device could not open the file")))
                << prompts.p.calls[0].text.toStdString();
        }
    }
    // The session goes on: the client still takes keys.
    kvr.keys("42");
    EXPECT_TRUE(kvr.wait_screen("Sign on: 42")) << kvr.screen();
}

TEST_F(ConsoleAdmin, TheMonitorShowsTheSessionAtItsSize)
{
    connectClient(20, 60);
    const auto sessions = listed();
    ASSERT_EQ(sessions.size(), 1);
    ASSERT_TRUE(Connections_QuerySingleSession(*link, *currentServer, sessions.first()->sessionID));
    // The administrator's own command line for the monitor of this session.
    ConsoleTarget t;
    t.height = queriedSession->deviceHeight;
    t.width = queriedSession->deviceWidth;
    t.sessionId = sessions.first()->sessionID;
    t.host = QStringLiteral("127.0.0.1");
    t.port = QString::number(sim.port());
    t.monitorPort = freeUdpPort();
    const QStringList arguments = consoleArguments(ConsoleMode::Monitor, t);
    EXPECT_EQ(arguments.mid(0, 2), (QStringList{"/h:20", "/w:60"}));
    // The terminal opens at that size ...
    EXPECT_EQ(terminalSizeArguments(QStringLiteral("/usr/bin/xterm"), arguments), (QStringList{"-geometry", "60x20"}));
    // ... and the monitor runs in it.
    monitor = std::make_unique<KvrClient>();
    ini(*monitor, {}, sim.port());
    std::vector<std::string> args;
    for (const QString& a : arguments)
        args.push_back(a.toStdString());
    monitor->start(args, 20, 60);
    ASSERT_TRUE(monitor->wait_screen("QUORVANTIS SIMULATED HOST")) << monitor->screen() << monitor->log();
    EXPECT_EQ(monitor->screen().find("Waiting..."), std::string::npos);
    // What is typed on the device shows on the monitor.
    kvr.keys("77");
    EXPECT_TRUE(kvr.wait_screen("Sign on: 77"));
    EXPECT_TRUE(monitor->wait_screen("Sign on: 77")) << monitor->screen();
    // Listed as monitored while it runs; Escape on the monitor ends the monitoring.
    ASSERT_TRUE(Connections_QuerySingleSession(*link, *currentServer, sessions.first()->sessionID));
    EXPECT_EQ(queriedSession->isMonitored, QStringLiteral("Y"));
    monitor->keys("\x1b");
    EXPECT_TRUE(wait_until([&] {
        return Connections_QuerySingleSession(*link, *currentServer, sessions.first()->sessionID)
               && queriedSession->isMonitored == QLatin1String("N");
    }));
}

TEST_F(ConsoleAdmin, TerminateEndsTheClientsSession)
{
    connectClient(25, 80);
    ASSERT_EQ(listed().size(), 1);
    kvr.forget_screen();
    ASSERT_TRUE(link->udp_Bind(*currentServer));
    link->sendOnce(Req_Terminate(QStringLiteral("00001")));
    // The client is told and is back at its menu; the session is listed no more.
    EXPECT_TRUE(kvr.wait_screen("1. Connect to Host")) << kvr.screen();
    EXPECT_TRUE(listed().isEmpty());
}
