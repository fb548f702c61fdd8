// Answers the log-on road reads from the transfer channel: the refusal of a log-on, the
// scrambled user information with the rights it stores, and the connection filters. The first
// byte picks whether the rest comes as the server sent it or is scrambled here first, so the
// fuzzer reaches what lies under the scrambling.
#include "qtsupport.h"

#include "admin/admins/logon.h"
#include "admin/admins/userinfo.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/filters.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "platform/text/ansi.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qv::admin;
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const QString plain = qv::text::fromAnsi(QByteArray(in.rest().data(), qsizetype(in.rest().size())));

    if (mode & 1) {
        const quint8 r = quint8(1 + mode % 255);
        const QString answer = QStringLiteral("~0~")
                               + XOR_EncryptWithByte(plain, 1, r, kDefaultScramblerKeyTable)
                               + QLatin1Char('~');
        const UserInfoAnswer info = UserAdmin_DecodeUserInfo(answer);
        FUZZ_CHECK(info.decoded == plain);
        clsServer server;
        if (UserAdmin_StoreCurrentUserInfo(server, info)) {
            FUZZ_CHECK(server.serverUserFlags.size() == kRightsStringLength);
            FUZZ_CHECK(server.serverUserGroupFlags.size() == kRightsStringLength);
        }
        return 0;
    }
    LogOn_RefusalText(plain);
    const UserInfoAnswer info = UserAdmin_DecodeUserInfo(plain);
    clsServer server;
    UserAdmin_StoreCurrentUserInfo(server, info);
    colFilters filters;
    QString error;
    UserAdmin_ParseConnectionFilters(plain, filters, &error);
    return 0;
}
