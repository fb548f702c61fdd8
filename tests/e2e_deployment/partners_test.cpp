// partners.xml fetched from and put back on the stand-in server: what the reader skipped goes
// back unchanged, and a file that did not load is never written.

#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/deployment/partners.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "platform/ui/prompt.h"
#include "tests/support/application.h"
#include "tests/support/simserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Loads partners.xml from a simulated server into the global partnerList, adds a partnership,
// saves, and compares what the server then holds. The load comes first because the save depends on
// its outcome: after a complete read it puts back the parts the list does not hold, and after a
// failed one it refuses. Each test starts with fresh globals and folders and clears the list when
// it ends.
const QByteArray kStored =
    "<partners>\n"
    "  <!-- kept by hand -->\n"
    "  <partnership description=\"Dock\" enabled=\"true\" optional=\"false\" site=\"north\">\n"
    "    <partnerone mac=\"AAAAAAAAAAA1\" printing=\"true\" hostapi=\"true\"/>\n"
    "    <partnertwo mac=\"AAAAAAAAAAA2\" printing=\"false\" hostapi=\"false\"/>\n"
    "  </partnership>\n"
    "  <partnership description=\"Eleven\" enabled=\"true\" optional=\"false\">\n"
    "    <partnerone mac=\"BBBBBBBBBB1\" printing=\"true\" hostapi=\"true\"/>\n"
    "    <partnertwo mac=\"BBBBBBBBBBB2\" printing=\"false\" hostapi=\"false\"/>\n"
    "  </partnership>\n"
    "  <partnership description=\"DOCK\" enabled=\"false\" optional=\"false\">\n"
    "    <partnerone mac=\"CCCCCCCCCCC1\" printing=\"true\" hostapi=\"true\"/>\n"
    "    <partnertwo mac=\"CCCCCCCCCCC2\" printing=\"false\" hostapi=\"false\"/>\n"
    "  </partnership>\n"
    "</partners>\n";

// The prompter is a member, so each test has its own record of boxes and none waits for a user.
class PartnersFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::test::application<QCoreApplication>("e2e_deployment_test");
        resetGlobals();
        resetLinkState();
        ServerFile_ForgetReads();
        ASSERT_TRUE(data.isValid());
        dataPath = data.path() + QStringLiteral("/data");
        QDir().mkpath(dataPath);
        setProgramFolder(data.path() + QStringLiteral("/program"));
        QDir().mkpath(programFolder());
        serverList = std::make_unique<colServers>();
        link = std::make_unique<ServerLink>();
        link->timings.ordinaryWaitMs = 400;
    }
    void TearDown() override
    {
        // The link is released before the server objects, the reverse of their creation.
        // partnerList is a global that outlives the fixture, so it is emptied here for the next
        // test.
        link.reset();
        currentServer.reset();
        serverList.reset();
        resetLinkState();
        partnerList.Clear();
    }
    void addServer(quint16 port)
    {
        currentServer = serverList->Add(QStringLiteral("Sim"), QStringLiteral("127.0.0.1"), QString::number(port), 210, {},
                                        {}, {}, {}, {}, 0, false, {}, {}, {}, 0, false, false,
                                        serverKey(QStringLiteral("127.0.0.1"), QString::number(port)));
    }

    QTemporaryDir data;
    std::unique_ptr<ServerLink> link;
    qv::ui::ScopedScriptedPrompter prompts;
};

TEST_F(PartnersFile, SkippedPartnershipsGoBackUnchanged)
{
    qv::test::SimServer sim;
    sim.writeFile(QStringLiteral("partners.xml"), kStored);
    sim.start({});
    ASSERT_TRUE(sim.ok());
    addServer(sim.port());
    ASSERT_TRUE(Partners_Load(*link));
    // One of the three stored partnerships is expected in the list. The second has a first MAC of
    // 11 characters where the others have 12, and the third's description, DOCK, differs from the
    // first one's only in case.
    ASSERT_EQ(partnerList.Count(), 1);
    clsPartner added;
    added.partnerDescription = QStringLiteral("Yard");
    // Both addresses have 12 characters, like those of the partnership that loads.
    added.partnerOneMAC = QStringLiteral("DDDDDDDDDDD1");
    added.partnerTwoMAC = QStringLiteral("DDDDDDDDDDD2");
    added.partnerOnePrinting = added.partnerOneHostAPI = true;
    partnerList.Add(added, Partner_Key(added.partnerDescription));
    // On failure the first box's text explains why; the check for an empty record keeps the
    // message from indexing into nothing.
    ASSERT_TRUE(Partners_Save(*link)) << (prompts.p.calls.isEmpty() ? "" : prompts.p.calls[0].text.toStdString());
    const QString stored = QString::fromUtf8(sim.readStored(QStringLiteral("partners.xml")));
    // Covers each kind of content the list cannot hold: a comment, the extra site attribute on the
    // loaded partnership, and the two skipped partnerships with their addresses. The last entry
    // shows that the new partnership was written beside them.
    for (const char* kept : {"<!-- kept by hand -->", "site=\"north\"", "description=\"Eleven\"", "mac=\"BBBBBBBBBB1\"",
                             "description=\"DOCK\"", "mac=\"CCCCCCCCCCC1\"", "description=\"Yard\""})
        EXPECT_TRUE(stored.contains(QLatin1String(kept))) << kept << "\n" << stored.toStdString();
    // The stored file had no XML declaration, so the save must not add one.
    EXPECT_FALSE(stored.startsWith(QStringLiteral("<?xml")));
}

TEST_F(PartnersFile, FileThatDidNotLoadIsNeverWritten)
{
    // The first text breaks off inside an element; the second is well formed but has the wrong
    // root, so a check for XML errors alone would let it through.
    for (const QByteArray& bad : {QByteArray("<partners><partnership description=\"A\">"),
                                  QByteArray("<pairs><partnership description=\"A\"/></pairs>")}) {
        SCOPED_TRACE(bad.constData());
        prompts.p.calls.clear();
        ServerFile_ForgetReads();
        qv::test::SimServer sim;
        sim.writeFile(QStringLiteral("partners.xml"), bad);
        sim.start({});
        ASSERT_TRUE(sim.ok());
        addServer(sim.port());
        // The result is left unchecked here; the empty list and the refused save are what this
        // test judges.
        Partners_Load(*link);
        EXPECT_EQ(partnerList.Count(), 0);
        // Gives the save something to write, so the refusal cannot be put down to an empty list.
        clsPartner p;
        p.partnerDescription = QStringLiteral("New");
        partnerList.Add(p, Partner_Key(p.partnerDescription));
        // Drops any box from the load, so that the single one counted below comes from the save.
        prompts.p.calls.clear();
        EXPECT_FALSE(Partners_Save(*link));
        ASSERT_EQ(prompts.p.calls.size(), 1);
        EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QStringLiteral("The file 'partners.xml' was not read completely")));
        EXPECT_EQ(sim.readFile(QStringLiteral("partners.xml")), bad);
        // The next pass expects zero partnerships after its load, so the one added here must not
        // remain.
        partnerList.Clear();
    }
}

} // namespace
