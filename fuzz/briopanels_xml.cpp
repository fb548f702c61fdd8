// briopanels.xml: the reader on any file, and each collection it read, saved in place, reads back
// as it was (names trimmed) at the end of the file while the collections before it stay as read.
#include "qtsupport.h"

#include "admin/tiles/briopanels.h"

#include <QFile>

namespace {

QString dump(const qv::admin::clsTileCol& c)
{
    QString out = QString::number(c.tileID) + QLatin1Char('|') + QString::number(c.tileRows) + QLatin1Char('|')
                  + QString::number(c.tileCols) + QLatin1Char('|') + c.tileName.trimmed() + QLatin1Char('|') + c.tileHAlign
                  + QLatin1Char('|') + c.tileVAlign + QLatin1Char('|') + QLatin1Char(c.tileHUpscale ? '1' : '0')
                  + QLatin1Char(c.tileVUpscale ? '1' : '0');
    for (const auto& p : *c.tilePages) {
        out += QStringLiteral("\n page ") + QString::number(p->pageNumber) + QLatin1Char('|') + p->pageName.trimmed();
        for (const auto& b : *p->pageElements) {
            out += QStringLiteral("\n  ") + b->key + QLatin1Char('|') + b->elementType + QLatin1Char('|')
                   + QString::number(b->elementHeight) + QLatin1Char('|') + QString::number(b->elementWidth)
                   + QLatin1Char('|') + b->elementCaption + QLatin1Char('|') + b->elementFont + QLatin1Char('|')
                   + b->elementJustification + QLatin1Char('|') + QString::number(b->elementTransparency)
                   + QLatin1Char('|') + b->elementCaptionRGB + b->elementBackgroundRGB + b->elementBorderRGB
                   + QLatin1Char(b->elementBrioMenu ? '1' : '0') + QLatin1Char(b->elementKeyboard ? '1' : '0')
                   + QLatin1Char('|') + b->elementScript;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qv::admin;
    const QString path = fuzz::inputFile("briopanels.xml", data, size);
    colTileCols read;
    BrioPanelsRead state;
    BrioPanels_Read(path, read, &state);
    if (!state.rooted || read.Count() == 0)
        return 0;
    QFile in(path);
    FUZZ_CHECK(in.open(QIODevice::ReadOnly));
    const QByteArray original = in.readAll();
    in.close();
    for (const auto& c : read) {
        QByteArray file = original;
        try {
            FUZZ_CHECK(BrioPanels_WriteInto(file, *c));
        } catch (...) {
            FUZZ_CHECK(false);   // what was read can always be written
        }
        const QString again = fuzz::inputFile("again.xml", reinterpret_cast<const uint8_t*>(file.constData()),
                                              std::size_t(file.size()));
        colTileCols reread;
        BrioPanels_Read(again, reread);
        // The saved collection stands last; the ones read before the first of its id are unchanged.
        const auto last = reread.Count() > 0 ? reread.Item(reread.Count()) : nullptr;
        if (state.complete && read.Count() == reread.Count()) {
            FUZZ_CHECK(last);
            FUZZ_CHECK(dump(*last) == dump(*c));
        }
        for (int i = 1; i <= read.Count() && read.Item(i) != c; ++i) {
            const auto before = reread.Item(read.keyAt(i));
            FUZZ_CHECK(before && dump(*before) == dump(*read.Item(i)));
        }
    }
    return 0;
}
