/*
 * Checks how graphical elements are turned into what the designer shows: button faces, label
 * captions and colours, field faces, image files and their place in a box. For a button, the
 * colour tag is split from the value, and the expression and caption directive are applied to the
 * host row, giving a caption or a reported failure. Buttons inside a copy block follow similar
 * rules but search the page's text layer. The results are plain values, so the tests compare them
 * without opening a window.
 */
#include "admin/designer/graphics.h"
#include "admin/overlays/tapspots.h"
#include "fixture.h"

namespace qv::admin::test {
namespace {

// The default host row 0 means no host position, and the expression is then not run; a case that
// needs a match must pass a row and column.
clsRefElement button(const QString& value, const QString& regex = {}, int hostRow = 0, int hostCol = 0)
{
    clsRefElement e = element("guibutton", 2, 3);
    e.elementValue = value;
    e.elementInputFormat = regex;
    e.elementHostRow = qint16(hostRow);
    e.elementHostCol = qint16(hostCol);
    e.elementWidth = 8;
    e.elementHeight = 1;
    return e;
}

// Two numbers are offset and length; a single one is the length, with offset 0. Blanks around the
// numbers are accepted and the offset may be negative, but the keyword must be in lower case. A
// directive that is not accepted leaves the whole text in rest.
TEST(DesignerGraphics, CaptionDirectives)
{
    struct Case {
        const char* text;
        bool found;
        int offset, length;
        const char* rest;
    } cases[] = {
        {"[caption 1,5]", true, 1, 5, ""},
        {"[caption 7]Net $1", true, 0, 7, "Net $1"},
        {"[caption -2, 4 ]x", true, -2, 4, "x"},
        {"[caption 1,5", false, 0, 0, "[caption 1,5"},   // no "]": left in the text
        {"[caption ]", false, 0, 0, "[caption ]"},       // ten characters: too short
        {"[Caption 1,5]", false, 0, 0, "[Caption 1,5]"},
    };
    for (const Case& c : cases) {
        const CaptionDirective d = Design_CaptionDirective(QString::fromUtf8(c.text));
        EXPECT_EQ(d.found, c.found) << c.text;
        EXPECT_EQ(d.offset, c.offset) << c.text;
        EXPECT_EQ(d.length, c.length) << c.text;
        EXPECT_EQ(d.rest, QString::fromUtf8(c.rest)) << c.text;
    }
}

// The expression must match exactly once in the host row. Row 7 holds Qty twice and gives the too
// many text, a row without a match the other one; both empty the caption and turn the background
// white.
TEST(DesignerGraphics, ButtonFacesOverTheHostScreen)
{
    DesignFixture f;
    // Row 7 of the host: "Qty 12345 Qty" at column 1; row 8: "Qty 12345".
    f.host.text.replace(6 * 80, 13, QStringLiteral("Qty 12345 Qty"));
    f.host.text.replace(7 * 80, 9, QStringLiteral("Qty 12345"));
    // The offset of a caption directive counts from the end of the match: Qty ends in column 3,
    // one cell is skipped, and the next five give 12345. An empty value shows the matched text as
    // the host spells it, so q(t)y gives Qty, and $1 stands for the first group.
    struct Case {
        clsRefElement e;
        const char* caption;
        const char* background;
        const char* tip;
        bool noMatch;
    } cases[] = {
        {button(QStringLiteral("[rgb 0000FF,FFFF00,]OK")), "OK", "0000FF", "", false},
        {button(QStringLiteral("  Plain  ")), "Plain", "888888", "", false},
        {button(QStringLiteral("[caption 1,5]"), QStringLiteral("Qty"), 8, 1), "12345", "888888", "", false},
        {button(QString(), QStringLiteral("q(t)y"), 8, 1), "Qty", "888888", "", false},
        {button(QStringLiteral("Item $1"), QStringLiteral("(\\d+)"), 8, 1), "Item 12345", "888888", "", false},
        {button(QStringLiteral("Go"), QStringLiteral("Qty"), 7, 1), "", "FFFFFF", "(TOO MANY MATCHES)", true},
        {button(QStringLiteral("Go"), QStringLiteral("Nothing"), 8, 1), "", "FFFFFF", "(NO MATCHES)", true},
        // The subject stops before the row's last column: a match there is not found.
        {button(QStringLiteral("Go"), QStringLiteral("Z"), 9, 1), "", "FFFFFF", "(NO MATCHES)", true},
        // No host position: the expression is not run.
        {button(QStringLiteral("Go"), QStringLiteral("Qty"), 0, 1), "Go", "888888", "", false},
    };
    // Puts the Z in row 9, column 80 before the loop reads the host. Without it the row would be
    // blank, and the last-column case would pass without testing anything.
    f.host.text[8 * 80 + 79] = QLatin1Char('Z');
    for (const Case& c : cases) {
        const ButtonFace face = Design_GUIButtonFace(c.e, f.host);
        EXPECT_EQ(face.caption, QString::fromUtf8(c.caption)) << c.e.elementValue.toStdString();
        EXPECT_EQ(face.background, QString::fromUtf8(c.background)) << c.e.elementValue.toStdString();
        EXPECT_EQ(face.toolTip, QString::fromUtf8(c.tip)) << c.e.elementValue.toStdString();
        EXPECT_EQ(face.noMatch, c.noMatch) << c.e.elementValue.toStdString();
    }
    // The parts of the tag are background, caption colour and border, in that order.
    const ButtonFace tagged = Design_GUIButtonFace(button(QStringLiteral("[rgb 0000FF,FFFF00,]OK")), f.host);
    EXPECT_EQ(tagged.captionColour, QStringLiteral("FFFF00"));
    EXPECT_EQ(tagged.border, QStringLiteral("FFFFFF"));   // the empty part keeps the default

    const ButtonFace bad = Design_GUIButtonFace(button(QStringLiteral("x"), QStringLiteral("(unclosed"), 8, 1), f.host);
    // An expression that does not compile shows its error as the caption and does not count as a
    // missing match.
    EXPECT_TRUE(bad.caption.startsWith(QStringLiteral("Error No. "))) << bad.caption.toStdString();
    EXPECT_FALSE(bad.noMatch);
}

// F8FF is the last character that calls for the icon font, F900 the first one past it; EFFF lies
// below the range.
TEST(DesignerGraphics, IconCharactersAndUnicodeTags)
{
    DesignFixture f;
    EXPECT_TRUE(Design_GUIButtonFace(button(QStringLiteral("[uni F015] Home")), f.host).iconFont);
    EXPECT_TRUE(Design_GUIButtonFace(button(QStringLiteral("[uni F8FF]")), f.host).iconFont);
    EXPECT_FALSE(Design_GUIButtonFace(button(QStringLiteral("[uni F900]")), f.host).iconFont);
    EXPECT_FALSE(Design_GUIButtonFace(button(QStringLiteral("[uni EFFF]")), f.host).iconFont);
}

// The first five characters are dropped, and the fourth part of the tag is the alignment. A [uni]
// tag stays in the caption. An unclosed colour tag also stays, though the five characters before
// it are still removed.
TEST(DesignerGraphics, CopyBlockButtonFaceReadsOnlyTheColourTag)
{
    const ButtonFace face = Design_CopyBlockButtonFace(QStringLiteral("05012[rgb 112233,,,R]F3 [uni F015]"));
    EXPECT_EQ(face.background, QStringLiteral("112233"));
    EXPECT_EQ(face.alignment, QStringLiteral("R"));
    EXPECT_EQ(face.caption, QStringLiteral("F3 [uni F015]"));
    EXPECT_EQ(Design_CopyBlockButtonFace(QStringLiteral("05012[rgb 112233 F3")).caption,
              QStringLiteral("[rgb 112233 F3"));
}

// The block shows host rows 5 to 7 on page rows 3 to 5, and the spots' row limits are host rows.
// Within a line the buttons are grouped by spot, and two spots may use the same cells: Qty in
// column 2 gives one button of width 9 and one of width 5.
TEST(DesignerGraphics, CopyBlockButtonsFromTapSpots)
{
    DesignFixture f(16, 40);
    clsRefElement block = element("copy", 3, 2);
    block.elementIsGUI = true;
    block.elementWidth = 30;
    block.elementHeight = 3;
    block.elementHostRow = 5;
    block.elementHostCol = 1;
    // Page rows 3-5 from column 2 hold the block's text (host rows 5-7).
    f.page.text = QString(16 * 40, QLatin1Char(' '));
    // Index 2 * 40 + 1 is row 3, column 2. F3=Exit stands at offsets 0 and 9 and F12 at 17, which
    // gives columns 2, 11 and 19.
    f.page.text.replace(2 * 40 + 1, 30, QStringLiteral("F3=Exit  F3=Exit F12=Cancel   "));
    f.page.text.replace(4 * 40 + 1, 30, QStringLiteral("Qty 12345 Qty 999").leftJustified(30));
    colSpots spots;
    spots.Add(QStringLiteral("F3=Exit"), QStringLiteral("[pf3]"), QString(), QString(), 0, 0, QStringLiteral("a"));
    spots.Add(QStringLiteral("F12"), QStringLiteral("[pf12]"), QStringLiteral("[rgb 0000FF]Cancel"), QString(), 5, 5,
              QStringLiteral("b"));
    // Host rows 6 and 7 are page rows 4 and 5, where F12 does not occur, so this spot adds
    // nothing.
    spots.Add(QStringLiteral("F12"), QStringLiteral("[pf12]"), QString(), QString(), 6, 7, QStringLiteral("c"));
    spots.Add(QStringLiteral("[regex]Qty \\d+"), QStringLiteral("[enter]"), QString(), QString(), 0, 0,
              QStringLiteral("d"));
    // One blank is skipped after Qty and five cells are taken: 12345 for the first match, 999 and
    // two blanks for the second. The caption is trimmed, but the width stays 5.
    spots.Add(QStringLiteral("[regex]Qty"), QStringLiteral("[enter]"), QStringLiteral("[rgb 00FF00][caption 1,5]"),
              QString(), 7, 7, QStringLiteral("e"));
    QList<std::shared_ptr<clsSpot>> list(spots.begin(), spots.end());
    QString error;
    const QList<CopyBlockButton> got = Design_CopyBlockButtons(block, f.page.text, 40, list, &error);
    const QList<CopyBlockButton> want = {
        {3, 2, 7, QStringLiteral("F3=Exit")},
        {3, 11, 7, QStringLiteral("F3=Exit")},
        {3, 19, 6, QStringLiteral("[rgb 0000FF]Cancel")},   // width of the visible text
        {5, 2, 9, QStringLiteral("Qty 12345")},
        {5, 12, 7, QStringLiteral("Qty 999")},
        {5, 2, 5, QStringLiteral("[rgb 00FF00]12345")},
        {5, 12, 5, QStringLiteral("[rgb 00FF00]999")},
    };
    EXPECT_EQ(got, want);
    EXPECT_TRUE(error.isEmpty());

    block.elementIsGUI = false;
    EXPECT_TRUE(Design_CopyBlockButtons(block, f.page.text, 40, list).isEmpty());
    block.elementIsGUI = true;
    colSpots wide;
    wide.Add(QStringLiteral("F3"), QString(), QStringLiteral("Leave the screen"), QString(), 0, 0, QStringLiteral("w"));
    block.elementWidth = 5;   // a caption wider than the block is cut to it
    // The width is cut to 5 while the text is kept whole. The second F3 starts at offset 9,
    // outside the narrowed block, so one button remains.
    EXPECT_EQ(Design_CopyBlockButtons(block, f.page.text, 40, QList<std::shared_ptr<clsSpot>>(wide.begin(), wide.end())),
              (QList<CopyBlockButton>{{3, 2, 5, QStringLiteral("Leave the screen")}}));

    // An expression the engine rejects gives no buttons and no error; an offset before the line's
    // start stops the search with one.
    spots.Clear();
    spots.Add(QStringLiteral("[regex]Qty("), QString(), QString(), QString(), 0, 0, QStringLiteral("bad"));
    block.elementWidth = 30;
    list = QList<std::shared_ptr<clsSpot>>(spots.begin(), spots.end());
    EXPECT_TRUE(Design_CopyBlockButtons(block, f.page.text, 40, list, &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
    // Qty ends at offset 3, and 3 - 9 = -6 lies before the line. The rejected expression is still
    // first in the list, so the error also shows that the search went on past it.
    spots.Add(QStringLiteral("[regex]Qty"), QString(), QStringLiteral("[caption -9,3]"), QString(), 0, 0,
              QStringLiteral("x"));
    // The list holds its own copy of the pointers and must be rebuilt after the collection
    // changes.
    list = QList<std::shared_ptr<clsSpot>>(spots.begin(), spots.end());
    EXPECT_TRUE(Design_CopyBlockButtons(block, f.page.text, 40, list, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(DesignerGraphics, LabelCaptionFontsAndColours)
{
    EXPECT_EQ(Design_LabelCaption(QStringLiteral("[rgb 00FF00]Total")).colour, QStringLiteral("00FF00"));
    EXPECT_EQ(Design_LabelCaption(QStringLiteral("[rgb 00FF00]Total")).caption, QStringLiteral("Total"));
    // Exactly the tag: no colour, shown unchanged.
    EXPECT_EQ(Design_LabelCaption(QStringLiteral("[rgb 00FF00]")).caption, QStringLiteral("[rgb 00FF00]"));
    EXPECT_TRUE(Design_LabelCaption(QStringLiteral("[rgb 00FF0]Total")).colour.isEmpty());

    // A [designer] entry wins wherever it stands and in upper or lower case; otherwise the last *
    // entry with exactly two parts is used. An entry for another name, such as CK3, is passed
    // over.
    struct FontCase {
        const char* list;
        const char* font;
    } fonts[] = {
        {"*~Arial|[designer]~Tahoma|*~Courier New", "Tahoma"},
        {"*~Arial|*~Courier New", "Courier New"},
        {"[DESIGNER]~Tahoma|*~Arial", "Tahoma"},
        {"CK3~Arial", ""},
        {"Roboto", ""},                   // no "~": not read by the label
        {"*~A~B|*~Arial", "Arial"},       // three parts do not count
    };
    for (const FontCase& c : fonts)
        EXPECT_EQ(Design_LabelFont(QString::fromUtf8(c.list)), QString::fromUtf8(c.font)) << c.list;

    // Background code 0 means transparent, and code 4 gives kGreyText in either place. A tag
    // colour replaces the foreground, as in the last case.
    struct ColourCase {
        const char* fore;
        const char* back;
        const char* tag;
        bool transparent;
        quint32 backRgb, foreRgb;
    } colours[] = {
        {"2", "0", "", true, 0xFFFFFF, 0x0000FF},
        {"1", "8", "", false, 0xFFFFFF, 0x000000},
        {"8", "6", "", false, 0xFF0000, 0xFFFFFF},
        {"4", "4", "", false, kGreyText, kGreyText},
        {"9", "1", "00FF00", false, 0x000000, 0x00FF00},
    };
    for (const ColourCase& c : colours) {
        const LabelColours got = ScreenReco_Design_GUILabel_Colours(QString::fromLatin1(c.fore),
                                                                    QString::fromLatin1(c.back), QString::fromLatin1(c.tag));
        EXPECT_EQ(got.transparent, c.transparent) << c.fore << "/" << c.back;
        // A transparent label has no background to compare, so the first case's white is a filler.
        if (!c.transparent)
            EXPECT_EQ(got.back, c.backRgb) << c.fore << "/" << c.back;
        EXPECT_EQ(got.fore, c.foreRgb) << c.fore << "/" << c.back;
    }
}

// An entry without ~ is filed under *, whereas the label's font choice does not read it. An empty
// list is valid and gives no rows.
TEST(DesignerGraphics, FontListRows)
{
    QList<FontRow> rows;
    QString dup;
    ASSERT_TRUE(Design_FontRows(QStringLiteral("[designer]~Roboto|CK3~Arial"), rows));
    EXPECT_EQ(rows, (QList<FontRow>{{QStringLiteral("[designer]"), QStringLiteral("Roboto")},
                                    {QStringLiteral("CK3"), QStringLiteral("Arial")}}));
    EXPECT_EQ(Design_FontListJoin(rows), QStringLiteral("[designer]~Roboto|CK3~Arial"));
    ASSERT_TRUE(Design_FontRows(QStringLiteral("Tahoma"), rows));
    EXPECT_EQ(rows, (QList<FontRow>{{QStringLiteral("*"), QStringLiteral("Tahoma")}}));
    ASSERT_TRUE(Design_FontRows(QString(), rows));
    EXPECT_TRUE(rows.isEmpty());
    // Names are compared without regard to case: ck3 and CK3 clash, dup receives the later
    // spelling, and the earlier entries are not handed back.
    EXPECT_FALSE(Design_FontRows(QStringLiteral("*~Arial|ck3~A|CK3~B"), rows, &dup));
    EXPECT_EQ(dup, QStringLiteral("CK3"));
    EXPECT_TRUE(rows.isEmpty());
}

TEST(DesignerGraphics, FieldFaces)
{
    DesignFixture f;
    // Underscores on the host become blanks in the face, so the field counts as empty and the
    // ghost text shows.
    f.host.text.replace(9 * 80 + 4, 10, QStringLiteral("__________"));
    clsRefElement e = element("input", 1, 1);
    e.elementIsGUI = true;
    e.elementHostRow = 10;
    e.elementHostCol = 5;
    e.elementLength = 10;
    e.elementHeight = 2;
    e.elementValue = QStringLiteral("[rgb 000080,FFFF00,FF0000]Enter qty");
    FieldFace face = Design_GUIFieldFace(e, f.host);
    EXPECT_EQ(face.back, QStringLiteral("000080"));
    EXPECT_EQ(face.fore, QStringLiteral("FFFF00"));
    EXPECT_EQ(face.ghost, QStringLiteral("Enter qty"));
    EXPECT_EQ(face.text, QString(10, QLatin1Char(' ')));
    EXPECT_TRUE(face.showGhost);
    // The width grows with the height: 10 characters at height 2 take 20 cells.
    EXPECT_EQ(face.widthCells, 20);
    EXPECT_EQ(face.heightCells, 2);
    EXPECT_DOUBLE_EQ(face.pointSize, 18);

    // With the tag gone the colours fall back to black on white, and the host's own text fills the
    // field.
    e.elementValue.clear();
    e.elementHostRow = 3;
    e.elementHostCol = 11;
    e.elementHeight = 1;
    face = Design_GUIFieldFace(e, f.host);
    EXPECT_EQ(face.text, QStringLiteral("ORDER12345"));
    EXPECT_FALSE(face.showGhost);
    EXPECT_EQ(face.back, QStringLiteral("FFFFFF"));
    EXPECT_EQ(face.fore, QStringLiteral("000000"));
}

// An http, https or ftp address, in upper or lower case, is a download; its file name is the
// address without colons, slashes and backslashes. A bare name goes into the image folder, while
// one with a path or drive is not put under it and only has its backslashes turned round.
TEST(DesignerGraphics, ImageSources)
{
    const QString folder = QStringLiteral("/opt/q/images/");
    struct Case {
        const char* source;
        bool url;
        const char* file;
    } cases[] = {
        {"logo.gif", false, "/opt/q/images/logo.gif"},
        {"/srv/share/logo.gif", false, "/srv/share/logo.gif"},
        {"pics\\logo.gif", false, "pics/logo.gif"},
        {"C:logo.gif", false, "C:logo.gif"},
        {"http://127.0.0.1:8080/a/b.png", true, "/opt/q/images/http127.0.0.18080ab.png"},
        {"HTTPS://h/x.gif", true, "/opt/q/images/HTTPSh" "x.gif"},
        {"ftp://h/..\\..\\evil", true, "/opt/q/images/ftph....evil"},
        {"http://..", true, "/opt/q/images/http.."},
        {"file://x", false, "file://x"},
    };
    for (const Case& c : cases) {
        const ImageSource s = Design_ImageSource(QString::fromUtf8(c.source), folder);
        EXPECT_EQ(s.url, c.url) << c.source;
        EXPECT_EQ(s.file, QString::fromUtf8(c.file)) << c.source;
        // The part after the folder must be a single file name, so dots in the address do not lead
        // to another folder.
        if (s.url)
            EXPECT_FALSE(s.file.mid(folder.size()).contains(QLatin1Char('/'))) << c.source;
    }
    // The download has a fixed name and takes only the extension from the address, keeping its
    // case. A dot in the host name or in .. is not an extension, and jpg is used then.
    EXPECT_EQ(Design_BackgroundDownloadFile(QStringLiteral("http://h/bg.PNG"), folder),
              QStringLiteral("/opt/q/images/tempBGImage.PNG"));
    EXPECT_EQ(Design_BackgroundDownloadFile(QStringLiteral("http://h.example/bg"), folder),
              QStringLiteral("/opt/q/images/tempBGImage.jpg"));
    EXPECT_EQ(Design_BackgroundDownloadFile(QStringLiteral("http://h/x/../../etc"), folder),
              QStringLiteral("/opt/q/images/tempBGImage.jpg"));
}

// The first code is horizontal, the second vertical: 0 fills, 1 is left or top, 2 right or bottom,
// 3 centred. Filling one side scales the other: 20 * 100 / 40 = 50 high, with (80 - 50) / 2 = 15
// above. Filling the height gives 160 wide and x = (100 - 160) / 2 = -30, so the picture extends
// past both sides.
TEST(DesignerGraphics, ImageFitting)
{
    // A 40 x 20 picture in a 100 x 80 box.
    struct Case {
        const char* h;
        const char* v;
        bool good;
        QRect want;
    } cases[] = {
        {"0", "0", true, QRect(0, 0, 100, 80)},      // stretched
        {"0", "3", true, QRect(0, 15, 100, 50)},     // full width, proportional, centred
        {"3", "0", true, QRect(-30, 0, 160, 80)},    // full height, proportional, centred
        {"2", "2", true, QRect(60, 60, 40, 20)},     // own size, bottom right
        {"1", "1", true, QRect(0, 0, 40, 20)},
        {"3", "3", true, QRect(30, 30, 40, 20)},
        {"2", "2", false, QRect(0, 0, 100, 80)},     // the bad image always fills
    };
    for (const Case& c : cases)
        EXPECT_EQ(Design_ImageFit(QString::fromLatin1(c.h), QString::fromLatin1(c.v), c.good, 40, 20, 100, 80), c.want)
            << c.h << "/" << c.v;

    // Code 0 means no border, which the optional keeps apart from a black one.
    EXPECT_FALSE(Design_ImageBorderColour(0).has_value());
    EXPECT_EQ(Design_ImageBorderColour(6).value_or(0), 0xFF0000u);
    EXPECT_EQ(Design_ImageBorderColour(8).value_or(0), 0xFFFFFFu);
    // A colour tag wins over the page's background, a picture file gives light grey whatever the
    // background, and an empty source uses the background's name.
    EXPECT_EQ(Design_ImageBackColour(QStringLiteral("[rgb 00FF00]"), QStringLiteral("blue")), 0x00FF00u);
    EXPECT_EQ(Design_ImageBackColour(QStringLiteral("bg.gif"), QStringLiteral("blue")), 0xE0E0E0u);
    EXPECT_EQ(Design_ImageBackColour(QString(), QStringLiteral("turquoise")), 0x00FFFFu);
    EXPECT_EQ(Design_ImageBackColour(QString(), QStringLiteral("gray")), 0x000000u);
}

// The rectangle passed in is the top left cell, giving both origin and cell size. Row 5, column 12
// starts at x = 10 + 88 = 98 and y = 20 + 64 = 84.
TEST(DesignerGraphics, ControlPlacement)
{
    EXPECT_EQ(Design_ControlRect(QRect(10, 20, 8, 16), 5, 12, 10, 2), QRect(10 + 8 * 11, 20 + 16 * 4, 80, 32));
}

} // namespace
} // namespace qv::admin::test
