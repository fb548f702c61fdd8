// partners.xml read and written, the partnership rules the reader and the dialog apply, and the
// partnerships the reader cannot show surviving a save.

#include "admin/deployment/partners.h"

#include <QList>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Checks how partners.xml is read, normalised and written, how a device UID is filtered while
// typed, and which partnerships the dialog refuses. The reader lists only entries that meet its
// rules, and the writer needs the stored bytes again to carry the others over. This helper builds
// a partnership in which partner one holds both the printing and the host API role, so the cases
// need to vary only the description and the two UIDs.
clsPartner partner(const char* description, const char* one, const char* two)
{
    clsPartner p;
    p.partnerDescription = QString::fromLatin1(description);
    p.partnerOneMAC = QString::fromLatin1(one);
    p.partnerTwoMAC = QString::fromLatin1(two);
    p.partnerOnePrinting = true;
    p.partnerOneHostAPI = true;
    return p;
}

// Of the five partnerships only Dock and Yard can be listed. Dock has both partners printing and
// neither answering the host API; Yard has the reverse, spaces around its description, and its
// partner elements in swapped order.
const QByteArray kStored =
    "<partners>"
    "<partnership description=\"Dock\" enabled=\"true\" optional=\"false\">"
    "<partnerone mac=\"AAAAAAAAAAA1\" printing=\"true\" hostapi=\"false\"/>"
    "<partnertwo mac=\"AAAAAAAAAAA2\" printing=\"true\" hostapi=\"false\"/></partnership>"
    "<partnership description=\"Short\" enabled=\"true\" optional=\"false\">"
    "<partnerone mac=\"AAAAAAAAAA3\" printing=\"true\" hostapi=\"true\"/>"
    "<partnertwo mac=\"AAAAAAAAAAA4\" printing=\"false\" hostapi=\"false\"/></partnership>"
    "<partnership description=\"DOCK\" enabled=\"false\" optional=\"true\">"
    "<partnerone mac=\"AAAAAAAAAAA5\" printing=\"false\" hostapi=\"true\"/>"
    "<partnertwo mac=\"AAAAAAAAAAA6\" printing=\"true\" hostapi=\"false\"/></partnership>"
    "<partnership description=\"  \" enabled=\"true\" optional=\"false\">"
    "<partnerone mac=\"AAAAAAAAAAA7\" printing=\"true\" hostapi=\"true\"/>"
    "<partnertwo mac=\"AAAAAAAAAAA8\" printing=\"false\" hostapi=\"false\"/></partnership>"
    "<partnership description=\" Yard \" enabled=\"true\" optional=\"TRUE\">"
    "<partnertwo mac=\"BBBBBBBBBBB2\" printing=\"false\" hostapi=\"true\"/>"
    "<partnerone mac=\"BBBBBBBBBBB1\" printing=\"false\" hostapi=\"true\"/></partnership>"
    "</partners>";

// After a read, exactly one partner holds each role. Where the file gives a role to both or to
// neither, partner one gets it and partner two does not.
TEST(Partners, ReadSkipsAndNormalises)
{
    colPartners list;
    ASSERT_EQ(Partners_Parse(kStored, list), PartnersRead::Read);
    ASSERT_EQ(list.Count(), 2);
    // The lookup ignores case, but the description itself keeps the case it has in the file.
    const clsPartner& dock = *list.Item(QStringLiteral("PARTNER:dock"));
    EXPECT_EQ(dock.partnerDescription, QStringLiteral("Dock"));
    EXPECT_TRUE(dock.partnerEnabled);
    // Both printed: partner two stops; neither answered host API: partner one does.
    EXPECT_TRUE(dock.partnerOnePrinting);
    EXPECT_FALSE(dock.partnerTwoPrinting);
    EXPECT_TRUE(dock.partnerOneHostAPI);
    EXPECT_FALSE(dock.partnerTwoHostAPI);
    // The three entries between Dock and Yard were skipped and take no position, so Yard is item
    // 2.
    const clsPartner& yard = *list.Item(2);
    EXPECT_EQ(yard.partnerDescription, QStringLiteral("Yard"));
    EXPECT_FALSE(yard.partnerOptional);   // only "true" is true
    // The partners are told apart by element name and not by order, since partnertwo comes first
    // in Yard's entry.
    EXPECT_EQ(yard.partnerOneMAC, QStringLiteral("BBBBBBBBBBB1"));
    // Neither partner printed in the file, so partner one takes the role; both answered the host
    // API, so partner two loses it.
    EXPECT_TRUE(yard.partnerOnePrinting);
    EXPECT_TRUE(yard.partnerOneHostAPI);
    EXPECT_FALSE(yard.partnerTwoHostAPI);
}

// The partnerships the reader skipped (an 11-character UID, a description repeated in another
// case, a blank one) go back to the server as they were, after the list's own in list order.
TEST(Partners, SkippedPartnershipsSurviveASave)
{
    colPartners list;
    ASSERT_EQ(Partners_Parse(kStored, list), PartnersRead::Read);
    // The edit of Dock: removed and appended, so it is written after Yard.
    clsPartner dock = *list.Item(1);
    dock.partnerOptional = true;
    list.Remove(1);
    // The key is built from the description by Partner_Key, the form in which the reader's entries
    // are found too.
    list.Add(dock, Partner_Key(dock.partnerDescription));
    // The stored bytes are passed along because the list holds nothing about the skipped entries.
    const QString text = QString::fromUtf8(Partners_Write(list, kStored));
    for (const char* kept : {"description=\"Short\"", "mac=\"AAAAAAAAAA3\"", "description=\"DOCK\"",
                             "mac=\"AAAAAAAAAAA5\"", "description=\"  \"", "mac=\"AAAAAAAAAAA7\""})
        EXPECT_TRUE(text.contains(QLatin1String(kept))) << kept;
    // The order in the file follows the list, not the stored file, where Dock came first.
    EXPECT_LT(text.indexOf(QLatin1String("\"Yard\"")), text.indexOf(QLatin1String("\"Dock\"")));
    EXPECT_TRUE(text.contains(QLatin1String("description=\"Dock\" enabled=\"true\" optional=\"true\"")));
    // Read again, the file gives the same partnerships.
    colPartners again;
    ASSERT_EQ(Partners_Parse(text.toUtf8(), again), PartnersRead::Read);
    // The skipped "DOCK" has to stand after "Dock" in the file: the reader keeps the first of two
    // descriptions that differ only in case, so the other order would bring back the wrong entry.
    EXPECT_EQ(again.Count(), 2);
}

// With no stored bytes the whole file comes from the list. The two roles are independent, so here
// printing stays with partner one while the host API goes to partner two.
TEST(Partners, WrittenLayout)
{
    colPartners list;
    clsPartner p = partner("A & B", "000000000001", "000000000002");
    p.partnerEnabled = true;
    p.partnerTwoHostAPI = true;
    p.partnerOneHostAPI = false;
    list.Add(p, Partner_Key(p.partnerDescription));
    EXPECT_EQ(QString::fromUtf8(Partners_Write(list)).remove(QRegularExpression(QStringLiteral("(?<=>)\\s+(?=<)"))).trimmed().toStdString(),
              std::string("<partners><partnership description=\"A &amp; B\" enabled=\"true\" optional=\"false\">"
                             "<partnerone mac=\"000000000001\" printing=\"true\" hostapi=\"false\"/>"
                             "<partnertwo mac=\"000000000002\" printing=\"false\" hostapi=\"true\"/>"
                             "</partnership></partners>"));
}

// Characters that are not hex digits are dropped, the rest is put in upper case, and the result is
// cut at 12. The filter does not demand a full UID: the first input yields only 10 characters, and
// judging the length is left to the dialog's check.
TEST(Partners, UidBoxTakesHexInUpperCase)
{
    EXPECT_EQ(Partner_UidText(QStringLiteral("00a0f8-zz:12ab")), QStringLiteral("00A0F812AB"));
    EXPECT_EQ(Partner_UidText(QStringLiteral("abcdefabcdef01")), QStringLiteral("ABCDEFABCDEF"));
    EXPECT_EQ(Partner_UidText(QStringLiteral("ghij")), QString());
}

// A UID may be used once across all partnerships, whichever side it is on, so partner one is
// refused a UID that another entry holds as partner two.
TEST(Partners, DialogCheck)
{
    colPartners list;
    list.Add(partner("Dock", "AAAAAAAAAAA1", "AAAAAAAAAAA2"), Partner_Key(QStringLiteral("Dock")));
    list.Add(partner("Yard", "BBBBBBBBBBB1", "BBBBBBBBBBB2"), Partner_Key(QStringLiteral("Yard")));
    struct Case {
        const char* what;
        clsPartner p;
        // The description of the entry being edited, or empty for a new one. That entry is left
        // out of the duplicate checks; otherwise an unchanged edit would collide with itself.
        const char* original;
        const char* title;   // "" passes
        // The box at fault; it is compared only when a title is expected, so it has no effect in
        // passing rows.
        PartnerField field;
    };
    const QList<Case> cases = {
        {"blank description", partner("  ", "CCCCCCCCCCC1", "CCCCCCCCCCC2"), "", "Description Required", PartnerField::Description},
        {"short partner one", partner("New", "CCCCCCCCCC1", "CCCCCCCCCCC2"), "", "Invalid Device UID", PartnerField::PartnerOne},
        {"short partner two", partner("New", "CCCCCCCCCCC1", "CCCCC"), "", "Invalid Device UID", PartnerField::PartnerTwo},
        {"same UIDs", partner("New", "CCCCCCCCCCC1", "CCCCCCCCCCC1"), "", "Invalid Device UIDs", PartnerField::PartnerOne},
        {"description taken in another case", partner("yard", "CCCCCCCCCCC1", "CCCCCCCCCCC2"), "",
         "Duplicate Partner Description", PartnerField::Description},
        {"partner one in another partnership", partner("New", "AAAAAAAAAAA2", "CCCCCCCCCCC2"), "", "Duplicate Device UID",
         PartnerField::PartnerOne},
        {"partner two is another's partner one", partner("New", "CCCCCCCCCCC1", "BBBBBBBBBBB1"), "",
         "Duplicate Device UID", PartnerField::PartnerTwo},
        {"edit unchanged", partner("Dock", "AAAAAAAAAAA1", "AAAAAAAAAAA2"), "Dock", "", PartnerField::Description},
        {"edit changing only the case", partner("DOCK", "AAAAAAAAAAA1", "AAAAAAAAAAA2"), "Dock", "", PartnerField::Description},
        {"edit taking another's UID", partner("Dock", "BBBBBBBBBBB2", "AAAAAAAAAAA2"), "Dock", "Duplicate Device UID",
         PartnerField::PartnerOne},
        {"new partnership", partner("New", "CCCCCCCCCCC1", "CCCCCCCCCCC2"), "", "", PartnerField::Description},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fault = Partner_Check(c.p, QString::fromLatin1(c.original), list);
        if (!*c.title) {
            // The message after the expectation is evaluated only if it fails, and then the fault
            // holds a value, so dereferencing it there is valid.
            EXPECT_FALSE(fault.has_value()) << fault->text.toStdString();
            continue;
        }
        // Ends the test when no fault was reported, since the next lines read its title and field.
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->title, QString::fromLatin1(c.title));
        EXPECT_EQ(fault->field, c.field);
    }
}

} // namespace
