#pragma once
// The server's configuration files and their local copies in the server's configuration folder.
// ConfigFileGet brings a local copy up to date, downloading only when the CRC-32 the server
// reports differs from the local copy's; ConfigFilePut sends a changed local copy back, asking
// first when another administrator has changed the server's file since this one last fetched or
// stored it (optimistic concurrency through the last known server CRC).
//
// The last known CRCs are kept per server address and file name, so that the same file name on
// two servers never raises a false conflict.

#include "platform/xml/controls.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace qv::admin {

class clsServer;
class ServerLink;

// The names whose last known server CRC is kept (exact, case-sensitive).
const QStringList& ConfigFile_TrackedNames();
// Files whose absence on the server is normal: a failed download of one says nothing.
bool ConfigFile_IsSilent(const QString& name);
// How a file's raw control characters are read: screenmaps.xml holds its layers' codes below 32
// as they are, every other file is plain XML.
xml::Controls ConfigFile_Controls(const QString& name);
// Servers above this build answer the CRC request and are checked for conflicts.
inline constexpr int kConfigFileCrcBuild = 146;
bool ConfigFile_CrcCapable(int serverBuild);
// Upload chunk size of ConfigFilePut.
inline constexpr qint64 kConfigFileChunk = 2048;

// Empty when name may become a local file name, else why not (no separator, no "..", not
// absolute, not empty).
QString ConfigFile_NameProblem(const QString& name);

// Last known server CRC of a file on one server: 0 until set; names outside the tracked list
// are ignored by Set and give 0 from Get.
void ConfigFileLastCRCSet(const QString& serverAddress, const QString& name, quint32 crc);
quint32 ConfigFileLastCRCGet(const QString& serverAddress, const QString& name);
// Forgets every slot (program start; tests).
void ConfigFileLastCRCClear();

// The pause after every upload before the server is asked anything else (tests shorten it). While
// a file travels, status panel 4 of the main window and its progress bar tell how far it is.
extern int configFilePutPauseMs;

// Brings the local copy of name on server up to date in the server's configuration folder (under
// dataPath). True when the local copy is current: unchanged, or freshly downloaded and well-formed.
// A download that is not well-formed keeps the old copy.
bool ConfigFileGet(ServerLink& link, clsServer& server, const QString& name);

// Uploads the local copy of name to currentServer. True when the upload completed, and also when
// the user chose not to overwrite a conflicting server file.
bool ConfigFilePut(ServerLink& link, const QString& name);
// Set by ConfigFilePut when the user chose not to overwrite a conflicting server file (the file
// did not reach the server although the answer is true); cleared at every call.
extern bool configFilePutDeclined;

// The local copy's path on server ("" when the address cannot name a folder or name is refused).
QString ConfigFile_LocalPath(const clsServer& server, const QString& name);

} // namespace qv::admin
