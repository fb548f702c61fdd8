#pragma once
// The client settings a server pushes to a console client (host service 41): the enabled settings
// of settings.xml that match the device, one per option, as "NNNvalue" items in as many requests
// as the client's limits ask (99 items, 513 characters of text each).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace simserver {

struct PushDevice {
    QString mac;            // 12 hexadecimal digits
    QHostAddress address;
    QString deviceType;
};

struct PushItem {
    int id = 0;             // the option number
    QString value;
    QString updated;        // the setting's stamp
};

// The settings of the file at path that reach device, one per id, in id order. build: the
// server's (an address range's device type counts from 145 on).
QList<PushItem> pushItemsFor(const QString& path, const PushDevice& device, int build);

// The stamp of a push: the latest stamp of its items ("00000000000000" when none is a stamp).
QString pushStamp(const QList<PushItem>& items);

// The parameters of the service-41 requests carrying items: count, stamp, length and text in
// Windows-1252. Only the last carries the stamp (the client restarts on it); items whose value
// holds "~" are left out.
QList<QByteArray> pushParameters(const QList<PushItem>& items, const QString& stamp);

} // namespace simserver
