#pragma once
// A deployment package (.sdp): a zip archive, possibly with a password, holding deploy.zip (the
// package's files) and deploy.xml (its one descriptor). Checked, extracted into the data folder's
// "files", uploaded to the server with a CRC-32 check and recorded in the server's deploy.xml.

#include <QString>
#include <QtGlobal>

#include <functional>

namespace qv::admin {

class ServerLink;
class clsServer;

// What one entry and a whole package may unpack to.
inline constexpr qint64 kPackageEntryMaxBytes = qint64(512) << 20;
inline constexpr qint64 kPackageTotalMaxBytes = qint64(1) << 30;

// The CRC check of the last package upload reported a CRC error.
extern bool transferCrcError;

// Status lines of the import dialog.
using StatusLine = std::function<void(const QString&)>;

// One run over the package: listOnly checks its entries (exactly deploy.zip and deploy.xml,
// names compared without case), otherwise extracts those two, under their lower-case names,
// into a fresh temporary folder and then moves them into the files folder (emptied of them
// first). Anything else in the archive is never written. Shows the failure messages.
bool Deploy_Unzip(const QString& package, bool listOnly);

// Checks and extracts the package and reads its descriptor into importDescriptors; true when it
// holds exactly one. Shows the messages and status lines of the verification.
bool Deploy_VerifyPackage(ServerLink& link, const QString& package, const StatusLine& status);

// Uploads files/<name> ("deploy.zip") with request 0B Z: chunks confirmed by the server, then
// (from build 133) the CRC check on a second connection. The link's transfer window, when one
// is registered, takes the progress and may cancel. False on any failure (transferCrcError tells
// a CRC refusal).
bool Deployment_PackagePut(ServerLink& link, clsServer& server, const QString& name, const StatusLine& status);

// Uploads the extracted package and records its descriptor (disabled, not mandatory) in the
// server's deploy.xml, replacing one of the same name after asking. True when it was recorded
// and the server's list was read again.
bool Deploy_Import(ServerLink& link, const StatusLine& status);

} // namespace qv::admin
