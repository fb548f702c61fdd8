#pragma once
// Configuration export and import of the current server: Servers > Configuration > Export packs
// the server's configuration files and the files its client settings hand to devices into one
// .qvc archive; Import unpacks one, lets the user choose, and uploads the chosen files.

#include <QString>

namespace qv::admin {

// Both need the current server logged on with the settings-edit and import/export rights.
bool Server_ConfigExchangeAllowed();

void Server_ConfigExport();
// Adds the configuration-file-transfer files to the export; gives the new count of files.
int Server_ConfigExportFiles(int count);

void Server_ConfigImportSelect();
// Empties the server's files folder and unpacks the archive into it.
bool Server_ConfigImportUnzip(const QString& archive, bool listOnly);
// Uploads the chosen configurations (their texts, each after a line break).
void Server_ConfigImport(const QString& choices);
void Server_ConfigImportFiles();

} // namespace qv::admin
