// The picture every view shows for a phone: its live frame, else its cached
// screenshot, else the default phone picture. The cache is filled by live
// frames and, while thumbnails are off, by downloading each phone's last
// screenshot from the service on a pool of three threads.
#include "zeldevicemodel.h"

#include "downloadimageworker.h"
#include "zelphonecontrolbase.h"
#include "zelsteadyclock.h"

QImage ZELDeviceModel::getImage(QString cid, bool bOnlyFrame)
{
    QImage frame;
    {
        Lock controlLock(m_mutexControl);
        // One still to be made has no frame yet.
        if (ZELPhoneControlBase *control = madeControlOf(cid))
            frame = control->getImage();
    }
    if (!frame.isNull() && !isDevicePlaying(cid)) {
        const qint64 now = zelSteadyMsecs();
        Lock screenLock(m_mutexScreenShort);
        storeFrameLocked(cid, frame, now);
    }
    if (bOnlyFrame || !frame.isNull())
        return frame;
    {
        Lock screenLock(m_mutexScreenShort);
        const auto it = m_mapScreenShort.find(cid);
        if (it != m_mapScreenShort.end() && !it->second.picture.isNull())
            return it->second.picture;
    }
    return m_imgDefault;
}

void ZELDeviceModel::storeFrameLocked(const QString &cid, const QImage &frame, qint64 now)
{
    // Stored frames are never written into, so the cache shares the frame
    // instead of copying it. A narrower frame (a thumbnail) does not replace a
    // wider picture taken just now; one stored longer ago shows the phone as
    // it was before the zoom was lowered or its player closed, and the live
    // stream is the newer picture.
    CachedPicture &cached = m_mapScreenShort[cid];
    if (cached.picture.isNull() || frame.width() >= cached.picture.width()
        || now - cached.storedAtMs > m_widerPictureHoldMs) {
        cached.picture = frame;
        cached.storedAtMs = now;
    }
}

QVector<QImage> ZELDeviceModel::getImages(const QStringList &cids)
{
    // As getImage does for one phone, each lock taken in turn, none while
    // another is held.
    QVector<QImage> pictures(cids.size());
    {
        Lock controlLock(m_mutexControl);
        for (int i = 0; i < cids.size(); ++i)
            if (ZELPhoneControlBase *control = madeControlOf(cids.at(i)))
                pictures[i] = control->getImage();
    }
    QVector<bool> playing(cids.size(), false);
    {
        Lock playingLock(m_mutexPlaying);
        if (!m_listPlaying.isEmpty())
            for (int i = 0; i < cids.size(); ++i)
                playing[i] = !pictures.at(i).isNull() && m_listPlaying.contains(cids.at(i));
    }
    const qint64 now = zelSteadyMsecs();
    Lock screenLock(m_mutexScreenShort);
    for (int i = 0; i < cids.size(); ++i) {
        QImage &picture = pictures[i];
        if (!picture.isNull()) {
            if (playing.at(i))
                continue;
            storeFrameLocked(cids.at(i), picture, now);
            continue;
        }
        const auto it = m_mapScreenShort.find(cids.at(i));
        picture = it != m_mapScreenShort.end() && !it->second.picture.isNull() ? it->second.picture : m_imgDefault;
    }
    return pictures;
}

void ZELDeviceModel::setScreenshotDownloadTimeout(int msecs)
{
    m_downloadTimeoutMs = msecs;
}

void ZELDeviceModel::setWiderPictureHold(int msecs)
{
    m_widerPictureHoldMs = msecs;
}

void ZELDeviceModel::downLoadImage(qint64, QString cid, QString url)
{
    // Live thumbnails replace the screenshot while auto-refresh is on.
    if (m_bAutoRefresh)
        return;
    {
        Lock screenLock(m_mutexScreenShort);
        if (m_setDownloading.contains(cid))
            return; // one download per phone at a time
        m_setDownloading.insert(cid);
    }
    auto *worker = new DownloadImageWorker(cid, url, nullptr);
    // The pool thread that runs it deletes it; it belongs to no thread's events.
    worker->moveToThread(nullptr);
    worker->setTimeout(m_downloadTimeoutMs);
    worker->setWanted([this, cid] { return screenshotWanted(cid); });
    worker->setCanceller(m_downloadCanceller);
    connect(worker, &DownloadImageWorker::sigFinish, this, &ZELDeviceModel::sltAutoRefreshUpdateImage,
            Qt::QueuedConnection);
    m_poolDownload.start(worker);
}

bool ZELDeviceModel::screenshotWanted(const QString &cid)
{
    if (m_bAutoRefresh)
        return false;
    Lock selectLock(m_mutexSelect);
    Lock operateLock(m_mutexOperate);
    if (!m_selectByCid.contains(cid) && !m_mapOperate.count(cid))
        return false; // its card is gone
    Lock screenLock(m_mutexScreenShort);
    const auto it = m_mapScreenShort.find(cid);
    return it == m_mapScreenShort.end() || it->second.picture.isNull();
}

void ZELDeviceModel::sltAutoRefreshUpdateImage(QImage image, QString cid)
{
    Lock screenLock(m_mutexScreenShort);
    m_setDownloading.remove(cid);
    if (!image.isNull())
        m_mapScreenShort[cid] = CachedPicture{image, zelSteadyMsecs()};
}
