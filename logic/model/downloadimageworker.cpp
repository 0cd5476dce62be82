#include "downloadimageworker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QTimer>
#include <QUrl>

void DownloadCanceller::cancelAll()
{
    QMutexLocker lock(&m_mutex);
    ++m_generation;
    // Queued: each loop runs on its pool thread. A loop registered but not
    // yet running gets the call as soon as it runs.
    for (QEventLoop *loop : qAsConst(m_loops))
        QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
}

int DownloadCanceller::generation() const
{
    QMutexLocker lock(&m_mutex);
    return m_generation;
}

bool DownloadCanceller::enter(QEventLoop *loop, int generation)
{
    QMutexLocker lock(&m_mutex);
    if (generation != m_generation)
        return false;
    m_loops.insert(loop);
    return true;
}

void DownloadCanceller::leave(QEventLoop *loop)
{
    QMutexLocker lock(&m_mutex);
    m_loops.remove(loop);
}

DownloadImageWorker::DownloadImageWorker(QString cid, QString url, QObject *parent)
    : QObject(parent)
    , m_cid(std::move(cid))
    , m_url(std::move(url))
{
}

void DownloadImageWorker::setTimeout(int msecs)
{
    m_timeoutMs = msecs;
}

void DownloadImageWorker::setWanted(std::function<bool()> wanted)
{
    m_wanted = std::move(wanted);
}

void DownloadImageWorker::setCanceller(std::shared_ptr<DownloadCanceller> canceller)
{
    m_canceller = std::move(canceller);
    m_generation = m_canceller ? m_canceller->generation() : 0;
}

bool DownloadImageWorker::isFetchable(const QString &url)
{
    const QString scheme = QUrl(url).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void DownloadImageWorker::run()
{
    // A worker whose turn comes while the program ends has nobody to fetch for.
    const bool wanted = QCoreApplication::instance() && isFetchable(m_url) && (!m_wanted || m_wanted());
    const QImage image = wanted ? download() : QImage();
    emit sigFinish(image, m_cid);
}

QImage DownloadImageWorker::download() const
{
    // A plain GET: no cookie, no extra headers; over TLS the platform's rules
    // verify the server.
    QNetworkAccessManager manager;
    QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(m_url))));
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (m_canceller && !m_canceller->enter(&loop, m_generation))
        return QImage();
    timeout.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    if (m_canceller)
        m_canceller->leave(&loop);
    if (!reply->isFinished()) {
        // Given up: the time-out or a cancel ended the wait.
        QObject::disconnect(reply.data(), nullptr, &loop, nullptr);
        reply->abort();
        return QImage();
    }
    if (reply->error() != QNetworkReply::NoError)
        return QImage();
    return QImage::fromData(reply->readAll());
}
