// The tile collections' view and its commands against the stand-in server: the list, a save that
// stores exactly one collection (every other byte as the server held it), delete, copy and paste
// across servers, export and import on a second server, and the fetch or upload that fails.

#include "../e2e_logon/support.h"

#include "admin/core/designerlink.h"
#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/servers.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/tiles/briopanels.h"
#include "admin/tiles/ui/briopanelsview.h"
#include "admin/tiles/ui/tiledesigner.h"
#include "admin/designer/ui/frmscreendesigner.h"
#include "admin/core/startup.h"
#include "platform/ini/profile.h"
#include "platform/ui/listview.h"
#include "tests/support/viewwindow.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

const QString kFile = QStringLiteral("briopanels.xml");

// Collections 1, 2 and 7, which a Sim started without files of its own also serves. If the file
// can't be opened the result is empty, and the comparisons with stored bytes fail.
QByteArray sampleFile()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/briopanels.xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The `tile` elements of a file as stored, in order (each on a line of its own).
QList<QByteArray> tilesOf(const QByteArray& file)
{
    QList<QByteArray> out;
    for (const QByteArray& line : file.split('\n')) {
        // Indentation and line ends are cut, so an element compares equal wherever it stands in a
        // file. A tile spread over several lines would yield just its first line.
        const QByteArray t = line.trimmed();
        if (t.startsWith("<tile "))
            out << t;
    }
    return out;
}

// Counts the uploads of the collections file in the server's request log. Zero shows that a
// command ended before it tried to store anything.
int puts(const Sim& sim)
{
    int n = 0;
    for (const QString& r : sim.requests())
        n += r.startsWith(QLatin1String("A8~0B~P~")) && r.contains(kFile) ? 1 : 0;
    return n;
}

// Builds a button from the values that vary between the tests' elements. Font, transparency and
// colours are fixed here and appear again in the expected XML of the save test, so a change here
// needs the same change there.
clsTileElement button(int row, int col, int height, int width, const QString& caption, const QString& just,
                      const QString& script, bool menu, bool keyboard)
{
    clsTileElement b;
    b.elementRow = qint16(row);
    b.elementCol = qint16(col);
    b.elementHeight = qint16(height);
    b.elementWidth = qint16(width);
    b.elementCaption = caption;
    b.elementFont = QStringLiteral("[designer]~Roboto");
    b.elementJustification = just;
    b.elementTransparency = 30;
    b.elementCaptionRGB = QStringLiteral("FFFFFF");
    b.elementBackgroundRGB = QStringLiteral("888888");
    b.elementBorderRGB = QStringLiteral("000000");
    b.elementBrioMenu = menu;
    b.elementKeyboard = keyboard;
    b.elementScript = script;
    return b;
}

// The tile code works on global variables: the loaded collections, the one being edited, its page
// and the copied one. A test logs on, calls BrioPanels_Configure to fetch the file and fill the
// list, selects a row and runs a command. Answers and file paths for dialogs are put into
// prompts() beforehand, and the dialogs shown are read from its calls afterwards.
class BrioPanelsView : public qv::admin::test::LogOnFixture {
protected:
    void TearDown() override
    {
        // These globals outlive the test, so a copied or half-edited collection would otherwise
        // turn up in the next one. They are cleared before the base fixture takes down its own
        // part.
        tileCollections.Clear();
        thisTileCol.reset();
        thisTilePage.reset();
        copiedTileCol.reset();
        BrioPanels_Forget();
        designerCalls().clear();
        LogOnFixture::TearDown();
    }
    void logOn(quint16 port)
    {
        // Nothing is sent here: the server is added and marked as if an administrator with all 200
        // rights had logged on. A second call with another port moves the test to another server,
        // while copiedTileCol stays as it is.
        addServer(port, 210);
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
        currentServer->serverUserFlags = QString(200, QLatin1Char('Y'));
    }
    void select(const QString& key)
    {
        ui::ListRow* row = main.list.row(key);
        // A missing row ends this helper but not the calling test, which goes on with the old
        // selection. Keys have the form "ID 2", not the bare number shown in the list.
        ASSERT_NE(row, nullptr) << key.toStdString();
        main.list.setCurrentRow(row);
    }
    QStringList rows() const
    {
        QStringList out;
        for (ui::ListRow* r : const_cast<ui::ListView&>(main.list).rows())
            out << r->text(0);
        return out;
    }
    QString selected() const
    {
        const auto r = const_cast<ui::ListView&>(main.list).selectedRows();
        // An empty string stands for no selection; with several rows selected, the first one
        // counts.
        return r.isEmpty() ? QString() : r.first()->text(0);
    }
    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = tmp_.filePath(QString::fromLatin1(name));
        QFile f(path);
        // EXPECT, because ASSERT can't be used in a function that returns a value. The path
        // returned is meant for prompts().paths.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    qv::admin::test::ViewWindow main;
};

} // namespace

// Builds a collection in memory as the designer would, saves it and compares the complete stored
// file, so that a changed byte in another collection shows up too.
TEST_F(BrioPanelsView, ListsTheCollectionsAndSavesOneInPlace)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    const QByteArray sample = sampleFile();
    BrioPanels_Configure();
    EXPECT_EQ(main.caption, QStringLiteral("Manage BrioPanels Collections"));
    // The gap between 2 and 7 matters below: the next free id is 3, not 8.
    EXPECT_EQ(rows(), (QStringList{"1", "2", "7"}));
    EXPECT_EQ(main.list.columnText(1), QStringLiteral("Collection Name"));
    // After the ID come the name, the rows, the columns and the number of pages.
    EXPECT_EQ(main.list.row(QStringLiteral("ID 1"))->subItems(), (QStringList{"Receiving", "5", "21", "3"}));
    EXPECT_TRUE(prompts().calls.isEmpty());

    // What the designer's Save Changes stores: a collection with two pages and buttons of every
    // kind, written after the others, which stay byte for byte.
    auto c = std::make_shared<clsTileCol>();
    c->tileID = qint16(BrioPanels_GetTileID());
    c->tileRows = 5;
    c->tileCols = 21;
    // The blanks around this name and around the page name Main are gone in the stored file. The
    // blank in front of the [enter] script must stay, since a script is stored as it is.
    c->tileName = QStringLiteral(" Dock ");
    c->tileHAlign = QStringLiteral("right");
    c->tileVAlign = QStringLiteral("top");
    // vupscale is left at its default, which the expected XML has as false.
    c->tileHUpscale = true;
    c->tilePages = std::make_shared<colTilePages>();
    auto first = std::make_shared<colTileElems>();
    // The key is made from the same row and column as the element and must change along with them.
    first->Add(button(1, 1, 1, 4, QStringLiteral("[uni f015]"), QStringLiteral("L"), QStringLiteral(" [enter]"), true, false),
               colTileElems::keyOf(1, 1));
    first->Add(button(2, 1, 2, 3, QStringLiteral("A & B"), QStringLiteral("C"), QStringLiteral("[tile_next]"), false, true),
               colTileElems::keyOf(2, 1));
    auto second = std::make_shared<colTileElems>();
    // Columns 19 to 21 of 21, so the button ends exactly at the right edge. It is added before the
    // one at row 1, and the stored page keeps that order instead of sorting by position.
    second->Add(button(5, 19, 1, 3, QStringLiteral("Go"), QStringLiteral("R"), QStringLiteral("GO"), true, true),
                colTileElems::keyOf(5, 19));
    second->Add(button(1, 1, 4, 18, QStringLiteral("Fill"), QStringLiteral("F"), QStringLiteral("[tile_hide]"), false, false),
                colTileElems::keyOf(1, 1));
    // The key joins the page number and the name without its blanks, while the name itself is
    // passed in untrimmed.
    c->tilePages->Add(1, QStringLiteral(" Main "), first, QStringLiteral("Page 1Main"));
    c->tilePages->Add(2, QStringLiteral("Extra"), second, QStringLiteral("Page 2Extra"));
    c->key = colTileCols::keyOf(c->tileID);
    EXPECT_EQ(c->tileID, 3);
    // BrioPanels_Save takes the collection from this global; its argument is just the link to the
    // server.
    thisTileCol = c;
    ASSERT_TRUE(BrioPanels_Save(serverLink()));
    const QByteArray stored = sim.readStored(kFile, 1);
    // The new collection is a single line, with the ampersand of the caption escaped. The string
    // is written out by hand so that attribute order and spacing are checked as well.
    const QByteArray written =
        R"(<tile id="3" rows="5" cols="21" hupscale="true" halign="right" vupscale="false" valign="top">Dock)"
        R"(<page number="1">Main)"
        R"(<element type="button" row="1" col="1" height="1" width="4" caption="[uni f015]" font="[designer]~Roboto" just="L" trans="30" caption_rgb="FFFFFF" background_rgb="888888" border_rgb="000000" menu="true" keyboard="false"> [enter]</element>)"
        R"(<element type="button" row="2" col="1" height="2" width="3" caption="A &amp; B" font="[designer]~Roboto" just="C" trans="30" caption_rgb="FFFFFF" background_rgb="888888" border_rgb="000000" menu="false" keyboard="true">[tile_next]</element>)"
        R"(</page><page number="2">Extra)"
        R"(<element type="button" row="5" col="19" height="1" width="3" caption="Go" font="[designer]~Roboto" just="R" trans="30" caption_rgb="FFFFFF" background_rgb="888888" border_rgb="000000" menu="true" keyboard="true">GO</element>)"
        R"(<element type="button" row="1" col="1" height="4" width="18" caption="Fill" font="[designer]~Roboto" just="F" trans="30" caption_rgb="FFFFFF" background_rgb="888888" border_rgb="000000" menu="false" keyboard="false">[tile_hide]</element>)"
        R"(</page></tile>)";
    QByteArray expected = sample;
    // The new element goes in after the last tile, with two blanks of indentation, although its id
    // 3 is lower than 7. Nothing else in the sample is touched.
    expected.replace("</tile>\n</briopanels>", "</tile>\n  " + written + "\n</briopanels>");
    EXPECT_EQ(stored, expected);

    // Read back: the list shows it.
    BrioPanels_ListLoad();
    // The list orders by number, so 3 stands before 7 here even though it comes last in the file.
    EXPECT_EQ(rows(), (QStringList{"1", "2", "3", "7"}));
    EXPECT_EQ(main.list.row(QStringLiteral("ID 3"))->subItems(), (QStringList{"Dock", "5", "21", "2"}));

    // A picture of the view when QV_SHOT_DIR names a folder (for looking at it).
    const QString shots = qEnvironmentVariable("QV_SHOT_DIR");
    if (!shots.isEmpty()) {
        select(QStringLiteral("ID 2"));
        main.list.resize(760, 220);
        main.list.show();
        QApplication::processEvents();
        main.list.grab().save(shots + QStringLiteral("/briopanels-view.png"));
    }
}

// Runs the same delete twice, first declined and then confirmed, to show that the question comes
// before any upload.
TEST_F(BrioPanelsView, DeleteAsksAndRemovesOnlyThatCollection)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    const QByteArray sample = sampleFile();
    BrioPanels_Configure();
    select(QStringLiteral("ID 2"));

    // Answers must be in place before the command runs, as the question is put and answered within
    // the call.
    prompts().answers = {ui::Answer::No};
    BrioPanels_Delete();
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("Delete BrioPanels Collection"));
    EXPECT_EQ(prompts().calls[0].text, QString::fromUtf8("Are you sure that you want to delete the BrioPanels Collection\r\n"
                                                         "ID 2 named 'Yard \u201cNorth\u201d'?"));
    EXPECT_EQ(puts(sim), 0);

    prompts().answers = {ui::Answer::Yes};
    BrioPanels_Delete();
    const QList<QByteArray> before = tilesOf(sample);
    const QList<QByteArray> after = tilesOf(sim.readStored(kFile, 1));
    // Places 0 and 2 are the collections 1 and 7; both must come back with the same bytes.
    EXPECT_EQ(after, (QList<QByteArray>{before.at(0), before.at(2)}));
    EXPECT_EQ(rows(), (QStringList{"1", "7"}));
}

// Copies a collection on one server and pastes it on another whose file can't be loaded
// completely. The new id has to come from the second file, including the collections that the load
// never reached.
TEST_F(BrioPanelsView, CopyPastesOnAnotherServerWithAFreeIdOfThatFile)
{
    Sim from;
    ASSERT_TRUE(from.ok());
    logOn(from.port());
    BrioPanels_Configure();
    EXPECT_FALSE(copiedTileCol);
    select(QStringLiteral("ID 1"));
    BrioPanels_Copy();
    ASSERT_TRUE(copiedTileCol);
    // A copy has no id and no key, since a free number can be chosen only once the target file is
    // known.
    EXPECT_EQ(copiedTileCol->tileID, 0);
    EXPECT_TRUE(copiedTileCol->key.isEmpty());
    EXPECT_EQ(copiedTileCol->tileName, QStringLiteral("Receiving"));
    // Holds on to the original after the second server's load has replaced the collections, so
    // that it can be checked once the designer has closed.
    const auto source = tileCollections.Item(QStringLiteral("ID 1"));

    // The other server's file: collection 1, one that stops the load (id 2), then 3.
    const QByteArray other =
        "<briopanels>\n"
        R"(  <tile id="1" rows="2" cols="2" hupscale="true" halign="left" vupscale="true" valign="top">A</tile>)" "\n"
        R"(  <tile id="2" rows="2" cols="2" hupscale="true" halign="left" vupscale="true">B</tile>)" "\n"
        R"(  <tile id="3" rows="2" cols="2" hupscale="true" halign="left" vupscale="true" valign="top">C</tile>)" "\n"
        "</briopanels>\n";
    // Collection 2 has no valign attribute, and that is where the load stops. Collection 3 is
    // complete but comes after it.
    Sim to({}, {{kFile, other}});
    ASSERT_TRUE(to.ok());
    logOn(to.port());
    prompts().calls.clear();
    BrioPanels_Configure();
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].title, QStringLiteral("BrioPanels_Load"));
    EXPECT_TRUE(rows().isEmpty());   // a load that stopped leaves the list as it was

    // 2 and 3 were never read, yet are not free; the designer opens with the pages, no name, and
    // the collection counted as changed. Exit -> No stores nothing.
    QStringList opened;
    // The driver acts in place of the user while the designer is open and has to close it, or
    // BrioPanels_Add would not return. The answer No is for the question about unsaved changes
    // that Exit brings up.
    frmScreenDesigner::modalDriver() = [&](frmScreenDesigner& w) {
        TileDesigner& d = *TileDesigner::current();
        opened << d.lblTileID->text() << d.txtTileRows->text() << d.txtTileCols->text()
               << QString::number(d.lvPages->topLevelItemCount()) << d.txtTileName->text();
        EXPECT_TRUE(d.tileChangesMade);
        prompts().answers = {ui::Answer::No};
        w.mnuFileExit_Click();
    };
    BrioPanels_Add(copiedTileCol);
    // The driver is shared by all designer windows and refers to local variables of this test, so
    // it must not stay set.
    frmScreenDesigner::modalDriver() = {};
    // The id is 4 because 1, 2 and 3 are all in the file. The 5 rows, 21 columns and 3 pages come
    // from the copied collection; the name is left for the user to fill in.
    EXPECT_EQ(opened, (QStringList{"4", "5", "21", "3", ""}));
    EXPECT_EQ(puts(from) + puts(to), 0);
    EXPECT_EQ(source->tilePages->Item(1)->pageName, QStringLiteral("Main"));
    EXPECT_FALSE(thisTileCol);

    // A collection saved on this server keeps the unread ones as they are.
    auto c = TileCol_Copy(*copiedTileCol);
    c->tileID = qint16(BrioPanels_GetTileID());
    c->tileName = QStringLiteral("Pasted");
    thisTileCol = c;
    ASSERT_TRUE(BrioPanels_Save(serverLink()));
    const QList<QByteArray> after = tilesOf(to.readStored(kFile, 1));
    ASSERT_EQ(after.size(), 4);
    // The first three elements are unchanged, even the one that the load could not accept.
    EXPECT_EQ(after.mid(0, 3), tilesOf(other));
    EXPECT_TRUE(after.at(3).startsWith(R"(<tile id="4" rows="5" cols="21" )")) << after.at(3).constData();
    EXPECT_TRUE(after.at(3).contains(">Pasted<page number=\"1\">Main<element "));
}

// Takes collection 7 through a file to a server that already has a 7, so the import must give it
// another number and leave the rest as exported.
TEST_F(BrioPanelsView, ExportThenImportOnASecondServer)
{
    Sim from;
    ASSERT_TRUE(from.ok());
    logOn(from.port());
    BrioPanels_Configure();
    const QString exported = tmp_.filePath(QStringLiteral("Picking.xml"));

    // Export runs on the designer's working collection.
    thisTileCol = TileCol_Copy(*tileCollections.Item(QStringLiteral("ID 7")));
    prompts().paths = {exported};
    BrioPanels_Export();
    // The two calls are the file dialog and the message that the export is done. The dialog
    // suggests the collection's name as the file name.
    ASSERT_EQ(prompts().calls.size(), 2);
    EXPECT_EQ(prompts().calls[0].extra.section(QLatin1Char('/'), -1), QStringLiteral("Picking"));
    EXPECT_EQ(prompts().calls[1].title, QStringLiteral("Export Completed"));
    QFile f(exported);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // An export file is the bare tile element as the server stores it, without the briopanels
    // element around it.
    EXPECT_EQ(f.readAll(), tilesOf(sampleFile()).at(2));
    thisTileCol.reset();

    Sim to;
    ASSERT_TRUE(to.ok());
    logOn(to.port());
    BrioPanels_Configure();
    select(QStringLiteral("ID 1"));
    prompts().calls.clear();
    prompts().paths = {exported};
    prompts().answers = {ui::Answer::Yes};
    BrioPanels_Import();
    ASSERT_EQ(prompts().calls.size(), 2);
    EXPECT_EQ(prompts().calls[1].text, QStringLiteral("You have selected to import this BrioPanels collection:\r\n\r\n"
                                                      "Picking\r\n\r\nDo you wish to proceed?"));
    const QList<QByteArray> after = tilesOf(to.readStored(kFile, 1));
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after.mid(0, 3), tilesOf(sampleFile()));
    QByteArray renumbered = tilesOf(sampleFile()).at(2);
    // With 1, 2 and 7 taken, the import gets 3. The id is the one attribute that may differ from
    // the exported bytes.
    renumbered.replace("<tile id=\"7\"", "<tile id=\"3\"");
    EXPECT_EQ(after.at(3), renumbered);
    EXPECT_EQ(selected(), QStringLiteral("3"));
    EXPECT_EQ(main.list.row(QStringLiteral("ID 3"))->subItems(), (QStringList{"Picking", "4", "40", "1"}));

    // A whole briopanels.xml is no export file; a declined import stores nothing.
    prompts().calls.clear();
    prompts().paths = {file("whole.xml", sampleFile())};
    BrioPanels_Import();
    // The file dialog and the message make two calls; the question whether to proceed is not
    // reached.
    ASSERT_EQ(prompts().calls.size(), 2);
    EXPECT_EQ(prompts().calls[1].text, QStringLiteral("No BrioPanels collection found to import."));
    prompts().paths = {exported};
    prompts().answers = {ui::Answer::No};
    BrioPanels_Import();
    // The one upload is that of the first import; neither of the two later attempts added another.
    EXPECT_EQ(puts(to), 1);
}

// The fetch breaks off, so no complete copy of the file is at hand. A save built on it could drop
// collections that the server still has, which is why the import must stop before uploading.
TEST_F(BrioPanelsView, ACutFetchLeavesTheListAndRefusesTheSave)
{
    Sim sim({QStringLiteral("--cut-get"), kFile});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    BrioPanels_Configure();
    EXPECT_TRUE(rows().isEmpty());

    const QByteArray exported = tilesOf(sampleFile()).at(2);
    prompts().calls.clear();
    prompts().paths = {file("picking.xml", exported)};
    prompts().answers = {ui::Answer::Yes};
    BrioPanels_Import();
    EXPECT_EQ(puts(sim), 0);
    ASSERT_FALSE(prompts().calls.isEmpty());
    // Looks at the last call, because the file dialog and the question come before the error.
    EXPECT_EQ(prompts().calls.last().title, QStringLiteral("Save BrioPanels File"));
    EXPECT_TRUE(prompts().calls.last().text.contains(QStringLiteral("briopanels.xml"))) << prompts().calls.last().text.toStdString();
    EXPECT_EQ(sim.readFile(kFile), sampleFile());
}

// The server turns down the first upload and takes the next. After the failure, file and memory
// must be as before, or the refused collection would go along with the next save.
TEST_F(BrioPanelsView, ARefusedUploadSaysSoAndPutsTheCopyBack)
{
    Sim sim({QStringLiteral("--refuse-put"), kFile + QStringLiteral(":1")});
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    BrioPanels_Configure();
    prompts().paths = {file("picking.xml", tilesOf(sampleFile()).at(2))};
    prompts().answers = {ui::Answer::Yes};
    BrioPanels_Import();
    // The file dialog, the question and the error message, in that order.
    ASSERT_EQ(prompts().calls.size(), 3);
    EXPECT_EQ(prompts().calls[2].title, QStringLiteral("Save BrioPanels File"));
    EXPECT_EQ(prompts().calls[2].text, QStringLiteral("Unable to save settings to server.\r\nMake sure the server is "
                                                      "running and that a valid IP route exists."));
    EXPECT_EQ(prompts().calls[2].icon, ui::Icon::Critical);
    // The local copy is the server's again, and so are the collections in memory; no row added.
    QFile local(localCopy(kFile));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_EQ(local.readAll(), sampleFile());
    // ID 3 is the number the import would have been given, so its absence shows that the
    // collection was taken out again.
    EXPECT_FALSE(tileCollections.Exists(QStringLiteral("ID 3")));
    EXPECT_EQ(rows(), (QStringList{"1", "2", "7"}));

    // The next save goes through and carries only its own change.
    select(QStringLiteral("ID 2"));
    prompts().calls.clear();
    prompts().answers = {ui::Answer::Yes};
    BrioPanels_Delete();
    // One call, the delete question, means that this time no error was reported.
    EXPECT_EQ(prompts().calls.size(), 1);
    const QList<QByteArray> before = tilesOf(sampleFile());
    // Collection 2 is missing and nothing has been added, so the refused import left no trace in
    // what was uploaded.
    EXPECT_EQ(tilesOf(sim.readStored(kFile, 1)), (QList<QByteArray>{before.at(0), before.at(2)}));
    EXPECT_EQ(rows(), (QStringList{"1", "7"}));
}

// The setting holds the column and the direction: 2 is the Rows column, and the 1 after the tilde
// makes it descending. It has to be written before BrioPanels_Configure, which sets up the list
// from it.
TEST_F(BrioPanelsView, StoredSortColumnOrdersTheListByNumber)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    logOn(sim.port());
    // Rows descending: 27, 5, 4 (as text it would be 5, 4, 27).
    ASSERT_TRUE(qv::ini::writeString(iniPath(), QStringLiteral("BRIOPANELS"), QStringLiteral("sort_column"),
                                     QStringLiteral("2~1")));
    BrioPanels_Configure();
    // By their rows, collection 2 has 27, collection 1 has 5 and collection 7 has 4.
    EXPECT_EQ(rows(), (QStringList{"2", "1", "7"}));
    // The star marks the column that the list is sorted by; the ID heading must not have it.
    EXPECT_EQ(main.list.columnText(2), QStringLiteral("Rows*"));
    EXPECT_EQ(main.list.columnText(0), QStringLiteral("ID"));
}
