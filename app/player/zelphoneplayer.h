// The player window: streams one cloud phone and passes the user's touches,
// keys, text and clipboard to it. A frameless top-level window with its own
// title bar (move, resize by the edges, maximise, stay on top, minimise), a
// notice bar over the video for every state but "connected", and a tool
// column with the phone's actions and side keys.
//
// The application controller constructs it, sets the properties "id" and
// "cid", calls initPlay() and shows it; closing it stops the phone's stream
// and deletes the window.
//
// The sources: zelphoneplayer.cpp (form, stream and states, tool bar, input,
// closing) and zelphoneplayer_frame.cpp (the frame and the screenshots).
#pragma once

#include "zelbasewid.h"
#include "zelframegeometry.h"
#include "zelheldkeys.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>

class QAction;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolBar;
class QVBoxLayout;
class ZELImageLabel;
class ZELLogicDevice;
class ZELShadowWidget;

class ZELPhonePlayer : public ZELBaseWid
{
    Q_OBJECT

public:
    enum PlayerState {
        StateConnected = -1,
        StateConnecting = 0,
        StateDisconnected = 2,
        StateRebooting = 4,
        StateResetting = 5,
    };

    // The tool bar actions, by their property "id".
    enum ToolAction {
        ActionReboot = 0,
        ActionReset = 1,
        ActionRotate = 2,
        ActionScreenshot = 3,
        ActionVolumeUp = 4,
        ActionVolumeDown = 5,
        ActionShake = 6,
        ActionCameraNotice = 7,
    };

    ZELPhonePlayer(QString cid, bool isHortail, QWidget *parent = nullptr);
    ~ZELPhonePlayer() override;

    // Binds the window to the phone's control object and starts the stream.
    void initPlay(QString cid, QString title);

    int state() const { return nState; }
    bool isHortial() const { return bHortial; }
    QSize normalSize() const { return sizeNormal; }

signals:
    void sigReleaseKey();

public slots:
    void on_pushButton_retry_clicked();
    void on_pushButton_min_clicked();
    void on_pushButton_max_clicked();
    void on_pushButton_top_clicked();
    void on_pushButton_close_clicked();
    void sltSaveCaptureImg(QByteArray data, QString strFormat);
    void sltSaveCaptureImgData(QImage image);

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;
    void initConnect();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupForm();
    void setState(int state);
    // startPlay, then what a stream that is already running does not tell by
    // itself: the orientation, the current frame and the connection state.
    void startStream();
    // Reads the phone's frame, which allows the next updateImg; shown only
    // while no notice covers the video.
    void readFrame();
    void onActionTriggered(QAction *action);
    void rotate();
    void takeScreenshot();
    void showShake();
    void showCameraNotice();
    void confirmThen(const QString &title, const QString &text, void (ZELPhonePlayer::*request)());
    void requestReboot();
    void requestReset();
    void onServerResult(bool ok, const QString &msg, int successState);
    // Frame styles of the normal (false) or maximised (true) window.
    void applyFrameLook(bool maximised);
    void recordGeometry(const QPoint &cursor);
    // The edge zone and its cursor from a point of the window (none where
    // edgesHere is false), unless a resize holds its zone or the window is
    // maximised.
    void followCursor(const QPoint &pos, bool edgesHere = true);
    // Whether a press on this child, or on the window itself (null), reaches
    // the window's own handler and so may start a drag or resize.
    bool passesPressesOn(const QWidget *child) const;
    // Ends a drag or resize: the release ends it, or a modal window that
    // takes the mouse before the release comes.
    void endFrameGesture();
    bool filterVideoInput(QEvent *event);
    // Lifts a finger that is down on the phone, where the cursor is.
    void releaseTouch();
    // Releases on the phone the keys it holds down.
    void releaseKeys();
    void saveScreenshot(const std::function<bool(const QString &)> &save, const QString &format);

    // Form.
    ZELShadowWidget *widget_shadow = nullptr;
    QWidget *widget_bg = nullptr;
    QWidget *widget_title = nullptr;
    QLabel *label_title = nullptr;
    QPushButton *pushButton_min = nullptr;
    QPushButton *pushButton_max = nullptr;
    QPushButton *pushButton_top = nullptr;
    QPushButton *pushButton_close = nullptr;
    QWidget *widget_view = nullptr;
    QWidget *widget_progress = nullptr;
    QPushButton *label_tipIcon = nullptr;
    QLabel *label_progress = nullptr;
    QPushButton *pushButton_retry = nullptr;
    ZELImageLabel *label_img = nullptr;
    QWidget *widget_oper = nullptr;
    QPushButton *pushButton_return = nullptr;
    QPushButton *pushButton_home = nullptr;
    QPushButton *pushButton_menu = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QVBoxLayout *verticalLayout_bar = nullptr;

    // Player.
    QString strCid;
    bool bHortial = false;
    int nState = StateConnecting;
    bool bStarted = false;
    bool bClosing = false;
    ZELLogicDevice *pLogicDevice = nullptr;
    QToolBar *pToolBar = nullptr;
    QLabel *pLabelShake = nullptr;
    QPointer<QTimer> pShakeTimer; // hides pLabelShake; only the last shake's counts
    ZELHeldKeys heldKeys; // keys pressed on the video whose releases the phone is owed

    // Frame.
    QSize sizeNormal;
    bool bTurnedWhileMaximised = false; // the normal size to restore to changed
    bool bDrag = false;
    QPoint ptDrag{-1, -1};
    zelframe::EdgeZone nDirection = zelframe::ZoneNone;
    bool bResizePress = false; // a left press inside an edge zone; the zone is held until the release
    zelframe::LastMove last;
};
