#pragma once
// kvradmin.xml between the server and the settings state: Settings_Load fetches the file (only
// when the server's copy differs from the local one) and runs the eleven section readers; the
// upload sends the rewritten local copy back and asks servers above build 148 to read it again.

#include <QString>

namespace qv::admin {

class ServerLink;

// Fetches kvradmin.xml of currentServer and fills serverSettings. False when the fetch failed
// (reported by the fetch); the settings then keep what they held. Notes the file's read state.
bool Settings_Load(ServerLink& link);

// Whether kvradmin.xml may be written: false, after telling the user under title, while the
// current server's file was not read completely. Every writer below asks it first.
bool Settings_MayWrite(const QString& title);

// "A8~20~" once to currentServer, no reply awaited.
void Administration_RequestReload(ServerLink& link);

// Uploads the local kvradmin.xml of currentServer. A failure shows "Unable to save settings to
// server." under title; a success asks servers above build 148 to reload. True when uploaded.
bool Settings_Upload(ServerLink& link, const QString& title);

// The server settings dialog's save once its values are in serverSettings: rewrites logging,
// statistics, authenticate, sessions, firewall, devicenat, jre (and encrypt_keys when
// keysChanged) at the end of the root, then uploads under "Save Server Settings File". True when
// uploaded.
bool Settings_SaveAndUpload(ServerLink& link, bool keysChanged);

// The writers that always upload (and the authenticate writer with upload): write the section,
// then upload under the writer's own name.
//
// These and Settings_SaveAndUpload put the local copy back when the server refuses the upload,
// and read the settings from it again (the values set for the refused save are gone from memory;
// a dialog still shows them).
void Administration_SaveAndUpload(ServerLink& link);
void UsageTracking_SaveAndUpload(ServerLink& link);
void TamselServer_SaveAndUpload(ServerLink& link);
void Authentication_SaveAndUpload(ServerLink& link);
// The statistics section alone, uploaded under "Save Server Settings File" with no reload request
// after it.
void Statistics_SaveAndUpload(ServerLink& link);

} // namespace qv::admin
