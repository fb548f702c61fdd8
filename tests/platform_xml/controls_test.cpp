/*
 * Checks a scheme that lets control characters survive an XML parser which would refuse or change
 * them. Before parsing, such a character is swapped for a private-use character, U+E000 plus its
 * code; after parsing or on writing it is swapped back. The first test covers the swap on raw
 * bytes, whole and in pieces; the second sends files through load and save with the scheme on and
 * compares bytes; the third covers the way back alone.
 */
#include "platform/xml/controls.h"
#include "platform/xml/dom.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using qv::xml::carryControls;
using qv::xml::Controls;
using qv::xml::ControlCarrier;
using qv::xml::Document;
using qv::xml::rawControls;

namespace {

// U+E000 + code as UTF-8.
QByteArray carried(int code) {
    // U+E000 is EE 80 80 in UTF-8, and a code below 64 changes the last byte only: CR, code 13,
    // becomes EE 80 8D.
    return QByteArray("\xEE\x80") + char(0x80 + code);
}

}  // namespace

TEST(XmlControls, CarriedWhereTheParseWouldRefuseOrChangeThem) {
    const QByteArray cr = carried(13);
    // An XML parser turns a CR in text into LF, so a CR is carried in character data alone. In
    // tags, comments, declarations and outside the root it is only white space and stays. Tab and
    // LF pass as they are. A row whose input contains a null byte gives its length, because the
    // literal would otherwise end there.
    struct Case {
        const char* name;
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"controls and CR in text", QByteArray("<a>\x01\x1F\r\x00\t\n</a>", 13),
         "<a>" + carried(1) + carried(31) + cr + carried(0) + "\t\n</a>"},
        {"CR in a tag and an attribute stays white space", "<a\r\nb='x\ry'>\r</a>", "<a\r\nb='x\ry'>" + cr + "</a>"},
        {"a quoted > does not end the tag", "<a b='>\r'>\r</a>", "<a b='>\r'>" + cr + "</a>"},
        {"refused controls in an attribute", "<a b='\x02'/>", "<a b='" + carried(2) + "'/>"},
        {"CR in a comment, a PI and a declaration stays", "<?xml version='1.0'\r?><!--\r--><?p \r?><a>\r</a>",
         "<?xml version='1.0'\r?><!--\r--><?p \r?><a>" + cr + "</a>"},
        {"CDATA is character data", "<a><![CDATA[\r\x03]]>\r</a>",
         "<a><![CDATA[" + cr + carried(3) + "]]>" + cr + "</a>"},
        {"a DOCTYPE with an internal subset", "<!DOCTYPE a [<!ENTITY e 'x>'>]><a>\r</a>",
         "<!DOCTYPE a [<!ENTITY e 'x>'>]><a>" + cr + "</a>"},
        {"CR before and after the root stays", "<?xml version='1.0'?>\r\n<a>\r\n<b/>\r</a>\r\n",
         "<?xml version='1.0'?>\r\n<a>" + cr + "\n<b/>" + cr + "</a>\r\n"},
        {"UTF-8 declared", "<?xml version='1.0' encoding='utf-8'?><a>\x05</a>",
         "<?xml version='1.0' encoding='utf-8'?><a>" + carried(5) + "</a>"},
        {"another encoding passes unchanged", "<?xml version='1.0' encoding='windows-1252'?><a>\x05\r</a>",
         "<?xml version='1.0' encoding='windows-1252'?><a>\x05\r</a>"},
        {"UTF-16 passes unchanged", QByteArray("\xFF\xFE<\x00", 4), QByteArray("\xFF\xFE<\x00", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(carryControls(c.in), c.out);
        // Fed in pieces of every size the same comes out.
        for (int piece = 1; piece < 8; ++piece) {
            ControlCarrier carrier;
            QByteArray out;
            for (qsizetype i = 0; i < c.in.size(); i += piece)
                out += carrier.feed(c.in.mid(i, piece));
            // What finish() returns belongs to the output as well: a carrier may still hold back
            // bytes it could not yet decide on.
            out += carrier.finish();
            EXPECT_EQ(out, c.out) << "pieces of " << piece;
        }
    }
}

TEST(XmlControls, RawFileLoadsAndSavesByteForByte) {
    // Every code below 32, a CR LF pair and text beyond ASCII, in an element's text.
    QByteArray codes;
    for (int c = 0; c < 32; ++c)
        codes += char(c);
    // The null byte sits inside codes, a QByteArray with its own length, so joining does not cut
    // the content there.
    const QByteArray file = "<r><l>" + codes + "\r\n\xC3\xA9</l><m a=\"1\">x</m></r>\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raw.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();

    Document plain;
    // XML 1.0 forbids most codes below 32, so without carrying both the load and the check must
    // fail on this file.
    EXPECT_FALSE(plain.load(path));
    EXPECT_NE(qv::xml::checkWellFormed(path).errorCode, 0);
    EXPECT_EQ(qv::xml::checkWellFormed(path, Controls::Carried).errorCode, 0);

    Document doc;
    ASSERT_TRUE(doc.load(path, Controls::Carried));
    // The tree holds the private-use characters, so text read from it has to be turned back before
    // it can be compared.
    const QString text = qv::xml::uncarriedControls(doc.documentElement().firstChildElement(QStringLiteral("l")).text());
    QString expected;
    for (int c = 0; c < 32; ++c)
        expected += QChar(c);
    expected += QStringLiteral("\r\n\u00E9");
    EXPECT_EQ(text, expected);
    // Saving with the controls carried puts the raw bytes back. The pair CR LF and the two-byte
    // character after it must come out unchanged too.
    EXPECT_EQ(doc.toXml(false, Controls::Carried), file);
    // Written without carrying, the text keeps the private characters: nothing raw.
    EXPECT_FALSE(doc.toXml(false).contains('\x01'));

    // A file laid out with CR LF keeps its line ends, a CR of its text stays one CR, and an LF of
    // its text gains none.
    const QByteArray crlf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\r\n  <l>\x01\r\r\n\n</l>\r\n</r>\r\n";
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(crlf);
    f.close();
    Document lines;
    ASSERT_TRUE(lines.load(path, Controls::Carried)) << lines.parseError().reason.toStdString();
    EXPECT_EQ(qv::xml::uncarriedControls(lines.documentElement().firstChildElement().text()),
              QStringLiteral("\x01\r\r\n\n"));
    EXPECT_EQ(lines.toXml(true, Controls::Carried), crlf);
}

TEST(XmlControls, RawControlsTurnsOnlyTheCarriedCharactersBack) {
    // Besides two carried codes this holds U+E020, the first private character past code 31, then
    // U+E040 and a euro sign. Those three stand for no control and must stay, even though the
    // first shares its leading two bytes with carried ones.
    const QByteArray text = "a" + carried(0) + carried(31) + "\xEE\x80\xA0" + "\xEE\x81\x80" + "\xE2\x82\xAC";
    EXPECT_EQ(rawControls(text), QByteArray("a\x00\x1F", 3) + "\xEE\x80\xA0" + "\xEE\x81\x80" + "\xE2\x82\xAC");
    // The same round trip on a QString, with an ordinary character above ASCII that neither
    // direction may touch.
    EXPECT_EQ(qv::xml::uncarriedControls(qv::xml::carriedControls(QStringLiteral("\x01x\x1F\u00FF"))),
              QStringLiteral("\x01x\x1F\u00FF"));
}
