#include "downloadfilehttps.h"

#include "installgate.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

int g_stallTimeoutMs = 30000;

bool isHttps(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

QUrl signatureUrl(QUrl url)
{
    url.setPath((url.path().isEmpty() ? QStringLiteral("/") : url.path()) + QLatin1String(".sig"));
    return url;
}

} // namespace

DownLoadFileHttps::DownLoadFileHttps(QString url, QString dir, QObject *parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_dir(std::move(dir))
    , m_fileName(QStringLiteral("zelInstall.exe"))
{
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] {
        if (m_reply) {
            m_abortReason = QStringLiteral("no data for %1 ms").arg(g_stallTimeoutMs);
            m_reply->abort();
        }
    });
}

DownLoadFileHttps::~DownLoadFileHttps()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    if (!m_finished && m_file) {
        m_file->close();
        QFile::remove(resultPath());
    }
}

void DownLoadFileHttps::setStallTimeoutMs(int ms)
{
    g_stallTimeoutMs = ms;
}

int DownLoadFileHttps::stallTimeoutMs()
{
    return g_stallTimeoutMs;
}

bool DownLoadFileHttps::beginDownload()
{
    m_firstUrl = QUrl::fromUserInput(m_url);
    if (!m_firstUrl.isValid() || m_url.trimmed().isEmpty()) {
        finish(false, QStringLiteral("not a valid address"));
        return false;
    }
    if (!isHttps(m_firstUrl)) {
        finish(false, QStringLiteral("not an https address"));
        return false;
    }

    QString folderError;
    if (!zelplatform::InstallGate::makePrivateFolder(m_dir, &folderError)) {
        qDebug().noquote() << QStringLiteral("Unable to save the file %1: %2.")
                                  .arg(QDir::toNativeSeparators(resultPath()), folderError);
        finish(false, folderError);
        return false;
    }
    const QString path = resultPath();
    if (QFile::exists(path) || QFileInfo(path).isSymLink())
        QFile::remove(path);
    m_file = openTargetFile(path);
    if (!m_file) {
        finish(false, QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    sendRequest(m_firstUrl);
    return true;
}

std::unique_ptr<QFile> DownLoadFileHttps::openTargetFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    // Readable and writable by the user alone, and not runnable until it verified.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qDebug().noquote()
            << QStringLiteral("Unable to save the file %1: %2.").arg(QDir::toNativeSeparators(path), file->errorString());
        return nullptr;
    }
    return file;
}

void DownLoadFileHttps::sendRequest(const QUrl &url)
{
    m_currentUrl = url;
    QNetworkRequest request(url);
    // Redirects are followed here, so each target is checked before it is asked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_manager.get(request);
    connect(m_reply, &QNetworkReply::finished, this, &DownLoadFileHttps::httpFinished);
    connect(m_reply, &QIODevice::readyRead, this, &DownLoadFileHttps::httpReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &DownLoadFileHttps::networkReplyProgress);
    m_stallTimer.start(g_stallTimeoutMs);
}

bool DownLoadFileHttps::replyIsSuccess() const
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

void DownLoadFileHttps::httpReadyRead()
{
    if (!m_reply)
        return;
    m_stallTimer.start(g_stallTimeoutMs);
    const QByteArray data = m_reply->readAll();
    if (!replyIsSuccess())
        return; // the body of a redirect or an error page is not the file
    if (m_phase == Phase::Installer) {
        if (m_file && m_file->write(data) != data.size()) {
            m_abortReason = QStringLiteral("cannot write the file: %1").arg(m_file->errorString());
            m_reply->abort();
        }
    } else {
        m_signature += data;
        if (m_signature.size() > kMaxSignatureBytes) {
            m_abortReason = QStringLiteral("the signature is larger than %1 bytes").arg(kMaxSignatureBytes);
            m_reply->abort();
        }
    }
}

void DownLoadFileHttps::networkReplyProgress(qlonglong bytesRead, qlonglong totalBytes)
{
    m_stallTimer.start(g_stallTimeoutMs);
    if (m_phase != Phase::Installer || !m_reply || !replyIsSuccess())
        return;
    const double progress = double(bytesRead) / double(totalBytes);
    emit sigProgress(bytesRead, totalBytes, progress);
    qDebug().noquote() << QString::number(progress * 100, 'f', 2) << "%    " << bytesRead / 1048576 << "MB"
                       << "/" << totalBytes / 1048576 << "MB";
}

void DownLoadFileHttps::httpFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || sender() != reply)
        return;
    m_stallTimer.stop();
    m_reply = nullptr;
    reply->deleteLater();
    if (!m_abortReason.isEmpty()) {
        finish(false, m_abortReason);
        return;
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (status == 304 || target.isEmpty()) {
            finish(false, QStringLiteral("HTTP %1 without a new address").arg(status));
            return;
        }
        const QUrl next = m_currentUrl.resolved(target);
        if (!isHttps(next)) {
            finish(false, QStringLiteral("redirect to a non-https address refused"));
            return;
        }
        if (++m_redirects > kMaxRedirects) {
            finish(false, QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
            return;
        }
        // Whatever the redirect answer carried is not part of the file.
        if (m_phase == Phase::Installer && !(m_file && m_file->resize(0) && m_file->seek(0))) {
            finish(false, QStringLiteral("cannot rewrite the file"));
            return;
        }
        m_signature.clear();
        sendRequest(next);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        finish(false, reply->errorString());
        return;
    }
    if (status < 200 || status >= 300) {
        finish(false, QStringLiteral("HTTP %1").arg(status));
        return;
    }

    if (m_phase == Phase::Installer) {
        const bool written = m_file->flush();
        m_file->close();
        if (!written || m_file->error() != QFileDevice::NoError) {
            finish(false, QStringLiteral("cannot write the file: %1").arg(m_file->errorString()));
            return;
        }
        m_phase = Phase::Signature;
        m_redirects = 0;
        sendRequest(signatureUrl(m_firstUrl));
        return;
    }
    if (m_signature.isEmpty()) {
        finish(false, QStringLiteral("the signature is empty"));
        return;
    }
    finish(true);
}

void DownLoadFileHttps::finish(bool ok, const QString &error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_stallTimer.stop();
    m_error = error;
    if (!ok) {
        qDebug().noquote() << QStringLiteral("Download failed: %1.").arg(error);
        if (m_file)
            m_file->close();
        // Nothing half-downloaded or unsigned stays behind to be mistaken for an installer.
        if (m_file || m_phase == Phase::Signature)
            QFile::remove(resultPath());
        m_signature.clear();
    }
    m_file.reset();
    emit sigDownloadFinished(ok, resultPath());
}
