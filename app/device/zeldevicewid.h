// The device page of the main window: the groups and phones of the account on
// the left (or the hits of a search), the batch tool bar, the connection
// summary, the view bar and the grid of phone cards on the right. It keeps no
// phone state of its own: everything it shows comes from the device model, and
// user actions go up as sigFunction(action, JSON data) to the main window.
#pragma once

#include "logicstruct.h"
#include "zelbasewid.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>

class QAction;
class QCheckBox;
class QMenu;
class ZELDeviceWidForm;
class ZELLogicDevice;
class ZELLogicGroup;
class CGroupMenuWid;
class ZELConfirmWid;

class ZELDeviceWid : public ZELBaseWid
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELDeviceWid)

public:
    explicit ZELDeviceWid(QWidget *parent);
    ~ZELDeviceWid() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Asks the controller for fresh lists without a toast; the main window
    // calls it when the page is shown again.
    void refreshList();

    // Puts the page's own view settings (zoom, orientation, auto-refresh and
    // sync operation, as its controls show them) into the device model again:
    // sync mode leaves the model with settings of its own.
    void applyViewSettings();

    // The zoom field takes only whole percentages in this range.
    static constexpr int kMinZoom = 30;
    static constexpr int kMaxZoom = 100;
    // Cloud-phone sync drives this many operated phones, both bounds included.
    static constexpr int kMinSyncPhones = 2;
    static constexpr int kMaxSyncPhones = 300;

signals:
    void sigFunction(int nAction, QString strData);

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pushButton_expand_clicked();
    void on_pushButton_retract_clicked();
    void on_pushButton_newGroup_clicked();
    void on_pushButton_refreshList_clicked();
    void on_pushButton_sync_clicked();
    void on_pushButton_autoRefresh_clicked();
    void sltFunction(int nAction, QString strData);
    void on_pushButton_v_clicked();
    void on_pushButton_h_clicked();
    void on_pushButton_serch_clicked();
    void onShowViewRatioChanged(const QString &text);
    void on_checkBox_checkall_clicked();
    void on_pushButton_retry_clicked();
    void on_pushButton_closeDev_clicked();
    void on_pushButton_devDetail_clicked();
    void on_pushButton_openDev_clicked();
    void on_pushButton_recover_clicked();
    void on_pushButton_restart_clicked();
    void on_pushButton_source_clicked();
    void on_pushButton_syncPhone_clicked();

private:
    void initConnect();

    // Selection, counters, toggles and the connection summary.
    void updateSelectAll(Qt::CheckState state);
    void updateSelectCount();
    void updateOperateCount();
    void updateConnectInfo();
    void applyAutoRefresh();
    void applySyncOperate();
    // The zoom the cards have and the orientation the buttons show, into the model.
    void applyZoomAndOrientation();
    void finishZoomField();

    // Search.
    void onSerchTextChanged(const QString &text);
    void onSerchResult(bool ok, const QString &msg, const std::list<LogicStruct::device_node> &found,
                       const QString &keyword);
    void clearSearchResult();
    void showSearchResult(const std::list<LogicStruct::device_node> &found);
    // records: the lists or a name changed, not only the selection.
    void updateSearchHits(bool records);
    void onSearchHitClicked(bool checked);

    // Batch tool bar.
    bool checkOperateDevice();
    bool checkNoOperatedPlaying();
    bool checkSyncCount();
    void confirmDevMode(bool on);
    void showBatchMenu();
    void onBatchAction(QAction *action);
    void showAppChooser(int action);
    void showMoveMenu();
    void onMoveChosen(const QString &name, const QString &key);
    void showSelectMenu();
    void onSelectAction(QAction *action);
    void onBatchOperateResult(bool ok, const QString &msg);
    void onDevModeResult(bool ok, const QString &msg, int tipsKind);
    void onMoveResult(bool ok, const QString &msg);

    void toast(int type, const QString &text, int seconds = 3);
    ZELConfirmWid *confirm(const QString &title, const QString &text);
    QString operatedCidsJoined() const;
    static QMenu *makeToolMenu(QWidget *parent);

    std::unique_ptr<ZELDeviceWidForm> ui;
    QMenu *m_pBatchMenu = nullptr;
    QPointer<CGroupMenuWid> m_pMoveMenu; // deletes itself when it closes
    QMenu *m_pSelectMenu = nullptr;
    QList<QCheckBox *> m_listSerchBox;
    // The text of the search whose hits are wanted; replies to any other are stale.
    QString m_strSerchKeyword;
    ZELLogicDevice *m_pLogicDevice = nullptr;
    ZELLogicGroup *m_pLogicGroup = nullptr;
};
