#pragma once
// What the configuration export packs and the import offers, by server build, and the client
// settings' configuration-file-transfer files. The window side is serverlink/ui/configexchange.h.

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

struct ConfigExportFile {
    QString file;          // server configuration file
    QString progress;      // the transfer window's text while it is fetched
};
// In the order they are collected.
QList<ConfigExportFile> configExportFiles(int build);

struct ConfigImportChoice {
    QString key;
    QString text;          // shown in the list and named in the messages
    QString file;          // taken from the unpacked archive
};
// In list order.
QList<ConfigImportChoice> configImportChoices(int build);

// What an import takes from an archive at most: one entry as large as an answer the
// administrator reads into memory ([SYSTEM] MaxResponseMB), all entries sixteen times that.
qint64 configImportEntryCap();
qint64 configImportTotalCap();

// Servers from this build export and import the configuration-file-transfer files.
inline constexpr int kConfigTransferFilesBuild = 141;

// The configuration-file-transfer settings of a local settings.xml, in document order: elements
// two levels below the root "settings" whose "id" is 999, each giving the trimmed text before its
// first "|" (elements without "|" are passed over). Empty for a missing or unreadable file.
QStringList configTransferFileNames(const QString& settingsXmlPath);

} // namespace qv::admin
