// The XML layer on any document: a failed load says why and leaves an empty document; every
// element reads consistently; what is saved loads again and saves the same; edits keep the
// document savable and loadable.
#include "qtsupport.h"

#include "platform/xml/appendtext.h"
#include "platform/xml/dom.h"

namespace {

using qv::xml::Document;
using qv::xml::Element;

void walk(const Document& doc) {
    const QList<Element> all = doc.getElementsByTagName(QStringLiteral("*"));
    for (const Element& e : all) {
        FUZZ_CHECK(!e.isNull() && !e.tagName().isEmpty());
        for (const auto& [name, value] : e.attributes()) {
            FUZZ_CHECK(e.hasAttribute(name));
            FUZZ_CHECK(e.attribute(name, QStringLiteral("\x01")) == value);
        }
        e.text();
        e.ownText();
        for (const Element& c : e.childElements()) FUZZ_CHECK(c.parentElement() == e);
        FUZZ_CHECK(doc.getElementsByTagName(e.tagName()).contains(e));
    }
}

// What a loaded or edited document saves must load again and save to the same bytes.
void roundTrip(const Document& doc) {
    const QByteArray saved = doc.toXml();
    if (saved.isEmpty()) return;   // an encoding libxml2 cannot write
    Document again;
    if (!again.loadXml(saved)) {
        std::fprintf(stderr, "saved text does not load: %s\n%s\n",
                     qPrintable(again.parseError().reason), saved.constData());
        FUZZ_CHECK(false);
    }
    FUZZ_CHECK(again.toXml() == saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const QByteArray bytes(in.rest().data(), qsizetype(in.rest().size()));
    Document doc;
    const bool loaded = (mode & 1) ? doc.loadXml(QString::fromUtf8(bytes)) : doc.loadXml(bytes);
    if (!loaded) {
        FUZZ_CHECK(doc.parseError().errorCode != 0);
        FUZZ_CHECK(doc.documentElement().isNull());
        return 0;
    }
    walk(doc);
    roundTrip(doc);

    Element root = doc.documentElement();
    if (root.isNull()) return 0;
    const QList<Element> all = doc.getElementsByTagName(QStringLiteral("*"));
    Element picked = all.value((mode >> 1) % all.size());
    picked.setAttribute(QStringLiteral("fuzz"), QStringLiteral("a<b&\"c' \t\r\n"));
    picked.setText(QStringLiteral("t&<>]]>\r\n"));
    qv::xml::AppendText(picked, QStringLiteral(" tail"));
    picked.appendComment(QStringLiteral("note"));
    const Element first = root.firstChildElement();
    root.insertBefore(doc.createElement(QStringLiteral("added")), first);
    if (mode & 0x80) root.removeChild(first);
    if (mode & 0x40) root.appendChild(picked.cloneNode(true));
    FUZZ_CHECK(picked.attribute(QStringLiteral("fuzz")) == QStringLiteral("a<b&\"c' \t\r\n"));
    walk(doc);
    roundTrip(doc);
    return 0;
}
