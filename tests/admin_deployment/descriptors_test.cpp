// deploy.xml read and written: the reading rules of each field, the exact layout written, and
// what the writer does not know surviving a save.

#include "admin/deployment/descriptors.h"

#include <QList>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Feeds small deploy.xml texts to the parser, compares the descriptors and transfer limit it fills
// in, and checks what the writer makes of them. Parse replaces the list and, in server mode, the
// limit, but only when the read succeeds; Write can also take the stored bytes, into which it
// merges the changes. This helper wraps descriptor elements in a root; since the attributes are
// joined straight onto the tag name, a non-empty argument must begin with a space.
QByteArray file(const char* descriptors, const char* rootAttributes = " max_transfers=\"5\"")
{
    return QByteArray("<descriptors") + rootAttributes + ">" + descriptors + "</descriptors>";
}

// In server mode the limit must be present and be a number within range, and a value below 1 is
// raised to 1, so both 0 and -7 give 1. Missing, non-numeric and too large values such as 40000
// are refused instead of being adjusted.
TEST(Descriptors, MaxTransfersByMode)
{
    struct Case {
        const char* attributes;
        bool serverMode;
        DescriptorsRead result;
        int limit;   // after the read, from 99
    };
    const QList<Case> cases = {
        {" max_transfers=\"25\"", true, DescriptorsRead::Read, 25},
        {" max_transfers=\"0\"", true, DescriptorsRead::Read, 1},
        {" max_transfers=\"-7\"", true, DescriptorsRead::Read, 1},
        {" max_transfers=\" 12 \"", true, DescriptorsRead::Read, 12},
        {"", true, DescriptorsRead::BadMaxTransfers, 99},
        {" max_transfers=\"many\"", true, DescriptorsRead::BadMaxTransfers, 99},
        {" max_transfers=\"40000\"", true, DescriptorsRead::BadMaxTransfers, 99},
        // A package's deploy.xml needs no limit, and its limit is not the server's.
        {"", false, DescriptorsRead::Read, 99},
        {" max_transfers=\"3\"", false, DescriptorsRead::Read, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        colDescriptors d;
        // A starting value that no case supplies, so a limit of 99 afterwards proves that the
        // parser did not write to it.
        int limit = 99;
        EXPECT_EQ(Descriptors_Parse(file("<descriptor name=\"A\"/>", c.attributes), c.serverMode, d, limit), c.result);
        EXPECT_EQ(limit, c.limit);
    }
}

TEST(Descriptors, FieldsAsRead)
{
    // Five entries cover the reading rules: a full one, one with a blank name, one with a name
    // only, a repeated name in another case, and an element that is not called descriptor.
    const QByteArray text = file(
        "<descriptor name=\"Client\" build=\"2.1(44)\" date=\"20261130\" enabled=\"true\" mandatory=\"TRUE\""
        " lowrange=\"10.0.0.1\" highrange=\"\">"
        "<controlfile>c.ctl</controlfile><crcfile>c.crc</crcfile><deployfile>c.dep</deployfile>"
        "<devicefile>c.cab</devicefile><devices><device>CK3X</device><device>MC9</device></devices>"
        "<dm enabled=\"true\"><dmcrcfile>d.crc</dmcrcfile><dmdeployfile>d.dep</dmdeployfile>"
        "<dmdevicefile>d.cab</dmdevicefile></dm></descriptor>"
        "<descriptor name=\"   \" build=\"skipped\"/>"
        "<descriptor name=\"Bare\"/>"
        "<descriptor name=\"client\" build=\"second of the name\"/>"
        "<other name=\"Odd\" lowrange=\"1.1.1.1\" highrange=\"1.1.1.9\"><dm voice=\"true\" enabled=\"false\"/></other>");
    colDescriptors d;
    int limit = 0;
    ASSERT_EQ(Descriptors_Parse(text, true, d, limit), DescriptorsRead::Read);
    // The blank name and the repeated "client" are dropped, which leaves Client, Bare and Odd. The
    // count is asserted because the pointers returned by Item are dereferenced below.
    ASSERT_EQ(d.Count(), 3);
    // Positions start at 1, and the same call also finds an entry by name.
    const clsDescriptor& a = *d.Item(1);
    EXPECT_EQ(a.packageName, QStringLiteral("Client"));
    EXPECT_EQ(a.packageBuild, QStringLiteral("2.1(44)"));
    EXPECT_EQ(a.packageDate, QStringLiteral("20261130"));
    EXPECT_TRUE(a.packageEnabled);
    EXPECT_FALSE(a.packageMandatory);   // only "true" is true
    // One address alone means every device.
    EXPECT_TRUE(a.packageLowRange.isEmpty());
    EXPECT_TRUE(a.packageHighRange.isEmpty());
    EXPECT_EQ(QStringList({a.packageControlFile, a.packageCRCFile, a.packageDeployFile, a.packageDeviceFile}),
              QStringList({"c.ctl", "c.crc", "c.dep", "c.cab"}));
    EXPECT_EQ(a.packageDevices, QStringList({"CK3X", "MC9"}));
    EXPECT_TRUE(a.packageDMEnabled);
    // The voice attribute is absent here and reads as false, whatever the enabled attribute beside
    // it says.
    EXPECT_FALSE(a.packageVoiceDLL);
    EXPECT_EQ(QStringList({a.packageDMCRCFile, a.packageDMDeployFile, a.packageDMDeviceFile}),
              QStringList({"d.crc", "d.dep", "d.cab"}));
    // Missing child elements give empty texts, an empty device list and switches that are off;
    // they do not make the entry invalid.
    const clsDescriptor& bare = *d.Item(QStringLiteral("Bare"));
    EXPECT_TRUE(bare.packageDevices.isEmpty());
    EXPECT_FALSE(bare.packageDMEnabled);
    EXPECT_TRUE(bare.packageDMDeployFile.isEmpty());
    // The first of two names that differ in case stands; children are read whatever their name.
    EXPECT_EQ(d.Item(QStringLiteral("client"))->packageBuild, QStringLiteral("2.1(44)"));
    // Skipped entries take up no position, so the fifth element of the file is the third item.
    const clsDescriptor& odd = *d.Item(3);
    EXPECT_EQ(odd.packageName, QStringLiteral("Odd"));
    // Both ends of the range are given here, so it is kept, unlike Client's half-filled one.
    EXPECT_EQ(odd.packageHighRange, QStringLiteral("1.1.1.9"));
    // Voice is read on its own: it is true here although the same element has enabled="false".
    EXPECT_TRUE(odd.packageVoiceDLL);
}

TEST(Descriptors, OtherRootAndBrokenFilesReadNothing)
{
    colDescriptors d;
    // An entry already in the list, to show whether a failed read clears what was loaded before.
    clsDescriptor kept;
    kept.packageName = QStringLiteral("Kept");
    d.Add(kept, kept.packageName);
    int limit = 4;
    EXPECT_EQ(Descriptors_Parse("<packages max_transfers=\"9\"/>", true, d, limit), DescriptorsRead::OtherRoot);
    qv::xml::ParseError e;
    // The root is never closed. The optional last argument receives the parser's error, whose code
    // must then be other than zero.
    EXPECT_EQ(Descriptors_Parse("<descriptors max_transfers=\"9\">", true, d, limit, &e), DescriptorsRead::NotWellFormed);
    EXPECT_NE(e.errorCode, 0);
    // Both failed reads offered a limit of 9 and neither touched the limit or the list. A caller
    // can therefore keep working with the earlier contents after a failure.
    EXPECT_EQ(limit, 4);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(Descriptors_Parse("<descriptors max_transfers=\"9\"/>", true, d, limit), DescriptorsRead::Read);
    // An empty but valid root is a successful read, and it replaces the list instead of adding to
    // it, so the earlier entry is gone.
    EXPECT_EQ(d.Count(), 0);
}

// Without stored bytes the writer builds the whole file. Each descriptor gets its attributes and
// file elements in a fixed order even when they are empty; only the dm element depends on there
// being a second component.
TEST(Descriptors, WrittenLayout)
{
    colDescriptors d;
    clsDescriptor a;
    // The ampersand must be escaped on writing and come back unescaped when the text is read again
    // below.
    a.packageName = QStringLiteral("Client & Co");
    a.packageBuild = QStringLiteral("3.0");
    a.packageDate = QStringLiteral("20260102");
    a.packageEnabled = true;
    a.packageLowRange = QStringLiteral("10.0.0.1");
    a.packageHighRange = QStringLiteral("10.0.0.9");
    a.packageControlFile = QStringLiteral("a.ctl");
    a.packageDevices = {QStringLiteral("CK3X"), QStringLiteral("MC9")};
    a.packageDMDeployFile = QStringLiteral("dm.dep");
    a.packageDMEnabled = true;
    a.packageVoiceDLL = true;
    d.Add(a, a.packageName);
    clsDescriptor b;
    b.packageName = QStringLiteral("NoDM");
    b.packageDMDeployFile = QStringLiteral("   ");   // blank: no second component, no element
    b.packageDMEnabled = true;
    d.Add(b, b.packageName);
    const QByteArray text = Descriptors_Write(d, 7);
    // Whitespace between one tag and the next is removed before comparing, so indentation and line
    // breaks are free to change while element order, attribute order and text are not.
    EXPECT_EQ(QString::fromUtf8(text).remove(QRegularExpression(QStringLiteral("(?<=>)\\s+(?=<)"))).trimmed().toStdString(),
              std::string(
                  "<descriptors max_transfers=\"7\">"
                  "<descriptor name=\"Client &amp; Co\" build=\"3.0\" date=\"20260102\" enabled=\"true\" mandatory=\"false\""
                  " lowrange=\"10.0.0.1\" highrange=\"10.0.0.9\">"
                  "<controlfile>a.ctl</controlfile><crcfile/><deployfile/><devicefile/>"
                  "<devices><device>CK3X</device><device>MC9</device></devices>"
                  "<dm enabled=\"true\" voice=\"true\"><dmcrcfile/><dmdeployfile>dm.dep</dmdeployfile>"
                  "<dmdevicefile/></dm></descriptor>"
                  "<descriptor name=\"NoDM\" build=\"\" date=\"\" enabled=\"false\" mandatory=\"false\" lowrange=\"\""
                  " highrange=\"\"><controlfile/><crcfile/><deployfile/>"
                  "<devicefile/><devices/></descriptor></descriptors>"));
    EXPECT_FALSE(text.startsWith("<?xml"));
    // What was written reads back as it was (a blank second component reads as none).
    colDescriptors back;
    int limit = 0;
    ASSERT_EQ(Descriptors_Parse(text, true, back, limit), DescriptorsRead::Read);
    EXPECT_EQ(limit, 7);
    // The two items keep the order in which they were added, so positions 1 and 2 are a and b
    // again.
    EXPECT_EQ(back.Item(1)->packageName, a.packageName);
    EXPECT_EQ(back.Item(1)->packageDevices, a.packageDevices);
    EXPECT_TRUE(back.Item(1)->packageVoiceDLL);
    EXPECT_FALSE(back.Item(2)->packageDMEnabled);
}

// A server's file carries what this program does not write: it survives a save, and a file
// saved without a change keeps its bytes.
TEST(Descriptors, UnknownContentSurvivesASave)
{
    // The site and owner attributes, the XML comment and the signature element have no field in
    // the list, so they can reach the output only through the stored bytes.
    const QByteArray stored =
        "<descriptors max_transfers=\"3\" site=\"north\">"
        "<!-- packages of the north site -->"
        "<descriptor name=\"A\" build=\"1\" date=\"20260101\" enabled=\"false\" mandatory=\"false\" lowrange=\"\""
        " highrange=\"\" owner=\"ops\"><controlfile>a.ctl</controlfile><crcfile/><deployfile/><devicefile/>"
        "<devices><device>CK3X</device></devices><signature>abc</signature></descriptor>"
        "<descriptor name=\"B\" build=\"2\" date=\"\" enabled=\"true\" mandatory=\"false\" lowrange=\"\" highrange=\"\">"
        "<controlfile/><crcfile/><deployfile/><devicefile/><devices/></descriptor>"
        "</descriptors>";
    colDescriptors d;
    int limit = 0;
    ASSERT_EQ(Descriptors_Parse(stored, true, d, limit), DescriptorsRead::Read);
    // Only whitespace around the whole document is ignored; everything inside has to match byte
    // for byte.
    EXPECT_EQ(Descriptors_Write(d, limit, stored).trimmed(), stored);

    // Three changes are merged into the same stored text: A's switch, the removal of B, and the
    // limit going from 3 to 4.
    d.Item(QStringLiteral("A"))->packageEnabled = true;
    d.Remove(QStringLiteral("B"));
    const QString text = QString::fromUtf8(Descriptors_Write(d, 4, stored));
    // The enabled="true" found here must be A's, because the only stored one belonged to B, which
    // has been removed.
    for (const char* kept : {"site=\"north\"", "<!-- packages of the north site -->", "owner=\"ops\"",
                             "<signature>abc</signature>", "max_transfers=\"4\"", "enabled=\"true\""})
        EXPECT_TRUE(text.contains(QLatin1String(kept))) << kept << "\n" << text.toStdString();
    // An entry that was read and then removed from the list is deleted from the file, and is not
    // kept as unknown content.
    EXPECT_FALSE(text.contains(QLatin1String("name=\"B\"")));
}

} // namespace
