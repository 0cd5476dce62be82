// The sync page ("云机同步"): the main phone in a tile on the left with back,
// home, menu and an orientation button under it and the exit button, and the
// follower grid in a scroll area on the right. Whatever is given on the main
// tile, and the three key buttons, reach the main phone and are repeated by
// the device model on every other operated phone.
//
// Sync mode is started before the page is made (the controller) and stopped
// by the page's exit button, which then emits sigExit; the host deletes the
// page later.
#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QScrollArea;
class QToolButton;
class ZELSyncPhoneItem;
class ZELSyncPhoneWid;

class ZELPhoneSyncWid : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELPhoneSyncWid)

public:
    explicit ZELPhoneSyncWid(QWidget *parent = nullptr);

    ZELSyncPhoneItem *mainTile() const { return widget_main; }
    ZELSyncPhoneWid *followerGrid() const { return widget_phone; }

signals:
    void sigExit();

private slots:
    void on_pushButton_exit_clicked();
    void on_toolButton_back_clicked();
    void on_toolButton_home_clicked();
    void on_toolButton_hv_clicked();
    void on_toolButton_menu_clicked();
    void sltChangeToMain(QString cid);

private:
    void setupForm();
    void initUi();
    void initSize();
    void initStyle();
    void initConnect();

    QWidget *widget_left = nullptr;
    ZELSyncPhoneItem *widget_main = nullptr;
    QToolButton *toolButton_back = nullptr;
    QToolButton *toolButton_home = nullptr;
    QToolButton *toolButton_menu = nullptr;
    QToolButton *toolButton_hv = nullptr;
    QPushButton *pushButton_exit = nullptr;
    QWidget *widget_right = nullptr;
    QScrollArea *scrollArea = nullptr;
    ZELSyncPhoneWid *widget_phone = nullptr;
};
