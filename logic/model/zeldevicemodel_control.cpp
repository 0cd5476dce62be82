// The device model's control objects: one per phone that is operated or open
// in a player, made for the phone's streaming SDK, and released so that no view
// is left holding a freed one. Also how the selection follows new phone lists.
#include "zeldevicemodel.h"

#include "zelauthorisation.h"
#include "zelclipboardrelay.h"
#include "zelcontrolcontract.h"
#include "zelfreeelsewhere.h"
#include "zelgroupdevicemodel.h"
#include "zellogging.h"
#include "zellogicthreadpool.h"
#include "zelorderedwalk.h"
#include "zelphonecontrolitem.h"
#include "zelphonecontrolitembaidu.h"
#include "zelusermodel.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using LogicStruct::device_node;

namespace {

// Items gathered by the thread they belong to, threads in the order first met.
template <typename T>
using ByThread = std::vector<std::pair<QThread *, std::vector<T>>>;

template <typename T>
std::vector<T> &groupOf(ByThread<T> &groups, QThread *thread)
{
    for (auto &entry : groups)
        if (entry.first == thread)
            return entry.second;
    groups.emplace_back(thread, std::vector<T>());
    return groups.back().second;
}

void deleteInOwnThreads(std::vector<ZELPhoneControlBase *> controls)
{
    if (controls.empty())
        return;
    // sigStopPlay reached the GUI thread's views either directly (emitted
    // there) or as an event queued before this one. Deleting in the object's
    // own thread lets a start it is running end first.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        for (ZELPhoneControlBase *control : controls)
            control->deleteLater();
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [controls = std::move(controls)] {
            // One event per thread rather than one deferred deletion each:
            // posting wakes the thread, and thousands of wakes cost more than
            // the deletions. The event's own object goes last, deferred.
            ByThread<ZELPhoneControlBase *> byThread;
            for (ZELPhoneControlBase *control : controls)
                groupOf(byThread, control->thread()).push_back(control);
            for (auto &entry : byThread) {
                ZELPhoneControlBase *first = entry.second.front();
                if (!entry.first || entry.second.size() == 1) {
                    for (ZELPhoneControlBase *control : entry.second)
                        control->deleteLater();
                    continue;
                }
                QMetaObject::invokeMethod(
                    first,
                    [group = std::move(entry.second)] {
                        for (size_t i = 1; i < group.size(); ++i)
                            delete group[i];
                        group.front()->deleteLater();
                    },
                    Qt::QueuedConnection);
            }
        },
        Qt::QueuedConnection);
}

// The control objects whose sigStopPlay one thread's pending emissions send.
// Each emission holds the batch; the last one to go (after every emission of
// the batch ran, nested ones included) hands them all over at once, so an
// operation on thousands of phones queues one release instead of one each.
// Only the thread that made the batch touches it.
class ReleaseBatch
{
public:
    ReleaseBatch() = default;
    ~ReleaseBatch() { deleteInOwnThreads(std::move(m_controls)); }
    Q_DISABLE_COPY(ReleaseBatch)

    void add(ZELPhoneControlBase *control) { m_controls.push_back(control); }
    void expect(size_t more)
    {
        if (m_controls.capacity() < m_controls.size() + more)
            m_controls.reserve(std::max(m_controls.size() + more, 2 * m_controls.capacity()));
    }

    // The batch this thread's emissions fill until they have all run.
    static std::shared_ptr<ReleaseBatch> current()
    {
        thread_local std::weak_ptr<ReleaseBatch> open;
        std::shared_ptr<ReleaseBatch> batch = open.lock();
        if (!batch) {
            batch = std::make_shared<ReleaseBatch>();
            open = batch;
        }
        return batch;
    }

private:
    std::vector<ZELPhoneControlBase *> m_controls;
};

// Exchanges two records member by member: std::swap moves each text three
// times through a temporary record, which costs more than the copy it follows.
void swapRecords(device_node &a, device_node &b) noexcept
{
    static_assert(sizeof(device_node) == 264, "swap the new member of device_node below");
    using std::swap;
    swap(a.can_renew, b.can_renew);
    swap(a.category, b.category);
    swap(a.cloudDeviceStatus, b.cloudDeviceStatus);
    swap(a.device_type, b.device_type);
    swap(a.gpStatus, b.gpStatus);
    swap(a.ram, b.ram);
    swap(a.rom, b.rom);
    swap(a.status, b.status);
    swap(a.dmsstatus, b.dmsstatus);
    swap(a.fileUploadMapperId, b.fileUploadMapperId);
    swap(a.id, b.id);
    swap(a.interfaceId, b.interfaceId);
    swap(a.remain_time, b.remain_time);
    swap(a.service_end_time, b.service_end_time);
    swap(a.service_start_time, b.service_start_time);
    swap(a.user_id, b.user_id);
    swap(a.userDeviceGroupId, b.userDeviceGroupId);
    swap(a.deviceStatus, b.deviceStatus);
    a.belongMachineRoom.swap(b.belongMachineRoom);
    a.cid.swap(b.cid);
    a.countDown.swap(b.countDown);
    a.dmsmattersNeedAttention.swap(b.dmsmattersNeedAttention);
    a.dmstitle.swap(b.dmstitle);
    a.feeName.swap(b.feeName);
    a.feeNameSmallUrl.swap(b.feeNameSmallUrl);
    a.grantAccount.swap(b.grantAccount);
    a.groupCode.swap(b.groupCode);
    a.logisticsStatus.swap(b.logisticsStatus);
    a.phoneStatus.swap(b.phoneStatus);
    a.providerMachineCode.swap(b.providerMachineCode);
    a.romType.swap(b.romType);
    a.romVersionCode.swap(b.romVersionCode);
    a.romVersionName.swap(b.romVersionName);
    a.screen_image_uri.swap(b.screen_image_uri);
    a.serviceId.swap(b.serviceId);
    a.specName.swap(b.specName);
    a.title.swap(b.title);
}

// Puts a copy of `now` in place of `stored` and keeps the old record in
// `retired`, to be freed elsewhere.
void replaceRetiring(device_node &stored, const device_node &now, std::vector<device_node> &retired)
{
    retired.emplace_back(now);
    swapRecords(stored, retired.back());
}

} // namespace

ZELPhoneControlBase *ZELDeviceModel::getControl(const QString &cid)
{
    if (cid.isEmpty()) {
        qCWarning(lcDeviceModel) << "cid is empty";
        return nullptr;
    }
    {
        Lock controlLock(m_mutexControl);
        if (ZELPhoneControlBase *control = controlOf(cid))
            return control;
    }
    const device_node node = ZELGroupDeviceModel::instance()->getDeviceInfoById(cid);
    if (node.cid.isEmpty())
        return nullptr; // not a phone of this account
    return addControl(node);
}

void ZELDeviceModel::setControlFactory(ControlFactory factory, const void *owner)
{
    Lock controlLock(m_mutexControl);
    m_controlFactory = std::move(factory);
    m_controlFactoryOwner = m_controlFactory ? owner : nullptr;
}

void ZELDeviceModel::dropControlFactory(const void *owner)
{
    Lock controlLock(m_mutexControl);
    if (!owner || owner != m_controlFactoryOwner)
        return;
    m_controlFactory = nullptr;
    m_controlFactoryOwner = nullptr;
}

ZELPhoneControlBase *ZELDeviceModel::controlOf(const QString &cid)
{
    const auto it = m_mapControl.find(cid);
    if (it != m_mapControl.end())
        return it->second;
    return m_controlsToMake > 0 ? makePendingLocked(cid) : nullptr;
}

ZELPhoneControlBase *ZELDeviceModel::madeControlOf(const QString &cid) const
{
    const auto it = m_mapControl.find(cid);
    return it == m_mapControl.end() ? nullptr : it->second;
}

bool ZELDeviceModel::controlPendingLocked(const QString &cid) const
{
    return m_controlsToMake > 0 && m_mapOperate.count(cid) && !m_mapControl.count(cid);
}

ZELPhoneControlBase *ZELDeviceModel::makePendingLocked(const QString &cid)
{
    const auto operated = m_mapOperate.find(cid);
    if (operated == m_mapOperate.end())
        return nullptr;
    ZELPhoneControlBase *control = createControlObject(operated->second);
    if (control)
        storeMadeLocked(m_mapControl.lower_bound(cid), cid, control);
    return control;
}

ZELDeviceModel::ControlMap::iterator ZELDeviceModel::storeMadeLocked(ControlMap::iterator hint, const QString &cid,
                                                                     ZELPhoneControlBase *control, bool askStream)
{
    const auto stored = m_mapControl.emplace_hint(hint, cid, control);
    // Its thread decides what it streams, as for any operated phone.
    if (askStream && m_bAutoRefresh)
        requestStream(control);
    return stored;
}

void ZELDeviceModel::makeAllPendingLocked(bool askStreams)
{
    if (m_controlsToMake == 0)
        return;
    // Both maps are ordered by phone id: one walk finds the operated phones
    // without a control object.
    auto control = m_mapControl.begin();
    for (const auto &entry : m_mapOperate) {
        control = ZELOrderedWalk::lowerBound(m_mapControl, control, entry.first);
        if (control != m_mapControl.end() && ZELOrderedWalk::sameCid(control->first, entry.first)) {
            ++control;
            continue;
        }
        if (ZELPhoneControlBase *made = createControlObject(entry.second))
            control = std::next(storeMadeLocked(control, entry.first, made, askStreams));
    }
}

namespace {

// The control objects one thread's operation queued, by control thread, until
// the operation has released the model's locks.
struct ControlsToMake
{
    ByThread<QString> byThread;
    QThread *runThread = nullptr; // the thread the current run of phones goes to
    int runLeft = 0;
};

// Reached once per phone an operation stores: in the program's own library,
// loaded with it, so without the general lookup of a thread's variable.
#if defined(__GNUC__) && !defined(Q_OS_WIN)
__attribute__((tls_model("initial-exec")))
#endif
thread_local ControlsToMake tControlsToMake;

} // namespace

void ZELDeviceModel::queueControlLocked(const QString &cid)
{
    // The control threads take an operation's phones in turn by runs rather
    // than one by one: the objects of neighbouring phones are then made
    // together, and the walks over the map find them side by side.
    constexpr int kRun = 64;
    if (tControlsToMake.runLeft <= 0 || tControlsToMake.byThread.empty()) {
        tControlsToMake.runThread = ZELLogicThreadPool::instance()->getControlItemThread();
        tControlsToMake.runLeft = kRun;
    }
    --tControlsToMake.runLeft;
    QThread *thread = tControlsToMake.runThread;
    if (!thread) {
        // No control threads: made here, as it would be on demand.
        makePendingLocked(cid);
        return;
    }
    if (tControlsToMake.byThread.empty())
        ZELModelLock::notify([this] { postControlsToMake(); });
    groupOf(tControlsToMake.byThread, thread).push_back(cid);
    ++m_controlsToMake;
}

void ZELDeviceModel::postControlsToMake()
{
    ByThread<QString> byThread;
    byThread.swap(tControlsToMake.byThread);
    for (auto &entry : byThread) {
        QThread *thread = entry.first;
        QObject *context = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutexStreamRequests);
            StreamBatch *batch = nullptr;
            context = streamBatchLocked(thread, batch);
            if (batch->makes.empty())
                batch->makes.swap(entry.second);
            else
                batch->makes.insert(batch->makes.end(), entry.second.begin(), entry.second.end());
        }
        if (context)
            QMetaObject::invokeMethod(context, [this, thread] { runStreamRequests(thread); }, Qt::QueuedConnection);
    }
}

void ZELDeviceModel::makePendingInThread(const std::vector<QString> &cids)
{
    // A few at a time under the locks, so the GUI thread never waits long
    // for them.
    constexpr size_t kPerLock = 64;
    std::vector<std::pair<const QString *, ZELPhoneControlBase *>> made;
    made.reserve(kPerLock);
    for (size_t done = 0; done < cids.size();) {
        Lock operateLock(m_mutexOperate);
        Lock controlLock(m_mutexControl);
        // The phones come mostly in ascending id: each search starts after
        // the entry found last.
        auto operated = m_mapOperate.begin();
        auto at = m_mapControl.begin();
        made.clear();
        for (const size_t end = std::min(cids.size(), done + kPerLock); done < end; ++done) {
            --m_controlsToMake;
            const QString &cid = cids[done];
            const auto op = ZELOrderedWalk::lowerBound(m_mapOperate, operated, cid);
            if (op == m_mapOperate.end() || !ZELOrderedWalk::sameCid(op->first, cid)) {
                operated = op;
                continue; // no longer operated
            }
            operated = std::next(op);
            const auto found = ZELOrderedWalk::lowerBound(m_mapControl, at, cid);
            at = found;
            if (found != m_mapControl.end() && ZELOrderedWalk::sameCid(found->first, cid)) {
                ++at;
                continue; // made on demand meanwhile
            }
            // Queued twice (two operations' lists in one batch, in any
            // order): made once. What this turn made is not in the map yet,
            // so it is looked through, all of it (at most kPerLock).
            if (std::any_of(made.begin(), made.end(),
                            [&cid](const auto &m) { return ZELOrderedWalk::sameCid(*m.first, cid); }))
                continue;
            if (ZELPhoneControlBase *control = createControlObject(op->second))
                made.emplace_back(&cid, control);
        }
        // The map's entries are made together, after the objects, so that
        // the walks over the map find them side by side in memory.
        at = m_mapControl.begin();
        for (const auto &entry : made) {
            const QString &cid = *entry.first;
            ZELPhoneControlBase *control = entry.second;
            const auto stored = ZELOrderedWalk::emplace(m_mapControl, at, cid, control);
            at = std::next(stored.first);
            if (!stored.second) {
                delete control; // not published, so nobody has seen it
                continue;
            }
            if (control->thread() != QThread::currentThread()) {
                // Placed elsewhere (made by a factory of its own): that thread starts it.
                if (m_bAutoRefresh)
                    requestStream(control);
            } else if (wantsSyncStream(cid)) {
                control->startSyncInThread();
            } else if (wantsThumbnail(cid)) {
                control->startAutoRefreshInThread();
            }
        }
    }
}

ZELPhoneControlBase *ZELDeviceModel::addControl(const device_node &node)
{
    if (node.cid.isEmpty()) {
        qCWarning(lcDeviceModel) << "cid is empty";
        return nullptr;
    }
    Lock operateLock(m_mutexOperate); // consulted for the stream, and it comes before the control lock
    Lock controlLock(m_mutexControl);
    // One search serves both the lookup and the insertion.
    auto at = m_mapControl.lower_bound(node.cid);
    ZELPhoneControlBase *control = nullptr;
    if (at != m_mapControl.end() && at->first == node.cid) {
        control = at->second;
    } else {
        control = createControlObject(node);
        if (!control)
            return nullptr;
        m_mapControl.emplace_hint(at, node.cid, control);
    }
    if (m_bAutoRefresh && m_mapOperate.count(node.cid))
        requestStream(control);
    return control;
}

void ZELDeviceModel::addOperatedControlLocked(const device_node &node, ControlMap::iterator &next)
{
    const auto at = ZELOrderedWalk::lowerBound(m_mapControl, next, node.cid);
    if (at == m_mapControl.end() || at->first != node.cid) {
        // Made in its control thread once the operation is over; it starts
        // its stream there.
        queueControlLocked(node.cid);
        next = at; // still past the phone, also if it was made here
        return;
    }
    next = std::next(at);
    if (m_bAutoRefresh)
        requestStream(at->second);
}

ZELPhoneControlBase *ZELDeviceModel::createControlObject(const device_node &node)
{
    ZELPhoneControlBase *control = nullptr;
    if (m_controlFactory) {
        control = m_controlFactory(node);
    } else if (ZELControl::isBaiduPhone(node.cloudDeviceStatus)) {
        auto *baidu = new ZELPhoneControlItemBaiDu(nullptr, node.id, node.device_type, node.cid,
                                                   ZELUserModel::Instance()->getAccount());
        LogicStruct::baiduyun_play_login_info session;
        if (getBaiduyunSession(node.cid, session))
            baidu->setPlayLoginInfo(session.userId, session.padCode, session.sessionId, session.controlIp,
                                    session.controlPort);
        control = baidu;
    } else {
        control = new ZELPhoneControlItem(nullptr, node.id, node.device_type, node.cid,
                                          ZELUserModel::Instance()->getAccount());
    }
    if (!control)
        return nullptr;

    // What it reports reaches the model through one pointer rather than five
    // connections, which cost more to make than the object itself.
    control->setListener(this);
    control->setHortial(m_bHortial);
    control->setRatio(m_dRatio);
    return control;
}

// The control objects report on their SDK's or their own thread. Each report
// is passed on as an automatic connection would: on the receiver's thread,
// queued unless the report comes from there, so the views hear the model's
// signals queued and in the order the control objects emitted theirs.

void ZELDeviceModel::controlConnectionChanged(ZELPhoneControlBase *)
{
    QMetaObject::invokeMethod(
        this, [this] { notify(&ZELDeviceModel::sigConnectedChanged); }, Qt::AutoConnection);
}

void ZELDeviceModel::controlInputMethodChanged(ZELPhoneControlBase *control, bool open)
{
    const QString cid = control->cid();
    QMetaObject::invokeMethod(
        this, [this, cid, open] { notify(open ? &ZELDeviceModel::sigStartIM : &ZELDeviceModel::sigStopIM, cid); },
        Qt::AutoConnection);
}

void ZELDeviceModel::controlCopiedText(ZELPhoneControlBase *, const QString &text)
{
    // The relay reads the desktop clipboard, so it runs on the GUI thread.
    ZELClipboardRelay *relay = m_clipboardRelay;
    QMetaObject::invokeMethod(relay, [relay, text] { relay->relay(text); }, Qt::AutoConnection);
}

void ZELDeviceModel::deleteControl(const QString &cid)
{
    Lock selectLock(m_mutexSelect);
    // Unticking the card of a phone open in a player does not close the player.
    if (isDevicePlaying(cid) && m_selectByCid.contains(cid))
        return;
    ZELPhoneControlBase *control = nullptr;
    {
        Lock controlLock(m_mutexControl);
        const auto it = m_mapControl.find(cid);
        if (it != m_mapControl.end()) {
            control = it->second;
            m_mapControl.erase(it); // a new one may be made for the phone at once
        }
    }
    // Whoever holds the pointer drops it on sigStopPlay; the object is freed
    // only after that. The control objects one operation lets go of are freed
    // together, once the last of its sigStopPlay went out.
    if (!control) {
        notify(&ZELDeviceModel::sigStopPlay, cid);
        return;
    }
    ZELModelLock::notify([this, cid, control, batch = ReleaseBatch::current()] {
        emit sigStopPlay(cid);
        // The stream ends now: at exit the shut-down runs after the GUI
        // thread's event loop, and a deletion still queued there would never
        // come. A view that still holds the object until sigStopPlay reaches
        // it finds it stopped.
        control->stop();
        batch->add(control);
    });
}

void ZELDeviceModel::deleteControls(const std::vector<QString> &cids)
{
    if (cids.empty())
        return;
    std::vector<std::pair<QString, ZELPhoneControlBase *>> released;
    released.reserve(cids.size());
    {
        Lock selectLock(m_mutexSelect);
        Lock controlLock(m_mutexControl);
        Lock playingLock(m_mutexPlaying);
        auto next = m_mapControl.begin();
        for (const QString &cid : cids) {
            // As deleteControl: a player of a selected phone stays open.
            if (!m_listPlaying.isEmpty() && m_listPlaying.contains(cid) && m_selectByCid.contains(cid))
                continue;
            ZELPhoneControlBase *control = nullptr;
            const auto it = ZELOrderedWalk::find(m_mapControl, next, cid);
            if (it != m_mapControl.end()) {
                control = it->second;
                next = m_mapControl.erase(it);
            }
            released.emplace_back(cid, control);
        }
    }
    if (released.empty())
        return;
    // One pending emission for all of them, in the same order deleteControl's would run.
    ZELModelLock::notify([this, released = std::move(released), batch = ReleaseBatch::current()] {
        batch->expect(released.size());
        for (const auto &phone : released) {
            emit sigStopPlay(phone.first);
            if (phone.second) {
                phone.second->stop();
                batch->add(phone.second);
            }
        }
    });
}

void ZELDeviceModel::releaseControlObjects(std::vector<ZELPhoneControlBase *> controls)
{
    for (ZELPhoneControlBase *control : controls)
        control->stop();
    deleteInOwnThreads(std::move(controls));
}

void ZELDeviceModel::destoryDevice(const QString &cid)
{
    Lock selectLock(m_mutexSelect);
    {
        Lock operateLock(m_mutexOperate);
        Lock controlLock(m_mutexControl);
        m_mapOperate.erase(cid);
    }
    deleteControl(cid);
}

void ZELDeviceModel::refreshDevice()
{
    ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
    Lock selectLock(m_mutexSelect);
    Lock operateLock(m_mutexOperate);
    Lock controlLock(m_mutexControl);
    QStringList gone;      // in the order they are noticed
    QSet<QString> goneSet;
    // The records replaced hold the last references to the old lists' texts;
    // they are freed off this thread.
    std::vector<device_node> retired;
    retired.reserve(m_listSelect.size() + m_mapOperate.size());
    {
        const auto devicesLock = groups->lockDevices();
        // A phone that is gone, or that this account has since authorised to
        // another account, leaves the selection and the operated set.
        // The selection mostly lists phones in the phone map's order, so each
        // lookup first tries the place after the phone found last.
        const ZELAuthorisation authorisation(groups->allDeviceLocked());
        size_t next = 0;
        const auto current = [groups, &authorisation, &next](const QString &cid) -> const device_node * {
            const device_node *found = groups->findDeviceLocked(cid, next);
            return found && !authorisation.toOther(*found) ? found : nullptr;
        };
        const auto noteGone = [&](const QString &cid) {
            if (!goneSet.contains(cid)) {
                gone << cid;
                goneSet.insert(cid);
            }
        };
        for (auto it = m_listSelect.begin(); it != m_listSelect.end();) {
            const device_node *now = current(it->cid);
            if (!now) {
                noteGone(it->cid);
                eraseSelectionLocked(it++);
                continue;
            }
            if (now->id != it->id) {
                uncountSelectedIdLocked(it->id);
                countSelectedIdLocked(now->id);
            }
            // Copied in place of the old record, which is kept for freeing
            // (cheaper than assigning over it text by text).
            replaceRetiring(*it, *now, retired);
            ++it;
        }
        // The operated phones follow in one walk of their own, those ticked
        // without a selection entry (under maintenance) included.
        for (auto &entry : m_mapOperate) {
            if (const device_node *now = current(entry.first))
                replaceRetiring(entry.second, *now, retired);
            else
                noteGone(entry.first);
        }
        // A player of a phone that no longer exists streams nothing. The
        // operated phones were looked at above.
        auto operated = m_mapOperate.begin();
        for (const auto &entry : m_mapControl) {
            const auto op = ZELOrderedWalk::lowerBound(m_mapOperate, operated, entry.first);
            const bool seen = op != m_mapOperate.end() && ZELOrderedWalk::sameCid(op->first, entry.first);
            operated = seen ? std::next(op) : op;
            if (!seen && !groups->findDeviceLocked(entry.first))
                noteGone(entry.first);
        }
    }
    for (const QString &cid : qAsConst(gone)) {
        const bool operated = m_mapOperate.erase(cid) > 0;
        if (operated || m_mapControl.count(cid))
            deleteControl(cid);
    }
    zelFreeElsewhere(groups, std::move(retired));
    notify(&ZELDeviceModel::sigRefreshSelectState);
    notify(&ZELDeviceModel::sigOperateChanged);
}

void ZELDeviceModel::updateDeviceName(qint64 id, const QString &name)
{
    // The control threads read operated records under the control lock alone.
    Lock selectLock(m_mutexSelect);
    Lock operateLock(m_mutexOperate);
    Lock controlLock(m_mutexControl);
    if (m_selectIdCount.contains(id)) {
        for (device_node &node : m_listSelect)
            if (node.id == id)
                node.title = name;
    }
    for (auto &entry : m_mapOperate)
        if (entry.second.id == id)
            entry.second.title = name;
}
