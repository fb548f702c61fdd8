// The keyboard-map view's commands against the stand-in server: what each command puts, what a
// refused upload leaves behind (the local file as it was, the editor open with its changes), a
// second save while an upload runs, and comparison copies of protected values.

#include "../e2e_logon/support.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/keyboards/kbdefs.h"
#include "admin/keyboards/keymaps.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/keyboards/ui/frmkeyboardcreate.h"
#include "admin/keyboards/ui/frmkeyboardmaint.h"
#include "admin/keyboards/ui/frmkeyboardselect.h"
#include "admin/keyboards/ui/keyboardcommands.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ini/profile.h"
#include "platform/ui/listview.h"
#include "platform/xml/dom.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

using namespace qv::admin;
using qv::ui::Answer;
using qv::ui::Icon;

namespace {

const QString kKeyboards = QStringLiteral("keyboards.xml");

int puts(const Sim& sim)
{
    int n = 0;
    for (const QString& r : sim.requests())
        n += r.startsWith(QLatin1String("A8~0B~P~")) ? 1 : 0;
    return n;
}

// "rawdevice/host" of every map of a keyboards.xml, in file order.
QStringList maps(const QByteArray& file)
{
    qv::xml::Document doc;
    // A file that does not parse gives one telling entry, so a failed comparison shows the cause
    // instead of looking like a file without maps.
    if (!doc.loadXml(file))
        return {QStringLiteral("unreadable")};
    QStringList out;
    for (const qv::xml::Element& m : doc.documentElement().childElements())
        out << m.attribute(QStringLiteral("rawdevice")) + QLatin1Char('/') + m.attribute(QStringLiteral("host"));
    return out;
}

// "device=host" of the keys of one map, in file order.
QStringList keysOf(const QByteArray& file, const QString& rawDevice, const QString& host)
{
    qv::xml::Document doc;
    if (!doc.loadXml(file))
        return {QStringLiteral("unreadable")};
    // The first map with both attributes equal ends the search. The device type alone is not
    // enough: OST40 occurs with 5250 and with Zarn in the default file.
    for (const qv::xml::Element& m : doc.documentElement().childElements()) {
        if (m.attribute(QStringLiteral("rawdevice")) != rawDevice || m.attribute(QStringLiteral("host")) != host)
            continue;
        QStringList out;
        for (const qv::xml::Element& k : m.childElements())
            out << k.attribute(QStringLiteral("device")) + QLatin1Char('=') + k.attribute(QStringLiteral("host"));
        return out;
    }
    // No such map and a map without keys both give an empty list; a test that must tell them apart
    // looks at maps() as well.
    return {};
}

// Fixture for the view's commands. A test starts a Sim, calls open() to list its maps, marks rows
// with select() and runs a Keyboard_ command. The windows that command opens are handed to driver
// functions that act as the user, while message boxes and file dialogs draw on the queues in
// prompts().
class KeyboardView : public qv::admin::test::LogOnFixture {
protected:
    void SetUp() override
    {
        LogOnFixture::SetUp();
        // The definition files go into this test's own program folder, where adding and copying
        // maps can find their device types.
        for (const char* name : {"kbdefsv2_admin.xml", "kbdefs_ostrel.xml", "kbdefs_veldra.xml"})
            QFile::copy(QStringLiteral(QV_SOURCE_DIR "/data/") + QString::fromLatin1(name),
                        QDir(programFolder()).filePath(QString::fromLatin1(name)));
        code5250_Load();
        code3270_Load();
        codeVT_Load();
        codeZarn_Load();
        // The list model and the index flag are globals that outlive a test. Clearing them makes
        // each test read the maps and definitions afresh instead of working on those of the test
        // before.
        keyboardList = KeyboardListModel{};
        definitionIndexLoaded = false;
        // The view keeps its sort while the INI has none: each test starts from the name column.
        keyboardListView()->sortBy(0, Qt::AscendingOrder);
    }
    void TearDown() override
    {
        // The drivers are mostly lambdas that hold references to locals of a test body, so they
        // must not outlive it. The key window's driver is not reset here; a test that sets it
        // clears it itself with setKeyMaintDriver({}).
        setKeyboardMaintDriver({});
        setKeyboardSelectDriver({});
        setKeyboardCreateDriver({});
        LogOnFixture::TearDown();
    }
    // The server current, its administrator logged on with every right, the view open.
    void open(Sim& sim, int build = 210)
    {
        ASSERT_TRUE(sim.ok());
        addServer(sim.port(), build);
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
        // Empty device and emulation with false open the plain list; the add test passes a device,
        // an emulation and true to start from a session.
        KeyboardList_Configure(QString(), QString(), false);
    }
    qv::ui::ListView* list() { return keyboardListView(); }
    // Row keys are the raw device type and the emulation run together without a separator: OST40
    // with 5250 is "OST405250", GATE1 with 3270 is "GATE13270". An earlier selection is dropped
    // first, so a command sees just the rows named here.
    void select(const QStringList& keys)
    {
        list()->clearSelectedRows();
        for (const QString& k : keys) {
            qv::ui::ListRow* row = list()->row(k);
            ASSERT_TRUE(row) << k.toStdString();
            list()->setRowSelected(row, true);
        }
    }
    QByteArray local() const
    {
        // An unreadable file gives the same empty bytes as an empty one, so comparing two results
        // of local() proves something only when the first was not empty.
        QFile f(localCopy(kKeyboards));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(KeyboardView, ListsEveryMapInTheStoredSortAndStopsAtAMapWithoutHost)
{
    // Written before open(), since the stored sort is taken up when the view loads; SetUp has just
    // put the list on column 0. The value "1~1" is expected to give column 1 descending: PJ100,
    // then OST40 twice, then GATE1.
    qv::ini::writeString(iniPath(), QStringLiteral("KEYBOARDS"), QStringLiteral("sort_column"), QStringLiteral("1~1"));
    Sim sim;
    open(sim);
    QStringList types;
    for (qv::ui::ListRow* r : list()->rows())
        types << r->text(1) + QLatin1Char('/') + r->text(2);
    EXPECT_EQ(types, (QStringList{"PJ100/VT", "OST40/5250", "OST40/Zarn", "GATE1/3270"}));

    // The first map is complete and the second lacks its host attribute, so loading gets past one
    // good entry before it fails. One critical message must come of it.
    Sim broken({}, {{kKeyboards, "<keyboards><keyboard name=\"A\" rawdevice=\"A1\" host=\"VT\"/>"
                                 "<keyboard name=\"B\" rawdevice=\"B1\"/></keyboards>"}});
    open(broken);
    const auto shown = messagesTitled(QStringLiteral("KeyboardList_Load"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().icon, Icon::Critical);
}

TEST_F(KeyboardView, AddFromTheSelectionWindowPutsTheMapOnceAndOnlyOnce)
{
    Sim sim;
    open(sim);
    const int before = puts(sim);
    setKeyboardSelectDriver([](FrmKeyboardSelect& w) {
        w.cmbManufacturer->setCurrentIndex(w.cmbManufacturer->findText(QStringLiteral("Ostrel Devices")));
        w.cmbManufacturer_Click();
        // Typing goes character by character, as the box completes while the user types. The two
        // blanks belong to the entry's text; "OST72  (V" is enough to land on the VT entry, which
        // the next line checks before OK is pressed.
        for (const QChar c : QStringLiteral("OST72  (V"))
            w.typeCharacter(c);
        EXPECT_EQ(w.cmbKeyboard->currentText(), QStringLiteral("OST72  (VT)  Ostrel OST72 Vehicle Mount"));
        w.cmdOK_Click();
    });
    int shown = 0;
    setKeyboardMaintDriver([&shown](FrmKeyboardMaint& e) {
        ++shown;
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Add New Keyboard Map"));
        // An added map opens with changes pending although nobody has edited it, because it is
        // filled from the definition and not yet stored. A map made with Keyboard_Create opens
        // without.
        EXPECT_TRUE(e.ChangesMade);
        e.popSave_Click();
        EXPECT_FALSE(e.ChangesMade);
    });
    Keyboard_Add(QString(), QString());
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(puts(sim), before + 1);
    const QByteArray stored = sim.readStored(kKeyboards);
    // The new map goes to the end of the file, behind the ones already there.
    EXPECT_EQ(maps(stored).last(), QStringLiteral("OST72/VT"));
    // Keys of table mnemonics come in table order.
    Keyboard_SelectMnemonicTable(QStringLiteral("VT"));
    int lastRow = -1;
    // Walks the stored keys in file order and checks that table rows do not go backwards; equal
    // rows are fine, as two keys may send the same mnemonic. section() takes all that follows the
    // first '=', so a mnemonic with an '=' in it stays whole. Hosts not found in the table have no
    // place in this order and are passed over.
    for (const QString& k : keysOf(stored, QStringLiteral("OST72"), QStringLiteral("VT"))) {
        const int row = currentMnemonicTable.rowOfMnemonic(k.section(QLatin1Char('='), 1));
        if (row < 0)
            continue;
        EXPECT_GE(row, lastRow) << k.toStdString();
        lastRow = row;
    }
    // Still -1 if no stored key had a table mnemonic; without this check the loop would pass on an
    // empty map.
    EXPECT_GE(lastRow, 0);
    EXPECT_TRUE(list()->row(QStringLiteral("OST72VT")));

    // The same map again is refused, whatever name it would get.
    Keyboard_Add(QString(), QString());
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(messagesTitled(QStringLiteral("Keyboard Map Already Exists")).size(), 1);
    EXPECT_EQ(puts(sim), before + 1);

    // From a live session: a VT variant is stored as "VT".
    KeyboardList_Configure(QStringLiteral("MX12"), QStringLiteral("VT220"), true);
    EXPECT_EQ(shown, 2);
    // The 2 fits the second accepted put of this test: the first add, then this one, with the
    // refused duplicate in between putting nothing.
    EXPECT_TRUE(maps(sim.readStored(kKeyboards, 2)).contains(QStringLiteral("MX12/VT")));
}

TEST_F(KeyboardView, RefusedUploadsLeaveTheLocalFileAsItWasAndTheEditorOpen)
{
    // The first four puts of the file are refused. They are used up by the edit, the copy, the
    // delete and the first of the two updates at the end; the second update is the fifth put and
    // goes through.
    Sim sim({QStringLiteral("--refuse-put"), QStringLiteral("keyboards.xml:4")});
    open(sim);
    const QByteArray original = local();
    // Guards the comparisons with original below: two unreadable files would compare as equal.
    ASSERT_FALSE(original.isEmpty());

    // Edit: clear a key, save refused; the editor stays with its change; Exit without saving.
    select({QStringLiteral("OST405250")});
    // Taken in the order the boxes appear: OK for the report of the refused save, No for the
    // question about unsaved changes that Exit asks.
    prompts().answers << Answer::OK << Answer::No;
    bool stillChanged = false;
    setKeyboardMaintDriver([&](FrmKeyboardMaint& e) {
        // Remove works on the current row of the given side, so the row is made current first.
        // Side 0 is the left list, the only one in use outside a comparison; a row's key is
        // "CODE-" and the device code.
        e.lvKeys[0]->setCurrentRow(e.lvKeys[0]->row(QStringLiteral("CODE-000009")));
        e.KeyMaint_Remove(0);
        e.popSave_Click();
        // Kept in a local and checked after the command. It starts as false, so the test also
        // fails if the editor never opened.
        stillChanged = e.ChangesMade;
        EXPECT_EQ(local(), original);
        e.popExit_Click();
    });
    Keyboard_Update();
    EXPECT_TRUE(stillChanged);
    ASSERT_EQ(messagesTitled(QStringLiteral("Save Keyboard Map")).size(), 1);
    EXPECT_EQ(messagesTitled(QStringLiteral("Save Keyboard Map")).first().icon, Icon::Critical);

    // Copy and delete: refused, the list and the local file as they were.
    select({QStringLiteral("OST405250")});
    setKeyboardCreateDriver([](FrmKeyboardCreate& w) {
        w.txtDeviceType->setText(QStringLiteral("OST40B"));
        w.cmdOK_Click();
    });
    Keyboard_Copy();
    select({QStringLiteral("GATE13270"), QStringLiteral("PJ100VT")});
    prompts().answers << Answer::Yes;
    Keyboard_Delete();
    // One message for the refused copy and one for the refused delete. Both commands save the
    // whole file, under another title than the editor's save.
    EXPECT_EQ(messagesTitled(QStringLiteral("Save Keyboards File")).size(), 2);
    EXPECT_EQ(local(), original);
    EXPECT_TRUE(list()->row(QStringLiteral("GATE13270")));

    // Compare: a refused save of both sides.
    select({QStringLiteral("OST405250"), QStringLiteral("GATE13270")});
    Keyboard_Compare();   // other emulations
    ASSERT_EQ(messagesTitled(QStringLiteral("Compare Keyboard Maps")).size(), 1);
    EXPECT_EQ(messagesTitled(QStringLiteral("Compare Keyboard Maps")).first().text,
              QStringLiteral("You may only compare keyboard maps for the same type of emulation."));
    // Edit, copy and delete made three puts. The comparison ended at its message, before any
    // window or upload.
    EXPECT_EQ(puts(sim), 3);

    // The next save of another map carries no discarded edit.
    select({QStringLiteral("GATE13270")});
    QList<bool> changedAfterSave;
    setKeyboardMaintDriver([&changedAfterSave](FrmKeyboardMaint& e) {
        // Setting the flag by hand makes Save upload without an edit, so what gets stored is the
        // model as the earlier refused commands left it.
        e.ChangesMade = true;
        e.popSave_Click();
        changedAfterSave << e.ChangesMade;
    });
    // Leftover answers would go to the boxes of the next two updates, so the queue is emptied.
    prompts().answers.clear();
    Keyboard_Update();   // the fourth put is refused too
    Keyboard_Update();   // the fifth goes through
    EXPECT_EQ(changedAfterSave, (QList<bool>{true, false}));
    const QByteArray stored = sim.readStored(kKeyboards);
    // This key was cleared in the first editor, whose change was then discarded. Finding it in the
    // stored file shows that the discarded edit did not stay in the shared list; the four maps
    // show the same for the refused copy and delete.
    EXPECT_TRUE(keysOf(stored, QStringLiteral("OST40"), QStringLiteral("5250")).contains(QStringLiteral("000009=[tab]")));
    EXPECT_EQ(maps(stored).size(), 4);
}

TEST_F(KeyboardView, SecondSaveDuringASlowUploadIsNoSecondPut)
{
    // The server answers after 150 ms and the second save comes at 20 ms, well inside the first
    // upload. Bring the two numbers close together and the second save may arrive too late to test
    // anything.
    Sim sim({QStringLiteral("--delay-ms"), QStringLiteral("150")});
    open(sim);
    const int before = puts(sim);
    select({QStringLiteral("GATE13270")});
    setKeyboardMaintDriver([](FrmKeyboardMaint& e) {
        e.ChangesMade = true;
        // Set before the first save because that call runs the upload and handles events while it
        // waits, which is when the timer fires. With the window as context, the timer is dropped
        // if the window goes first.
        QTimer::singleShot(20, &e, [&e] { e.popSave_Click(); });
        e.popSave_Click();
    });
    Keyboard_Update();
    EXPECT_EQ(puts(sim), before + 1);
}

TEST_F(KeyboardView, ComparisonCopiesTheStoredProtectedValue)
{
    // The left map has 0800F2 with another mnemonic and no 0800F3 at all, so the two copies cover
    // both cases: replacing the mnemonic of an existing key and adding a whole key.
    const QByteArray file = "<keyboards>"
                            "<keyboard name=\"Left\" rawdevice=\"CUST1\" host=\"VT\">"
                            "<key device=\"00000D\" host=\"[enter]\" text=\"None-Enter\"/>"
                            "<key device=\"0800F2\" host=\"[pf2]\" text=\"Func-F2\"/></keyboard>"
                            "<keyboard name=\"Right\" rawdevice=\"CUST2\" host=\"VT\">"
                            "<key device=\"00000D\" host=\"[enter]\" text=\"None-Enter\"/>"
                            "<key device=\"0800F2\" host=\"[encrypt 7,0B5C7D21]\" text=\"Func-F2\"/>"
                            "<key device=\"0800F3\" host=\"[encrypt 8,5E2A]\" text=\"Func-F3\"/></keyboard>"
                            "</keyboards>";
    Sim sim({}, {{kKeyboards, file}});
    open(sim);
    select({QStringLiteral("CUST1VT"), QStringLiteral("CUST2VT")});
    prompts().answers << Answer::Yes;
    setKeyboardMaintDriver([](FrmKeyboardMaint& e) {
        // The popup is prepared for one row at a time and its captions follow that row, so this
        // has to come before trigger() and again for the next key. The caption reads "Copy
        // Mnemonic" where the left side has the key and "Copy Key" where it has not.
        ASSERT_TRUE(e.prepareComparePopup(1, e.lvKeys[1]->row(QStringLiteral("CODE-0800F2"))));
        EXPECT_EQ(e.popCopyLeft->text(), QStringLiteral("Copy Mnemonic to &Left"));
        e.popCopyLeft->trigger();
        ASSERT_TRUE(e.prepareComparePopup(1, e.lvKeys[1]->row(QStringLiteral("CODE-0800F3"))));
        EXPECT_EQ(e.popCopyLeft->text(), QStringLiteral("Copy Key to &Left"));
        e.popCopyLeft->trigger();
        // Shown masked on the left as on the right.
        EXPECT_EQ(e.lvKeys[0]->row(QStringLiteral("CODE-0800F2"))->text(3),
                  e.lvKeys[1]->row(QStringLiteral("CODE-0800F2"))->text(3));
        // Each side has its own flag. Copying to the left marks the left map alone, and the
        // question asked at Save names just the maps that are marked.
        EXPECT_FALSE(e.ChangesMadeRight);
        e.popSave_Click();
    });
    Keyboard_Compare();
    const auto asked = messagesTitled(QStringLiteral("Compare Keyboard Maps"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().text, QStringLiteral("Changes have been made to the left keyboard map:\r\n\r\nCUST1 (VT) "
                                                 "Left\r\n\r\nDo you wish to save these changes?"));
    const QStringList keys = keysOf(sim.readStored(kKeyboards), QStringLiteral("CUST1"), QStringLiteral("VT"));
    // The list shows a masked text, but the copy must carry the value as stored. Had it been taken
    // from the list's column, the mask would end up in the file.
    EXPECT_TRUE(keys.contains(QStringLiteral("0800F2=[encrypt 7,0B5C7D21]"))) << keys.join(' ').toStdString();
    EXPECT_TRUE(keys.contains(QStringLiteral("0800F3=[encrypt 8,5E2A]"))) << keys.join(' ').toStdString();
}

TEST_F(KeyboardView, CopyEditClearAndDeleteOfTwo)
{
    Sim sim;
    open(sim);
    // A custom map cannot be copied.
    select({QStringLiteral("GATE13270")});
    Keyboard_Copy();
    ASSERT_EQ(messagesTitled(QStringLiteral("Keyboard Definition Not Found")).size(), 1);

    // A definition-based map: the copy rests on the source's device type; a based-on one keeps its.
    setKeyboardCreateDriver([](FrmKeyboardCreate& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Copy a Keyboard"));
        EXPECT_FALSE(w.lbEmulation->isEnabled());
        w.txtDeviceType->setText(w.txtKeyboardName->text().startsWith(QLatin1String("Pallet")) ? QStringLiteral("PJ200")
                                                                                               : QStringLiteral("OST40B"));
        w.cmdOK_Click();
    });
    select({QStringLiteral("OST405250")});
    Keyboard_Copy();
    select({QStringLiteral("PJ100VT")});
    Keyboard_Copy();
    ASSERT_TRUE(list()->row(QStringLiteral("OST40B5250")));
    EXPECT_EQ(list()->row(QStringLiteral("OST40B5250"))->text(3), QStringLiteral("OST40"));
    // Column 3 holds the device type a map is based on. PJ100 is itself based on VX9, so its copy
    // names VX9 and not PJ100, whereas the copy of OST40 names OST40.
    EXPECT_EQ(list()->row(QStringLiteral("PJ200VT"))->text(3), QStringLiteral("VX9"));

    // Edit: Clear keeps a definition key's row (unmapped) and drops a hand key's.
    select({QStringLiteral("PJ100VT")});
    setKeyMaintDriver([](const KeyMaintSetup& s) {
        EXPECT_EQ(s.mode, KeyMaintMode::KeyAdd);
        KeyMaintResult r;
        r.cancel = false;
        // The blanks around the code are deliberate: the row must come out as "CODE-0000AA", so
        // the editor has to trim what was typed.
        r.fields.tapText = QStringLiteral(" 0000AA ");
        r.fields.modifier = QStringLiteral("None");
        r.fields.keyName = QStringLiteral("Aux");
        r.fields.mappingText = QStringLiteral("[tab]");
        return r;
    });
    setKeyboardMaintDriver([](FrmKeyboardMaint& e) {
        qv::ui::ListView* keys = e.lvKeys[0];
        e.KeyMaint_Add();
        ASSERT_TRUE(keys->row(QStringLiteral("CODE-0000AA")));
        keys->setCurrentRow(keys->row(QStringLiteral("CODE-0000AA")));
        e.KeyMaint_Remove(0);
        EXPECT_FALSE(keys->row(QStringLiteral("CODE-0000AA")));
        keys->setCurrentRow(keys->row(QStringLiteral("CODE-00000D")));
        e.KeyMaint_Remove(0);
        ASSERT_TRUE(keys->row(QStringLiteral("CODE-00000D")));
        // The row of a definition key stays, with an empty mapping in column 3, so that the user
        // can map it again.
        EXPECT_TRUE(keys->row(QStringLiteral("CODE-00000D"))->text(3).isEmpty());
        e.popSave_Click();
    });
    Keyboard_Update();
    setKeyMaintDriver({});
    // A key without mapping is not written. The 3 fits the third accepted put: two copies, then
    // this edit.
    EXPECT_TRUE(keysOf(sim.readStored(kKeyboards, 3), QStringLiteral("PJ100"), QStringLiteral("VT")).filter(
                    QStringLiteral("00000D")).isEmpty());

    // Delete of two: one put, both gone.
    const int before = puts(sim);
    select({QStringLiteral("OST40B5250"), QStringLiteral("PJ200VT")});
    prompts().answers << Answer::Yes;
    Keyboard_Delete();
    EXPECT_EQ(puts(sim), before + 1);
    const QStringList left = maps(sim.readStored(kKeyboards, 4));
    EXPECT_FALSE(left.contains(QStringLiteral("OST40B/5250")));
    EXPECT_FALSE(left.contains(QStringLiteral("PJ200/VT")));
    EXPECT_FALSE(list()->row(QStringLiteral("PJ200VT")));
}

TEST_F(KeyboardView, CreatedMapSavesOnRetryAndSurvivesExportDeleteImport)
{
    // One refusal, so the editor's first save fails and its second goes through.
    Sim sim({QStringLiteral("--refuse-put"), QStringLiteral("keyboards.xml:1")}, {});
    open(sim);
    // Create: a custom device type, one key added by hand; the first put is refused, the retry
    // from the same editor goes through.
    setKeyboardCreateDriver([](FrmKeyboardCreate& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Create a Keyboard"));
        w.txtKeyboardName->setText(QStringLiteral("Dock"));
        w.txtDeviceType->setText(QStringLiteral("DOCK7"));
        w.lbEmulation->setCurrentIndex(w.lbEmulation->findText(QStringLiteral("VT")));
        w.cmdOK_Click();
    });
    setKeyMaintDriver([](const KeyMaintSetup&) {
        KeyMaintResult r;
        r.cancel = false;
        r.fields.tapText = QStringLiteral("00001B");
        r.fields.modifier = QStringLiteral("None");
        r.fields.keyName = QStringLiteral("Esc");
        r.fields.mappingText = QStringLiteral("[hex 1B]");
        return r;
    });
    const QByteArray original = local();
    QList<bool> saved;
    setKeyboardMaintDriver([&](FrmKeyboardMaint& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Create New Keyboard Map"));
        // A created map starts empty and has nothing to save until a key is added.
        EXPECT_FALSE(e.ChangesMade);
        e.KeyMaint_Add();
        e.popSave_Click();
        // Notes after each save whether the editor regards itself as saved; the expected pair is
        // false for the refused put and true for the retry. The key added before the first try
        // must still be there for the second.
        saved << !e.ChangesMade;
        // Checked between the two saves, while the refusal is the last thing that happened; after
        // the retry the local file rightly differs.
        EXPECT_EQ(local(), original);
        e.popSave_Click();
        saved << !e.ChangesMade;
    });
    Keyboard_Create();
    setKeyMaintDriver({});
    EXPECT_EQ(saved, (QList<bool>{false, true}));
    EXPECT_EQ(keysOf(sim.readStored(kKeyboards), QStringLiteral("DOCK7"), QStringLiteral("VT")),
              QStringList{QStringLiteral("00001B=[hex 1B]")});
    ASSERT_TRUE(list()->row(QStringLiteral("DOCK7VT")));

    // Export it, delete it, import it again: the same keys come back.
    const QString exported = QDir(tmp_.path()).filePath(QStringLiteral("dock.xml"));
    select({QStringLiteral("DOCK7VT")});
    setKeyboardMaintDriver([&exported, this](FrmKeyboardMaint& e) {
        // The path has to be in the queue before Export asks for it. Leaving with Exit stores
        // nothing, so the next put is the delete.
        prompts().paths << exported;
        e.popExport_Click();
        e.popExit_Click();
    });
    Keyboard_Update();
    ASSERT_TRUE(QFile::exists(exported));
    select({QStringLiteral("DOCK7VT")});
    prompts().answers << Answer::Yes;
    Keyboard_Delete();
    // The map must be gone from the server before the import, or the last check would find the old
    // keys and prove nothing.
    EXPECT_FALSE(maps(sim.readStored(kKeyboards, 2)).contains(QStringLiteral("DOCK7/VT")));
    prompts().paths << exported;
    prompts().answers << Answer::Yes;
    Keyboard_Import();
    EXPECT_EQ(keysOf(sim.readStored(kKeyboards, 3), QStringLiteral("DOCK7"), QStringLiteral("VT")),
              QStringList{QStringLiteral("00001B=[hex 1B]")});
}

TEST_F(KeyboardView, RefusedImportAndComparisonSaveKeepTheLocalFile)
{
    Sim sim({QStringLiteral("--refuse-put"), QStringLiteral("keyboards.xml")});
    open(sim);
    const QByteArray original = local();
    const QString path = QDir(tmp_.path()).filePath(QStringLiteral("map.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An import file has a single keyboard element as its root, not a list of them as in
    // keyboards.xml.
    f.write("<keyboard name=\"Dock\" rawdevice=\"DOCK7\" host=\"VT\"><key device=\"00000D\" host=\"[enter]\" "
            "text=\"None-Enter\"/></keyboard>");
    f.close();
    prompts().paths << path;
    prompts().answers << Answer::Yes;
    Keyboard_Import();
    // Two boxes share this title: the question answered with Yes and the report of the refused
    // put, which comes last.
    ASSERT_EQ(messagesTitled(QStringLiteral("Import Keyboard Map")).size(), 2);
    EXPECT_EQ(messagesTitled(QStringLiteral("Import Keyboard Map")).last().icon, Icon::Critical);
    EXPECT_EQ(local(), original);
    // The list follows the stored file, so a map whose upload was refused must not show up in it.
    EXPECT_FALSE(list()->row(QStringLiteral("DOCK7VT")));

    // Two VT maps compared, the right one changed: only it is named, and the refused put leaves
    // the local file as it was.
    Sim vt({QStringLiteral("--refuse-put"), QStringLiteral("keyboards.xml")},
           {{kKeyboards, "<keyboards><keyboard name=\"A\" rawdevice=\"CUST1\" host=\"VT\">"
                         "<key device=\"00000D\" host=\"[enter]\" text=\"None-Enter\"/></keyboard>"
                         "<keyboard name=\"B\" rawdevice=\"CUST2\" host=\"VT\">"
                         "<key device=\"00000D\" host=\"[tab]\" text=\"None-Enter\"/></keyboard></keyboards>"}});
    open(vt);
    // Read again after open(), because the second server brings its own file and the earlier
    // original no longer applies.
    const QByteArray before = local();
    select({QStringLiteral("CUST1VT"), QStringLiteral("CUST2VT")});
    prompts().calls.clear();
    prompts().answers << Answer::Yes;
    // Hides the fixture's open() from here on, so open(vt) has to stay above this line.
    bool open = false;
    setKeyboardMaintDriver([&open](FrmKeyboardMaint& e) {
        ASSERT_TRUE(e.prepareComparePopup(0, e.lvKeys[0]->row(QStringLiteral("CODE-00000D"))));
        // Puts the left side's [enter] in place of the right side's [tab]; the right map alone
        // changes.
        e.popCopyRight->trigger();
        EXPECT_TRUE(e.ChangesMadeRight);
        EXPECT_FALSE(e.ChangesMade);
        e.popSave_Click();
        // Read after the refused save: the flag must still be set, so that the change can be saved
        // later.
        open = e.ChangesMadeRight;
    });
    Keyboard_Compare();
    EXPECT_TRUE(open);
    const auto shown = messagesTitled(QStringLiteral("Compare Keyboard Maps"));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.first().text, QStringLiteral("Changes have been made to the right keyboard map:\r\n\r\nCUST2 (VT) "
                                                 "B\r\n\r\nDo you wish to save these changes?"));
    EXPECT_EQ(shown.last().icon, Icon::Critical);
    EXPECT_EQ(local(), before);
}
