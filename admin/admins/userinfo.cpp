/*
 * Builds the scrambled user-information request, decodes the gathered answer and stores the
 * administrator's type and rights in the server entry. The decoded struct carries errors and
 * unreadable answers along, and the storing step turns both away before its first write, so the
 * entry is never half updated.
 */
#include "admin/admins/userinfo.h"

#include "admin/core/fieldscrambler.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/textroutines.h"

namespace qv::admin {

QString UserAdmin_GetUserInfoRequest(const QString& userId)
{
    return QStringLiteral("A8~19~G~") + XOR_Encrypt(UserAdmin_EscapeField(userId.trimmed()), 1) + QLatin1Char('~');
}

UserInfoAnswer UserAdmin_DecodeUserInfo(const QString& responseText)
{
    UserInfoAnswer answer;
    // A text of 10 characters yields the 6 from the fourth to the ninth; 4 or fewer leave nothing
    // to decode.
    const QString scrambled = responseText.size() > 4 ? responseText.mid(3, responseText.size() - 4) : QString();
    bool hex = false;
    DeHexQuiet(scrambled, &hex);
    if (!hex || scrambled.isEmpty())
        return answer;   // unreadable: no fields, nothing to store
    answer.decoded = XOR_Decrypt(scrambled, 1);
    if (answer.decoded.startsWith(QLatin1String("ERROR:"))) {
        answer.isError = true;
        // Skips the six characters of "ERROR:" and the one after them.
        answer.errorMessage = answer.decoded.mid(7);
        return answer;
    }
    answer.fields = answer.decoded.split(QLatin1Char('~'));
    return answer;
}

bool UserAdmin_StoreCurrentUserInfo(clsServer& server, const UserInfoAnswer& answer)
{
    if (answer.isError || answer.fields.size() < 5)
        return false;
    server.serverUserAdminType = answer.fields.at(0);
    server.serverUserFlags = UserAdmin_CheckFlags(answer.fields.at(4));
    server.serverUserGroupFlags = QString(kRightsStringLength, u'N');
    if (answer.fields.size() > 5)
        server.serverUserGroupFlags = UserAdmin_CheckFlags(answer.fields.at(5));
    return true;
}

} // namespace qv::admin
