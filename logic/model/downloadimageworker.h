// Fetches one phone's last screenshot from the service, on a thread of the
// device model's download pool, while live thumbnails are off. A download
// that hangs is given up after its time-out, so it holds its pool thread no
// longer than that.
#pragma once

#include "zellogic_global.h"

#include <QImage>
#include <QObject>
#include <QRunnable>
#include <QString>

#include <functional>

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
};
