// The application controller: one object on the GUI thread that runs the
// login, builds and shows the main window, keeps the account's group and app
// lists fresh, and answers every action the views report upward
// (sigFunction(int action, QString data), see zelactioncode.h). It opens the
// player windows and the device popups, starts sync mode, logs out and in
// again, and at shut-down waits until the streams are released.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class ZELConfirmWid;
class ZELLogicGroup;
class ZELMainWid;

class ZELObject : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELObject)

public:
    // Made on first use, after the logic threads run; lives until the process ends.
    static ZELObject *instance();

    void init();
    // Runs the login dialog; true when the user logged in.
    bool showLogin();
    void showMain();
    QWidget *getMainWid() const;
    void reLogin();
    // Closes every player and the main window and ends the event loop: what
    // the close button does, and what the upgrade asks for once the installer
    // runs or the user quits a failed forced upgrade.
    void exitProgram();
    // Deletes the main window now (after the event loop, before unInit), and
    // whatever waits for deferred deletion, so no view outlives the loop.
    void releaseMainWid();
    // Stops every stream and waits, at most 10 polls, until both player
    // destroyers report that the SDK objects are released.
    void unInit();
    // The pause between two polls of unInit (1000 ms); tests shorten it.
    static void setShutdownPollMs(int ms);

    void showDeviceInfo(QString cid);
    void showAppDetail(qint64 userId, QString cid, QString title);
    void openPlayer(qint64 id, QString cid, QString title, bool isHortail);
    void showBatchRename(QString cids);
    void showBatchTransfer(QString cids);
    void showOneKeyNewPhone(QString cids);

signals:
    void sigActivePlayWid(qlonglong id);
    void sigCloseAllActivePlayWid();

public slots:
    void sltFunction(int action, QString strData);

private:
    ZELObject();
    ~ZELObject() override;

    void initConnect();
    // A new caller for the lists, with the controller's handlers connected.
    void makeLogicGroup();
    void requestLists();
    void onRefresh(bool ok);
    void onInitDeviceFailed();
    void selectDevices(const QString &cids, bool checked);
    void startSync();

    QPointer<ZELMainWid> m_mainWid;
    ZELLogicGroup *m_logicGroup = nullptr;
    bool bNeedTip = false;
    // The open "云机信息获取失败" box, so failures do not stack boxes.
    QPointer<ZELConfirmWid> m_retryBox;
};
