// The phones the user works with in the main window. Two nested sets: the
// selection (the phones ticked in the group list, one card each) and within it
// the operated set (the cards ticked), on which every batch operation,
// thumbnail and sync run acts. Beside them: one control object per operated or
// playing phone, the phones open in a player, the screenshot cache, the app
// information of every phone and the Baidu play sessions.
//
// The sources are split by concern: zeldevicemodel.cpp (object, selection,
// operated set, capability checks, app information), zeldevicemodel_control.cpp
// (making and releasing control objects, following the group-device model),
// zeldevicemodel_play.cpp (players, thumbnail streams, connection states,
// shut-down), zeldevicemodel_image.cpp (the image of a phone and the
// screenshot downloads), zeldevicemodel_input.cpp (input routing and view
// settings), zeldevicemodel_sync.cpp (sync mode) and zeldevicemodel_session.cpp
// (the Baidu play sessions).
//
// Threads: the program calls in from the GUI thread; the API-caller thread
// refreshes the phones; the device-model thread stores downloaded screenshots;
// the control threads make the control objects of newly operated phones and run
// the queued stream starts. No signal is emitted while a lock of the model is
// held (ZELModelLock), and a control object is freed only after the GUI thread
// has seen sigStopPlay for its phone.
#pragma once

#include "logicstruct.h"
#include "zelcontrollistener.h"
#include "zelflatindex.h"
#include "zellogic_global.h"
#include "zelmodellock.h"
#include "zelorderedwalk.h"

#include <QEvent>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class DownloadCanceller;
class QThread;
class ZELClipboardRelay;
class ZELPhoneControlBase;

class ZELLOGIC_EXPORT ZELDeviceModel : public QObject, private ZELControlListener
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELDeviceModel)

public:
    // Created on first use, in the device-model thread; never destroyed. The
    // logic threads must run before the first call.
    static ZELDeviceModel *instance();

    // --- selection -------------------------------------------------------------
    void selectAll();
    void cancelSelect();
    // The bool is not used (the group list row passes true).
    void selectDevice(qint64 groupId, QString cid, bool);
    void unSelectDevice(const QString &cid);
    void selectDeviceByGroup(qint64 groupId);
    void unSelectDeviceByGroup(qint64 groupId);
    void reverseSelectByGroup(qint64 groupId);
    bool isDeviceSelected(const QString &cid);
    std::list<LogicStruct::device_node> getSelectDeviceList();
    int getSelectDeviceNum();

    // --- operated set ------------------------------------------------------------
    void addOperateDevice(const QString &cid);
    void addOperateDevice(const QStringList &cids);
    void addOperateDevice(const LogicStruct::device_node &node);
    void addOperateDevice(std::list<LogicStruct::device_node> nodes);
    void deleteOperateDevice(const QString &cid);
    void deleteOperateDevice(const QStringList &cids);
    void addAllSelectedDeviceToOperate();
    void deleteAllSelectDeviceToOperate();
    void updateOperateDeviceReverse();
    // In ascending order of phone id.
    QStringList getOperateDeviceCids();
    QList<qint64> getOperateDeviceIds();
    QList<LogicStruct::device_node> getOperateDevices();
    int getOperateDeviceNum();
    bool isDeviceOperate(const QString &cid);
    bool hasDeviceToOperate();
    // False when an operated phone was authorised to this account by another one.
    bool bCanMoveToOther();

    // --- capability checks ---------------------------------------------------------
    bool isCanShake(const QString &cid);
    bool isCanReset(const QString &cid);

    // --- app information -----------------------------------------------------------
    void setDeviceAppInfo(const std::list<LogicStruct::device_app_info> &list);
    LogicStruct::device_app_info getDeviceAppInfo(QString cid);

    // --- control objects (zeldevicemodel_control.cpp) --------------------------------
    // The phone's control object, made on demand from its current record; null
    // for an empty id or a phone the group-device model does not hold. It stays
    // owned by the model: drop the pointer on sigStopPlay for the phone.
    ZELPhoneControlBase *getControl(const QString &cid);
    // Makes the control objects of the phones, for tests and benchmarks; an
    // empty factory restores the streaming SDK adapters. A factory may return null.
    // With an owner, dropControlFactory(owner) restores the adapters only while
    // that owner's factory is the one set: an owner replaced by a newer one can
    // go without taking the newer one's factory along.
    using ControlFactory = std::function<ZELPhoneControlBase *(const LogicStruct::device_node &)>;
    void setControlFactory(ControlFactory factory, const void *owner = nullptr);
    void dropControlFactory(const void *owner);

    // --- playing and thumbnails (zeldevicemodel_play.cpp) ------------------------------
    void startPlay(const QString &cid);
    void stopPlay(const QString &cid);
    bool isDevicePlaying(const QString &cid);
    bool hasOperateDevicePlaying();
    // Thumbnail streams of the operated phones that are not open in a player.
    void setAutoRefresh(bool on);
    bool isAutoRefresh() const { return m_bAutoRefresh; }
    // -1 without a control object (errCode untouched); else its connection
    // state, and errCode its last failure code.
    int getDeviceConnectStatus(QString cid, QString &errCode);
    // Operated phones with a control object: connected, failed, connecting.
    void getConnectDetail(int &connected, int &failed, int &connecting);
    // Restarts every operated phone whose stream failed or was dropped (the
    // device page's 重试).
    void reTryConnect();
    // First step of shut-down: no phone streams afterwards.
    void destory();

    // --- images (zeldevicemodel_image.cpp) -----------------------------------------------
    // With bOnlyFrame the live frame only (maybe null); otherwise the live frame,
    // else the cached screenshot, else the default phone picture.
    QImage getImage(QString cid, bool bOnlyFrame);
    // getImage(cid, false) of each phone, in the same order, with each of
    // the model's locks taken once for all of them: a view that shows
    // hundreds of phones reads them every second.
    QVector<QImage> getImages(const QStringList &cids);
    // How long one screenshot download may take; 30 s unless a test says otherwise.
    void setScreenshotDownloadTimeout(int msecs);
    // How long a cached picture stands against narrower live frames; 5 s
    // unless a test says otherwise.
    void setWiderPictureHold(int msecs);
    static constexpr int kWiderPictureHoldMs = 5000;

    // --- input (zeldevicemodel_input.cpp) --------------------------------------------------
    // The long forms reach the phone's control object, if it has one, and every
    // other operated phone's when bSync is set or sync operation is on and the
    // phone is operated. The short forms reach only the phone, making its
    // control object if needed.
    void mouseEvent(QEvent::Type type, const QPointF &pos, const QString &cid, bool bSync);
    void mouseEvent(QEvent::Type type, const QPointF &pos, QString cid);
    void onKeyEvent(int key, bool released, const QString &cid, bool bSync);
    void onKeyEvent(int key, bool released, QString cid);
    void inputString(const std::string &text, const QString &cid, bool bSync);
    void inputString(const std::string &text, QString cid);
    // The desktop clipboard's text. It goes to other phones only while sync
    // operation is on and the phone is operated: bSync does not widen the
    // repeat (a player asks for it on every Ctrl+V), so one player never
    // spreads the desktop clipboard to phones the user is not looking at,
    // other accounts' phones among them.
    void pasteText(const QString &cid, bool bSync);
    void pasteText(QString cid);
    void home(const QString &cid, bool bSync);
    void home(QString cid);
    void back(const QString &cid, bool bSync);
    void back(QString cid);
    void menu(const QString &cid, bool bSync);
    void menu(QString cid);
    void addVoice(const QString &cid, bool bSync);
    void reduceVoice(const QString &cid, bool bSync);
    // With an empty cid, the orientation of control objects made later; with a
    // phone id, that phone's control object now.
    void setHortial(bool landscape, QString cid);
    // The thumbnail scale of every stream (the device page's zoom, 0.3 to 1.0).
    void setShowRatio(double ratio);
    // -1 without a control object, else the control object's screenShort().
    int screenShort(const QString &cid);

    // --- group-device model changes ----------------------------------------------------
    // Brings the selection and the operated set in line with the group-device
    // model's new phones; runs on the API-caller thread.
    void refreshDevice();
    // The renamed phone's copies in the selection and the operated set take
    // the new name; called by the group-device model's rename. Emits nothing.
    void updateDeviceName(qint64 id, const QString &name);

    // --- sync ----------------------------------------------------------------------------
    void setSyncOperate(bool on);
    bool isSyncOperate() const { return m_bSyncOperate; }
    // The phones a shake of cid reaches: every operated phone while sync
    // operation is on and cid is operated, else cid alone.
    QStringList getSharkDevices(const QString &cid);
    // The main phone plays, every other operated phone runs a sync stream;
    // each follower's stream is asked for once.
    void startSync();
    // Restarts the sync stream of one follower, also a dropped one (a click on
    // its failed tile).
    void startSync(const QString &cid);
    void stopSync();
    // The saved main phone while it is operated, else the operated phone with
    // the smallest id (then saved); empty when no phone is operated.
    QString getMainSyncDeviceId();
    void changeDeviceToMain(QString newMain, QString oldMain);

    // --- Baidu play sessions (zeldevicemodel_session.cpp) --------------------------------------
    // Copies the phone's cached session into info; false (info untouched) when there is none.
    bool getBaiduyunSession(const QString &cid, LogicStruct::baiduyun_play_login_info &info);
    // Empties only the session id of the phone's cached session, if it has one.
    void clearBaiduyunSessionByCid(QString cid);
    // Keeps a session a Baidu control object fetched, for control objects made later.
    void setBaiduyunSessionByCid(QString cid, std::string controlIp, int controlPort, std::string sessionId,
                                 std::string padCode, int userId);

    // --- reset -----------------------------------------------------------------------------
    // Forgets selection, operated set, control objects, screenshots and app
    // information at logout; emits nothing.
    void clear();

signals:
    void sigDeviceAppInfoChanged();
    void sigOperateChanged();
    void sigStopPlay(QString cid);
    void sigStartPlay(QString cid);
    void sigConnectedChanged();
    void sigUpdateImg(QString cid);
    void sigSelectionChanged(qlonglong groupId, QString cid, bool bSelected);
    void sigRefreshSelectState();
    void sigGroupSelectChanged(qlonglong groupId);
    void sigStartIM(QString cid);
    void sigStopIM(QString cid);
    void sigCopyToClipBoard(QString text);

private slots:
    void sltAutoRefreshUpdateImage(QImage image, QString cid);

private:
    using Lock = ZELModelLock;
    using SelectionList = std::list<LogicStruct::device_node>;
    // The selection's indexes: its entries by phone id, and how many entries
    // each server id has.
    struct SelectionByCid
    {
        static uint hashOf(const QString &cid, uint seed) { return qHash(cid, seed); }
        static bool matches(SelectionList::iterator entry, const QString &cid)
        {
            return ZELOrderedWalk::sameCid(entry->cid, cid);
        }
    };
    struct IdCount
    {
        qint64 id;
        int count;
    };
    struct SelectionById
    {
        static uint hashOf(qint64 id, uint seed) { return qHash(id, seed); }
        static bool matches(const IdCount &entry, qint64 id) { return entry.id == id; }
    };
    using SelectionCidIndex = ZELFlatIndex<QString, SelectionList::iterator, SelectionByCid>;
    using SelectionIdIndex = ZELFlatIndex<qint64, IdCount, SelectionById>;
    // Keyed by phone id in QString's order (ZELOrderedWalk::CidLess is the
    // same order, compared inline).
    using OperateMap = std::map<QString, LogicStruct::device_node, ZELOrderedWalk::CidLess>;
    using ControlMap = std::map<QString, ZELPhoneControlBase *, ZELOrderedWalk::CidLess>;
    // Where a walk over phones in ascending id stands in the operated set and
    // the control map (ZELOrderedWalk): the entries after those touched last.
    struct StoreWalk
    {
        OperateMap::iterator operated;
        ControlMap::iterator control;
    };

    explicit ZELDeviceModel(QObject *parent = nullptr);

    // Emits now, or once this thread holds no lock of the model.
    template <typename... Args, typename... Values>
    void notify(void (ZELDeviceModel::*signal)(Args...), Values... values)
    {
        ZELModelLock::notify([this, signal, values...] { (this->*signal)(values...); });
    }

    // Single-entry steps shared by the selection operations.
    void selectDevice(const LogicStruct::device_node &node);
    void unSelectDevice(const LogicStruct::device_node &node);

    // Selection bookkeeping; the selection lock is held.
    void selectDeviceLocked(const LogicStruct::device_node &node);
    void appendSelectionLocked(const LogicStruct::device_node &node);
    void eraseSelectionLocked(SelectionList::iterator it);
    // An entry more, or one less, of server id `id`.
    void countSelectedIdLocked(qint64 id);
    void uncountSelectedIdLocked(qint64 id);
    void clearSelectionLocked();
    // Keeps the selection when the phones selectAll would enter are those it
    // holds, in the same order, and brings their records up to date; false
    // (nothing changed) otherwise. The group-device model's lock is held.
    bool keepSelectionLocked(const std::map<qint64, std::list<LogicStruct::device_node>> &all);

    // Stores the record in the operated set and makes its control object;
    // with download, fetches its screenshot when none is cached.
    void storeOperateLocked(const LogicStruct::device_node &node, bool download);
    // The same during a walk (node copied or moved in); moves the walk on.
    // The control lock is held for the whole walk.
    template <typename Node>
    void storeOperateLocked(Node &&node, bool download, StoreWalk &walk);
    StoreWalk startWalk() { return {m_mapOperate.begin(), m_mapControl.begin()}; }
    void downloadIfUncached(const LogicStruct::device_node &node);

    // --- control objects (zeldevicemodel_control.cpp) ---
    ZELPhoneControlBase *addControl(const LogicStruct::device_node &node);
    // For a phone the caller has just stored in the operated set, under the
    // operated and control locks: queues the making of its control object, or
    // asks the one it has for its stream. The control map is searched from `next`,
    // which is moved past the phone's entry.
    void addOperatedControlLocked(const LogicStruct::device_node &node, ControlMap::iterator &next);
    void deleteControl(const QString &cid);
    // deleteControl for each phone in this order, the control map walked once
    // when they come in ascending id; their sigStopPlay go out together.
    void deleteControls(const std::vector<QString> &cids);
    void destoryDevice(const QString &cid);
    // Makes the phone's control object for its streaming SDK, connected to the
    // model and set to the model's orientation and display ratio.
    ZELPhoneControlBase *createControlObject(const LogicStruct::device_node &node);

    // Operating phones only queues the making of their control objects: each
    // is made in its control thread, which is where its memory and its thread
    // affinity come from, once the operation has released the model's locks.
    // Until then the phone is operated without a control object, and whoever
    // needs the object first makes it on the spot. The operated set changes
    // only under the control lock too, so the record to make one from can be
    // read under the control lock alone. All of these run under the control lock.
    //
    // The phone's control object, made now if its making is still queued;
    // null when it has none.
    ZELPhoneControlBase *controlOf(const QString &cid);
    // The same without making it: null while its making is queued.
    ZELPhoneControlBase *madeControlOf(const QString &cid) const;
    // Whether the phone's control object may still be queued for making.
    bool controlPendingLocked(const QString &cid) const;
    // Makes the control object of an operated phone that has none; null when
    // the phone is not operated or the object cannot be made.
    ZELPhoneControlBase *makePendingLocked(const QString &cid);
    // Stores a control object just made here for an operated phone, at or
    // near `hint`, and asks its thread for the stream it should have unless
    // the caller asks for it itself.
    ControlMap::iterator storeMadeLocked(ControlMap::iterator hint, const QString &cid, ZELPhoneControlBase *control,
                                         bool askStream = true);
    // Makes every operated phone's control object still queued, for the walks
    // that must reach them all; the operated lock is held too. A walk that
    // asks every phone for its stream itself makes them without asking.
    void makeAllPendingLocked(bool askStreams = true);
    // Queues the making of the phone's control object in its control thread.
    void queueControlLocked(const QString &cid);
    // Hands this thread's queued makings to their control threads.
    void postControlsToMake();
    // In a control thread: makes the control objects of these phones that
    // are still operated without one, and starts the streams they should have.
    void makePendingInThread(const std::vector<QString> &cids);
    // What the control objects made here report, relayed to the views.
    void controlConnectionChanged(ZELPhoneControlBase *control) override;
    void controlInputMethodChanged(ZELPhoneControlBase *control, bool open) override;
    void controlCopiedText(ZELPhoneControlBase *control, const QString &text) override;
    // Stops their streams at once, and deletes them each in its own thread
    // once the GUI thread has handled what was queued to it so far (the
    // sigStopPlay for their phones among it).
    static void releaseControlObjects(std::vector<ZELPhoneControlBase *> controls);

    // --- streams (zeldevicemodel_play.cpp) ---
    // Asks the control object's thread to start the thumbnail or sync stream
    // that the phone should have by the time the request runs; nothing when
    // it should have neither by then. A stream of that kind that was dropped
    // (it keeps its mode) is started again only by a retry, the user's; a
    // failed or stopped one (mode 3) starts afresh on any request.
    void requestStream(ZELPhoneControlBase *control, bool retry = false);
    // The requests made for one control thread since it last took them; one
    // event carries them all, so selecting thousands of phones wakes each
    // control thread once instead of once per phone.
    struct StreamRequest
    {
        ZELPhoneControlBase *control;
        QString cid;
        bool retry;
    };
    struct StreamBatch
    {
        QObject *context = nullptr; // lives in the thread, receives the event
        std::vector<StreamRequest> requests;
        std::vector<QString> makes; // phones whose control object the thread makes
        bool posted = false;
    };
    // The batch of the thread, made on first use; m_mutexStreamRequests is held.
    // Returns the object to post the batch's event to, or null when it is posted.
    QObject *streamBatchLocked(QThread *thread, StreamBatch *&batch);
    void runStreamRequests(QThread *thread);
    // In the control object's thread: the decision and the start of one request.
    void startRequestedStream(ZELPhoneControlBase *control, const QString &cid, bool retry);
    // The operated and control locks are held.
    bool wantsSyncStream(const QString &cid);
    bool wantsThumbnail(const QString &cid);

    // --- screenshots (zeldevicemodel_image.cpp) ---
    void downLoadImage(qint64 id, QString cid, QString url);
    bool screenshotWanted(const QString &cid);
    // Stores a phone's live frame as its last picture, taken at now, unless it
    // is narrower than a picture stored just now. Runs under the screenshot lock.
    void storeFrameLocked(const QString &cid, const QImage &frame, qint64 now);

    // --- input (zeldevicemodel_input.cpp) ---
    // Makes the call on the phone's control object and, under the repeat rule,
    // on every other operated phone's.
    template <typename Call>
    void routeInput(const QString &cid, bool bSync, const Call &call);
    template <typename Call>
    void callOnly(const QString &cid, const Call &call);

    // Lock order: selection, operated, controls, playing, screenshots, then
    // session and app information. An operation that needs an earlier lock
    // while it holds a later one takes the earlier one first.
    std::recursive_mutex m_mutexAppInfo;
    std::map<QString, LogicStruct::device_app_info> m_mapAppInfo;
    // A phone's last picture, and when it was stored (steady clock, ms).
    struct CachedPicture
    {
        QImage picture;
        qint64 storedAtMs = 0;
    };
    std::recursive_mutex m_mutexScreenShort;
    std::map<QString, CachedPicture> m_mapScreenShort;
    std::atomic<bool> m_bAutoRefresh{false};
    std::atomic<bool> m_bSyncOperate{false};
    std::recursive_mutex m_mutexOperate;
    OperateMap m_mapOperate;
    std::recursive_mutex m_mutexSelect;
    SelectionList m_listSelect;
    SelectionCidIndex m_selectByCid; // every entry, by cid
    SelectionIdIndex m_selectIdCount; // entries per server id
    std::recursive_mutex m_mutexControl;
    ControlMap m_mapControl;                                 // owned
    size_t m_controlsToMake = 0;                             // makings queued and not yet run
    QString m_strSyncMain;                                   // while sync runs; under the control lock
    ControlFactory m_controlFactory;
    const void *m_controlFactoryOwner = nullptr;
    std::recursive_mutex m_mutexPlaying;
    QStringList m_listPlaying;
    std::mutex m_mutexStreamRequests; // taken last, alone: no model lock is taken under it
    std::map<QThread *, StreamBatch> m_streamBatches;
    std::recursive_mutex m_mutexSession;
    std::map<QString, LogicStruct::baiduyun_play_login_info> m_mapSession;
    std::atomic<double> m_dRatio{1.0};
    std::atomic<bool> m_bHortial{false};
    QImage m_imgDefault;
    QThreadPool m_poolDownload;
    const std::shared_ptr<DownloadCanceller> m_downloadCanceller;
    QSet<QString> m_setDownloading;                          // under the screenshot lock
    std::atomic<int> m_downloadTimeoutMs;
    std::atomic<int> m_widerPictureHoldMs{kWiderPictureHoldMs};
    ZELClipboardRelay *m_clipboardRelay;                     // in the GUI thread, never freed
};
