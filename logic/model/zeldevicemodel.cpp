#include "zeldevicemodel.h"

#include "zelcontrolcontract.h"

#include "downloadimageworker.h"
#include "zelauthorisation.h"
#include "zelclipboardrelay.h"
#include "zelgroupdevicemodel.h"
#include "zelfreeelsewhere.h"
#include "zellogicthreadpool.h"
#include "zelorderedwalk.h"
#include "zelphonecontrolbase.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <algorithm>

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

// Copies of one record share their texts. Equal texts held apart are not the
// same here: storing then makes the copy share the group-device model's text.
// Only the two pointers are compared, so the texts' own memory is not read.
bool sameText(const QString &a, const QString &b)
{
    return a.isSharedWith(b);
}

// Whether storing b over a would change nothing, not even what is shared; much
// cheaper than the copy.
bool sameRecord(const device_node &a, const device_node &b)
{
    static_assert(sizeof(device_node) == 264, "compare the new member of device_node below");
    return sameText(a.cid, b.cid) && a.id == b.id && a.can_renew == b.can_renew && a.category == b.category &&
           a.cloudDeviceStatus == b.cloudDeviceStatus && a.device_type == b.device_type &&
           a.gpStatus == b.gpStatus && a.ram == b.ram && a.rom == b.rom && a.status == b.status &&
           a.dmsstatus == b.dmsstatus && a.fileUploadMapperId == b.fileUploadMapperId &&
           a.interfaceId == b.interfaceId && a.remain_time == b.remain_time &&
           a.service_end_time == b.service_end_time && a.service_start_time == b.service_start_time &&
           a.user_id == b.user_id && a.userDeviceGroupId == b.userDeviceGroupId &&
           a.deviceStatus == b.deviceStatus && sameText(a.belongMachineRoom, b.belongMachineRoom) &&
           sameText(a.countDown, b.countDown) && sameText(a.dmsmattersNeedAttention, b.dmsmattersNeedAttention) &&
           sameText(a.dmstitle, b.dmstitle) && sameText(a.feeName, b.feeName) &&
           sameText(a.feeNameSmallUrl, b.feeNameSmallUrl) && sameText(a.grantAccount, b.grantAccount) &&
           sameText(a.groupCode, b.groupCode) && sameText(a.logisticsStatus, b.logisticsStatus) &&
           sameText(a.phoneStatus, b.phoneStatus) && sameText(a.providerMachineCode, b.providerMachineCode) &&
           sameText(a.romType, b.romType) && sameText(a.romVersionCode, b.romVersionCode) &&
           sameText(a.romVersionName, b.romVersionName) && sameText(a.screen_image_uri, b.screen_image_uri) &&
           sameText(a.serviceId, b.serviceId) && sameText(a.specName, b.specName) && sameText(a.title, b.title);
}

// The phones selectAll enters, in order, before the check for a phone entered
// twice; stops at the first for which visit gives false (and gives false).
template <typename Visit>
bool visitSelectable(const ZELGroupDeviceModel::DeviceMap &all, const Visit &visit)
{
    // A phone authorised to another account is left out also where its
    // ordinary group lists it.
    const ZELAuthorisation authorisation(all);
    for (const auto &group : all) {
        if (group.first == ZELGroupDeviceModel::kGrantedOutGroupId)
            continue;
        for (const device_node &node : group.second)
            if (!underMaintenance(node) && !node.cid.isEmpty() && !authorisation.toOther(node) && !visit(node))
                return false;
    }
    return true;
}

// A group may list one phone twice (shown as two rows): the group forms
// handle each phone once. True the first time the phone is met.
bool firstListing(QSet<QString> &seen, const QString &cid)
{
    const int before = seen.size();
    seen.insert(cid);
    return seen.size() != before;
}

// Records take milliseconds to free by the ten thousand: an idle logic thread does it.
template <typename T>
void freeRecordsElsewhere(T &&records)
{
    zelFreeElsewhere(ZELGroupDeviceModel::instance(), std::forward<T>(records));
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
    SelectionList::iterator &indexEntry = *m_selectByCid.insert(node.cid, m_listSelect.end()).first;
    m_listSelect.push_back(node);
    indexEntry = std::prev(m_listSelect.end());
    countSelectedIdLocked(node.id);
}

void ZELDeviceModel::eraseSelectionLocked(SelectionList::iterator it)
{
    m_selectByCid.remove(it->cid);
    uncountSelectedIdLocked(it->id);
    m_listSelect.erase(it);
}

void ZELDeviceModel::countSelectedIdLocked(qint64 id)
{
    ++m_selectIdCount.insert(id, IdCount{id, 0}).first->count;
}

void ZELDeviceModel::uncountSelectedIdLocked(qint64 id)
{
    IdCount *entry = m_selectIdCount.find(id);
    if (entry && --entry->count <= 0)
        m_selectIdCount.remove(id);
}

void ZELDeviceModel::clearSelectionLocked()
{
    struct Selection
    {
        SelectionList list;
        SelectionCidIndex byCid;
        SelectionIdIndex idCount;
    } old;
    old.list.swap(m_listSelect);
    old.byCid.swap(m_selectByCid);
    old.idCount.swap(m_selectIdCount);
    if (!old.list.empty())
        freeRecordsElsewhere(std::move(old));
}

bool ZELDeviceModel::keepSelectionLocked(const ZELGroupDeviceModel::DeviceMap &all)
{
    // With every id and cid entered once, the list is what a rebuild from
    // phones in this same order would make.
    if (m_selectIdCount.size() != int(m_listSelect.size()) || m_selectByCid.size() != int(m_listSelect.size()))
        return false;
    auto entry = m_listSelect.begin();
    const bool same = visitSelectable(all, [&](const device_node &node) {
        if (entry == m_listSelect.end() || entry->id != node.id || entry->cid != node.cid)
            return false;
        ++entry;
        return true;
    });
    if (!same || entry != m_listSelect.end())
        return false;
    // The same phones: bring what changed in their records up to date.
    entry = m_listSelect.begin();
    visitSelectable(all, [&](const device_node &node) {
        if (!sameRecord(*entry, node))
            *entry = node;
        ++entry;
        return true;
    });
    return true;
}

void ZELDeviceModel::selectDevice(const device_node &node)
{
    Lock selectLock(m_mutexSelect);
    selectDeviceLocked(node);
}

void ZELDeviceModel::selectDeviceLocked(const device_node &node)
{
    // One entry per phone: a phone listed in two groups is selected once.
    if (underMaintenance(node) || node.cid.isEmpty())
        return;
    // Each id is looked up once for both the check and the index entry.
    const auto idEntry = m_selectIdCount.insert(node.id, IdCount{node.id, 0});
    if (!idEntry.second)
        return; // an entry has this server id
    const auto indexEntry = m_selectByCid.insert(node.cid, m_listSelect.end());
    if (!indexEntry.second) {
        m_selectIdCount.remove(node.id);
        return; // selected already
    }
    m_listSelect.push_back(node);
    *indexEntry.first = std::prev(m_listSelect.end());
    idEntry.first->count = 1;
}

void ZELDeviceModel::unSelectDevice(const device_node &node)
{
    Lock selectLock(m_mutexSelect);
    const SelectionList::iterator *it = m_selectByCid.find(node.cid);
    if (!it)
        return;
    eraseSelectionLocked(*it);
    destoryDevice(node.cid);
}

void ZELDeviceModel::selectAll()
{
    ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
    {
        Lock selectLock(m_mutexSelect);
        {
            const auto devicesLock = groups->lockDevices();
            const ZELGroupDeviceModel::DeviceMap &all = groups->allDeviceLocked();
            // Ticking the box again, over the phones already selected, rebuilds nothing.
            if (!keepSelectionLocked(all)) {
                clearSelectionLocked();
                int phones = 0;
                for (const auto &group : all)
                    phones += int(group.second.size());
                m_selectByCid.reserve(phones);
                m_selectIdCount.reserve(phones);
                visitSelectable(all, [this](const device_node &node) {
                    selectDeviceLocked(node);
                    return true;
                });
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
        // operated either: batch reboot and reset would reach it unseen. Nor
        // may a phone authorised to another account, which no row can untick.
        if (underMaintenance(node) || ZELAuthorisation::current().toOther(node))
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
    if (const SelectionList::iterator *it = m_selectByCid.find(cid)) {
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
    std::list<device_node> nodes = ZELGroupDeviceModel::instance()->getGroupDeivce(groupId);
    {
        Lock selectLock(m_mutexSelect);
        const ZELAuthorisation authorisation = ZELAuthorisation::current();
        nodes.remove_if([&authorisation](const device_node &node) { return authorisation.toOther(node); });
        for (const device_node &node : nodes)
            selectDeviceLocked(node);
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
        QSet<QString> seen;
        for (const device_node &node : nodes) {
            if (!firstListing(seen, node.cid))
                continue;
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
        const ZELAuthorisation authorisation = ZELAuthorisation::current();
        QSet<QString> seen;
        for (const device_node &node : nodes) {
            if (!firstListing(seen, node.cid))
                continue; // flipped back otherwise
            if (m_selectByCid.contains(node.cid)) {
                unSelectDevice(node);
            } else if (isDeviceOperate(node.cid)) {
                // Ticked without a selection entry (gone under maintenance): reversing unticks it.
                destoryDevice(node.cid);
            } else if (!underMaintenance(node) && !authorisation.toOther(node)) {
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
    if (m_bAutoRefresh)
        return; // live thumbnails stand for screenshots: downLoadImage would start none
    Lock screenLock(m_mutexScreenShort);
    if (m_mapScreenShort.find(node.cid) == m_mapScreenShort.end())
        downLoadImage(node.id, node.cid, node.screen_image_uri);
}

template <typename Node>
void ZELDeviceModel::storeOperateLocked(Node &&node, bool download, StoreWalk &walk)
{
    // A new entry is made as a copy of the record (not made empty and then
    // assigned to, text by text).
    const QString cid = node.cid;
    const auto stored = ZELOrderedWalk::emplace(m_mapOperate, walk.operated, cid, std::forward<Node>(node));
    const auto it = stored.first;
    walk.operated = std::next(it);
    // Storing the record it already holds would only take and drop references.
    if (!stored.second && !sameRecord(it->second, node))
        it->second = std::forward<Node>(node);
    // The phone was stored just now, under the locks addControl would take.
    if (!it->second.cid.isEmpty())
        addOperatedControlLocked(it->second, walk.control);
    if (download)
        downloadIfUncached(it->second);
}

void ZELDeviceModel::storeOperateLocked(const device_node &node, bool download)
{
    Lock controlLock(m_mutexControl);
    StoreWalk walk{m_mapOperate.end(), m_mapControl.end()};
    storeOperateLocked(node, download, walk);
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
        Lock controlLock(m_mutexControl); // addControl's, taken once
        // The records are copied under one lock of the group-device model,
        // which may not be held while control objects are made. The operated
        // lock keeps a refresh of the phones from slipping in between.
        std::vector<device_node> nodes;
        nodes.reserve(size_t(cids.size()));
        {
            ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
            const auto devicesLock = groups->lockDevices();
            for (const QString &cid : cids) {
                const device_node *found = groups->findDeviceLocked(cid);
                if (found && !found->cid.isEmpty())
                    nodes.push_back(*found);
            }
        }
        StoreWalk walk = startWalk();
        for (device_node &node : nodes)
            storeOperateLocked(std::move(node), false, walk);
        freeRecordsElsewhere(std::move(nodes)); // what was not moved in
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
            Lock controlLock(m_mutexControl);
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
        Lock operateLock(m_mutexOperate);
        Lock controlLock(m_mutexControl);
        std::vector<OperateMap::node_type> removed;
        removed.reserve(std::min(size_t(cids.size()), m_mapOperate.size()));
        auto next = m_mapOperate.begin();
        for (const QString &cid : cids) {
            const auto it = ZELOrderedWalk::find(m_mapOperate, next, cid);
            if (it != m_mapOperate.end()) {
                next = std::next(it);
                removed.push_back(m_mapOperate.extract(it));
            }
        }
        deleteControls(std::vector<QString>(cids.cbegin(), cids.cend()));
        freeRecordsElsewhere(std::move(removed));
    }
    notify(&ZELDeviceModel::sigOperateChanged);
}

void ZELDeviceModel::addAllSelectedDeviceToOperate()
{
    {
        Lock selectLock(m_mutexSelect);
        Lock operateLock(m_mutexOperate);
        Lock controlLock(m_mutexControl); // addControl's, taken once
        StoreWalk walk = startWalk();
        for (const device_node &node : m_listSelect)
            storeOperateLocked(node, true, walk);
    }
    notify(&ZELDeviceModel::sigOperateChanged);
}

void ZELDeviceModel::deleteAllSelectDeviceToOperate()
{
    {
        Lock selectLock(m_mutexSelect);
        Lock operateLock(m_mutexOperate);
        Lock controlLock(m_mutexControl);
        std::vector<QString> cids;
        cids.reserve(m_mapOperate.size());
        for (const auto &entry : m_mapOperate)
            cids.push_back(entry.first);
        deleteControls(cids);
        OperateMap old;
        old.swap(m_mapOperate);
        freeRecordsElsewhere(std::move(old));
    }
    notify(&ZELDeviceModel::sigOperateChanged);
}

void ZELDeviceModel::updateOperateDeviceReverse()
{
    {
        Lock selectLock(m_mutexSelect);
        Lock operateLock(m_mutexOperate);
        Lock controlLock(m_mutexControl); // addControl's, taken once
        // Every phone operated now is released: a selected one flips off, and
        // one ticked without a selection entry (under maintenance) has nothing
        // to flip to. The selected phones that were not operated are stored.
        // The old set is freed elsewhere as a whole, nothing taken out of it.
        OperateMap old;
        old.swap(m_mapOperate);
        // Released together at the end: no phone is both released and stored.
        std::vector<QString> released;
        released.reserve(old.size());
        StoreWalk walk = startWalk();
        auto before = old.begin();
        for (const device_node &node : m_listSelect) {
            const auto was = ZELOrderedWalk::lowerBound(old, before, node.cid);
            if (was != old.end() && ZELOrderedWalk::sameCid(was->first, node.cid)) {
                released.push_back(node.cid);
                before = std::next(was);
                // Its control object leaves the map only at the end: step over it.
                const auto control = ZELOrderedWalk::find(m_mapControl, walk.control, node.cid);
                if (control != m_mapControl.end())
                    walk.control = std::next(control);
            } else {
                before = was;
                storeOperateLocked(node, false, walk);
            }
        }
        // Those without a selection entry, in the set's order.
        for (const auto &entry : old)
            if (!m_selectByCid.contains(entry.first))
                released.push_back(entry.first);
        deleteControls(released);
        freeRecordsElsewhere(std::move(old));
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
    if (m_mapOperate.empty())
        return true;
    // The stored copy may be that of the phone's ordinary group (ticked
    // through that group's box): the phone is judged by every listing.
    const ZELAuthorisation authorisation = ZELAuthorisation::current();
    for (const auto &entry : m_mapOperate)
        if (authorisation.byOther(entry.second))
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
    Lock operateLock(m_mutexOperate);
    Lock controlLock(m_mutexControl);
    m_mapOperate.clear();
    m_strSyncMain.clear();
    // The views that held these went away before the logout got here. Those
    // still to be made never are: their threads find the phones gone.
    std::vector<ZELPhoneControlBase *> controls;
    controls.reserve(m_mapControl.size());
    for (const auto &entry : m_mapControl)
        controls.push_back(entry.second);
    m_mapControl.clear();
    releaseControlObjects(std::move(controls));
}
