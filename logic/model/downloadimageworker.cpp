#include "downloadimageworker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QTimer>
#include <QUrl>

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

void DownloadImageWorker::run()
{
    // A worker whose turn comes while the program ends has nobody to fetch for.
    const bool wanted = QCoreApplication::instance() && (!m_wanted || m_wanted());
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
    QObject::connect(&timeout, &QTimer::timeout, reply.data(), &QNetworkReply::abort);
    QObject::connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timeout.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    if (reply->error() != QNetworkReply::NoError)
        return QImage();
    return QImage::fromData(reply->readAll());
}
