// The analytics server's settings view against the stand-in server: kvradmin.xml fetched, rows
// edited through the view's boxes, each accepted change uploaded with only the analytics section
// changed, the SMTP password kept out of every log, and the test e-mail request.

#include "../e2e_logon/support.h"
#include "../e2e_recognition/fakewindow.h"

#include "admin/admins/serversettings.h"
#include "admin/admins/settingstransfer.h"
#include "admin/analytics/ui/analyticsviews.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/xml/dom.h"

using namespace qv::admin;

namespace {

const QString kSettings = QStringLiteral("kvradmin.xml");

// The file up to its analytics section (the section is the root's last child in the sample).
QByteArray beforeSection(const QByteArray& file)
{
    return file.left(file.indexOf("<tamselserver"));
}

// The stored tamselserver element, parsed.
qv::xml::Element section(qv::xml::Document& doc, const QByteArray& file)
{
    if (!doc.loadXml(file))
        return {};
    return doc.documentElement().firstChildElement(QStringLiteral("tamselserver"));
}

QString smtpValue(const qv::xml::Element& e, const QString& name)
{
    for (const auto& p : e.childElements(QStringLiteral("smtpproperty")))
        if (p.attribute(QStringLiteral("constant")) == name)
            return p.attribute(QStringLiteral("value"));
    return QStringLiteral("<none>");
}

class AnalyticsSettings : public qv::admin::test::LogOnFixture {
protected:
    void SetUp() override
    {
        LogOnFixture::SetUp();
        window = std::make_unique<qv::admin::test::FakeMainWindow>();
        tamselRememberedKey.clear();
    }
    void TearDown() override
    {
        setTamselPageOpener({});
        window.reset();
        currentView.clear();
        LogOnFixture::TearDown();
    }
    void open(quint16 port, int build = 210)
    {
        addServer(port, build);
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
    }
    QStringList rows() const
    {
        QStringList out;
        for (const auto* r : window->list->rows())
            out << r->key() + QLatin1Char('|') + r->text(1);
        return out;
    }
    void select(const QString& key)
    {
        ASSERT_NE(window->list->row(key), nullptr) << key.toStdString();
        window->list->setCurrentRow(window->list->row(key));
    }
    QString selectedKey() const
    {
        const auto* r = window->list->currentRow();
        return r && r->isSelected() ? r->key() : QString();
    }
    static int puts(const Sim& sim) { return int(sim.requests().filter(QStringLiteral("A8~0B~P~kvradmin.xml")).size()); }

    std::unique_ptr<qv::admin::test::FakeMainWindow> window;
};

} // namespace

TEST_F(AnalyticsSettings, RowsEditedAndStoredWithOnlyTheirSectionChanged)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    const QByteArray before = sim.readFile(kSettings);

    // Usage tracking is off in the sample: the warning comes and is declined.
    prompts().answers = {qv::ui::Answer::No};
    TamselServer_Settings_ListLoad(true);
    EXPECT_EQ(currentView, QStringLiteral("tamsel_settings"));
    EXPECT_EQ(window->manageCaption, QStringLiteral("Manage Quorvantis Tamsel Tech Preview Settings"));
    ASSERT_EQ(messagesTitled(QStringLiteral("Configure Usage Tracking for Tamsel Server?")).size(), 1);
    const QStringList listed = rows();
    EXPECT_EQ(listed.mid(10), (QStringList{"tamselEmailAlerts|Enabled", "ops@example.test|ops@example.test",
                                           "duty.lead@floor.example.test|duty.lead@floor.example.test",
                                           "smtp_fromaddress|", "smtp_debug|Disabled", "smtp_auth|Disabled",
                                           "smtp_host|mail.example.test", "smtp_user|alerts",
                                           "smtp_password|*********"}));

    // A name of 61 characters comes back cut to 60; the next entry is stored.
    prompts().calls.clear();
    const QString tooLong = QString(60, QLatin1Char('N')) + QLatin1Char('x');
    prompts().inputs = {tooLong, QStringLiteral("  Dock Analytics ")};
    select(QStringLiteral("tamselServerName"));
    TamselServer_Setting_Edit();
    const auto inputs = prompts().callsOf(QStringLiteral("input"));
    ASSERT_EQ(inputs.size(), 2);
    EXPECT_EQ(inputs.at(0).extra, QStringLiteral("Quorvantis Server"));
    EXPECT_EQ(inputs.at(1).extra, QString(60, QLatin1Char('N')));
    EXPECT_EQ(messagesTitled(QStringLiteral("Invalid Value")).size(), 1);
    EXPECT_EQ(puts(sim), 1);
    EXPECT_EQ(selectedKey(), QStringLiteral("tamselServerName"));
    EXPECT_EQ(window->list->row(QStringLiteral("tamselServerName"))->text(1), QStringLiteral("Dock Analytics"));

    QByteArray stored = sim.readStored(kSettings, 1);
    EXPECT_EQ(beforeSection(stored), beforeSection(before));
    {
        qv::xml::Document doc;
        const auto e = section(doc, stored);
        ASSERT_FALSE(e.isNull());
        EXPECT_EQ(e.ownText(), QStringLiteral("Dock Analytics"));
        // The property of another name and the stored password travel back unchanged.
        EXPECT_EQ(smtpValue(e, QStringLiteral("smtp_port")), QStringLiteral("2525"));
        EXPECT_EQ(XOR_Decrypt(smtpValue(e, QStringLiteral("smtp_password")), 1), QStringLiteral("Mailpass7"));
        EXPECT_EQ(e.childElements(QStringLiteral("recipient_alert")).size(), 2);
    }
    EXPECT_TRUE(waitUntil([&] { return sim.requests().contains(QStringLiteral("A8~20~")); }, 2000));

    // A new SMTP password: masked entry, scrambled in the file, in no log, its row last.
    prompts().calls.clear();
    prompts().inputs = {QStringLiteral("Secret#42")};
    select(QStringLiteral("smtp_password"));
    TamselServer_Setting_Edit();
    ASSERT_EQ(prompts().callsOf(QStringLiteral("password")).size(), 1);
    EXPECT_TRUE(prompts().callsOf(QStringLiteral("input")).isEmpty());
    EXPECT_EQ(puts(sim), 2);
    stored = sim.readStored(kSettings, 2);
    QString scrambled;
    {
        qv::xml::Document doc;
        scrambled = smtpValue(section(doc, stored), QStringLiteral("smtp_password"));
    }
    EXPECT_EQ(XOR_Decrypt(scrambled, 1), QStringLiteral("Secret#42"));
    EXPECT_EQ(rows().last(), QStringLiteral("smtp_password|*********"));
    EXPECT_FALSE(auditLog().contains(QStringLiteral("Secret#42")));
    EXPECT_FALSE(auditLog().contains(scrambled));
    EXPECT_FALSE(sim.journalBytes().contains("Secret#42"));
    EXPECT_FALSE(sim.journalBytes().contains(scrambled.toLatin1()));

    // An empty entry keeps the stored password unless the user chooses to clear it.
    prompts().inputs = {QString()};
    prompts().answers = {qv::ui::Answer::Yes};
    TamselServer_Setting_Edit();
    EXPECT_EQ(puts(sim), 2);
    EXPECT_EQ(serverSettings.smtpProperties.last().value, QStringLiteral("Secret#42"));
    prompts().inputs = {QString()};
    prompts().answers = {qv::ui::Answer::No};
    TamselServer_Setting_Edit();
    EXPECT_EQ(puts(sim), 3);
    stored = sim.readStored(kSettings, 3);
    {
        qv::xml::Document doc;
        EXPECT_EQ(XOR_Decrypt(smtpValue(section(doc, stored), QStringLiteral("smtp_password")), 1), QString());
    }
    EXPECT_EQ(rows().last(), QStringLiteral("smtp_password|"));
}

TEST_F(AnalyticsSettings, RecipientsChecksAndDeletion)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    prompts().answers = {qv::ui::Answer::No};
    TamselServer_Settings_ListLoad(true);
    prompts().calls.clear();

    // A malformed address and one that differs from a listed one only in case come back; a
    // plus-tagged address with a long top-level domain is added.
    prompts().inputs = {QStringLiteral("ops@example"), QStringLiteral("OPS@Example.TEST"),
                        QStringLiteral("night+alerts@example.company")};
    TamselServer_Recipient_Add();
    EXPECT_EQ(messagesTitled(QStringLiteral("Invalid Email Address")).size(), 1);
    EXPECT_EQ(messagesTitled(QStringLiteral("Alert Recipient Already Exists")).size(), 1);
    const auto inputs = prompts().callsOf(QStringLiteral("input"));
    ASSERT_EQ(inputs.size(), 3);
    EXPECT_EQ(inputs.at(0).extra, QString());
    EXPECT_EQ(inputs.at(2).extra, QStringLiteral("OPS@Example.TEST"));
    EXPECT_EQ(puts(sim), 1);
    EXPECT_EQ(selectedKey(), QStringLiteral("night+alerts@example.company"));

    // Deleting one leaves no row selected.
    select(QStringLiteral("ops@example.test"));
    prompts().answers = {qv::ui::Answer::Yes};
    TamselServer_Recipient_Delete();
    EXPECT_EQ(puts(sim), 2);
    EXPECT_EQ(selectedKey(), QString());
    qv::xml::Document doc;
    QStringList stored;
    for (const auto& r : section(doc, sim.readStored(kSettings, 2)).childElements(QStringLiteral("recipient_alert")))
        stored << r.text();
    EXPECT_EQ(stored, (QStringList{"duty.lead@floor.example.test", "night+alerts@example.company"}));

    // An SMTP edit moves its row to the end of the mail rows.
    select(QStringLiteral("smtp_host"));
    prompts().inputs = {QStringLiteral("relay.example.test")};
    TamselServer_Setting_Edit();
    EXPECT_EQ(rows().last(), QStringLiteral("smtp_host|relay.example.test"));
    EXPECT_EQ(selectedKey(), QStringLiteral("smtp_host"));
}

TEST_F(AnalyticsSettings, TestEmailLaunchAndTheOptionsView)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    TamselServer_ListSetup();
    TamselServer_ListLoad();
    EXPECT_EQ(currentView, QStringLiteral("tamsel_server"));
    EXPECT_EQ(rows(), (QStringList{"tamsel_launch|", "tamsel_settings|"}));

    prompts().answers = {qv::ui::Answer::No};
    TamselServer_Test_Email();
    prompts().answers = {qv::ui::Answer::Yes};
    TamselServer_Test_Email();
    EXPECT_TRUE(waitUntil([&] { return sim.requests().contains(QStringLiteral("A8~1F~")); }, 2000));
    EXPECT_EQ(sim.requests().filter(QStringLiteral("A8~1F~")).size(), 1);
    EXPECT_EQ(messagesTitled(QStringLiteral("Quorvantis Tamsel Alert Email Test")).size(), 3);

    QStringList opened;
    setTamselPageOpener([&opened](const QString& a) { opened << a; });
    ASSERT_TRUE(Settings_Load(serverLink()));
    TamselServer_Launch();
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://127.0.0.1:3006")});
}

// A kvradmin.xml that did not come down whole is not written back: the edit is refused before
// anything is uploaded.
TEST_F(AnalyticsSettings, SettingsThatDidNotLoadAreNotWrittenBack)
{
    Sim sim({QStringLiteral("--cut-get"), kSettings});
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    TamselServer_Settings_ListLoad(true);
    EXPECT_NE(currentView, QStringLiteral("tamsel_settings"));
    prompts().calls.clear();
    prompts().inputs = {QStringLiteral("late@example.test")};
    TamselServer_Recipient_Add();
    EXPECT_EQ(puts(sim), 0);
    ASSERT_FALSE(prompts().calls.isEmpty());
    EXPECT_EQ(prompts().calls.last().title, QStringLiteral("TamselServer_SaveSettings"));
}

// With the analytics server on and usage tracking off, the offer switches usage and session
// tracking on and stores their section.
TEST_F(AnalyticsSettings, UsageTrackingOfferAccepted)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    prompts().answers = {qv::ui::Answer::Yes};
    TamselServer_Settings_ListLoad(true);
    ASSERT_EQ(messagesTitled(QStringLiteral("Usage Tracking has been Configured")).size(), 1);
    ASSERT_EQ(puts(sim), 1);
    qv::xml::Document doc;
    ASSERT_TRUE(doc.loadXml(sim.readStored(kSettings, 1)));
    const auto usage = doc.documentElement().firstChildElement(QStringLiteral("usage_tracking"));
    EXPECT_EQ(usage.attribute(QStringLiteral("usage_enabled")), QStringLiteral("Y"));
    EXPECT_EQ(usage.attribute(QStringLiteral("session_enabled")), QStringLiteral("Y"));
    EXPECT_EQ(usage.attribute(QStringLiteral("activity_enabled")), QStringLiteral("N"));

    // Now both are on: a second reload does not ask again.
    prompts().calls.clear();
    TamselServer_Settings_ListLoad(true);
    EXPECT_TRUE(messagesTitled(QStringLiteral("Configure Usage Tracking for Tamsel Server?")).isEmpty());
}
