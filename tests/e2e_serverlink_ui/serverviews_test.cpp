// The server dialog, list, tree and status queries in the running administrator, against the
// stand-in server on loopback addresses.

#include "support.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/serverlink/ui/frmserverip.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/shell/ui/frmadmin.h"
#include "platform/ini/profile.h"
#include "platform/print/printroad.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QComboBox>
#include <QFileInfo>
#include <QPrinter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace qv::admin::test {
namespace {

// Runs the administrator from an INI file and server list prepared in advance and reads the
// outcome back from the list, tree, status texts, INI file and servers.xml. Those files have to be
// written before startAdmin, which loads them and starts asking the servers. Answers to messages
// and the dialog's driver are likewise set before the call that needs them. Queries go on while
// events are handled, so final rows and datagram counts are read after waitUntil has seen
// Servers_QueryRunning turn false. This red is expected on the version cell of a server newer than
// the administrator.
const QColor kRed(255, 0, 0);

// Name and address go in unescaped, so they must not contain characters with a meaning in XML. The
// skip attribute brings its own leading space, and without it nothing is left between the port and
// the closing bracket. The name is filled in last, so a percent sign in it is not taken for a
// placeholder.
QString serverXml(const QString& name, const QString& ip, quint16 port, bool skip = false)
{
    return QStringLiteral("<server server_ip=\"%1\" server_port=\"%2\"%3>%4</server>")
        .arg(ip)
        .arg(port)
        .arg(skip ? QStringLiteral(" server_skip=\"true\"") : QString())
        .arg(name);
}

// The row of the server at ip (rows are keyed by address and port; the tests' servers differ by
// address).
ui::ListRow* row(const QString& ip)
{
    for (ui::ListRow* r : frmAdmin()->lvAdmin->rows()) {
        if (r->key().startsWith(QStringLiteral("IP-") + ip + QLatin1Char(':')))
            return r;
    }
    return nullptr;
}

QString cell(const QString& ip, int column)
{
    ui::ListRow* r = row(ip);
    // The text for a missing row differs from an empty cell, so a check for an empty cell fails
    // when the row is gone. The server's name is column 0 here, which puts the columns one higher
    // than in serverRowCells: version 3, serial 4, up time 7, connections 8.
    return r ? r->text(column) : QStringLiteral("<no row>");
}

QString currentServerIni()
{
    // Read from the INI file and not from currentServer, to see what the next start would find.
    return ini::getString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("current_server"));
}

class ServerViews : public AdminFixture {};

TEST_F(ServerViews, ServerAddedThroughTheDialogIsSavedQueriedAndShown)
{
    Sim sim({QStringLiteral("--build"), QStringLiteral("211"), QStringLiteral("--serial"), QStringLiteral("QVSIM00001")});
    ASSERT_TRUE(sim.ok());
    writeProgramIni();
    prompts().answers = {ui::Answer::Yes};   // "No Servers Defined": define one now
    QStringList captions;
    // Set before startAdmin, because with no servers defined the start itself opens the dialog
    // once the question is answered with Yes.
    setServerDialogDriver([&](FrmServerIP& d) {
        captions << d.windowTitle();
        d.tServerName->setText(QStringLiteral("Sim lab"));
        d.tServerIP->setEditText(QStringLiteral("127.000.000.001"));
        d.tServerPort->setText(QStringLiteral("0"));
        d.OKButton->click();   // refused: the dialog stays with what was typed
        // Cancel stays true until the fields are accepted. The address is already rewritten
        // without its leading zeros although the port was refused, because it is checked and
        // cleaned before the port.
        EXPECT_TRUE(d.Cancel);
        EXPECT_EQ(d.tServerIP->currentText(), QStringLiteral("127.0.0.1"));
        d.tServerPort->setText(QString::number(sim.port()));
        d.OKButton->click();
    });
    ASSERT_TRUE(startAdmin());
    // One caption for two clicks on OK: the refused attempt did not close and reopen the dialog.
    EXPECT_EQ(captions, QStringList{"Add New Quorvantis Server"});
    EXPECT_EQ(messageTitles(), (QStringList{"No Servers Defined", "Invalid Server Port"}));

    // Saved, listed in its checking form, in the tree, and current.
    const QString xml = readFile(dataDir() + QStringLiteral("/servers.xml"));
    EXPECT_TRUE(xml.contains(QStringLiteral("127.0.0.1"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("Sim lab")));
    EXPECT_TRUE(xml.contains(QString::number(sim.port())));
    EXPECT_EQ(cell(QStringLiteral("127.0.0.1"), 4), QStringLiteral("Checking..."));
    // Address and port as stored. The INI file holds this key as it is; the tree and the list put
    // "IP-" in front of it.
    const QString simKey = QStringLiteral("127.0.0.1:") + QString::number(sim.port());
    ASSERT_NE(frmAdmin()->tvAdmin->node(QStringLiteral("IP-") + simKey), nullptr);
    EXPECT_EQ(frmAdmin()->tvAdmin->node(QStringLiteral("IP-") + simKey)->nodeText(), QStringLiteral("Sim lab"));
    EXPECT_EQ(currentServerIni(), simKey);

    // The reply fills the row; a build newer than the administrator's shows in red.
    ASSERT_TRUE(waitUntil([] { return cell(QStringLiteral("127.0.0.1"), 4) == QLatin1String("QVSIM00001"); }));
    EXPECT_EQ(cell(QStringLiteral("127.0.0.1"), 3), QStringLiteral("Build 211"));
    EXPECT_EQ(row(QStringLiteral("127.0.0.1"))->cellForeColor(3), kRed);
    EXPECT_EQ(cell(QStringLiteral("127.0.0.1"), 8), QStringLiteral("0"));
    // The test does not set the up time, so just its form is checked.
    EXPECT_TRUE(cell(QStringLiteral("127.0.0.1"), 7).contains(QLatin1Char(':')));
    EXPECT_EQ(frmAdmin()->lbCurrentServer->text(), QStringLiteral("Sim lab (QVSIM00001)"));
    EXPECT_EQ(frmAdmin()->statusText(2), QStringLiteral("S/N: QVSIM00001 "));
    EXPECT_EQ(frmAdmin()->statusText(3), QStringLiteral("Build 211 "));
    // Counting earlier could miss a repeated request that is still to come. One datagram means the
    // reply was taken before a repeat was due.
    ASSERT_TRUE(waitUntil([] { return !Servers_QueryRunning(); }));
    const auto sent = sim.datagrams();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value(3), QStringLiteral("A8~06~"));
}

TEST_F(ServerViews, AnsweringSilentAndSkippedServers)
{
    Sim answering({QStringLiteral("--build"), QStringLiteral("206")}, QStringLiteral("127.0.0.1"));
    // Takes requests without answering, so the query has to go through all its attempts before it
    // gives up.
    Sim silent({QStringLiteral("--silent")}, QStringLiteral("127.0.0.2"));
    Sim skipped({}, QStringLiteral("127.0.0.3"));
    ASSERT_TRUE(answering.ok() && silent.ok() && skipped.ok());
    writeProgramIni();
    writeServers(serverXml(QStringLiteral("Answering"), QStringLiteral("127.0.0.1"), answering.port())
                 + serverXml(QStringLiteral("Silent"), QStringLiteral("127.0.0.2"), silent.port())
                 + serverXml(QStringLiteral("Skipped"), QStringLiteral("127.0.0.3"), skipped.port(), true));
    ASSERT_TRUE(startAdmin());
    EXPECT_EQ(cell(QStringLiteral("127.0.0.1"), 4), QStringLiteral("Checking..."));
    EXPECT_EQ(cell(QStringLiteral("127.0.0.2"), 4), QStringLiteral("Checking..."));
    EXPECT_EQ(cell(QStringLiteral("127.0.0.3"), 4), QStringLiteral("Skipped"));
    // The two servers being asked keep the query running, which the refused close and the second
    // Servers_QueryAll below depend on.
    EXPECT_TRUE(Servers_QueryRunning());
    // The window does not close while the servers are being asked.
    EXPECT_FALSE(frmAdmin()->closeByCode());
    EXPECT_EQ(messageTitles(), QStringList{"Please wait..."});
    // A second start while the first query runs changes nothing.
    Servers_QueryAll();

    ASSERT_TRUE(waitUntil([] { return !Servers_QueryRunning(); }));
    EXPECT_EQ(cell(QStringLiteral("127.0.0.1"), 3), QStringLiteral("V15.0.0 (206)"));
    // No colour is set, since 206 is not newer than the administrator; an invalid QColor leaves
    // the cell in its default colour.
    EXPECT_FALSE(row(QStringLiteral("127.0.0.1"))->cellForeColor(3).isValid());
    EXPECT_EQ(cell(QStringLiteral("127.0.0.1"), 4), QStringLiteral("SIM0000001"));
    EXPECT_EQ(cell(QStringLiteral("127.0.0.2"), 3), QString());
    EXPECT_EQ(cell(QStringLiteral("127.0.0.2"), 4), QStringLiteral("[No response]"));
    EXPECT_EQ(cell(QStringLiteral("127.0.0.2"), 7), QString());
    EXPECT_EQ(cell(QStringLiteral("127.0.0.2"), 8), QString());
    EXPECT_EQ(cell(QStringLiteral("127.0.0.3"), 4), QStringLiteral("Skipped"));
    EXPECT_EQ(answering.datagrams().size(), 1);
    // A silent server is asked four times in all. Together with the single datagram above this
    // also shows that the second Servers_QueryAll sent nothing, or the counts would be higher.
    EXPECT_EQ(silent.datagrams().size(), 4);
    EXPECT_TRUE(skipped.datagrams().isEmpty());
    // With no remembered server the first one that reports becomes current.
    EXPECT_EQ(currentServer->serverIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(currentServerIni(), QStringLiteral("127.0.0.1:") + QString::number(answering.port()));
    // Now the window may close.
    EXPECT_TRUE(frmAdmin()->closeByCode());
}

TEST_F(ServerViews, OneServerIsAskedWhileTheListIsBeingAsked)
{
    Sim answering({}, QStringLiteral("127.0.0.1"));
    Sim silent({QStringLiteral("--silent")}, QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(answering.ok() && silent.ok());
    writeProgramIni();
    // The answering server is marked as skipped, so the whole-list query leaves it out and the one
    // datagram counted at the end can come just from the single query.
    writeServers(serverXml(QStringLiteral("Answering"), QStringLiteral("127.0.0.1"), answering.port(), true)
                 + serverXml(QStringLiteral("Silent"), QStringLiteral("127.0.0.2"), silent.port()));
    ASSERT_TRUE(startAdmin());
    EXPECT_EQ(cell(QStringLiteral("127.0.0.1"), 4), QStringLiteral("Skipped"));
    // The whole-list query waits for the silent server (4 x 150 ms); meanwhile one server is
    // asked on its own, and its row is filled while the list's query still runs.
    const QString answeringKey = QStringLiteral("127.0.0.1:") + QString::number(answering.port());
    // Both timers fire while waitUntil handles events, and both fall within the 600 ms the silent
    // server takes. The server is looked up when the timer fires, so no pointer is held until
    // then. From 100 to 350 ms there are 250 ms for the reply.
    QTimer::singleShot(100, [answeringKey] { Servers_QueryServer(serverList->Item(answeringKey)); });
    QString serialMeanwhile;
    bool runningMeanwhile = false;
    QTimer::singleShot(350, [&] {
        serialMeanwhile = cell(QStringLiteral("127.0.0.1"), 4);
        runningMeanwhile = Servers_QueryRunning();
    });
    // Stays empty until the second timer has run, so this waits for the snapshot and not for the
    // end of the query.
    ASSERT_TRUE(waitUntil([&] { return !serialMeanwhile.isEmpty(); }));
    EXPECT_EQ(serialMeanwhile, QStringLiteral("SIM0000001"));
    EXPECT_TRUE(runningMeanwhile);
    EXPECT_EQ(cell(QStringLiteral("127.0.0.1"), 3), QStringLiteral("V15.2.0 (210)"));
    ASSERT_TRUE(waitUntil([] { return !Servers_QueryRunning(); }));
    EXPECT_EQ(cell(QStringLiteral("127.0.0.2"), 4), QStringLiteral("[No response]"));
    EXPECT_EQ(answering.datagrams().size(), 1);
}

TEST_F(ServerViews, CurrentServerIsRememberedAndRestored)
{
    writeProgramIni();
    // Skipped servers: nothing is asked, so no server is needed.
    writeServers(serverXml(QStringLiteral("Alpha"), QStringLiteral("10.0.0.5"), 3006, true)
                 + serverXml(QStringLiteral("Beta"), QStringLiteral("10.0.0.7"), 3006, true));
    ASSERT_TRUE(startAdmin());
    // No current server is an empty server object and not a null pointer, so its fields can be
    // read. Skipped servers do not report, and therefore none became current by itself.
    EXPECT_TRUE(currentServer->serverIP.isEmpty());
    EXPECT_EQ(frmAdmin()->lbCurrentServer->text(), QStringLiteral("n/a"));
    Servers_SetCurrentServer(serverList->Item(QStringLiteral("10.0.0.7:3006")));
    EXPECT_EQ(currentServerIni(), QStringLiteral("10.0.0.7:3006"));
    EXPECT_EQ(frmAdmin()->lvAdmin->currentRow(), row(QStringLiteral("10.0.0.7")));
    // The same server again leaves the remembered value alone.
    ini::writeString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("current_server"), QStringLiteral("marker"));
    // Writing the value again would replace the marker; finding it untouched shows that choosing
    // the same server returns early or at least writes nothing.
    Servers_SetCurrentServer(serverList->Item(QStringLiteral("10.0.0.7:3006")));
    EXPECT_EQ(currentServerIni(), QStringLiteral("marker"));
    // An INI from before ports counted names the address alone: it still finds its server.
    ini::writeString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("current_server"), QStringLiteral("10.0.0.7"));
    closeAdmin();

    // Clears what the first run left in memory, so the second start has to find the current server
    // through the INI file.
    resetGlobals();
    ASSERT_TRUE(startAdmin());
    ASSERT_TRUE(currentServer);
    // The entry had no port. The two servers have different addresses, so the address alone picks
    // out Beta.
    EXPECT_EQ(currentServer->serverIP, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(frmAdmin()->lbCurrentServer->text(), QStringLiteral("Beta"));
    EXPECT_EQ(frmAdmin()->statusText(1), QStringLiteral("Current Server: Beta "));
    EXPECT_EQ(frmAdmin()->lvAdmin->currentRow(), row(QStringLiteral("10.0.0.7")));

    // Deleting the current server leaves none, in the window and in the INI file.
    prompts().answers = {ui::Answer::Yes};
    Servers_Delete(currentServer);
    ASSERT_EQ(prompts().calls.size(), 1);
    EXPECT_EQ(prompts().calls[0].text,
              QStringLiteral("Are you sure that you want to delete Beta from the manangement list?"));
    EXPECT_EQ(prompts().calls[0].icon, ui::Icon::Question);
    EXPECT_EQ(frmAdmin()->lbCurrentServer->text(), QStringLiteral("n/a"));
    EXPECT_EQ(currentServerIni(), QString());
    EXPECT_EQ(frmAdmin()->tvAdmin->node(QStringLiteral("IP-10.0.0.7:3006")), nullptr);
    EXPECT_EQ(row(QStringLiteral("10.0.0.7")), nullptr);
    EXPECT_FALSE(readFile(dataDir() + QStringLiteral("/servers.xml")).contains(QStringLiteral("10.0.0.7")));

    // The last one too: still "n/a" and nothing remembered.
    Servers_SetCurrentServer(serverList->Item(QStringLiteral("10.0.0.5:3006")));
    EXPECT_EQ(currentServerIni(), QStringLiteral("10.0.0.5:3006"));
    prompts().answers = {ui::Answer::Yes};
    Servers_Delete(currentServer);
    EXPECT_EQ(serverList->Count(), 0);
    EXPECT_EQ(frmAdmin()->lbCurrentServer->text(), QStringLiteral("n/a"));
    EXPECT_EQ(currentServerIni(), QString());
}

TEST_F(ServerViews, DialogCancelPathsAndEdit)
{
    writeProgramIni();
    writeServers(serverXml(QStringLiteral("Alpha"), QStringLiteral("10.0.0.5"), 3006, true));
    ASSERT_TRUE(startAdmin());
    // Compared again after the dialog is left with "No", to show that nothing was saved on the
    // way.
    const QString before = readFile(dataDir() + QStringLiteral("/servers.xml"));

    // Typing makes changes pending: Cancel asks; "Cancel" returns to the dialog, "No" leaves it.
    prompts().answers = {ui::Answer::Cancel, ui::Answer::No};
    bool stayedOpen = false;
    setServerDialogDriver([&](FrmServerIP& d) {
        d.tServerName->setText(QStringLiteral("Gamma"));
        d.close();   // the close box acts as Cancel
        // The dialog has no result yet and still counts as cancelled.
        stayedOpen = d.Cancel && d.result() == 0;
        d.CancelButton->click();
    });
    Servers_Add();
    EXPECT_TRUE(stayedOpen);
    // The second message proves that the dialog was still open and its changes still pending after
    // the first answer.
    EXPECT_EQ(messageTitles(), (QStringList{"Changes Pending", "Changes Pending"}));
    EXPECT_EQ(serverList->Count(), 1);
    EXPECT_EQ(readFile(dataDir() + QStringLiteral("/servers.xml")), before);

    // "Yes" acts as OK: the entry is added.
    prompts().calls.clear();
    prompts().answers = {ui::Answer::Yes};
    setServerDialogDriver([&](FrmServerIP& d) {
        d.tServerName->setText(QStringLiteral("Gamma"));
        d.tServerIP->setEditText(QStringLiteral("10.0.0.9"));
        // Checked means that the server is left out of queries: it becomes serverSkip, and the new
        // row shows "Skipped" at once.
        d.ckQuery->setChecked(true);
        d.CancelButton->click();
    });
    Servers_Add();
    ASSERT_EQ(serverList->Count(), 2);
    // No port was typed, so the 3006 in the key is what the dialog had filled in.
    EXPECT_TRUE(serverList->Item(QStringLiteral("10.0.0.9:3006"))->serverSkip);
    EXPECT_EQ(cell(QStringLiteral("10.0.0.9"), 4), QStringLiteral("Skipped"));

    // Edit: address and port stay; the duplicate check does not run; the tree node is renamed.
    Servers_SetCurrentServer(serverList->Item(QStringLiteral("10.0.0.5:3006")));
    prompts().calls.clear();
    setServerDialogDriver([&](FrmServerIP& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Quorvantis Server"));
        EXPECT_FALSE(d.tServerIP->isEnabled());
        EXPECT_FALSE(d.tServerPort->isEnabled());
        EXPECT_TRUE(d.ckQuery->isChecked());
        // Filling the fields when the dialog opens must not count as a change, or leaving it
        // untouched would ask about pending changes.
        EXPECT_FALSE(d.ChangesMade);
        d.tServerName->setText(QStringLiteral("Alpha two"));
        // Surrounding spaces are removed before the value is kept.
        d.tMobiServer->setText(QStringLiteral(" mobi.example "));
        d.OKButton->click();
    });
    Servers_Edit();
    EXPECT_TRUE(prompts().calls.isEmpty());
    EXPECT_EQ(currentServer->serverName, QStringLiteral("Alpha two"));
    EXPECT_EQ(currentServer->mobiServer, QStringLiteral("mobi.example"));
    // The node is still found under the old key, because a new name changes neither address nor
    // port.
    EXPECT_EQ(frmAdmin()->tvAdmin->node(QStringLiteral("IP-10.0.0.5:3006"))->nodeText(), QStringLiteral("Alpha two"));
    EXPECT_EQ(frmAdmin()->lbCurrentServer->text(), QStringLiteral("Alpha two"));
    EXPECT_TRUE(readFile(dataDir() + QStringLiteral("/servers.xml")).contains(QStringLiteral("Alpha two")));
}

TEST_F(ServerViews, PrintListOrNothingToPrint)
{
    writeProgramIni();
    writeServers(serverXml(QStringLiteral("Alpha"), QStringLiteral("10.0.0.5"), 3006, true));
    ASSERT_TRUE(startAdmin());
    QPrinter printer(QPrinter::HighResolution);
    // PDF output lets the test print without a printer and check the result as a file.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = tmp_.filePath(QStringLiteral("servers.pdf"));
    printer.setOutputFileName(pdf);
    Servers_ListPrint(&printer);
    ASSERT_EQ(messageTitles(), QStringList{"Printing Completed"});
    // Nothing stands between "to" and the full stop for this printer, although a file was set; on
    // the print road the message names the file.
    EXPECT_EQ(prompts().calls[0].text, QStringLiteral("The servers list has been printed to ."));
    EXPECT_EQ(prompts().calls[0].icon, ui::Icon::Information);
    // The test never sets the orientation, so Servers_ListPrint must have turned the page.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    prompts().calls.clear();
    // Empties the rows while serverList still holds Alpha: what can be printed is decided by the
    // rows shown, not by the servers stored.
    frmAdmin()->lvAdmin->clearRows();
    Servers_ListPrint(&printer);
    ASSERT_EQ(messageTitles(), QStringList{"Nothing to Print"});
    EXPECT_EQ(prompts().calls[0].text, QStringLiteral("There are no servers defined at this time."));
    EXPECT_EQ(prompts().calls[0].icon, ui::Icon::Exclamation);
}

// Print List without a printer given goes the print road: on a desktop without printers the
// preview, whose print writes a PDF, never "The printer could not be opened"; with a printer
// the print dialog.
TEST_F(ServerViews, PrintListGoesThePrintRoad)
{
    writeProgramIni();
    writeServers(serverXml(QStringLiteral("Alpha"), QStringLiteral("10.0.0.5"), 3006, true));
    ASSERT_TRUE(startAdmin());
    const QString pdf = tmp_.filePath(QStringLiteral("road.pdf"));
    for (const bool printerInstalled : {false, true}) {
        SCOPED_TRACE(printerInstalled ? "printer" : "no printer");
        prompts().calls.clear();
        // Without this the second round could find the first round's file and pass without having
        // printed.
        QFile::remove(pdf);
        print::setHasPrinter(printerInstalled);
        bool preview = !printerInstalled;
        // Takes the place of the dialog or preview: it notes which of the two was asked for, draws
        // through paint and returns true for printed. Both rounds write to the PDF file, so no
        // real printer is used.
        print::setPrintDriver([&](QPrinter& printer, const print::Paint& paint, bool previewRoad) {
            preview = previewRoad;
            // Without a printer the road has set up PDF output; the user names the file.
            if (!printerInstalled)
                EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            paint(&printer);
            return true;
        });
        Servers_ListPrint();
        // The driver refers to variables of this round and must not outlast it. The real preview
        // below also needs it gone.
        print::setPrintDriver({});
        EXPECT_EQ(preview, !printerInstalled);
        ASSERT_EQ(messageTitles(), QStringList{"Printing Completed"});
        EXPECT_EQ(prompts().calls[0].text, QStringLiteral("The servers list has been printed to ") + pdf + QLatin1Char('.'));
        EXPECT_GT(QFileInfo(pdf).size(), 0);
    }

    // The real preview on a desktop without printers: it opens with the pages drawn; closed
    // without printing, nothing is reported.
    print::setHasPrinter(false);
    prompts().calls.clear();
    QString shownTitle;
    // Set before the call because the preview is modal and holds Servers_ListPrint until it is
    // closed. Rejecting the dialog lets the call return.
    QTimer::singleShot(200, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shownTitle = dialog->windowTitle();
            dialog->reject();
        }
    });
    Servers_ListPrint();
    // Removes the pretended answer, so later tests are not told that there is no printer.
    print::setHasPrinter(std::nullopt);
    EXPECT_EQ(shownTitle, QStringLiteral("Print List"));
    EXPECT_TRUE(prompts().calls.isEmpty()) << messageTitles().join(QLatin1Char(',')).toStdString();
}

TEST_F(ServerViews, TreeBranchOfALoggedOnServer)
{
    writeProgramIni();
    writeServers(serverXml(QStringLiteral("Alpha"), QStringLiteral("10.0.0.5"), 3006, true));
    ASSERT_TRUE(startAdmin());
    // The server is skipped and never asked, so the fields a logon and a reply would fill are set
    // by hand. This has to happen before Servers_TreeLoad, which builds the branch from them.
    auto s = serverList->Item(QStringLiteral("10.0.0.5:3006"));
    s->serverAuthenticated = true;
    s->serverBuild = 210;
    s->serverAdminAvailable = true;
    s->serverUserAdminType = QStringLiteral("A");
    s->serverAutoExpand = true;
    Servers_TreeLoad();
    ui::TreeView* tree = frmAdmin()->tvAdmin;
    ui::TreeNode* node = tree->node(QStringLiteral("IP-10.0.0.5:3006"));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->font(0).bold());
    EXPECT_TRUE(node->isExpanded());
    ui::TreeNode* hosts = tree->node(QStringLiteral("telnet_hosts:IP-10.0.0.5:3006"));
    ASSERT_NE(hosts, nullptr);
    EXPECT_EQ(hosts->parentKey(), QStringLiteral("emulation_settings:IP-10.0.0.5:3006"));
    // The colour of view nodes, which serverTreeNodes marks with viewColour.
    EXPECT_EQ(hosts->foreground(0).color(), QColor(0, 98, 200));
    EXPECT_TRUE(tree->node(QStringLiteral("emulation_settings:IP-10.0.0.5:3006"))->isExpanded());
    EXPECT_EQ(currentServer->serverIP, QString());   // the tree load leaves the current server as it was

    const int count = tree->nodeCount();
    // Building the same branch again has to replace its nodes: the count would grow if the old
    // ones stayed.
    Servers_TreeBuildNodes(s);
    EXPECT_EQ(tree->nodeCount(), count);

    // A server that no longer answers keeps a plain node.
    s->serverBuild = 0;
    Servers_TreeBuildNodes(s);
    // The pointer from before both rebuilds is used again, so the server's own node must be kept
    // and just its children removed. The child nodes found earlier are not touched after a
    // rebuild.
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_FALSE(node->font(0).bold());
    // What is left is the server's node and one node outside its branch.
    EXPECT_EQ(tree->nodeCount(), 2);
}

} // namespace
} // namespace qv::admin::test
