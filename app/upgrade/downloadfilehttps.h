// Fetches the installer into a private folder, then its detached signature
// (the installer's address with ".sig" added to its path) into memory. Both
// come over https only, first address and every redirect alike, with at most
// ten redirects each and a limit on how long the transfer may stall. The body
// is streamed to disk; the outcome is reported exactly once.
#pragma once

#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkReply;

class DownLoadFileHttps : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRedirects = 10;
    static constexpr int kMaxSignatureBytes = 16 * 1024;

    DownLoadFileHttps(QString url, QString dir, QObject *parent = nullptr);
    // A download still running is ended and its partial file removed.
    ~DownLoadFileHttps() override;

    // Prepares the target file and sends the first request; true when one was
    // sent. Whatever it returns, the outcome reaches sigDownloadFinished.
    bool beginDownload();

    QString resultPath() const { return m_dir + QLatin1Char('/') + m_fileName; }
    QByteArray signature() const { return m_signature; } // after a successful download
    QString errorString() const { return m_error; }

    // How long no byte may arrive before the transfer counts as failed (30 s unless set).
    static void setStallTimeoutMs(int ms);
    static int stallTimeoutMs();

signals:
    void sigProgress(qlonglong bytesRead, qlonglong totalBytes, double progress);
    void sigDownloadFinished(bool bsucc, QString path);

private slots:
    void httpFinished();
    void httpReadyRead();
    void networkReplyProgress(qlonglong bytesRead, qlonglong totalBytes);

private:
    enum class Phase { Installer, Signature };

    std::unique_ptr<QFile> openTargetFile(const QString &path);
    void sendRequest(const QUrl &url);
    bool replyIsSuccess() const;
    void finish(bool ok, const QString &error = QString());

    QString m_url;
    QString m_dir;
    QString m_fileName;
    QUrl m_firstUrl;
    QUrl m_currentUrl;
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_file;
    QByteArray m_signature;
    QTimer m_stallTimer;
    Phase m_phase = Phase::Installer;
    int m_redirects = 0;
    QString m_abortReason; // why this object ended the reply in flight
    QString m_error;
    bool m_finished = false;
};
