#include "zelgroupdevicemodel.h"

#include "zeldevicemodel.h"
#include "zellogicthreadpool.h"
#include "zelfreeelsewhere.h"
#include "zelmodellock.h"

#include <QThread>

using LogicStruct::device_group;
using LogicStruct::device_node;
// Like the device model's locks, these hold back every model signal until the
// thread released its last model lock, so no view's handler runs under them.
using Lock = ZELModelLock;

ZELGroupDeviceModel *ZELGroupDeviceModel::instance()
{
    static ZELGroupDeviceModel *const model = [] {
        auto *m = new ZELGroupDeviceModel;
        m->moveToThread(ZELLogicThreadPool::instance()->getGroupDeviceThread());
        return m;
    }();
    return model;
}

ZELGroupDeviceModel::ZELGroupDeviceModel() = default;

std::list<device_group> ZELGroupDeviceModel::getGroupList() const
{
    Lock lock(m_mutexGroup);
    return m_listGroup;
}

std::list<device_node> ZELGroupDeviceModel::getGroupDeivce(qint64 groupId) const
{
    Lock lock(m_mutexDevice);
    const auto it = m_mapDevice.find(groupId);
    return it == m_mapDevice.end() ? std::list<device_node>() : it->second;
}

ZELGroupDeviceModel::DeviceMap ZELGroupDeviceModel::getAllDevice() const
{
    Lock lock(m_mutexDevice);
    return m_mapDevice;
}

device_node ZELGroupDeviceModel::getDeviceInfoById(const QString &cid) const
{
    Lock lock(m_mutexDevice);
    const device_node *found = findDeviceLocked(cid);
    return found ? *found : device_node();
}

std::unique_lock<std::recursive_mutex> ZELGroupDeviceModel::lockDevices() const
{
    return std::unique_lock<std::recursive_mutex>(m_mutexDevice);
}

void ZELGroupDeviceModel::updateGroup(const std::list<device_group> &groups)
{
    Lock lock(m_mutexGroup);
    m_listGroup = groups;

    device_group grantedOut;
    grantedOut.id = kGrantedOutGroupId;
    grantedOut.sorting = -1;
    grantedOut.name = tr("已授权设备");
    m_listGroup.push_back(grantedOut);

    device_group grantedIn;
    grantedIn.id = kGrantedInGroupId;
    grantedIn.sorting = -2;
    grantedIn.name = tr("被授权设备");
    m_listGroup.push_back(grantedIn);

    m_listGroup.sort(); // stable: groups of equal sorting keep their order
    // The server counts its own groups; the fixed groups are ours to count,
    // from the phones already held, until the phones of the new list arrive.
    recountGroupsLocked(true);
    ZELModelLock::notify([this] { emit sigGroupChanged(); });
}

void ZELGroupDeviceModel::updateDevices(DeviceMap devices)
{
    QHash<QString, int> oldIndex;
    {
        Lock lock(m_mutexDevice);
        m_mapDevice.swap(devices);
        reindexLocked(devices, oldIndex);
    }
    Lock groupLock(m_mutexGroup);
    recountGroupsLocked(false);
    ZELDeviceModel::instance()->refreshDevice();
    // The old phones and their index are freed off this thread, and only once
    // this thread is done with the new ones: freeing them meanwhile would
    // contend with it for the allocator and the old texts' reference counts.
    zelFreeElsewhere(this, std::make_pair(std::move(devices), std::move(oldIndex)));
    ZELModelLock::notify([this] { emit sigGroupChanged(); });
}

void ZELGroupDeviceModel::updateDeviceName(qint64 id, QString name)
{
    // Every stored record of the phone takes the name: the cards, and the
    // players and sync tiles opened from them, are made from the device
    // model's copies, and a phone listed in two groups is found in either.
    // The groups lock keeps a refresh from coming between these records and
    // those copies.
    Lock groupLock(m_mutexGroup);
    device_node first;
    bool found = false;
    {
        Lock lock(m_mutexDevice);
        for (auto &entry : m_mapDevice) {
            for (device_node &node : entry.second) {
                if (node.id != id)
                    continue;
                node.title = name;
                if (!found)
                    first = node;
                found = true;
            }
        }
    }
    if (!found)
        return;
    ZELDeviceModel::instance()->updateDeviceName(id, name);
    ZELModelLock::notify([this, first] { emit sigDeviceInfoChanged(first); });
}

void ZELGroupDeviceModel::clear()
{
    {
        Lock lock(m_mutexGroup);
        m_listGroup.clear();
    }
    Lock lock(m_mutexDevice);
    m_mapDevice.clear();
    m_records.clear();
    m_cidIndex.clear();
    m_cidsUnique = true;
}

void ZELGroupDeviceModel::recountGroupsLocked(bool fixedGroupsOnly)
{
    Lock lock(m_mutexDevice);
    for (device_group &group : m_listGroup) {
        if (fixedGroupsOnly && group.id != kGrantedOutGroupId && group.id != kGrantedInGroupId)
            continue;
        const auto it = m_mapDevice.find(group.id);
        if (it != m_mapDevice.end())
            group.num = qint32(it->second.size());
    }
}

void ZELGroupDeviceModel::reindexLocked(const DeviceMap &old, QHash<QString, int> &oldIndex)
{
    // A refresh mostly lists the very phones of the last one in the same
    // places: then only the records' addresses change, and comparing the
    // cids in one walk of both maps is far cheaper than hashing every cid.
    m_records.clear();
    bool samePlaces = m_mapDevice.size() == old.size();
    auto oldGroup = old.begin();
    for (const auto &entry : m_mapDevice) {
        const std::list<device_node> *oldList = nullptr;
        if (samePlaces) {
            samePlaces = oldGroup->first == entry.first && oldGroup->second.size() == entry.second.size();
            oldList = &oldGroup->second;
            ++oldGroup;
        }
        auto oldNode = samePlaces ? oldList->begin() : std::list<device_node>::const_iterator();
        for (const device_node &node : entry.second) {
            m_records.push_back(&node);
            if (samePlaces) {
                samePlaces = oldNode->cid == node.cid;
                ++oldNode;
            }
        }
    }
    if (samePlaces)
        return;

    m_cidIndex.swap(oldIndex);
    m_cidIndex.reserve(int(m_records.size()));
    for (size_t place = 0; place < m_records.size(); ++place) {
        int &first = m_cidIndex[m_records[place]->cid];
        if (!first)
            first = int(place + 1);
    }
    m_cidsUnique = size_t(m_cidIndex.size()) == m_records.size();
}
