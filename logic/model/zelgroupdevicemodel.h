// The account's groups and the phones listed in each group, as the last group
// list and group devices replies gave them. Adds the two fixed groups every
// account shows, keeps the groups in display order, counts each group's phones
// and tells the device model when the phones change. Written from the
// API-caller thread, read from any thread.
#pragma once

#include "logicstruct.h"
#include "zellogic_global.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <list>
#include <map>
#include <mutex>
#include <vector>

class ZELLOGIC_EXPORT ZELGroupDeviceModel : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELGroupDeviceModel)

public:
    // The phones that this account authorised to other accounts.
    static constexpr qint64 kGrantedOutGroupId = -3;
    // The phones that other accounts authorised to this account.
    static constexpr qint64 kGrantedInGroupId = -2;
    // The default group, shown first.
    static constexpr qint64 kDefaultGroupId = 1;

    using DeviceMap = std::map<qint64, std::list<LogicStruct::device_node>>;

    // Created on first use, in the group-device thread; never destroyed.
    static ZELGroupDeviceModel *instance();

    std::list<LogicStruct::device_group> getGroupList() const;
    // The phones of one group in the server's order; empty for a group without phones.
    std::list<LogicStruct::device_node> getGroupDeivce(qint64 groupId) const;
    DeviceMap getAllDevice() const;
    // The first stored record of the phone, fixed groups first; a default
    // record (empty cid, integers -1) when no group holds it.
    LogicStruct::device_node getDeviceInfoById(const QString &cid) const;

    // For readers of many phones at once (the device model): hold this lock
    // while using the *Locked accessors instead of copying phone by phone. It
    // comes after every lock of the device model; do not change this model
    // while holding it.
    std::unique_lock<std::recursive_mutex> lockDevices() const;
    const DeviceMap &allDeviceLocked() const { return m_mapDevice; }
    // The record getDeviceInfoById copies, or null.
    const LogicStruct::device_node *findDeviceLocked(const QString &cid) const
    {
        const int place = m_cidIndex.value(cid);
        return place ? m_records[size_t(place - 1)] : nullptr;
    }
    // The same record, for walks that mostly meet phones in map order: a
    // phone found at place `next` (counted from 0 in map order) is taken
    // without hashing its cid, which only holds while no cid is listed
    // twice. `next` is left at the place after the record found.
    const LogicStruct::device_node *findDeviceLocked(const QString &cid, size_t &next) const
    {
        if (m_cidsUnique && next < m_records.size() && m_records[next]->cid == cid)
            return m_records[next++];
        const int place = m_cidIndex.value(cid);
        if (!place)
            return nullptr;
        next = size_t(place);
        return m_records[size_t(place - 1)];
    }

    // Replaces the groups, adds the fixed groups, sorts them for display and
    // counts the phones already held for the fixed groups; the server's
    // groups keep the server's count.
    void updateGroup(const std::list<LogicStruct::device_group> &groups);
    // Replaces every group's phones, recounts the groups and brings the
    // device model's copies up to date.
    void updateDevices(DeviceMap devices);
    // Every record of the phone with this server id takes the new name, and
    // so do the device model's copies; sigDeviceInfoChanged carries the
    // phone's first record.
    void updateDeviceName(qint64 id, QString name);
    // Forgets groups and phones (at logout); emits nothing.
    void clear();

signals:
    void sigGroupChanged();
    void sigDeviceChanged(qlonglong groupId);
    void sigDeviceInfoChanged(LogicStruct::device_node node);
    // Emitted by the API callers after a change on the server that the lists must follow.
    void sigNeedRefreshRequest();

private:
    ZELGroupDeviceModel();

    // Points m_records at the new map's records and, unless every record
    // sits where a record of the same cid sat in the old map, rebuilds the
    // cid index (handing the old one back in oldIndex).
    void reindexLocked(const DeviceMap &old, QHash<QString, int> &oldIndex);
    // Each group held in the phone map (only the fixed ones, if asked) counts
    // its phones; the groups lock is held.
    void recountGroupsLocked(bool fixedGroupsOnly);

    // Lock order: groups, then (the device model's locks, then) devices.
    // Signals are emitted once the thread holds no model lock.
    mutable std::recursive_mutex m_mutexGroup;
    mutable std::recursive_mutex m_mutexDevice;
    std::list<LogicStruct::device_group> m_listGroup;
    DeviceMap m_mapDevice;
    // Every record of m_mapDevice in map order, and cid -> 1 + the place in
    // m_records of the record getDeviceInfoById gives. The index holds only
    // places, so a new map that lists the same cids in the same places keeps
    // it as it is.
    std::vector<const LogicStruct::device_node *> m_records;
    QHash<QString, int> m_cidIndex;
    // No cid of m_records is listed twice.
    bool m_cidsUnique = true;
};
