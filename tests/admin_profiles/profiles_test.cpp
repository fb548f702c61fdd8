// profiles.xml without a window: what the reader lists, the entries of the listed profile, the
// in-place replacement (attribute order, trimmed values, what the reader does not take), the
// numbering of new entries, and where the symbols of a printed sheet go.

#include "admin/profiles/profiles.h"
#include "admin/profiles/sheetlayout.h"
#include "tests/support/printing.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Covers reading profiles.xml into a list, reading the entries of one profile, writing an edited
// profile back into its document, numbering new entries and placing symbols on a sheet. The list
// tests read a real file in a temporary directory, while the entry and write tests use a document
// in memory. Names are matched without regard to case and the first element of a name is the one
// listed, edited or removed; reader and writer have to agree on that, or an edit would land in the
// wrong element. The write tests compare the whole XML, so attribute order and indentation count.
QString write(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("profiles.xml"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// The spacing text is pasted in as it stands, so it must bring its own leading blank and attribute
// name.
QByteArray profile(const QByteArray& name, const QByteArray& spacing)
{
    return "<profile name=\"" + name + "\" type=\"marrowset\" symbology=\"Code 128\" delimiter=\"!\"" + spacing + "/>";
}

} // namespace

TEST(ProfilesRead, LineSpacingTakesTheLeadingNumberWithinLimits)
{
    // A missing attribute gives 300, but text without a leading number gives 0. Halves round to
    // the even neighbour: 12.5 becomes 12 and 13.5 becomes 14. Values below -300 are raised to
    // -300, yet 40000 and -40000 do not fit 16 bits and both give 300.
    struct Case {
        const char* attribute;   // nullptr: missing
        qint16 expected;
    } cases[] = {{"abc", 0}, {"40000", 300}, {"-500", -300}, {"12.5", 12}, {"13.5", 14}, {nullptr, 300},
                 {"-300", -300}, {"-301", -300}, {"1440", 1440}, {"  77xyz", 77}, {"", 0}, {"-40000", 300}};
    for (const Case& c : cases) {
        // A null pointer has to become an empty optional and not an empty string, because the two
        // give different results, 300 and 0.
        const std::optional<QString> text = c.attribute ? std::optional<QString>(QString::fromLatin1(c.attribute)) : std::nullopt;
        EXPECT_EQ(Profile_ReadLineSpacing(text), c.expected) << (c.attribute ? c.attribute : "(missing)");
    }
}

TEST(ProfilesRead, ListsTheFirstOfEachNameAndDefaultsMissingAttributes)
{
    QTemporaryDir dir;
    const QString path = write(dir, "<profiles>" + profile("Pick", " linespacing=\"abc\"")
                                        + "<profile name=\"PICK\" type=\"marrowcall\" delimiter=\"#\"/>"
                                        + "<profile name=\"Bare\"/>" + profile("Pack", " linespacing=\"-500\"")
                                        + "<profile name=\"Two\" delimiter=\"!!\"/></profiles>");
    colProfiles list;
    const ProfilesRead r = Profiles_Read(path, list);
    ASSERT_TRUE(r.rootFound);
    // Five elements give four profiles, because PICK repeats Pick in another case and is dropped.
    ASSERT_EQ(list.Count(), 4);
    const auto pick = list.Item(QStringLiteral("pick"));
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->profileName, "Pick");
    // PICK carries marrowcall, so this value shows that the first element was kept whole and not
    // overwritten by the later one.
    EXPECT_EQ(pick->profileType, "marrowset");
    EXPECT_EQ(pick->profileLineSpacing, 0);
    const auto bare = list.Item(QStringLiteral("bare"));
    EXPECT_EQ(bare->profileDelimiter, "!");
    EXPECT_EQ(bare->profileLineSpacing, 300);
    // Unlike the delimiter and the spacing, a missing type gets no default.
    EXPECT_EQ(bare->profileType, "");
    EXPECT_EQ(list.Item(QStringLiteral("pack"))->profileLineSpacing, -300);
    // A stored delimiter that is not one character is reported.
    ASSERT_EQ(r.badDelimiters.size(), 1);
    EXPECT_TRUE(r.badDelimiters.first().contains("'Two'"));
}

TEST(ProfilesRead, NoRootOrUnparsedLeavesTheListAlone)
{
    QTemporaryDir dir;
    colProfiles list;
    // An entry from an earlier read, there to show that a failed read neither clears the list nor
    // adds to it.
    list.Add("Keep", "marrowset", "Code 128", "!", 300, "keep");
    // Well-formed XML with another root: its profile element must not be picked up.
    EXPECT_FALSE(Profiles_Read(write(dir, "<other><profile name=\"A\"/></other>"), list).rootFound);
    EXPECT_EQ(list.Count(), 1);
    // The inner profile is not closed, so parsing fails and the error carries a position. Opening
    // for writing truncates the file, so nothing of the previous text is left.
    const ProfilesRead bad = Profiles_Read(write(dir, "<profiles><profile name=\"A\"></profiles>"), list);
    EXPECT_TRUE(bad.unparsed);
    EXPECT_GT(bad.error.line, 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Item(QStringLiteral("keep")));
}

TEST(ProfilesEntries, ReadFromSettingElementsOfTheListedProfileOnly)
{
    qv::xml::Document doc;
    ASSERT_TRUE(doc.loadXml(QByteArray(
        "<profiles><profile name=\"Pick\" type=\"marrowset\">\n  <!-- a note -->\n"
        "  <setting id=\"12\" name=\"a\" caption=\"A\">5</setting>\n  <other/>\n"
        "  <setting name=\"b\">  x  </setting></profile>"
        "<profile name=\"PICK\" type=\"marrowcall\"><setting name=\"[enter]\" caption=\"E\"/></profile></profiles>")));
    // The search ignores case and yields the first of the two matching elements, so the [enter]
    // entry of the second cannot slip into the list.
    const qv::xml::Element listed = Profiles_Find(doc.documentElement(), QStringLiteral("pick"));
    ASSERT_FALSE(listed.isNull());
    EXPECT_EQ(listed.attribute("type"), "marrowset");
    colProSettings entries;
    Profiles_ReadEntries(listed, entries);
    ASSERT_EQ(entries.Count(), 2);   // neither the comment, the blanks nor <other/> make entries
    // Keys are the entry's position as text, counted over the setting elements only.
    const auto first = entries.Item(QStringLiteral("1"));
    EXPECT_EQ(first->settingID, "12");
    EXPECT_EQ(first->settingCaption, "A");
    EXPECT_EQ(first->settingValue, "5");
    const auto second = entries.Item(QStringLiteral("2"));
    EXPECT_EQ(second->settingIndex, 2);
    EXPECT_EQ(second->settingID, "");
    EXPECT_EQ(second->settingCaption, "");
    // Reading keeps the blanks around a value; they are trimmed when the profile is written.
    EXPECT_EQ(second->settingValue, "  x  ");
}

TEST(ProfilesWrite, ReplacesTheListedElementAndAppendsItLast)
{
    qv::xml::Document doc;
    ASSERT_TRUE(doc.loadXml(QByteArray(
        "<profiles><profile name=\"Pick\" type=\"marrowset\" extra=\"kept\">"
        "<!-- first -->"
        "<setting id=\"1\" name=\"a\" caption=\"A\" note=\"on-a\">1</setting>"
        "<setting id=\"2\" name=\"b\" caption=\"B\" note=\"on-b\">2</setting>"
        "<setting id=\"3\" name=\"c\" caption=\"C\">3</setting>"
        "</profile>"
        "<profile name=\"PICK\" type=\"marrowcall\"><setting name=\"[enter]\" caption=\"E\"/></profile>"
        "<profile name=\"Other\" type=\"marrowcall\"/></profiles>")));
    colProSettings entries;
    Profiles_ReadEntries(Profiles_Find(doc.documentElement(), "Pick"), entries);
    // b moves to the front, c is deleted, a is given a padded value, one entry is new.
    entries.Item(QStringLiteral("2"))->settingIndex = 1;
    // Only the indexes are swapped and the keys stay. The output follows the index, and each note
    // attribute must travel with its own element.
    entries.Item(QStringLiteral("1"))->settingIndex = 2;
    entries.Item(QStringLiteral("1"))->settingValue = QStringLiteral("  new value  ");
    entries.Remove(QStringLiteral("3"));
    // Key 3 is free again after the removal, so the new entry can take it. It has no id and is
    // written with an empty id attribute.
    entries.Add("", "key_x", "X", "v", 3, "3");
    // The padded name is trimmed on writing. The extra attribute is not part of the header, so it
    // has to be carried over from the old element, after the known ones.
    ProfileHeader h{QStringLiteral("  Pick  "), QStringLiteral("marrowset"), QStringLiteral("QR Code"), QStringLiteral("#"), -300};
    ASSERT_TRUE(Profiles_Replace(doc, QStringLiteral("Pick"), &h, &entries));
    const QString xml = QString::fromUtf8(doc.toXml(false));
    // Written indented; the edited profile last, with what the reader did not take.
    EXPECT_EQ(xml, QStringLiteral(R"(<profiles>
  <profile name="PICK" type="marrowcall">
    <setting name="[enter]" caption="E"/>
  </profile>
  <profile name="Other" type="marrowcall"/>
  <profile name="Pick" type="marrowset" symbology="QR Code" delimiter="#" linespacing="-300" extra="kept">
    <!-- first -->
    <setting id="2" name="b" caption="B" note="on-b">2</setting>
    <setting id="1" name="a" caption="A" note="on-a">new value</setting>
    <setting id="" name="key_x" caption="X">v</setting>
  </profile>
</profiles>
)"));
}

TEST(ProfilesWrite, RemoveOnlyAndNewProfileAndNoRoot)
{
    qv::xml::Document doc;
    ASSERT_TRUE(doc.loadXml(QByteArray("<profiles><profile name=\"A\"/><profile name=\"a\"/><profile name=\"B\"/></profiles>")));
    // With neither header nor entries the call only removes. It takes the first match, so A goes
    // and a stays although the names are equal without case.
    ASSERT_TRUE(Profiles_Replace(doc, QStringLiteral("A"), nullptr, nullptr));
    EXPECT_EQ(QString::fromUtf8(doc.toXml(false)), QStringLiteral("<profiles>\n  <profile name=\"a\"/>\n  <profile name=\"B\"/>\n</profiles>\n"));

    colProSettings none;
    ProfileHeader h{QStringLiteral("C"), QStringLiteral("marrowcall"), QStringLiteral("Code 128"), QStringLiteral("!"), 300};
    // An empty old name matches no element, so nothing is removed and the new profile is appended.
    ASSERT_TRUE(Profiles_Replace(doc, QString(), &h, &none));
    EXPECT_EQ(QString::fromUtf8(doc.toXml(false)), QStringLiteral(R"(<profiles>
  <profile name="a"/>
  <profile name="B"/>
  <profile name="C" type="marrowcall" symbology="Code 128" delimiter="!" linespacing="300"/>
</profiles>
)"));

    qv::xml::Document other;
    ASSERT_TRUE(other.loadXml(QByteArray("<settings><profile name=\"C\"/></settings>")));
    EXPECT_FALSE(Profiles_Replace(other, QStringLiteral("C"), &h, &none));
    // The document is still on one line, so the refused call has not even indented it.
    EXPECT_EQ(QString::fromUtf8(other.toXml(false)), "<settings><profile name=\"C\"/></settings>\n");
}

TEST(ProfilesNumbering, NextIndexLandsBeforeThePostConfigCommandAndKeysFillGaps)
{
    colProSettings entries;
    entries.Add("12", "a", "A", "1", 1, "1");
    entries.Add("13", "b", "B", "2", 2, "2");
    entries.Add("1000", "[restart]", "R", "", 3, "4");
    // The call also changes the collection: it returns index 3, which the [restart] entry held,
    // and moves that entry to 4 so that the command stays last.
    EXPECT_EQ(Marrowset_Profile_GetNextIndex(entries), 3);
    EXPECT_EQ(entries.Item(QStringLiteral("4"))->settingIndex, 4);
    // Keys 1, 2 and 4 are taken, so the lowest free one is 3; it has no tie to the index.
    EXPECT_EQ(Marrowset_Profile_GetNextKey(entries), 3);
    EXPECT_TRUE(Marrowset_Config_ContainsPostConfigCommand(entries));

    colProSettings plain;
    plain.Add("", "x", "X", "", 1, "2");
    // Without such a command the next index is simply one past the highest, and nothing has to
    // move.
    EXPECT_EQ(Marrowset_Profile_GetNextIndex(plain), 2);
    EXPECT_EQ(Marrowset_Profile_GetNextKey(plain), 1);
    EXPECT_FALSE(Marrowset_Config_ContainsPostConfigCommand(plain));
}

TEST(SheetPlacement, EachPictureSitsOnTheMiddleOfThePrintableWidth)
{
    // Letter paper with half-inch margins: the middle lies at 720 + 5400.
    const qv::admin::SheetArea area{720, 720, 10800, 15120};
    const qint64 middle = 6120;
    // Both positions come from the middle, 6120. For a width of 5000 the room is 6000 wide and
    // starts at 6120 - 3000 = 3120, and the picture starts at 6120 - 2500 = 3620. A result left of
    // 720 is raised to 720.
    const struct {
        double width;
        qint64 roomX;   // the room of 1.2 times the width, centred (never left of the edge)
        qint64 left;    // the picture itself
    } cases[] = {
        {1000, 5520, 5620},
        {5000, 3120, 3620},
        {9000, 720, 1620},      // the room is the page's width: the picture is still centred
        {10800, 720, 720},      // as wide as the page
        {12000, 720, 720},      // wider: from the left edge, never beyond it
    };
    QList<qv::admin::SymbolSize> sizes;
    for (const auto& c : cases)
        sizes.append({c.width, 100});
    const QList<qv::admin::Placement> at = qv::admin::Sheet_Place(area, 1000, sizes, 0);
    // Stops on a wrong count, because the loop indexes both arrays with the same i.
    ASSERT_EQ(at.size(), std::size(cases));
    for (qsizetype i = 0; i < at.size(); ++i) {
        EXPECT_EQ(at[i].x, cases[i].roomX) << i;
        EXPECT_EQ(at[i].left, cases[i].left) << i;
        // A picture wider than the page starts at the left edge and cannot be centred: 720 + 6000
        // is 6720, not 6120. The tolerance of 1 allows for whole-number positions.
        if (cases[i].width <= area.width)
            EXPECT_NEAR(double(at[i].left) + cases[i].width / 2, double(middle), 1) << i;
    }
}
