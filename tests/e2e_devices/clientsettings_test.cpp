// The Client Settings view and its commands against the stand-in server: the list at every level,
// add, edit and delete at each level, the search, file settings uploaded, cancelled and removed,
// the saves that must not happen, and a setting that reaches a console client as a push.

#include "../e2e_client/kvrclient.h"
#include "../e2e_logon/support.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/modal.h"
#include "admin/devices/clientsettings.h"
#include "admin/devices/clientui/frmsettingmaint.h"
#include "admin/devices/clientui/settingsview.h"
#include "admin/hosts/ui/frmhosts.h"
#include "admin/hosts/ui/hostlistview.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"
#include "tests/support/viewwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

const QString kSettings = QStringLiteral("settings.xml");

using FakeMainWindow = qv::admin::test::ViewWindow;

// The sample as bytes, for a test that alters it before the server starts. A file that can't be
// opened gives an empty array.
QByteArray sampleSettings()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/settings.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Counts the uploads of the settings file by the start of the request. Files sent for a file
// setting go under "S" instead of "P" and aren't counted, so 0 means that no save was tried.
int puts(const Sim& sim)
{
    int n = 0;
    for (const QString& r : sim.requests())
        n += r.startsWith(QLatin1String("A8~0B~P~settings.xml")) ? 1 : 0;
    return n;
}

// Chooses group and setting in the full list, as a user with "Show Advanced" does.
void choose(FrmSettingMaint& d, const QString& group, const QString& setting)
{
    // Ticked only when needed, as the dialog may already show the full list, for instance after a
    // search. The handler is called by hand after each change in this helper, in the order a
    // user's clicks would cause.
    if (!d.ckSorted->isChecked()) {
        d.ckSorted->setChecked(true);
        d.sortedClick();
    }
    // The group comes first, and its handler runs before the setting is looked up in the list.
    // findText() gives -1 for an unknown text, which clears the selection, so a misspelt name
    // shows up as nothing chosen.
    d.lbGroup->setCurrentIndex(d.lbGroup->findText(group));
    d.groupClick();
    d.lbSetting[1]->setCurrentIndex(d.lbSetting[1]->findText(setting));
    d.settingClick(1);
}

// Call it after choose(): the levels on offer depend on the setting. Device Name, for one, has no
// Global level.
void level(FrmSettingMaint& d, const char* text)
{
    d.lbLevel->setCurrentIndex(d.lbLevel->findText(QString::fromLatin1(text)));
    d.levelClick();
}

class ClientSettingsView : public qv::admin::test::LogOnFixture {
protected:
    void SetUp() override
    {
        LogOnFixture::SetUp();
        // The base class is set up first, as the copy goes into its program folder. The dialog
        // needs these definitions for its groups, names and value limits.
        QFile::copy(QStringLiteral(QV_BIN_DIR "/settingdefs.xml"), programFolder() + QStringLiteral("/settingdefs.xml"));
    }
    // The drivers, the loaded settings and the last group outlive a test object, so they are
    // cleared here. A driver left behind would call a function whose captured locals are gone. The
    // base class is torn down last.
    void TearDown() override
    {
        setModalDriver(QStringLiteral("frmSettingMaint"), {});
        setHostsDialogDriver({});
        clientSettings = colSettings();
        DeviceSettings_Forget();
        FrmSettingMaint::lastGroup.clear();
        LogOnFixture::TearDown();
    }
    // Skips the log-on dialogue and writes its outcome straight into the server record.
    // addServer() must come first, since currentServer is what the next lines change.
    void logOn(quint16 port, int build = 210)
    {
        addServer(port, build);
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
        // Two hundred flags, each 'Y', so that no missing permission can be the reason a command
        // refuses.
        currentServer->serverUserFlags = QString(200, QLatin1Char('Y'));
    }
    // Registers the function that plays the user in the next setting dialogs; it stays until the
    // next answer() or TearDown. It is held by value, but locals it captures by reference must
    // still exist when the command runs.
    void answer(std::function<void(FrmSettingMaint&)> act)
    {
        setModalDriver(QStringLiteral("frmSettingMaint"), [this, act](QDialog& d) {
            // Counted before the function runs, so the dialog is recorded even if an assertion
            // inside leaves early.
            ++dialogsSeen;
            act(static_cast<FrmSettingMaint&>(d));
        });
    }
    // Keys read level, value, id, so a global setting has an empty value and two hyphens:
    // "global--21" is looked up as "SETTINGglobal--21". Gives nullptr when the row doesn't exist.
    ui::ListRow* row(const QString& key) { return main.list.row(QStringLiteral("SETTING") + key); }
    // The assertion leaves only this helper, not the calling test; the test goes on with the
    // former selection, already marked as failed.
    void select(const QString& key)
    {
        ui::ListRow* r = row(key);
        ASSERT_NE(r, nullptr) << key.toStdString();
        main.list.setCurrentRow(r);
    }

    FakeMainWindow main;
    // Lets a test prove that its dialog was opened at all: expectations inside a driver that never
    // ran would be skipped without a failure.
    int dialogsSeen = 0;
};

} // namespace

TEST_F(ClientSettingsView, ListsEveryLevelOfTheSample)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    ASSERT_TRUE(DeviceSettings_Configure());
    EXPECT_EQ(main.caption, QStringLiteral("Manage Client Settings"));
    // The sample's full count; seven of these rows are checked cell by cell below.
    EXPECT_EQ(main.list.rowCount(), 10);
    // Sorted by the setting's name.
    EXPECT_EQ(main.list.rowAt(0)->text(0), QStringLiteral("Connection - Always Connect"));
    struct Expect {
        const char* key;
        QStringList cells;   // all but the first: value, level, level value, enabled, updated, notes
        const char* name;
    };
    // Setting 555 has no entry in the definitions, so its row shows the raw name "future_option"
    // and no notes. The file setting carries both file names in its key, and the IP range its
    // device type after "~".
    const QList<Expect> rows = {
        {"global--11", {"64", "Global", "n/a", "True", "2026/12/01 08:05:00", "Larger logs while the scanners are tested."}, "Logging - Maximum Log Size"},
        {"global--21", {"Yes", "Global", "n/a", "False", "2026/12/02 09:30:00", "Connect to the server at start, without the main menu."}, "Connection - Always Connect"},
        {"global--555", {"7", "Global", "n/a", "True", "2026/12/03 10:00:00", ""}, "future_option"},
        {"global--999-scanner.cfg|scanner.cfg", {"From 'scanner.cfg' to 'scanner.cfg'", "Global", "n/a", "True", "2026/12/04 11:15:00",
                                                 "A file the server hands to the devices: uploaded to the server under the server file name and stored on the device under the device file name."},
         "Files - Configuration File Transfer"},
        {"iprange-10.2.0.1-10.2.0.99~MC-9090-93", {"40", "IP Range", "10.2.0.1-10.2.0.99 (MC-9090)", "True", "2026/12/08 15:00:00", "Narrow screens of the dock scanners."}, "Display - Screen Columns"},
        {"iprange-10.1.1.5-27", {"Off", "IP Range", "10.1.1.5", "True", "2026/12/07 14:00:00", "Show the session number on the screen."}, "Display - Session Indicator"},
        {"mac-00A0C9112233-137", {"DOCK01", "MAC Address", "00A0C9112233", "True", "2026/12/09 16:00:00", "The name the device reports to the server (at most 10 characters)."}, "Device - Device Name"},
    };
    for (const Expect& e : rows) {
        SCOPED_TRACE(e.key);
        ui::ListRow* r = row(QString::fromLatin1(e.key));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->text(0), QString::fromLatin1(e.name));
        // Compares the whole list, so a missing or an extra column fails as well as a wrong text.
        EXPECT_EQ(r->subItems(), e.cells);
    }
    // Column 4 is "enabled", counting the name as 0: red for a disabled setting. An invalid colour
    // on the next line means that the cell keeps the default one.
    EXPECT_EQ(row("global--21")->cellForeColor(4), QColor(0xFF, 0, 0));
    EXPECT_FALSE(row("global--11")->cellForeColor(4).isValid());
    EXPECT_EQ(row("global--11")->cellForeColor(6), QColor(0, 0, 0xFF));
    // Loading the list must not raise any message, not even for the setting without a definition.
    EXPECT_TRUE(prompts().calls.isEmpty());
}

TEST_F(ClientSettingsView, AddEditAndDeleteAtEveryLevelStoreTheChangeWithTheServersStamp)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    ASSERT_TRUE(DeviceSettings_Configure());
    // One row per level. fill enters what is special to the level and the value; choosing the
    // setting and the level is common to the rows and done in the loop.
    struct Case {
        const char* level;
        const char* group;
        const char* setting;
        std::function<void(FrmSettingMaint&)> fill;
        const char* key;
        QByteArray stored;   // the scope and setting as written, up to the stamp
    };
    // The expected texts stop before or at the time stamp, which comes from the server. For the
    // device type the new setting 93 must follow the existing 92 inside the same scope, not open a
    // second scope for KVRWIN32.
    const QList<Case> cases = {
        {"Global", "Display", "Screen Columns", [](FrmSettingMaint& d) { d.tValue->setText(QStringLiteral(" 0100 ")); },
         "global--93", R"(<setting id="93" name="screen_cols" enabled="true" updated=")"},
        {"Device Type", "Display", "Screen Columns",
         [](FrmSettingMaint& d) {
             // The definition's device type comes first.
             EXPECT_EQ(d.cmbDeviceType->itemText(0), QStringLiteral("KVRWIN32"));
             d.tValue->setText(QStringLiteral("132"));
         },
         "device-KVRWIN32-93", R"(<scope level="device" value="KVRWIN32"><setting id="92" name="screen_rows" enabled="true" updated="20261205120000">25</setting><setting id="93")"},
        {"IP Range", "Display", "Screen Columns",
         [](FrmSettingMaint& d) {
             d.tLowRange->setText(QStringLiteral("10.3.0.1"));
             d.tHighRange->setText(QStringLiteral("10.3.0.09"));
             d.cmbDeviceType->setEditText(QStringLiteral("CK3"));
             d.tValue->setText(QStringLiteral("20"));
         },
         "iprange-10.3.0.1-10.3.0.9~CK3-93", R"(<scope level="iprange" devicetype="CK3" lowrange="10.3.0.1" highrange="10.3.0.9"><setting id="93")"},
        {"MAC Address", "Device", "Device Name",
         [](FrmSettingMaint& d) {
             // Device Name belongs to a single device, so the Global level must not be offered for
             // it.
             EXPECT_EQ(d.lbLevel->findText(QStringLiteral("Global")), -1);
             // Lower case and hyphens are accepted and stored plain: "00-a0-c9-44-55-66" becomes
             // 00A0C9445566. The blanks around the notes are dropped too.
             d.tMACAddress->setText(QStringLiteral("00-a0-c9-44-55-66"));
             d.tValue->setText(QStringLiteral("DOOR7"));
             d.txtNotes->setPlainText(QStringLiteral(" the door scanner "));
         },
         "mac-00A0C9445566-137", R"(<scope level="mac" value="00A0C9445566"><setting id="137" name="device_name" enabled="true" updated=")"},
    };
    // Number of files the server should have stored so far. It is raised before each read, which
    // therefore asks for the result of the latest command and not of an earlier one.
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        answer([&c](FrmSettingMaint& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Client Setting"));
            choose(d, QString::fromLatin1(c.group), QString::fromLatin1(c.setting));
            level(d, c.level);
            c.fill(d);
            d.okClick();
            EXPECT_FALSE(d.isVisible());
        });
        // The dialog runs inside this call, so the driver has finished when it returns and the
        // file can be checked.
        DeviceSettings_Add(QString());
        const QByteArray file = sim.readStored(kSettings, ++stored);
        // Exactly one upload for each add; a second save of the same change would fail here.
        ASSERT_EQ(puts(sim), stored);
        EXPECT_TRUE(file.contains(c.stored)) << file.constData();
        ASSERT_NE(row(QString::fromLatin1(c.key)), nullptr);
    }
    // Typed as " 0100 ": blanks and the leading zero are gone in the stored value.
    EXPECT_TRUE(sim.readFile(kSettings).contains(">100<"));
    EXPECT_TRUE(sim.readFile(kSettings).contains(">DOOR7<notes>the door scanner</notes></setting>"));
    // Every change asked the server for its time.
    EXPECT_EQ(sim.requests().filter(QStringLiteral("A8~15~")).size(), 4);

    // Edit: the MAC setting's value; its key stays, the old value is gone.
    select(QStringLiteral("mac-00A0C9445566-137"));
    // The dialog must open with the stored form of the address and value, not with what was typed
    // when the setting was added.
    answer([](FrmSettingMaint& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Update Client Setting"));
        EXPECT_EQ(d.tMACAddress->text(), QStringLiteral("00A0C9445566"));
        EXPECT_EQ(d.tValue->text(), QStringLiteral("DOOR7"));
        d.tValue->setText(QStringLiteral("DOOR8"));
        d.okClick();
    });
    DeviceSettings_Edit();
    // The fifth store, after four adds. DOOR7 must be gone, which shows that the edit replaced the
    // setting instead of adding a second one.
    QByteArray file = sim.readStored(kSettings, ++stored);
    EXPECT_TRUE(file.contains(">DOOR8<notes>the door scanner</notes>")) << file.constData();
    EXPECT_FALSE(file.contains("DOOR7"));
    EXPECT_EQ(row(QStringLiteral("mac-00A0C9445566-137"))->text(1), QStringLiteral("DOOR8"));

    // Delete asks with the row's name and shown value.
    select(QStringLiteral("global--21"));
    // The answer is queued before the command, because the question is asked while
    // DeviceSettings_Delete() runs.
    prompts().answers = {ui::Answer::Yes};
    DeviceSettings_Delete();
    // The sixth store: four adds, one edit and this delete.
    file = sim.readStored(kSettings, ++stored);
    ASSERT_EQ(messagesTitled(QStringLiteral("Delete Client Setting")).size(), 1);
    EXPECT_EQ(messagesTitled(QStringLiteral("Delete Client Setting")).first().text,
              QStringLiteral("Are you sure that you want to delete this 'Connection - Always Connect' setting that has a value of 'Yes'?"));
    // Looks for the id in the whole file, so the setting can't remain under another scope either.
    EXPECT_FALSE(file.contains(R"(id="21")"));
    EXPECT_EQ(row(QStringLiteral("global--21")), nullptr);
    // What was not touched is written as it was.
    EXPECT_TRUE(file.contains(R"(<setting id="555" name="future_option" enabled="true" updated="20261203100000">7</setting>)"));
}

TEST_F(ClientSettingsView, TheDialogRefusesWithFocusAndAnEditOfAnUnknownLevelIsRefused)
{
    QByteArray sample = sampleSettings();
    // Adds a scope of a level the administrator doesn't know, just before the closing tag, and
    // leaves the rest of the sample as it is.
    sample.replace("</settings>", R"(<scope level="site" value="North"><setting id="27" name="session_indicator" enabled="true" updated="20261201080000">1</setting></scope></settings>)");
    Sim sim({}, {{kSettings, sample}});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    ASSERT_TRUE(DeviceSettings_Configure());
    ASSERT_NE(row(QStringLiteral("site-North-27")), nullptr);
    // An unknown level is listed under its raw name instead of being dropped, so the user can
    // still see and delete it.
    EXPECT_EQ(row(QStringLiteral("site-North-27"))->text(2), QStringLiteral("site"));

    select(QStringLiteral("site-North-27"));
    // The refusal has to come before the dialog. This driver stays registered for the next edit
    // too, so both attempts are covered.
    answer([](FrmSettingMaint&) { ADD_FAILURE() << "the dialog opened"; });
    DeviceSettings_Edit();
    EXPECT_EQ(messagesTitled(QStringLiteral("Cannot Manage Unknown Setting")).size(), 1);
    // A setting whose definition the file lacks cannot be edited either.
    select(QStringLiteral("global--555"));
    DeviceSettings_Edit();
    const auto unknown = messagesTitled(QStringLiteral("Cannot Manage Unknown Setting"));
    // Messages add up over the test: one from the unknown level, one from the missing definition.
    ASSERT_EQ(unknown.size(), 2);
    EXPECT_TRUE(unknown.last().text.startsWith(
        QStringLiteral("This setting is not included in your Administrator Settings Defintions file.\r\n\r\n")));

    // The dialog stays open on a fault, with the focus on the field.
    answer([this](FrmSettingMaint& d) {
        // Shown for real, since the test looks at the dialog's visibility and its focus after a
        // fault.
        d.show();
        choose(d, QStringLiteral("Display"), QStringLiteral("Screen Columns"));
        level(d, "IP Range");
        // The low address lies above the high one, while the value 80 is valid, so the range is
        // the only fault.
        d.tLowRange->setText(QStringLiteral("10.0.0.9"));
        d.tHighRange->setText(QStringLiteral("10.0.0.1"));
        d.tValue->setText(QStringLiteral("80"));
        d.okClick();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.tLowRange);
        // Low and high are now both 10.0.0.1. A range of one address is accepted, so the next
        // complaint is about the value.
        d.tLowRange->setText(QStringLiteral("10.0.0.1"));
        // Begins with a digit but isn't a number: the whole text has to be valid, not just its
        // start.
        d.tValue->setText(QStringLiteral("5abc"));
        d.okClick();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.tValue);
        // Queued for the question that Cancel asks because fields were changed.
        prompts().answers = {ui::Answer::No};
        d.cancelClick();   // changes pending: No leaves without saving
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(d.Cancel);
    });
    DeviceSettings_Add(QString());
    EXPECT_EQ(messagesTitled(QStringLiteral("Invalid IP Range")).size(), 1);
    EXPECT_EQ(messagesTitled(QStringLiteral("Invalid Setting Value")).first().text,
              QStringLiteral("You must provide a valid setting value between 10 and 150."));
    // Neither the two refused edits nor the abandoned add may have sent the settings file.
    EXPECT_EQ(puts(sim), 0);

    // Deleting the unknown level's setting is allowed; the rest of the file stays.
    select(QStringLiteral("site-North-27"));
    // Deleting needs no definition and no dialog, so it works where editing was refused.
    prompts().answers = {ui::Answer::Yes};
    DeviceSettings_Delete();
    const QByteArray file = sim.readStored(kSettings, 1);
    // Not even the word may remain: once its only setting is deleted, the emptied scope goes too.
    EXPECT_FALSE(file.contains("site"));
    EXPECT_TRUE(file.contains(R"(<scope level="mac" value="00A0C9112233">)"));
}

TEST_F(ClientSettingsView, SearchChoosesTheSettingAndAMacAddFixesTheLevel)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    ASSERT_TRUE(DeviceSettings_Configure());
    // The search uses the hosts window under another title. Its driver is registered before the
    // setting dialog opens, because the search runs within that dialog's work.
    setHostsDialogDriver([](FrmHosts& h) {
        h.show();
        EXPECT_EQ(h.windowTitle(), QStringLiteral("Search Client Settings"));
        // Typed as "colour", while the setting is called "Color Support", so the single hit can't
        // come from its name alone.
        QTest::keyClicks(h.txtGroupName, QStringLiteral("colour"));
        QTest::keyClick(h.txtGroupName, Qt::Key_Return);
        // An assertion in a driver leaves only the driver. It stands here because the next lines
        // take row 0.
        ASSERT_EQ(h.lvHosts->rowCount(), 1);
        h.lvHosts->setCurrentRow(h.lvHosts->rowAt(0));
        h.rowDoubleClicked();
    });
    answer([](FrmSettingMaint& d) {
        // Once activated() has returned, the found setting is chosen in the full list with its
        // group, as if picked by hand.
        d.activated();
        EXPECT_TRUE(d.ckSorted->isChecked());
        EXPECT_EQ(d.lbGroup->currentText(), QStringLiteral("Display"));
        EXPECT_EQ(d.lbSetting[1]->currentText(), QStringLiteral("Color Support"));
        // The definition must exist before its id is read; the texts of the lists alone wouldn't
        // prove that the right one was loaded.
        ASSERT_TRUE(d.currentDef);
        EXPECT_EQ(d.currentDef->defID, 82);
        d.cmbValue->setCurrentIndex(d.cmbValue->findText(QStringLiteral("Off")));
        d.okClick();
    });
    // The argument decides how the dialog starts: empty for a plain add, this word for the search,
    // or a MAC address as further down.
    DeviceSettings_Add(QStringLiteral("SEARCHSETTINGS"));
    EXPECT_TRUE(sim.readStored(kSettings, 1).contains(R"(<setting id="82" name="color_support" enabled="true" updated=")"));
    // Remembered beyond the dialog's life, and the basis for the preselected group in the next
    // add.
    EXPECT_EQ(FrmSettingMaint::lastGroup, QStringLiteral("Display"));

    // An add for a MAC address: the level is fixed, the address given in any form is stored plain.
    answer([](FrmSettingMaint& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Client Setting for MAC Address"));
        EXPECT_FALSE(d.tMACAddress->isEnabled());
        // The last group comes back selected.
        EXPECT_EQ(d.lbGroup->currentText(), QStringLiteral("Display"));
        // No group is chosen here: the setting can be picked at once, because the remembered group
        // is selected already.
        d.lbSetting[1]->setCurrentIndex(d.lbSetting[1]->findText(QStringLiteral("Screen Rows")));
        d.settingClick(1);
        EXPECT_EQ(d.lbLevel->currentText(), QStringLiteral("MAC Address"));
        EXPECT_FALSE(d.lbLevel->isEnabled());
        d.tValue->setText(QStringLiteral("16"));
        d.okClick();
    });
    // Colons and lower case this time; the stored scope must still read 00A0C9778899.
    DeviceSettings_Add(QStringLiteral("00:a0:c9:77:88:99"));
    EXPECT_TRUE(sim.readStored(kSettings, 2).contains(R"(<scope level="mac" value="00A0C9778899"><setting id="92")"));
}

TEST_F(ClientSettingsView, FileSettingUploadsListsAndDeletesItsServerFile)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    ASSERT_TRUE(DeviceSettings_Configure());
    const QString local = tmp_.filePath(QStringLiteral("pick.cfg"));
    QByteArray data;
    // The lines are numbered, so a missing or swapped chunk changes the content: 700 lines of 9
    // digits and a line feed.
    for (int i = 0; i < 700; ++i)
        data += QByteArray::number(i).rightJustified(9, '0') + '\n';   // 7000 bytes: four chunks
    {
        // The enclosing block closes the file before the dialog reads it, so no bytes are left in
        // the buffer.
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QList<int> progress;
    // Captures the locals by reference, which works because DeviceSettings_Add() runs the dialog
    // before it returns.
    answer([&](FrmSettingMaint& d) {
        choose(d, QStringLiteral("Files"), QStringLiteral("Configuration File Transfer"));
        // isVisibleTo() tells whether the frame would show along with the dialog, so the dialog
        // itself needn't be shown.
        EXPECT_TRUE(d.frTransfer->isVisibleTo(&d));
        EXPECT_FALSE(d.frValue->isVisibleTo(&d));
        // The dialog is the context object, so the connection ends with it and can't write to
        // progress later.
        QObject::connect(d.pbTransfer, &QProgressBar::valueChanged, &d, [&](int v) {
            progress << v;
            EXPECT_FALSE(d.cmdOK->isEnabled());   // OK waits while the file goes
        });
        d.tImportFileName->setText(local);
        d.tServerFileName->setText(QStringLiteral("pick.cfg"));
        d.tDeviceFileName->setText(QStringLiteral("pick.dat"));
        // The upload runs inside this call: when it returns, the progress is complete and OK is
        // enabled again.
        d.okClick();
        EXPECT_TRUE(d.cmdOK->isEnabled());
    });
    DeviceSettings_Add(QString());
    EXPECT_EQ(sim.readFile(QStringLiteral("deploy/files/pick.cfg")), data);
    // The bar starts at 0 and moves by chunks of 2048 bytes; the last one brings the remaining
    // 7000 - 6144 = 856.
    EXPECT_EQ(progress, (QList<int>{0, 2048, 4096, 6144, 7000}));
    const QStringList requests = sim.requests().filter(QStringLiteral("A8~0B~S~"));
    ASSERT_EQ(requests.size(), 1);
    // The name field is 55 characters wide: "pick.cfg" takes 8 and is followed by 47 blanks.
    EXPECT_TRUE(requests.first().startsWith(QStringLiteral("A8~0B~S~pick.cfg") + QString(55 - 8, QLatin1Char(' ')) + QLatin1Char('~')))
        << requests.first().toStdString();
    // The second store, not the first: pick.cfg went up before settings.xml, so the settings never
    // name a file the server doesn't have yet.
    const QByteArray file = sim.readStored(kSettings, 2);
    EXPECT_TRUE(file.contains(R"(<setting id="999" name="config_file" enabled="true" updated=")")) << file.constData();
    EXPECT_TRUE(file.contains(">pick.cfg|pick.dat</setting>"));
    // Id 999 is also used by the sample's scanner.cfg setting, so the file names are part of the
    // key to keep the two apart.
    ASSERT_NE(row(QStringLiteral("global--999-pick.cfg|pick.dat")), nullptr);
    EXPECT_EQ(row(QStringLiteral("global--999-pick.cfg|pick.dat"))->text(1), QStringLiteral("From 'pick.cfg' to 'pick.dat'"));

    // A second file under the same server name, in another case, is refused before any upload.
    answer([&](FrmSettingMaint& d) {
        d.show();
        choose(d, QStringLiteral("Files"), QStringLiteral("Configuration File Transfer"));
        d.tImportFileName->setText(local);
        // Differs from the stored name only in case. Accepting it could let two settings share one
        // server file, and deleting either would take the file from both.
        d.tServerFileName->setText(QStringLiteral("PICK.cfg"));
        d.tDeviceFileName->setText(QStringLiteral("x"));
        d.okClick();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.tServerFileName);
        // Closes the dialog without Cancel, which would ask about the pending changes.
        d.hide();
    });
    DeviceSettings_Add(QString());
    EXPECT_EQ(messagesTitled(QStringLiteral("Invalid Server File Name")).size(), 1);
    // Still the one upload from before: the name is checked before any byte is sent.
    EXPECT_EQ(sim.requests().filter(QStringLiteral("A8~0B~S~")).size(), 1);

    // Delete: settings.xml is stored without it, then the server's file goes.
    select(QStringLiteral("global--999-pick.cfg|pick.dat"));
    prompts().answers = {ui::Answer::Yes};
    DeviceSettings_Delete();
    EXPECT_FALSE(sim.readStored(kSettings, 3).contains("pick.cfg"));
    // Waits, as the removal of the file follows the saved settings and may not be done when the
    // command returns.
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(sim.dataPath(QStringLiteral("deploy/files/pick.cfg"))); }));
    const QList<QStringList> removed = sim.journal(QStringLiteral("SETFILE"));
    ASSERT_EQ(removed.size(), 1);
    // mid(1) skips the first journal field, leaving the action and the file name.
    EXPECT_EQ(removed.first().mid(1), (QStringList{"removed", "pick.cfg"}));
    // The file of the other setting with id 999 must survive the delete.
    EXPECT_TRUE(QFile::exists(sim.dataPath(QStringLiteral("deploy/files/scanner.cfg"))));
}

TEST_F(ClientSettingsView, ACancelledCutOrRefusedUploadAddsNothingAndLeavesNoServerFile)
{
    struct Case {
        const char* name;
        QStringList args;
        bool cancel;
        bool removal;   // the server took some of the file: it is asked to remove it
    };
    // The removal flag follows from what the server had accepted: after a cancel or a cut it may
    // hold part of the file, while a refused file never got that far, so nothing needs removing.
    const QList<Case> cases = {
        {"cancel after the first chunk", {}, true, true},
        {"connection cut", {QStringLiteral("--cut-put"), QStringLiteral("half.cfg")}, false, true},
        {"file refused", {QStringLiteral("--refuse-put"), QStringLiteral("half.cfg")}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim(c.args);
        ASSERT_TRUE(sim.ok());
        logOn(sim.port());
        ASSERT_TRUE(DeviceSettings_Configure());
        const QString local = tmp_.filePath(QStringLiteral("half.cfg"));
        {
            QFile f(local);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // 9000 bytes make five chunks of at most 2048, so a cancel after the first leaves four
            // unsent.
            f.write(QByteArray(9000, 'h'));
        }
        int chunks = 0;
        answer([&](FrmSettingMaint& d) {
            choose(d, QStringLiteral("Files"), QStringLiteral("Configuration File Transfer"));
            QObject::connect(d.pbTransfer, &QProgressBar::valueChanged, &d, [&](int v) {
                // The report of 0 only sets the bar back; counting it would press Cancel before
                // any chunk had gone.
                if (v == 0)
                    return;
                ++chunks;
                if (c.cancel)
                    d.cancelClick();   // OK is disabled: Cancel stops the upload
            });
            d.tImportFileName->setText(local);
            d.tServerFileName->setText(QStringLiteral("half.cfg"));
            d.tDeviceFileName->setText(QStringLiteral("half.cfg"));
            // Returns only after the upload has ended, so Cancel can be checked right after it.
            // The click on Cancel, where there is one, happens inside this call.
            d.okClick();
            // Also set when the server broke the upload off, which makes the add end as if the
            // user had cancelled: no setting is added.
            EXPECT_TRUE(d.Cancel);
        });
        DeviceSettings_Add(QString());
        // One report and no more: the upload stops at the cancel and doesn't finish in the
        // background.
        if (c.cancel)
            EXPECT_EQ(chunks, 1);
        EXPECT_EQ(puts(sim), 0);
        // The "R" request asks the server to remove the file; it must be sent once or not at all.
        EXPECT_EQ(sim.requests().filter(QStringLiteral("A8~0B~R~half.cfg")).size(), c.removal ? 1 : 0);
        if (c.removal)
            EXPECT_TRUE(waitUntil([&] { return !sim.journal(QStringLiteral("SETFILE")).isEmpty(); }));
        else
            EXPECT_TRUE(prompts().calls.isEmpty());   // a refusal is no silence: nothing to report
        EXPECT_FALSE(QFile::exists(sim.dataPath(QStringLiteral("deploy/files/half.cfg"))));
        EXPECT_EQ(main.list.rowCount(), 10);
        // Prompts and loaded settings would carry over into the next round, which has a server of
        // its own and checks for an empty prompt list.
        prompts().calls.clear();
        clientSettings = colSettings();
    }
}

TEST_F(ClientSettingsView, NoSaveWithoutTheServersWholeFileOrItsTime)
{
    struct Case {
        const char* name;
        QStringList args;
        const char* title;      // the message that refuses
        const char* contains;
        bool loaded;
    };
    // loaded tells whether the list could be read at all. In the first case the fault hits the
    // fetch; in the other two the list is fine and only the save must fail.
    const QList<Case> cases = {
        {"fetch cut", {QStringLiteral("--cut-get"), QStringLiteral("settings.xml")}, "Add Client Setting", "was not read completely", false},
        {"no time", {QStringLiteral("--mute-time")}, "Add Client Setting", "did not report its date and time", true},
        {"upload refused", {QStringLiteral("--refuse-put"), QStringLiteral("settings.xml")}, "Save Settings File", "Unable to save settings to server.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim(c.args);
        ASSERT_TRUE(sim.ok());
        logOn(sim.port());
        EXPECT_EQ(DeviceSettings_Configure(), c.loaded);
        // Enters a setting that would be accepted, so a refusal can only come from the server's
        // fault.
        answer([](FrmSettingMaint& d) {
            choose(d, QStringLiteral("Display"), QStringLiteral("Screen Columns"));
            level(d, "Global");
            d.tValue->setText(QStringLiteral("90"));
            d.okClick();
        });
        // Drops what the failed fetch may have reported already, so that just the refusal of the
        // add is counted.
        prompts().calls.clear();
        DeviceSettings_Add(QString());
        const auto refusals = messagesTitled(QString::fromLatin1(c.title));
        ASSERT_EQ(refusals.size(), 1) << c.title;
        EXPECT_TRUE(refusals.first().text.contains(QString::fromLatin1(c.contains))) << refusals.first().text.toStdString();
        // Nothing reached the server; memory holds what the server has.
        EXPECT_FALSE(sim.readFile(kSettings).contains(R"(id="93" name="screen_cols" enabled="true" updated="2026)")
                     && sim.readFile(kSettings).contains(">90<"));
        // After a refused save the new setting must be out of memory as well, or the list would
        // show something the server never stored.
        EXPECT_FALSE(clientSettings.Exists(QStringLiteral("global--93")));
        if (c.loaded)
            EXPECT_EQ(main.list.rowCount(), 10);
        // Forgets the loaded settings, so the next round has to read them from its own server.
        DeviceSettings_Forget();
    }
}

TEST_F(ClientSettingsView, TypingInASettingListChoosesByPrefixAndShowAdvancedKeepsTheChoice)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    ASSERT_TRUE(DeviceSettings_Configure());
    answer([](FrmSettingMaint& d) {
        d.show();
        d.lbGroup->setCurrentIndex(d.lbGroup->findText(QStringLiteral("Display")));
        d.groupClick();
        // The basic list holds Color Support, Screen Columns and Screen Rows.
        QLineEdit* edit = d.lbSetting[0]->lineEdit();
        // Real key events, so the text goes through the list's own typing and not through a
        // handler called by the test.
        QTest::keyClicks(edit, QStringLiteral("sc"));
        EXPECT_EQ(d.lbSetting[0]->currentText(), QStringLiteral("Screen Columns"));
        // "sc" matches "Screen Columns" regardless of case. The completed rest is selected, so the
        // next key typed replaces it and extends the prefix.
        EXPECT_EQ(edit->selectedText(), QStringLiteral("reen Columns"));
        ASSERT_TRUE(d.currentDef);
        EXPECT_EQ(d.currentDef->defID, 93);
        QTest::keyClick(edit, Qt::Key_X);   // no entry begins "scx": nothing changes
        EXPECT_EQ(d.lbSetting[0]->currentText(), QStringLiteral("Screen Columns"));
        EXPECT_EQ(d.currentDef->defID, 93);
        // Checked, the full list keeps the basic choice.
        d.ckSorted->setChecked(true);
        d.sortedClick();
        // Both lists have their own selection; the choice made in list 0, the basic one, must be
        // carried over to list 1, the full one.
        EXPECT_EQ(d.lbSetting[1]->currentText(), QStringLiteral("Screen Columns"));
        // An advanced setting chosen, unchecking clears the choice and the description.
        d.lbSetting[1]->setCurrentIndex(d.lbSetting[1]->findText(QStringLiteral("Cursor Type")));
        d.settingClick(1);
        // Cursor Type isn't among the three basic entries, so the basic list has nothing to select
        // in its place.
        d.ckSorted->setChecked(false);
        d.sortedClick();
        // Index -1 is a combo box with no selection. A description left standing would describe a
        // setting that is no longer chosen.
        EXPECT_EQ(d.lbSetting[0]->currentIndex(), -1);
        EXPECT_TRUE(d.lblDescription->text().isEmpty());
        d.hide();
    });
    DeviceSettings_Add(QString());
    // Without this the test would pass even if the dialog had never opened.
    EXPECT_EQ(dialogsSeen, 1);
}

TEST_F(ClientSettingsView, SettingsReadFromAnotherServerAreNeverSaved)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    ASSERT_TRUE(DeviceSettings_Configure());
    // The same list, but another server is current now.
    Sim other;
    ASSERT_TRUE(other.ok());
    // Only the port changes: the server record is the same object, and the settings in memory
    // still come from the first server.
    currentServer->serverPort = QString::number(other.port());
    // An add must be refused before the user fills in anything.
    answer([](FrmSettingMaint&) { ADD_FAILURE() << "the dialog opened"; });
    DeviceSettings_Add(QString());
    const auto refusals = messagesTitled(QStringLiteral("Add Client Setting"));
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().text.contains(QStringLiteral("not this server's")));
    select(QStringLiteral("global--21"));
    // Delete asks its question first, so the answer Yes is needed to get as far as the refusal.
    prompts().answers = {ui::Answer::Yes};
    DeviceSettings_Delete();
    EXPECT_EQ(messagesTitled(QStringLiteral("Delete Client Setting")).size(), 2);   // the question, then the refusal
    // Checks both servers: saving to the new one would overwrite its settings with those of the
    // other.
    EXPECT_EQ(puts(sim) + puts(other), 0);
    // The refused delete leaves the setting in memory as well.
    EXPECT_TRUE(clientSettings.Exists(QStringLiteral("global--21")));
}

// A setting added in the administrator reaches a console client as a push: the client writes it
// into quorvant.ini, restarts, and the server does not push again to the same stamp.
TEST_F(ClientSettingsView, AnAddedSettingReachesAConsoleClientAsAPush)
{
    Sim sim({QStringLiteral("--push-settings")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    ASSERT_TRUE(DeviceSettings_Configure());
    answer([](FrmSettingMaint& d) {
        choose(d, QStringLiteral("Logging"), QStringLiteral("Statistics Period"));
        level(d, "IP Range");
        // A range of just the local address, from which the console client connects in this test.
        d.tLowRange->setText(QStringLiteral("127.0.0.1"));
        d.tHighRange->setText(QStringLiteral("127.0.0.1"));
        // Narrows the range to the client's device type; that is what lets it win over the plain
        // range of the sample checked at the end.
        d.cmbDeviceType->setEditText(QStringLiteral("KVRWIN32"));
        d.tValue->setText(QStringLiteral("1800"));
        d.okClick();
    });
    DeviceSettings_Add(QString());
    // The setting must be stored before the client starts, or its first connection could be
    // answered with the old settings.
    ASSERT_TRUE(sim.readStored(kSettings, 1).contains(">1800<"));

    KvrClient client;
    client.write_file("quorvant.ini", "[defaults]\nhost_ip=127.0.0.1\nhost_port=" + std::to_string(sim.port())
                                          + "\nclient_session_port=0\nclient_query_port=0\nclient_alternate_port=0\n"
                                            "connect_timeout=2\nsession_timeout=2\n");
    client.start({});
    ASSERT_TRUE(client.wait_screen("1. Connect to Host")) << client.screen();
    // Chooses "Connect to Host" in the main menu; the push comes with this connection.
    client.keys("1");
    // The push, the client's restart and its new connection, which the server finds current.
    ASSERT_TRUE(waitUntil([&] { return sim.journal(QStringLiteral("PUSH")).size() >= 2; }, 20000))
        << sim.journalBytes().right(3000).constData();
    const QList<QStringList> pushes = sim.journal(QStringLiteral("PUSH"));
    // Two entries in this order: the first connection gets the settings, the one after the restart
    // is found up to date. Two times "sent" would mean a client that restarts again and again.
    EXPECT_EQ(pushes.at(0).value(1), QStringLiteral("sent"));
    EXPECT_EQ(pushes.at(1).value(1), QStringLiteral("current"));
    // Read only after the second connection, when the client has written the file and started
    // again from it.
    const std::string ini = client.read_file("quorvant.ini");
    // A range narrowed to the device type beats the sample's plain range (127.0.0.1-127.0.0.254).
    EXPECT_NE(ini.find("stats_timeout=1800"), std::string::npos) << ini;
    // These two were in the sample before the add: the push carries the settings that apply to the
    // client, not just the new one.
    EXPECT_NE(ini.find("session_indicator=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("max_log_size=64"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("always_connect=1"), std::string::npos) << ini;   // disabled
    // The stamp stands in the sixth journal field behind six other characters, which mid(6) cuts
    // off. The client has to keep the same stamp, as it decides whether the server pushes again.
    EXPECT_NE(ini.find("config_updated=" + pushes.at(0).value(5).mid(6).toStdString()), std::string::npos) << ini;
    ASSERT_TRUE(client.wait_screen("QUORVANTIS SIMULATED HOST")) << client.screen();
    // Leaves the simulated host by its menu, so that the client ends by itself and its exit code
    // can be checked.
    client.keys("9\r");
    EXPECT_EQ(client.wait_exit(), 0);
}

// Add Client Setting opens centred while it holds only the setting lists, and grows as a setting is
// chosen (a file setting the most): grown, it still lies whole on the 1366 x 768 screen, with its
// notes and its progress bar.
TEST_F(ClientSettingsView, AddClientSettingStaysOnTheScreenAsItGrows)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    ASSERT_TRUE(DeviceSettings_Configure());
    // Filled in by the driver and checked after the command, when the dialog no longer exists.
    QRect opened, grown, notes, bar;
    answer([&](FrmSettingMaint& d) {
        d.show();
        // Lets the pending layout and window events run; before that the geometry could still be
        // the old one. The same is needed after the setting is chosen.
        QApplication::processEvents();
        opened = d.frameGeometry();
        choose(d, QStringLiteral("Files"), QStringLiteral("Configuration File Transfer"));
        QApplication::processEvents();
        grown = d.frameGeometry();
        // If one of these assertions leaves the driver early, the rectangles stay null, and
        // contains() below is false for a null rectangle.
        ASSERT_TRUE(d.frNotes->isVisible());
        ASSERT_TRUE(d.pbTransfer->isVisible());
        // The position inside the dialog is turned into screen coordinates, so it can be compared
        // with the screen's rectangle.
        notes = QRect(d.frNotes->mapToGlobal(QPoint(0, 0)), d.frNotes->size());
        bar = QRect(d.pbTransfer->mapToGlobal(QPoint(0, 0)), d.pbTransfer->size());
        // A picture of the screen with the window where it stands, when QV_SHOT_DIR names a folder.
        if (const QString dir = qEnvironmentVariable("QV_SHOT_DIR"); !dir.isEmpty()) {
            QImage screen(1366, 768, QImage::Format_RGB32);
            screen.fill(QColor(0x30, 0x50, 0x70));
            QPainter p(&screen);
            p.drawPixmap(d.geometry().topLeft(), d.grab());
            p.end();
            screen.save(dir + QStringLiteral("/add-client-setting-on-screen.png"));
        }
        // Choosing a setting counts as a change, so Cancel may ask; No leaves without saving.
        prompts().answers = {ui::Answer::No};
        d.cancelClick();
    });
    DeviceSettings_Add(QString());
    EXPECT_EQ(dialogsSeen, 1);
    const QRect screen(0, 0, 1366, 768);
    // Makes sure that the dialog really grew; otherwise the checks below would only prove that the
    // small window fits.
    EXPECT_GT(grown.height(), opened.height());
    // The frame geometry includes the title bar and borders, so these have to lie on the screen
    // too.
    EXPECT_TRUE(screen.contains(grown)) << grown.x() << "," << grown.y() << " " << grown.width() << "x" << grown.height();
    EXPECT_TRUE(screen.contains(notes)) << notes.y() << "+" << notes.height();
    EXPECT_TRUE(screen.contains(bar)) << bar.y() << "+" << bar.height();
    EXPECT_EQ(puts(sim), 0);
}
