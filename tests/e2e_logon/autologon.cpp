/*
 * Helpers for automatic log-on in tests: writeAutoLogOnIni stores a user and a protected password
 * in an INI file, and loadAutoLogOn, called after it, reads them into the global autoUser and
 * autoPassword; useProgramFolder sets the program folder.
 */
#include "support.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "platform/ini/profile.h"
#include "platform/os/protect.h"

namespace qv::admin::test {

void loadAutoLogOn(const QString& iniFile)
{
    const SystemSettings s = readSystemSettings(iniFile);
    autoUser = s.autoUser;
    autoPassword = s.autoPassword;
}

void writeAutoLogOnIni(const QString& iniFile, const QString& user, const QString& password)
{
    ini::writeString(iniFile, QStringLiteral("SYSTEM"), QStringLiteral("AutoUser"), user);
    ini::writeString(iniFile, QStringLiteral("SYSTEM"), QStringLiteral("AutoPassword"), os::protectText(password));
}

void useProgramFolder(const QString& folder)
{
    setProgramFolder(folder);
}

} // namespace qv::admin::test
