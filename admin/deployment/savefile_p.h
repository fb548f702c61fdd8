#pragma once
// The save both deployment files share: the local copy as stored is handed to the file's writer
// (which keeps what it does not understand), the result written whole and put to the server.

#include <QByteArray>
#include <QString>

#include <functional>

namespace qv::admin {

class ServerLink;

// False when the file may not be written (a read that did not complete), the writer refused
// (its RunError shown under routine), the local copy could not be written or the upload failed
// (the box titled title).
bool Deployment_SaveServerFile(ServerLink& link, const QString& name, const QString& title, const QString& routine,
                               const std::function<QByteArray(const QByteArray& stored)>& write);

} // namespace qv::admin
