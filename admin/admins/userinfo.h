#pragma once
// The model side of the user-information exchange ("A8~19~G~") that the log-on road runs for the
// administrator who logs on: the request text, the decoding of the answer gathered on the transfer
// socket, and storing the answer's rights into the server entry. Sending and waiting belong to the
// requester.

#include <QString>
#include <QStringList>

namespace qv::admin {

class clsServer;

// "A8~19~G~" + the trimmed user id, escaped and scrambled (field 1), + "~". Never log it whole.
QString UserAdmin_GetUserInfoRequest(const QString& userId);

struct UserInfoAnswer {
    bool isError = false;
    QString errorMessage;   // from the eighth character of an "ERROR:" answer
    QString decoded;        // the whole unscrambled answer
    QStringList fields;     // "~"-separated fields of an answer that is not an error
};

// The gathered response text less its first three characters and its last one, unscrambled with
// field number 1. A text that is not hexadecimal gives no fields.
UserInfoAnswer UserAdmin_DecodeUserInfo(const QString& responseText);

// For the logged-on administrator: field 0 the type, field 4 the user flags, field 5 (when
// present) the group flags; a flag string of another length than 200 becomes 200 x "N", and a
// missing field 5 leaves the group flags 200 x "N". False, with nothing changed, for an error
// answer or one with fewer than five fields.
bool UserAdmin_StoreCurrentUserInfo(clsServer& server, const UserInfoAnswer& answer);

} // namespace qv::admin
