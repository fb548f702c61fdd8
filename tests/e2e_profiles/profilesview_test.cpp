// The profile views, the editor and its entry dialogs against the stand-in server: a profile of
// each kind added, edited (moves included), printed and deleted, the file compared with one
// written by hand; a refused upload keeps the editor open; a cut fetch lists nothing and saves
// nothing.

#include "../e2e_logon/support.h"
#include "pdfread.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/modal.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/profiles/profiles.h"
#include "admin/profiles/ui/frmprofileentries.h"
#include "admin/profiles/ui/frmprofilesettings.h"
#include "admin/profiles/ui/profilesview.h"
#include "platform/print/printroad.h"
#include "platform/ui/listview.h"
#include "tests/support/viewwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>

#include <functional>

using namespace qv::admin;
namespace ui = qv::ui;
namespace print = qv::print;

namespace {

// The comment, the owner and note attributes and the empty ids are there to show that saving
// carries them through. "Old" has a symbology the editor does not offer, and "Keys" belongs to the
// other view, so it must never show among the marrowset rows. The expected files below depend on
// this text to the character.
const QByteArray kStored = R"(<?xml version="1.0" encoding="UTF-8"?>
<profiles>
  <!-- kept -->
  <profile name="Dock" type="marrowset" symbology="Code 128" delimiter="!" linespacing="300" owner="ops">
    <setting id="1" name="host_ip" caption="Server Address">10.0.0.5</setting>
    <setting id="" name="host_port" caption="Server Port" note="x">3006</setting>
    <setting id="1000" name="[restart]" caption="Restart"/>
  </profile>
  <profile name="Old" type="marrowset" symbology="Interleaved 2 of 5" delimiter="!" linespacing="300"/>
  <profile name="Keys" type="marrowcall" symbology="Code 128" delimiter="#" linespacing="0">
    <setting id="" name="[enter]" caption="Enter"/>
  </profile>
</profiles>
)";

// Runs the real views and dialogs without a user. Each test starts a Sim holding a profiles.xml,
// logs on to its port, registers a driver for each dialog that will open, and then calls the menu
// function that opens it. Drivers must be registered before that call, since the dialog is worked
// from inside it. Results are read from the list, the recorded messages and the file held by the
// Sim.
class ProfilesView : public qv::admin::test::LogOnFixture {
protected:
    void SetUp() override
    {
        // Comes first, because programFolder() is used right after it.
        LogOnFixture::SetUp();
        QFile::copy(QStringLiteral(QV_BIN_DIR "/settingdefs.xml"), programFolder() + QStringLiteral("/settingdefs.xml"));
        // The table is global and TearDown leaves it filled, so it is loaded only when empty.
        if (code3270.isEmpty())
            code3270_Load();
    }
    // Drivers hold references to locals of a test body that has ended by now, so they are emptied
    // before the base class tears down. The profile lists and the last chosen group are globals
    // that would otherwise carry over into the next test.
    void TearDown() override
    {
        for (const char* name : {"frmProfileSettings", "frmProfileConfigMaint", "frmProfileCommandMaint"})
            setModalDriver(QString::fromLatin1(name), {});
        print::setPrintDriver({});
        profileList = colProfiles();
        profileEntries = colProSettings();
        FrmProfileConfigMaint::lastGroup.clear();
        LogOnFixture::TearDown();
    }
    // Sets the outcome of a logon directly on the server object: authenticated, administration
    // available, type "A" and 200 flags all "Y". addServer goes first because the lines after it
    // write through currentServer. Each Sim has its own port, so this is called once for each Sim.
    void logOn(quint16 port)
    {
        addServer(port, 210);
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
        currentServer->serverUserFlags = QString(200, QLatin1Char('Y'));
    }
    // Wraps a driver so that it receives the dialog as its own class. The cast is unchecked: D
    // must be the class that is opened under this name. Registering a name again replaces its
    // earlier driver, which the tests use to give one dialog a new script for each step.
    template <typename D>
    void on(const char* name, std::function<void(D&)> act)
    {
        setModalDriver(QString::fromLatin1(name), [act](QDialog& d) { act(static_cast<D&>(d)); });
    }
    void select(const QString& name)
    {
        ui::ListRow* r = main.list.row(QStringLiteral("NAME") + name);
        // A fatal assertion leaves only this helper. The test is marked failed, but its body goes
        // on with whatever row was current before.
        ASSERT_NE(r, nullptr) << name.toStdString();
        main.list.setCurrentRow(r);
    }
    // The first column of each row in list order, which makes comparisons cover sorting as well as
    // content.
    QStringList rows() const
    {
        QStringList out;
        for (ui::ListRow* r : main.list.rows())
            out << r->text(0);
        return out;
    }

    // Built anew for every test, because the framework creates a fixture object for each one.
    qv::admin::test::ViewWindow main;
};

} // namespace

// Walks one file through add, edit, print, add in the other view and delete. The steps build on
// each other, and the closing comparison covers all of them together.
TEST_F(ProfilesView, EachKindAddedEditedPrintedAndDeleted)
{
    Sim sim({}, {{QStringLiteral("profiles.xml"), kStored}});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());

    Marrowset_Configure(QStringLiteral("marrowset"));
    EXPECT_EQ(main.caption, QStringLiteral("Manage Marrowset Profiles"));
    EXPECT_EQ(main.list.columnCountTotal(), 3);
    // "Keys" is left out, being of the other type.
    EXPECT_EQ(rows(), (QStringList{"Dock", "Old"}));

    // Add a configure profile: a setting chosen by group and name, a post-configuration command.
    on<FrmProfileConfigMaint>("frmProfileConfigMaint", [](FrmProfileConfigMaint& d) {
        d.ckSorted->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand. The order below
        // matters too: the group is chosen before a setting is looked up by its text.
        d.sortedClick();
        d.lbGroup->setCurrentIndex(d.lbGroup->findText(QStringLiteral("Connection")));
        d.groupClick();
        d.lbSetting[1]->setCurrentIndex(d.lbSetting[1]->findText(QStringLiteral("Server Port")));
        d.settingClick(1);
        d.tValue->setText(QStringLiteral("3007"));
        d.okClick();
    });
    // This dialog and the one above open from within the editor, through runCommand, so their
    // drivers are in place before the editor's own runs.
    on<FrmProfileCommandMaint>("frmProfileCommandMaint", [](FrmProfileCommandMaint& d) {
        d.cmbCommand->setCurrentIndex(0);   // Restart Client
        d.tCaption->setText(QStringLiteral("Restart"));
        d.okClick();
    });
    bool saved = false;
    on<FrmProfileSettings>("frmProfileSettings", [&](FrmProfileSettings& e) {
        // Shown first, so that being invisible after saveClick proves that the save closed it. A
        // dialog that was never shown would pass that check for nothing.
        e.show();
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Add Marrowset Profile"));
        EXPECT_EQ(e.lbSymbology->currentText(), QStringLiteral("Code 128"));
        e.txtProfileName->setText(QStringLiteral("Gate"));
        e.lbSymbology->setCurrentIndex(e.lbSymbology->findText(QStringLiteral("QR Code")));
        e.runCommand(QStringLiteral("AddPostConfigCommand"));
        e.runCommand(QStringLiteral("Add"));   // lands before the post-configuration command
        // If this fails, only the driver is left and saved stays false, so the check after the
        // call fails as well.
        ASSERT_EQ(e.lvSettings->rowCount(), 2);
        EXPECT_EQ(e.lvSettings->rowAt(0)->text(0), QStringLiteral("host_port"));
        EXPECT_EQ(e.lvSettings->rowAt(1)->subItems().value(0), QStringLiteral("Post-Config"));
        e.saveClick();
        saved = !e.isVisible();
    });
    Marrowset_Profile_Add();
    EXPECT_TRUE(saved);
    EXPECT_EQ(rows(), (QStringList{"Dock", "Gate", "Old"}));

    // Edit Dock: its second entry moved up, printed to PDF before it is saved.
    const QString pdf = tmp_.filePath(QStringLiteral("dock.pdf"));
    // Paints into a PDF file instead of sending the pages to a printer, which lets the barcodes be
    // read back further down.
    print::setPrintDriver([&](QPrinter& printer, const print::Paint& paint, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        paint(&printer);
        return true;
    });
    on<FrmProfileSettings>("frmProfileSettings", [&](FrmProfileSettings& e) {
        e.show();
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Edit Marrowset Profile"));
        // Row 1 is host_port, between host_ip and the restart command. The menu state follows the
        // current row, so it is refreshed after the selection and before the checks.
        e.lvSettings->setCurrentRow(e.lvSettings->rowAt(1));
        e.enableEntryMenu();
        EXPECT_TRUE(e.popMoveUp->isEnabled());
        EXPECT_FALSE(e.popMoveDown->isEnabled());   // the post-configuration command stays last
        e.moveUp();
        // Printed between the move and the save, so the PDF shows the entries as they stand in the
        // editor and not as they are stored.
        e.printClick(false);
        e.saveClick();
        saved = !e.isVisible();
    });
    select(QStringLiteral("Dock"));
    // Still true from the add above; reset so that it can only come from this edit.
    saved = false;
    Marrowset_Profile_Edit();
    EXPECT_TRUE(saved);
    EXPECT_EQ(main.list.currentRow()->text(0), QStringLiteral("Dock"));   // selected again
    QString error;
    const auto read = qv::admin::test::ReadPdfBarcodes(pdf, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QList<QByteArray> texts;
    for (const auto& r : read)
        texts << r.bytes;
    EXPECT_EQ(texts, (QList<QByteArray>{"!Chost_port=3006!", "!D1=10.0.0.5!", "!M[restart]!"}));

    // A command profile added in the other view; the stored one deleted.
    Marrowset_Configure(QStringLiteral("marrowcall"));
    EXPECT_EQ(rows(), QStringList{"Keys"});
    on<FrmProfileCommandMaint>("frmProfileCommandMaint", [](FrmProfileCommandMaint& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Command Setting"));
        // findText gives -1 for a text that is not in the list, so this command must not be
        // offered.
        EXPECT_EQ(d.cmbCommand->findText(QStringLiteral("[null]")), -1);
        d.cmbCommand->setCurrentIndex(d.cmbCommand->findText(QStringLiteral("[reboot]")));
        // Run by hand after the index is set; the caption checked next comes from the chosen
        // command and not from typing.
        d.commandChosen();
        EXPECT_EQ(d.tCaption->text(), QStringLiteral("Reboot Device"));
        d.okClick();
    });
    on<FrmProfileSettings>("frmProfileSettings", [&](FrmProfileSettings& e) {
        e.show();
        e.txtProfileName->setText(QStringLiteral("Gate Keys"));
        e.runCommand(QStringLiteral("Add"));
        e.saveClick();
    });
    Marrowset_Profile_Add();
    EXPECT_EQ(rows(), (QStringList{"Gate Keys", "Keys"}));
    select(QStringLiteral("Keys"));
    Marrowset_Profile_Delete();   // Yes
    // Only the row of this view is gone. The comparison below shows that the marrowset profiles
    // outlive the delete.
    EXPECT_EQ(rows(), QStringList{"Gate Keys"});
    EXPECT_EQ(messagesTitled(QStringLiteral("Delete Marrowcall Profile")).size(), 1);

    // A saved profile goes to the end, which is why Dock, edited after Gate was added, now follows
    // it. Dock keeps its owner and note attributes and the empty id of host_port, while the same
    // setting picked from the dialog for Gate gets id 2. Gate Keys has "!" and 300 as a new
    // profile, not the "#" and 0 of the Keys profile listed beside it.
    EXPECT_EQ(QString::fromUtf8(sim.readFile(QStringLiteral("profiles.xml"))), QString::fromUtf8(R"(<?xml version="1.0" encoding="UTF-8"?>
<profiles>
  <!-- kept -->
  <profile name="Old" type="marrowset" symbology="Interleaved 2 of 5" delimiter="!" linespacing="300"/>
  <profile name="Gate" type="marrowset" symbology="QR Code" delimiter="!" linespacing="300">
    <setting id="2" name="host_port" caption="Server Port">3007</setting>
    <setting id="1000" name="[restart]" caption="Restart"/>
  </profile>
  <profile name="Dock" type="marrowset" symbology="Code 128" delimiter="!" linespacing="300" owner="ops">
    <setting id="" name="host_port" caption="Server Port" note="x">3006</setting>
    <setting id="1" name="host_ip" caption="Server Address">10.0.0.5</setting>
    <setting id="1000" name="[restart]" caption="Restart"/>
  </profile>
  <profile name="Gate Keys" type="marrowcall" symbology="Code 128" delimiter="!" linespacing="300">
    <setting id="" name="[reboot]" caption="Reboot Device"/>
  </profile>
</profiles>
)"));
}

// Both saves happen inside one opening of the editor, so the second one works on the state that
// the refused one left behind.
TEST_F(ProfilesView, ARefusedUploadKeepsTheEditorOpenWithItsChanges)
{
    // Refuses the first put of this file and takes the next.
    Sim sim({QStringLiteral("--refuse-put"), QStringLiteral("profiles.xml:1")}, {{QStringLiteral("profiles.xml"), kStored}});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    Marrowset_Configure(QStringLiteral("marrowset"));
    select(QStringLiteral("Dock"));
    int attempts = 0;
    on<FrmProfileSettings>("frmProfileSettings", [&](FrmProfileSettings& e) {
        e.show();
        e.txtProfileName->setText(QStringLiteral("Dock Renamed"));
        // Set by hand, so the save does not depend on setText raising it.
        e.ChangesMade = true;
        e.saveClick();
        ++attempts;
        // Fatal, because the second save makes no sense on a closed editor. Leaving here keeps
        // attempts at 1, and the count after the call then fails too.
        ASSERT_TRUE(e.isVisible());   // refused: still open, the name still typed
        EXPECT_EQ(e.txtProfileName->text(), QStringLiteral("Dock Renamed"));
        EXPECT_TRUE(e.ChangesMade);
        // Read between the two saves, while the Sim must still hold the old file.
        EXPECT_FALSE(sim.readFile(QStringLiteral("profiles.xml")).contains("Dock Renamed"));
        e.saveClick();   // the second put is taken
        ++attempts;
        EXPECT_FALSE(e.isVisible());
    });
    Marrowset_Profile_Edit();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(messagesTitled(QStringLiteral("Save Profiles File")).size(), 2);   // the refusal and what it means
    const QByteArray stored = sim.readFile(QStringLiteral("profiles.xml"));
    EXPECT_EQ(stored.count("name=\"Dock Renamed\""), 1);
    // The closing quote is part of the search, so "Dock Renamed" does not match and only a
    // leftover of the old element would.
    EXPECT_FALSE(stored.contains("name=\"Dock\""));   // replaced once, not twice
    EXPECT_EQ(rows(), (QStringList{"Dock Renamed", "Old"}));
}

// Two ways to end up without a usable list: a good file whose transfer breaks off, and a complete
// transfer of a file with the wrong root. Both must leave the stored file as it was, since writing
// back a partial list would lose the profiles that were not read.
TEST_F(ProfilesView, ACutFetchOrAFileWithoutItsRootListsNothingAndSavesNothing)
{
    // Well-formed, and with a marrowset profile in it, so an empty list can only come from the
    // root being checked.
    const QByteArray noRoot = "<?xml version=\"1.0\"?>\n<settings><profile name=\"Dock\" type=\"marrowset\"/></settings>\n";
    const struct {
        QStringList args;
        QByteArray stored;
    } cases[] = {{{QStringLiteral("--cut-get"), QStringLiteral("profiles.xml")}, kStored}, {{}, noRoot}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        Sim sim(c.args, {{QStringLiteral("profiles.xml"), c.stored}});
        ASSERT_TRUE(sim.ok());
        logOn(sim.port());
        // Both cases share one fixture. Without this, a refusal recorded in the first round could
        // satisfy the check in the second.
        prompts().calls.clear();
        Marrowset_Configure(QStringLiteral("marrowset"));
        // The view still sets up its columns when there is nothing to list.
        EXPECT_EQ(main.list.columnCountTotal(), 3);
        EXPECT_EQ(main.list.rowCount(), 0);
        // The cut transfer marks the server as not responding; logged on again, an Add cannot
        // write the file back: refused with a message, the editor stays open.
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
        currentServer->serverUserFlags = QString(200, QLatin1Char('Y'));
        // Counts openings, so the checks inside the driver cannot be skipped unnoticed if the
        // editor does not open.
        int opened = 0;
        on<FrmProfileSettings>("frmProfileSettings", [&](FrmProfileSettings& e) {
            ++opened;
            e.show();
            e.txtProfileName->setText(QStringLiteral("New"));
            e.saveClick();
            EXPECT_TRUE(e.isVisible());
            // Cleared before leaving, so that the editor closes with no changes pending.
            e.ChangesMade = false;
            e.exitClick();
        });
        Marrowset_Profile_Add();
        EXPECT_EQ(opened, 1);
        // Compared byte for byte. In the first case the Sim holds the whole file although only
        // part of it arrived.
        EXPECT_EQ(sim.readFile(QStringLiteral("profiles.xml")), c.stored);
        const auto refusals = messagesTitled(QStringLiteral("Save Profiles File"));
        // Fatal, since the next line reads the first element.
        ASSERT_FALSE(refusals.isEmpty());
        EXPECT_TRUE(refusals[0].text.startsWith(QStringLiteral("The file 'profiles.xml' was not read completely")));
    }
}

// The profile "Old" is stored as "Interleaved 2 of 5", which is not in the editor's list. Saving
// it without a choice must write that text back instead of an empty or default one.
TEST_F(ProfilesView, AStoredSymbologyOutsideTheFiveIsKeptWhenNoneIsChosen)
{
    Sim sim({}, {{QStringLiteral("profiles.xml"), kStored}});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    Marrowset_Configure(QStringLiteral("marrowset"));
    select(QStringLiteral("Old"));
    on<FrmProfileSettings>("frmProfileSettings", [&](FrmProfileSettings& e) {
        e.show();
        EXPECT_EQ(e.lbSymbology->currentIndex(), -1);   // none of the five
        // Changes 300 to 0, so the line expected at the end proves that a save took place and was
        // not simply the stored text left alone.
        e.profileLineSpacing = 0;
        e.ChangesMade = true;
        e.printClick(false);   // needs a choice: refused
        e.saveClick();         // does not
        EXPECT_FALSE(e.isVisible());
    });
    Marrowset_Profile_Edit();
    // One message: the print was refused, and the save that followed raised none under this title.
    EXPECT_EQ(messagesTitled(QStringLiteral("Print Profile")).size(), 1);
    EXPECT_TRUE(sim.readFile(QStringLiteral("profiles.xml"))
                    .contains("<profile name=\"Old\" type=\"marrowset\" symbology=\"Interleaved 2 of 5\" delimiter=\"!\" linespacing=\"0\"/>"));
}

// Two profiles whose names differ only in case, one of each type. Looking one up without regard to
// case, or by the wrong type, could open or overwrite the other.
TEST_F(ProfilesView, PickAndPickTheEditorReadsAndSavesTheListedElement)
{
    const QByteArray stored = R"(<?xml version="1.0" encoding="UTF-8"?>
<profiles>
  <profile name="Pick" type="marrowset" symbology="Code 128" delimiter="!" linespacing="300">
    <!-- a comment in a profile -->
    <setting id="1" name="host_ip" caption="Pick entry">10.0.0.1</setting>
  </profile>
  <profile name="PICK" type="marrowcall" symbology="Code 128" delimiter="!" linespacing="300">
    <setting id="" name="[enter]" caption="PICK entry"/>
  </profile>
</profiles>
)";
    Sim sim({}, {{QStringLiteral("profiles.xml"), stored}});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    Marrowset_Configure(QStringLiteral("marrowset"));
    // The view filters by type, so PICK is not listed, though its name still counts when a new
    // name is checked.
    EXPECT_EQ(rows(), QStringList{"Pick"});
    select(QStringLiteral("Pick"));
    on<FrmProfileSettings>("frmProfileSettings", [&](FrmProfileSettings& e) {
        e.show();
        ASSERT_EQ(e.lvSettings->rowCount(), 1);   // its own entry, not PICK's; the comment is no entry
        EXPECT_EQ(e.lvSettings->rowAt(0)->subItems().value(1), QStringLiteral("Pick entry"));
        // Renaming to PICK is refused: the lower-case name is taken.
        e.txtProfileName->setText(QStringLiteral("PICK"));
        // Refused even though PICK belongs to the other view: a name must be unique across both
        // types. Going back to the profile's own stored name is then accepted.
        e.saveClick();
        EXPECT_TRUE(e.isVisible());
        e.txtProfileName->setText(QStringLiteral("Pick"));
        // A new spacing marks the element that this save writes.
        e.profileLineSpacing = 1440;
        e.saveClick();
    });
    Marrowset_Profile_Edit();
    // Exactly one, so the second save under the name Pick was not taken for a duplicate of itself.
    EXPECT_EQ(messagesTitled(QStringLiteral("Duplicate Profile Name")).size(), 1);
    const QByteArray now = sim.readFile(QStringLiteral("profiles.xml"));
    // The other profile's entry is unchanged, and the comment inside the edited profile is still
    // there.
    EXPECT_TRUE(now.contains("<setting id=\"\" name=\"[enter]\" caption=\"PICK entry\"/>"));
    EXPECT_TRUE(now.contains("<!-- a comment in a profile -->"));
    EXPECT_TRUE(now.contains("name=\"Pick\" type=\"marrowset\" symbology=\"Code 128\" delimiter=\"!\" linespacing=\"1440\""));
    // The space after the word keeps the root element "<profiles>" out of the count. Two means
    // that the edited profile was replaced, not added beside its old copy.
    EXPECT_EQ(now.count("<profile "), 2);
}
