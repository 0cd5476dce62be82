// The program's main window after login: frameless and translucent, with its
// own drop shadow, title bar (title, version, account, logout, upgrade check,
// about, customer service, window buttons) and a navigation column with the
// device page and the shop page. Its buttons and everything the device page
// reports leave it as sigFunction for the application controller, which calls
// back into it (maximise, restore, sync page).
#pragma once

#include "zelbasepopupwid.h"
#include "zelbasewid.h"

#include <QPoint>
#include <QSize>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ZELDeviceWid;
class ZELLogicGroup;
class ZELPhoneSyncWid;

class ZELMainWid : public ZELBaseWid, public ZELShadowMarginsHost
{
    Q_OBJECT

public:
    // The client version the title bar and the up-to-date box show.
    static constexpr const char *kClientVersion = "1.9.5";

    explicit ZELMainWid(QWidget *parent = nullptr);
    ~ZELMainWid() override;

    void maximizeWindow();
    void restoreWindow();
    // Sync mode (zelmainwid_sync.cpp): the sync page takes the place of the
    // navigation and content area until it reports that sync mode ended.
    void showSyncPage();
    ZELPhoneSyncWid *syncPage() const { return pSyncWid; }
    QMargins getShadowMargins() const override;

    ZELDeviceWid *devicePage() const { return pDeviceWid; }
    // The window below its title bar. A box laid over this instead of the
    // whole window leaves the window's own buttons and dragging usable.
    QWidget *bodyArea() const { return widget_bg; }
    QWidget *shopPage() const { return pShopWid; }

signals:
    void sigFunction(int action, QString strData);

public slots:
    void on_toolButton_device_clicked();
    void on_toolButton_shop_clicked();
    void on_pushButton_exitLogin_clicked();
    void on_pushButton_about_clicked();
    void on_pushButton_service_clicked();
    void on_pushButton_upgrade_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

    void initUi() override;
    void initStyle() override;
    void initSize() override;

private:
    void setupForm();
    void initConnect();
    void initUserInfo();
    void showContentPage(QWidget *page);
    void sltUpgradeInfo(int upgradeStatus, QString downloadUrl, QString versionName);
    void sltCustomerService(const QString &strUrl);
    void sltSyncExit();

    // The form.
    QVBoxLayout *verticalLayout_3 = nullptr;
    QWidget *widget_shadow = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QWidget *widget_sysbk = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QWidget *widget_top = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label_title = nullptr;
    QLabel *label_ver = nullptr;
    QWidget *widget_user = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *label_user = nullptr;
    QPushButton *pushButton_exitLogin = nullptr;
    QPushButton *pushButton_upgrade = nullptr;
    QPushButton *pushButton_about = nullptr;
    QPushButton *pushButton_service = nullptr;
    QHBoxLayout *horizontalLayout_sizeBtn = nullptr;
    QPushButton *pushButton_min = nullptr;
    QPushButton *pushButton_max = nullptr;
    QPushButton *pushButton_restore = nullptr;
    QPushButton *pushButton_close = nullptr;
    QWidget *widget_bg = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget_content = nullptr;
    QHBoxLayout *horizontalLayout_contentArea = nullptr;
    QWidget *widget_left = nullptr;
    QVBoxLayout *verticalLayout_left = nullptr;
    QToolButton *toolButton_device = nullptr;
    QToolButton *toolButton_shop = nullptr;
    QWidget *widget_right = nullptr;
    QHBoxLayout *horizontalLayout_content = nullptr;

    ZELDeviceWid *pDeviceWid = nullptr;
    ZELPhoneSyncWid *pSyncWid = nullptr; // while sync mode is shown
    QWidget *pCurrentWid = nullptr;
    QWidget *pShopWid = nullptr;
    ZELLogicGroup *pLogicGroup = nullptr;
    QButtonGroup *m_navGroup = nullptr;
    bool bSilentUpgradeCheck = true;
    bool bDragging = false;
    QPoint ptDragLast{-1, -1};
    QSize sizeWindow;
};
