/*
 * Drives the screen designer's element checks with the strings a user could type and compares the
 * verdict, message title, message text and the field to focus. A test fills ReformatFields, whose
 * frame number picks the kind of element, and passes it through check to
 * ScreenReco_Design_Element_Check with a page and host from a DesignFixture; expect then compares
 * the result. Table tests build a new fixture for each case, so no element carries over, while the
 * overlap tests add to one fixture step by step and depend on that order. The last test calls
 * ScreenReco_Design_Element_ValidateClass instead, which judges an existing element at a proposed
 * row and column.
 */
#include "admin/designer/validate.h"
#include "fixture.h"

namespace qv::admin::test {
namespace {

struct Expect {
    QString title;   // empty: accepted
    QString text;    // checked when not empty
    // Compared unless null, so {} leaves the focus unchecked while "" demands that no field is
    // named. Keep the two apart when adding cases.
    QString focus;
};

// Takes the fields by value, so the numbers the check rewrites are lost to the caller; a test that
// looks at them must call the check directly. A null selected stands for adding, an element for
// updating that one.
DesignCheck check(DesignFixture& f, ReformatFields fields, const clsRefElement* selected = nullptr)
{
    return ScreenReco_Design_Element_Check(fields, CheckContext{&f.page, &f.host, selected});
}

void expect(const DesignCheck& got, const Expect& want, const char* what)
{
    // An accepted case ends here: text and focus in want are then not looked at, and the message
    // that came back is printed to show which rule refused.
    if (want.title.isEmpty()) {
        EXPECT_TRUE(got.ok) << what << ": " << got.title.toStdString() << " / " << got.text.toStdString();
        return;
    }
    EXPECT_FALSE(got.ok) << what;
    EXPECT_EQ(got.title, want.title) << what;
    if (!want.text.isEmpty())
        EXPECT_EQ(got.text, want.text) << what;
    if (!want.focus.isNull())
        EXPECT_EQ(got.focus, want.focus) << what;
}

// Fills a constant (frame 4). The two colours differ so that the colour rule cannot refuse first
// and hide the rule under test.
ReformatFields constantFields(const char* row, const char* col, const char* text)
{
    ReformatFields r;
    r.frame = 4;
    r.row = QString::fromLatin1(row);
    r.col = QString::fromLatin1(col);
    r.value = QString::fromLatin1(text);
    r.foreText = QStringLiteral("Green");
    r.backText = QStringLiteral("Black");
    return r;
}

TEST(DesignerValidate, ConstantRulesOnA24By80Page)
{
    struct Case { const char* row; const char* col; const char* text; Expect want; };
    // Ten characters from row 24, column 75 would need column 84 and run off the page, but from
    // row 23 they end at row 24, column 4. Text without digits falls under the row range rule,
    // whereas 40000, too large for a 16-bit number, is refused as a number before the column range
    // is considered.
    const Case cases[] = {
        {"24", "75", "0123456789", {"Constant Text Too Long", {}, "txtConstantValue"}},
        {"23", "75", "0123456789", {}},   // runs into row 24
        {"abc", "1", "X", {"Invalid Row", "The row must be between 1 and 24.", "txtConstantRow"}},
        {"1", "81", "X", {"Invalid Column", "The column must be between 1 and 80.", "txtConstantCol"}},
        {"1", "1", "   ", {"Constant Text Required", "A constant text value must be entered.", "txtConstantValue"}},
        {"1", "40000", "X", {"Invalid Number", {}, "txtConstantCol"}},
    };
    for (const Case& c : cases) {
        DesignFixture f(24, 80);
        expect(check(f, constantFields(c.row, c.col, c.text)), c.want, c.text);
    }
}

TEST(DesignerValidate, NumbersAreNormalisedInPlace)
{
    DesignFixture f(24, 80);
    // Leading blanks and trailing letters are dropped, and 2.5 becomes 2, so a half is not simply
    // rounded up.
    ReformatFields r = constantFields(" 12abc", "2.5", "X");
    ScreenReco_Design_Element_Check(r, CheckContext{&f.page, &f.host, nullptr});
    EXPECT_EQ(r.row, QStringLiteral("12"));
    EXPECT_EQ(r.col, QStringLiteral("2"));
    // 3.6 becomes 4, which shows rounding and not truncation. An empty column is written back as 0
    // even though 0 lies outside the range 1 to 80.
    ReformatFields s = constantFields("3.6", "", "X");
    ScreenReco_Design_Element_Check(s, CheckContext{&f.page, &f.host, nullptr});
    EXPECT_EQ(s.row, QStringLiteral("4"));
    EXPECT_EQ(s.col, QStringLiteral("0"));
}

TEST(DesignerValidate, OverlapLeavesOutOnlyTheElementBeingUpdated)
{
    DesignFixture f(24, 80);
    const auto other = f.add(constant(1, 3, QStringLiteral("ABCDE")));   // columns 3-7
    // The background image sits on the page throughout the test; the accepted checks below show
    // that it does not count as an overlap.
    auto bg = element("guibackgroundimage", 0, 0);
    bg.elementValue = QStringLiteral("back.png");
    f.page.page->screenElements.Add(bg, QStringLiteral("Row 00 Col 000"));
    const Expect overlap{"Element Overlap Not Allowed", "This element will overlap another element in this reformatted screen.", ""};
    // Five characters from column 1 cover 1-5 and meet the constant at 3; from column 8 they start
    // just past its end at 7.
    expect(check(f, constantFields("1", "1", "12345")), overlap, "1,1");
    expect(check(f, constantFields("1", "8", "12345")), {}, "1,8");
    // Adding never leaves anything out; an update leaves out the element at the selected place.
    expect(check(f, constantFields("1", "3", "XY")), overlap, "add at its place");
    expect(check(f, constantFields("1", "3", "XY"), other.get()), {}, "update in place");
    // Moving the updated element onto another's key is refused before anything is removed.
    f.add(constant(2, 1, QStringLiteral("Q")));
    expect(check(f, constantFields("2", "1", "Q"), other.get()), overlap, "onto another key");
}

TEST(DesignerValidate, ColourRuleAcceptsBlackAndHostPairs)
{
    struct Case { int frame; bool image; const char* fore; const char* back; bool ok; };
    // Equal colours are refused except for Black on Black, *HOST on *HOST, and a graphical label
    // (frame 10) that shows an image.
    const Case cases[] = {
        {4, false, "Black", "Black", true}, {4, false, "Blue", "Blue", false}, {6, false, "*HOST", "*HOST", true},
        {10, false, "Black", "Black", true}, {10, false, "Red", "Red", false}, {10, true, "Red", "Red", true},
    };
    for (const Case& c : cases) {
        DesignFixture f(24, 80);
        ReformatFields r;
        r.frame = c.frame;
        r.image = c.image;
        r.row = r.col = QStringLiteral("1");
        r.value = QStringLiteral("X");
        // In-range sizes and host positions let one set of fields serve all three frames, leaving
        // the colours as the only reason to refuse.
        r.width = r.height = r.hostRow = r.hostCol = QStringLiteral("1");
        r.foreText = QString::fromLatin1(c.fore);
        r.backText = QString::fromLatin1(c.back);
        const DesignCheck got = check(f, r);
        EXPECT_EQ(got.ok, c.ok) << c.frame << c.fore << got.title.toStdString();
        if (!c.ok)
            EXPECT_EQ(got.title, QStringLiteral("Different colors required"));
    }
}

TEST(DesignerValidate, CopyBlockRules)
{
    struct Case { const char* row; const char* col; const char* hostRow; const char* hostCol; const char* width;
                  const char* height; Expect want; };
    // The limit is the room left from the start cell: host column 75 leaves 80 - 75 + 1 = 6
    // columns, and a width of 10 would need a host column of at most 80 - 10 + 1 = 71. When the
    // host side is what limits, the message names both ways out; when the page side limits, only
    // the size. The last case fills the whole page exactly.
    const Case cases[] = {
        {"1", "1", "1", "75", "10", "1",
         {"Invalid Width", "The Width must be between 1 and 6\r\nor the Host Columns must be between 1 and 71.", "txtCopyWidth"}},
        {"1", "75", "1", "1", "10", "1", {"Invalid Width", "The Width must be between 1 and 6.", "txtCopyWidth"}},
        {"1", "1", "0", "1", "1", "1", {"Invalid Host Row", "The Host Row must be between 1 and 24.", "txtCopyHostRow"}},
        {"20", "1", "1", "1", "1", "6", {"Invalid Height", "The Height must be between 1 and 5.", "txtCopyHeight"}},
        {"1", "1", "22", "1", "1", "4",
         {"Invalid Height", "The Height must be between 1 and 3\r\nor the Host Rows must be between 1 and 21.", "txtCopyHeight"}},
        {"1", "1", "1", "1", "80", "24", {}},
    };
    for (const Case& c : cases) {
        DesignFixture f(24, 80);
        ReformatFields r;
        r.frame = 6;
        r.row = QString::fromLatin1(c.row);
        r.col = QString::fromLatin1(c.col);
        r.hostRow = QString::fromLatin1(c.hostRow);
        r.hostCol = QString::fromLatin1(c.hostCol);
        r.width = QString::fromLatin1(c.width);
        r.height = QString::fromLatin1(c.height);
        r.foreText = QStringLiteral("Green");
        r.backText = QStringLiteral("Black");
        expect(check(f, r), c.want, c.width);
    }
}

TEST(DesignerValidate, InputFieldRulesOnHostFieldsAndVT)
{
    // The host field is row 3, columns 11-20 (10 cells).
    struct Case { const char* emulation; const char* hostRow; const char* hostCol; const char* length; bool gui;
                  int heightIndex; const char* col; Expect want; };
    // On 5250 the host position must hit an input field, and its 10 cells cap the length; VT220
    // accepts a position without one but still checks the host row and the length. In a length
    // such as 5,2 the first number is the total and the second the decimals. A plain 10-cell field
    // at column 65 would end at 74, so the wrap refusal shows that height index 1 makes a
    // graphical field wider than its length; from column 61 it still fits.
    const Case cases[] = {
        {"5250", "5", "1", "5", false, 0, "1", {"Host Input Field not found", {}, ""}},
        {"VT220", "5", "1", "5", false, 0, "1", {}},
        {"5250", "3", "11", "11", false, 0, "1",
         {"Input Field Too Long", "The input field length cannot be less than 1 or greater than the host field length of 10.",
          "txtInputHostLength"}},
        {"5250", "3", "11", "12,2", false, 0, "1",
         {"Invalid Formatted Input Field Length",
          "The formatted input field length cannot be greater than the host field length of 10.", {}}},
        {"5250", "3", "11", ",2", false, 0, "1",
         {"Invalid Formatted Input Field Length",
          "The formatted input field length must entered be in the format of ##,##.", {}}},
        {"5250", "3", "11", "0,1", false, 0, "1",
         {"Invalid Formatted Input Field Length", "The formatted input field length must be greater than zero.", {}}},
        {"5250", "3", "11", "3,-1", false, 0, "1",
         {"Invalid Formatted Input Field Length",
          "The formatted input field decimal length must be greater than or equal to zero.", {}}},
        {"5250", "3", "11", "2,5", false, 0, "1",
         {"Invalid Formatted Input Field Length",
          "The formatted input field decimal length cannot be greater than the formatted input total field length.", {}}},
        {"5250", "3", "11", "5,2", false, 0, "1", {}},
        {"5250", "3", "11", "10", true, 1, "65",
         {"Graphical Input Field Cannot Wrap", {}, "txtInputHostLength"}},
        {"5250", "3", "11", "10", true, 1, "61", {}},
        {"VT220", "0", "1", "5", false, 0, "1", {"Invalid Host Row", "The host row must be between 1 and 24.", "txtInputHostRow"}},
        {"VT220", "1", "1", "0", false, 0, "1", {"Input Field Too Long", {}, "txtInputHostLength"}},
        {"VT220", "1", "1", "70000", false, 0, "1", {"Invalid Number", {}, "txtInputHostLength"}},
    };
    for (const Case& c : cases) {
        DesignFixture f(24, 80, QString::fromLatin1(c.emulation));
        ReformatFields r;
        r.frame = 7;
        r.row = QStringLiteral("1");
        r.col = QString::fromLatin1(c.col);
        r.hostRow = QString::fromLatin1(c.hostRow);
        r.hostCol = QString::fromLatin1(c.hostCol);
        r.length = QString::fromLatin1(c.length);
        r.guiField = c.gui;
        r.fieldHeightIndex = c.heightIndex;
        r.foreText = QStringLiteral("Green");
        r.backText = QStringLiteral("Black");
        expect(check(f, r), c.want, c.length);
    }
}

TEST(DesignerValidate, FormattedInputTakesItsDecimalPointCellInTheOverlap)
{
    DesignFixture f(24, 80);
    // Column 7 is the first one a six-cell field starting at column 1 does not reach, so a single
    // extra cell decides the outcome.
    f.add(constant(1, 7, QStringLiteral("X")));
    ReformatFields r;
    r.frame = 7;
    r.row = r.col = QStringLiteral("1");
    r.hostRow = QStringLiteral("3");
    r.hostCol = QStringLiteral("11");
    r.foreText = QStringLiteral("Green");
    r.backText = QStringLiteral("Black");
    r.length = QStringLiteral("5,2");   // 6 cells: reaches column 6
    expect(check(f, r), {}, "5,2");
    r.length = QStringLiteral("6,2");   // 7 cells: reaches the constant
    expect(check(f, r), {"Element Overlap Not Allowed", {}, ""}, "6,2");
    // Without decimals there is no decimal point to make room for, so the field stays at 6 cells
    // and clears the constant.
    r.length = QStringLiteral("6,0");
    expect(check(f, r), {}, "6,0");
}

TEST(DesignerValidate, GraphicalLabelImageButtonAndBackgroundRules)
{
    DesignFixture f(24, 80);
    ReformatFields label;
    label.frame = 10;
    label.row = label.col = label.width = label.height = QStringLiteral("1");
    label.foreText = QStringLiteral("Black");
    label.backText = QStringLiteral("Transparent");
    // The colour tag is not a caption, and neither are the blanks after it.
    label.value = QStringLiteral("[rgb FF0000]  ");
    expect(check(f, label), {"Graphical Label Text", "If an rgb color is specified, a caption for the Graphical Label Text must be entered.", "txtGUILabelCaption"}, "tag");
    // 300 + 101 = 401, one character over the limit for text and script together.
    label.value = QString(300, QLatin1Char('a'));
    label.script = QString(101, QLatin1Char('b'));
    expect(check(f, label), {"Graphical Label Size is Too Big", "The total length of the Graphical Label Text plus the Tap Script (401) cannot exceed 400 characters.", {}}, "401");

    ReformatFields button;
    button.frame = 11;
    button.row = button.col = button.width = button.height = QStringLiteral("1");
    button.value = QStringLiteral("Go");
    button.script = QStringLiteral("[enter]");
    button.regex = QStringLiteral("^A");
    // With a regular expression both host coordinates are needed, so a column of 3 alone is not
    // enough.
    button.hostRow = QStringLiteral("0");
    button.hostCol = QStringLiteral("3");
    expect(check(f, button), {"Host Row and Host Column Required", {}, "txtButtonHostRow"}, "regex");
    button.regex.clear();
    // The reverse rule, that a host position needs a regular expression, depends on the server
    // build: 151 enforces it and 150 does not.
    f.page.serverBuild = 151;
    expect(check(f, button), {"Regular Expression Required", {}, "txtButtonRegex"}, "151");
    f.page.serverBuild = 150;
    expect(check(f, button), {}, "150");

    ReformatFields bg;
    bg.frame = 9;
    bg.value = QStringLiteral("  ");
    expect(check(f, bg), {"Graphical Background Image File Name/URL", {}, "txtGUIBGImageFile"}, "bg");
    // Placed at the page's first cell to show that a background is accepted over existing
    // elements, here without a row, column or colours being filled in.
    f.add(constant(1, 1, QStringLiteral("X")));
    bg.value = QStringLiteral("back.png");
    expect(check(f, bg), {}, "bg never overlaps");
}

TEST(DesignerValidate, MovingChecksOverlapWithoutItself)
{
    DesignFixture f(24, 80);
    // Covers columns 1-5 with the next constant at 10: moved to column 5 it ends at 9 and fits,
    // moved to 6 it ends at 10 and collides.
    const auto a = f.add(constant(1, 1, QStringLiteral("ABCDE")));
    f.add(constant(1, 10, QStringLiteral("Z")));
    auto v = element("variable", 3, 1);
    // No variable of this name is set up, so the element's length cannot be looked up.
    v.elementValue = QStringLiteral("GONE");
    const auto gone = f.add(v);
    // Nothing is selected here: the element passed to the call is itself what the overlap check
    // leaves out.
    const CheckContext ctx{&f.page, &f.host, nullptr};
    EXPECT_TRUE(ScreenReco_Design_Element_ValidateClass(1, 2, *a, ctx).ok);   // overlaps only itself
    EXPECT_TRUE(ScreenReco_Design_Element_ValidateClass(1, 5, *a, ctx).ok);
    EXPECT_FALSE(ScreenReco_Design_Element_ValidateClass(1, 6, *a, ctx).ok);
    const DesignCheck moved = ScreenReco_Design_Element_ValidateClass(5, 1, *gone, ctx);
    EXPECT_FALSE(moved.ok);
    EXPECT_EQ(moved.title, QStringLiteral("Invalid Variable"));
    // The missing variable counts as a whole page row for the others.
    EXPECT_FALSE(ScreenReco_Design_Element_ValidateClass(3, 70, *a, ctx).ok);
}

} // namespace
} // namespace qv::admin::test
