// The quick-access view against the stand-in server: the rows of a host group, an edit saved
// with one upload of that group only, and what writes nothing.

#include "../e2e_logon/support.h"
#include "fakewindow.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/recognition/screenlist.h"
#include "admin/recognition/ui/quickaccess.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/xml/dom.h"

#include <QFile>

using namespace qv::admin;

namespace {

const QString kHosts = QStringLiteral("hosts.xml");

// The sample's hosts with the faults kept for tests: "Order Entry"'s screen OrderList names the
// map gone_map, which no server holds.
QByteArray faultyHosts()
{
    QFile f(QStringLiteral(QV_FIXTURES_DIR "/simserver/hosts-faulty.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The root children of hosts.xml other than the group named, serialized.
QStringList othersThan(const QByteArray& file, const QString& group)
{
    qv::xml::Document doc;
    QStringList out;
    if (!doc.loadXml(file))
        return {QStringLiteral("unreadable")};
    for (const qv::xml::Element& child : doc.documentElement().childElements()) {
        if (child.attribute(QStringLiteral("name")) == group)
            continue;
        qv::xml::Document one;
        one.setIndented(false);
        one.setDocumentElement(one.createElement(QStringLiteral("x")));
        one.documentElement().appendChild(child);
        out << QString::fromUtf8(one.toXml(false));
    }
    return out;
}

class QuickAccess : public qv::admin::test::LogOnFixture {
protected:
    void SetUp() override
    {
        LogOnFixture::SetUp();
        window = std::make_unique<qv::admin::test::FakeMainWindow>();
        ScreenReco_QuickAccessMarker().clear();
    }
    void TearDown() override
    {
        screenRecoEditor() = {};
        window.reset();
        currentView.clear();
        LogOnFixture::TearDown();
    }
    // The server current, logged on with or without every right; the group's row selected.
    void open(quint16 port, bool rights = true, bool authenticated = true, const QString& group = QStringLiteral("Screens"))
    {
        addServer(port, 210);
        currentServer->serverAuthenticated = authenticated;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = rights ? QStringLiteral("A") : QStringLiteral("U");
        currentView = QStringLiteral("hosts");
        window->list->clearColumns();
        window->list->clearRows();
        window->list->addColumn(QStringLiteral("Host Group"));
        window->list->setCurrentRow(window->list->addRow(QStringLiteral("G1"), group));
        ScreenReco_ManageScreenReco(serverLink());
    }
    QStringList rows() const
    {
        QStringList out;
        for (const auto* r : window->list->rows())
            out << r->key() + QLatin1Char('|') + r->text(0) + QLatin1Char('|') + r->text(1) + QLatin1Char('|') + r->text(2);
        return out;
    }
    void select(const QString& key) { window->list->setCurrentRow(window->list->row(key)); }
    // The editor renames the screen to id (empty: it is cancelled).
    void editorRenames(const QString& id)
    {
        screenRecoEditor() = [id](ScreenEditHandOff& e) {
            if (id.isEmpty())
                return;
            e.txtScreenID = id;
            e.ChangesMade = true;
            e.Cancel = false;
        };
    }
    int puts(const Sim& sim) const { return int(sim.requests().filter(QStringLiteral("A8~0B~P~hosts.xml")).size()); }

    std::unique_ptr<qv::admin::test::FakeMainWindow> window;
};

} // namespace

TEST_F(QuickAccess, RowsOfTheGroupAndARenameSavedWithOneUpload)
{
    Sim sim({}, {{kHosts, faultyHosts()}});
    ASSERT_TRUE(sim.ok());
    const QByteArray before = sim.readFile(kHosts);
    open(sim.port());
    EXPECT_EQ(currentView, QStringLiteral("manage_screenreco"));
    EXPECT_EQ(window->manageCaption, QStringLiteral("Screen Recognition Quick Access for 'Screens'"));
    EXPECT_EQ(rows(), (QStringList{"HOST-Order Entry~OrderEntry|Order Entry|5250|OrderEntry",
                                   "HOST-Order Entry~OrderList|Order Entry|5250|OrderList",
                                   "HOST-Order Entry~Signon|Order Entry|5250|Signon",
                                   "HOST-Shipping~Carton|Shipping|VT220_8|Carton",
                                   "HOST-Scale~[no screens]|Scale|ZARN|[no screens]"}));
    EXPECT_EQ(window->list->currentRow(), window->list->rowAt(0));
    // A picture of the view when QV_SHOT_DIR names a folder (for looking at it).
    if (const QString dir = qEnvironmentVariable("QV_SHOT_DIR"); !dir.isEmpty()) {
        window->list->show();
        window->list->grab().save(dir + QStringLiteral("/quickaccess.png"));
    }

    select(QStringLiteral("HOST-Order Entry~OrderList"));
    editorRenames(QStringLiteral("Orders"));
    ScreenReco_ManageScreenReco_Update(serverLink());
    EXPECT_EQ(puts(sim), 1);
    const QByteArray after = sim.readStored(kHosts);
    EXPECT_EQ(othersThan(after, QStringLiteral("Screens")), othersThan(before, QStringLiteral("Screens")));
    EXPECT_TRUE(after.contains("<screen id=\"Orders\""));
    EXPECT_FALSE(after.contains("id=\"OrderList\""));
    // The renamed screen keeps its place, and its row is selected.
    EXPECT_EQ(window->list->rowAt(1)->text(2), QStringLiteral("Orders"));
    EXPECT_EQ(window->list->currentRow(), window->list->rowAt(1));
    EXPECT_FALSE(recoHost);
    // Its map is gone from the server's maps: the editor said so and it is saved without one.
    EXPECT_EQ(messagesTitled(QStringLiteral("Screen Map Not Found")).size(), 1);
    EXPECT_FALSE(after.contains("gone_map"));
}

TEST_F(QuickAccess, CancelNoChangeNoRightOrNoLogOnWriteNothing)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    const QStringList shown = rows();
    for (const QString& answer : {QString(), QStringLiteral("OrderEntry")}) {
        select(QStringLiteral("HOST-Order Entry~OrderEntry"));
        editorRenames(answer);
        if (!answer.isEmpty())
            screenRecoEditor() = [](ScreenEditHandOff& e) { e.Cancel = false; };   // closed without changes
        ScreenReco_ManageScreenReco_Update(serverLink());
    }
    select(QStringLiteral("HOST-Scale~[no screens]"));
    ScreenReco_ManageScreenReco_Update(serverLink());
    EXPECT_EQ(messagesTitled(QStringLiteral("No Recognition Screens")).size(), 1);
    EXPECT_EQ(puts(sim), 0);
    EXPECT_EQ(rows(), shown);

    for (const auto& [rights, authenticated] : {std::pair{false, true}, std::pair{true, false}}) {
        open(sim.port(), rights, authenticated);
        EXPECT_EQ(currentView, QStringLiteral("hosts"));
        EXPECT_EQ(rows(), QStringList{QStringLiteral("G1|Screens||")});
    }
}

TEST_F(QuickAccess, RefusedUploadKeepsTheEditForTheNextSave)
{
    Sim sim({QStringLiteral("--refuse-put"), kHosts + QStringLiteral(":1")});
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    select(QStringLiteral("HOST-Order Entry~Signon"));
    editorRenames(QStringLiteral("SignOn2"));
    ScreenReco_ManageScreenReco_Update(serverLink());
    EXPECT_EQ(messagesTitled(QStringLiteral("Save Telnet Hosts File")).size(), 1);
    select(QStringLiteral("HOST-Shipping~Carton"));
    editorRenames(QStringLiteral("Carton2"));
    ScreenReco_ManageScreenReco_Update(serverLink());
    const QByteArray stored = sim.readStored(kHosts);
    EXPECT_TRUE(stored.contains("id=\"SignOn2\""));
    EXPECT_TRUE(stored.contains("id=\"Carton2\""));
}

TEST_F(QuickAccess, DefaultGroupLoadsTheDefaultHosts)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port(), true, true, QStringLiteral("Default"));
    EXPECT_EQ(rows(), (QStringList{"HOST-Main AS/400~[no screens]|Main AS/400|5250|[no screens]",
                                   "HOST-Mainframe~[no screens]|Mainframe|3270|[no screens]"}));
}
