// A recognition export file as the import reads it: the preview of any file, then the import of
// every screen it offers. A failed import leaves the list as it was; a finished one leaves every
// screen at its own row, and the list exported again previews as many screens as it holds.
#include "qtsupport.h"

#include "admin/core/globals.h"
#include "admin/recognition/recoexport.h"
#include "admin/recognition/screenlist.h"
#include "admin/recognition/screenmaps.h"
#include "admin/serverlink/request.h"

#include <QFile>
#include <QSet>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qv::admin;
    static ServerLink link;
    currentServer.reset();   // maps taken are not uploaded anywhere
    screenMaps = colScreenMaps{};
    screenMapsRead = true;
    const QString file = fuzz::inputFile("screens.xml", data, size);
    ScreenRecoList list;
    list.hostEmulation = (size & 1) ? QStringLiteral("VT220") : QStringLiteral("5250");
    RecoImportPreview preview;
    if (!ScreenReco_ImportPreviewRead(file, list.theseScreens, preview)) return 0;
    // Prompts answer with their first button: every duplicate is overwritten.
    if (!ScreenReco_Import(preview, list, link)) {
        FUZZ_CHECK(list.theseScreens.Count() == 0 && list.rows.isEmpty());
        return 0;
    }
    QSet<int> indexes;
    for (const auto& s : list.theseScreens) {
        FUZZ_CHECK(!s->id.isEmpty());
        FUZZ_CHECK(s->screenIndex >= 1 && s->screenIndex <= list.theseScreens.Count());
        indexes.insert(s->screenIndex);
    }
    FUZZ_CHECK(indexes.size() == list.theseScreens.Count());
    if (list.theseScreens.Count() == 0) return 0;
    const QString again = fuzz::scratchPath("again.xml");
    QFile out(again);
    FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    try {
        out.write(RecoExport_Document(list.theseScreens, screenMaps, 210).toXml());
    } catch (...) {
        return 0;   // a text that cannot stand in XML is refused by the writer
    }
    out.close();
    RecoImportPreview second;
    FUZZ_CHECK(ScreenReco_ImportPreviewRead(again, ScreenRecoList{}.theseScreens, second));
    FUZZ_CHECK(second.rows.size() == list.theseScreens.Count());
    return 0;
}
