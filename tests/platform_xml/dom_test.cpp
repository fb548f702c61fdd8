/*
 * Covers a small DOM layer over libxml2: loading, querying, building, editing and saving.
 * Documents come from bytes, from Unicode text, from a file or from code; the tests change them
 * through Element handles and then judge the result mostly by the serialized bytes. Two themes run
 * through them: a loaded document is written back with its own encoding, line ends and
 * empty-element forms, and handles stay usable after their element or document has been dropped.
 * The last test compares the streaming check with a full load.
 */
#include "platform/xml/appendtext.h"
#include "platform/xml/dom.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using qv::xml::AppendText;
using qv::xml::Document;
using qv::xml::Element;

namespace {

// The directory is a string literal supplied by the build, and the adjacent literals are joined at
// compile time.
const QString kFixtures = QStringLiteral(QV_FIXTURES_DIR "/platform_xml/");

QStringList tagsOf(const QList<Element>& elements) {
    QStringList out;
    for (const Element& e : elements)
        out << e.tagName();
    return out;
}

// A file that cannot be opened reads as empty, so the caller sees a failed comparison.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it, and a failure there leaves this helper only. The file
// is closed when f goes out of scope.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

TEST(XmlLoad, ReadsElementsAttributesAndText) {
    Document doc;
    ASSERT_TRUE(doc.loadXml(QByteArray(
        "<root z='1' a='2' m='3'>\n"
        "  <item id='1'>one <b>bold</b> two</item>\n"
        "  <item id='2'><![CDATA[<raw>]]></item>\n"
        "  <other><item id='3'/></other>\n"
        "  <keep xml:space='preserve'>  </keep>\n"
        "</root>")));
    const Element root = doc.documentElement();
    ASSERT_FALSE(root.isNull());
    // Attributes come in document order, z, a, m, not sorted by name.
    EXPECT_EQ(root.tagName(), "root");
    EXPECT_EQ(root.attributes(),
              (QList<std::pair<QString, QString>>{{"z", "1"}, {"a", "2"}, {"m", "3"}}));
    EXPECT_EQ(tagsOf(root.childElements()), QStringList({"item", "item", "other", "keep"}));
    // Only direct children count, so the third item, nested inside other, is left out.
    EXPECT_EQ(root.childElements("item").size(), 2);

    const Element first = root.firstChildElement("item");
    // text() also collects the text of descendants, while ownText() joins the element's own
    // pieces, "one " and " two", which leaves two blanks in a row.
    EXPECT_EQ(first.text(), "one bold two");
    EXPECT_EQ(first.ownText(), "one  two");
    EXPECT_EQ(root.childElements("item")[1].text(), "<raw>");
    EXPECT_EQ(first.parentElement(), root);
    // The root's parent in the tree is the document, which is not an element, so the answer is a
    // null Element.
    EXPECT_TRUE(root.parentElement().isNull());

    QStringList ids;
    // Unlike childElements(), this search goes to any depth and follows document order, so the
    // nested item 3 is found last.
    for (const Element& e : doc.getElementsByTagName("item"))
        ids << e.attribute("id");
    EXPECT_EQ(ids, QStringList({"1", "2", "3"}));
    EXPECT_EQ(tagsOf(doc.getElementsByTagName("*")),
              QStringList({"root", "item", "b", "item", "other", "item", "keep"}));
    // Called on an element, the search covers its descendants but not the element itself. Called
    // on the document, as above, it includes the root.
    EXPECT_EQ(tagsOf(root.firstChildElement("other").getElementsByTagName("*")), QStringList({"item"}));

    // Blank text stays where it stood, between elements and inside them.
    EXPECT_EQ(root.firstChildElement("keep").ownText(), "  ");
    EXPECT_TRUE(doc.toXml(false).contains("\n  <item"));
}

TEST(XmlLoad, AttributesMissingDefaultAndNamespaced) {
    Document doc;
    ASSERT_TRUE(doc.loadXml(QStringLiteral(
        "<r xmlns:p='urn:p' p:x='px' x='plain' empty=''><p:child/></r>")));
    const Element r = doc.documentElement();
    EXPECT_EQ(r.attribute("x"), "plain");
    // Names are matched as written, prefix included: x and p:x are two attributes, and a namespace
    // declaration can be read under its full name.
    EXPECT_EQ(r.attribute("p:x"), "px");
    EXPECT_EQ(r.attribute("xmlns:p"), "urn:p");
    EXPECT_EQ(r.attribute("missing", "dflt"), "dflt");
    // The default stands in for a missing attribute only; one that is present but empty keeps its
    // empty value.
    EXPECT_EQ(r.attribute("empty", "dflt"), "");
    EXPECT_TRUE(r.hasAttribute("empty"));
    EXPECT_FALSE(r.hasAttribute("missing"));
    EXPECT_EQ(r.firstChildElement().tagName(), "p:child");
    EXPECT_EQ(doc.getElementsByTagName("p:child").size(), 1);
}

// The view without a copy answers only what it can answer exactly; everything else is left to
// attribute(), and a prefixed attribute of the same local name is never taken for the plain one.
TEST(XmlLoad, AttributeViewAnswersPlainValuesOnly) {
    Document doc;
    ASSERT_TRUE(doc.loadXml(QStringLiteral(
        "<r xmlns='urn:d' xmlns:p='urn:p' p:x='px' x='plain' xx='long' empty='' amp='a&amp;b'/>")));
    const Element r = doc.documentElement();
    QByteArrayView v;
    // The prefixed p:x comes first in the source and shares the local name, so a lookup by local
    // name alone would give px here.
    EXPECT_EQ(r.attributeView("x", &v), Element::View::Plain);
    EXPECT_EQ(v, "plain");
    // Names are compared over their full length: xx must not be found as x, nor x as xx.
    EXPECT_EQ(r.attributeView("xx", &v), Element::View::Plain);
    EXPECT_EQ(v, "long");
    EXPECT_EQ(r.attributeView("empty", &v), Element::View::Plain);
    EXPECT_TRUE(v.isEmpty());
    // Absent is a definite answer, so the caller need not ask again. Other means that the view
    // cannot tell and attribute() has to be used.
    EXPECT_EQ(r.attributeView("missing", &v), Element::View::Absent);
    EXPECT_EQ(r.attributeView("p", &v), Element::View::Absent);
    for (const char* name : {"xmlns", "xmlns:p", "p:x"})
        EXPECT_EQ(r.attributeView(name, &v), Element::View::Other) << name;
    // A value with an entity may be answered either way, but if it is called Plain the bytes must
    // already be decoded, a&b and not the source form.
    const Element::View amp = r.attributeView("amp", &v);
    if (amp == Element::View::Plain)
        EXPECT_EQ(QString::fromUtf8(v), r.attribute("amp"));
    else
        EXPECT_EQ(amp, Element::View::Other);
    EXPECT_EQ(Element().attributeView("x", &v), Element::View::Other);
}

TEST(XmlLoad, ReportsTheFirstParseError) {
    struct Case {
        const char* text;
        long code;   // libxml2 error numbers
        int line;
    };
    const Case cases[] = {
        {"", 4, 1},                                           // document is empty
        {"<a>\n<b></c>\n</a>", 76, 2},                        // tag name mismatch
        {"<a>\n  <b x='1' x='2'/>\n</a>", 42, 2},              // attribute redefined
        {"<a>&undefined;</a>", 26, 1},                        // undeclared entity
        {"<a><p:b/></a>", 201, 1},                            // undeclared namespace prefix
        {"<a><p:b/>\n<q:c/></a>", 201, 1},                    // two errors: the first is reported
        {"<?xml version='1.0' encoding='no-such-set'?><a/>", 32, 1},   // unsupported encoding
        {"<a/><b/>", 5, 1},                                   // extra content
    };
    for (const Case& c : cases) {
        Document doc;
        EXPECT_FALSE(doc.loadXml(QByteArray(c.text))) << c.text;
        const auto& e = doc.parseError();
        EXPECT_EQ(e.errorCode, c.code) << c.text << " / " << e.reason.toStdString();
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_FALSE(e.reason.isEmpty());
        // libxml2 ends its messages with a line break, which must not reach the reason text.
        EXPECT_FALSE(e.reason.endsWith('\n'));
        EXPECT_EQ(e.url, "");
        // A failed load leaves no partial tree behind, so the root is null.
        EXPECT_TRUE(doc.documentElement().isNull());
    }
}

TEST(XmlLoad, FileErrorsCarryThePathAndPosition) {
    Document doc;
    ASSERT_FALSE(doc.load(kFixtures + "broken.xml"));
    EXPECT_EQ(doc.parseError().url, kFixtures + "broken.xml");
    EXPECT_EQ(doc.parseError().errorCode, 76);
    EXPECT_EQ(doc.parseError().line, 5);
    // The exact column is left open; it only has to be a real position, counted from 1.
    EXPECT_GT(doc.parseError().linePos, 0);
    EXPECT_TRUE(doc.parseError().reason.contains("mismatch")) << doc.parseError().reason.toStdString();

    ASSERT_FALSE(doc.load(kFixtures + "no-such-file.xml"));
    EXPECT_EQ(doc.parseError().url, kFixtures + "no-such-file.xml");
    // The code for a file that cannot be read is not fixed here, but it must differ from 0, which
    // stands for success.
    EXPECT_NE(doc.parseError().errorCode, 0);
    EXPECT_FALSE(doc.parseError().reason.isEmpty());

    // A good load afterwards clears the error.
    ASSERT_TRUE(doc.loadXml(QByteArray("<ok/>")));
    EXPECT_EQ(doc.parseError().errorCode, 0);
    EXPECT_TRUE(doc.parseError().reason.isEmpty());
}

// Plants two local files with recognizable content, refers to them from a document type
// declaration in three ways, and looks for their traces in the loaded document.
TEST(XmlLoad, OutsideInputCannotReachFilesOrBlowUp) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secret = dir.filePath("secret.txt");
    writeBytes(secret, "TOPSECRET");
    const QString dtd = dir.filePath("ext.dtd");
    // If this file were read, the parser would add the attribute injected to r, which makes the
    // loading visible.
    writeBytes(dtd, "<!ATTLIST r injected CDATA 'FROMDTD'>");
    // A system identifier is a URL, so the local path is turned into an encoded file URL that the
    // parser could really follow.
    const QByteArray secretUrl = QUrl::fromLocalFile(secret).toEncoded();
    const QByteArray dtdUrl = QUrl::fromLocalFile(dtd).toEncoded();

    Document doc;
    // External general entity: must not be read into the document.
    // (Refusing the document would be safe too; reading the file would not.)
    doc.loadXml("<!DOCTYPE r [<!ENTITY x SYSTEM '" + secretUrl + "'>]><r>&x;</r>");
    EXPECT_FALSE(doc.documentElement().text().contains("TOPSECRET"));
    EXPECT_FALSE(doc.toXml().contains("TOPSECRET"));
    // External DTD: not loaded, so its default attribute never appears.
    ASSERT_TRUE(doc.loadXml("<!DOCTYPE r SYSTEM '" + dtdUrl + "'><r/>"));
    EXPECT_FALSE(doc.documentElement().hasAttribute("injected"));
    // Parameter entity pulling in the external file.
    doc.loadXml("<!DOCTYPE r [<!ENTITY % p SYSTEM '" + dtdUrl + "'> %p;]><r/>");
    EXPECT_FALSE(doc.documentElement().hasAttribute("injected"));

    // Exponential entity expansion is refused quickly.
    QByteArray bomb = "<!DOCTYPE r [<!ENTITY e0 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'>";
    // Each level names the one before it ten times, so e11 stands for 10 to the power 11 copies of
    // e0, while the source stays a few hundred bytes long.
    for (int i = 1; i < 12; ++i)
        bomb += "<!ENTITY e" + QByteArray::number(i) + " '" +
                QByteArray("&e" + QByteArray::number(i - 1) + ";").repeated(10) + "'>";
    bomb += "]><r>&e11;</r>";
    QElapsedTimer t;
    t.start();
    const bool loaded = doc.loadXml(bomb);
    // Refusing the document passes, and so does loading it with at most ten million characters.
    // What fails is a full expansion, or one that takes three seconds.
    EXPECT_FALSE(loaded && doc.documentElement().text().size() > 10'000'000);
    EXPECT_LT(t.elapsed(), 3000);
}

TEST(XmlBuild, CodeBuiltDocumentIsIndentedUtf8WithCommentFirst) {
    Document doc;
    // A new document can be built on at once, without a load or a root element.
    EXPECT_FALSE(doc.isNull());
    doc.appendComment(" generated ");
    Element root = doc.createElement("servers");
    doc.setDocumentElement(root);
    // appendChild returns a handle to the placed element, so it can go on being filled after it is
    // in the tree.
    Element s = root.appendChild(doc.createElement("server"));
    s.setAttribute("name", "alpha");
    s.setAttribute("port", "3006");
    s.setAttribute("name", "beta <&\"> \u20ac");   // updates in place: order of first set kept
    Element addr = s.appendChild(doc.createElement("address"));
    AppendText(addr, "10.0.0.1");
    AppendText(addr, " & more");
    root.appendComment("end");

    EXPECT_EQ(doc.toXml(),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!-- generated -->\n"
                         "<servers>\n"
                         "  <server name=\"beta &lt;&amp;&quot;&gt; \xe2\x82\xac\" port=\"3006\">\n"
                         "    <address>10.0.0.1 &amp; more</address>\n"
                         "  </server>\n"
                         "  <!--end-->\n"
                         "</servers>\n"));
    // The false argument leaves out the XML declaration, so the comment comes first; the rest is
    // written as before.
    EXPECT_FALSE(doc.toXml(false).startsWith("<?xml"));
    EXPECT_TRUE(doc.toXml(false).startsWith("<!-- generated -->"));

    // What was written reads back the same.
    Document again;
    ASSERT_TRUE(again.loadXml(doc.toXml()));
    const Element server = again.documentElement().firstChildElement("server");
    EXPECT_EQ(server.attribute("name"), QStringLiteral("beta <&\"> \u20ac"));
    EXPECT_EQ(server.firstChildElement("address").text(), "10.0.0.1 & more");
}

TEST(XmlSave, LoadedDocumentKeepsEncodingCommentsAndLayout) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Document doc;
    ASSERT_TRUE(doc.load(kFixtures + "ansi.xml"));
    EXPECT_EQ(doc.encoding(), "windows-1252");
    const Element first = doc.documentElement().firstChildElement("server");
    EXPECT_EQ(first.attribute("name"), QStringLiteral("Caf\u00e9 \u20ac"));
    // first is a handle to the node and not a copy, so a change made through it shows up in the
    // saved document.
    first.firstChildElement("address").setText(QStringLiteral("\u00e9t\u00e9"));

    const QString out = dir.filePath("out.xml");
    ASSERT_TRUE(doc.save(out));
    const QByteArray bytes = readBytes(out);
    // The encoding, the quote style of the declaration and the CR LF after it all have to match
    // the loaded file.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("<!-- servers kept by hand -->"));
    // In windows-1252 the accented e is the single byte E9 and the euro sign is 80. UTF-8 output
    // would have several bytes for each.
    EXPECT_TRUE(bytes.contains("name=\"Caf\xe9 \x80\""));
    EXPECT_TRUE(bytes.contains("<address>\xe9t\xe9</address>"));
    EXPECT_TRUE(bytes.contains("<servers>\r\n  <server")) << "the file's own layout and line breaks";

    Document reread;
    ASSERT_TRUE(reread.load(out));
    EXPECT_EQ(reread.documentElement().firstChildElement().firstChildElement().text(),
              QStringLiteral("\u00e9t\u00e9"));

    ASSERT_TRUE(doc.save(out, false));
    EXPECT_TRUE(readBytes(out).startsWith("<!--"));
    // Missing directories are not created; the save reports failure through its result.
    EXPECT_FALSE(doc.save(dir.filePath("no/such/dir/x.xml")));
}

TEST(XmlSave, UnchangedDocumentSavesByteForByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& path : {QStringLiteral(QV_FIXTURES_DIR "/../../simserver/sample/kvradmin.xml"), kFixtures + "ansi.xml"}) {
        SCOPED_TRACE(path.toStdString());
        Document doc;
        ASSERT_TRUE(doc.load(path));
        const QString out = dir.filePath("out.xml");
        ASSERT_TRUE(doc.save(out));
        // Comparing whole files covers what the tree alone does not show: the declaration, line
        // ends, indentation and the end of the file.
        EXPECT_EQ(readBytes(out), readBytes(path));
    }
}

// An element without content is written back in the form it was read, element by element, from
// text and from a file; an element made by code takes the open form only when asked.
TEST(XmlSave, EmptyElementsKeepTheFormTheyWereReadIn) {
    const QByteArray text = "<r><a x=\"1\"></a><b>t</b><c/><d y=\"2\" /><e></e ><f><g/></f><h><!--n--></h></r>";
    // Differs from the input only where blanks stood inside tags, before /> in d and in the
    // closing tag of e, and in the line break added at the end. The open pair and the short form
    // are both kept.
    const QByteArray back = "<r><a x=\"1\"></a><b>t</b><c/><d y=\"2\"/><e></e><f><g/></f><h><!--n--></h></r>\n";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    for (const bool fromFile : {false, true}) {
        Document doc;
        ASSERT_TRUE(fromFile ? doc.load(path) : doc.loadXml(text));
        EXPECT_EQ(doc.toXml(false), back) << fromFile;
        // The open form is a matter of writing only: the element still has no text.
        EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("a")).text(), QString());
        Element made = doc.createElement(QStringLiteral("m"));
        doc.documentElement().appendChild(made);
        // Without the flag an empty element made by code is written in the short form, like m
        // above. This one asks for the open pair and gets <o></o>.
        Element open = doc.createElement(QStringLiteral("o"));
        open.setText(QString());
        open.setWrittenOpen();
        doc.documentElement().appendChild(open);
        Element full = doc.createElement(QStringLiteral("p"));
        full.setText(QStringLiteral("v"));
        // On an element that has content the flag changes nothing, since the pair of tags is
        // needed anyway.
        full.setWrittenOpen();
        doc.documentElement().appendChild(full);
        EXPECT_TRUE(doc.toXml(false).endsWith("</h><m/><o></o><p>v</p></r>\n")) << doc.toXml(false).constData();
    }
}

TEST(XmlEdit, ElementsPlacedInALoadedDocumentFollowItsLayout) {
    Document doc;
    ASSERT_TRUE(doc.loadXml(QByteArray("<root>\n  <a/>\n  <b> </b>\n  <c x=\"1\"/>\n</root>\n")));
    Element root = doc.documentElement();
    // The line break and indent that belonged to a must go with it, or an empty line would be left
    // in the output.
    root.removeChild(root.firstChildElement("a"));
    Element d = doc.createElement("d");
    d.appendChild(doc.createElement("e"));
    // appendChild returns f, so g goes inside f and not beside it. This makes three new levels,
    // each to be indented two blanks more than its parent.
    d.appendChild(doc.createElement("f")).appendChild(doc.createElement("g"));
    root.appendChild(d);
    // An element inserted in the middle gets a line of its own at the depth of its siblings. The
    // blank inside b is content and stays untouched.
    root.insertBefore(doc.createElement("h"), root.firstChildElement("c"));
    EXPECT_EQ(doc.toXml(false), QByteArray("<root>\n  <b> </b>\n  <h/>\n  <c x=\"1\"/>\n  <d>\n    <e/>\n    <f>\n"
                                           "      <g/>\n    </f>\n  </d>\n</root>\n"));

    // A document written on one line stays on one line.
    Document flat;
    ASSERT_TRUE(flat.loadXml(QByteArray("<root><a/><b/></root>")));
    flat.documentElement().removeChild(flat.documentElement().firstChildElement("a"));
    flat.documentElement().appendChild(flat.createElement("c"));
    // There is no white space between the elements to follow here, so none is added around c.
    EXPECT_EQ(flat.toXml(false), QByteArray("<root><b/><c/></root>\n"));
}

TEST(XmlSave, EncodingFollowsTheDeclaration) {
    struct Case {
        QByteArray input;
        const char* encoding;
        QByteArray savedText;   // the element's text as saved
    };
    // The same character comes in as one Latin-1 byte and as two UTF-8 bytes. Without a declared
    // encoding, UTF-8 applies both to reading and to saving.
    const Case cases[] = {
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\xe9</a>", "ISO-8859-1", "<a>\xe9</a>"},
        {"<?xml version='1.0'?><a>\xc3\xa9</a>", "UTF-8", "<a>\xc3\xa9</a>"},
        {"<a>\xc3\xa9</a>", "UTF-8", "<a>\xc3\xa9</a>"},
    };
    for (const Case& c : cases) {
        Document doc;
        ASSERT_TRUE(doc.loadXml(c.input)) << doc.parseError().reason.toStdString();
        EXPECT_EQ(doc.documentElement().text(), QStringLiteral("\u00e9"));
        EXPECT_EQ(doc.encoding(), c.encoding);
        const QByteArray xml = doc.toXml();
        EXPECT_TRUE(xml.contains(QByteArray("encoding=\"") + c.encoding + "\"")) << xml.constData();
        EXPECT_TRUE(xml.contains(c.savedText)) << xml.constData();
    }

    // Unicode text: its characters are taken as they are, its declaration picks the save encoding.
    Document doc;
    // The text is Unicode already, so windows-1252 plays no part in decoding it. On saving it
    // does, and the euro sign becomes the byte 80.
    ASSERT_TRUE(doc.loadXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\u20ac</a>")));
    EXPECT_EQ(doc.documentElement().text(), QStringLiteral("\u20ac"));
    EXPECT_TRUE(doc.toXml().contains("<a>\x80</a>"));
}

TEST(XmlSave, DeclaredEncodingIsKeptOnlyWhenWhatIsSavedLoadsAgain) {
    struct Case {
        const char* declared;
        const char* saved;
    };
    // UTF-7, HZ and UTF-32 without a byte-order mark would be written in a form no reader takes
    // back; an encoding nothing can write would save nothing.
    const Case cases[] = {{"UTF-16", "UTF-16"}, {"ISO-8859-1", "ISO-8859-1"}, {"UTF-7", "UTF-8"},
                          {"HZ", "UTF-8"},        {"UTF-32", "UTF-8"},         {"no-such-set", "UTF-8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        Document doc;
        // The plus sign opens an encoded run in UTF-7, so a value containing one would come back
        // changed if it were written in one encoding and read in another.
        ASSERT_TRUE(doc.loadXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><a x=\"\u00e9+\">\u00e9</a>")
                                    .arg(QLatin1String(c.declared))));
        // encoding() names what a save will use, which after a fallback is no longer what the text
        // declared.
        EXPECT_EQ(doc.encoding(), c.saved);
        Document again;
        // The real test is that the document's own output loads again with the same encoding, text
        // and attribute.
        ASSERT_TRUE(again.loadXml(doc.toXml())) << again.parseError().reason.toStdString();
        EXPECT_EQ(again.encoding(), c.saved);
        EXPECT_EQ(again.documentElement().text(), QStringLiteral("\u00e9"));
        EXPECT_EQ(again.documentElement().attribute(QStringLiteral("x")), QStringLiteral("\u00e9+"));
    }

    // An element copied in from a UTF-8 document, named with a character Latin-1 lacks.
    Document latin;
    ASSERT_TRUE(latin.loadXml(QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xe9</a>")));
    Document utf8;
    ASSERT_TRUE(utf8.loadXml(QByteArray("<r><p\xe2\x82\xac q\xe2\x82\xac='1'/></r>")));
    // A character that Latin-1 lacks can be written as a reference in text but not in a name, so
    // this document cannot be saved as Latin-1. Only the reading back is checked, not which
    // encoding was chosen.
    latin.documentElement().appendChild(utf8.documentElement().firstChildElement());
    Document again;
    ASSERT_TRUE(again.loadXml(latin.toXml())) << latin.toXml().constData();
    EXPECT_EQ(again.documentElement().text(), QStringLiteral("\u00e9"));
    EXPECT_EQ(again.documentElement().firstChildElement().tagName(), QStringLiteral("p\u20ac"));
    EXPECT_EQ(again.documentElement().firstChildElement().attribute(QStringLiteral("q\u20ac")), QStringLiteral("1"));
}

TEST(XmlEdit, MovesRemovesAndInsertsElements) {
    Document doc;
    ASSERT_TRUE(doc.loadXml(QByteArray("<r><a/><b/><c/></r>")));
    Element r = doc.documentElement();
    // These handles are taken before the tree changes and used throughout, so they must follow
    // their elements through removal and moving.
    Element a = r.firstChildElement("a");
    Element c = r.firstChildElement("c");

    r.removeChild(a);
    EXPECT_EQ(tagsOf(r.childElements()), QStringList({"b", "c"}));
    // Removal detaches the element without destroying it: it has no parent, but can still be
    // changed and put back.
    EXPECT_TRUE(a.parentElement().isNull());
    a.setAttribute("still", "usable");

    // The call returns the placed element itself, which equals a because nothing was copied within
    // one document.
    EXPECT_EQ(r.insertBefore(a, c), a);
    EXPECT_EQ(tagsOf(r.childElements()), QStringList({"b", "a", "c"}));
    r.appendChild(r.firstChildElement("b"));   // moving, not copying
    EXPECT_EQ(tagsOf(r.childElements()), QStringList({"a", "c", "b"}));
    EXPECT_EQ(doc.toXml(false), "<r><a still=\"usable\"/><c/><b/></r>\n");

    // No cycles: an element cannot go under itself or its own descendant.
    Element inner = c.appendChild(doc.createElement("inner"));
    // A refused move returns a null Element and must leave the tree as it was, which the parent
    // check below confirms for c.
    EXPECT_TRUE(inner.appendChild(c).isNull());
    EXPECT_TRUE(c.appendChild(c).isNull());
    EXPECT_EQ(c.parentElement(), r);

    // Removing something that is not a child does nothing.
    r.removeChild(inner);
    EXPECT_EQ(inner.parentElement(), c);

    // An element created but never placed, and one removed, outlive their document handle.
    Element loose = doc.createElement("loose");
    Element removed = r.firstChildElement("a");
    r.removeChild(removed);
    // Assigning a new document drops the last document handle held here, so the two loose elements
    // have to keep their own nodes, and the document that owns them, alive.
    doc = Document();
    EXPECT_EQ(loose.tagName(), "loose");
    EXPECT_EQ(removed.attribute("still"), "usable");
    EXPECT_FALSE(removed.ownerDocument().isNull());
    // A null element belongs to no document and answers with a null one.
    EXPECT_TRUE(Element().ownerDocument().isNull());
}

TEST(XmlEdit, ClonesAndCopiesAcrossDocuments) {
    Document doc;
    ASSERT_TRUE(doc.loadXml(QByteArray("<r><item k='v'><sub>t</sub></item></r>")));
    Element item = doc.documentElement().firstChildElement();

    Element deep = item.cloneNode();
    // With false the copy gets the element and its attributes but none of its children.
    Element shallow = item.cloneNode(false);
    EXPECT_TRUE(deep.parentElement().isNull());
    EXPECT_EQ(deep.firstChildElement("sub").text(), "t");
    EXPECT_EQ(shallow.attribute("k"), "v");
    EXPECT_TRUE(shallow.childElements().isEmpty());
    deep.setAttribute("k", "changed");
    // The clone has attributes of its own, so changing it leaves the source alone.
    EXPECT_EQ(item.attribute("k"), "v");
    // A clone belongs to no parent until it is placed, and only then does the search find a second
    // item.
    doc.documentElement().appendChild(deep);
    EXPECT_EQ(doc.getElementsByTagName("item").size(), 2);

    Document other;
    other.setDocumentElement(other.createElement("top"));
    // Within one document appendChild moves an element, but an element from another document is
    // copied. The returned handle is the one to the copy, while item still refers to the original.
    Element copy = other.documentElement().appendChild(item);
    EXPECT_FALSE(copy.isNull());
    EXPECT_NE(copy, item);
    EXPECT_EQ(copy.firstChildElement("sub").text(), "t");
    EXPECT_EQ(item.parentElement(), doc.documentElement()) << "the source stays where it was";

    // Replacing the root keeps handles to the old one usable.
    Element oldRoot = other.documentElement();
    other.setDocumentElement(other.createElement("newtop"));
    EXPECT_EQ(other.documentElement().tagName(), "newtop");
    // The replaced root keeps its child, the copied item, for as long as a handle to it exists.
    EXPECT_EQ(oldRoot.childElements().size(), 1);
}

TEST(XmlEdit, TextAndAttributeChanges) {
    Document doc;
    ASSERT_TRUE(doc.loadXml(QByteArray("<r a='1' b='2' c='3'>before<x/>after</r>")));
    Element r = doc.documentElement();
    // Both text pieces, before and after, are replaced by one that stands in front of the child,
    // and x itself stays.
    r.setText("new");
    EXPECT_EQ(r.ownText(), "new");
    EXPECT_EQ(doc.toXml(false), "<r a=\"1\" b=\"2\" c=\"3\">new<x/></r>\n");
    // Clearing the text must not take the child elements along.
    r.setText("");
    EXPECT_EQ(r.ownText(), "");
    EXPECT_EQ(r.childElements().size(), 1);

    r.removeAttribute("b");
    // Removing an attribute that does not exist is allowed and has no effect.
    r.removeAttribute("nosuch");
    r.setAttribute("d", "4");
    // Changing a keeps its first place, while the new d goes to the end, which gives the order a,
    // c, d.
    r.setAttribute("a", "one");
    EXPECT_EQ(r.attributes(),
              (QList<std::pair<QString, QString>>{{"a", "one"}, {"c", "3"}, {"d", "4"}}));

    // Text that looks like markup or entities stays literal text.
    r.setText("&amp; <tag>");
    AppendText(r, "&x;");
    EXPECT_EQ(r.ownText(), "&amp; <tag>&x;");
    Document back;
    ASSERT_TRUE(back.loadXml(doc.toXml()));
    EXPECT_EQ(back.documentElement().ownText(), "&amp; <tag>&x;");

    AppendText(Element(), "ignored");   // a null element is left alone
}

TEST(XmlText, FirstTextIsTheLeadingTextNodeOnly) {
    Document doc;
    ASSERT_TRUE(doc.loadXml(QByteArray("<r><a> lead <x/>tail</a><b><x/>tail</b><c><!--n-->t</c><d/></r>")));
    const Element r = doc.documentElement();
    // Blanks around the text are kept, and the tail after x is not part of it; ownText() below
    // joins the two.
    EXPECT_EQ(r.firstChildElement("a").firstText(), " lead ");
    EXPECT_EQ(r.firstChildElement("a").ownText(), " lead tail");
    // In b an element comes first and in c a comment, so the leading node is not text and the
    // result is empty, even though text follows.
    EXPECT_EQ(r.firstChildElement("b").firstText(), "");
    EXPECT_EQ(r.firstChildElement("c").firstText(), "");
    EXPECT_EQ(r.firstChildElement("d").firstText(), "");
    EXPECT_EQ(Element().firstText(), "");
}

TEST(XmlText, NumbersAreWrittenInPlainDecimal) {
    Document numbers;
    // Turns indentation off, so that the output is a single line.
    numbers.setIndented(false);
    numbers.setDocumentElement(numbers.createElement("n"));
    Element n = numbers.documentElement();
    n.setAttribute("a", qint64(-42));
    n.setAttribute("b", QString("x"));
    // The largest signed 64-bit value: all 19 digits must appear, which a detour through a double
    // would not give.
    n.setAttribute("a", qint64(9223372036854775807));   // in place, order kept
    EXPECT_EQ(numbers.toXml(false), "<n a=\"9223372036854775807\" b=\"x\"/>\n");
    EXPECT_EQ(n.attribute("a"), "9223372036854775807");
}

// The streaming check agrees with a load about what is well-formed, and reports where it is not.
TEST(XmlCheck, WellFormedAsAStreamAsALoadWouldSay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray big = "<hosts>";
    // 20000 entries come to more than 800 KB, so a streaming reader meets many piece borders, some
    // of them inside tags or entities.
    for (int i = 0; i < 20000; ++i)
        big += "<host name=\"h" + QByteArray::number(i) + "\">text &amp; more</host>";
    big += "</hosts>";
    // A line of 0 marks a row whose line is not compared, such as the empty file that fails
    // without a useful position.
    struct Case { const char* name; QByteArray bytes; bool ok; int line; };
    const Case cases[] = {
        {"small", "<?xml version=\"1.0\"?>\n<hosts><host/></hosts>\n", true, 0},
        {"many pieces", big, true, 0},
        {"unclosed", "<hosts>\n<host>\n</hosts>", false, 3},
        {"undeclared entity", "<a>&nope;</a>", false, 1},
        {"second root", "<a/><b/>", false, 1},
        {"empty", "", false, 0},
        {"external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><a>&x;</a>", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".xml");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const qv::xml::ParseError e = qv::xml::checkWellFormed(path);
        EXPECT_EQ(e.errorCode == 0, c.ok) << e.reason.toStdString();
        Document doc;
        // The full load must reach the same verdict, so that a file passed by the check is not
        // refused afterwards.
        EXPECT_EQ(doc.load(path), c.ok);
        if (!c.ok && c.line > 0) {
            EXPECT_EQ(e.line, c.line);
            EXPECT_EQ(e.line, doc.parseError().line);
        }
    }
    // A file that cannot be opened counts as an error and must not pass for an empty or
    // well-formed one.
    EXPECT_NE(qv::xml::checkWellFormed(dir.filePath("missing.xml")).errorCode, 0);
}
