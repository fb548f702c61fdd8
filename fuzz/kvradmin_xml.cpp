// The server settings file: the eleven section readers on any kvradmin.xml, and the settings
// read from it come back unchanged (in the form the writers store) after every section is
// written over it and read again.
#include "qtsupport.h"

#include "admin/admins/serversettings.h"
#include "admin/admins/settingswriters.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "tests/admin_models/settingsdump.h"

namespace {

QStringList state() {
    using namespace qv::admin;
    return test::dump(serverSettings)
           << currentServer->serverPassword << currentServer->serverConnListPassword
           << currentServer->serverSubnetListPassword;
}

// The one value the writers store in another form than read: the failed log-on action.
QStringList asWritten(QStringList state) {
    const QString failAction = QStringLiteral("adminFailAction=");
    for (QString& line : state)
        if (line.startsWith(failAction))
            line = failAction + line.mid(failAction.size()).trimmed().toLower();
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qv::admin;
    const QString file = fuzz::inputFile("kvradmin.xml", data, size);
    currentServer = std::make_shared<clsServer>();
    currentServer->serverBuild = 200;   // every attribute is written
    serverSettings = ServerSettings();
    Settings_ReadAll(file);
    const QStringList read = asWritten(state());

    Settings_WriteSections(true, file);
    Administration_SaveSettings(file);
    UsageTracking_SaveSettings(file);
    TamselServer_SaveSettings(file);
    serverSettings = ServerSettings();
    *currentServer = clsServer();
    currentServer->serverBuild = 200;
    Settings_ReadAll(file);
    const QStringList again = state();
    for (qsizetype i = 0; i < read.size(); ++i)
        if (read.at(i) != again.value(i))
            std::fprintf(stderr, "changed: %s -> %s\n", qPrintable(read.at(i)), qPrintable(again.value(i)));
    FUZZ_CHECK(again == read);
    return 0;
}
