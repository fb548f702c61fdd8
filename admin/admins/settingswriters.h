#pragma once
// The kvradmin.xml section writers: each loads the local copy, removes its section from the root
// "kvradmin", writes a new one from serverSettings (and, for authenticate, the three passwords of
// currentServer) at the end of the root, and saves the file. Attributes follow the readers' row
// order; some are written only for newer servers (lowrange/highrange above build 139, orphandetect
// above build 132; the build is currentServer's). A local copy that does not parse is reported in
// the audit log and left unchanged; so is a document whose root is not "kvradmin".
//
// Uploading the file is the caller's step. The administration, usage-tracking and analytics-server
// writers, and the authenticate writer when the legacy password changes, are always followed by
// the upload; after a successful upload a server for which Settings_ReloadDue is true is asked to
// read the file again (kReloadRequestText, no reply).

#include <QString>

namespace qv::admin {

inline constexpr const char* kReloadRequestText = "A8~20~";

// Servers above build 148 re-read kvradmin.xml on request.
bool Settings_ReloadDue(int serverBuild);

// path: the local copy ("" = Settings_LocalCopyPath()).
void Firewall_SaveSettings(const QString& path = QString());
void Logging_SaveSettings(const QString& path = QString());
void Statistics_SaveSettings(const QString& path = QString());
void Sessions_SaveSettings(const QString& path = QString());
void Authentication_SaveSettings(const QString& path = QString());
void ServerNAT_SaveSettings(const QString& path = QString());
void JRE_SaveSettings(const QString& path = QString());
void Blowfish_SaveSettings(const QString& path = QString());
void Administration_SaveSettings(const QString& path = QString());
void UsageTracking_SaveSettings(const QString& path = QString());
void TamselServer_SaveSettings(const QString& path = QString());

// The sections the server settings dialog rewrites, in its order: logging, statistics,
// authenticate, sessions, firewall, devicenat, jre, and encrypt_keys only when keysChanged (else
// that section stays as fetched). Each writer stands alone: a fault in one does not stop the next.
void Settings_WriteSections(bool keysChanged, const QString& path = QString());

} // namespace qv::admin
