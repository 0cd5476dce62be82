// Which stream each phone runs: the full stream of a player window, a thumbnail
// while auto-refresh is on, a sync stream while sync runs, or none; the
// connection states the views count; and the stop of every stream at exit.
//
// Thumbnail and sync streams start in the control object's own thread. The
// request decides what to start only when it runs, under the model's locks,
// so a start queued before a stop can never revive the stream afterwards.
#include "zeldevicemodel.h"

#include "downloadimageworker.h"
#include "zellogging.h"
#include "zelphonecontrolbase.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>

void ZELDeviceModel::requestStream(ZELPhoneControlBase *control, bool retry)
{
    QThread *thread = control->thread();
    if (!thread) {
        // Not placed in a control thread (no logic threads): nothing would run it.
        const QString cid = control->cid();
        QMetaObject::invokeMethod(
            control, [this, control, cid, retry] { startRequestedStream(control, cid, retry); }, Qt::QueuedConnection);
        return;
    }
    QObject *context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutexStreamRequests);
        StreamBatch *batch = nullptr;
        context = streamBatchLocked(thread, batch);
        batch->requests.push_back({control, control->cid(), retry});
    }
    if (context)
        QMetaObject::invokeMethod(context, [this, thread] { runStreamRequests(thread); }, Qt::QueuedConnection);
}

QObject *ZELDeviceModel::streamBatchLocked(QThread *thread, StreamBatch *&batch)
{
    batch = &m_streamBatches[thread];
    if (!batch->context || batch->context->thread() != thread) {
        // The first batch for this thread, or a new thread where an ended
        // one was: what was left for the ended one can never run.
        if (batch->context && !batch->context->thread())
            delete batch->context;
        *batch = StreamBatch();
        batch->context = new QObject;
        batch->context->moveToThread(thread);
    }
    if (batch->posted)
        return nullptr;
    batch->posted = true;
    return batch->context;
}

void ZELDeviceModel::runStreamRequests(QThread *thread)
{
    std::vector<StreamRequest> requests;
    std::vector<QString> makes;
    {
        std::lock_guard<std::mutex> lock(m_mutexStreamRequests);
        const auto it = m_streamBatches.find(thread);
        if (it == m_streamBatches.end())
            return;
        requests.swap(it->second.requests);
        makes.swap(it->second.makes);
        it->second.posted = false;
    }
    makePendingInThread(makes);
    // One request at a time under the model's locks, as the views wait for them.
    for (const StreamRequest &request : requests)
        startRequestedStream(request.control, request.cid, request.retry);
}

void ZELDeviceModel::startRequestedStream(ZELPhoneControlBase *control, const QString &cid, bool retry)
{
    Lock operateLock(m_mutexOperate);
    Lock controlLock(m_mutexControl);
    // Released meanwhile; a control object of the map is alive, and one made
    // since at the same address in another thread gets a request of its own.
    if (madeControlOf(cid) != control || control->thread() != QThread::currentThread())
        return;
    const bool sync = wantsSyncStream(cid);
    if (!sync && !wantsThumbnail(cid))
        return;
    // Decided by the phone's present state alone: a dropped stream (failed
    // state, its mode kept) is left as it is by a request for its mode unless
    // that is the user's retry; a failed or stopped one (mode 3) starts
    // afresh on any request.
    const int kind = sync ? ZELPhoneControlBase::ModeSync : ZELPhoneControlBase::ModeThumbnail;
    if (!retry && control->getConnectState() == ZELPhoneControlBase::StateFailed && control->mode() == kind)
        return;
    if (sync)
        control->startSyncInThread();
    else
        control->startAutoRefreshInThread();
}

bool ZELDeviceModel::wantsSyncStream(const QString &cid)
{
    return !m_strSyncMain.isEmpty() && cid != m_strSyncMain && m_mapOperate.count(cid) &&
           !isDevicePlaying(cid);
}

bool ZELDeviceModel::wantsThumbnail(const QString &cid)
{
    return m_bAutoRefresh && m_mapOperate.count(cid) && !isDevicePlaying(cid);
}

void ZELDeviceModel::startPlay(const QString &cid)
{
    {
        Lock operateLock(m_mutexOperate);
        Lock controlLock(m_mutexControl);
        ZELPhoneControlBase *control = getControl(cid);
        if (!control)
            return;
        {
            Lock playingLock(m_mutexPlaying);
            if (!m_listPlaying.contains(cid))
                m_listPlaying << cid;
        }
        // A full stream always starts in portrait.
        control->setHortial(false);
        control->startPlay();
    }
    notify(&ZELDeviceModel::sigStartPlay, cid);
}

void ZELDeviceModel::stopPlay(const QString &cid)
{
    Lock selectLock(m_mutexSelect);
    Lock operateLock(m_mutexOperate);
    Lock controlLock(m_mutexControl);
    {
        Lock playingLock(m_mutexPlaying);
        m_listPlaying.removeOne(cid);
    }
    if (!m_mapOperate.count(cid)) {
        // Releasing it tells the views, once.
        deleteControl(cid);
        return;
    }
    if (ZELPhoneControlBase *control = getControl(cid)) {
        if (m_bAutoRefresh)
            requestStream(control);
        else
            control->stop();
    }
    notify(&ZELDeviceModel::sigStopPlay, cid);
}

bool ZELDeviceModel::isDevicePlaying(const QString &cid)
{
    Lock playingLock(m_mutexPlaying);
    return m_listPlaying.contains(cid);
}

bool ZELDeviceModel::hasOperateDevicePlaying()
{
    Lock operateLock(m_mutexOperate);
    Lock playingLock(m_mutexPlaying);
    for (const QString &cid : qAsConst(m_listPlaying))
        if (m_mapOperate.count(cid))
            return true;
    return false;
}

void ZELDeviceModel::setAutoRefresh(bool on)
{
    QElapsedTimer timer;
    timer.start();
    {
        Lock operateLock(m_mutexOperate);
        m_bAutoRefresh = on;
        Lock controlLock(m_mutexControl);
        for (const auto &entry : m_mapControl) {
            // Phones open in a player keep their full stream. One still to be
            // made starts what it should have when it is made.
            if (!m_mapOperate.count(entry.first) || isDevicePlaying(entry.first))
                continue;
            if (on)
                requestStream(entry.second);
            else
                entry.second->stop();
        }
        if (on)
            qCDebug(lcDeviceModel) << "control objects:" << m_mapControl.size();
    }
    qCDebug(lcDeviceModel) << "setAutoRefresh" << on << "took" << timer.elapsed() << "ms";
}

int ZELDeviceModel::getDeviceConnectStatus(QString cid, QString &errCode)
{
    Lock controlLock(m_mutexControl);
    ZELPhoneControlBase *control = madeControlOf(cid);
    if (!control) {
        if (!controlPendingLocked(cid))
            return -1;
        // It will start out as every new one does.
        errCode.clear();
        return ZELPhoneControlBase::StateNotConnected;
    }
    // The state first: a failure stores its code before the state, so a
    // failed state read here always comes with its own code.
    const int state = control->getConnectState();
    errCode = control->getErrCode();
    return state;
}

void ZELDeviceModel::getConnectDetail(int &connected, int &failed, int &connecting)
{
    QElapsedTimer timer;
    timer.start();
    connected = failed = connecting = 0;
    {
        Lock operateLock(m_mutexOperate);
        Lock controlLock(m_mutexControl);
        size_t counted = 0;
        for (const auto &entry : m_mapControl) {
            if (!m_mapOperate.count(entry.first))
                continue;
            ++counted;
            switch (entry.second->getConnectState()) {
            case ZELPhoneControlBase::StateConnected:
                ++connected;
                break;
            case ZELPhoneControlBase::StateFailed:
                ++failed;
                break;
            default:
                ++connecting;
                break;
            }
        }
        // Those still to be made count as new ones: connecting.
        if (m_controlsToMake > 0)
            connecting += int(m_mapOperate.size() - counted);
    }
    qCDebug(lcDeviceModel) << "getConnectDetail took" << timer.elapsed() << "ms";
}

void ZELDeviceModel::reTryConnect()
{
    {
        Lock operateLock(m_mutexOperate);
        Lock controlLock(m_mutexControl);
        for (const auto &entry : m_mapControl) {
            if (!m_mapOperate.count(entry.first) ||
                entry.second->getConnectState() != ZELPhoneControlBase::StateFailed)
                continue;
            if (isDevicePlaying(entry.first))
                entry.second->startPlay();
            else
                requestStream(entry.second, true);
        }
    }
    notify(&ZELDeviceModel::sigConnectedChanged);
}

namespace {

// Cancelled downloads end at once; this only bounds a pool thread stuck
// elsewhere.
constexpr int kShutdownDownloadWaitMs = 5000;

} // namespace

void ZELDeviceModel::destory()
{
    {
        Lock playingLock(m_mutexPlaying);
        m_listPlaying.clear();
    }
    m_bSyncOperate = false;
    {
        Lock controlLock(m_mutexControl);
        m_strSyncMain.clear();
    }
    {
        // Screenshots nobody will see.
        Lock screenLock(m_mutexScreenShort);
        m_poolDownload.clear();
        m_setDownloading.clear();
    }
    // Running downloads end now, and none outlives shut-down: a pool thread
    // still fetching when the application object goes away would use the
    // network without it. Waited for with no lock held, since a worker
    // reads the model before it starts.
    m_downloadCanceller->cancelAll();
    if (!m_poolDownload.waitForDone(kShutdownDownloadWaitMs))
        qCWarning(lcDeviceModel) << "screenshot downloads still running after shut-down";
    setAutoRefresh(false);
    // A player of a phone that is not operated streams too; nothing may
    // stream once the SDKs are shut down.
    Lock operateLock(m_mutexOperate);
    Lock controlLock(m_mutexControl);
    for (const auto &entry : m_mapControl)
        if (!m_mapOperate.count(entry.first))
            entry.second->stop();
}
