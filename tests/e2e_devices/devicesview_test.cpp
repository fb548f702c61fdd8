// The Device Groups view and its commands against the stand-in server: what the list shows, that a
// save stores exactly the change (untouched groups byte for byte), copy and paste across a delete
// and a server change, and that a file not read completely is never written back.

#include "../e2e_logon/support.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/readstate.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listeditor.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/core/ui/modal.h"
#include "admin/devices/devicegroups.h"
#include "admin/devices/ui/devicegroupsview.h"
#include "admin/devices/ui/frmdevicemaint.h"
#include "admin/keyboards/ui/frmkeyboardselect.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"
#include "tests/support/viewwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

// The name the file goes by on the server: used to seed a Sim with other content and to read back
// what a save stored.
const QString kDevices = QStringLiteral("devices.xml");

using FakeMainWindow = qv::admin::test::ViewWindow;

// Returns the sample as raw bytes, so comparisons see spacing and attribute order too. If the file
// can't be opened the result is empty, devicesOf then finds no groups and the size checks fail.
QByteArray sampleFile()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/devices.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The device elements of a file, as stored, in order.
QList<QByteArray> devicesOf(const QByteArray& file)
{
    // The search text ends in a space, so an outer tag such as <devices> doesn't match. The 9 is
    // the length of "</device>", which puts the closing tag inside the slice; each device needs
    // that closing tag. The next search starts at end, so elements come out in file order without
    // overlapping.
    QList<QByteArray> out;
    qsizetype at = file.indexOf("<device ");
    while (at >= 0) {
        const qsizetype end = file.indexOf("</device>", at) + 9;
        out << file.mid(at, end - at);
        at = file.indexOf("<device ", end);
    }
    return out;
}

// Takes the text between the tags; 13 is the length of "<description>". Nothing is unescaped, so
// the result is the stored form. The device must have a description element.
QByteArray descriptionOf(const QByteArray& device)
{
    const qsizetype a = device.indexOf("<description>") + 13;
    return device.mid(a, device.indexOf("</description>") - a);
}

// Counts the recorded requests that have this prefix and name devices.xml. The count runs from the
// start of the given Sim, so a test with several saves expects 1, then 2, while a new Sim begins
// at 0 again.
int puts(const Sim& sim)
{
    int n = 0;
    for (const QString& r : sim.requests())
        n += r.startsWith(QLatin1String("A8~0B~P~")) && r.contains(QLatin1String("devices.xml")) ? 1 : 0;
    return n;
}

using Driver = std::function<void(FrmDeviceMaint&)>;

// Fixture for the view: logOn makes a server current, answer plays the user in the dialog, and
// select, rows and selected work on the list the commands fill. A driver must be in place before
// the command that opens the dialog, because the command runs the dialog itself.
class DevicesView : public qv::admin::test::LogOnFixture {
protected:
    // The copied group, the group list, the group to select and the read state are globals that
    // outlive a test. Without these resets the next test would start with them; one test, for
    // example, expects that no copy is held at its start.
    void TearDown() override
    {
        // The installed driver captures this fixture, so it has to go before the fixture does.
        setModalDriver(QStringLiteral("frmDeviceMaint"), {});
        copiedDeviceGroup.reset();
        deviceGroupToSelect.clear();
        deviceGroups.Clear();
        devicesReadState = DevicesReadState{};
        LogOnFixture::TearDown();
    }
    // Adds the server and sets the logged-on state directly, with no logon dialog. With allRights
    // false, the user type becomes U and the flag at index 29, counted from zero, becomes N while
    // the other 199 stay Y; that is enough to make the device dialog read-only.
    void logOn(quint16 port, int build, bool allRights = true)
    {
        addServer(port, build);
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = allRights ? QStringLiteral("A") : QStringLiteral("U");
        QString flags(200, QLatin1Char('Y'));
        if (!allRights)
            flags[29] = QLatin1Char('N');
        currentServer->serverUserFlags = flags;
    }
    // The dialog answered by act instead of a user; dialogsSeen counts its openings.
    void answer(Driver act)
    {
        // act is captured by value, since the caller's lambda is gone by the time the dialog
        // opens. The cast relies on the driver being registered under the name of this one dialog.
        // Counting comes first, so the first picture is numbered 1.
        setModalDriver(QStringLiteral("frmDeviceMaint"), [this, act](QDialog& d) {
            ++dialogsSeen;
            shot(d);
            act(static_cast<FrmDeviceMaint&>(d));
        });
    }
    // Saves pictures of the dialog and of the list when QV_SHOT_DIR names a folder (for looking at them).
    void shot(QDialog& d)
    {
        // Without the variable nothing is shown or resized, so an ordinary run is not affected by
        // the pictures.
        const QString dir = qEnvironmentVariable("QV_SHOT_DIR");
        if (dir.isEmpty())
            return;
        const QString name = dir + QStringLiteral("/frmDeviceMaint-%1").arg(dialogsSeen);
        // Showing the dialog and processing events lets its layout settle before the grab; it is
        // hidden again so that act finds it in the state it was opened in.
        d.show();
        QApplication::processEvents();
        d.grab().save(name + QStringLiteral(".png"));
        d.hide();
        main.list.resize(1000, 300);
        main.list.grab().save(name + QStringLiteral("-list.png"));
    }
    // Matches the first column exactly. If no row has the text the current row stays as it was, so
    // a misspelt name shows up only in the checks that follow; with duplicates the last match
    // wins.
    void select(const QString& text)
    {
        for (ui::ListRow* r : main.list.rows())
            if (r->text(0) == text)
                main.list.setCurrentRow(r);
    }
    // First-column texts in displayed order, which differs from the file's order once an edit has
    // moved a group. The const_cast only lets a const method read the list.
    QStringList rows() const
    {
        QStringList out;
        for (ui::ListRow* r : const_cast<ui::ListView&>(main.list).rows())
            out << r->text(0);
        return out;
    }
    // Empty when nothing is selected, so a comparison with a group's name then fails cleanly
    // instead of reading a row that isn't there.
    QString selected() const
    {
        const auto rows = const_cast<ui::ListView&>(main.list).selectedRows();
        return rows.isEmpty() ? QString() : rows.first()->text(0);
    }

    FakeMainWindow main;
    int dialogsSeen = 0;
};

} // namespace

TEST_F(DevicesView, ListThenAddAndEditStoreExactlyTheChange)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("209")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 209);
    const QByteArray sample = sampleFile();
    // Fills the list from the current server, so it has to come after logOn; the tests call it
    // again whenever the server or the saved column widths change.
    Devices_Configure(QString());
    EXPECT_EQ(main.caption, QStringLiteral("Manage Device Groups"));
    EXPECT_EQ(rows(), (QStringList{"Default Device Group", "Dock Doors", "Dock scanners", "Yard Printers", "Cold Store"}));
    EXPECT_EQ(main.list.columnText(10), QStringLiteral("Allow Multi"));
    // Rows are keyed by "DESC" plus the description. The assertion stops the test here because the
    // next line dereferences the row.
    ASSERT_NE(main.list.row(QStringLiteral("DESCYard Printers")), nullptr);
    // Sub-items start at column 1, so column n is sub-item n - 1: "Allow Multi" is column 10 and
    // its value here is the tenth entry, "False". The fourth entry is the server address, shown as
    // "(n/a)" although the file has one for this group, because advanced groups are off.
    EXPECT_EQ(main.list.row(QStringLiteral("DESCYard Printers"))->subItems(),
              (QStringList{"10.0.3.1", "10.0.3.200", "CK3", "(n/a)", "25", "YD", "30", "300", "True", "False", "Warehouse"}));
    // The file stores this host group as [DMONLY]; the list shows readable text in its place.
    EXPECT_EQ(main.list.row(QStringLiteral("DESCCold Store"))->subItems().last(), QStringLiteral("Device Management Only"));

    // Add: the new group is appended, everything before it unchanged.
    answer([](FrmDeviceMaint& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Add New Device Group"));
        EXPECT_EQ(d.lbHostGroup->currentText(), QStringLiteral("Default"));
        // isHidden is used because it reports an explicit hide even while the dialog itself is not
        // on screen; isVisible would be false for every field then.
        EXPECT_TRUE(d.tServerIP->isHidden());
        d.tDescription->setText(QStringLiteral("Gate"));
        d.tLowRange->setText(QStringLiteral("10.0.9.1"));
        d.tHighRange->setText(QStringLiteral("10.0.9.9"));
        d.okClick();
    });
    DeviceMaint_Add();
    QByteArray stored = sim.readStored(kDevices, 1);
    ASSERT_EQ(puts(sim), 1);
    QList<QByteArray> before = devicesOf(sample);
    QList<QByteArray> after = devicesOf(stored);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.mid(0, before.size()), before);
    EXPECT_EQ(descriptionOf(after.last()), "Gate");
    // Neither value was entered in the dialog, so both come from the defaults of a new group. In
    // the file the second one reads \M\J; the doubled backslashes are C++ escaping.
    EXPECT_TRUE(after.last().contains("<backlight_timer>30</backlight_timer>")) << after.last().constData();
    EXPECT_TRUE(after.last().contains("<crlf_id>\\M\\J</crlf_id>"));
    EXPECT_EQ(selected(), QStringLiteral("Gate"));

    // Edit the first group of the file: it moves to the end, the list keeps Low Range order.
    select(QStringLiteral("Dock Doors"));
    answer([](FrmDeviceMaint& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Update Device Group"));
        d.tKeyTimeout->setText(QStringLiteral("600"));
        d.okClick();
    });
    DeviceMaint_Update();
    stored = sim.readStored(kDevices, 2);
    ASSERT_EQ(puts(sim), 2);
    // From here each save is compared with the one before it, not with the sample, so "Gate"
    // counts as an untouched group.
    before = after;
    after = devicesOf(stored);
    ASSERT_EQ(after.size(), before.size());
    // The edited group was first and is now last, so the others move up one place: old positions 1
    // to n-1 must equal new positions 0 to n-2, byte for byte.
    EXPECT_EQ(after.mid(0, before.size() - 1), before.mid(1));
    EXPECT_EQ(descriptionOf(after.last()), "Dock Doors");
    EXPECT_TRUE(after.last().contains("<key_timeout>600</key_timeout>"));
    EXPECT_EQ(rows().mid(0, 3), (QStringList{"Default Device Group", "Dock Doors", "Dock scanners"}));
    EXPECT_EQ(selected(), QStringLiteral("Dock Doors"));

    // Edit Yard Printers with server-IP filters off: its filter is written back as read.
    select(QStringLiteral("Yard Printers"));
    answer([](FrmDeviceMaint& d) {
        EXPECT_EQ(d.lbHostGroup->currentText(), QStringLiteral("Warehouse"));
        d.tBacklight->setText(QStringLiteral("20"));
        d.okClick();
    });
    DeviceMaint_Update();
    stored = sim.readStored(kDevices, 3);
    after = devicesOf(stored);
    EXPECT_EQ(descriptionOf(after.last()), "Yard Printers");
    // The address was neither shown in the list nor offered in the dialog, so it can only have
    // survived by being carried over from the group as read.
    EXPECT_TRUE(after.last().contains(R"(server_ip="192.168.5.5")")) << after.last().constData();
    EXPECT_TRUE(after.last().contains("<backlight_timer>20</backlight_timer>"));
    EXPECT_TRUE(prompts().calls.isEmpty());
}

TEST_F(DevicesView, AHostGroupNoLongerListedIsShownAndKept)
{
    QByteArray file = sampleFile();
    // Gives Yard Printers a host group the server doesn't list. The check on the combo box text
    // also proves that this replacement took place.
    file.replace("<host_group>Warehouse</host_group>", "<host_group>Gone Away</host_group>");
    Sim sim({QStringLiteral("--build"), QStringLiteral("209")}, {{kDevices, file}});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 209);
    Devices_Configure(QString());
    select(QStringLiteral("Yard Printers"));
    answer([](FrmDeviceMaint& d) {
        EXPECT_EQ(d.lbHostGroup->currentText(), QStringLiteral("Gone Away"));
        d.tBacklight->setText(QStringLiteral("20"));
        d.okClick();
    });
    DeviceMaint_Update();
    // An edited group is written last, so last() is the one to look at. Only the backlight was
    // changed; the unknown host group must not be swapped for a listed one just because the dialog
    // was saved.
    const QList<QByteArray> after = devicesOf(sim.readStored(kDevices, 1));
    EXPECT_TRUE(after.last().contains("<host_group>Gone Away</host_group>")) << after.last().constData();
}

TEST_F(DevicesView, CopyPastesAfterDeletingTheSourceAndOnAnotherServer)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("209")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 209);
    Devices_Configure(QString());
    EXPECT_FALSE(DeviceMaint_HasCopy());
    select(QStringLiteral("Cold Store"));
    DeviceMaint_Copy();
    EXPECT_TRUE(DeviceMaint_HasCopy());

    // Delete needs no check but the confirmation.
    answer([](FrmDeviceMaint& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Delete Device Group"));
        // The delete dialog only asks for confirmation, so even its sub-list buttons, such as this
        // one, are off.
        EXPECT_FALSE(d.cBarcodes->isEnabled());
        d.okClick();
    });
    DeviceMaint_Delete();
    QByteArray stored = sim.readStored(kDevices, 1);
    EXPECT_FALSE(stored.contains("<description>Cold Store</description>"));
    // With its row gone the selection falls back to the default group.
    EXPECT_EQ(selected(), QStringLiteral("Default Device Group"));

    // The default group is refused before any dialog.
    select(QStringLiteral("Default Device Group"));
    // Reset so that the zero below speaks of this command alone; the delete driver is still
    // installed and would count an opening.
    dialogsSeen = 0;
    DeviceMaint_Delete();
    EXPECT_EQ(dialogsSeen, 0);
    // Exactly one box in the whole test so far, which also shows that the allowed delete raised
    // none.
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Delete Not Allowed"));

    answer([](FrmDeviceMaint& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Paste Device Group"));
        EXPECT_TRUE(d.tDescription->text().isEmpty());
        // A paste counts as changed from the start. OK without a change acts as Cancel, so
        // otherwise a paste accepted as it stands would store nothing. The description is blank
        // because the new group needs its own.
        EXPECT_TRUE(d.ChangesMade);
        d.tDescription->setText(QStringLiteral("Cold Store 2"));
        d.okClick();
    });
    DeviceMaint_Paste();
    stored = sim.readStored(kDevices, 2);
    // The source was deleted from the file one save earlier, so these values can only come from
    // the held copy.
    const QByteArray pasted = devicesOf(stored).last();
    EXPECT_EQ(descriptionOf(pasted), "Cold Store 2");
    EXPECT_TRUE(pasted.contains("<host_group>[DMONLY]</host_group>")) << pasted.constData();
    EXPECT_TRUE(pasted.contains("<device_name_prefix>COLD</device_name_prefix><device_name_octets>0</device_name_octets>"));

    // Another server: the copy is still held and pastes there.
    Sim other({QStringLiteral("--build"), QStringLiteral("145")});
    ASSERT_TRUE(other.ok());
    // Makes the second server current. The copy is a global that belongs to no server, so it
    // survives the switch; the stored-file number starts again at 1 because it is counted per Sim.
    logOn(other.port(), 145);
    Devices_Configure(QString());
    answer([](FrmDeviceMaint& d) {
        // Its own fixed address: that server still holds the original Cold Store.
        d.tDescription->setText(QStringLiteral("Cold Store 3"));
        d.tLowRange->setText(QStringLiteral("10.0.8.1"));
        d.tHighRange->setText(QStringLiteral("10.0.8.1"));
        d.okClick();
    });
    DeviceMaint_Paste();
    EXPECT_EQ(descriptionOf(devicesOf(other.readStored(kDevices, 1)).last()), "Cold Store 3");
}

TEST_F(DevicesView, AFileNotReadCompletelyIsNeverWritten)
{
    // Two ways to end up with groups that can't be relied on: the settings file is cut, or the
    // groups file itself is. Both must block writing, since saving would replace the server's
    // complete file with a partial one.
    const struct {
        const char* what;
        QStringList args;
    } rows[] = {
        // kvradmin.xml first: once fetched, an unchanged copy is not downloaded again.
        {"kvradmin.xml cut", {"--build", "209", "--cut-get", "kvradmin.xml"}},
        {"devices.xml cut", {"--build", "209", "--cut-get", "devices.xml"}},
    };
    for (const auto& r : rows) {
        Sim sim(r.args);
        ASSERT_TRUE(sim.ok()) << r.what;
        logOn(sim.port(), 209);
        prompts().calls.clear();
        dialogsSeen = 0;
        // Answers OK on purpose: if a dialog did open, it would be counted, and a save it led to
        // would show up in puts.
        answer([](FrmDeviceMaint& d) { d.okClick(); });
        Devices_Configure(QString());
        // Whatever the groups in memory, add and paste are refused before their dialog.
        copiedDeviceGroup = std::make_shared<clsDevice>(Devices_DefaultGroup());
        // Reading a cut file may raise boxes of its own, so the checks count from here: one more
        // box for the add and one for the paste.
        const int boxesBefore = int(prompts().calls.size());
        DeviceMaint_Add();
        DeviceMaint_Paste();
        EXPECT_EQ(dialogsSeen, 0) << r.what;
        ASSERT_EQ(prompts().calls.size(), boxesBefore + 2) << r.what;
        EXPECT_EQ(prompts().calls[boxesBefore].title, QStringLiteral("Add New Device Group")) << r.what;
        // The text names devices.xml in both rows, even when it was kvradmin.xml that was cut.
        EXPECT_TRUE(prompts().calls[boxesBefore].text.startsWith(QStringLiteral("The file 'devices.xml' was not read completely: "))) << r.what;
        EXPECT_EQ(prompts().calls[boxesBefore + 1].title, QStringLiteral("Paste Device Group")) << r.what;
        EXPECT_EQ(puts(sim), 0) << r.what;
    }
}

TEST_F(DevicesView, ARefusedUploadKeepsTheChangeAndTheNextSaveWritesItOnce)
{
    // The server turns down the first upload of devices.xml and accepts the next one.
    Sim sim({QStringLiteral("--build"), QStringLiteral("209"), QStringLiteral("--refuse-put"), QStringLiteral("devices.xml:1")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 209);
    Devices_Configure(QString());
    // Adds a group whose low and high address are the same, a range of one, so the two groups of
    // this test don't overlap.
    auto add = [this](const char* name, const char* low) {
        answer([name, low](FrmDeviceMaint& d) {
            d.tDescription->setText(QString::fromLatin1(name));
            d.tLowRange->setText(QString::fromLatin1(low));
            d.tHighRange->setText(QString::fromLatin1(low));
            d.okClick();
        });
        DeviceMaint_Add();
    };
    add("Gate", "10.0.9.1");
    ASSERT_FALSE(prompts().callsOf(QStringLiteral("message")).isEmpty());
    EXPECT_EQ(prompts().callsOf(QStringLiteral("message")).last().title, QStringLiteral("Save Devices File"));
    // The group stays in the list although the server doesn't have it yet; the next save depends
    // on it still being in memory.
    EXPECT_TRUE(rows().contains(QStringLiteral("Gate")));
    add("Gate 2", "10.0.9.2");
    // The refused upload stored nothing, so the second add produces stored file number 1.
    const QByteArray stored = sim.readStored(kDevices, 1);
    // Exactly one of each: zero would mean the refused change was lost, two that it was added
    // again on the retry.
    EXPECT_EQ(stored.count("<description>Gate</description>"), 1);
    EXPECT_EQ(stored.count("<description>Gate 2</description>"), 1);
}

TEST_F(DevicesView, WithoutTheEditRightTheDialogOnlyShows)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("209")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 209, false);
    Devices_Configure(QString());
    select(QStringLiteral("Dock Doors"));
    answer([](FrmDeviceMaint& d) {
        // The fields are off but the programs button stays on, so a user without the right can
        // still open that list to look at it.
        EXPECT_FALSE(d.lbHostGroup->isEnabled());
        EXPECT_FALSE(d.tDescription->isEnabled());
        EXPECT_TRUE(d.cPrograms->isEnabled());
        d.okClick();   // no change: acts as Cancel
        EXPECT_TRUE(d.Cancel);
    });
    DeviceMaint_Update();
    // Also proves that the checks inside the driver ran; had the dialog never opened, they would
    // have been skipped without a failure.
    EXPECT_EQ(dialogsSeen, 1);
    EXPECT_EQ(puts(sim), 0);
    EXPECT_TRUE(prompts().callsOf(QStringLiteral("message")).isEmpty());
}

// Each build the groups file changed at: the list shows what that build has, and an edit stores
// exactly the change (the other groups byte for byte).
TEST_F(DevicesView, EachBuildListsAndStoresItsOwnForm)
{
    QFile variant(QStringLiteral(QV_SOURCE_DIR "/simserver/sample-variants/kvradmin-advanced.xml"));
    ASSERT_TRUE(variant.open(QIODevice::ReadOnly));
    const QByteArray advanced = variant.readAll();
    // The builds sit on both sides of each change: the connection limit appears between 144 and
    // 145, the server address at 209. The address also needs the advanced settings file, since 209
    // with the sample settings shows "(n/a)" in the first test.
    const struct {
        int build;
        bool advanced;
        const char* serverIP;   // the Server IP cell of Yard Printers
        const char* maxConns;
    } rows[] = {
        {140, false, "(n/a)", "(n/a)"},
        {144, false, "(n/a)", "(n/a)"},
        {145, false, "(n/a)", "25"},
        {208, false, "(n/a)", "25"},
        {209, true, "192.168.5.5", "25"},
    };
    const QList<QByteArray> sample = devicesOf(sampleFile());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.build);
        // Left empty, the server uses its own sample files; only the advanced row replaces
        // kvradmin.xml.
        QList<std::pair<QString, QByteArray>> files;
        if (r.advanced)
            files.append({QStringLiteral("kvradmin.xml"), advanced});
        Sim sim({QStringLiteral("--build"), QString::number(r.build)}, files);
        ASSERT_TRUE(sim.ok());
        logOn(sim.port(), r.build);
        Devices_Configure(QString());
        const ui::ListRow* yard = main.list.row(QStringLiteral("DESCYard Printers"));
        ASSERT_NE(yard, nullptr);
        // value() returns an empty string when the index is out of range, so a missing column
        // gives a failed comparison and not a crash.
        EXPECT_EQ(yard->subItems().value(3), QString::fromLatin1(r.serverIP));
        EXPECT_EQ(yard->subItems().value(4), QString::fromLatin1(r.maxConns));

        select(QStringLiteral("Dock scanners"));
        answer([&r](FrmDeviceMaint& d) {
            EXPECT_EQ(d.tServerIP->isHidden(), !r.advanced);
            d.tKeyTimeout->setText(QStringLiteral("600"));
            d.okClick();
        });
        DeviceMaint_Update();
        ASSERT_EQ(puts(sim), 1);
        const QList<QByteArray> after = devicesOf(sim.readStored(kDevices, 1));
        ASSERT_EQ(after.size(), sample.size());
        QList<QByteArray> untouched = sample;
        // Dock scanners is second in the file. takeAt removes it and returns it, leaving in
        // untouched exactly the groups that must be stored unchanged and in their old order.
        const QByteArray edited = untouched.takeAt(1);
        // Joined into one string so that a mismatch prints as readable text and not as a list of
        // byte arrays.
        EXPECT_EQ(after.mid(0, after.size() - 1).join('\n').toStdString(), untouched.join('\n').toStdString());
        EXPECT_EQ(descriptionOf(after.last()), "Dock scanners");
        // The expected element is the sample's own with a few replacements, so any other
        // difference in what the save wrote makes the comparison fail.
        QByteArray expected = edited;
        expected.replace("<key_timeout>120</key_timeout>", "<key_timeout>600</key_timeout>");
        // The dialog keeps the alarm character trimmed: a blank one is written empty (read as a blank).
        expected.replace("hideid=\"false\"> </vtalarm>", "hideid=\"false\"/>");
        // With advanced groups every group names its server address, blank for any.
        if (r.advanced)
            expected.replace("device_type=\"\">", "device_type=\"\" server_ip=\"\">");
        EXPECT_EQ(after.last().toStdString(), expected.toStdString());
        EXPECT_TRUE(prompts().callsOf(QStringLiteral("message")).isEmpty());
        // Each row starts a new server, so what was noted about reads from the previous one is
        // dropped before the next.
        ServerFile_ForgetReads();
    }
}

// A pasted group keeps a server address: the one typed in the dialog while advanced groups are on,
// the copied group's own while they are off (the dialog does not show it then, as in an edit).
TEST_F(DevicesView, APastedGroupKeepsItsServerAddress)
{
    QFile variant(QStringLiteral(QV_SOURCE_DIR "/simserver/sample-variants/kvradmin-advanced.xml"));
    ASSERT_TRUE(variant.open(QIODevice::ReadOnly));
    const QByteArray advanced = variant.readAll();
    const struct {
        bool advanced;
        const char* typed;   // into the server address box, when shown
        const char* stored;
    } rows[] = {{false, "", R"(server_ip="192.168.5.5")"}, {true, "10.4.4.4", R"(server_ip="10.4.4.4")"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.advanced);
        QList<std::pair<QString, QByteArray>> files;
        if (r.advanced)
            files.append({QStringLiteral("kvradmin.xml"), advanced});
        Sim sim({QStringLiteral("--build"), QStringLiteral("209")}, files);
        ASSERT_TRUE(sim.ok());
        logOn(sim.port(), 209);
        Devices_Configure(QString());
        select(QStringLiteral("Yard Printers"));
        DeviceMaint_Copy();
        answer([&r](FrmDeviceMaint& d) {
            EXPECT_EQ(d.tServerIP->isHidden(), !r.advanced);
            if (r.advanced) {
                EXPECT_EQ(d.tServerIP->text(), QStringLiteral("192.168.5.5"));
                d.tServerIP->setText(QString::fromLatin1(r.typed));
            }
            d.tDescription->setText(QStringLiteral("Yard Printers 2"));
            d.tLowRange->setText(QStringLiteral("10.0.7.1"));
            d.tHighRange->setText(QStringLiteral("10.0.7.9"));
            d.okClick();
        });
        DeviceMaint_Paste();
        ASSERT_EQ(puts(sim), 1);
        const QList<QByteArray> after = devicesOf(sim.readStored(kDevices, 1));
        ASSERT_FALSE(after.isEmpty());
        EXPECT_EQ(descriptionOf(after.last()), "Yard Printers 2");
        EXPECT_TRUE(after.last().contains(r.stored)) << after.last().constData();
        EXPECT_TRUE(after.last().contains(R"(lowrange="10.0.7.1")")) << after.last().constData();
        // The copied group itself is untouched.
        const auto yard = std::find_if(after.cbegin(), after.cend(),
                                       [](const QByteArray& d) { return descriptionOf(d) == "Yard Printers"; });
        ASSERT_NE(yard, after.cend());
        EXPECT_TRUE(yard->contains(R"(server_ip="192.168.5.5")"));
        EXPECT_TRUE(prompts().callsOf(QStringLiteral("message")).isEmpty());
        // Dropped so that the next row can paste only what it has copied itself.
        copiedDeviceGroup.reset();
        ServerFile_ForgetReads();
    }
}

// Opened on a 1366 x 768 screen, the list's default column widths show every header whole.
TEST_F(DevicesView, DefaultColumnWidthsShowEveryHeader)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("209")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 209);
    Devices_Configure(QString());
    // The row text plus the eleven sub-items checked in the first test.
    ASSERT_EQ(main.list.columnCount(), 12);
    // Measured with the header's own font, so the check holds whatever font the platform picks.
    const QFontMetrics fm(main.list.header()->font());
    for (int c = 0; c < main.list.columnCount(); ++c) {
        const QString header = main.list.columnText(c);
        EXPECT_GE(main.list.columnWidth(c), fm.horizontalAdvance(header)) << qPrintable(header);
    }
    // "Backlight Timer" and "Keyboard Timeout" are wider than the 1000 twips they start from.
    EXPECT_GT(main.list.columnWidthTwips(7), 1000);
    EXPECT_GT(main.list.columnWidthTwips(8), 1000);
    if (const QString dir = qEnvironmentVariable("QV_SHOT_DIR"); !dir.isEmpty()) {
        main.list.resize(1340, 300);
        QApplication::processEvents();
        main.list.grab().save(dir + QStringLiteral("/devices-list.png"));
    }
    // A width the user left is used as it stands.
    main.list.setColumnWidthTwips(8, 700);
    Listview_SaveColumnWidths(&main.list, QStringLiteral("lvDevices"));
    Devices_Configure(QString());
    // Widths are kept in whole pixels, and at 96 dpi a pixel is 15 twips: 700 twips is 46.67
    // pixels, so 46 or 47 pixels read back as 690 or 705, both within the tolerance.
    EXPECT_NEAR(main.list.columnWidthTwips(8), 700, 15);
}

// The add dialog of an alternate keyboard offers both its choices sorted, whatever order the
// keyboard definitions and the server's keyboards.xml give.
TEST_F(DevicesView, AlternateKeyboardChoicesAreSorted)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("209")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 209);
    // Puts the keyboard definitions into the test's program folder before any dialog asks for
    // them; the device types checked below come from there.
    QFile::copy(QStringLiteral(QV_SOURCE_DIR "/data/kbdefsv2_admin.xml"), tmp_.path() + QStringLiteral("/program/kbdefsv2_admin.xml"));
    Devices_Configure(QString());
    select(QStringLiteral("Yard Printers"));
    QStringList maps, types;
    QString caption;
    // Three dialogs are nested here: the device dialog opens the list editor, whose Add opens this
    // one. Each has its own driver, all installed before the command starts. This innermost one
    // only records the choices and cancels.
    setKeyboardSelectDriver([&](FrmKeyboardSelect& k) {
        caption = k.windowTitle();
        for (int i = 0; i < k.cmbKeyboard->count(); ++i)
            maps << k.cmbKeyboard->itemText(i);
        for (int i = 0; i < k.cmbManufacturer->count(); ++i)
            types << k.cmbManufacturer->itemText(i);
        k.cmdCancel_Click();
    });
    setListEditorDriver([&](FrmNAT& nat) {
        nat.popAdd->trigger();
        // The add dialog may open after trigger() has returned, so the editor stays open until the
        // choices have been recorded.
        EXPECT_TRUE(waitUntil([&] { return !maps.isEmpty(); }));
        nat.exit();
    });
    answer([](FrmDeviceMaint& d) {
        // Returns once the list editor has been closed by its driver; the device dialog is then
        // cancelled, so nothing is saved.
        d.cKeyboards->click();
        d.cancelClick();
    });
    DeviceMaint_Update();
    // These two drivers hold references to local variables of this test and are not among those
    // TearDown clears, so they are removed here.
    setKeyboardSelectDriver({});
    setListEditorDriver({});
    EXPECT_EQ(caption, QStringLiteral("Add an Alternate Keyboard Map"));
    // The sample keyboards.xml lists OST40 5250, PJ100 VT, GATE1 3270 and OST40 Zarn.
    EXPECT_EQ(maps, (QStringList{"GATE1 - 3270", "OST40 - 5250", "OST40 - Zarn", "PJ100 - VT"}));
    // Enough entries for the order to mean something; an empty or single-entry list would pass as
    // sorted.
    ASSERT_GT(types.size(), 3);
    // The custom entry needs no special place: '*' sorts before digits and letters, so the sorted
    // list below has it first too.
    EXPECT_EQ(types.first(), QStringLiteral("** Enter a Custom Device Type **"));
    QStringList sorted = types;
    // Case is ignored, so names that differ only in case count as equal. A stable sort leaves
    // those in the order the dialog gave, and the comparison doesn't fail over them.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(types, sorted);
    EXPECT_EQ(puts(sim), 0);
}
