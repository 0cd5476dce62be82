// The device model's control objects as the selection and the operated set see
// them: which phones have one, when it is released, when a screenshot is
// fetched, and how the selection follows new phone lists.
#include "zeldevicemodel.h"

#include "zelgroupdevicemodel.h"

#include <QSet>
#include <QtDebug>

using LogicStruct::device_node;

ZELPhoneControlBase *ZELDeviceModel::addControl(const device_node &node)
{
    if (node.cid.isEmpty()) {
        qWarning() << "cid is empty";
        return nullptr;
    }
    Lock operateLock(m_mutexOperate); // consulted below, and it comes before the control lock
    Lock controlLock(m_mutexControl);
    ZELPhoneControlBase *control = nullptr;
    const auto it = m_mapControl.find(node.cid);
    if (it != m_mapControl.end()) {
        control = it->second;
    } else {
        control = createControlObject(node);
        if (control)
            m_mapControl.emplace(node.cid, control);
    }
    if (control && m_bAutoRefresh && !isDevicePlaying(node.cid) && m_mapOperate.count(node.cid))
        startControlThumbnail(control);
    return control;
}

void ZELDeviceModel::deleteControl(const QString &cid)
{
    Lock selectLock(m_mutexSelect);
    // Unticking the card of a phone open in a player does not close the player.
    if (isDevicePlaying(cid) && m_selectByCid.contains(cid))
        return;
    emit sigStopPlay(cid);
    ZELPhoneControlBase *control = nullptr;
    {
        Lock controlLock(m_mutexControl);
        const auto it = m_mapControl.find(cid);
        if (it == m_mapControl.end())
            return;
        control = it->second;
        m_mapControl.erase(it);
    }
    releaseControlObject(control);
}

void ZELDeviceModel::destoryDevice(const QString &cid)
{
    Lock selectLock(m_mutexSelect);
    {
        Lock operateLock(m_mutexOperate);
        m_mapOperate.erase(cid);
    }
    deleteControl(cid);
}

void ZELDeviceModel::downLoadImage(qint64 id, QString cid, QString url)
{
    // Live thumbnails replace the screenshot while auto-refresh is on.
    if (m_bAutoRefresh)
        return;
    startScreenshotDownload(cid, url);
}

bool ZELDeviceModel::isDevicePlaying(const QString &cid)
{
    Lock playingLock(m_mutexPlaying);
    return m_listPlaying.contains(cid);
}

void ZELDeviceModel::refreshDevice()
{
    ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
    Lock selectLock(m_mutexSelect);
    Lock operateLock(m_mutexOperate);
    QStringList gone;      // in the order they are noticed
    QSet<QString> goneSet;
    {
        const auto devicesLock = groups->lockDevices();
        // A phone that is gone, or that this account has since authorised to
        // another account, leaves the selection and the operated set.
        const auto current = [groups](const QString &cid) -> const device_node * {
            const device_node *found = groups->findDeviceLocked(cid);
            return found && found->userDeviceGroupId != ZELGroupDeviceModel::kGrantedOutGroupId ? found : nullptr;
        };
        for (auto it = m_listSelect.begin(); it != m_listSelect.end();) {
            const device_node *now = current(it->cid);
            if (!now) {
                gone << it->cid;
                goneSet.insert(it->cid);
                eraseSelectionLocked(it++);
                continue;
            }
            if (now->id != it->id) {
                if (--m_selectIdCount[it->id] <= 0)
                    m_selectIdCount.remove(it->id);
                ++m_selectIdCount[now->id];
            }
            *it = *now;
            const auto op = m_mapOperate.find(now->cid);
            if (op != m_mapOperate.end())
                op->second = *now;
            ++it;
        }
        // Phones ticked without a selection entry (under maintenance) follow too.
        for (auto &entry : m_mapOperate) {
            if (m_selectByCid.contains(entry.first) || goneSet.contains(entry.first))
                continue;
            if (const device_node *now = current(entry.first))
                entry.second = *now;
            else
                gone << entry.first;
        }
    }
    for (const QString &cid : qAsConst(gone)) {
        if (m_mapOperate.erase(cid))
            deleteControl(cid);
    }
    emit sigRefreshSelectState();
    emit sigOperateChanged();
}
