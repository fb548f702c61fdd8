// The quick-access view against the stand-in server: the rows of a host group, an edit saved
// with one upload of that group only, and what writes nothing.

#include "../e2e_logon/support.h"
#include "fakewindow.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/designer/ui/frmscreendesigner.h"
#include "admin/hostmodel/elementlists.h"
#include "admin/recognition/screenlist.h"
#include "admin/recognition/ui/editorlinks.h"
#include "admin/recognition/ui/frmscreenrecoelement.h"
#include "admin/recognition/ui/quickaccess.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/xml/dom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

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

namespace {

// The designer opened from the quick-access view on OrderEntry's page of the stand-in server's
// hosts.xml, driven by act, and what the editor hands back.
void designOrderEntry(std::function<void(frmScreenDesigner&)> act)
{
    installElementDialog();
    installScreenDesigner();
    screenRecoEditor() = [act](ScreenEditHandOff& e) {
        ScreenEditState s;
        s.listMode = QStringLiteral("Reformatting");
        s.theseReformatScreens = e.theseReformatScreens;
        s.theseVariables = e.theseVariables;
        s.emulation = e.hostEmulation;
        s.guiSettings = e.guiSettings;
        s.imagePath = e.imagePath;
        s.originalID = s.screenID = e.txtScreenID;
        QString key;
        for (const auto& p : e.theseReformatScreens)
            key = RefScreen_Key(p->screenDeviceCols, p->screenDeviceRows, p->screenPage);
        QString map = e.mapFile;
        frmScreenDesigner::modalDriver() = [act](frmScreenDesigner& w) {
            w.show();
            act(w);
            setElementDialogDriver({});
            w.mnuFileSave_Click();
        };
        ScreenReco_Design_Open(s, map, false, key);
        frmScreenDesigner::modalDriver() = {};
        e.theseReformatScreens = s.theseReformatScreens;
        e.ChangesMade = s.ChangesMade;
        e.Cancel = !s.ChangesMade;
    };
}

// The next element dialog filled by act and closed with OK.
void nextDialog(std::function<void(frmScreenRecoElement&)> act)
{
    setElementDialogDriver([act](frmScreenRecoElement& d) {
        d.show();
        act(d);
        d.ChangesMade = true;
        d.OKButton_Click();
        d.hide();
    });
}

// The control dragged by rows down, as the mouse does it.
void dragDown(QWidget* c, int rows, int cellHeight)
{
    const QPoint to(2, 2 + rows * cellHeight);
    QTest::mousePress(c, Qt::LeftButton, {}, QPoint(2, 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(to), c->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(c, &move);
    QTest::mouseRelease(c, Qt::LeftButton, {}, to);
}

// OrderEntry's stored elements of the types named, each as its type, the attributes named that
// are present, and its text.
QStringList storedElements(const QByteArray& hosts, const QStringList& types, std::initializer_list<const char*> names)
{
    qv::xml::Document doc;
    if (!doc.loadXml(hosts))
        return {QStringLiteral("unreadable")};
    QStringList got;
    for (const qv::xml::Element& screen : doc.getElementsByTagName(QStringLiteral("screen"))) {
        if (screen.attribute(QStringLiteral("id")) != QLatin1String("OrderEntry"))
            continue;
        for (const qv::xml::Element& el : screen.getElementsByTagName(QStringLiteral("element"))) {
            const QString type = el.attribute(QStringLiteral("type"));
            if (!types.contains(type))
                continue;
            QStringList parts{type};
            for (const char* name : names)
                if (const QString v = el.attribute(QString::fromLatin1(name), QStringLiteral("-")); v != QLatin1String("-"))
                    parts << QString::fromLatin1(name) + QLatin1Char('=') + v;
            parts << QStringLiteral("script=") + el.text();
            got << parts.join(QLatin1Char(' '));
        }
    }
    return got;
}

} // namespace

// The designer run from the quick-access view: a graphical label, button and image added through
// the element dialog, the button dragged, saved with one upload; the stored elements are those
// written by hand from the element table.
TEST_F(QuickAccess, GraphicalElementsDesignedAreStoredAsWrittenByHand)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    select(QStringLiteral("HOST-Order Entry~OrderEntry"));
    designOrderEntry([](frmScreenDesigner& w) {
        nextDialog([](frmScreenRecoElement& d) {
            d.txtGUILabelCaption->setText(QStringLiteral("Total"));
            d.txtGUIWidth->setText(QStringLiteral("6"));
        });
        w.Element_Add(QStringLiteral("guilabel"), 4 * 20);
        nextDialog([](frmScreenRecoElement& d) {
            d.txtButtonCaption->setText(QStringLiteral("Go"));
            d.txtButtonWidth->setText(QStringLiteral("4"));
            d.txtButtonRegex->setText(QStringLiteral("ORD"));
            d.txtButtonHostRow->setText(QStringLiteral("1"));
            d.txtButtonHostCol->setText(QStringLiteral("1"));
            d.buttonCaptionAlignment = QStringLiteral("L");
            d.txtButtonScript->setText(QStringLiteral("[enter]"));
        });
        w.Element_Add(QStringLiteral("guibutton"), 6 * 20);
        nextDialog([](frmScreenRecoElement& d) {
            d.txtGUILabelCaption->setText(QStringLiteral("%networkimagepath%logo.gif"));
            d.txtGUIHeight->setText(QStringLiteral("3"));
            d.txtGUIWidth->setText(QStringLiteral("5"));
            d.lbBackColor[4]->setCurrentIndex(2);
            d.imageAlignHorizontal = QStringLiteral("3");
            d.imageAlignVertical = QStringLiteral("1");
        });
        w.Element_Add(QStringLiteral("guiimage"), 10 * 20 + 10);
        // The button dragged three rows down.
        if (GuiControl* b = w.guiButton->withTag(QStringLiteral("07001")))
            dragDown(b, 3, w.pageGrid->cellHeight());
    });
    ScreenReco_ManageScreenReco_Update(serverLink());
    EXPECT_EQ(puts(sim), 1);
    // By hand: a new label is black (fore 1) on white (back 8), centred, plain, in the designer's
    // Roboto; the button's caption carries its alignment in a tag; the image its alignments and
    // border index.
    EXPECT_EQ(storedElements(sim.readStored(kHosts), {"guilabel", "guibutton", "guiimage"},
                             {"row", "col", "height", "width", "halign", "valign", "forecolor", "backcolor",
                              "fontstyle", "fontname", "caption", "border", "imagefile", "host_row", "host_col",
                              "regex"}),
              (QStringList{
                  "guilabel row=5 col=1 height=1 width=6 halign=0 forecolor=1 backcolor=8 fontstyle=0 "
                  "fontname=[designer]~Roboto caption=Total script=",
                  "guiimage row=11 col=11 height=3 width=5 halign=3 valign=1 border=2 "
                  "imagefile=%networkimagepath%logo.gif script=",
                  "guibutton row=10 col=1 height=1 width=4 caption=[rgb ,,,L]Go host_row=1 host_col=1 regex=ORD "
                  "script=[enter]",
              }));
}

// The host-mode kinds drawn as graphics and the page's graphical background: a copy block with
// tap-spot buttons added and pasted, a graphical field added and dragged, a background image added
// and edited; saved with one upload, the page's own input untouched.
TEST_F(QuickAccess, GraphicalBlocksFieldsAndBackgroundAreStoredAsWrittenByHand)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    open(sim.port());
    select(QStringLiteral("HOST-Order Entry~OrderEntry"));
    designOrderEntry([](frmScreenDesigner& w) {
        nextDialog([](frmScreenRecoElement& d) {
            d.txtCopyRow->setText(QStringLiteral("4"));
            d.txtCopyCol->setText(QStringLiteral("2"));
            d.txtCopyHostRow->setText(QStringLiteral("1"));
            d.txtCopyHostCol->setText(QStringLiteral("30"));
            d.txtCopyHeight->setText(QStringLiteral("1"));
            d.txtCopyWidth->setText(QStringLiteral("11"));
            d.txtCopyTapScript->setText(QStringLiteral("[enter]"));
            d.ckApplyTapSpots->setChecked(true);
        });
        w.Element_Add(QStringLiteral("copy"), 0);
        nextDialog([](frmScreenRecoElement& d) {
            d.txtInputRow->setText(QStringLiteral("8"));
            d.txtInputCol->setText(QStringLiteral("3"));
            d.txtInputHostRow->setText(QStringLiteral("5"));
            d.txtInputHostCol->setText(QStringLiteral("10"));
            d.txtInputHostLength->setText(QStringLiteral("6"));
            d.ckGUIField->setChecked(true);
            d.txtGhostText->setText(QStringLiteral(" Qty "));
        });
        w.Element_Add(QStringLiteral("input"), 0);
        nextDialog([](frmScreenRecoElement& d) {
            d.txtGUIBGImageFile->setText(QStringLiteral("%networkimagepath%bg.png"));
            d.txtGUIBGImageOpacity->setText(QStringLiteral("50"));
            d.lbGUIBGStyle->setCurrentIndex(2);
            d.ckGUIBGPersistent->setChecked(true);
        });
        w.Element_Add(QStringLiteral("guibackgroundimage"), 0);

        // The copy block copied and pasted lower down: its dialog starts changed.
        elementClipboard = w.thisRefScreen->screenElements.Item(RefElement_Key(4, 2));
        ASSERT_TRUE(elementClipboard);
        setElementDialogDriver([](frmScreenRecoElement& d) {
            d.show();
            d.txtCopyRow->setText(QStringLiteral("13"));
            d.txtCopyCol->setText(QStringLiteral("1"));
            d.txtCopyHostRow->setText(QStringLiteral("1"));
            d.txtCopyHostCol->setText(QStringLiteral("30"));
            d.txtCopyHeight->setText(QStringLiteral("1"));
            d.txtCopyWidth->setText(QStringLiteral("11"));
            d.ckApplyTapSpots->setChecked(true);
            d.OKButton_Click();
            d.hide();
        });
        w.popupCellIndex = 12 * 20;
        w.Element_Add(elementClipboard->elementType, w.popupCellIndex, elementClipboard);
        elementClipboard.reset();

        // The field dragged two rows down.
        GuiControl* f = w.guiField->withTag(QStringLiteral("08003"));
        ASSERT_TRUE(f);
        dragDown(f, 2, w.pageGrid->cellHeight());

        // The background edited from the File menu: more opaque, centred, no longer persistent.
        nextDialog([](frmScreenRecoElement& d) {
            EXPECT_EQ(d.txtGUIBGImageFile->text(), QStringLiteral("%networkimagepath%bg.png"));
            d.txtGUIBGImageOpacity->setText(QStringLiteral("80"));
            d.lbGUIBGStyle->setCurrentIndex(0);
            d.ckGUIBGPersistent->setChecked(false);
        });
        w.mnuFileBackgroundGUIImage->trigger();
    });
    ScreenReco_ManageScreenReco_Update(serverLink());
    EXPECT_EQ(puts(sim), 1);
    // By hand: new host-mode elements are green on black, the field underlined on a 5250 host, its
    // allowed input "*ALL" (0) as the tap script; a field's ghost text carries the dialog's sample
    // colours as loaded (Add leaves them), in ghost_text and as its text; a height of 1 is not
    // written. The pasted block is what its dialog held (host-mode kinds take nothing from the
    // copy), the dragged field and the edited background are stored anew after the others.
    EXPECT_EQ(storedElements(sim.readStored(kHosts), {"copy", "input", "guibackgroundimage"},
                             {"row", "col", "len", "height", "width", "host_row", "host_col", "forecolor", "backcolor",
                              "attributes", "tap_script", "auto_enter", "gui_field", "gui_tapspots", "ghost_text",
                              "opacity", "style", "persistent"}),
              (QStringList{
                  "input row=2 col=1 len=8 host_row=3 host_col=23 forecolor=white backcolor=black attributes=0000 "
                  "script=",
                  "copy row=4 col=2 height=1 width=11 host_row=1 host_col=30 forecolor=green backcolor=black "
                  "attributes=0000 tap_script=[enter] gui_tapspots=true script=",
                  "copy row=13 col=1 height=1 width=11 host_row=1 host_col=30 forecolor=green backcolor=black "
                  "attributes=0000 gui_tapspots=true script=",
                  "input row=10 col=3 len=6 host_row=5 host_col=10 forecolor=green backcolor=black attributes=0100 "
                  "tap_script=0 gui_field=true ghost_text=[rgb 888888,FFFFFF,FFFFFF]Qty "
                  "script=[rgb 888888,FFFFFF,FFFFFF]Qty",
                  "guibackgroundimage opacity=80 style=0 script=%networkimagepath%bg.png",
              }));
}
