// The phones the user works with in the main window. Two nested sets: the
// selection (the phones ticked in the group list, one card each) and within it
// the operated set (the cards ticked), on which every batch operation,
// thumbnail and sync run acts. Beside them: one control object per operated or
// playing phone, the phones open in a player, the screenshot cache, the app
// information of every phone and the Baidu play sessions.
//
// The sources are split by concern: zeldevicemodel.cpp (object, selection,
// operated set, capability checks, app information), zeldevicemodel_control.cpp
// (control objects as seen by the selection, following the group-device
// model), zeldevicemodel_sync.cpp (the sync-operate switch),
// zeldevicemodel_controlhooks.cpp (the stream and screenshot side of control
// objects).
#pragma once

#include "logicstruct.h"
#include "zellogic_global.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <list>
#include <map>
#include <mutex>

class ZELPhoneControlBase;

class ZELLOGIC_EXPORT ZELDeviceModel : public QObject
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

    // --- playing ---------------------------------------------------------------------
    bool isDevicePlaying(const QString &cid);

    // --- group-device model changes ----------------------------------------------------
    // Brings the selection and the operated set in line with the group-device
    // model's new phones; runs on the API-caller thread.
    void refreshDevice();

    // --- sync ----------------------------------------------------------------------------
    void setSyncOperate(bool on);
    // The phones a shake of cid reaches: every operated phone while sync
    // operation is on and cid is operated, else cid alone.
    QStringList getSharkDevices(const QString &cid);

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

private:
    using Lock = std::lock_guard<std::recursive_mutex>;
    using SelectionList = std::list<LogicStruct::device_node>;

    explicit ZELDeviceModel(QObject *parent = nullptr);

    // Single-entry steps shared by the selection operations.
    void selectDevice(const LogicStruct::device_node &node);
    void unSelectDevice(const LogicStruct::device_node &node);

    // Selection bookkeeping; the selection lock is held.
    void appendSelectionLocked(const LogicStruct::device_node &node);
    void eraseSelectionLocked(SelectionList::iterator it);
    void clearSelectionLocked();

    // Stores the record in the operated set and makes its control object;
    // with download, fetches its screenshot when none is cached.
    void storeOperateLocked(const LogicStruct::device_node &node, bool download);
    void downloadIfUncached(const LogicStruct::device_node &node);

    // --- control objects as the selection sees them (zeldevicemodel_control.cpp) ---
    ZELPhoneControlBase *addControl(const LogicStruct::device_node &node);
    void deleteControl(const QString &cid);
    void destoryDevice(const QString &cid);
    void downLoadImage(qint64 id, QString cid, QString url);

    // --- stream and screenshot side of control objects (zeldevicemodel_controlhooks.cpp) ---
    // Makes the phone's control object for its streaming SDK, connected to the
    // model and set to the model's orientation and display ratio; null when
    // none can be made.
    ZELPhoneControlBase *createControlObject(const LogicStruct::device_node &node);
    // Starts the thumbnail stream of a control object.
    void startControlThumbnail(ZELPhoneControlBase *control);
    // Releases a control object by deferred deletion in its own thread.
    void releaseControlObject(ZELPhoneControlBase *control);
    // Fetches one screenshot on the download pool into the screenshot cache.
    void startScreenshotDownload(const QString &cid, const QString &url);

    // Lock order: selection, operated, controls, playing, screenshots, then
    // session and app information. An operation that needs an earlier lock
    // while it holds a later one takes the earlier one first.
    std::recursive_mutex m_mutexAppInfo;
    std::map<QString, LogicStruct::device_app_info> m_mapAppInfo;
    std::recursive_mutex m_mutexScreenShort;
    std::map<QString, QImage> m_mapScreenShort;
    std::atomic<bool> m_bAutoRefresh{false};
    std::atomic<bool> m_bSyncOperate{false};
    std::recursive_mutex m_mutexOperate;
    std::map<QString, LogicStruct::device_node> m_mapOperate;
    std::recursive_mutex m_mutexSelect;
    SelectionList m_listSelect;
    QHash<QString, SelectionList::iterator> m_selectByCid; // every entry, by cid
    QHash<qint64, int> m_selectIdCount;                      // entries per server id
    std::recursive_mutex m_mutexControl;
    std::map<QString, ZELPhoneControlBase *> m_mapControl;   // owned
    std::recursive_mutex m_mutexPlaying;
    QStringList m_listPlaying;
    std::recursive_mutex m_mutexSession;
    std::map<QString, LogicStruct::baiduyun_play_login_info> m_mapSession;
    double m_dRatio = 1.0;
    bool m_bHortial = false;
    QImage m_imgDefault;
    QThreadPool m_poolDownload;
};
