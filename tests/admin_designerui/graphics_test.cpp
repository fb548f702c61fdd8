// The designer's graphical elements as the user meets them: added, pasted and updated through the
// element dialog, shown by their controls over the page grid, pictures from a folder, a path and
// a loopback HTTP server, and the font list editor.

#include "tests/admin_models/support.h"
#include "tests/support/application.h"

#include "admin/core/designerlink.h"
#include "admin/core/startup.h"
#include "admin/core/ui/listeditor.h"
#include "admin/designer/cells.h"
#include "admin/designer/ui/frmscreendesigner.h"
#include "admin/overlays/tapspots.h"
#include "admin/recognition/mapmanager.h"
#include "admin/recognition/screenlist.h"
#include "admin/recognition/screenmaps.h"
#include "admin/recognition/ui/editorlinks.h"
#include "admin/recognition/ui/frmscreenrecoelement.h"
#include "platform/ui/listview.h"
#include "platform/ui/widgetprompter.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace qv::admin::test {
namespace {

// These tests open the designer window on a page held in memory, act on it as a user would, and
// check the controls while it is open and the stored page after it has closed. design() runs a
// callback inside the modal call, and dialog() sets what the element dialog does when the callback
// next opens it, so dialog() has to come first. Answers to questions are queued in
// prompts.p.answers beforehand, and boxes() tells which messages came up. Maps, tap spots,
// clipboard and drivers are program-wide state, which the fixture fills in SetUp and empties in
// TearDown.
const auto* g_env = qv::test::addApplicationEnvironment<QApplication>("admin_designerui_graphics_test");

// A 24 x 80 host: row 1 "SYS1  ORDERS  12/01", row 7 "Qty 12345 Qty", row 8 "Qty 12345" from
// column 1, row 10 "F3=Exit"; an input field on row 9.
clsScreenMap map()
{
    clsScreenMap m;
    m.mapName = QStringLiteral("gmap");
    m.mapEmulation = QStringLiteral("5250");
    m.mapHostRows = 24;
    m.mapHostCols = 80;
    // One character per cell, row after row: row r, column c lies at (r - 1) * 80 + (c - 1). Each
    // replace() below puts in as many characters as it takes out, so the layer stays 1920 long and
    // later rows do not shift.
    QString text(24 * 80, QLatin1Char(' '));
    text.replace(0, 19, QStringLiteral("SYS1  ORDERS  12/01"));
    // "Qty" stands twice on row 7 and once on row 8. The button tests rely on this: a button that
    // looks for "Qty" on row 7 finds too many matches, one on row 8 finds a single match.
    text.replace(6 * 80, 13, QStringLiteral("Qty 12345 Qty"));
    text.replace(7 * 80, 9, QStringLiteral("Qty 12345"));
    text.replace(9 * 80, 7, QStringLiteral("F3=Exit"));
    m.mapTextLayer = text;
    m.mapColorLayer = QString(24 * 80, QChar(char16_t(0x02)));
    m.mapAttributeLayer = QString(24 * 80, QChar(char16_t(0)));
    // Both numbers are cell offsets from 0 and the end is included: 650 = 8 * 80 + 10 is row 9,
    // column 11, and 654 is column 15.
    m.mapInputFields = {QStringLiteral("START650END654")};   // row 9, columns 11-15
    return m;
}

// Puts the fields the dialog can fill on one line, so that a whole element is compared as one
// string and a mismatch shows every listed value at once.
QString dump(const clsRefElement& e)
{
    // Each arg() call fills the lowest markers still open, so the calls must follow the order of
    // the markers: five strings for %1 to %5, five numbers for %6 to %10, three strings for %11 to
    // %13.
    return QStringLiteral("%1|%2|%3|%4/%5|h%6w%7|hr%8hc%9|l%10|%11|%12|%13")
        .arg(e.key, e.elementType, e.elementValue, e.elementForeGround, e.elementBackGround)
        .arg(e.elementHeight)
        .arg(e.elementWidth)
        .arg(e.elementHostRow)
        .arg(e.elementHostCol)
        .arg(e.elementLength)
        .arg(e.elementAttributes, e.elementScript, e.elementInputFormat);
}

// A loopback HTTP server: answers each request with body, or never answers (silent).
class TinyHttp : public QObject {
public:
    // The server lives on the test's own thread, so it accepts and answers only while the code
    // under test lets an event loop run.
    explicit TinyHttp(QByteArray body, bool silent = false) : body_(std::move(body)), silent_(silent)
    {
        // No port is given, so the system picks a free one. url() asks for it afterwards, which
        // lets two servers run side by side in one test.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied here.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++connections;
                // The socket is also the context object, so the handler goes away together with
                // its connection.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    // The connection stays open with no reply, so the client gets neither data nor
                    // an error and has to run into its own time limit.
                    if (silent_)
                        return;
                    // The request is not looked at: whatever the path, the answer is the same
                    // body, declared as PNG. The length and the close after it both tell the
                    // client where the body ends.
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                             + QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
                    // This closes only after the bytes written above have gone out, so the reply
                    // is not cut short.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(QLatin1String(path));
    }
    // Counts accepted connections, silent ones included. A picture fetched a second time would
    // show here as 2.
    int connections = 0;

private:
    QTcpServer server_;
    QByteArray body_;
    bool silent_;
};

// PNG loses nothing, so tests can compare pixels with the exact colour. The default 40 x 20 gives
// the 2 to 1 proportions the layout check in the first test counts on.
QByteArray png(QColor colour, QSize size = QSize(40, 20))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before save() can put the encoded bytes into it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Holds one editor state with one empty page of 16 rows and 20 columns, and the helpers that open
// the designer on it.
class DesignerGraphicsWindow : public ModelTest {
protected:
    // The base class goes first, because the lines below use its server entry and folder. The page
    // is added to whatever state already holds, so a test that calls SetUp() again must empty
    // state before, as the colour conflict test does.
    void SetUp() override
    {
        ModelTest::SetUp();
        currentServer->serverAdminUser = QStringLiteral("jsmith");
        currentServer->serverAuthenticated = true;
        currentServer->serverAdminAvailable = true;
        currentServer->serverUserAdminType = QStringLiteral("A");
        currentServer->serverBuild = 210;
        // Makes the test's own folder the program folder, so "logo.png" or "missing.gif" is looked
        // up under its images folder and downloads land there too.
        setProgramFolder(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("images"));
        // This is the picture shown in place of one that cannot be loaded. The URL and format
        // tests need it in the folder to find a non-empty picture in such a box.
        QFile::copy(QStringLiteral(QV_SOURCE_DIR "/data/badguiimage.gif"), dir.filePath(QStringLiteral("badguiimage.gif")));
        screenMaps = colScreenMaps{};
        // The key has to equal mapFile, since design() names the host screen by it. The last but
        // one test sets another name to get the map question.
        screenMaps.Add(map(), QStringLiteral("gmap"));
        installElementDialog();
        installScreenDesigner();
        state.listMode = QStringLiteral("Reformatting");
        state.emulation = QStringLiteral("5250");
        state.originalID = state.screenID = QStringLiteral("G01");
        clsRefScreen page;
        // With 20 columns, a cell number is (row - 1) * 20 + (column - 1), counted from 0. So cell
        // 21 is row 2, column 2, and Element_Add takes positions in this form.
        page.screenDeviceRows = 16;
        page.screenDeviceCols = 20;
        page.screenPage = 1;
        state.theseReformatScreens.Add(page, kPage);
        state.selectedKey = kPage;
        mapFile = QStringLiteral("gmap");
    }
    // The drivers are program-wide and many hold references to a test's local variables, so they
    // are emptied before the next test could run them. The base class goes last, after the state
    // built on top of it is gone.
    void TearDown() override
    {
        setElementDialogDriver({});
        setListEditorDriver({});
        frmScreenDesigner::modalDriver() = {};
        frmScreenDesigner::menuDriver() = {};
        screenDesigner() = {};
        screenRecoPageDesigner() = {};
        designerSelectFonts() = {};
        elementClipboard.reset();
        copiedAttributes() = {};
        tapSpots.Clear();
        screenMaps = colScreenMaps{};
        setProgramFolder(QString());
        ModelTest::TearDown();
    }
    // The page as the editor state holds it. Tests read w.thisRefScreen while the window is open
    // and this one after a save and close.
    std::shared_ptr<clsRefScreen> stored() const { return state.theseReformatScreens.Item(kPage); }
    // The key is made from the element's row and column, so both must be set before: row 2, column
    // 7 gives "Row 02 Col 007". A background image does not fit this rule and is added under its
    // own fixed key.
    void addStored(const clsRefElement& e) { stored()->screenElements.Add(e, RefElement_Key(e.elementRow, e.elementCol)); }
    // The driver stands in for the modal loop: the open call returns once act has run, so code
    // after design() sees the window closed. A failed ASSERT inside act leaves only act; the
    // window is still hidden and the rest of the test goes on.
    void design(std::function<void(frmScreenDesigner&)> act)
    {
        frmScreenDesigner::modalDriver() = [act](frmScreenDesigner& w) {
            w.show();
            act(w);
            w.hide();
        };
        ScreenReco_Design_Open(state, mapFile, false, kPage);
    }
    // Sets what happens at the next opening of the element dialog and stays in force until
    // replaced. It opens nothing itself, so it must stand before the Element_Add, Element_Update
    // or menu action it is meant for.
    void dialog(std::function<void(frmScreenRecoElement&)> act)
    {
        setElementDialogDriver([act](frmScreenRecoElement& d) {
            d.show();
            act(d);
            // OK is pressed for an act that only filled in fields. An act that pressed Cancel has
            // already closed the dialog, and a further OK would save what it meant to drop.
            if (d.isVisible())
                d.OKButton_Click();
            d.hide();
        });
    }
    // Leaves the key, the colours and the host position unset, and does not set elementIsGUI
    // either. Tests that need them fill them in before adding the element.
    static clsRefElement gui(const char* type, int row, int col, int width, int height, const QString& value)
    {
        clsRefElement e;
        e.elementType = QString::fromLatin1(type);
        e.elementRow = qint16(row);
        e.elementCol = qint16(col);
        e.elementWidth = qint16(width);
        e.elementHeight = qint16(height);
        e.elementValue = value;
        return e;
    }
    // A tag is the page position with two digits for the row and three for the column: row 2,
    // column 1 is "02001". Null stands for both no such control and a hidden one, so
    // EXPECT_FALSE(shown(...)) covers either.
    static GuiControl* shown(GuiPool* pool, const QString& tag)
    {
        GuiControl* c = pool->withTag(tag);
        return c && c->isVisible() ? c : nullptr;
    }

    // The text repeats the size and number set in SetUp: 20 columns, 16 rows, page 1.
    static inline const QString kPage = QStringLiteral("DEVICE20X16PAGE1");
    ScreenEditState state;
    // Name of the host map the designer opens with. Opening may change it, when the user has to
    // choose another map.
    QString mapFile;
};

// Adds a label, a button and an image one after another, then checks the controls in the open
// window and the stored fields after saving.
TEST_F(DesignerGraphicsWindow, EachKindIsAddedThroughTheDialogAndShownByItsControl)
{
    const QString logo = dir.filePath(QStringLiteral("images/logo.png"));
    QFile f(logo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png(Qt::blue));
    // Closed before the designer opens, so that the whole picture is on disk when the image
    // control loads it.
    f.close();
    design([this](frmScreenDesigner& w) {
        dialog([](frmScreenRecoElement& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Graphical Label"));
            EXPECT_EQ(d.txtGUIHeight->text(), QStringLiteral("1"));
            EXPECT_EQ(d.txtGUIWidth->text(), QStringLiteral("10"));
            // The two colour lists are numbered differently. In the foreground list black is entry
            // 0, while the background list starts with Transparent and has White at 8.
            EXPECT_EQ(d.lbForeColor[4]->currentIndex(), 0);
            EXPECT_EQ(d.lbBackColor[4]->currentText(), QStringLiteral("White"));   // no graphical background
            EXPECT_EQ(d.guiLabelFonts, QStringLiteral("[designer]~Roboto"));
            EXPECT_TRUE(d.optGUILabelAlign[0]->isChecked());
            d.txtGUILabelCaption->setText(QStringLiteral("Total"));
            d.txtGUIWidth->setText(QStringLiteral("6"));
            d.lbForeColor[4]->setCurrentIndex(1);   // Blue
            d.lbBackColor[4]->setCurrentIndex(0);   // Transparent
            d.optGUILabelAlign[4]->setChecked(true);
            d.optGUILabelStyle[1]->setChecked(true);
            d.ChangesMade = true;
        });
        // Cell 21 is row 2, column 2, hence the tag "02002" below.
        w.Element_Add(QStringLiteral("guilabel"), 21);
        dialog([](frmScreenRecoElement& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Graphical Button"));
            d.txtButtonCaption->setText(QStringLiteral("Go"));
            d.txtButtonWidth->setText(QStringLiteral("4"));
            d.buttonBackgroundColor = QStringLiteral("0000FF");
            d.txtButtonScript->setText(QStringLiteral("[enter]"));
            d.ChangesMade = true;
        });
        // Cell 64 is row 4, column 5.
        w.Element_Add(QStringLiteral("guibutton"), 3 * 20 + 4);
        dialog([](frmScreenRecoElement& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Graphical Image"));
            EXPECT_EQ(d.txtGUIHeight->text(), QStringLiteral("0"));   // the checks make the user give a size
            d.txtGUILabelCaption->setText(QStringLiteral("logo.png"));
            d.txtGUIHeight->setText(QStringLiteral("3"));
            d.txtGUIWidth->setText(QStringLiteral("5"));
            d.lbBackColor[4]->setCurrentIndex(6);   // Red
            d.imageAlignHorizontal = QStringLiteral("0");
            d.imageAlignVertical = QStringLiteral("3");
            d.ChangesMade = true;
        });
        // Cell 130 is row 7, column 11.
        w.Element_Add(QStringLiteral("guiimage"), 6 * 20 + 10);
        // No message means the dialog accepted the values on all three OKs.
        EXPECT_TRUE(prompts.p.callsOf(QStringLiteral("message")).isEmpty());

        GuiControl* label = shown(w.guiLabel, QStringLiteral("02002"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->caption, QStringLiteral("Total"));
        EXPECT_EQ(label->geometry(), QRect(w.pageGrid->cellRect(21).topLeft(),
                                           QSize(6 * w.pageGrid->cellWidth(), w.pageGrid->cellHeight())));
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->labelAlignment, Qt::AlignRight);
        EXPECT_TRUE(label->labelColours.transparent);
        EXPECT_EQ(label->labelColours.fore, 0x0000FFu);
        GuiControl* button = shown(w.guiButton, QStringLiteral("04005"));
        ASSERT_TRUE(button);
        // grab() makes the control paint at once. lastFace tells what was painted, so it is read
        // after it.
        button->grab();
        EXPECT_EQ(button->lastFace.caption, QStringLiteral("Go"));
        EXPECT_EQ(button->lastFace.background, QStringLiteral("0000FF"));
        GuiControl* image = shown(w.guiImage, QStringLiteral("07011"));
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->highlighted);   // the element just added is selected: a black frame
        // Takes the selection frame off first, or the pixel near the edge would show its black and
        // not the red of the image's own frame.
        w.Highlight(w.selectedReformatElement, false);
        const QImage pixels = image->grab().toImage();
        // Fills the width, keeps its proportions (40 x 20), centred vertically, framed in red.
        EXPECT_EQ(image->pictureRect.width(), image->width());
        EXPECT_EQ(image->pictureRect.height(), image->width() / 2);
        EXPECT_EQ(pixels.pixelColor(image->width() / 2, image->height() / 2), QColor(Qt::blue));
        EXPECT_EQ(pixels.pixelColor(1, image->height() / 2), QColor(Qt::red));
        // Without the save, the stored page checked after design() would not have the three
        // elements.
        w.mnuFileSave_Click();
    });
    // The general fields mean different things by kind. For the label, 2/0 are blue and
    // transparent (foreground entry 1 is stored as 2), hc4 is the alignment and l1 the bold style.
    // For the image, 0/3 are the horizontal and vertical alignment and hc6 is the red background
    // entry. The button keeps its colour as a tag in front of the caption.
    const QStringList want = {
        "Row 02 Col 002|guilabel|Total|2/0|h1w6|hr0hc4|l1|[designer]~Roboto||",
        "Row 04 Col 005|guibutton|[rgb 0000FF]Go|/|h1w4|hr0hc0|l0||[enter]|",
        // The image keeps the local file it shows as its working field (never written to hosts.xml).
        QStringLiteral("Row 07 Col 011|guiimage|logo.png|0/3|h3w5|hr0hc6|l0|%1||").arg(logo),
    };
    QStringList got;
    for (const auto& e : stored()->screenElements)
        got << dump(*e);
    // The whole list is compared, so an extra element or another order fails as well.
    EXPECT_EQ(got, want);
}

// Follows one label through copy and paste, then checks which colours the dialog proposes for
// later pastes and for new labels.
TEST_F(DesignerGraphicsWindow, PasteTakesTheLastColoursAndUpdateReadsTheTagBack)
{
    clsRefElement label = gui("guilabel", 1, 1, 8, 1, QStringLiteral("[rgb 00FF00]Total"));
    // "9" comes up in the dialog as the "RGB" entry; the colour itself is in the [rgb 00FF00] tag
    // of the value.
    label.elementForeGround = QStringLiteral("9");
    label.elementBackGround = QStringLiteral("8");
    label.elementAttributes = QStringLiteral("*~Arial");
    addStored(label);
    design([this](frmScreenDesigner& w) {
        // Copy from the label's control, paste on an empty cell.
        frmScreenDesigner::menuDriver() = [](frmScreenDesigner&) { return MenuItem::Copy; };
        GuiControl* c = shown(w.guiLabel, QStringLiteral("01001"));
        ASSERT_TRUE(c);
        // The menu driver answers for the user: the right click fills menuShown and then carries
        // out the entry the driver returns.
        QTest::mouseClick(c, Qt::RightButton);
        // Item() with a number counts from 1. The comparison is of pointers: the clipboard holds
        // the element itself.
        ASSERT_EQ(elementClipboard, w.thisRefScreen->screenElements.Item(1));
        QStringList captions;
        for (const MenuEntry& e : w.menuShown)
            captions << e.caption;
        EXPECT_EQ(captions, (QStringList{"&Edit", "&Delete", "-", "&Copy Label"}));
        dialog([](frmScreenRecoElement& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Paste Graphical Label"));
            EXPECT_EQ(d.lbForeColor[4]->currentText(), QStringLiteral("RGB"));
            EXPECT_EQ(d.buttonBackgroundColor, QStringLiteral("00FF00"));
            EXPECT_EQ(d.txtGUILabelCaption->text(), QStringLiteral("Total"));
            EXPECT_EQ(d.guiLabelFonts, QStringLiteral("*~Arial"));
        });
        // The third argument turns an add into a paste, as the title shows. Cell 100 is row 6,
        // column 1.
        w.Element_Add(QStringLiteral("guilabel"), 5 * 20, elementClipboard);
        const auto pasted = w.thisRefScreen->screenElements.Item(QStringLiteral("Row 06 Col 001"));
        ASSERT_TRUE(pasted);
        // The dialog split the value into the colour 00FF00 and the caption "Total", and OK put
        // the two together again in the same form.
        EXPECT_EQ(pasted->elementValue, QStringLiteral("[rgb 00FF00]Total"));   // saved unchanged
        EXPECT_EQ(pasted->elementForeGround, QStringLiteral("9"));
        // The next paste proposes the colours used last, not the copied label's.
        dialog([](frmScreenRecoElement& d) {
            d.lbForeColor[4]->setCurrentIndex(5);
            d.lbBackColor[4]->setCurrentIndex(3);
            d.txtGUILabelCaption->setText(QStringLiteral("Plain"));
            d.ChangesMade = true;
        });
        // Added without the clipboard, so it is a plain new label. Its colours, entries 5 and 3,
        // become the ones used last.
        w.Element_Add(QStringLiteral("guilabel"), 8 * 20);
        dialog([](frmScreenRecoElement& d) {
            // The copied label is stored with background 8, so 3 can only come from the label
            // added just before.
            EXPECT_EQ(d.lbBackColor[4]->currentIndex(), 3);
            d.ChangesMade = false;
            d.CancelButton_Click();
        });
        w.Element_Add(QStringLiteral("guilabel"), 10 * 20, elementClipboard);
        // A new label starts black on white whatever was used before.
        dialog([](frmScreenRecoElement& d) {
            EXPECT_EQ(d.lbForeColor[4]->currentIndex(), 0);
            EXPECT_EQ(d.lbBackColor[4]->currentIndex(), 8);
            d.CancelButton_Click();
        });
        // The same call as the paste above but without the clipboard, which is what brings the
        // default colours back.
        w.Element_Add(QStringLiteral("guilabel"), 12 * 20);
        w.mnuFileExit_Click();
    });
}

// Covers three faces of a button: an ambiguous host match drawn as an error, a caption read from
// the host, and an icon character. Then colours are copied from one button to another.
TEST_F(DesignerGraphicsWindow, ButtonsShowTheirMatchesAndAttributesAreCopied)
{
    clsRefElement two = gui("guibutton", 1, 1, 6, 1, QStringLiteral("Go"));
    // The text to look for on host row 7, where it occurs twice; the second button looks on row 8,
    // where it occurs once.
    two.elementInputFormat = QStringLiteral("Qty");
    two.elementHostRow = 7;
    two.elementHostCol = 1;
    addStored(two);
    clsRefElement one = gui("guibutton", 3, 1, 6, 1, QStringLiteral("[rgb 112233,,00FF00,L][caption 1,5]"));
    one.elementInputFormat = QStringLiteral("Qty");
    one.elementHostRow = 8;
    one.elementHostCol = 1;
    addStored(one);
    addStored(gui("guibutton", 5, 1, 6, 1, QStringLiteral("[uni F015] Home")));
    // For the question about unsaved changes on exit, since the paste below alters the page.
    prompts.p.answers = {ui::Answer::No};
    design([this](frmScreenDesigner& w) {
        GuiControl* crossed = shown(w.guiButton, QStringLiteral("01001"));
        GuiControl* matched = shown(w.guiButton, QStringLiteral("03001"));
        GuiControl* icon = shown(w.guiButton, QStringLiteral("05001"));
        ASSERT_TRUE(crossed && matched && icon);
        w.Highlight(w.selectedReformatElement, false);   // the first row is selected on opening
        const QImage x = crossed->grab().toImage();
        EXPECT_TRUE(crossed->lastFace.noMatch);
        EXPECT_EQ(crossed->toolTip(), QStringLiteral("(TOO MANY MATCHES)"));
        // White, framed and crossed in red.
        EXPECT_EQ(x.pixelColor(1, crossed->height() / 2), QColor(Qt::red));
        // This point is half way across and just below the top edge: inside the frame, yet clear
        // of the two crossing lines, which meet in the middle.
        EXPECT_EQ(x.pixelColor(crossed->width() / 2, 3), QColor(Qt::white));
        matched->grab();
        // The caption is taken from row 8, "Qty 12345", and not from the value, which holds
        // nothing but tags.
        EXPECT_EQ(matched->lastFace.caption, QStringLiteral("12345"));
        icon->grab();
        EXPECT_TRUE(icon->lastFace.iconFont);
        // The icon can be drawn only if the icon font has been registered with the application by
        // now.
        EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("FontAwesome")));

        // Copy Attributes from the tagged button, Paste Attributes onto the crossed one.
        frmScreenDesigner::menuDriver() = [](frmScreenDesigner&) { return MenuItem::CopyColors; };
        QTest::mouseClick(matched, Qt::RightButton);
        frmScreenDesigner::menuDriver() = [](frmScreenDesigner& w) {
            // The paste entry comes last in the menu, after attributes have been copied from the
            // other button.
            EXPECT_EQ(w.menuShown.last().item, MenuItem::PasteColors);
            return MenuItem::PasteColors;
        };
        QTest::mouseClick(crossed, Qt::RightButton);
        // Only the colour tag travels. The source's [caption 1,5] stays behind and the target
        // keeps its own text: "[rgb 112233,,00FF00,L]" plus "Go".
        EXPECT_EQ(w.thisRefScreen->screenElements.Item(1)->elementValue, QStringLiteral("[rgb 112233,,00FF00,L]Go"));
        EXPECT_TRUE(w.ChangesMade);
        w.mnuFileExit_Click();
    });
}

// A selected graphical button with a host position marks the host text it reads, over its width;
// one without a position marks nothing, and choosing another element takes the marks away.
TEST_F(DesignerGraphicsWindow, SelectingAButtonMarksTheHostTextItReads)
{
    clsRefElement reads = gui("guibutton", 2, 1, 6, 1, QStringLiteral("[caption 1,5]"));
    reads.elementInputFormat = QStringLiteral("Qty");
    reads.elementHostRow = 8;
    reads.elementHostCol = 1;
    addStored(reads);
    addStored(gui("guibutton", 4, 1, 4, 1, QStringLiteral("Go")));
    design([this](frmScreenDesigner& w) {
        // Lists the marked host cells in ascending order, so one comparison finds missing marks
        // and stray ones.
        const auto marked = [&w] {
            QList<int> cells;
            for (int c = 0; c < w.host.cells(); ++c)
                if (w.hostGrid->hasMark(c))
                    cells << c;
            return cells;
        };
        // Row 8, columns 1 to 6 ("Qty 12").
        const QList<int> source{7 * 80, 7 * 80 + 1, 7 * 80 + 2, 7 * 80 + 3, 7 * 80 + 4, 7 * 80 + 5};
        GuiControl* first = shown(w.guiButton, QStringLiteral("02001"));
        GuiControl* second = shown(w.guiButton, QStringLiteral("04001"));
        ASSERT_TRUE(first && second);
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(w.selectedReformatElement->key, QStringLiteral("Row 02 Col 001"));
        EXPECT_EQ(marked(), source);
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(w.selectedReformatElement->key, QStringLiteral("Row 04 Col 001"));
        EXPECT_TRUE(marked().isEmpty());
        // Selecting through the element list has to give the same marks as a click on the control.
        w.lvElements->setCurrentRow(0);
        EXPECT_EQ(marked(), source);
        if (const QString dir = qEnvironmentVariable("QV_SHOT_DIR"); !dir.isEmpty()) {
            QApplication::processEvents();
            w.grab().save(dir + QStringLiteral("/designer-button-source.png"));
        }
        w.mnuFileExit_Click();
    });
    // Selecting elements is not a change, so leaving the window asks nothing.
    EXPECT_TRUE(boxes().isEmpty());
}

// A plain background colour on a page with graphical controls, for a host whose colour scheme is
// "gui", is warned about above build 148: when a colour is chosen and when the background image
// is deleted. The colour is taken all the same.
TEST_F(DesignerGraphicsWindow, PlainBackgroundOnAGraphicalHostWarnsOfAColourConflict)
{
    const QString title = QStringLiteral("WARNING: Graphical Background Color Conflict");
    const QString text = QStringLiteral(
        "There is a possible graphical background color conflict on this screen. For this telnet host entry, you have "
        "configured 'Dynamic Screen Settings' with a 'Color Scheme' set to 'Graphical Colors'. To ensure desired "
        "results, any reformatted screens should specify a 'Graphical Image' for the background.");
    // The rows vary what the warning depends on: the build on both sides of the limit (149 warns,
    // 148 does not), the colour scheme, the kind of element, and which of the two actions sets it
    // off.
    const struct {
        const char* what;
        int build;
        const char* scheme;
        const char* kind;   // the element on the page
        bool deleteImage;   // the background image is deleted instead of a colour chosen
        bool warned;
    } cases[] = {
        {"button, colour chosen", 149, "gui", "guibutton", false, true},
        {"label, image deleted", 149, "gui", "guilabel", true, true},
        {"graphical field", 210, "gui", "guifield", false, true},
        {"image", 210, "gui", "guiimage", false, true},
        {"build 148", 148, "gui", "guibutton", false, false},
        {"host colours", 210, "host", "guibutton", false, false},
        {"text only", 210, "gui", "constant", false, false},
        {"text only, image deleted", 210, "gui", "constant", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp() adds the page to state, so the pass before must be wiped first. The test
        // framework has already run SetUp() once; each pass repeats it to start from a fresh page.
        state = ScreenEditState{};
        SetUp();
        // Empties the record, so that boxes() below lists the messages of this case alone.
        prompts.p.calls.clear();
        currentServer->serverBuild = qint16(c.build);
        state.guiSettings.insert(QStringLiteral("colorscheme"), QString::fromLatin1(c.scheme));
        const QString kind = QString::fromLatin1(c.kind);
        // "guifield" is a name used in this table. The real element is an "input" with
        // elementIsGUI set, here on the map's field at row 9, column 11, length 5.
        clsRefElement e = gui(kind == QLatin1String("guifield") ? "input" : c.kind, 3, 2, 5, 1, QStringLiteral("Qty"));
        if (kind == QLatin1String("guifield")) {
            e.elementIsGUI = true;
            e.elementLength = 5;
            e.elementHostRow = 9;
            e.elementHostCol = 11;
        } else if (kind == QLatin1String("constant")) {
            e.elementForeGround = QStringLiteral("green");
            e.elementBackGround = QStringLiteral("black");
            e.elementAttributes = QStringLiteral("0000");
        } else if (kind == QLatin1String("guiimage")) {
            e.elementValue = QStringLiteral("missing.gif");
        }
        addStored(e);
        if (c.deleteImage) {
            // A background image sits at row 100, outside the 16 rows of the page, but is kept
            // under the key "Row 00 Col 000". addStored() would derive another key from the row.
            clsRefElement image = gui("guibackgroundimage", 100, 1, 0, 0, QStringLiteral("[rgb 00FF00]"));
            stored()->screenElements.Add(image, QStringLiteral("Row 00 Col 000"));
            // Where the warning comes, the answers go in the order of the questions: Yes to the
            // deletion, OK to the warning, No to saving the changes.
            prompts.p.answers = {ui::Answer::Yes, ui::Answer::OK, ui::Answer::No};
        } else {
            prompts.p.answers = {ui::Answer::OK, ui::Answer::No};
        }
        design([&](frmScreenDesigner& w) {
            if (c.deleteImage) {
                // Element_Remove() works on the selected element, so the background image has to
                // be selected first.
                w.selectedReformatElement = w.thisRefScreen->screenElements.Item(QStringLiteral("Row 00 Col 000"));
                w.Element_Remove();
                EXPECT_FALSE(w.thisRefScreen->screenElements.Item(QStringLiteral("Row 00 Col 000")));
            } else {
                w.setBackgroundColour(1);
                EXPECT_EQ(w.currentBackgroundColor, QStringLiteral("blue"));
            }
            EXPECT_TRUE(w.ChangesMade);
            // A plain colour is a setting and not an element, so the count stays 1; in the other
            // branch it falls from 2 to 1.
            EXPECT_EQ(w.thisRefScreen->screenElements.Count(), 1);
            // Pictures of the window and of the warning as the real message box shows it, when
            // QV_SHOT_DIR names a folder (for looking at them).
            if (const QString dir = qEnvironmentVariable("QV_SHOT_DIR"); !dir.isEmpty() && c.warned) {
                // The case's place in the table, counted from 0, keeps the file names apart.
                const QString name = dir + QStringLiteral("/colour-conflict-") + QString::number(&c - cases);
                QApplication::processEvents();
                w.grab().save(name + QStringLiteral(".png"));
                // Must be queued before message(), which does not return until the box closes. The
                // timer fires inside the box's own event loop, takes the picture and closes it.
                QTimer::singleShot(0, &w, [name] {
                    if (QWidget* box = QApplication::activeModalWidget()) {
                        box->grab().save(name + QStringLiteral("-box.png"));
                        box->close();
                    }
                });
                ui::WidgetPrompter().message(text, ui::Buttons::OK, ui::Icon::Exclamation, title);
            }
            w.mnuFileExit_Click();
        });
        QStringList titles;
        for (const auto& box : boxes()) {
            titles << box.title;
            if (box.title == title) {
                EXPECT_EQ(box.text, text);
                EXPECT_EQ(box.icon, ui::Icon::Exclamation);
            }
        }
        QStringList expected;
        if (c.deleteImage)
            expected << QStringLiteral("Delete Graphical Background Image");
        if (c.warned)
            expected << title;
        expected << QStringLiteral("Changes Pending");
        // Compares the order too: deletion, then warning, then the question on exit. Without a
        // warning its title must be absent.
        EXPECT_EQ(titles, expected);
        // Pairs with the SetUp() at the top of the pass; the framework's own TearDown() still
        // follows after the last one.
        TearDown();
    }
}

// Drags a button 5 cells right and 3 down, from row 2, column 2 to row 5, column 7.
TEST_F(DesignerGraphicsWindow, DraggingAControlMovesItsElement)
{
    addStored(gui("guibutton", 2, 2, 4, 1, QStringLiteral("Go")));
    design([this](frmScreenDesigner& w) {
        GuiControl* c = shown(w.guiButton, QStringLiteral("02002"));
        ASSERT_TRUE(c);
        const int cw = w.pageGrid->cellWidth(), ch = w.pageGrid->cellHeight();
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(2, 2));
        // Built by hand so that it looks like a real drag: no button changes with this event, but
        // the left one is reported as held. The point is relative to the control and lies outside
        // it.
        QMouseEvent move(QEvent::MouseMove, QPointF(2 + 5 * cw, 2 + 3 * ch), c->mapToGlobal(QPointF(2 + 5 * cw, 2 + 3 * ch)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c, &move);
        QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(2 + 5 * cw, 2 + 3 * ch));
        ASSERT_TRUE(w.thisRefScreen->screenElements.Item(QStringLiteral("Row 05 Col 007")));
        // The tag follows the position, so the old tag must have no visible control left.
        EXPECT_FALSE(shown(w.guiButton, QStringLiteral("02002")));
        EXPECT_TRUE(shown(w.guiButton, QStringLiteral("05007")));
        w.mnuFileSave_Click();
    });
    EXPECT_TRUE(stored()->screenElements.Item(QStringLiteral("Row 05 Col 007")));
}

// Checks a graphical field that shows host text, and a copied block in which a tap spot turns text
// into a button.
TEST_F(DesignerGraphicsWindow, FieldsAndCopyBlockButtonsFollowTheHostScreen)
{
    clsRefElement field;
    field.elementType = QStringLiteral("input");
    field.elementIsGUI = true;
    field.elementRow = 2;
    field.elementCol = 1;
    // Row 8, column 5, length 5 is the "12345" in "Qty 12345".
    field.elementHostRow = 8;
    field.elementHostCol = 5;
    field.elementLength = 5;
    field.elementHeight = 2;
    addStored(field);
    clsRefElement block;
    block.elementType = QStringLiteral("copy");
    block.elementIsGUI = true;
    block.elementRow = 6;
    block.elementCol = 1;
    // The block copies 15 cells of host row 10, which contain "F3=Exit", the text the tap spot
    // below looks for.
    block.elementHostRow = 10;
    block.elementHostCol = 1;
    block.elementWidth = 15;
    block.elementHeight = 1;
    block.elementForeGround = block.elementBackGround = QStringLiteral("green");
    block.elementAttributes = QStringLiteral("0000");
    addStored(block);
    tapSpots.Add(QStringLiteral("F3=Exit"), QStringLiteral("[pf3]"), QStringLiteral("[rgb 0000FF]Leave"), QString(), 0, 0,
                 QStringLiteral("s1"));
    design([this](frmScreenDesigner& w) {
        GuiControl* f = shown(w.guiField, QStringLiteral("02001"));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->field.text, QStringLiteral("12345"));
        // Five characters at height 2 come out ten cells wide.
        EXPECT_EQ(f->width(), 10 * w.pageGrid->cellWidth());
        EXPECT_EQ(f->height(), 2 * w.pageGrid->cellHeight());
        EXPECT_DOUBLE_EQ(f->font().pointSizeF(), 18);
        // The tag is the block's position followed by the tap spot's value, colour tag included.
        GuiControl* spot = shown(w.guiCopyBlockButton, QStringLiteral("06001[rgb 0000FF]Leave"));
        ASSERT_TRUE(spot);
        // Five cells, the length of "Leave", and not the seven of the host text it replaces.
        EXPECT_EQ(spot->width(), 5 * w.pageGrid->cellWidth());
        spot->grab();
        EXPECT_EQ(spot->lastFace.caption, QStringLiteral("Leave"));
        EXPECT_EQ(spot->lastFace.background, QStringLiteral("0000FF"));
        // A press on a copy-block button selects its block.
        QTest::mouseClick(spot, Qt::LeftButton);
        // The button has no element of its own on the page, so the press goes to the block that
        // brought it.
        EXPECT_EQ(w.selectedReformatElement, w.thisRefScreen->screenElements.Item(QStringLiteral("Row 06 Col 001")));
        w.mnuFileExit_Click();
    });
}

// Opens a page with one picture that loads, one whose server stays silent and one whose file does
// not exist.
TEST_F(DesignerGraphicsWindow, ImagesFromAUrlAreFetchedOnceAndADeadOneGivesTheBadImage)
{
    TinyHttp good(png(Qt::green));
    TinyHttp dead({}, true);
    addStored(gui("guiimage", 1, 1, 4, 2, good.url("pics/ok.png")));
    clsRefElement slow = gui("guiimage", 5, 1, 4, 2, dead.url("pics/never.png"));
    slow.elementHostCol = 0;
    addStored(slow);
    addStored(gui("guiimage", 9, 1, 4, 2, QStringLiteral("missing.gif")));
    QElapsedTimer clock;
    // Started before the window opens, because the pictures are fetched while it opens.
    clock.start();
    prompts.p.answers = {ui::Answer::No};
    design([&](frmScreenDesigner& w) {
        const qint64 waited = clock.elapsed();
        // The lower limit shows that the silent server was waited for, about five seconds. The
        // upper limit leaves no room for a second wait of the same length.
        EXPECT_GE(waited, 4900);
        EXPECT_LT(waited, 9000);
        const auto fetched = w.thisRefScreen->screenElements.Item(1);
        const QString target = dir.filePath(QStringLiteral("images/")) + QStringLiteral("http127.0.0.1%1picsok.png")
                                                                                .arg(good.url("").section(':', 2).section('/', 0, 0));
        EXPECT_EQ(fetched->elementAttributes, target);
        EXPECT_TRUE(QFile::exists(target));
        // The failure is kept on the element where the local file name would stand, so drawing
        // again finds it and need not ask the server.
        EXPECT_EQ(w.thisRefScreen->screenElements.Item(2)->elementAttributes, QStringLiteral("***ERROR***"));
        GuiControl* ok = shown(w.guiImage, QStringLiteral("01001"));
        GuiControl* bad = shown(w.guiImage, QStringLiteral("05001"));
        GuiControl* missing = shown(w.guiImage, QStringLiteral("09001"));
        ASSERT_TRUE(ok && bad && missing);
        EXPECT_EQ(ok->grab().toImage().pixelColor(ok->width() / 2, ok->height() / 2), QColor(Qt::green));
        // The bad image fills the box: its grey frame at the box's edge.
        for (GuiControl* c : {bad, missing}) {
            EXPECT_FALSE(c->picture.isNull());
            EXPECT_EQ(c->pictureRect, c->rect());
        }
        // Drawn again: neither URL is fetched a second time.
        clock.restart();
        w.RenderDialog();
        EXPECT_LT(clock.elapsed(), 2000);
        // The counts confirm what the short time suggests: the downloaded file and the error mark
        // were used again.
        EXPECT_EQ(good.connections, 1);
        EXPECT_EQ(dead.connections, 1);
        EXPECT_TRUE(prompts.p.callsOf(QStringLiteral("message")).isEmpty());   // nothing reported
        w.mnuFileExit_Click();
    });
}

// An image stores its horizontal alignment as foreground and its vertical one as background. The 7
// is out of range and becomes 0, while the 2 is accepted as it is.
TEST_F(DesignerGraphicsWindow, UpdatingAnImageNormalisesItsAlignment)
{
    clsRefElement image = gui("guiimage", 1, 1, 4, 2, QStringLiteral("x.gif"));
    image.elementForeGround = QStringLiteral("7");
    image.elementBackGround = QStringLiteral("2");
    addStored(image);
    design([this](frmScreenDesigner& w) {
        w.selectedReformatElement = w.thisRefScreen->screenElements.Item(1);
        dialog([](frmScreenRecoElement& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Update Graphical Image"));
            EXPECT_EQ(d.imageAlignHorizontal, QStringLiteral("0"));
            EXPECT_EQ(d.imageAlignVertical, QStringLiteral("2"));
            d.ChangesMade = true;
        });
        w.Element_Update();
        // The corrected value reaches the element only through OK, which dialog() presses with
        // ChangesMade set.
        EXPECT_EQ(w.thisRefScreen->screenElements.Item(1)->elementForeGround, QStringLiteral("0"));
        w.mnuFileExit_Click();
    });
}

// Works on the list as text: entries are separated by "|", and each is a device type and a font
// joined by "~".
TEST_F(DesignerGraphicsWindow, FontListEditor)
{
    QString fonts = QStringLiteral("[designer]~Roboto|CK3~Arial");
    int opened = 0;
    setListEditorDriver([&](FrmNAT& w) {
        ++opened;
        EXPECT_EQ(w.formMode, QStringLiteral("guilabel_fonts"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Select Fonts for Graphical Label"));
        ASSERT_EQ(w.lvNAT->rowCount(), 2);
        EXPECT_EQ(w.lvNAT->rowAt(1)->text(1), QStringLiteral("Arial"));
        // Copy the CK3 row and paste it: refused, the type is listed.
        w.lvNAT->setCurrentRow(w.lvNAT->rowAt(1));
        w.popCopy->trigger();
        w.popPaste->trigger();
        // Lets work queued by the paste finish before the rows are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(w.lvNAT->rowCount(), 2);
        // Delete it and paste it back: it goes last.
        w.lvNAT->removeRow(w.lvNAT->rowAt(1));
        w.popPaste->trigger();
        QCoreApplication::processEvents();
        w.save();
    });
    EXPECT_TRUE(ScreenReco_Design_GUILable_SelectFonts(fonts));   // the element dialog's "Fonts"
    EXPECT_EQ(opened, 1);
    // CK3 was last before and is put back last, so saving gives the same text.
    EXPECT_EQ(fonts, QStringLiteral("[designer]~Roboto|CK3~Arial"));
    const auto msgs = boxes();
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_EQ(msgs[0].title, QStringLiteral("Duplicate Device Type"));
    EXPECT_EQ(msgs[0].text, QStringLiteral("Device Type 'CK3' is not a unique value in the font list."));

    // A stored list naming a device type twice does not open the editor.
    QString twice = QStringLiteral("*~Arial|*~Tahoma");
    EXPECT_FALSE(Design_SelectFonts(twice));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(twice, QStringLiteral("*~Arial|*~Tahoma"));
    EXPECT_EQ(boxes().last().title, QStringLiteral("ScreenReco_Design_GUILable_SelectFonts"));
}

// Runs the same command four times, each time getting one question further, and checks that the
// page is untouched until the last Yes.
TEST_F(DesignerGraphicsWindow, DynamicContentEmptiesThePageOnlyAfterConfirmation)
{
    addStored(gui("guibutton", 16, 1, 4, 1, QStringLiteral("Old")));
    tapSpots.Add(QStringLiteral("F3=Exit"), QStringLiteral("[pf3]"), QString(), QString(), 0, 0, QStringLiteral("s"));
    // This setting is why the 5250 fields option comes up already checked.
    state.guiSettings = {{QStringLiteral("fields5250"), QStringLiteral("true")}};
    QStringList offered;
    bool loadIt = false;
    setListEditorDriver([&](FrmNAT& w) {
        // Filled anew at each opening, so it shows the options as offered, before the test checks
        // one more.
        offered.clear();
        for (const ui::ListRow* r : w.lvNAT->rows())
            offered << r->text(0) + (r->isChecked() ? QStringLiteral(" [x]") : QString());
        EXPECT_EQ(w.formMode, QStringLiteral("config_load_dynamic"));
        EXPECT_EQ(w.mnuImport->text(), QStringLiteral("&Load Dynamic Content"));
        EXPECT_TRUE(w.lvNAT->selectedRows().isEmpty());
        // Tap spots are not checked by default. With them, all three options are on and all three
        // appear in the summary.
        w.checkRow(w.lvNAT->row(QStringLiteral("tapspots")), true);
        if (loadIt)
            w.import();
        else
            w.cancel();
    });
    design([&](frmScreenDesigner& w) {
        // Cancel in the first question: no option window.
        prompts.p.answers = {ui::Answer::Cancel};
        w.ScreenReco_Design_LoadDynamicContentPreview();
        EXPECT_TRUE(offered.isEmpty());
        // Cancel in the option window: the page keeps its element.
        prompts.p.answers = {ui::Answer::OK};
        w.ScreenReco_Design_LoadDynamicContentPreview();
        EXPECT_EQ(offered, (QStringList{"Add a Screen Title [x]", "Add Dynamic Tap Spots", "Add Dynamic 5250 Fields [x]"}));
        EXPECT_EQ(w.thisRefScreen->screenElements.Count(), 1);
        EXPECT_FALSE(w.ChangesMade);
        // "No" to the summary: still nothing.
        loadIt = true;
        prompts.p.answers = {ui::Answer::OK, ui::Answer::No};
        w.ScreenReco_Design_LoadDynamicContentPreview();
        EXPECT_EQ(w.thisRefScreen->screenElements.Count(), 1);
        EXPECT_EQ(boxes().last().title, QStringLiteral("Load Dynamic Content"));
        EXPECT_EQ(boxes().last().text,
                  QStringLiteral("You have selected the following dynamic options to be loaded:\r\n\r\nAdd a Screen Title"
                                 "\r\nAdd Dynamic Tap Spots\r\nAdd Dynamic 5250 Fields\r\n\r\nDo you wish to proceed "
                                 "with loading this dynamic content into your reformatted screen?"));
        // Yes: the old element goes, the title, the button and the field come (the page is
        // smaller than the host: they are stacked from row 2).
        prompts.p.answers = {ui::Answer::OK, ui::Answer::Yes, ui::Answer::OK};
        w.ScreenReco_Design_LoadDynamicContentPreview();
        QStringList keys;
        for (const auto& e : w.thisRefScreen->screenElements)
            keys << e->key + QLatin1Char(' ') + e->elementType;
        // The old button on row 16 is missing from the list, so the page was emptied and not
        // merely added to.
        EXPECT_EQ(keys, (QStringList{"Row 01 Col 007 constant", "Row 02 Col 001 guibutton", "Row 03 Col 001 input"}));
        EXPECT_EQ(boxes().last().title, QStringLiteral("Dynamic content may be relocated"));
        EXPECT_TRUE(w.ChangesMade);
        GuiControl* b = shown(w.guiButton, QStringLiteral("02001"));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->toolTip(), QStringLiteral("Tap Spot=F3=Exit,  Mnemonic=[pf3]"));
        EXPECT_TRUE(shown(w.guiField, QStringLiteral("03001")));
        EXPECT_FALSE(shown(w.guiButton, QStringLiteral("16001")));
        w.mnuFileSave_Click();
    });
    EXPECT_EQ(stored()->screenElements.Count(), 3);
}

// Adds a plain colour as graphical background through the dialog, then deletes it, following both
// the page grid and an image box that lies on it.
TEST_F(DesignerGraphicsWindow, GraphicalBackgroundIsPaintedBehindThePageAndClearedWithItsElement)
{
    addStored(gui("guiimage", 2, 2, 4, 2, QStringLiteral("missing.gif")));
    design([&](frmScreenDesigner& w) {
        EXPECT_FALSE(w.pageGrid->hasBackdrop());
        dialog([](frmScreenRecoElement& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Graphical Background Image"));
            EXPECT_EQ(d.txtGUIBGImageOpacity->text(), QStringLiteral("100"));
            EXPECT_EQ(d.lbGUIBGStyle->currentText(), QStringLiteral("Stretch"));
            d.txtGUIBGImageFile->setText(QStringLiteral(" [rgb 00FF00] "));
            d.ChangesMade = true;
        });
        w.mnuFileBackgroundGUIImage->trigger();
        const auto bg = w.thisRefScreen->screenElements.Item(QStringLiteral("Row 00 Col 000"));
        ASSERT_TRUE(bg);
        // The blanks typed around the value are trimmed off.
        EXPECT_EQ(bg->elementValue, QStringLiteral("[rgb 00FF00]"));
        EXPECT_EQ(bg->elementRow, 100);
        EXPECT_EQ(bg->elementCol, 1);
        EXPECT_TRUE(w.pageGrid->hasBackdrop());
        // The bottom right corner is far from the image at row 2, column 2, so only the background
        // can colour this pixel.
        EXPECT_EQ(w.pageGrid->grab().toImage().pixelColor(w.pageGrid->width() - 2, w.pageGrid->height() - 2),
                  QColor(Qt::green));
        GuiControl* image = shown(w.guiImage, QStringLiteral("02002"));
        ASSERT_TRUE(image);
        // The box of a picture takes over the colour behind it, here the green from the tag.
        EXPECT_EQ(image->backColour, 0x00FF00u);
        // Deleted: no background any more, the image box back on the page colour.
        prompts.p.answers = {ui::Answer::Yes};
        w.selectedReformatElement = bg;
        w.Element_Remove();
        EXPECT_FALSE(w.pageGrid->hasBackdrop());
        // The control is looked up again, since removing an element may have redrawn the page with
        // other controls.
        EXPECT_EQ(shown(w.guiImage, QStringLiteral("02002"))->backColour, 0x000000u);
        w.mnuFileSave_Click();
    });
}

// Opens the designer with a map name that does not exist, so that it has to ask for another.
TEST_F(DesignerGraphicsWindow, MapChosenFromTheDesignerEntryIsCheckedForTheEditorsScreen)
{
    QString askedFor;
    ScreenEditState* editor = nullptr;
    // Stands in for the map browser. The context is read inside the call because it is valid only
    // while the choice is going on.
    screenMapsBrowser() = [&](bool manage, const QString&, qint16, bool) {
        EXPECT_FALSE(manage);
        askedFor = screenMapsContext().screenId;
        editor = screenMapsContext().editor;
        return QStringLiteral("gmap");
    };
    mapFile = QStringLiteral("nosuchmap");
    design([](frmScreenDesigner& w) { w.mnuFileExit_Click(); });
    // TearDown() does not reset this hook, and it refers to local variables here, so it has to be
    // emptied before the test ends.
    screenMapsBrowser() = {};
    EXPECT_EQ(askedFor, QStringLiteral("G01"));
    EXPECT_EQ(editor, &state);
    // The chosen name is written back to the caller's variable, and the state counts as changed.
    EXPECT_EQ(mapFile, QStringLiteral("gmap"));
    EXPECT_TRUE(state.ChangesMade);
    EXPECT_EQ(screenMapsContext().editor, nullptr);   // the scope ends with the choice
}

TEST_F(DesignerGraphicsWindow, PicturesOfEachFormatAndACorruptOne)
{
    // Each format through Qt's image readers; a corrupt file and a missing one show the bad image.
    struct Case {
        const char* file;
        const char* format;
        // True if the file can be read as a picture. A null format means the file is not written
        // by Qt in the loop below.
        bool good;
    } cases[] = {{"a.png", "PNG", true}, {"b.jpg", "JPEG", true}, {"c.bmp", "BMP", true},
                 {"d.gif", nullptr, true}, {"e.png", nullptr, false}, {"f.bmp", nullptr, false}};
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    int row = 1;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("images/")) + QLatin1String(c.file);
        if (c.format)
            ASSERT_TRUE(red.save(path, c.format)) << c.file;
        else if (QLatin1String(c.file) == QLatin1String("d.gif"))
            ASSERT_TRUE(QFile::copy(QStringLiteral(QV_SOURCE_DIR "/data/badguiimage.gif"), path));
        else if (QLatin1String(c.file) == QLatin1String("e.png")) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The file begins with the PNG signature, but no picture data follows, so the reader
            // recognises the format and then fails. For "f.bmp" no file is made at all.
            f.write("\x89PNG\r\n\x1a\nnot really a picture");
        }
        clsRefElement e = gui("guiimage", row, 1, 8, 2, QLatin1String(c.file));
        e.elementForeGround = e.elementBackGround = QStringLiteral("1");   // own size, top left
        addStored(e);
        // The boxes are two rows high, so steps of two keep them apart; six of them end on row 12
        // of 16.
        row += 2;
    }
    prompts.p.answers = {ui::Answer::No};
    design([&](frmScreenDesigner& w) {
        w.Highlight(w.selectedReformatElement, false);
        int r = 1;
        for (const Case& c : cases) {
            GuiControl* box = shown(w.guiImage, Design_PositionTag(r, 1));
            ASSERT_TRUE(box) << c.file;
            r += 2;
            EXPECT_FALSE(box->picture.isNull()) << c.file;
            // A good picture keeps its size in the top left corner; the bad image fills the box.
            EXPECT_EQ(box->pictureRect == box->rect(), !c.good) << c.file;
            // The GIF is left out because it is not the red picture.
            if (c.good && c.format) {
                const QColor seen = box->grab().toImage().pixelColor(5, 5);   // JPEG is near red only
                EXPECT_GE(seen.red(), 245) << c.file;
                EXPECT_LE(seen.green(), 10) << c.file;
            }
        }
        w.mnuFileExit_Click();
    });
}

} // namespace
} // namespace qv::admin::test
