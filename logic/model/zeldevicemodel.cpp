#include "zeldevicemodel.h"

#include "zelcontrolcontract.h"

#include "downloadimageworker.h"
#include "zelclipboardrelay.h"
#include "zelgroupdevicemodel.h"
#include "zellogicthreadpool.h"
#include "zelphonecontrolbase.h"

#include <QCoreApplication>
#include <QThread>

using LogicStruct::device_app_info;
using LogicStruct::device_node;

namespace {

constexpr int kMaintenance = 1;
constexpr int kGrantedByOther = 2;
constexpr int kDownloadThreads = 3;

bool underMaintenance(const device_node &node)
{
    return node.dmsstatus == kMaintenance;
}

device_node currentRecord(const QString &cid)
{
    return ZELGroupDeviceModel::instance()->getDeviceInfoById(cid);
}

} // namespace

ZELDeviceModel *ZELDeviceModel::instance()
{
    static ZELDeviceModel *const model = new ZELDeviceModel(nullptr);
    return model;
}

ZELDeviceModel::ZELDeviceModel(QObject *parent)
    : QObject(parent)
    , m_downloadCanceller(std::make_shared<DownloadCanceller>())
    , m_downloadTimeoutMs(DownloadImageWorker::kDefaultTimeoutMs)
    , m_clipboardRelay(new ZELClipboardRelay)
{
    moveToThread(ZELLogicThreadPool::instance()->getDeviceModelThread());
    m_imgDefault.load(QStringLiteral("source/skin/phone_default.jpg"));
    m_poolDownload.setMaxThreadCount(kDownloadThreads);
    // The desktop clipboard belongs to the GUI thread, and so does the relay.
    if (QCoreApplication *app = QCoreApplication::instance())
        m_clipboardRelay->moveToThread(app->thread());
    connect(m_clipboardRelay, &ZELClipboardRelay::sigCopyToClipBoard, this, &ZELDeviceModel::sigCopyToClipBoard,
            Qt::DirectConnection);
}

// --- selection -----------------------------------------------------------------

void ZELDeviceModel::appendSelectionLocked(const device_node &node)
{
    m_listSelect.push_back(node);
    m_selectByCid.insert(node.cid, std::prev(m_listSelect.end()));
    ++m_selectIdCount[node.id];
}

void ZELDeviceModel::eraseSelectionLocked(SelectionList::iterator it)
{
    m_selectByCid.remove(it->cid);
    if (--m_selectIdCount[it->id] <= 0)
        m_selectIdCount.remove(it->id);
    m_listSelect.erase(it);
}

void ZELDeviceModel::clearSelectionLocked()
{
    m_listSelect.clear();
    m_selectByCid.clear();
    m_selectIdCount.clear();
}

void ZELDeviceModel::selectDevice(const device_node &node)
{
    Lock selectLock(m_mutexSelect);
    // One entry per phone: a phone listed in two groups is selected once.
    if (underMaintenance(node) || node.cid.isEmpty() || m_selectByCid.contains(node.cid) ||
        m_selectIdCount.contains(node.id))
        return;
    appendSelectionLocked(node);
}

void ZELDeviceModel::unSelectDevice(const device_node &node)
{
    Lock selectLock(m_mutexSelect);
    const auto it = m_selectByCid.constFind(node.cid);
    if (it == m_selectByCid.constEnd())
        return;
    eraseSelectionLocked(*it);
    destoryDevice(node.cid);
}

void ZELDeviceModel::selectAll()
{
    ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
    {
        Lock selectLock(m_mutexSelect);
        clearSelectionLocked();
        {
            const auto devicesLock = groups->lockDevices();
            int phones = 0;
            for (const auto &group : groups->allDeviceLocked())
                phones += int(group.second.size());
            m_selectByCid.reserve(phones);
            m_selectIdCount.reserve(phones);
            for (const auto &group : groups->allDeviceLocked()) {
                if (group.first == ZELGroupDeviceModel::kGrantedOutGroupId)
                    continue;
                for (const device_node &node : group.second)
                    selectDevice(node);
            }
        }
        addAllSelectedDeviceToOperate();
    }
    notify(&ZELDeviceModel::sigSelectionChanged, -1, QString(), true);
    notify(&ZELDeviceModel::sigRefreshSelectState);
}

void ZELDeviceModel::cancelSelect()
{
    {
        Lock selectLock(m_mutexSelect);
        clearSelectionLocked();
        deleteAllSelectDeviceToOperate();
    }
    notify(&ZELDeviceModel::sigSelectionChanged, -1, QString(), false);
    notify(&ZELDeviceModel::sigRefreshSelectState);
}

void ZELDeviceModel::selectDevice(qint64 groupId, QString cid, bool)
{
    {
        Lock selectLock(m_mutexSelect);
        if (isDeviceSelected(cid))
            return;
        const device_node node = currentRecord(cid);
        if (node.cid.isEmpty())
            return; // not a phone of this account
        // A phone under maintenance has no card to show it, so it must not be
        // operated either: batch reboot and reset would reach it unseen.
        if (underMaintenance(node))
            return;
        selectDevice(node);
        addOperateDevice(node);
    }
    notify(&ZELDeviceModel::sigSelectionChanged, groupId, cid, true);
    notify(&ZELDeviceModel::sigOperateChanged);
    notify(&ZELDeviceModel::sigRefreshSelectState);
}

void ZELDeviceModel::unSelectDevice(const QString &cid)
{
    Lock selectLock(m_mutexSelect);
    qint64 groupId = 0;
    const auto it = m_selectByCid.constFind(cid);
    if (it != m_selectByCid.constEnd()) {
        groupId = (*it)->userDeviceGroupId;
        eraseSelectionLocked(*it);
    } else {
        // A phone ticked without a selection entry (one that went under maintenance
        // after it was ticked) must still be possible to untick.
        Lock operateLock(m_mutexOperate);
        const auto op = m_mapOperate.find(cid);
        if (op == m_mapOperate.end())
            return;
        groupId = op->second.userDeviceGroupId;
    }
    notify(&ZELDeviceModel::sigSelectionChanged, groupId, cid, false);
    destoryDevice(cid);
    notify(&ZELDeviceModel::sigOperateChanged);
    notify(&ZELDeviceModel::sigRefreshSelectState);
}

void ZELDeviceModel::selectDeviceByGroup(qint64 groupId)
{
    const std::list<device_node> nodes = ZELGroupDeviceModel::instance()->getGroupDeivce(groupId);
    {
        Lock selectLock(m_mutexSelect);
        for (const device_node &node : nodes)
            selectDevice(node);
        addOperateDevice(nodes);
    }
    notify(&ZELDeviceModel::sigSelectionChanged, groupId, QString(), true);
    notify(&ZELDeviceModel::sigRefreshSelectState);
}

void ZELDeviceModel::unSelectDeviceByGroup(qint64 groupId)
{
    const std::list<device_node> nodes = ZELGroupDeviceModel::instance()->getGroupDeivce(groupId);
    {
        Lock selectLock(m_mutexSelect);
        for (const device_node &node : nodes) {
            // Either way the phone leaves the operated set and loses its control object, once.
            if (m_selectByCid.contains(node.cid))
                unSelectDevice(node);
            else
                destoryDevice(node.cid);
        }
    }
    notify(&ZELDeviceModel::sigSelectionChanged, groupId, QString(), false);
    notify(&ZELDeviceModel::sigOperateChanged);
    notify(&ZELDeviceModel::sigRefreshSelectState);
}

void ZELDeviceModel::reverseSelectByGroup(qint64 groupId)
{
    const std::list<device_node> nodes = ZELGroupDeviceModel::instance()->getGroupDeivce(groupId);
    {
        Lock selectLock(m_mutexSelect);
        for (const device_node &node : nodes) {
            if (m_selectByCid.contains(node.cid)) {
                unSelectDevice(node);
            } else if (isDeviceOperate(node.cid)) {
                // Ticked without a selection entry (gone under maintenance): reversing unticks it.
                destoryDevice(node.cid);
            } else if (!underMaintenance(node)) {
                selectDevice(node);
                addOperateDevice(node);
            }
        }
    }
    notify(&ZELDeviceModel::sigGroupSelectChanged, groupId);
    notify(&ZELDeviceModel::sigOperateChanged);
    notify(&ZELDeviceModel::sigRefreshSelectState);
}

bool ZELDeviceModel::isDeviceSelected(const QString &cid)
{
    Lock selectLock(m_mutexSelect);
    return m_selectByCid.contains(cid);
}

std::list<device_node> ZELDeviceModel::getSelectDeviceList()
{
    Lock selectLock(m_mutexSelect);
    return m_listSelect;
}

int ZELDeviceModel::getSelectDeviceNum()
{
    Lock selectLock(m_mutexSelect);
    return int(m_listSelect.size());
}

// --- operated set ----------------------------------------------------------------

void ZELDeviceModel::downloadIfUncached(const device_node &node)
{
    Lock screenLock(m_mutexScreenShort);
    if (m_mapScreenShort.find(node.cid) == m_mapScreenShort.end())
        downLoadImage(node.id, node.cid, node.screen_image_uri);
}

void ZELDeviceModel::storeOperateLocked(const device_node &node, bool download)
{
    m_mapOperate[node.cid] = node;
    addControl(node);
    if (download)
        downloadIfUncached(node);
}

void ZELDeviceModel::addOperateDevice(const QString &cid)
{
    const device_node node = currentRecord(cid);
    if (node.cid.isEmpty())
        return;
    {
        Lock operateLock(m_mutexOperate);
        storeOperateLocked(node, true);
    }
    notify(&ZELDeviceModel::sigOperateChanged);
}

void ZELDeviceModel::addOperateDevice(const QStringList &cids)
{
    {
        Lock operateLock(m_mutexOperate);
        for (const QString &cid : cids) {
            const device_node node = currentRecord(cid);
            if (!node.cid.isEmpty())
                storeOperateLocked(node, false);
        }
    }
    notify(&ZELDeviceModel::sigOperateChanged);
}

void ZELDeviceModel::addOperateDevice(const device_node &node)
{
    if (node.cid.isEmpty())
        return;
    Lock operateLock(m_mutexOperate);
    storeOperateLocked(node, true);
}

void ZELDeviceModel::addOperateDevice(std::list<device_node> nodes)
{
    {
        Lock operateLock(m_mutexOperate);
        for (const device_node &node : nodes) {
            if (node.cid.isEmpty() || underMaintenance(node) || m_mapOperate.count(node.cid))
                continue;
            storeOperateLocked(node, true);
        }
    }
    notify(&ZELDeviceModel::sigOperateChanged);
}

void ZELDeviceModel::deleteOperateDevice(const QString &cid)
{
    {
        Lock selectLock(m_mutexSelect);
        {
            Lock operateLock(m_mutexOperate);
            m_mapOperate.erase(cid);
        }
        deleteControl(cid);
    }
    notify(&ZELDeviceModel::sigOperateChanged);
}

void ZELDeviceModel::deleteOperateDevice(const QStringList &cids)
{
    {
        Lock selectLock(m_mutexSelect);
        for (const QString &cid : cids) {
            {
                Lock operateLock(m_mutexOperate);
                m_mapOperate.erase(cid);
            }
            deleteControl(cid);
        }
    }
    notify(&ZELDeviceModel::sigOperateChanged);
}

void ZELDeviceModel::addAllSelectedDeviceToOperate()
{
    {
        Lock selectLock(m_mutexSelect);
        Lock operateLock(m_mutexOperate);
        for (const device_node &node : m_listSelect)
            storeOperateLocked(node, true);
    }
    notify(&ZELDeviceModel::sigOperateChanged);
}

void ZELDeviceModel::deleteAllSelectDeviceToOperate()
{
    {
        Lock selectLock(m_mutexSelect);
        Lock operateLock(m_mutexOperate);
        for (const auto &entry : m_mapOperate)
            deleteControl(entry.first);
        m_mapOperate.clear();
    }
    notify(&ZELDeviceModel::sigOperateChanged);
}

void ZELDeviceModel::updateOperateDeviceReverse()
{
    {
        Lock selectLock(m_mutexSelect);
        Lock operateLock(m_mutexOperate);
        // Phones ticked without a selection entry (under maintenance) have
        // nothing to flip to: reversing unticks them.
        QStringList unselected;
        for (const auto &entry : m_mapOperate)
            if (!m_selectByCid.contains(entry.first))
                unselected << entry.first;
        for (const device_node &node : m_listSelect) {
            const auto op = m_mapOperate.find(node.cid);
            if (op != m_mapOperate.end()) {
                m_mapOperate.erase(op);
                deleteControl(node.cid);
            } else {
                storeOperateLocked(node, false);
            }
        }
        for (const QString &cid : qAsConst(unselected)) {
            m_mapOperate.erase(cid);
            deleteControl(cid);
        }
    }
    notify(&ZELDeviceModel::sigOperateChanged);
}

QStringList ZELDeviceModel::getOperateDeviceCids()
{
    Lock operateLock(m_mutexOperate);
    QStringList cids;
    cids.reserve(int(m_mapOperate.size()));
    for (const auto &entry : m_mapOperate)
        cids << entry.first;
    return cids;
}

QList<qint64> ZELDeviceModel::getOperateDeviceIds()
{
    Lock operateLock(m_mutexOperate);
    QList<qint64> ids;
    ids.reserve(int(m_mapOperate.size()));
    for (const auto &entry : m_mapOperate)
        ids << entry.second.id;
    return ids;
}

QList<device_node> ZELDeviceModel::getOperateDevices()
{
    Lock operateLock(m_mutexOperate);
    QList<device_node> nodes;
    nodes.reserve(int(m_mapOperate.size()));
    for (const auto &entry : m_mapOperate)
        nodes << entry.second;
    return nodes;
}

int ZELDeviceModel::getOperateDeviceNum()
{
    Lock operateLock(m_mutexOperate);
    return int(m_mapOperate.size());
}

bool ZELDeviceModel::isDeviceOperate(const QString &cid)
{
    Lock operateLock(m_mutexOperate);
    return m_mapOperate.find(cid) != m_mapOperate.end();
}

bool ZELDeviceModel::hasDeviceToOperate()
{
    Lock operateLock(m_mutexOperate);
    return !m_mapOperate.empty();
}

bool ZELDeviceModel::bCanMoveToOther()
{
    Lock operateLock(m_mutexOperate);
    for (const auto &entry : m_mapOperate)
        if (entry.second.userDeviceGroupId == ZELGroupDeviceModel::kGrantedInGroupId)
            return false;
    return true;
}

// --- capability checks ---------------------------------------------------------------

bool ZELDeviceModel::isCanShake(const QString &cid)
{
    const device_node node = currentRecord(cid);
    // The ROM type reads like "A11-V4-arm64": the sensor service runs on ROM
    // generations 4 and 401, and on every phone Baidu's SDK serves.
    const QStringList parts = node.romType.split(QLatin1Char('-'));
    QString generation;
    if (parts.size() >= 2 && parts.at(1).size() > 1)
        generation = parts.at(1).mid(1);
    return generation == QLatin1String("4") || generation == QLatin1String("401") ||
           ZELControl::isBaiduPhone(node.cloudDeviceStatus);
}

bool ZELDeviceModel::isCanReset(const QString &cid)
{
    return currentRecord(cid).deviceStatus != kGrantedByOther;
}

// --- app information -------------------------------------------------------------------

void ZELDeviceModel::setDeviceAppInfo(const std::list<device_app_info> &list)
{
    Lock appLock(m_mutexAppInfo);
    m_mapAppInfo.clear();
    for (const device_app_info &info : list)
        m_mapAppInfo[info.cid] = info;
    notify(&ZELDeviceModel::sigDeviceAppInfoChanged);
}

device_app_info ZELDeviceModel::getDeviceAppInfo(QString cid)
{
    Lock appLock(m_mutexAppInfo);
    const auto it = m_mapAppInfo.find(cid);
    return it == m_mapAppInfo.end() ? device_app_info() : it->second;
}

// --- reset ---------------------------------------------------------------------------------

void ZELDeviceModel::clear()
{
    {
        Lock appLock(m_mutexAppInfo);
        m_mapAppInfo.clear();
    }
    {
        Lock screenLock(m_mutexScreenShort);
        m_mapScreenShort.clear();
    }
    {
        Lock selectLock(m_mutexSelect);
        clearSelectionLocked();
    }
    m_bAutoRefresh = false;
    m_bSyncOperate = false;
    {
        Lock operateLock(m_mutexOperate);
        m_mapOperate.clear();
    }
    Lock controlLock(m_mutexControl);
    m_strSyncMain.clear();
    // The views that held these went away before the logout got here.
    std::vector<ZELPhoneControlBase *> controls;
    controls.reserve(m_mapControl.size());
    for (const auto &entry : m_mapControl)
        controls.push_back(entry.second);
    m_mapControl.clear();
    releaseControlObjects(std::move(controls));
}
