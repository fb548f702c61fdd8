// The server settings dialog and the administration settings against the stand-in server: the
// sections written and uploaded, the reload by build, a refused upload, Cancel, the NAT list, and
// what the logs keep of secrets.

#include "fixture.h"

#include "admin/admins/passwordchange.h"
#include "admin/admins/serversettings.h"
#include "admin/admins/ui/useradminviews.h"
#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listeditor.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/settings/frmsettings.h"
#include "platform/ui/listview.h"
#include "platform/xml/dom.h"
#include "tests/support/wait.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include <functional>

using namespace qv::admin;
using qv::ui::Answer;

namespace {

// Adds two views of what reached the server: the order of the sections in a settings file, and how
// many uploads of that file were asked for.
class Settings : public qv::admin::test::UserAdminFixture {
protected:
    QStringList sectionOrder(const QByteArray& file) const
    {
        // A file that does not parse gives an empty list, so a comparison with expected names
        // fails instead of passing unnoticed.
        qv::xml::Document doc;
        QStringList names;
        if (doc.loadXml(file))
            for (const qv::xml::Element& e : doc.documentElement().childElements())
                names << e.tagName();
        return names;
    }
    int puts() const
    {
        int n = 0;
        // Refused uploads count too, because the request is journalled whatever the server
        // answers. Repeats are not merged here, unlike in sent.
        for (const QString& r : sim->requests())
            n += r.startsWith(QLatin1String("A8~0B~P~kvradmin.xml")) ? 1 : 0;
        return n;
    }
};

TEST_F(Settings, SavedSectionsStandInTheirOrderAndNewerServersReload)
{
    // The two builds sit on either side of the limit: 148 must get no reload request, 149 must get
    // one.
    for (int build : {148, 149}) {
        SCOPED_TRACE(build);
        ASSERT_TRUE(start({}, build));
        setSettingsDialogDriver([](FrmSettings& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Quorvantis Settings for Sim"));
            d.tLogSize->setText(QStringLiteral("2048"));
            d.OKButton_Click();
        });
        Settings_Configure();
        const QByteArray stored = sim->readStored(QStringLiteral("kvradmin.xml"));
        EXPECT_TRUE(stored.contains("maxsize=\"2048\""));
        // Only the last seven sections are compared; whatever stands before them in the file is
        // left open.
        EXPECT_EQ(sectionOrder(stored).mid(sectionOrder(stored).size() - 7),
                  (QStringList{"logging", "statistics", "authenticate", "sessions", "firewall", "devicenat", "jre"}));
        qv::test::waitUntil([&] { return build <= 148 || !sim->journal(QStringLiteral("RELOAD")).isEmpty(); }, 2000);
        EXPECT_EQ(sim->requests().contains(QStringLiteral("A8~20~")), build > 148);
        // Each pass needs a fresh server and window, so the fixture is cycled by hand. The closing
        // SetUp leaves a set-up fixture for the TearDown that the test framework runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(Settings, ARefusedUploadBringsTheDialogBackAsLeft)
{
    // The server turns down the first upload of the file and takes the second.
    ASSERT_TRUE(start({QStringLiteral("--refuse-put"), QStringLiteral("kvradmin.xml:1")}, 149));
    int shows = 0;
    // The driver runs once for each time the dialog is shown. The second time it types nothing, so
    // 4096 can only be there if the dialog kept it; the same OK then uploads it successfully.
    setSettingsDialogDriver([&](FrmSettings& d) {
        if (++shows == 1)
            d.tLogSize->setText(QStringLiteral("4096"));
        else
            EXPECT_EQ(d.tLogSize->text(), QStringLiteral("4096"));
        d.OKButton_Click();
    });
    Settings_Configure();
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(shown(QStringLiteral("Save Server Settings File")).size(), 1);
    EXPECT_TRUE(sim->readStored(QStringLiteral("kvradmin.xml")).contains("maxsize=\"4096\""));
}

// A change the server refused, then discarded (the dialog's Cancel) or simply left, never reaches
// the server with the next change of another section; nor does it stay in the settings in memory.
TEST_F(Settings, WhatARefusedUploadCarriedNeverTravelsWithTheNextChange)
{
    // Makes one change through the dialog. A second showing happens only after a refused upload,
    // so a caller that expects success passes false and the assertion fails if the dialog returns.
    // Answering No to the save question discards the change.
    const auto dialogChange = [this](const QString& logSize, bool cancelAfterRefusal) {
        int shows = 0;
        setSettingsDialogDriver([&, logSize, cancelAfterRefusal](FrmSettings& d) {
            if (++shows == 1) {
                d.tLogSize->setText(logSize);
                d.OKButton_Click();
            } else {
                ASSERT_TRUE(cancelAfterRefusal);
                EXPECT_EQ(d.tLogSize->text(), logSize);   // the dialog comes back as left
                prompts().answers = {Answer::No};
                d.CancelButton_Click();
            }
        });
        Settings_Configure();
    };
    // Changes one administration setting. The list has to be loaded first, since the edit works on
    // the row selected in it.
    const auto adminChange = [this](const QString& minLength) {
        UserAdmin_Settings_ListLoad(true);
        ASSERT_TRUE(select(QStringLiteral("Minimum Password Length")));
        prompts().inputs = {minLength};
        UserAdmin_Setting_Edit();
    };
    struct Case {
        const char* name;
        std::function<void()> refused, later;
        const char* kept;         // in the server's file afterwards
        const char* gone;         // never in it
    };
    // Each case has one section's change refused and then another section's change accepted. In
    // the first, 4096 is refused and cancelled, then a minimum length of 8 is uploaded: the file
    // must hold the 8 and no trace of the 4096. The second goes the other way round.
    const Case cases[] = {
        {"dialog refused and cancelled, then an administration setting",
         [&] { dialogChange(QStringLiteral("4096"), true); }, [&] { adminChange(QStringLiteral("8")); },
         "pw_minlength=\"8\"", "maxsize=\"4096\""},
        {"administration setting refused, then the dialog", [&] { adminChange(QStringLiteral("9")); },
         [&] { dialogChange(QStringLiteral("2048"), false); }, "maxsize=\"2048\"", "pw_minlength=\"9\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case starts its count of uploads again, so the first change is
        // refused and the later one passes.
        ASSERT_TRUE(start({QStringLiteral("--refuse-put"), QStringLiteral("kvradmin.xml:1")}, 149));
        c.refused();
        EXPECT_EQ(puts(), 1);
        // Memory holds what the server holds.
        EXPECT_EQ(serverSettings.logMaxSize, 1024);
        EXPECT_EQ(serverSettings.adminPWMinLength, 4);
        c.later();
        const QByteArray stored = sim->readStored(QStringLiteral("kvradmin.xml"));
        EXPECT_TRUE(stored.contains(c.kept)) << stored.toStdString();
        EXPECT_FALSE(stored.contains(c.gone)) << stored.toStdString();
        TearDown();
        SetUp();
    }
}

TEST_F(Settings, CancelAnsweredNoLeavesTheFileAlone)
{
    ASSERT_TRUE(start({}, 149));
    const QByteArray before = sim->readFile(QStringLiteral("kvradmin.xml"));
    setSettingsDialogDriver([&](FrmSettings& d) {
        d.tLogSize->setText(QStringLiteral("512"));
        // The answer is queued before the click, because the click itself asks the question.
        prompts().answers = {Answer::No};
        d.CancelButton_Click();
    });
    Settings_Configure();
    EXPECT_EQ(shown(QStringLiteral("Changes Pending")), QStringList{QStringLiteral("Do you want to save your changes?")});
    EXPECT_EQ(puts(), 0);
    EXPECT_EQ(sim->readFile(QStringLiteral("kvradmin.xml")), before);
}

TEST_F(Settings, NatEntriesAreAddedCheckedRemovedAndWrittenAsNatChildren)
{
    ASSERT_TRUE(start({}, 149));
    const auto runVerb = [](QAction* action) {
        action->trigger();
        qv::test::waitUntil([] { return false; }, 60);   // the deferred verb runs on its timer
    };
    // Both public addresses are the same one, the second written with leading zeros. It must be
    // refused as a duplicate, which shows that addresses are compared by value and not as text.
    QList<std::pair<QString, QString>> entries = {{QStringLiteral("10.1.1.1"), QStringLiteral("192.168.0.5")},
                                                  {QStringLiteral("010.001.001.001"), QStringLiteral("192.168.0.6")}};
    setNATMaintDriver([&](FrmNATMaint& m) {
        // Each opening of the entry dialog uses up one pair, so the number of adds below must not
        // exceed the number of pairs.
        const auto [pub, priv] = entries.takeFirst();
        EXPECT_EQ(m.windowTitle(), QStringLiteral("Add New NAT Entry"));
        m.txtPublicAddress->setText(pub);
        m.txtPrivateAddress->setText(priv);
        m.cmdOK_Click();
        // Cancel still being set after OK means that the entry was not accepted.
        if (m.Cancel) {   // refused: leave it without saving
            prompts().answers = {Answer::No};
            m.cmdCancel_Click();
        }
    });
    bool natChanged = false;
    setListEditorDriver([&](FrmNAT& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Manage Host One-to-One NAT"));
        runVerb(w.popAdd);
        runVerb(w.popAdd);
        w.lvNAT->setCurrentRow(w.lvNAT->row(QStringLiteral("NAT-203.0.113.10")));
        runVerb(w.popDelete);
        QStringList rows;
        for (qv::ui::ListRow* r : w.lvNAT->rows())
            rows << r->text(0) + u'>' + r->text(1);
        EXPECT_EQ(rows, QStringList{QStringLiteral("10.1.1.1>192.168.0.5")});
        w.save();
    });
    setSettingsDialogDriver([&](FrmSettings& d) {
        d.cNAT_Click();
        // Read before OK, to show that saving the NAT list alone marks the settings dialog as
        // changed.
        natChanged = d.ChangesMade != 0;
        d.OKButton_Click();
    });
    Settings_Configure();
    // UserAdminFixture::TearDown does not clear this driver, and it refers to locals of this test.
    setListEditorDriver({});
    EXPECT_TRUE(natChanged);
    EXPECT_EQ(shown(QStringLiteral("Duplicate NAT Entry")),
              QStringList{QStringLiteral("Duplicate NAT Entry. You may only have one entry per Public IP Address.")});
    const QByteArray stored = sim->readStored(QStringLiteral("kvradmin.xml"));
    EXPECT_TRUE(stored.contains("<nat outside=\"10.1.1.1\" inside=\"192.168.0.5\"/>")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("203.0.113.10"));
}

// Blowfish keys typed into the dialog reach the file only scrambled, and neither form reaches the
// audit log or the server's journal; nor does the settings file's content.
TEST_F(Settings, KeysAndTheSettingsFileStayOutOfTheLogs)
{
    ASSERT_TRUE(start({}, 149));
    const QString key = QStringLiteral("SecretKey123");
    setSettingsDialogDriver([&](FrmSettings& d) {
        d.lbEncryptLevel->setCurrentIndex(2);
        // The handler is called directly, so the test does not depend on the index change reaching
        // it by a signal.
        d.encryptLevelChanged();
        for (QChar c : key)
            d.typeKey(0, c);
        EXPECT_EQ(d.tBFKey[0]->echoMode(), QLineEdit::Password);   // masked while typed
        d.OKButton_Click();
    });
    Settings_Configure();
    const QByteArray stored = sim->readStored(QStringLiteral("kvradmin.xml"));
    // An empty result would pass the check that the key is absent, so it is ruled out first.
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(key.toLatin1()));
    qv::xml::Document doc;
    ASSERT_TRUE(doc.loadXml(stored));
    const QString scrambled = doc.documentElement().firstChildElement(QStringLiteral("encrypt_keys")).firstChildElement().text();
    // A very short text could turn up in the logs by chance, so the searches below need one of
    // some length.
    ASSERT_GE(scrambled.size(), 16);
    const QString log = auditLog();
    const QString journal = QString::fromLatin1(sim->journalBytes());
    // The last two texts are pieces of the settings file's markup; they would appear if its
    // content were logged.
    for (const QString& secret : {key, scrambled, QStringLiteral("<kvradmin"), QStringLiteral("encrypt_key")}) {
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
        EXPECT_FALSE(journal.contains(secret)) << secret.toStdString();
    }
}

TEST_F(Settings, AdministrationSettingEditsUploadAndTheNextChangeFollowsThem)
{
    for (int build : {148, 149}) {
        SCOPED_TRACE(build);
        ASSERT_TRUE(start({}, build));
        UserAdmin_Settings_ListLoad(true);
        EXPECT_EQ(currentView, QStringLiteral("administrator_settings"));
        ASSERT_TRUE(select(QStringLiteral("Minimum Password Length")));
        // One edit uses all three answers: 21 and 2.5 are refused with a message each and asked
        // again, then 8 is accepted. Hence two messages and one stored value.
        prompts().inputs = {QStringLiteral("21"), QStringLiteral("2.5"), QStringLiteral("8")};
        UserAdmin_Setting_Edit();
        EXPECT_EQ(shown(QStringLiteral("Invalid Value")).size(), 2);
        EXPECT_TRUE(rows().contains(QStringLiteral("Minimum Password Length|8")));
        EXPECT_TRUE(sim->readStored(QStringLiteral("kvradmin.xml")).contains("pw_minlength=\"8\""));
        // The server applies the new policy only once it read the file again (the reload request
        // has no reply: its journal line tells that it arrived).
        qv::test::waitUntil([&] { return build <= 148 || !sim->journal(QStringLiteral("RELOAD")).isEmpty(); }, 2000);
        // "abc123" has six characters. Build 149 has reloaded the file and refuses it under the
        // new minimum of 8; build 148 got no reload, still applies the old minimum of 4 and
        // accepts it.
        EXPECT_EQ(UserAdmin_ChangePassword(serverLink(), *currentServer, QStringLiteral("clerk"), QStringLiteral("abc123")),
                  build <= 148);
        EXPECT_EQ(sim->requests().contains(QStringLiteral("A8~20~")), build > 148);
        // The password went to the server and nowhere else.
        EXPECT_FALSE(auditLog().contains(QStringLiteral("abc123")));
        EXPECT_FALSE(sim->journalBytes().contains("abc123"));
        TearDown();
        SetUp();
    }
}

TEST_F(Settings, YesNoSettingsUploadEvenUnchangedButNotOnCancel)
{
    ASSERT_TRUE(start({}, 149));
    UserAdmin_Settings_ListLoad(true);
    // puts is the running total after the step, not the step's own count: Cancel leaves it at 0,
    // and each No adds one upload.
    const struct {
        const char* row;
        Answer answer;
        int puts;
        const char* stored;
    } steps[] = {
        {"Require Digit in Password", Answer::Cancel, 0, "pw_digits=\"N\""},
        {"Require Digit in Password", Answer::No, 1, "pw_digits=\"N\""},   // already not required: uploaded still
        {"Action to take for Failed Log On", Answer::No, 2, "fail_action=\"none\""},
    };
    for (const auto& st : steps) {
        ASSERT_TRUE(select(QString::fromLatin1(st.row))) << st.row;
        prompts().answers = {st.answer};
        UserAdmin_Setting_Edit();
        EXPECT_EQ(puts(), st.puts) << st.row;
        // The total also serves as the number of the upload to read. After the Cancel step there
        // is none yet, so its stored text is not looked at.
        if (st.puts > 0)
            EXPECT_TRUE(sim->readStored(QStringLiteral("kvradmin.xml"), st.puts).contains(st.stored)) << st.row;
    }
    EXPECT_TRUE(rows().contains(QStringLiteral("Action to take for Failed Log On|Take No Action")));
}

TEST_F(Settings, WithoutTheEditRightOkSavesNothing)
{
    // The log-on itself must succeed for this user; only the right to edit is absent.
    ASSERT_TRUE(start({}, 149, QStringLiteral("clerk"), QStringLiteral("clerk1")));
    setSettingsDialogDriver([](FrmSettings& d) {
        EXPECT_FALSE(d.tLogSize->isEnabled());
        // OK is pressed although the field is disabled, to show that saving checks the right
        // itself and does not rely on the disabled fields.
        d.OKButton_Click();
    });
    Settings_Configure();
    EXPECT_EQ(shown(QStringLiteral("Not Authorized")), QStringList{QStringLiteral("You are not authorized to save changes.")});
    EXPECT_EQ(puts(), 0);
}

} // namespace
