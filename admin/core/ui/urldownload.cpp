/*
 * Downloads one URL at a time into memory and reports by signals. m_reply marks the current read:
 * DownloadStart sets it, and cancelling or finishing clears it, which is what Busy and duration go
 * by. The bytes are kept for SaveAs until a later read ends.
 */
#include "admin/core/ui/urldownload.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace qv::admin {

URLDownload::URLDownload(QObject* parent) : QObject(parent), m_net(new QNetworkAccessManager(this)) {}

URLDownload::~URLDownload()
{
    DownloadCancel();
}

qint64 URLDownload::duration() const
{
    return Busy() ? m_clock.elapsed() : m_duration;
}

void URLDownload::DownloadStart(const QString& url, const QString& saveFile, int readOptions)
{
    if (url.isEmpty())
        return;
    if (Busy())
        DownloadCancel();
    m_saveFile = saveFile;
    m_duration = 0;
    m_clock.start();
    // fromUserInput also accepts a host name typed without a scheme.
    QNetworkRequest request{QUrl::fromUserInput(url)};
    if (readOptions & kNoCache)
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_net->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (reply == m_reply)
            emit DownloadProgress(received, total);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void URLDownload::DownloadCancel()
{
    if (QNetworkReply* reply = m_reply) {
        // Cleared and disconnected before abort, because abort emits finished at once and would
        // otherwise report a failure for a cancelled read.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        m_duration = m_clock.elapsed();
    }
}

void URLDownload::finished(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return;   // a cancelled read says nothing
    // Cleared before the signals go out, so that a slot sees Busy as false and may start the next
    // download.
    m_reply = nullptr;
    m_duration = m_clock.elapsed();
    if (reply->error() != QNetworkReply::NoError) {
        m_data.clear();
        emit DownloadFailed(int(reply->error()), reply->errorString());
        return;
    }
    m_data = reply->readAll();
    // Written before DownloadComplete, so slots run after the attempt to write the file.
    if (!m_saveFile.isEmpty())
        SaveAs(m_saveFile);
    emit DownloadComplete(m_data.size());
}

bool URLDownload::SaveAs(const QString& fileName) const
{
    if (m_data.isEmpty())
        return false;
    QFile::remove(fileName);
    QFile f(fileName);
    // A short write counts as a failure too.
    return f.open(QIODevice::WriteOnly) && f.write(m_data) == m_data.size();
}

} // namespace qv::admin
