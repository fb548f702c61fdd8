#pragma once
// Local copies of a server's configuration files live in dataPath/config/<address>/. The address
// comes from the server list, which anyone can edit, so it is checked before it becomes a folder
// name: no separator, no "..", not absolute, not empty.

#include <QString>

namespace qv::admin {

// Empty when address may name a folder, else the reason it may not (for the message).
QString Server_ConfigFolderNameProblem(const QString& address);

// dataFolder/config/<trimmed address>/ (with the closing "/"), or "" when the address is refused.
QString Server_ConfigPathFor(const QString& dataFolder, const QString& address);

// The configuration folder of currentServer under dataPath, with a closing "/". Nothing is
// created or tested. "" when no server is current or its address cannot name a folder; callers
// must not build file paths on an empty result.
QString Server_GetConfigPath();

// Creates, each only when missing, dataFolder/config/<address>, its subfolder "files" and
// programFolder/images. A refused address or a folder that cannot be created shows a message
// titled "Server_MakeConfigPath"; folders made so far stay. Answers whether the server's own
// folders exist: an images folder that cannot be made (a program folder without write access)
// is reported but does not stop the fetch of a configuration file.
bool Server_MakeConfigPathFor(const QString& dataFolder, const QString& address,
                              const QString& programFolder);

// The same for currentServer, dataPath and the program's own folder.
bool Server_MakeConfigPath();

} // namespace qv::admin
