// Barcode rules: the rule key, the `barcodes` element both files share, and the collection.

#include "tests/admin_models/support.h"

#include "admin/core/runerror.h"
#include "admin/keyboards/barcodes.h"
#include "platform/xml/dom.h"

using namespace qv::admin;

namespace {

// Tests for the barcode rule key, the XML reader and writer of the rules, and the collection that
// holds them. The two helpers are opposite ends of one path: one wraps an XML fragment in an owner
// element and turns it into a collection, the other turns a collection back into text. The round
// trip feeds the writer's output to the reader again. Rules are found by a text key built from the
// numeric one, so 64012 is looked up as CODE-64012, or by a position that starts at 1.
class Barcodes : public qv::admin::test::ModelTest {
protected:
    // Reads the `barcodes` child of <owner>xml</owner>.
    colBarcodes read(const QByteArray& xml, BarcodeFile file, bool& enabled)
    {
        // The reader expects an element that has the barcodes element as a child, so the fragment
        // gets a parent here.
        qv::xml::Document doc;
        // An EXPECT rather than an ASSERT, because an ASSERT can only return from a function
        // without a result.
        EXPECT_TRUE(doc.loadXml("<owner>" + xml + "</owner>"));
        colBarcodes rules;
        // The flag goes in with the caller's value and may come back unchanged, so a test must
        // choose its start value with care.
        Barcodes_Read(doc.documentElement(), file, rules, enabled);
        return rules;
    }
    // Indentation is off and outer blanks are trimmed so that tests can compare the result byte
    // for byte.
    QByteArray write(const colBarcodes& rules, bool enabled, bool notes)
    {
        qv::xml::Document doc;
        doc.setIndented(false);
        doc.setDocumentElement(doc.createElement(QStringLiteral("owner")));
        Barcodes_Write(doc.documentElement(), rules, enabled, notes);
        return doc.toXml(false).trimmed();
    }
};

} // namespace

TEST_F(Barcodes, KeyCarriesTheExactLengthOnlyWhenMinimumEqualsMaximum)
{
    // The key is wider than its parts: symbology 254 gives 254 * 1000 = 254000, which 16 bits
    // cannot hold.
    struct Case { qint16 symbology, min, max; qint32 key; };
    // The key is symbology * 1000, plus the length when minimum and maximum agree and fit in three
    // digits. So 64 with 12 and 12 gives 64012, while 12 and 14 give 64000. A length of 1000 would
    // turn 64000 into 65000, the key of symbology 65.
    const Case cases[] = {
        {64, 12, 12, 64012}, {64, 12, 14, 64000}, {64, 0, 0, 64000}, {64, 0, 12, 64000},
        {254, 0, 0, 254000},   // beyond 16 bits
        {64, 999, 999, 64999},
        {64, 1000, 1000, 64000},   // would spill into the symbology: a general rule
    };
    for (const Case& c : cases)
        EXPECT_EQ(Barcodes_GetKey(c.symbology, c.min, c.max), c.key) << c.symbology << "/" << c.min << "/" << c.max;
}

TEST_F(Barcodes, ReaderDefaultsTrimsAndKeepsTheFirstRuleOfAKey)
{
    // Starts as true so that the false expected below proves the reader set it.
    bool enabled = true;
    // The second and third elements share type 64 and length 12 and so collide on one key; they
    // differ in decode, which shows which one was kept.
    const colBarcodes rules = read(
        "<barcodes enable_undefined=\"TRUE\">"
        "<barcode/>"
        "<barcode type=\"64\" minlength=\"12\" maxlength=\"12\" decode=\"true\" prefix=\" [pf1] \" subfrom=\" 0x1D\" "
        "trimspaces=\" l \"> ^0=&gt;x </barcode>"
        "<barcode type=\"64\" minlength=\"12\" maxlength=\"12\" decode=\"false\"/>"
        "<barcode type=\"8\"><notes> kept as stored </notes></barcode>"
        "</barcodes>",
        BarcodeFile::Hosts, enabled);
    EXPECT_FALSE(enabled);   // only "true" exactly
    // Four elements give three rules, because two of them have the key 64012.
    ASSERT_EQ(rules.Count(), 3);
    // An element without attributes is still a rule: its type and lengths count as 0, which makes
    // the key 0.
    const auto bare = rules.Item(QStringLiteral("CODE-0"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->decode);
    EXPECT_EQ(bare->trimSpaces, QStringLiteral("n"));
    const auto exact = rules.Item(QStringLiteral("CODE-64012"));
    ASSERT_TRUE(exact);
    EXPECT_TRUE(exact->decode);   // the second rule of this key was dropped
    EXPECT_EQ(exact->prefix, QStringLiteral("[pf1]"));
    EXPECT_EQ(exact->subFrom, QStringLiteral("0x1D"));
    EXPECT_EQ(exact->trimSpaces, QStringLiteral("l"));
    EXPECT_EQ(exact->regEx, QStringLiteral("^0=>x"));
    // Type 8 without lengths is a general rule, 8 * 1000 + 0.
    const auto notesOnly = rules.Item(QStringLiteral("CODE-8000"));
    ASSERT_TRUE(notesOnly);
    // The text of the notes child must not leak into the expression, which is the rule's own text.
    EXPECT_TRUE(notesOnly->regEx.isEmpty());
    // Reading keeps the blanks around notes; they are trimmed on writing.
    EXPECT_EQ(notesOnly->notes, QStringLiteral(" kept as stored "));
}

TEST_F(Barcodes, FilesDifferInSubstitutionTrimmingAndTheMissingFlag)
{
    // One value has a leading blank and the other a trailing one, so both ends are covered. The
    // enable_undefined attribute is absent on purpose.
    const QByteArray xml = "<barcodes><barcode type=\"3\" subfrom=\" 0x1D\" subto=\"x \"/></barcodes>";
    for (BarcodeFile file : {BarcodeFile::Hosts, BarcodeFile::Devices}) {
        // The two passes start from opposite values, so a reader that forced either value would
        // fail one of them.
        bool enabled = file == BarcodeFile::Devices;   // each reader's starting value stays
        const colBarcodes rules = read(xml, file, enabled);
        ASSERT_EQ(rules.Count(), 1);
        const bool hosts = file == BarcodeFile::Hosts;
        EXPECT_EQ(rules.Item(1)->subFrom, hosts ? QStringLiteral("0x1D") : QStringLiteral(" 0x1D"));
        EXPECT_EQ(rules.Item(1)->subTo, hosts ? QStringLiteral("x") : QStringLiteral("x "));
        EXPECT_EQ(enabled, !hosts);
    }
    // An owner without a barcodes child is no error and gives an empty collection.
    bool enabled = false;
    EXPECT_EQ(read("<other/>", BarcodeFile::Hosts, enabled).Count(), 0);
}

TEST_F(Barcodes, TypeBeyondSixteenBitsFailsTheOwner)
{
    bool enabled = false;
    try {
        // 40000 is above 32767, the largest signed 16-bit value, so the read must throw and not
        // store a wrapped number.
        read("<barcodes><barcode type=\"40000\"/></barcodes>", BarcodeFile::Hosts, enabled);
        // Reached only if nothing was thrown; it ends the test by returning.
        FAIL() << "no fault";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number, 6);
    }
}

TEST_F(Barcodes, WriterPutsEveryAttributeInOrderAndNotesOnlyWhenAllowed)
{
    colBarcodes rules;
    clsBarcode r;
    // The full key is stored here, but the file gets only the symbology: 64012 is written as type
    // 64, with the length in its own attributes.
    r.barType = 64012;
    r.decode = true;
    r.minLength = r.MaxLength = 12;
    r.trimBegin = 9999;
    r.suffix = QStringLiteral("[enter]");
    r.regEx = QStringLiteral("^0=>[null]");
    r.notes = QStringLiteral("  dock labels ");
    rules.Add(r, Barcodes_CollectionKey(r.barType));
    clsBarcode blank;
    blank.barType = 8000;
    // Notes of blanks alone are empty once trimmed, so no notes element is expected for this rule.
    blank.notes = QStringLiteral("   ");
    rules.Add(blank, Barcodes_CollectionKey(blank.barType));

    // The closing tag is left off so that the same text serves with notes appended and without
    // them.
    const QByteArray rule64 = "<barcode type=\"64\" expand=\"false\" decode=\"true\" minlength=\"12\" maxlength=\"12\" "
                              "trimbegin=\"9999\" trimend=\"0\" usefirst=\"0\" prefix=\"\" suffix=\"[enter]\" subfrom=\"\" "
                              "subto=\"\" ctlto=\"\" trimspaces=\"n\">^0=&gt;[null]";
    // Without an expression or notes the element has no content and closes itself.
    const QByteArray rule8 = "<barcode type=\"8\" expand=\"false\" decode=\"false\" minlength=\"0\" maxlength=\"0\" "
                             "trimbegin=\"0\" trimend=\"0\" usefirst=\"0\" prefix=\"\" suffix=\"\" subfrom=\"\" subto=\"\" "
                             "ctlto=\"\" trimspaces=\"n\"/>";
    EXPECT_EQ(write(rules, true, true), "<owner><barcodes enable_undefined=\"true\">" + rule64
                                            + "<notes>dock labels</notes></barcode>" + rule8 + "</barcodes></owner>");
    EXPECT_EQ(write(rules, false, false),
              "<owner><barcodes enable_undefined=\"false\">" + rule64 + "</barcode>" + rule8 + "</barcodes></owner>");
    // An empty collection still writes the element, since it carries the flag.
    EXPECT_EQ(write(colBarcodes{}, false, true), "<owner><barcodes enable_undefined=\"false\"/></owner>");

    // And back: the same key, the text and the trimmed notes.
    bool enabled = false;
    // Drops the 7 characters of the opening owner tag and the 8 of the closing one, because the
    // read helper adds its own owner around the fragment.
    const colBarcodes again = read(write(rules, true, true).mid(7).chopped(8), BarcodeFile::Hosts, enabled);
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(again.Item(QStringLiteral("CODE-64012")));
    EXPECT_EQ(again.Item(QStringLiteral("CODE-64012"))->regEx, r.regEx);
    EXPECT_EQ(again.Item(QStringLiteral("CODE-64012"))->notes, QStringLiteral("dock labels"));
}

TEST_F(Barcodes, CollectionRefusesDuplicatesAndClonesDeeply)
{
    colBarcodes rules;
    clsBarcode r;
    r.barType = 64000;
    ASSERT_TRUE(rules.Add(r, QStringLiteral("CODE-64000")));
    // Keys are compared without regard to case, so this one is a duplicate.
    EXPECT_FALSE(rules.Add(r, QStringLiteral("code-64000")));
    EXPECT_FALSE(rules.Remove(QStringLiteral("CODE-1")));
    // Both refusals show a box besides returning false. The size is asserted first because the
    // next lines index into the list.
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Add"));
    EXPECT_EQ(boxes()[1].title, QStringLiteral("Remove"));

    const colBarcodes copy = rules.Clone();
    // Item gives access to the stored rule itself, so a shallow clone would pass this change on to
    // the source collection.
    copy.Item(1)->prefix = QStringLiteral("changed");
    EXPECT_TRUE(rules.Item(1)->prefix.isEmpty());
    EXPECT_EQ(copy.keyAt(1), QStringLiteral("CODE-64000"));
}
