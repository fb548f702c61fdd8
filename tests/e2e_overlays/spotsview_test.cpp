// The Tap Spot Collections view, the collection editor and the spot dialog against the stand-in
// server: what is listed and shown at builds 148 to 151, what a save stores (every other
// collection byte for byte), copy, paste, export and import with its rename loop, the reserved
// collections, refused uploads and cut fetches, and an administrator with the view right alone.

#include "../e2e_logon/support.h"

#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/ui/modal.h"
#include "admin/designer/ui/frmscreendesigner.h"
#include "admin/designer/ui/spotspreview.h"
#include "admin/keyboards/ui/frmkeymaint.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "admin/overlays/tapspots.h"
#include "admin/overlays/ui/frmspots.h"
#include "admin/overlays/ui/spotsview.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/listview.h"
#include "tests/support/viewwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

// Name of the collections file on the server. The tests also use it to find uploads in the request
// log and to locate the local copy.
const QString kFile = QStringLiteral("tapspots.xml");

// Reads the sample collections from the source tree, the same content the tests take as the
// server's starting state. If the file cannot be opened the result is an empty array, not an
// error.
QByteArray sampleFile()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/tapspots.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The collection elements of a file as stored, in order.
QList<QByteArray> collectionsOf(const QByteArray& file)
{
    QList<QByteArray> out;
    // Only start tags with attributes are matched. The root tag "<tapspothosts>" parts from the
    // pattern after "<tapspot", so the wrapper is never taken for a collection.
    qsizetype at = file.indexOf("<tapspots ");
    while (at >= 0) {
        // 11 is the length of "</tapspots>", so the slice ends just behind the end tag and the
        // next search starts there. This relies on each start tag being followed by its end tag.
        const qsizetype end = file.indexOf("</tapspots>", at) + 11;
        out << file.mid(at, end - at);
        at = file.indexOf("<tapspots ", end);
    }
    return out;
}

// Returns the host attribute as it stands in the file, not the listed name: a reserved collection
// gives "3270" where the view lists "Default Tap Spots for 3270". The element must have a host
// attribute; 6 is the length of host=" including the quote.
QByteArray hostOf(const QByteArray& collection)
{
    const qsizetype a = collection.indexOf("host=\"") + 6;
    return collection.mid(a, collection.indexOf('"', a) - a);
}

// A collection element without the line breaks and indentation between its tags: the writer lays a
// rebuilt element out on lines of its own, the sample has each on one line.
std::string flat(QByteArray collection)
{
    // Only gaps made up wholly of white space between two tags are closed. A note such as
    // ">first<" keeps its text, so comparing two flattened elements still catches a changed note
    // or attribute.
    static const QRegularExpression between(QStringLiteral(">\\s+<"));
    return QString::fromUtf8(collection).replace(between, QStringLiteral("><")).toStdString();
}

// Counts the uploads of the collections file in the simulator's request log. Tests expecting 0
// thereby prove that nothing was sent at all, which an unchanged stored file alone would not show.
int puts(const Sim& sim)
{
    int n = 0;
    for (const QString& r : sim.requests())
        n += r.startsWith(QLatin1String("A8~0B~P~")) && r.contains(kFile) ? 1 : 0;
    return n;
}

using EditorAct = std::function<void(FrmSpots&)>;
using SpotAct = std::function<void(FrmKeyMaint&)>;

// Fixture that runs the real views and dialogs without a user. The collection editor is answered
// by the function given to editor(), and each spot dialog by the next entry of spotActs. A test
// therefore queues its answers first and then calls the view function that opens the window.
class SpotsView : public qv::admin::test::LogOnFixture {
protected:
    // The spot state and the record of files already read are global and outlive a test, so both
    // are cleared here. Otherwise a test could start with the copied collection or the fetched
    // file of the one before it.
    void SetUp() override
    {
        LogOnFixture::SetUp();
        Spots_ResetState();
        ServerFile_ForgetReads();
        // Takes the place of running the spot dialog modally: the real dialog is built from its
        // setup, answered by one queued act and asked for its result while it still exists.
        setKeyMaintDriver([this](const KeyMaintSetup& setup) {
            FrmKeyMaint dialog(setup);
            ++spotDialogs;
            // Recorded before the act runs, because acts look at spotSetups.last() to see which
            // fields the dialog offers them.
            spotSetups << setup;
            shot(dialog, QStringLiteral("frmKeyMaint-%1").arg(spotDialogs));
            // Each opening uses up one act. With none left the dialog is cancelled, which lets a
            // test open it just to inspect its setup.
            if (!spotActs.isEmpty())
                spotActs.takeFirst()(dialog);
            else
                dialog.cmdCancel_Click();
            return dialog.result();
        });
    }
    // Both drivers hold a pointer to this fixture, so they must be removed before it is destroyed.
    // The spot state is cleared once more so that nothing leaks into tests of other fixtures.
    void TearDown() override
    {
        setModalDriver(QStringLiteral("frmSpots"), {});
        setKeyMaintDriver({});
        Spots_ResetState();
        LogOnFixture::TearDown();
    }
    // Makes a server of the given build current and sets its log-on result directly. Without a
    // third argument the user is an administrator with every right. With one, the type is "U" and
    // just the listed rights are granted.
    void logOn(quint16 port, int build, const QSet<int>& only = {})
    {
        addServer(port, build);
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = only.isEmpty() ? QStringLiteral("A") : QStringLiteral("U");
        QString flags(200, only.isEmpty() ? QLatin1Char('Y') : QLatin1Char('N'));
        // Rights are numbered from 1 and the flags are a string indexed from 0, so right 1 sets
        // flags[0]. The numbers must lie within 1 to 200, the length of the string.
        for (int r : only)
            flags[r - 1] = QLatin1Char('Y');
        currentServer->serverUserFlags = flags;
    }
    // The editor answered by act instead of a user.
    void editor(EditorAct act)
    {
        // The driver stays installed until the next editor() call or TearDown, so a second opening
        // in the same test would run the same act again. The act is held by value because it runs
        // later, when the view function opens the editor.
        setModalDriver(QStringLiteral("frmSpots"), [this, act](QDialog& d) {
            ++editorsSeen;
            auto& e = static_cast<FrmSpots&>(d);
            shot(e, QStringLiteral("frmSpots-%1").arg(editorsSeen));
            act(e);
            // An act may leave the window shown, for instance after calling show() itself, so it
            // is hidden here in either case.
            e.hide();
        });
    }
    // Saves a picture of a window when QV_SHOT_DIR names a folder. Without the variable it returns
    // before showing anything, so ordinary runs are not affected. The folder has to exist already:
    // QPixmap::save does not create it, and its result is not checked.
    void shot(QWidget& w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("QV_SHOT_DIR");
        if (dir.isEmpty())
            return;
        const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The window has to be shown and its events processed before the grab, so that layout and
        // sizes are final in the picture.
        w.show();
        QApplication::processEvents();
        w.grab().save(dir + QLatin1Char('/') + test + QLatin1Char('-') + name + QStringLiteral(".png"));
        w.hide();
        // The main list is saved along with every window under a name without the test in it, so
        // the picture of the last call remains.
        main.list.resize(700, 200);
        main.list.grab().save(dir + QStringLiteral("/tapspots-list.png"));
    }
    // Makes the row with this first-column text current. If no row matches, the current row stays
    // as it was, so a mistyped name would make the test work on the wrong collection.
    void select(const QString& text)
    {
        for (ui::ListRow* r : main.list.rows())
            if (r->text(0) == text)
                main.list.setCurrentRow(r);
    }
    // Gives each row as its first column followed by the others, so a whole list can be compared
    // in one step, order included. The const_cast is used for reading only.
    QList<QStringList> listed() const
    {
        QList<QStringList> out;
        for (ui::ListRow* r : const_cast<ui::ListView&>(main.list).rows())
            out << (QStringList{r->text(0)} + r->subItems());
        return out;
    }
    // The spots' texts in the order shown. Tests compare this order because a spot's place in the
    // list is also its place in the stored collection.
    static QStringList rowsOf(const FrmSpots& e)
    {
        QStringList out;
        for (ui::ListRow* r : e.lvSpots->rows())
            out << r->text(0);
        return out;
    }
    // Clears the selection first, since removal works on all selected rows and an earlier one
    // would be removed as well. The row is found by its key, "SPOT-" plus the exact text, so
    // "Pick" and "PICK" are told apart.
    static void selectSpot(FrmSpots& e, const QString& text)
    {
        e.lvSpots->clearSelectedRows();
        e.lvSpots->setCurrentRow(e.lvSpots->row(colSpots::keyOf(text)));
    }
    // Fills the spot dialog and presses OK.
    static SpotAct fill(const QString& text, const QString& mapping, const QString& caption = {},
                        const QString& notes = {})
    {
        // A null string means "leave this field as the dialog filled it", while an empty but
        // non-null one would clear it. That is why fill({}, "[pf5]") changes the mapping alone.
        // The values are captured by copy because the act runs after fill has returned.
        return [=](FrmKeyMaint& d) {
            if (!text.isNull())
                d.tTapText->setText(text);
            d.cmbMapping->setCurrentIndex(currentMnemonicTable.rowOfMnemonic(mapping));
            // A mapping without a row in the mnemonic table leaves no index selected, so it is
            // entered as typed text in the combo box.
            if (d.cmbMapping->currentIndex() < 0)
                d.cmbMapping->setEditText(mapping);
            if (!caption.isNull())
                d.tKey->setText(caption);
            if (!notes.isNull())
                d.txtNotes->setPlainText(notes);
            d.cmdOK_Click();
        };
    }

    // Receives what the views put into the main window. The tests read its caption and list and
    // select the collection to work on there.
    qv::admin::test::ViewWindow main;
    // Editors opened so far. Checks inside an act run only if the editor really opens, so tests
    // compare this count to be sure that they did.
    int editorsSeen = 0;
    int spotDialogs = 0;
    // Setups of all spot dialogs opened in the test, oldest first.
    QList<KeyMaintSetup> spotSetups;
    // Queue of answers for the spot dialogs. Opening a dialog removes the first entry, so the
    // order must be that of the openings.
    QList<SpotAct> spotActs;
};

} // namespace

// Opens the same graphical collection at each build and compares its title, columns and row texts.
// Nothing is changed, so no upload may follow. A fresh simulator is started for each build.
TEST_F(SpotsView, ListAndEditorFollowTheBuild)
{
    const QList<QStringList> expected = {{"Default Tap Spots for 3270", "Classic"}, {"Default Tap Spots for 5250", "Classic"},
                                         {"Default Tap Spots for VT", "Classic"},   {"Dock Buttons", "Velmora"},
                                         {"Picking Spots", "Classic"}};
    // rowRange is what the row column shows for F12=Cancel; a null pointer marks the build whose
    // list has no such column, and the column checks are skipped. delimiterBox tells whether
    // opening the collection brings up the message about required delimiters.
    struct Case { int build; int columns; const char* caption; const char* rowRange; bool delimiterBox; };
    const Case cases[] = {
        {148, 2, "Update Classic Tap Spot Collection", nullptr, true},
        {149, 9, "Update Velmora Tap Spot Collection", "n/a", false},
        {150, 9, "Update Velmora Tap Spot Collection", "n/a", false},
        {151, 9, "Update Velmora Tap Spot Collection", "20 - 24", false},
    };
    for (const Case& c : cases) {
        Sim sim({QStringLiteral("--build"), QString::number(c.build)});
        ASSERT_TRUE(sim.ok());
        logOn(sim.port(), c.build);
        // The recorded prompts pile up over the loop. They are cleared so that the message count
        // further down belongs to this build alone.
        prompts().calls.clear();
        Spots_Configure();
        EXPECT_EQ(main.caption, QStringLiteral("Manage Tap Spot Collections"));
        EXPECT_EQ(currentView, QStringLiteral("tapspots"));
        EXPECT_EQ(listed(), expected) << c.build;
        select(QStringLiteral("Dock Buttons"));
        editor([&](FrmSpots& e) {
            EXPECT_EQ(e.windowTitle(), QLatin1String(c.caption)) << c.build;
            EXPECT_EQ(e.lvSpots->columnCount(), c.columns) << c.build;
            EXPECT_EQ(e.tCollectionName->text(), QStringLiteral("Dock Buttons"));
            EXPECT_EQ(rowsOf(e), (QStringList{"F12=Cancel", "ENTER", "F3=Exit", "[regex]Door [0-9]+", "MENU"}));
            if (c.rowRange) {
                const ui::ListRow* exit = e.lvSpots->row(QStringLiteral("SPOT-F3=Exit"));
                // F3=Exit has no row limit, so above build 150 its row column reads "All Rows". At
                // 149 and 150 rows are not supported and it reads "n/a", the same as a spot that
                // does have limits.
                EXPECT_EQ(exit->subItems(), (QStringList{"[pf3]", "Exit", "(default)", "COLOR", "COLOR", "Left",
                                                         c.build > 150 ? "All Rows" : "n/a", "All colours set"}));
                // subItems leaves out the first column, so index 6 is the eighth column, the one
                // with the rows. The sample limits this spot to rows 20 to 24, which shows at
                // build 151 only.
                EXPECT_EQ(e.lvSpots->row(QStringLiteral("SPOT-F12=Cancel"))->subItems().at(6), QLatin1String(c.rowRange));
            }
            if (c.build > 150) {
                // The dialog starts from the spot: caption tag parsed into its attributes.
                selectSpot(e, QStringLiteral("F3=Exit"));
                SpotMaint_Update(e);
                // No act is queued here, so the driver cancels the dialog. Its setup is recorded
                // all the same and can be checked after the call.
                const KeyMaintSetup& s = spotSetups.last();
                EXPECT_EQ(s.caption, QStringLiteral("Update Tap Spot Entry"));
                EXPECT_EQ(s.frameCaption, QStringLiteral("Tap Spot Information"));
                EXPECT_EQ((QStringList{s.fields.keyName, s.buttonBackgroundColor, s.buttonCaptionColor,
                                       s.buttonBorderColor, s.buttonCaptionAlignment, s.fields.notes}),
                          (QStringList{"Exit", "888888", "000000", "FF0000", "L", "All colours set"}));
                EXPECT_TRUE(s.fields.comboVisible);
                EXPECT_TRUE(s.fields.rowsVisible && s.showCaption && s.showNotes);
                EXPECT_EQ(currentMnemonicTable.mnemonic(s.fields.mappingRow), QStringLiteral("[pf3]"));
            }
            // Looking at a spot and cancelling must not mark the collection as changed, or the
            // exit below would ask whether to save.
            EXPECT_FALSE(e.ChangesMade);
            e.mnuExit_Click();
        });
        Spots_Collection_Update();
        // Proves that the act above ran; without this the checks inside it could be skipped
        // unnoticed. The count is set back for the next build.
        EXPECT_EQ(editorsSeen, 1);
        editorsSeen = 0;
        // Below build 149 a graphical collection cannot be shown as one: it turns Classic.
        const auto refused = messagesTitled(QStringLiteral("Delimiter Required"));
        EXPECT_EQ(refused.size(), c.delimiterBox ? 1 : 0) << c.build;
        if (!refused.isEmpty())
            EXPECT_EQ(refused.first().text, QStringLiteral("Tap Spots require a delimiter be entered."));
        EXPECT_EQ(puts(sim), 0) << c.build;
    }
}

// Follows one server through add, update, paste and delete, and compares the stored file after
// each save. The steps build on each other: the collection counts and the save numbers 1 to 4
// depend on this order.
TEST_F(SpotsView, AddEditCopyPasteAndDeleteStoreExactlyTheChange)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("151")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 151);
    const QByteArray sample = sampleFile();
    Spots_Configure();

    // A new collection with a plain and an expression spot; emptied delimiters make it graphical.
    spotActs = {fill(QStringLiteral("F7=Back"), QStringLiteral("[pf7]"), QStringLiteral("Back"), QStringLiteral(" first ")),
                fill(QStringLiteral("[regex]Bay [0-9]+"), QStringLiteral("[enter]"), QStringLiteral("A caption longer than the text"))};
    editor([&](FrmSpots& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Add Classic Tap Spot Collection"));
        EXPECT_EQ(e.tDelimiters->text(), QStringLiteral(" .=-:"));
        e.tCollectionName->setText(QStringLiteral("Receiving"));
        // The title follows the delimiters at once, without a save: with delimiters the collection
        // is Classic, and without any it is a graphical one.
        e.tDelimiters->clear();
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Add Velmora Tap Spot Collection"));
        // Two calls open two dialogs, which take the two queued acts in order: first F7=Back, then
        // the expression.
        SpotMaint_Add(e);
        SpotMaint_Add(e);
        EXPECT_EQ(rowsOf(e), (QStringList{"F7=Back", "[regex]Bay [0-9]+"}));
        EXPECT_EQ(e.lvSpots->currentRow()->text(0), QStringLiteral("[regex]Bay [0-9]+"));   // lastSpotFrom
        e.mnuSave_Click();
    });
    Spots_Collection_Add();
    // The number rises with each save in this test, from 1 here to 4 after the delete.
    QByteArray stored = sim.readStored(kFile, 1);
    // The file as the writer must leave it: the sample untouched, the new collection last.
    QByteArray expected = sample;
    // The new element goes in just before the root's end tag, so every byte ahead of it must equal
    // the sample. The note typed as " first " is expected without its blanks.
    expected.replace("</tapspothosts>",
                     "  <tapspots host=\"Receiving\" tapnumbers=\"N\" fillshortnumber=\"\" delimiters=\"\" "
                     "cursormoveallowed=\"N\">\n"
                     "    <spot from=\"F7=Back\" to=\"[pf7]\" caption=\"Back\">first</spot>\n"
                     "    <spot from=\"[regex]Bay [0-9]+\" to=\"[enter]\" caption=\"A caption longer than the text\"></spot>\n"
                     "  </tapspots>\n</tapspothosts>");
    // Compared as std::string so that a failure prints both files as text.
    EXPECT_EQ(stored.toStdString(), expected.toStdString());
    EXPECT_EQ(spotSetups.first().caption, QStringLiteral("Add Tap Spot Entry"));
    EXPECT_TRUE(spotSetups.first().fields.rowsVisible);
    EXPECT_EQ(listed().size(), 6);

    // The case twins of Picking Spots are two spots, each edited alone; the edit keeps its place.
    select(QStringLiteral("Picking Spots"));
    // The acts follow the order of the updates below: PICK is opened first and gets [pf5], then
    // Pick gets [pf6]. If the two keys were mixed up, the stored mappings would be swapped or one
    // of them lost.
    spotActs = {fill({}, QStringLiteral("[pf5]")), fill({}, QStringLiteral("[pf6]"))};
    editor([&](FrmSpots& e) {
        selectSpot(e, QStringLiteral("PICK"));
        SpotMaint_Update(e);
        selectSpot(e, QStringLiteral("Pick"));
        SpotMaint_Update(e);
        EXPECT_EQ(rowsOf(e), (QStringList{"1=Pick", "2=Skip", "Pick", "PICK"}));
        e.mnuSave_Click();
    });
    Spots_Collection_Update();
    stored = sim.readStored(kFile, 2);
    QList<QByteArray> after = collectionsOf(stored);
    ASSERT_EQ(after.size(), 6);
    // An updated collection is written at the end of the file, behind the one just added. The
    // other collections keep their order.
    EXPECT_EQ(hostOf(after.last()), "Picking Spots");
    EXPECT_NE(flat(after.last()).find(R"(<spot from="Pick" to="[pf6]" caption=""></spot><spot from="PICK" to="[pf5]" caption=""></spot>)"),
              std::string::npos)
        << after.last().constData();
    // The first three elements are compared without flattening, so even a change in their white
    // space would fail here.
    EXPECT_EQ(after.mid(0, 3), collectionsOf(sample).mid(0, 3));
    EXPECT_FALSE(spotSetups.last().showCaption);   // a Classic spot has no caption

    // Copy, then paste twice: the first paste's edits never reach the second.
    select(QStringLiteral("Dock Buttons"));
    Spots_Collection_Copy();
    ASSERT_TRUE(Spots_HasCopy());
    editor([&](FrmSpots& e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral("Paste Velmora Tap Spot Collection"));
        // A paste starts out as changed, because nothing of it is on the server yet. Leaving it at
        // once would therefore ask about saving.
        EXPECT_TRUE(e.ChangesMade);
        EXPECT_TRUE(e.tDelimiters->text().isEmpty());
        selectSpot(e, QStringLiteral("ENTER"));
        // Removes a spot from the pasted collection only. The next paste must show ENTER again,
        // which proves that the editor works on its own copy of the spots.
        SpotMaint_Remove(e);
        EXPECT_FALSE(rowsOf(e).contains(QStringLiteral("ENTER")));
        // The copied name is in use: refused until another is given.
        e.mnuSave_Click();
        EXPECT_EQ(messagesTitled(QStringLiteral("Invalid Tap Spot Collection Name")).size(), 1);
        EXPECT_TRUE(e.ChangesMade);
        // Answers the question about unsaved changes, so that this paste ends without an upload.
        prompts().answers = {ui::Answer::No};
        e.mnuExit_Click();
    });
    Spots_Collection_Paste();
    editor([&](FrmSpots& e) {
        EXPECT_TRUE(rowsOf(e).contains(QStringLiteral("ENTER")));
        e.tCollectionName->setText(QStringLiteral("Dock Copy"));
        e.mnuSave_Click();
    });
    Spots_Collection_Paste();
    // This is save number 3, not 4: the refused and abandoned first paste sent nothing.
    stored = sim.readStored(kFile, 3);
    after = collectionsOf(stored);
    ASSERT_EQ(after.size(), 7);
    // The copy is given its source's name back and compared with the sample's fifth collection,
    // Dock Buttons. Both are flattened because the copy was written by the writer and the sample
    // was not.
    EXPECT_EQ(flat(QByteArray(after.last()).replace("host=\"Dock Copy\"", "host=\"Dock Buttons\"")),
              flat(collectionsOf(sample).at(4)));

    // Delete: reserved refused with the name on the third line; another after its question.
    select(QStringLiteral("Default Tap Spots for VT"));
    Spots_Collection_Delete();
    const auto reserved = messagesTitled(QStringLiteral("Reserved Tap Spot Collection"));
    ASSERT_EQ(reserved.size(), 1);
    // value(2) gives an empty string when the message has fewer than three lines, so a changed
    // text fails the comparison instead of stopping the run.
    EXPECT_EQ(reserved.first().text.split(QStringLiteral("\r\n")).value(2), QStringLiteral("Default Tap Spots for VT"));
    select(QStringLiteral("Dock Copy"));
    prompts().answers = {ui::Answer::Yes};
    Spots_Collection_Delete();
    stored = sim.readStored(kFile, 4);
    EXPECT_FALSE(stored.contains("Dock Copy"));
    EXPECT_EQ(collectionsOf(stored).size(), 6);
    // The four uploads are the add, the update, the second paste and the confirmed delete. Neither
    // the refused delete of the reserved collection nor the first paste added one.
    EXPECT_EQ(puts(sim), 4);
}

// The whole life of a collection at every build: what the spot dialog offers, and what add, edit,
// paste and import store (caption tags, notes and rows written or not, a Classic collection below
// build 149, an expression spot moving last only where its text can be edited).
TEST_F(SpotsView, CollectionLifeStoresWhatTheBuildCarries)
{
    struct Case {
        int build;
        const char* delimiters;   // as stored: below build 149 the box cannot be emptied
        const char* tag;          // of a caption with background 1A2B3C and alignment R
        const char* rows;         // attributes of rows 3 to 5
    };
    // The caption tag lists background, caption colour, border colour and alignment. Values left
    // at their defaults stay blank, so background 1A2B3C with alignment R becomes "[rgb
    // 1A2B3C,,,R]". At build 150 the alignment is not written and the tag ends after the
    // background.
    const Case cases[] = {
        {148, " .=-:", "", ""},
        {149, "", "[rgb 1A2B3C,,,R]", ""},
        {150, "", "[rgb 1A2B3C]", ""},
        {151, "", "[rgb 1A2B3C,,,R]", R"( from_row="3" to_row="5")"},
    };
    const QByteArray sample = sampleFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        // Graphical collections, captions and notes all start at build 149, so one flag decides
        // which of them the expected file contains.
        const bool velmora = c.build > 148;
        const QString kind = velmora ? QStringLiteral("Velmora") : QStringLiteral("Classic");
        const QByteArray notes = velmora ? "dock" : "";
        // A Classic collection has no captions.
        const QByteArray regexCaption = velmora ? c.tag + QByteArray("Bay") : "";
        const QByteArray plainCaption = velmora ? c.tag + QByteArray("Back") : "";
        // Builds the expected element in the writer's own layout: two blanks before the collection
        // and four before each spot. The results are compared byte for byte, so this indentation
        // matters.
        const auto element = [&](const QByteArray& host, const QList<QByteArray>& spots) {
            QByteArray out = "  <tapspots host=\"" + host + "\" tapnumbers=\"N\" fillshortnumber=\"\" delimiters=\"" +
                             c.delimiters + "\" cursormoveallowed=\"N\">\n";
            for (const QByteArray& s : spots)
                out += "    " + s + "\n";
            return out + "  </tapspots>\n";
        };
        // The rows text from the case brings its own leading blank, so at builds without rows
        // nothing is left between the caption and the closing bracket.
        const auto spot = [&](const QByteArray& from, const QByteArray& to, const QByteArray& caption, const QByteArray& text) {
            return "<spot from=\"" + from + "\" to=\"" + to + "\" caption=\"" + caption + "\"" + c.rows + ">" + text + "</spot>";
        };
        // Works on a copy of the sample, so each call starts from the untouched file. The argument
        // must hold all collections expected after the sample's five, in their order.
        const auto withCollections = [&](const QByteArray& collections) {
            return QByteArray(sample).replace("</tapspothosts>", collections + "</tapspothosts>").toStdString();
        };
        // Fills what the dialog shows at this build and presses OK.
        const auto add = [&](const QString& text, const QString& mapping, const QString& caption) -> SpotAct {
            // The three parameters are captured by copy, because they are gone when the act runs.
            // The references to the case and to velmora are valid, since the dialogs open within
            // the same turn of the loop.
            return [&, text, mapping, caption](FrmKeyMaint& d) {
                // The driver adds the setup before it runs the act, so the last one belongs to
                // this very dialog.
                const KeyMaintSetup& s = spotSetups.last();
                EXPECT_EQ(s.showCaption, velmora);
                EXPECT_EQ(s.showNotes, c.build > 148);
                EXPECT_EQ(s.fields.rowsVisible, c.build > 150);
                d.tTapText->setText(text);
                d.cmbMapping->setCurrentIndex(currentMnemonicTable.rowOfMnemonic(mapping));
                if (s.showCaption) {
                    d.tKey->setText(caption);
                    // The colour is set on the sample button itself, so no colour dialog has to be
                    // opened and answered.
                    d.picButtonSample->background = QStringLiteral("1A2B3C");
                    d.setAlignment(QStringLiteral("R"));
                }
                // The blanks around the note are there on purpose: "dock" is expected in the file.
                if (s.showNotes)
                    d.txtNotes->setPlainText(QStringLiteral(" dock "));
                if (s.fields.rowsVisible) {
                    d.tFromRow->setText(QStringLiteral("3"));
                    d.tToRow->setText(QStringLiteral("5"));
                }
                d.cmdOK_Click();
            };
        };

        Sim first({QStringLiteral("--build"), QString::number(c.build)});
        ASSERT_TRUE(first.ok());
        logOn(first.port(), c.build);
        prompts().calls.clear();
        // The count of setups is checked for each build, so those of the build before are dropped.
        spotSetups.clear();
        Spots_Configure();

        // Added: the expression first, then the plain spot.
        spotActs = {add(QStringLiteral("[regex]Bay [0-9]+"), QStringLiteral("[enter]"), QStringLiteral("Bay")),
                    add(QStringLiteral("F7=Back"), QStringLiteral("[pf7]"), QStringLiteral("Back"))};
        editor([&](FrmSpots& e) {
            e.tCollectionName->setText(QStringLiteral("Receiving"));
            // At build 148 clearing is refused with a message and the box goes back to " .=-:".
            // Above that it stays empty, and the collection becomes a graphical one.
            e.tDelimiters->clear();
            EXPECT_EQ(e.tDelimiters->text(), QLatin1String(c.delimiters));
            EXPECT_EQ(e.windowTitle(), QStringLiteral("Add %1 Tap Spot Collection").arg(kind));
            EXPECT_EQ(e.lvSpots->columnCount(), velmora ? 9 : 2);
            SpotMaint_Add(e);
            SpotMaint_Add(e);
            e.mnuSave_Click();
        });
        Spots_Collection_Add();
        EXPECT_EQ(messagesTitled(QStringLiteral("Delimiter Required")).size(), velmora ? 0 : 1);
        EXPECT_EQ(spotSetups.size(), 2);
        // The order is that of adding, expression first. A new expression is not moved behind the
        // plain spots; that happens when it is edited.
        const QByteArray added = element("Receiving", {spot("[regex]Bay [0-9]+", "[enter]", regexCaption, notes),
                                                       spot("F7=Back", "[pf7]", plainCaption, notes)});
        EXPECT_EQ(first.readStored(kFile, 1).toStdString(), withCollections(added));
        EXPECT_TRUE(listed().contains(QStringList{"Receiving", kind}));

        // Edited: both mappings; the expression's text only where the dialog lets it be typed, and
        // then it moves last. Captions, colours and rows come back from the stored spot unchanged.
        select(QStringLiteral("Receiving"));
        editor([&](FrmSpots& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("Update %1 Tap Spot Collection").arg(kind));
            selectSpot(e, QStringLiteral("[regex]Bay [0-9]+"));
            spotActs = {[&](FrmKeyMaint& d) {
                // The label shows the text of a spot that cannot be retyped. For an expression it
                // is hidden in a graphical collection, where the edit box takes its place, and
                // visible in a Classic one.
                EXPECT_EQ(d.lblKeyCombo->isHidden(), velmora);
                if (velmora)
                    d.tTapText->setText(QStringLiteral("[regex]Bay [0-9]{2}"));
                d.cmbMapping->setCurrentIndex(currentMnemonicTable.rowOfMnemonic(QStringLiteral("[pf6]")));
                d.cmdOK_Click();
            }};
            SpotMaint_Update(e);
            selectSpot(e, QStringLiteral("F7=Back"));
            spotActs = {fill({}, QStringLiteral("[pf5]"))};
            SpotMaint_Update(e);
            e.mnuSave_Click();
            EXPECT_FALSE(e.ChangesMade);
        });
        Spots_Collection_Update();
        // At build 148 the expression keeps its text and only the mapping changes. At the later
        // builds "[0-9]+" has become "[0-9]{2}".
        const QByteArray regexEdited = spot(velmora ? "[regex]Bay [0-9]{2}" : "[regex]Bay [0-9]+", "[pf6]", regexCaption, notes);
        const QByteArray plainEdited = spot("F7=Back", "[pf5]", plainCaption, notes);
        const auto edited = [&](const QByteArray& host) {
            // Where the text could be edited, the expression was taken out and added again and now
            // stands last. At build 148 it was changed in place and is still first.
            return element(host, velmora ? QList<QByteArray>{plainEdited, regexEdited} : QList<QByteArray>{regexEdited, plainEdited});
        };
        EXPECT_EQ(first.readStored(kFile, 2).toStdString(), withCollections(edited("Receiving")));

        // Copied and pasted under another name: the same spots, written the same way.
        Spots_Collection_Copy();
        editor([&](FrmSpots& e) {
            EXPECT_EQ(e.windowTitle(), QStringLiteral("Paste %1 Tap Spot Collection").arg(kind));
            e.tCollectionName->setText(QStringLiteral("Receiving Copy"));
            e.mnuSave_Click();
        });
        Spots_Collection_Paste();
        // Both elements are built by the same function with another host name, so the copy must
        // match the original in spots, order, captions, notes and rows.
        EXPECT_EQ(first.readStored(kFile, 3).toStdString(), withCollections(edited("Receiving") + edited("Receiving Copy")));
        EXPECT_EQ(puts(first), 3);

        // Exported, then imported twice on a second server of the same build: the second time the
        // name is taken and another is asked for.
        const QString file = tmp_.filePath(QStringLiteral("receiving-%1.xml").arg(c.build));
        select(QStringLiteral("Receiving"));
        editor([&](FrmSpots& e) {
            prompts().paths = {file};
            e.mnuExport_Click();
            // An export is not a change to the collection, so the editor closes here without a
            // question.
            e.mnuExit_Click();
        });
        Spots_Collection_Update();
        QFile exported(file);
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        const QByteArray exportedText = exported.readAll();
        const QList<QByteArray> inFile = collectionsOf(exportedText);
        ASSERT_EQ(inFile.size(), 1);
        // trimmed() takes off the indentation before the element and the line break after it, and
        // flat() does the same between its tags. What is left has to be identical.
        EXPECT_EQ(flat(inFile.first()), flat(edited("Receiving").trimmed()));
        // The same export as a build-151 server writes it: rows are read only above build 150.
        const QString withRows = tmp_.filePath(QStringLiteral("receiving-rows-%1.xml").arg(c.build));
        {
            // Matches a spot tag whose caption is its last attribute. The closing bracket lies
            // outside the group, so caption="Bay"> turns into caption="Bay" from_row="3"
            // to_row="5">.
            static const QRegularExpression spotTag(QStringLiteral("(<spot [^>]*caption=\"[^\"]*\")>"));
            QFile out(withRows);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            QString text = QString::fromUtf8(exportedText);
            // The build 151 export has the rows already. Adding them again would give each tag the
            // same attributes twice, which is not well-formed XML.
            if (!text.contains(QLatin1String("from_row")))
                text.replace(spotTag, QStringLiteral("\\1 from_row=\"3\" to_row=\"5\">"));
            // Both spots must carry rows now, whether exported that way or added here. Otherwise
            // the second import below would prove nothing about rows.
            ASSERT_EQ(text.count(QLatin1String("from_row=\"3\" to_row=\"5\"")), 2);
            out.write(text.toUtf8());
        }

        Sim second({QStringLiteral("--build"), QString::number(c.build)});
        ASSERT_TRUE(second.ok());
        logOn(second.port(), c.build);
        Spots_Configure();
        prompts().calls.clear();
        // Each import takes one path, so the second one reads the file with rows.
        prompts().paths = {file, withRows};
        // The first import asks once, whether to proceed. The second asks first about the name in
        // use and then whether to proceed, which makes three answers in all.
        prompts().answers = {ui::Answer::Yes, ui::Answer::Yes, ui::Answer::Yes};
        prompts().inputs = {QStringLiteral("Receiving 2")};
        Spots_Collection_Import();
        Spots_Collection_Import();
        const auto inputs = prompts().callsOf(QStringLiteral("input"));
        ASSERT_EQ(inputs.size(), 1);
        EXPECT_EQ(inputs.first().text, QStringLiteral("New Tap Spot Collection Name"));
        // The second import came from the file with rows. Below build 151 the expected element has
        // none, so this also shows that they were ignored there.
        EXPECT_EQ(second.readStored(kFile, 2).toStdString(), withCollections(edited("Receiving") + edited("Receiving 2")));
        EXPECT_TRUE(listed().contains(QStringList{"Receiving 2", kind}));
        EXPECT_EQ(puts(second), 2);
    }
}

// Works through the spot dialog's checks and results on one open editor. Each step starts from the
// spots the step before left behind, and the message counts are running totals. In the end the
// changes are dropped, so nothing may reach the server.
TEST_F(SpotsView, SpotDialogRulesAndResults)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("151")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 151);
    Spots_Configure();
    select(QStringLiteral("Dock Buttons"));
    editor([&](FrmSpots& e) {
        // A spot typed with a trailing blank is its own text, refused only when that exact text exists.
        spotActs = {[](FrmKeyMaint& d) {
            d.tTapText->setText(QStringLiteral("ENTER"));
            d.cmbMapping->setCurrentIndex(currentMnemonicTable.rowOfMnemonic(QStringLiteral("[enter]")));
            d.cmdOK_Click();   // refused: exists
            // Cancel is still true as long as no OK has been accepted, so a refused OK leaves the
            // dialog without a result.
            EXPECT_TRUE(d.Cancel);
            d.tTapText->setText(QStringLiteral("Enter"));   // letter case makes another spot
            // Six characters on a five-character text are refused. An expression is not held to
            // this limit: the test for adding stores one whose caption is longer than its text.
            d.tKey->setText(QStringLiteral("Enter!"));      // longer than the text
            d.cmdOK_Click();
            EXPECT_TRUE(d.Cancel);
            d.tKey->setText(QStringLiteral("Go"));
            d.cmdOK_Click();
        }};
        SpotMaint_Add(e);
        EXPECT_EQ(messagesTitled(QStringLiteral("Spot Text Already Exists")).size(), 1);
        EXPECT_EQ(messagesTitled(QStringLiteral("Velmora Button Caption Too Long")).size(), 1);
        EXPECT_TRUE(tapSpots.Exists(QStringLiteral("SPOT-Enter")));
        spotActs = {fill(QStringLiteral("ENTER "), QStringLiteral("[enter]"))};
        SpotMaint_Add(e);
        // The total is still 1, so "ENTER " with a blank at its end was not taken for the existing
        // "ENTER".
        EXPECT_EQ(messagesTitled(QStringLiteral("Spot Text Already Exists")).size(), 1);
        ASSERT_TRUE(tapSpots.Exists(QStringLiteral("SPOT-ENTER ")));
        EXPECT_EQ(tapSpots.Item(QStringLiteral("SPOT-ENTER"))->toSpot, QStringLiteral("[enter]"));
        tapSpots.Remove(QStringLiteral("SPOT-ENTER "));

        // An expression edited into another spot's text is refused while both still stand.
        selectSpot(e, QStringLiteral("[regex]Door [0-9]+"));
        // The edit box is open because this spot is an expression in a graphical collection, so
        // its text could be changed into that of another spot. Both spots have to survive the
        // refusal.
        spotActs = {[this](FrmKeyMaint& d) {
            EXPECT_TRUE(d.lblKeyCombo->isHidden());
            EXPECT_EQ(d.tTapText->text(), QStringLiteral("[regex]Door [0-9]+"));
            d.tTapText->setText(QStringLiteral("MENU"));
            d.cmdOK_Click();
            EXPECT_TRUE(d.Cancel);
            prompts().answers = {ui::Answer::No};   // "Do you want to save your changes?"
            d.cmdCancel_Click();
        }};
        SpotMaint_Update(e);
        // This is the second message with this title. The first one came from adding ENTER at the
        // beginning.
        EXPECT_EQ(messagesTitled(QStringLiteral("Spot Text Already Exists")).size(), 2);
        EXPECT_TRUE(tapSpots.Exists(QStringLiteral("SPOT-MENU")));
        EXPECT_TRUE(tapSpots.Exists(QStringLiteral("SPOT-[regex]Door [0-9]+")));

        // Left as it was, an expression moves last; its text deleted, it keeps the old one (in place).
        spotActs = {[](FrmKeyMaint& d) { d.cmdOK_Click(); }};
        SpotMaint_Update(e);
        EXPECT_EQ(rowsOf(e).last(), QStringLiteral("[regex]Door [0-9]+"));
        selectSpot(e, QStringLiteral("ENTER"));
        SpotMaint_Update(e);   // no action queued: cancelled
        // ENTER was second in the list and has to stay there, since a cancelled dialog must not
        // move the spot.
        EXPECT_EQ(rowsOf(e).at(1), QStringLiteral("ENTER"));
        selectSpot(e, QStringLiteral("[regex]Door [0-9]+"));
        spotActs = {[](FrmKeyMaint& d) {
            d.tTapText->clear();
            d.tKey->setText(QStringLiteral("Dock"));
            d.cmdOK_Click();
        }};
        SpotMaint_Update(e);
        // The emptied text fell back to the old one, so the key still finds the spot. The stored
        // alignment R is kept and the colours remain at their defaults, which gives "[rgb ,,,R]"
        // before the new caption.
        EXPECT_EQ(tapSpots.Item(QStringLiteral("SPOT-[regex]Door [0-9]+"))->buttonCaption, QStringLiteral("[rgb ,,,R]Dock"));

        // An expression that does not compile is kept with a warning.
        spotActs = {fill(QStringLiteral("[regex]Bay ("), QStringLiteral("[enter]"))};
        SpotMaint_Add(e);
        EXPECT_TRUE(tapSpots.Exists(QStringLiteral("SPOT-[regex]Bay (")));
        EXPECT_EQ(messagesTitled(QStringLiteral("Invalid Regular Expression")).size(), 1);

        // A mapping outside the table is shown as typed text and kept by OK.
        tapSpots.Item(QStringLiteral("SPOT-ENTER"))->toSpot = QStringLiteral("custom[enter]");
        selectSpot(e, QStringLiteral("ENTER"));
        spotActs = {[](FrmKeyMaint& d) {
            EXPECT_EQ(d.cmbMapping->currentIndex(), -1);
            EXPECT_EQ(d.cmbMapping->currentText(), QStringLiteral("custom[enter]"));
            d.cmdOK_Click();
        }};
        SpotMaint_Update(e);
        EXPECT_EQ(tapSpots.Item(QStringLiteral("SPOT-ENTER"))->toSpot, QStringLiteral("custom[enter]"));

        // Attributes: copied from a row of defaults with alignment R, pasted over a tagged caption.
        tapSpots.Item(QStringLiteral("SPOT-ENTER"))->buttonCaption = QStringLiteral("[rgb ,,,R]Go");
        tapSpots.Item(QStringLiteral("SPOT-MENU"))->buttonCaption = QStringLiteral("[rgb 1A2B3C]Go");
        // The captions were changed behind the list's back, so it is loaded again before colours
        // are copied from its rows.
        e.Spots_ListLoad();
        selectSpot(e, QStringLiteral("ENTER"));
        SpotMaint_ColorsCopy(e);
        // The tag "[rgb ,,,R]" names no colours. Copying fills the blanks with the defaults
        // 888888, FFFFFF and FFFFFF and takes over the alignment R.
        EXPECT_EQ((QStringList{e.copyBackgroundColor, e.copyCaptionColor, e.copyBorderColor, e.copyCaptionAlignment}),
                  (QStringList{"888888", "FFFFFF", "FFFFFF", "R"}));
        selectSpot(e, QStringLiteral("F3=Exit"));
        SpotMaint_ColorsCopy(e);
        EXPECT_EQ((QStringList{e.copyBackgroundColor, e.copyCaptionColor, e.copyBorderColor, e.copyCaptionAlignment}),
                  (QStringList{"888888", "000000", "FF0000", "L"}));
        selectSpot(e, QStringLiteral("ENTER"));
        // ENTER is copied again because copying F3=Exit has replaced the attributes held by the
        // editor.
        SpotMaint_ColorsCopy(e);
        selectSpot(e, QStringLiteral("MENU"));
        SpotMaint_ColorsPaste(e);
        // Pasting replaces the whole tag, so 1A2B3C is gone, but the caption text "Go" stays.
        // Colours equal to the defaults are written as blanks.
        EXPECT_EQ(tapSpots.Item(QStringLiteral("SPOT-MENU"))->buttonCaption, QStringLiteral("[rgb ,,,R]Go"));

        // Two selected rows: one question; declined, both stay; one row: no question.
        const int asked = prompts().calls.size();
        selectSpot(e, QStringLiteral("MENU"));
        // Adds a second row to the selection that selectSpot has just reduced to one.
        e.lvSpots->setRowSelected(e.lvSpots->row(QStringLiteral("SPOT-Enter")), true);
        prompts().answers = {ui::Answer::No};
        SpotMaint_Remove(e);
        EXPECT_EQ(messagesTitled(QStringLiteral("Delete Tap Spot Entries")).size(), 1);
        EXPECT_TRUE(tapSpots.Exists(QStringLiteral("SPOT-MENU")));
        prompts().answers = {ui::Answer::Yes};
        // Both rows are still selected after the declined question, so the same call can be
        // repeated with Yes.
        SpotMaint_Remove(e);
        EXPECT_FALSE(tapSpots.Exists(QStringLiteral("SPOT-MENU")));
        EXPECT_FALSE(tapSpots.Exists(QStringLiteral("SPOT-Enter")));
        selectSpot(e, QStringLiteral("ENTER"));
        SpotMaint_Remove(e);
        EXPECT_FALSE(tapSpots.Exists(QStringLiteral("SPOT-ENTER")));
        EXPECT_EQ(prompts().calls.size(), asked + 2);
        prompts().answers = {ui::Answer::No};
        e.mnuExit_Click();
    });
    Spots_Collection_Update();
    EXPECT_EQ(puts(sim), 0);
}

// Cancel in the spot dialog asks "Do you want to save your changes?" only when it holds something
// of the user's: not on a new spot left untouched, once a text was typed, and on a pasted spot at once.
TEST_F(SpotsView, CancelAsksOnlyWhenThereIsSomethingToLose)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("151")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 151);
    Spots_Configure();
    select(QStringLiteral("Dock Buttons"));
    const struct {
        const char* what;
        bool paste;
        bool touch;
        bool asked;
    } cases[] = {
        {"new spot, untouched", false, false, false},
        {"new spot, text typed", false, true, true},
        {"pasted spot, untouched", true, false, true},
    };
    editor([&](FrmSpots& e) {
        const QStringList before = rowsOf(e);
        // Fills the global copied spot directly with the first one of the collection, so that
        // pasting a spot has something to offer.
        copiedSpot = tapSpots.Item(colSpots::keyOf(before.first()));
        ASSERT_TRUE(copiedSpot);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // The messages are not cleared between the cases, so each case compares the count
            // before with the count after.
            const int asked = int(messagesTitled(QStringLiteral("Changes Pending")).size());
            bool closed = false;
            spotActs = {[&](FrmKeyMaint& d) {
                // The dialog has to be visible first, or isVisible() would be false below whether
                // or not Cancel had closed it.
                d.show();
                if (c.touch)
                    d.tTapText->setText(QStringLiteral("NEW SPOT"));
                // The answer is provided in every case, also where no question is expected; the
                // message count tells whether it was used. No means that the changes are dropped
                // and the dialog may close.
                prompts().answers = {ui::Answer::No};
                d.cmdCancel_Click();
                closed = !d.isVisible();
            }};
            if (c.paste)
                SpotMaint_Paste(e);
            else
                SpotMaint_Add(e);
            EXPECT_TRUE(closed);
            EXPECT_EQ(int(messagesTitled(QStringLiteral("Changes Pending")).size()) - asked, c.asked ? 1 : 0);
            // None of the cases may leave a spot behind, including the paste that was declined.
            EXPECT_EQ(rowsOf(e), before);
        }
        e.mnuExit_Click();
    });
    Spots_Collection_Update();
    EXPECT_EQ(puts(sim), 0);
    // The copied spot is global, so it is released here rather than being left for the next test.
    copiedSpot.reset();
}

// At its first size on a 1366 x 768 screen the editor shows every header of its list whole: the
// column widths fit their headers and the window is wide enough for all nine columns.
TEST_F(SpotsView, EditorShowsEveryColumnHeaderAtItsFirstSize)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("151")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 151);
    Spots_Configure();
    select(QStringLiteral("Dock Buttons"));
    editor([&](FrmSpots& e) {
        // Showing the editor and processing events settles its layout. Column widths and the
        // viewport would not be final before that.
        e.show();
        QApplication::processEvents();
        ASSERT_EQ(e.lvSpots->columnCount(), 9);
        const QFontMetrics fm(e.lvSpots->header()->font());
        int right = 0;
        for (int c = 0; c < e.lvSpots->columnCount(); ++c) {
            const QString header = e.lvSpots->columnText(c);
            EXPECT_GE(e.lvSpots->columnWidth(c), fm.horizontalAdvance(header)) << qPrintable(header);
            // Takes the right edge of the column furthest to the right from each section's own
            // position, so the result does not depend on the order in which the columns are
            // displayed.
            right = std::max(right, e.lvSpots->header()->sectionPosition(c) + e.lvSpots->columnWidth(c));
        }
        EXPECT_LE(right, e.lvSpots->viewport()->width());
        // A fixed rectangle is used instead of the real screen, so the result is the same on every
        // machine. frameGeometry includes the window frame, which has to fit as well.
        const QRect screen(0, 0, 1366, 768);
        EXPECT_TRUE(screen.contains(e.frameGeometry()))
            << e.frameGeometry().x() << "," << e.frameGeometry().y() << " " << e.frameGeometry().width() << "x"
            << e.frameGeometry().height();
        e.mnuExit_Click();
    });
    Spots_Collection_Update();
    EXPECT_EQ(editorsSeen, 1);
}

// Exports a normal and a reserved collection from one server and imports them on a second one that
// already has both. This drives the loop asking for another name, to its end and to an early stop.
TEST_F(SpotsView, ExportAndImportWithTheRenameLoop)
{
    Sim first({QStringLiteral("--build"), QStringLiteral("151")});
    ASSERT_TRUE(first.ok());
    logOn(first.port(), 151);
    Spots_Configure();
    const QString dockFile = tmp_.filePath(QStringLiteral("Dock_Buttons.xml"));
    const QString vtFile = tmp_.filePath(QStringLiteral("vt.xml"));
    for (const auto& [row, file] : {std::pair{QStringLiteral("Dock Buttons"), dockFile},
                                    std::pair{QStringLiteral("Default Tap Spots for VT"), vtFile}}) {
        select(row);
        // A structured binding cannot be captured directly in C++17, hence the copy made in the
        // capture list.
        editor([&, file = file](FrmSpots& e) {
            prompts().paths = {file};
            e.mnuExport_Click();
            e.mnuExit_Click();
        });
        Spots_Collection_Update();
    }
    const auto saves = prompts().callsOf(QStringLiteral("saveFile"));
    ASSERT_EQ(saves.size(), 2);
    // The proposed file name is the collection's name with the blank replaced by an underscore.
    EXPECT_TRUE(saves.first().extra.endsWith(QStringLiteral("Dock_Buttons"))) << qPrintable(saves.first().extra);
    EXPECT_EQ(messagesTitled(QStringLiteral("Export Completed")).size(), 2);
    QFile exported(dockFile);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray dock = exported.readAll();
    // The exported collection is itself the root of the file, without the element that wraps the
    // collections on the server.
    EXPECT_TRUE(dock.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tapspots host=\"Dock Buttons\" "));
    EXPECT_FALSE(dock.contains("tapspothosts"));

    // A second server holding both names: the rename loop asks until a new name is given.
    Sim second({QStringLiteral("--build"), QStringLiteral("151")});
    ASSERT_TRUE(second.ok());
    logOn(second.port(), 151);
    Spots_Configure();
    prompts().calls.clear();
    prompts().paths = {dockFile};
    // Four of these answers are used: three times yes to another name and once to proceed. The
    // count of messages below would show a further question, which the fifth answer lets pass.
    prompts().answers = {ui::Answer::Yes, ui::Answer::Yes, ui::Answer::Yes, ui::Answer::Yes, ui::Answer::Yes};
    // "Dock Buttons" is in use and "VT" stands for a reserved collection, so both are turned down.
    // "Receiving" is free and ends the loop, so with the file's own name three names were refused.
    prompts().inputs = {QStringLiteral("Dock Buttons"), QStringLiteral("VT"), QStringLiteral("Receiving")};
    Spots_Collection_Import();
    const auto inputs = prompts().callsOf(QStringLiteral("input"));
    ASSERT_EQ(inputs.size(), 3);
    EXPECT_EQ(inputs.first().text, QStringLiteral("New Tap Spot Collection Name"));
    EXPECT_EQ(prompts().callsOf(QStringLiteral("message")).size(), 4);   // three times exists, once proceed
    QByteArray stored = second.readStored(kFile, 1);
    const QList<QByteArray> after = collectionsOf(stored);
    ASSERT_EQ(after.size(), 6);
    EXPECT_EQ(flat(QByteArray(after.last()).replace("host=\"Receiving\"", "host=\"Dock Buttons\"")),
              flat(collectionsOf(sampleFile()).at(4)));
    // After the import the new collection is the current row, ready to be opened.
    ASSERT_NE(main.list.currentRow(), nullptr);
    EXPECT_EQ(main.list.currentRow()->text(0), QStringLiteral("Receiving"));

    // A reserved export is listed under its long name: asked again; declining stops it.
    prompts().calls.clear();
    prompts().paths = {vtFile};
    prompts().answers = {ui::Answer::No};
    Spots_Collection_Import();
    const auto asked = prompts().callsOf(QStringLiteral("message"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().title, QStringLiteral("Import Tap Spot Collection"));
    EXPECT_TRUE(asked.first().text.contains(QStringLiteral("\r\n\r\nDefault Tap Spots for VT\r\n\r\n")));
    // Still the one upload of the first import, so the declined one sent nothing.
    EXPECT_EQ(puts(second), 1);
}

// Covers two ways a save can fail: the server refuses the upload, or the file was not fetched to
// its end. In the first case the editor must keep the user's change, and in the second nothing may
// be uploaded.
TEST_F(SpotsView, FailedSavesKeepTheEditorOpenAndNothingIsWrittenFromACutFetch)
{
    // The simulator is told to refuse one upload of this file, so the next attempt goes through.
    Sim sim({QStringLiteral("--build"), QStringLiteral("151"), QStringLiteral("--refuse-put"), QStringLiteral("tapspots.xml:1")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 151);
    Spots_Configure();
    select(QStringLiteral("Default Tap Spots for 3270"));
    editor([&](FrmSpots& e) {
        EXPECT_TRUE(e.tCollectionName->isReadOnly());
        // A reserved collection emptied is refused before anything is written.
        selectSpot(e, QStringLiteral("PF3"));
        // PF3 is the only spot of this collection, so removing it leaves a reserved collection
        // empty.
        SpotMaint_Remove(e);
        prompts().answers = {ui::Answer::Yes};
        e.mnuExit_Click();   // Yes: save
        EXPECT_EQ(messagesTitled(QStringLiteral("Tap Spots are Required")).size(), 1);
        // The editor still holds the change, so the test can add a spot and try again with the
        // same window.
        EXPECT_TRUE(e.ChangesMade);
        spotActs = {fill(QStringLiteral("PF12"), QStringLiteral("[pf12]"))};
        SpotMaint_Add(e);
        // The first upload is refused: the editor stays with its change, the local copy as the server's.
        prompts().answers = {ui::Answer::Yes};
        e.mnuExit_Click();
        EXPECT_EQ(messagesTitled(QStringLiteral("Save Tap Spots File")).size(), 1);
        EXPECT_TRUE(e.ChangesMade);
        QFile local(localCopy(kFile));
        ASSERT_TRUE(local.open(QIODevice::ReadOnly));
        // The refused content must not remain in the local copy, or later reads would show spots
        // the server does not have.
        EXPECT_EQ(local.readAll(), sampleFile());
        // Second attempt with the same change. It succeeds without anything being entered again.
        e.mnuSave_Click();
        EXPECT_FALSE(e.ChangesMade);
    });
    Spots_Collection_Update();
    const QByteArray stored = sim.readStored(kFile, 1);
    const QList<QByteArray> after = collectionsOf(stored);
    ASSERT_EQ(after.size(), 5);
    // The reserved collection is stored under its short name and, like any updated one, written
    // last.
    EXPECT_EQ(hostOf(after.last()), "3270");
    EXPECT_TRUE(after.last().contains(R"(<spot from="PF12" to="[pf12]" caption=""></spot>)"));

    Sim cut({QStringLiteral("--build"), QStringLiteral("151"), QStringLiteral("--cut-get"), QStringLiteral("tapspots.xml")});
    ASSERT_TRUE(cut.ok());
    logOn(cut.port(), 151);
    // Empties the list left by the first server, so that rows seen below could only come from the
    // incomplete file.
    main.list.clearRows();
    Spots_Configure();
    EXPECT_TRUE(listed().isEmpty());
    // Whatever is still in memory, a copy not read to its end is never written back.
    tapSpots = colSpots{};
    // Sets the names as an update of an existing collection would have them. Spots_Save is then
    // called directly, because with an empty list no editor can be opened.
    spotCollectionOriginalName = QStringLiteral("Dock Buttons");
    spotCollectionName = spotCollectionOriginalName;
    EXPECT_FALSE(Spots_Save(serverLink()));
    EXPECT_EQ(puts(cut), 0);
}

// The user may view collections but not change them. The test looks at what the editor hides or
// locks, and then sets off the actions directly to show that they have no effect either.
TEST_F(SpotsView, ViewRightAloneChangesNothing)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("151")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 151, {RIGHT_TAPSPOTS_VIEW});
    Spots_Configure();
    select(QStringLiteral("Dock Buttons"));
    editor([&](FrmSpots& e) {
        EXPECT_FALSE(e.popEditor->menuAction()->isVisible());
        EXPECT_FALSE(e.mnuSave->isVisible());
        EXPECT_FALSE(e.mnuExport->isVisible());
        EXPECT_TRUE(e.tCollectionName->isReadOnly());
        for (QWidget* w : std::initializer_list<QWidget*>{e.tDelimiters, e.ckTapNumbers, e.ckAllowMouseMove, e.cmbFillShortNumbers})
            EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
        // Neither the keys nor a double click change anything.
        selectSpot(e, QStringLiteral("ENTER"));
        // Triggered directly, as a keyboard shortcut could do even though the menus are hidden.
        for (QAction* a : {e.mnuSave, e.popAdd, e.popEdit, e.popDelete, e.popCopySpot, e.popPasteSpot, e.popLoadDefaults})
            a->trigger();
        e.tmrPopup_Timer();
        e.lvSpots_DblClick();
        EXPECT_FALSE(e.ChangesMade);
        EXPECT_EQ(spotDialogs, 0);
        // The sample's Dock Buttons has five spots, so neither the delete nor the load of defaults
        // had any effect.
        EXPECT_EQ(tapSpots.Count(), 5);
        e.mnuExit_Click();
    });
    Spots_Collection_Update();
    EXPECT_EQ(editorsSeen, 1);
    EXPECT_EQ(puts(sim), 0);
}

// Opens the preview twice from the editor and compares the buttons placed on one map. It also
// shows that unsaved spots take part, that the chosen map is remembered, and that previewing
// uploads nothing.
TEST_F(SpotsView, PreviewShowsTheEditorsSpotsOverTheServersMaps)
{
    installSpotsPreview();
    Sim sim({QStringLiteral("--build"), QStringLiteral("151")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port(), 151);
    Spots_Configure();
    select(QStringLiteral("Dock Buttons"));
    // Describes each button on the map by its key, which holds row and column, and by its width.
    const auto elements = [](const frmScreenDesigner& w) {
        QStringList out;
        for (const auto& e : w.thisRefScreen->screenElements)
            out << e->key + QStringLiteral(" w%1").arg(e->elementWidth);
        return out;
    };
    QStringList firstRows;
    QStringList shownFirst;
    QStringList pickButtons;
    QString titles;
    // Answers the preview window in place of a user. The function refers to local variables, so it
    // has to be removed before the test ends.
    frmScreenDesigner::modalDriver() = [&](frmScreenDesigner& w) {
        firstRows << w.lvElements->currentItem()->text();
        titles = w.windowTitle();
        // Only the first opening lists the maps and switches to pickmap. The second just records
        // the map it starts with, which must be the one chosen before.
        if (firstRows.size() == 1) {
            for (int i = 0; i < w.lvElements->count(); ++i)
                shownFirst << w.lvElements->item(i)->text();
            w.lvElements->setCurrentItem(w.lvElements->findItems(QStringLiteral("pickmap"), Qt::MatchExactly).first());
            pickButtons = elements(w);
            shot(w, QStringLiteral("preview-pickmap"));
        }
        w.close();
    };
    editor([&](FrmSpots& e) {
        ASSERT_TRUE(e.mnuPreview->isVisible());
        // A spot added and not saved is previewed.
        spotActs << fill(QStringLiteral("Qty"), QStringLiteral("[enter]"));
        SpotMaint_Add(e);
        // The first call selects pickmap and the second checks that this choice was kept.
        e.mnuPreview_Click();
        e.mnuPreview_Click();
        prompts().answers = {ui::Answer::No};
        e.mnuExit_Click();
    });
    Spots_Collection_Update();
    frmScreenDesigner::modalDriver() = {};
    // The previewer is installed globally, so it is taken out again for the tests that follow.
    spotsPreviewer() = {};
    EXPECT_EQ(shownFirst, (QStringList{"inv3270", "ord_screen", "pickmap", "ship_vt"}));
    // The second preview starts on the map chosen when the first was closed.
    EXPECT_EQ(firstRows, (QStringList{"inv3270", "pickmap"}));
    EXPECT_EQ(titles, QStringLiteral("Previewing Velmora Tap Spot Collection 'Dock Buttons'"));
    // Qty (unsaved), the regular expression's match, ENTER, and the two keys of row 24 (F12=Cancel
    // holds to rows 20 to 24, MENU to row 1, where it is not).
    EXPECT_EQ(pickButtons, (QStringList{"Row 05 Col 002 w3", "Row 22 Col 002 w7", "Row 23 Col 002 w2",
                                        "Row 24 Col 011 w6", "Row 24 Col 002 w4"}));
    // The maps were fetched for each preview; nothing was stored.
    int gets = 0;
    for (const QString& r : sim.requests())
        gets += r.contains(QLatin1String("screenmaps.xml")) && !r.startsWith(QLatin1String("A8~0B~P~")) ? 1 : 0;
    // At least one fetch for each of the two previews, so the maps are not taken from an earlier
    // one.
    EXPECT_GE(gets, 2);
    // Wider than puts(): no upload of any file is allowed here, the screen maps included.
    for (const QString& r : sim.requests())
        EXPECT_FALSE(r.startsWith(QLatin1String("A8~0B~P~"))) << r.toStdString();
    EXPECT_EQ(sim.readFile(kFile), sampleFile());

    // A server without screen maps: the message, and no window.
    Sim bare({QStringLiteral("--build"), QStringLiteral("151")}, {{QStringLiteral("screenmaps.xml"), QByteArray("<screen_maps/>")}});
    ASSERT_TRUE(bare.ok());
    logOn(bare.port(), 151);
    bool opened = false;
    frmScreenDesigner::modalDriver() = [&opened](frmScreenDesigner&) { opened = true; };
    // Called with a collection name and without an open editor.
    Spots_Collection_Preview(QStringLiteral("Dock Buttons"));
    frmScreenDesigner::modalDriver() = {};
    EXPECT_FALSE(opened);
    const auto none = messagesTitled(QStringLiteral("No Screen Maps"));
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none.first().text,
              QStringLiteral("There are no screen maps in the collection. You must Export Screen Maps first."));
}
