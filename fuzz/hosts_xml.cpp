// The server's host file: the group names, the Default group and the named groups of any
// hosts.xml read; the Default group written back and read again gives the same hosts, and the
// hosts it could not read are kept.
#include "qtsupport.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/hostmodel/hostmodel.h"
#include "tests/admin_hosts/hostdump.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qv::admin;
    fuzz::Input in(data, size);
    currentServer = std::make_shared<clsServer>();
    currentServer->serverBuild = (in.byte() & 1) ? 130 : 200;   // below and above the build gates
    const QString file = fuzz::inputFile("hosts.xml", reinterpret_cast<const uint8_t*>(in.rest().data()),
                                         in.rest().size());
    QStringList names;
    HostGroups_ReadGroupNames(file, names);
    for (const QString& name : names.mid(0, 3)) {
        bool useName = false, showQuit = false;
        hostEntries = colHosts{};
        HostGroups_ReadGroup(file, name, useName, showQuit);
    }

    hostEntries = colHosts{};
    editGroupName.clear();
    if (!HostGroups_ReadDefault(file)) return 0;
    const QStringList read = test::dumpHosts(hostEntries);
    const qsizetype kept = hostEntries.kept.size();
    const QString copy = fuzz::scratchPath("hosts-copy.xml");
    QFile::remove(copy);
    FUZZ_CHECK(QFile::copy(file, copy));
    if (!HostGroups_WriteDefault(copy)) return 0;
    hostEntries = colHosts{};
    FUZZ_CHECK(HostGroups_ReadDefault(copy));
    FUZZ_CHECK(test::dumpHosts(hostEntries) == read);
    FUZZ_CHECK(hostEntries.kept.size() == kept);
    return 0;
}
