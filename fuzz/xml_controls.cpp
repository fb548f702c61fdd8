// Raw controls carried around the parser, on any file: fed in pieces of any size the carrier gives
// what it gives for the whole file; carried and written back, a file without carried characters of
// its own comes out as it went in; a carried document that loads saves raw and loads again alike.
#include "qtsupport.h"

#include "platform/xml/controls.h"
#include "platform/xml/dom.h"

#include <QRegularExpression>

using qv::xml::Controls;
using qv::xml::Document;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int piece = 1 + in.byte() % 64;
    const QByteArray bytes(in.rest().data(), qsizetype(in.rest().size()));

    const QByteArray whole = qv::xml::carryControls(bytes);
    qv::xml::ControlCarrier carrier;
    QByteArray pieces;
    for (qsizetype i = 0; i < bytes.size(); i += piece)
        pieces += carrier.feed(bytes.mid(i, piece));
    pieces += carrier.finish();
    FUZZ_CHECK(pieces == whole);

    static const QRegularExpression carried(QStringLiteral("\\x{EE}\\x{80}[\\x{80}-\\x{9F}]"));
    if (!QString::fromLatin1(bytes).contains(carried))
        FUZZ_CHECK(qv::xml::rawControls(whole) == bytes);

    Document doc;
    if (!doc.loadXml(whole))
        return 0;
    const QByteArray saved = doc.toXml(true, Controls::Carried);
    if (saved.isEmpty())
        return 0;
    Document again;
    FUZZ_CHECK(again.loadXml(qv::xml::carryControls(saved)));
    FUZZ_CHECK(again.toXml(true, Controls::Carried) == saved);
    return 0;
}
