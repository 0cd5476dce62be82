// Fetches one picture (a phone's last screenshot, an app icon) on a pool
// thread. Only http and https addresses are fetched. A download that hangs is
// given up after its time-out, so it holds its pool thread no longer than
// that; one that shut-down cancels ends at once.
#pragma once

#include "zellogic_global.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRunnable>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QEventLoop;

// Shared by the workers of one pool: cancelAll() ends every download started
// before it, those running at once and those still waiting for their turn
// when it comes. Later workers run as usual.
class ZELLOGIC_EXPORT DownloadCanceller
{
public:
    void cancelAll();

private:
    friend class DownloadImageWorker;
    int generation() const;
    // False when the worker's generation was cancelled; else the loop is
    // registered until leave().
    bool enter(QEventLoop *loop, int generation);
    void leave(QEventLoop *loop);

    mutable QMutex m_mutex;
    int m_generation = 0;
    QSet<QEventLoop *> m_loops;
};

class ZELLOGIC_EXPORT DownloadImageWorker : public QObject, public QRunnable
{
    Q_OBJECT
    Q_DISABLE_COPY(DownloadImageWorker)

public:
    static constexpr int kDefaultTimeoutMs = 30000;

    DownloadImageWorker(QString cid, QString url, QObject *parent);

    void setTimeout(int msecs);
    // Asked when the worker's turn comes; a download no longer wanted by then
    // (the phone's card went away, or a picture arrived) is not made.
    void setWanted(std::function<bool()> wanted);
    void setCanceller(std::shared_ptr<DownloadCanceller> canceller);

    // Whether the address is one this worker fetches (http or https).
    static bool isFetchable(const QString &url);

    void run() override;

signals:
    // Emitted once per worker; a null image when nothing usable arrived.
    void sigFinish(QImage image, QString cid);

private:
    QImage download() const;

    const QString m_cid;
    const QString m_url;
    int m_timeoutMs = kDefaultTimeoutMs;
    std::function<bool()> m_wanted;
    std::shared_ptr<DownloadCanceller> m_canceller;
    int m_generation = 0;
};
