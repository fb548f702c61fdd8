#pragma once
// The administrator's recently used server addresses, most recent first: loaded at start-up from
// [SERVERS] mru1..mru100 of the INI file in the data folder, offered by the server dialog's
// address box and updated by a quick connect.

#include <QString>
#include <QStringList>

namespace qv::admin {

extern QStringList mruServers;

// Fills mruServers from the INI file.
void mruLoad();
// Puts server at the front of mruServers and rewrites the mru keys of the INI file.
void mruAdd(const QString& server);

} // namespace qv::admin
