// The server list file: any servers.xml loads, and the list saved from it loads back the same.
#include "qtsupport.h"

#include "admin/core/servers.h"

namespace {

// Gives one text per server in list order, so comparing two results also catches a lost, added or
// moved server.
QStringList describe(const qv::admin::colServers& list) {
    QStringList out;
    for (const auto& s : list)
        out << QStringList{s->serverName, s->serverIP, s->serverPort, QString::number(s->serverSkip),
                           QString::number(s->serverAutoExpand), s->mobiServer,
                           QString::number(s->mobiAlwaysAvailable), QString::number(s->rememberMe),
                           s->serverAdminUser}.join(QLatin1Char('|'));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qv::admin;
    const QString file = fuzz::inputFile("servers.xml", data, size);
    static const QString saved = fuzz::scratchPath("servers-saved.xml");
    colServers list;
    // The result of loading is not looked at: whatever the list then holds, even nothing, must
    // still save and load back the same.
    Servers_LoadFrom(list, file);
    FUZZ_CHECK(Servers_SaveTo(list, saved));
    // Starts empty and reads the saved copy, a file apart from the input, so a match can only come
    // from what was saved.
    colServers back;
    Servers_LoadFrom(back, saved);
    FUZZ_CHECK(describe(back) == describe(list));
    return 0;
}
