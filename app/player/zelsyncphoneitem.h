// The sync page's main tile: the main phone's live stream in a video label
// whose touches, keys, input-method text and Ctrl+V paste the device model
// repeats on every other operated phone, the phone's name under it, and a
// connection strip with a retry button over the top of the video.
//
// Switching to another phone replaces the video label with a new one of the
// same size, orientation and input-method state; notifications still queued
// for the previous phone are dropped.
#pragma once

#include "logicstruct.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ZELElidedLabel;
class ZELImageLabel;

class ZELSyncPhoneItem : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELSyncPhoneItem)

public:
    enum SyncItemState {
        ItemConnecting = 0,
        ItemFailed = 1,
        ItemPlaying = 2,
    };

    explicit ZELSyncPhoneItem(QWidget *parent = nullptr);

    void setDevice(const LogicStruct::device_node &device);
    void setHortial(bool b);
    bool isHortial() const { return bHortial; }
    void setState(int state);
    int state() const { return nState; }
    QString getCid() const { return strCid; }
    ZELImageLabel *videoLabel() const { return labelImage; }
    // Asks the phone's full stream what it already is: a stream that was
    // running, or had failed, before the tile looked sends no new
    // notification. A phone without one (a follower's sync stream) waits for
    // its play stream's notifications. The page asks again once it has made
    // the shown phone the main phone.
    void readCurrentState();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_pushButton_retry_clicked();

private:
    void setupForm();
    void initUi();
    void initSize();
    void initStyle();
    // A video label set up as the tile's: Ctrl+V, focus, at the top of the body.
    ZELImageLabel *createVideoLabel();
    void connectControl();
    void showFrame();
    // A frame or connected notification: shows the newest picture, and
    // hides the strip once both have come since the phone was set.
    void markArrived(bool frame, bool connected);

    QWidget *widget_bg_zelSync = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget_progress = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QPushButton *label_tipIcon = nullptr;
    QLabel *label_progress = nullptr;
    QPushButton *pushButton_retry = nullptr;
    ZELElidedLabel *label_name = nullptr;

    ZELImageLabel *labelImage = nullptr;
    bool bHortial = false;
    QString strCid;
    bool bHasImage = false;
    bool bConnected = false;
    int nState = ItemConnecting;
    QList<QMetaObject::Connection> m_connections; // to the shown phone's control object
};
