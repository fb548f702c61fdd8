#pragma once
// A reusable download of one URL into memory: progress, completion and failure as signals, the
// time it took, and the received bytes written to a file on request. The screen designer fetches
// background images with it and gives up after a bounded wait.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

namespace qv::admin {

class URLDownload : public QObject {
    Q_OBJECT
public:
    // Read option: always fetch a fresh copy, never a cached one.
    static constexpr int kNoCache = 16;

    explicit URLDownload(QObject* parent = nullptr);
    ~URLDownload() override;

    bool Busy() const { return !m_reply.isNull(); }
    QByteArray Bytes() const { return m_data; }
    // While a download runs: milliseconds since its start; else the duration of the last one.
    qint64 duration() const;

    // An empty URL does nothing; a running download is cancelled first. saveFile: where a
    // completed download is written ("" for nowhere).
    void DownloadStart(const QString& url, const QString& saveFile = {}, int readOptions = 0);
    // Ends the running download; no completion or failure follows.
    void DownloadCancel();
    // Writes the received bytes to fileName (replacing it); false without data or on an error.
    bool SaveAs(const QString& fileName) const;

signals:
    void DownloadComplete(qint64 bytes);
    void DownloadFailed(int number, const QString& description);
    void DownloadProgress(qint64 received, qint64 total);

private:
    void finished(QNetworkReply* reply);

    QNetworkAccessManager* m_net = nullptr;
    QPointer<QNetworkReply> m_reply;
    QElapsedTimer m_clock;
    QByteArray m_data;
    QString m_saveFile;
    qint64 m_duration = 0;
};

} // namespace qv::admin
