// Listing the administrator users of a server with 10,000 of them, as the user view does it: the
// list request, the answer over the transfer socket, unscrambling, the rows with their status and
// expiry, the list filled and sorted. Reference, same run: the download of a file of as many
// bytes as the answer.

#include "admin/admins/logon.h"
#include "admin/admins/useradminops.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/listview.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace qv::admin;

namespace {

// Compares listing the users with a plain download of equal size over the same serverLink().
// Whichever benchmark runs first builds the shared World: it prepares a data directory, starts the
// server process on it, sets the globals, logs on and creates an empty list view. The listing
// benchmark stores the size of its answer in the World, and the reference sizes its file by that
// value.
constexpr int kUsers = 10000;

QApplication& app()
{
    static int argc = 1;
    static char name[] = "useradmin_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // Must be set before the QApplication is constructed, since that is when Qt picks its
        // platform plugin. The offscreen plugin needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The application is never deleted, so it still exists when the static World destroys its
        // list view at exit.
        return new QApplication(argc, argv);
    }();
    return *a;
}

// The sample's users (admin keeps its password) and 10,000 more without one.
QByteArray manyUsers()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/users.xml"));
    f.open(QIODevice::ReadOnly);
    QByteArray users = f.readAll();
    QByteArray more;
    const QByteArray rights(200, 'N');
    // The values vary with i to give a mix of rows: i = 7 is disabled with the date 2026-11-08, i
    // = 8 is enabled with 2026-12-09. Every seventh user, starting with user0, is disabled.
    for (int i = 0; i < kUsers; ++i)
        more += "<user id=\"user" + QByteArray::number(i) + "\" type=\"U\" group=\"Operators\" enabled=\""
                + (i % 7 ? "Y" : "N") + "\" passworddate=\"2026-1" + QByteArray::number(i % 3) + "-0"
                + QByteArray::number(1 + i % 9) + "\" expired=\"N\" failures=\"0\" description=\"Desk "
                + QByteArray::number(i) + "\" rights=\"" + rights + "\" password=\"\"/>\n";
    // Puts the new users just before the closing tag, after those of the sample.
    users.replace("</users>", more + "</users>");
    return users;
}

struct World {
    QTemporaryDir dir;
    QProcess sim;
    quint16 port = 0;
    std::shared_ptr<clsServer> entry;
    std::unique_ptr<qv::ui::ListView> list;
    qint64 answerBytes = 0;

    World()
    {
        app();
        const QString data = dir.filePath(QStringLiteral("server"));
        QDir().mkpath(data);
        const QDir sample(QStringLiteral(QV_SOURCE_DIR "/simserver/sample"));
        for (const QString& name : sample.entryList(QDir::Files))
            QFile::copy(sample.filePath(name), data + QLatin1Char('/') + name);
        // QFile::copy also copies the permissions, so a read-only sample would leave a read-only
        // copy. The copy is removed and the file created anew.
        QFile::remove(data + QStringLiteral("/users.xml"));
        QFile users(data + QStringLiteral("/users.xml"));
        users.open(QIODevice::WriteOnly);
        users.write(manyUsers());
        // Closing flushes the data, which has to be on disk before the server process starts.
        users.close();
        sim.start(QStringLiteral(QV_BIN_DIR "/simserver"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data});
        sim.waitForStarted(5000);
        QDeadlineTimer deadline(5000);
        QByteArray out;
        while (!deadline.hasExpired() && !out.contains('\n')) {
            sim.waitForReadyRead(100);
            out += sim.readAllStandardOutput();
        }
        // The number after the last colon; with no output before the deadline the port is 0.
        port = quint16(out.mid(out.lastIndexOf(':') + 1).trimmed().toUInt());

        resetGlobals();
        resetLinkState();
        dataPath = dir.filePath(QStringLiteral("admin"));
        QDir().mkpath(dataPath);
        auditLogEnabled = false;
        transTimeout = QStringLiteral("10");
        serverList = std::make_unique<colServers>();
        entry = serverList->Add(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), QString::number(port), 210, {}, {}, {},
                                {}, {}, 0, false, {}, {}, {}, -1, false, false, QStringLiteral("127.0.0.1"));
        entry->serverAdminAvailable = true;
        // currentServer and entry share one object, so a change made through either is seen
        // through both.
        currentServer = entry;
        // Done once during setup, so the logon is not part of either measurement.
        UserAdmin_Authenticate(serverLink(), *entry, QStringLiteral("admin"), QStringLiteral("admin"));
        list = std::make_unique<qv::ui::ListView>();
        // The order matches addRow in the listing: the user id fills the first column, the five
        // sub-items the rest.
        for (const char* c : {"User ID", "User Type", "Description", "User Group", "User Status", "Expire Date"})
            list->addColumn(QString::fromLatin1(c));
    }
    ~World()
    {
        sim.terminate();
        sim.waitForFinished(3000);
    }
};

World& world()
{
    static World w;
    return w;
}

void BM_ListTenThousandUsers(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        QList<UserRow> rows;
        // The sample's own users come on top of the generated ones, so more than kUsers rows is
        // normal and only fewer is an error.
        if (!UserAdmin_Users_Fetch(serverLink(), *w.entry, 30, rows) || rows.size() < kUsers) {
            state.SkipWithError("listing failed");
            break;
        }
        w.answerBytes = adminResponseText.size();
        // Keeps the view from repainting for each added row; updates return after the sort.
        w.list->setUpdatesEnabled(false);
        w.list->clearRows();
        for (const UserRow& r : rows)
            w.list->addRow(r.key, r.id, {r.type, r.description, r.group, r.status, r.expireDate})->setTag(r.tag);
        w.list->sortBy(0, Qt::AscendingOrder);
        w.list->setUpdatesEnabled(true);
    }
    state.counters["answer_bytes"] = double(w.answerBytes);
}
// Much of the time goes by waiting for another process, which the CPU time of this one would not
// show, so wall-clock time is used.
BENCHMARK(BM_ListTenThousandUsers)->Unit(benchmark::kMillisecond)->UseRealTime();

// A file of as many bytes as the list answer, fetched over the same transfer channel.
void BM_Reference_DownloadOfAsManyBytes(benchmark::State& state)
{
    World& w = world();
    // Needed when the listing has not run before, for example under a benchmark filter: one
    // untimed fetch supplies the size.
    if (w.answerBytes == 0) {
        QList<UserRow> rows;
        UserAdmin_Users_Fetch(serverLink(), *w.entry, 30, rows);
        w.answerBytes = adminResponseText.size();
    }
    // The path lies in the directory the server was started on, so the download can ask for the
    // file by its bare name.
    QFile f(w.dir.filePath(QStringLiteral("server/sized.txt")));
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(w.answerBytes, 'x'));
    f.close();
    for (auto _ : state) {
        // A new buffer per iteration, so the downloads do not pile up in memory.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        if (serverLink().DownloadServerFile(*w.entry, QStringLiteral("sized.txt"), out) != DownloadResult::Done) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.counters["bytes"] = double(w.answerBytes);
}
BENCHMARK(BM_Reference_DownloadOfAsManyBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
