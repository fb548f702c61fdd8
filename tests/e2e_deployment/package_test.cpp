// Deployment packages checked, extracted and imported against the stand-in server: the sample
// packages of scripts/sample_packages, crafted ones that must write nothing, the upload request
// by build, a refused CRC, and the password kept out of every log and file.

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/deployment/descriptors.h"
#include "admin/deployment/package.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "common/wire/crc32.h"
#include "common/wire/requests.h"
#include "platform/ui/prompt.h"
#include "tests/support/application.h"
#include "tests/support/simserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Drives the administrator's verify, import and save functions for deployment packages, with a
// scripted prompter answering the boxes and a simulated server taking the uploads. The suite
// builds its sample packages once, while each test starts with fresh globals, folders and a new
// link. An import test loads the server's deploy.xml into deployDescriptors, then verifies a
// package, which extracts it below dataPath and fills importDescriptors, and then imports it.
// These steps hand their results on through globals, so their order matters, and loops that start
// a new server clear the read state and the recorded prompts first.
const QString kPassword = QStringLiteral("Dock-Pa\u00DF7");

// Each value here is one the tests can tell from the package's own: build 5.1 against 5.2(311),
// enabled and mandatory both true against both false after an import. The name equals the packaged
// descriptor's name, which is why an import has to ask about replacing it.
const QByteArray kServerDeploy =
    "<descriptors max_transfers=\"4\"><descriptor name=\"Quorvantis Client\" build=\"5.1\" date=\"20260101\" "
    "enabled=\"true\" mandatory=\"true\" lowrange=\"\" highrange=\"\"><controlfile>old.ctl</controlfile><crcfile/>"
    "<deployfile/><devicefile/><devices><device>CK3X</device></devices></descriptor></descriptors>";

class Packages : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The script fills the shared sample folder,
    // and a non-zero exit code fails the suite here instead of as a puzzling error in a later
    // test.
    static void SetUpTestSuite()
    {
        qv::test::application<QCoreApplication>("e2e_deployment_test");
        ASSERT_TRUE(samples().isValid());
        const int rc = QProcess::execute(QStringLiteral(QV_SOURCE_DIR "/scripts/sample_packages"),
                                         {samples().path(), QStringLiteral("--crafted")});
        ASSERT_EQ(rc, 0);
    }
    // The function's static folder is created on the first call and removed at program exit, so
    // the tests share one set of samples and must not change the files in it.
    static QTemporaryDir& samples()
    {
        static QTemporaryDir d;
        return d;
    }
    static QString sample(const char* name) { return samples().filePath(QString::fromLatin1(name)); }

    void SetUp() override
    {
        resetGlobals();
        resetLinkState();
        // What is remembered about earlier reads of server files outlives a test, so it is dropped
        // here, and again in every loop that starts another server.
        ServerFile_ForgetReads();
        ASSERT_TRUE(data.isValid());
        dataPath = data.path() + QStringLiteral("/data");
        QDir().mkpath(dataPath);
        // The program folder sits beside the data folder under one temporary root, so a walk from
        // data.path() covers both. The password test relies on that.
        setProgramFolder(data.path() + QStringLiteral("/program"));
        QDir().mkpath(programFolder());
        transTimeout = QStringLiteral("2");
        serverList = std::make_unique<colServers>();
        link = std::make_unique<ServerLink>();
        link->timings.ordinaryWaitMs = 400;
        deployDescriptors.Clear();
        importDescriptors.Clear();
    }
    // Takes things down in the reverse order of SetUp: the link goes before the server objects it
    // was used with. The audit log is switched off here because a failed ASSERT leaves a test
    // early, before any cleanup of its own.
    void TearDown() override
    {
        link.reset();
        currentServer.reset();
        serverList.reset();
        resetLinkState();
        auditLogEnabled = false;
    }
    // Empties the list first, so the new entry is its sole server and also the current one. Each
    // simulated server has its own port, which is part of the key, and the build given here
    // decides the form of the upload request.
    std::shared_ptr<clsServer> addServer(quint16 port, int build)
    {
        serverList->Clear();
        auto s = serverList->Add(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), QString::number(port), qint16(build),
                                 {}, {}, {}, {}, {}, 0, false, {}, {}, {}, 0, false, false,
                                 serverKey(QStringLiteral("127.0.0.1"), QString::number(port)));
        currentServer = s;
        return s;
    }
    // Texts of the recorded boxes in the order they appeared, without the password questions.
    // Those are counted by asked(), so a case can compare its messages exactly and its number of
    // questions separately.
    QStringList shown() const
    {
        QStringList t;
        for (const auto& c : prompts.p.calls)
            if (c.kind != QLatin1String("password"))
                t << c.text;
        return t;
    }
    int asked() const
    {
        int n = 0;
        for (const auto& c : prompts.p.calls)
            n += c.kind == QLatin1String("password");
        return n;
    }
    // Every file below root, relative.
    static QStringList filesBelow(const QString& root)
    {
        // The Hidden and System filters matter: without them a dot file or a dangling link left by
        // a crafted archive would go unnoticed. A root that does not exist gives an empty list,
        // and sorting makes the result comparable, as the iterator promises no order.
        QStringList out;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(root).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    QTemporaryDir data;
    std::unique_ptr<ServerLink> link;
    qv::ui::ScopedScriptedPrompter prompts;
};

TEST_F(Packages, VerifyEachSample)
{
    struct Case {
        const char* package;
        // Scripted replies to the password question. An empty list means none is expected, while a
        // list holding one null string is a reply that was left blank.
        QList<std::optional<QString>> passwords;
        bool ok;
        QStringList messages;   // the boxes shown, in order
        int asked;
    };
    // The refusal says why, under the package's own words.
    const auto notValid = [](const char* reason) {
        return QStringLiteral("Selected file is not a valid Deployment Package (.sdp).\r\n\r\nReason: ") + QLatin1String(reason);
    };
    // Second box after some refusals. Wrong passwords, links and oversized entries produce it
    // after the reason, whereas an entry name that points outside the folder ends with the reason
    // alone.
    const QString noExtract = QStringLiteral("Could not extract the contents of the package");
    const QList<Case> cases = {
        {"plain.sdp", {}, true, {}, 0},
        {"upper.sdp", {}, true, {}, 0},
        {"password.sdp", {kPassword}, true, {}, 1},
        {"password-aes.sdp", {kPassword}, true, {}, 1},
        {"password.sdp", {QStringLiteral("wrong")}, false, {notValid("Wrong password provided"), noExtract}, 1},
        {"password-aes.sdp", {QStringLiteral("Dock-Pass7")}, false, {notValid("Wrong password provided"), noExtract}, 1},
        // A blank answer is a refusal, asked once in the run.
        {"password-aes.sdp", {QString()}, false, {notValid("No password was given for the archive."), noExtract}, 1},
        {"extra.sdp", {}, false, {"Error: Contents of Package are invalid.\r\nReason: Incorrect number of elements."}, 0},
        {"folder.sdp", {}, false, {"Error: Contents of Package are invalid.\r\nReason: Incorrect element types."}, 0},
        {"dotdot.sdp", {}, false, {notValid("The archive holds the entry '../x', which would be written outside its folder.")}, 0},
        {"absolute.sdp", {}, false,
         {notValid("The archive holds the entry '/tmp/qv-absolute-entry', which would be written outside its folder.")}, 0},
        {"symlink.sdp", {}, false, {notValid("The archive holds the entry 'deploy.zip', which is a link or a special file."), noExtract}, 0},
        {"oversize.sdp", {}, false,
         {notValid("The archive entry 'deploy.zip' holds 600 MiB, more than the 512 MiB an entry may hold."), noExtract}, 0},
    };
    // The data folder is not renewed between cases. The accepted packages come first and leave
    // deploy.xml and deploy.zip behind, so the empty folder expected after a refusal also proves
    // that the earlier extraction was removed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        prompts.p.calls.clear();
        // Replaces the whole list, so a reply left unused by one case cannot answer the next one's
        // question.
        prompts.p.inputs = c.passwords;
        QStringList status;
        const bool ok = Deploy_VerifyPackage(*link, sample(c.package), [&status](const QString& s) { status << s; });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(shown(), c.messages);
        EXPECT_EQ(asked(), c.asked);
        const QString files = dataPath + QStringLiteral("/files");
        if (ok) {
            ASSERT_EQ(importDescriptors.Count(), 1);
            EXPECT_EQ(importDescriptors.Item(1)->packageName, QStringLiteral("Quorvantis Client"));
            EXPECT_EQ(filesBelow(files), (QStringList{"deploy.xml", "deploy.zip"}));
            EXPECT_EQ(status.last(), QStringLiteral("Deployment package has been verified."));
        } else {
            // Nothing of a refused package is written, in the files folder or beside it.
            EXPECT_TRUE(filesBelow(files).isEmpty()) << filesBelow(files).join(' ').toStdString();
            EXPECT_TRUE(filesBelow(dataPath).filter(QStringLiteral("files/")).isEmpty());
            // An entry named ../x, resolved against the files folder, would land exactly here.
            EXPECT_FALSE(QFile::exists(dataPath + QStringLiteral("/x")));
        }
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/qv-absolute-entry")));
}

TEST_F(Packages, MalformedDescriptorFailsVerification)
{
    QStringList status;
    EXPECT_FALSE(Deploy_VerifyPackage(*link, sample("malformed.sdp"), [&status](const QString& s) { status << s; }));
    ASSERT_EQ(shown().size(), 1);
    // Compares just the beginning, since the address and the parser's own wording follow it.
    EXPECT_TRUE(shown()[0].startsWith(QStringLiteral("Descriptors Load Error:\r\n\r\nURL: ")));
    EXPECT_EQ(status.last(), QStringLiteral("Deployment package failed verification."));
}

// The import against several builds: the 0B Z request's name width and CRC by build, the
// package stored, the descriptor recorded disabled and not mandatory in place of the old one.
TEST_F(Packages, ImportAcrossBuilds)
{
    // The builds straddle two limits: 132 and 133 lie on either side of the first CRC, 138 and 139
    // on either side of the wider name field. 141 shows that both still hold further up.
    for (int build : {132, 133, 138, 139, 141}) {
        SCOPED_TRACE(build);
        prompts.p.calls.clear();
        ServerFile_ForgetReads();
        qv::test::SimServer sim;
        sim.writeFile(QStringLiteral("deploy.xml"), kServerDeploy);
        sim.start({QStringLiteral("--build"), QString::number(build)});
        ASSERT_TRUE(sim.ok());
        addServer(sim.port(), build);
        ASSERT_TRUE(Deployment_Load(*link, false));
        EXPECT_EQ(deploymentMaxTransfers, 4);
        ASSERT_TRUE(Deploy_VerifyPackage(*link, sample("plain.sdp"), {}));
        // The server must receive the inner deploy.zip and not the .sdp around it, so the
        // extracted file is read before the import as the reference for both the stored bytes and
        // the CRC.
        QFile extracted(dataPath + QStringLiteral("/files/deploy.zip"));
        ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
        const QByteArray inner = extracted.readAll();
        ASSERT_FALSE(inner.isEmpty());
        prompts.p.answers = {qv::ui::Answer::Yes};   // replace the old package
        QStringList status;
        ASSERT_TRUE(Deploy_Import(*link, [&status](const QString& s) { status << s; })) << shown().join('\n').toStdString();
        EXPECT_FALSE(commsBusy);
        EXPECT_EQ(sim.readStored(QStringLiteral("deploy/deploy.zip")), inner);
        // Looks through the UDP journal, whose fourth column holds the request text, and keeps the
        // last match. value(3) yields an empty string for a shorter row, so such rows are passed
        // over without an index error.
        QString request;
        for (const QStringList& l : sim.journal(QStringLiteral("UDP")))
            if (l.value(3).startsWith(QStringLiteral("A8~0B~Z~")))
                request = l.value(3);
        // Seven tildes make eight parts: 0 to 2 are A8, 0B and Z, part 3 is the padded file name
        // and part 6 the CRC. The 10 characters of deploy.zip are followed by 40 blanks up to
        // build 138 and by 45 from 139.
        const QStringList f = request.split(QLatin1Char('~'));
        ASSERT_EQ(f.size(), 8) << request.toStdString();
        EXPECT_EQ(f[3].size(), build >= 139 ? 55 : 50);
        EXPECT_EQ(f[3].trimmed(), QStringLiteral("deploy.zip"));
        // Build 132 still sends the field, filled with eight zeros, and for it the CRC status line
        // must be absent too.
        EXPECT_EQ(f[6], build > 132 ? qv::wire::hex8(qv::wire::clsCRC32::compute(inner)) : QStringLiteral("00000000"));
        EXPECT_EQ(status.contains(QStringLiteral("Verifying package CRC...")), build > 132);
        // The server's deploy.xml holds the package's descriptor, disabled and not mandatory.
        colDescriptors onServer;
        int limit = 0;
        ASSERT_EQ(Descriptors_Parse(sim.readFile(QStringLiteral("deploy.xml")), true, onServer, limit), DescriptorsRead::Read);
        ASSERT_EQ(onServer.Count(), 1);
        EXPECT_EQ(onServer.Item(1)->packageBuild, QStringLiteral("5.2(311)"));
        EXPECT_FALSE(onServer.Item(1)->packageEnabled);
        EXPECT_FALSE(onServer.Item(1)->packageMandatory);
        EXPECT_EQ(onServer.Item(1)->packageDevices, (QStringList{"CK3X", "MC9"}));
        EXPECT_EQ(limit, 4);
    }
}

// One import fails at the server after the upload, the other stops at the question. Both must
// leave the server's deploy.xml byte for byte as it was, no stored package, and the old descriptor
// still enabled at build 5.1 in memory.
TEST_F(Packages, RefusedOrDeclinedImportsChangeNothing)
{
    struct Case {
        const char* what;
        QStringList args;
        QList<qv::ui::Answer> answers;
        const char* message;   // "" for none
    };
    const QList<Case> cases = {
        {"CRC refused", {"--reject-crc"}, {qv::ui::Answer::Yes},
         "Deployment Package Import ended with a CRC32 error.\r\n\r\nProbable corruption of package during transfer to server."},
        {"replacement declined", {}, {qv::ui::Answer::No}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.p.calls.clear();
        ServerFile_ForgetReads();
        qv::test::SimServer sim;
        sim.writeFile(QStringLiteral("deploy.xml"), kServerDeploy);
        sim.start(c.args);
        ASSERT_TRUE(sim.ok());
        addServer(sim.port(), 210);
        ASSERT_TRUE(Deployment_Load(*link, false));
        ASSERT_TRUE(Deploy_VerifyPackage(*link, sample("plain.sdp"), {}));
        prompts.p.answers = c.answers;
        EXPECT_FALSE(Deploy_Import(*link, {}));
        EXPECT_FALSE(commsBusy);
        EXPECT_EQ(sim.readFile(QStringLiteral("deploy.xml")), kServerDeploy);
        EXPECT_FALSE(QFile::exists(sim.dataPath(QStringLiteral("deploy/deploy.zip"))));
        ASSERT_EQ(deployDescriptors.Count(), 1);
        EXPECT_TRUE(deployDescriptors.Item(1)->packageEnabled);
        EXPECT_EQ(deployDescriptors.Item(1)->packageBuild, QStringLiteral("5.1"));
        // Tests the first character, so the empty string skips the comparison for the declined
        // case.
        if (*c.message)
            EXPECT_EQ(shown().last(), QString::fromLatin1(c.message));
    }
}

// A deploy.xml that did not load is never written back: the list starts empty and a save (Set Max
// Transfers among them) is refused.
TEST_F(Packages, UnreadDeployFileIsNeverWritten)
{
    // Two ways to fail: XML that breaks off inside an element, and well-formed XML with the wrong
    // root element.
    const QList<QByteArray> files = {"<descriptors max_transfers=\"4\"><descriptor name=\"A\">",
                                     "<packages max_transfers=\"4\"/>"};
    for (const QByteArray& stored : files) {
        SCOPED_TRACE(stored.constData());
        prompts.p.calls.clear();
        ServerFile_ForgetReads();
        qv::test::SimServer sim;
        sim.writeFile(QStringLiteral("deploy.xml"), stored);
        sim.start({});
        ASSERT_TRUE(sim.ok());
        addServer(sim.port(), 210);
        // A descriptor left over from another server. The failed load must still clear it, or a
        // later save could carry it to this server.
        clsDescriptor other;
        other.packageName = QStringLiteral("From another server");
        deployDescriptors.Add(other, other.packageName);
        EXPECT_FALSE(Deployment_Load(*link, false));
        EXPECT_EQ(deployDescriptors.Count(), 0);
        // The failed load may have shown a box of its own; clearing the record makes the count of
        // one below belong to the save.
        prompts.p.calls.clear();
        // Differs from the stored 4, so a save that went through would change the file.
        deploymentMaxTransfers = 9;
        EXPECT_FALSE(Deployment_Save(*link));
        ASSERT_EQ(prompts.p.calls.size(), 1);
        EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QStringLiteral("The file 'deploy.xml' was not read completely")));
        EXPECT_EQ(sim.readFile(QStringLiteral("deploy.xml")), stored);
    }
}

// The package password reaches only the archive: not the audit log, an INI file, the data
// folder or the server's journal.
TEST_F(Packages, PasswordIsKeptNowhere)
{
    auditLogEnabled = true;
    auditLog_DumpData = true;
    qv::test::SimServer sim;
    sim.writeFile(QStringLiteral("deploy.xml"), kServerDeploy);
    sim.start({});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    ASSERT_TRUE(Deployment_Load(*link, false));
    prompts.p.inputs = {kPassword};
    ASSERT_TRUE(Deploy_VerifyPackage(*link, sample("password-aes.sdp"), {}));
    prompts.p.answers = {qv::ui::Answer::Yes};
    ASSERT_TRUE(Deploy_Import(*link, {}));
    // TearDown resets just auditLogEnabled, so this flag is put back here.
    auditLog_DumpData = false;
    // Without a log file the search below would pass with nothing to look at.
    ASSERT_TRUE(QFile::exists(AuditLog_Path()));
    // The sharp s is two bytes in UTF-8 and one, DF, in Latin-1, so both encodings are searched,
    // and the plain ASCII beginning catches any other. The literal is split before the 7 because a
    // hex escape would otherwise take that digit as part of itself.
    const QList<QByteArray> forms = {kPassword.toUtf8(), QByteArrayLiteral("Dock-Pa\xDF" "7"), QByteArrayLiteral("Dock-Pa")};
    const auto holds = [&forms](const QByteArray& bytes) {
        for (const QByteArray& f : forms)
            if (bytes.contains(f))
                return true;
        return false;
    };
    for (const QString& file : filesBelow(data.path())) {
        QFile f(data.path() + QLatin1Char('/') + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_FALSE(holds(f.readAll())) << file.toStdString();
    }
    EXPECT_FALSE(holds(sim.journalBytes()));
}

} // namespace
