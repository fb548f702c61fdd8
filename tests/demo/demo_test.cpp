// scripts/demo as the user starts it, in its dry run: the command line each program would get,
// the stand-in server it starts (and stops), and a second demo joining the server of the first.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

struct Demo {
    int exitCode = -1;
    QString output;
    QString program;       // "run:"
    QStringList arguments; // "arg:"
    quint16 port = 0;      // the server it started or joined
    bool joined = false;
};

Demo runDemo(const QString& mode, const QString& demoDir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_DEMO_DRY_RUN"), QStringLiteral("1"));
    env.insert(QStringLiteral("QV_DEMO_BUILD"), QStringLiteral(QV_BUILD_DIR));
    env.insert(QStringLiteral("QV_DEMO_DIR"), demoDir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral(QV_SOURCE_DIR "/scripts/demo"), mode});
    Demo d;
    if (!p.waitForFinished(120000))
        return d;
    d.exitCode = p.exitCode();
    d.output = QString::fromLocal8Bit(p.readAll());
    static const QRegularExpression server(QStringLiteral("simserver (on|of the demo already running on) 127\\.0\\.0\\.1:(\\d+)"));
    for (const QString& line : d.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("run: ")))
            d.program = line.mid(5);
        else if (line.startsWith(QLatin1String("arg: ")))
            d.arguments << line.mid(5);
        else if (const QRegularExpressionMatch m = server.match(line); m.hasMatch()) {
            d.port = quint16(m.captured(2).toUInt());
            d.joined = m.captured(1) != QLatin1String("on");
        }
    }
    return d;
}

bool portTaken(quint16 port)
{
    QUdpSocket probe;
    return !probe.bind(QHostAddress::LocalHost, port);
}

class DemoScript : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "demo_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(DemoScript, HeapwatchGetsThePortOfTheServerItStarted)
{
    // 3006 is taken (here, unless another program has it already), so the demo takes another.
    QUdpSocket holder;
    holder.bind(QHostAddress::LocalHost, 3006);
    ASSERT_TRUE(portTaken(3006));
    const Demo d = runDemo(QStringLiteral("heapwatch"), dir.path());
    ASSERT_EQ(d.exitCode, 0) << d.output.toStdString();
    ASSERT_NE(d.port, 0) << d.output.toStdString();
    EXPECT_NE(d.port, 3006);
    EXPECT_FALSE(d.joined);
    EXPECT_EQ(d.program, QStringLiteral("./heapwatch"));
    EXPECT_EQ(d.arguments, (QStringList{QStringLiteral("127.0.0.1"), QString::number(d.port)}));
    // The server it started ends with it, and leaves no note of itself behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("simserver.pid"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("simserver.port"))));
}

TEST_F(DemoScript, LogsiftGetsTheLogItMade)
{
    const Demo d = runDemo(QStringLiteral("logsift"), dir.path());
    ASSERT_EQ(d.exitCode, 0) << d.output.toStdString();
    EXPECT_EQ(d.program, QStringLiteral("./logsift"));
    ASSERT_EQ(d.arguments.size(), 1) << d.output.toStdString();
    const QFileInfo log(d.arguments.first());
    EXPECT_EQ(log.absoluteFilePath(), dir.filePath(QStringLiteral("logsift/handler.log")));
    EXPECT_GT(log.size(), 1 << 20);
}

TEST_F(DemoScript, ASecondDemoJoinsTheServerOfTheFirst)
{
    // A demo's server, as the first demo leaves it running with its notes.
    QTemporaryDir data;
    QProcess server;
    server.start(QStringLiteral(QV_BUILD_DIR "/bin/simserver"),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path()});
    ASSERT_TRUE(server.waitForReadyRead(10000));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("listening [0-9.]+:(\\d+)")).match(QString::fromLocal8Bit(server.readAllStandardOutput()));
    ASSERT_TRUE(m.hasMatch());
    const QString port = m.captured(1);
    QFile pid(dir.filePath(QStringLiteral("simserver.pid")));
    ASSERT_TRUE(pid.open(QIODevice::WriteOnly));
    pid.write(QByteArray::number(server.processId()) + '\n');
    pid.close();
    QFile portFile(dir.filePath(QStringLiteral("simserver.port")));
    ASSERT_TRUE(portFile.open(QIODevice::WriteOnly));
    portFile.write(port.toLatin1() + '\n');
    portFile.close();

    const Demo d = runDemo(QStringLiteral("heapwatch"), dir.path());
    ASSERT_EQ(d.exitCode, 0) << d.output.toStdString();
    EXPECT_TRUE(d.joined) << d.output.toStdString();
    EXPECT_EQ(QString::number(d.port), port);
    EXPECT_EQ(d.arguments, (QStringList{QStringLiteral("127.0.0.1"), port}));
    // The server is the first demo's: it keeps running, and so do its notes.
    EXPECT_EQ(server.state(), QProcess::Running);
    EXPECT_TRUE(QFile::exists(pid.fileName()));

    // Notes of a server that has ended are not followed.
    server.kill();
    server.waitForFinished();
    const Demo own = runDemo(QStringLiteral("heapwatch"), dir.path());
    ASSERT_EQ(own.exitCode, 0) << own.output.toStdString();
    EXPECT_FALSE(own.joined) << own.output.toStdString();
    EXPECT_EQ(own.arguments, (QStringList{QStringLiteral("127.0.0.1"), QString::number(own.port)}));
}
