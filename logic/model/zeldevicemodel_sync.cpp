// Sync mode ("云机同步"): one main phone plays a full stream, every other
// operated phone runs a small sync stream, and input given to an operated phone
// is repeated on all the others. The main phone is an account setting, so it
// survives a restart. Also the sync-operate switch on its own, and the phones
// a shake reaches.
#include "zeldevicemodel.h"

#include "zelconfig.h"
#include "zellogging.h"
#include "zelphonecontrolbase.h"

#include <QElapsedTimer>

void ZELDeviceModel::setSyncOperate(bool on)
{
    m_bSyncOperate = on;
}

QStringList ZELDeviceModel::getSharkDevices(const QString &cid)
{
    if (m_bSyncOperate && isDeviceOperate(cid))
        return getOperateDeviceCids();
    return {cid};
}

QString ZELDeviceModel::getMainSyncDeviceId()
{
    const QString saved = ZELConfig::instance()->getSyncMainId();
    Lock operateLock(m_mutexOperate);
    if (m_mapOperate.count(saved))
        return saved;
    if (m_mapOperate.empty())
        return QString();
    const QString first = m_mapOperate.cbegin()->first;
    ZELConfig::instance()->setMainSyncPhoneId(first);
    return first;
}

void ZELDeviceModel::startSync()
{
    QElapsedTimer timer;
    timer.start();
    if (getSelectDeviceNum() == 0)
        return;
    const QString main = getMainSyncDeviceId();
    if (main.isEmpty())
        return;
    {
        // Each follower's stream is asked for once, by the walk below: the
        // control threads make (and start) their objects under these locks,
        // so none is made and started between the flags and the walk.
        Lock operateLock(m_mutexOperate);
        Lock controlLock(m_mutexControl);
        m_strSyncMain = main;
        m_bAutoRefresh = true;
        m_bSyncOperate = true;
        startPlay(main);
        // Only the operated phones follow. A phone open in a player window
        // keeps its full stream; one already in sync keeps its connection.
        // Those still to be made are made here without a request of their
        // own, so each turns to portrait before the walk asks for its stream.
        makeAllPendingLocked(false);
        for (const auto &entry : m_mapControl) {
            if (!wantsSyncStream(entry.first))
                continue;
            entry.second->setHortial(false);
            requestStream(entry.second);
        }
    }
    qCDebug(lcDeviceModel) << "startSync took" << timer.elapsed() << "ms";
}

void ZELDeviceModel::startSync(const QString &cid)
{
    if (cid.isEmpty())
        return;
    Lock controlLock(m_mutexControl);
    if (ZELPhoneControlBase *control = controlOf(cid))
        requestStream(control, true); // the user's retry of one follower
}

void ZELDeviceModel::stopSync()
{
    m_bAutoRefresh = false;
    m_bSyncOperate = false;
    QString main;
    {
        Lock controlLock(m_mutexControl);
        main.swap(m_strSyncMain);
    }
    if (main.isEmpty())
        main = getMainSyncDeviceId();
    if (!main.isEmpty())
        stopPlay(main);
    setAutoRefresh(false);
    // Every sync stream ends, also of a phone that left the operated set
    // while it was open in a player.
    Lock controlLock(m_mutexControl);
    for (const auto &entry : m_mapControl)
        if (entry.second->mode() == ZELPhoneControlBase::ModeSync && !isDevicePlaying(entry.first))
            entry.second->stop();
}

void ZELDeviceModel::changeDeviceToMain(QString newMain, QString oldMain)
{
    ZELConfig::instance()->setMainSyncPhoneId(newMain);
    {
        Lock controlLock(m_mutexControl);
        if (!m_strSyncMain.isEmpty())
            m_strSyncMain = newMain;
    }
    startPlay(newMain);
    if (oldMain.isEmpty() || oldMain == newMain)
        return;
    // The former main phone stops playing: it becomes a follower while it is
    // operated, and is released otherwise.
    Lock selectLock(m_mutexSelect);
    Lock operateLock(m_mutexOperate);
    Lock controlLock(m_mutexControl);
    {
        Lock playingLock(m_mutexPlaying);
        m_listPlaying.removeOne(oldMain);
    }
    if (!m_mapOperate.count(oldMain)) {
        // Releasing it tells the views, once.
        deleteControl(oldMain);
        return;
    }
    if (ZELPhoneControlBase *control = controlOf(oldMain)) {
        control->setHortial(false);
        requestStream(control);
    }
    // It left the playing list like a closed player, so views that track the
    // playing phones hear it the same way.
    notify(&ZELDeviceModel::sigStopPlay, oldMain);
}
