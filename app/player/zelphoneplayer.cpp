#include "zelphoneplayer.h"

#include "zelbasepopupwid.h"
#include "zelconfirmwid.h"
#include "zeldevicemodel.h"
#include "zeldpitool.h"
#include "zelimagelabel.h"
#include "zelkeymap.h"
#include "zellogicdevice.h"
#include "zelphonecontrolbase.h"
#include "zelshadowwidget.h"
#include "zelstylesheet.h"
#include "zeltoastwid.h"
#include "zelvideoandaudiotipwid.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kShakeShownMs = 1500;

QPushButton *fixedButton(const char *name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ZELPhonePlayer::ZELPhonePlayer(QString cid, bool isHortail, QWidget *parent)
    : ZELBaseWid(parent)
    , strCid(std::move(cid))
    , bHortial(isHortail)
    , sizeNormal(isHortail ? QSize(700, 500) : QSize(500, 700))
{
    setupForm();
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(widget_shadow), widget_bg,
                       widget_title, widget_oper})
        w->setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);

    pLogicDevice = new ZELLogicDevice;

    initUi();
    initSize();
    initStyle();
    initConnect();

    label_img->setHortial(bHortial);
    auto *paste = new QShortcut(QKeySequence(QStringLiteral("Ctrl+V")), label_img);
    paste->setContext(Qt::WindowShortcut);
    // The desktop clipboard reaches other phones only while the user has
    // sync operation on; the device model applies that rule.
    connect(paste, &QShortcut::activated, this, [this] { ZELDeviceModel::instance()->pasteText(strCid, false); });
    label_img->setFocusPolicy(Qt::StrongFocus);
    label_img->setAttribute(Qt::WA_InputMethodEnabled, false);
    label_img->setInputMethodHints(Qt::ImhNone);
    // Keys reach the phone only from the video: the focus the window takes
    // (when it opens, or on a click on its frame or buttons) goes to the video.
    setFocusProxy(label_img);

    resize(sizeNormal);
    on_pushButton_max_clicked();
    recordGeometry(QCursor::pos());
}

ZELPhonePlayer::~ZELPhonePlayer()
{
    pLogicDevice->deleteLater();
}

void ZELPhonePlayer::setupForm()
{
    setObjectName(QStringLiteral("ZELPhonePlayerClass"));
    verticalLayout_4 = new QVBoxLayout(this);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(0);
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);

    widget_shadow = new ZELShadowWidget(this);
    widget_shadow->setObjectName(QStringLiteral("widget_shadow"));
    verticalLayout_4->addWidget(widget_shadow);
    verticalLayout_3 = new QVBoxLayout(widget_shadow);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);

    widget_bg = new QWidget(widget_shadow);
    widget_bg->setObjectName(QStringLiteral("widget_bg"));
    verticalLayout_3->addWidget(widget_bg);
    verticalLayout_2 = new QVBoxLayout(widget_bg);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    widget_title = new QWidget(widget_bg);
    widget_title->setObjectName(QStringLiteral("widget_title"));
    verticalLayout_2->addWidget(widget_title);
    horizontalLayout_2 = new QHBoxLayout(widget_title);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(11, 11, 11, 11);
    label_title = new QLabel(widget_title);
    label_title->setObjectName(QStringLiteral("label_title"));
    // A phone's name is the user's own text, never markup.
    label_title->setTextFormat(Qt::PlainText);
    horizontalLayout_2->addWidget(label_title);
    horizontalLayout_2->addItem(new QSpacerItem(283, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_min = fixedButton("pushButton_min", widget_title);
    pushButton_max = fixedButton("pushButton_max", widget_title);
    pushButton_max->setCheckable(true);
    pushButton_top = fixedButton("pushButton_top", widget_title);
    pushButton_top->setCheckable(true);
    pushButton_close = fixedButton("pushButton_close", widget_title);
    for (QPushButton *b : {pushButton_min, pushButton_max, pushButton_top, pushButton_close})
        horizontalLayout_2->addWidget(b);

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    verticalLayout_2->addLayout(horizontalLayout, 1);

    widget_view = new QWidget(widget_bg);
    widget_view->setObjectName(QStringLiteral("widget_view"));
    horizontalLayout->addWidget(widget_view, 1);
    verticalLayout = new QVBoxLayout(widget_view);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    widget_progress = new QWidget(widget_view);
    widget_progress->setObjectName(QStringLiteral("widget_progress"));
    widget_progress->setAttribute(Qt::WA_StyledBackground);
    verticalLayout->addWidget(widget_progress);
    horizontalLayout_3 = new QHBoxLayout(widget_progress);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    label_tipIcon = fixedButton("label_tipIcon", widget_progress);
    label_tipIcon->setCheckable(true);
    horizontalLayout_3->addWidget(label_tipIcon);
    label_progress = new QLabel(widget_progress);
    label_progress->setObjectName(QStringLiteral("label_progress"));
    horizontalLayout_3->addWidget(label_progress);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_retry = fixedButton("pushButton_retry", widget_progress);
    horizontalLayout_3->addWidget(pushButton_retry);

    label_img = new ZELImageLabel(widget_view);
    label_img->setObjectName(QStringLiteral("label_img"));
    label_img->setMinimumSize(0, 0);
    // The panel's white shows beside the picture; painting it in the label
    // keeps each frame's repaint to the label alone.
    label_img->setBarColor(Qt::white);
    verticalLayout->addWidget(label_img, 1);

    widget_oper = new QWidget(widget_bg);
    widget_oper->setObjectName(QStringLiteral("widget_oper"));
    widget_oper->setAttribute(Qt::WA_StyledBackground);
    horizontalLayout->addWidget(widget_oper);
    verticalLayout_bar = new QVBoxLayout(widget_oper);
    verticalLayout_bar->setObjectName(QStringLiteral("verticalLayout_bar"));
    pushButton_return = fixedButton("pushButton_return", widget_oper);
    pushButton_home = fixedButton("pushButton_home", widget_oper);
    pushButton_menu = fixedButton("pushButton_menu", widget_oper);
    for (QPushButton *b : {pushButton_return, pushButton_home, pushButton_menu})
        verticalLayout_bar->addWidget(b, 0, Qt::AlignHCenter);

    QMetaObject::connectSlotsByName(this);
}

void ZELPhonePlayer::initUi()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    label_img->installEventFilter(this);

    pToolBar = new QToolBar(this);
    pToolBar->setObjectName(QStringLiteral("toolBar"));
    pToolBar->setMovable(false);
    pToolBar->setOrientation(Qt::Vertical);
    pToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    pToolBar->setFocusPolicy(Qt::NoFocus);
    struct Tool
    {
        int id;
        const char *text;
        const char *icon;
    };
    const Tool tools[] = {
        {ActionReboot, QT_TR_NOOP("重启"), "restart.png"},
        {ActionReset, QT_TR_NOOP("恢复"), "reset.png"},
        {ActionRotate, QT_TR_NOOP("横竖屏"), "direct.png"},
        {ActionScreenshot, QT_TR_NOOP("截图"), "screenShort.png"},
        {ActionVolumeUp, QT_TR_NOOP("音量"), "add.png"},
        {ActionVolumeDown, QT_TR_NOOP("音量"), "reduce.png"},
        {ActionShake, QT_TR_NOOP("摇一摇"), "shake.png"},
        {ActionCameraNotice, QT_TR_NOOP("摄麦"), "video.png"},
    };
    // Whether the phone can shake is read once, when the window is built.
    const bool canShake = ZELDeviceModel::instance()->isCanShake(strCid);
    for (const Tool &tool : tools) {
        if (tool.id == ActionShake && !canShake)
            continue;
        QAction *action = pToolBar->addAction(QIcon(QStringLiteral("source/skin/player/") + QLatin1String(tool.icon)),
                                              tr(tool.text));
        action->setProperty("id", tool.id);
    }
    verticalLayout_bar->insertWidget(0, pToolBar, 1);

    label_tipIcon->setText(QString());
    // It only shows the notice's kind: a click must not flip it.
    label_tipIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_progress->setText(tr("正在启动，请稍等......"));
    pushButton_retry->setText(tr("重试"));
    pushButton_retry->hide();
    widget_oper->setEnabled(false);
}

void ZELPhonePlayer::initSize()
{
    widget_title->setFixedHeight(scaled(40));
    for (QPushButton *b : {pushButton_min, pushButton_max, pushButton_top, pushButton_close})
        b->setFixedSize(scaled(14), scaled(14));
    horizontalLayout_3->setSpacing(scaled(6));
    horizontalLayout_3->setContentsMargins(scaled(6), scaled(6), scaled(6), scaled(6));
    label_tipIcon->setFixedSize(scaled(16), scaled(16));
    pushButton_retry->setFixedHeight(scaled(16));
    verticalLayout_bar->setSpacing(scaled(16));
    verticalLayout_bar->setContentsMargins(scaled(10), scaled(10), scaled(10), scaled(10));
    for (QPushButton *b : {pushButton_return, pushButton_home, pushButton_menu})
        b->setFixedSize(scaled(24), scaled(24));
    pToolBar->setIconSize(QSize(scaled(16), scaled(16)));
    pToolBar->layout()->setSpacing(scaled(10));
}

void ZELPhonePlayer::initStyle()
{
    setStyleSheet(QStringLiteral("QPushButton#pushButton_return{border-image:url(source/skin/player/return.png);}"
                                 "QPushButton#pushButton_home{border-image:url(source/skin/player/home.png);}"
                                 "QPushButton#pushButton_menu{border-image:url(source/skin/player/menu.png);}"
                                 "QToolBar{background:transparent;border:none;}"
                                 "QToolButton{background:transparent;border:none;}"
                                 "QToolButton:hover{background:#F0F0F0;border:none;border-radius:4px;}"
                                 "QPushButton#pushButton_min{border-image:url(source/skin/main_min.png);}"
                                 "QPushButton#pushButton_max{border-image:url(source/skin/main_max.png);}"
                                 "QPushButton#pushButton_max:checked{border-image:url(source/skin/restore.png);}"
                                 "QPushButton#pushButton_top{border-image:url(source/skin/toped.png);}"
                                 "QPushButton#pushButton_top:checked{border-image:url(source/skin/untop.png);}"
                                 "QPushButton#pushButton_close{border-image:url(source/skin/main_close.png);}"
                                 // The sheet's style sets the tool bar's gap from its own
                                 // metric, so the gap is given here, not on the layout.
                                 "QToolBar{spacing:%1px;}")
                      .arg(scaled(10)));
    widget_oper->setStyleSheet(QStringLiteral("QWidget#widget_oper{border-left:2px solid #F7F7F7;}"));
    widget_progress->setStyleSheet(
        QStringLiteral("QWidget#widget_progress{border-radius:5px;border:2px solid #FFEBA8;background-color:#FFFBE6;}"));
    label_progress->setStyleSheet(QStringLiteral("QLabel#label_progress{font-size:%1px;color:#1D1D1D;}").arg(scaled(12)));
    label_tipIcon->setStyleSheet(
        QStringLiteral("QPushButton#label_tipIcon{border-image:url(source/skin/toast/warning.png);}"
                       "QPushButton#label_tipIcon:checked{border-image:url(source/skin/toast/error.png);}"));
    pushButton_retry->setStyleSheet(textButtonStyleSheet(QStringLiteral("pushButton_retry"), 12));
    applyFrameLook(false);
}

void ZELPhonePlayer::initConnect()
{
    connect(pToolBar, &QToolBar::actionTriggered, this, &ZELPhonePlayer::onActionTriggered);
    ZELDeviceModel *model = ZELDeviceModel::instance();
    connect(pushButton_home, &QPushButton::clicked, this, [this, model] { model->home(strCid, false); });
    connect(pushButton_menu, &QPushButton::clicked, this, [this, model] { model->menu(strCid, false); });
    connect(pushButton_return, &QPushButton::clicked, this, [this, model] { model->back(strCid, false); });
    connect(pLogicDevice, &ZELLogicDevice::sigReboot, this,
            [this](bool ok, QString msg) { onServerResult(ok, msg, StateRebooting); });
    connect(pLogicDevice, &ZELLogicDevice::sigReset, this,
            [this](bool ok, QString msg) { onServerResult(ok, msg, StateResetting); });
}

void ZELPhonePlayer::initPlay(QString cid, QString title)
{
    strCid = std::move(cid);
    setProperty("cid", strCid);
    setWindowTitle(title);
    label_title->setText(title);

    ZELDeviceModel *model = ZELDeviceModel::instance();
    ZELPhoneControlBase *control = model->getControl(strCid);
    if (!control)
        return;

    connect(control, &ZELPhoneControlBase::updateImg, this, [this] { readFrame(); }, Qt::QueuedConnection);
    connect(control, &ZELPhoneControlBase::sigStartIM, label_img,
            [this] { label_img->setAttribute(Qt::WA_InputMethodEnabled, true); }, Qt::QueuedConnection);
    connect(control, &ZELPhoneControlBase::sigStopIM, label_img,
            [this] { label_img->setAttribute(Qt::WA_InputMethodEnabled, false); }, Qt::QueuedConnection);
    connect(control, &ZELPhoneControlBase::sigConnectFailed, widget_progress,
            [this] { setState(StateDisconnected); }, Qt::QueuedConnection);
    connect(control, &ZELPhoneControlBase::sigCapture, this, &ZELPhonePlayer::sltSaveCaptureImg,
            Qt::QueuedConnection);
    connect(control, &ZELPhoneControlBase::sigCaptureImg, this, &ZELPhonePlayer::sltSaveCaptureImgData,
            Qt::QueuedConnection);
    connect(control, &ZELPhoneControlBase::sigConnected, this,
            [this] {
                setState(StateConnected);
                // A reconnected stream announces no frame until one is read.
                readFrame();
            },
            Qt::QueuedConnection);

    setState(StateConnecting);
    startStream();
}

void ZELPhonePlayer::startStream()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->startPlay(strCid);
    bStarted = true;
    // A play stream starts in portrait: the window's orientation goes after it.
    model->setHortial(bHortial, strCid);
    // A stream that already ran (another view of this phone, or one that came
    // back before the retry) says nothing new: ask it.
    QString errCode;
    if (model->getDeviceConnectStatus(strCid, errCode) == ZELPhoneControlBase::StateConnected)
        setState(StateConnected);
    readFrame();
}

void ZELPhonePlayer::readFrame()
{
    const QImage frame = ZELDeviceModel::instance()->getImage(strCid, true);
    if (nState == StateConnected)
        label_img->setImage(frame);
}

void ZELPhonePlayer::setState(int state)
{
    // After a reboot or reset only a new connection attempt leaves the state.
    if ((nState == StateRebooting || nState == StateResetting) && state != StateConnecting)
        return;
    nState = state;
    // What the notice bar says in each state but "connected"; the button is
    // hidden when it has no text.
    struct Notice
    {
        int state;
        const char *text;
        bool error;
        const char *button;
    };
    static const Notice kNotices[] = {
        {StateConnecting, QT_TR_NOOP("正在连接，请稍等..."), false, nullptr},
        {StateDisconnected, QT_TR_NOOP("云机不可用"), true, QT_TR_NOOP("重试")},
        {StateRebooting, QT_TR_NOOP("重启中，请稍后再试..."), true, QT_TR_NOOP("手动刷新")},
        {StateResetting, QT_TR_NOOP("恢复出厂设置中,请稍后再试..."), true, QT_TR_NOOP("手动刷新")},
    };
    for (const Notice &notice : kNotices) {
        if (notice.state != state)
            continue;
        label_progress->setText(tr(notice.text));
        label_tipIcon->setChecked(notice.error);
        if (notice.button)
            pushButton_retry->setText(tr(notice.button));
        pushButton_retry->setVisible(notice.button != nullptr);
    }
    const bool connected = state == StateConnected;
    widget_progress->setVisible(!connected);
    widget_oper->setEnabled(connected);
}

void ZELPhonePlayer::on_pushButton_retry_clicked()
{
    setState(StateConnecting);
    startStream();
}

void ZELPhonePlayer::onActionTriggered(QAction *action)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    switch (action->property("id").toInt()) {
    case ActionReboot:
        confirmThen(tr("你确定要重启吗?"), tr("重启后请关闭该窗口，等待一段时间后重新打开"),
                    &ZELPhonePlayer::requestReboot);
        break;
    case ActionReset:
        if (!model->isCanReset(strCid)) {
            ZELToastWid::showToast(this, ZELToastWid::ToastWarning, tr("被授权设备无法恢复出厂设置"), 3);
            break;
        }
        confirmThen(tr("你确定要恢复出厂吗?"), tr("恢复出厂后请关闭该窗口，等待一段时间后重新打开"),
                    &ZELPhonePlayer::requestReset);
        break;
    case ActionRotate:
        rotate();
        break;
    case ActionScreenshot:
        takeScreenshot();
        break;
    case ActionVolumeUp:
        model->addVoice(strCid, false);
        break;
    case ActionVolumeDown:
        model->reduceVoice(strCid, false);
        break;
    case ActionShake:
        pLogicDevice->requestShakeAndStop(strCid);
        showShake();
        break;
    case ActionCameraNotice:
        showCameraNotice();
        break;
    default:
        break;
    }
}

void ZELPhonePlayer::confirmThen(const QString &title, const QString &text, void (ZELPhonePlayer::*request)())
{
    ZELConfirmWid *box = ZELConfirmWid::showConfirm(title, text, ZELConfirmWid::Ok | ZELConfirmWid::Cancel, this, QStringList());
    connect(box, &ZELConfirmWid::sigAccept, this, request);
}

void ZELPhonePlayer::requestReboot()
{
    pLogicDevice->requestRebootDevice(strCid);
}

void ZELPhonePlayer::requestReset()
{
    pLogicDevice->requestResetDevice(strCid);
}

void ZELPhonePlayer::onServerResult(bool ok, const QString &msg, int successState)
{
    if (!ok) {
        ZELToastWid::showToast(this, ZELToastWid::ToastWarning, msg, 3);
        return;
    }
    setState(successState);
    ZELToastWid::showToast(this, ZELToastWid::ToastSuccess, tr("操作成功"), 3);
}

void ZELPhonePlayer::rotate()
{
    bHortial = !bHortial;
    ZELDeviceModel::instance()->setHortial(bHortial, strCid);
    label_img->setHortial(bHortial);
    sizeNormal.transpose();
    if (!pushButton_max->isChecked())
        resize(sizeNormal);
    else
        bTurnedWhileMaximised = !bTurnedWhileMaximised;
}

void ZELPhonePlayer::takeScreenshot()
{
    if (ZELDeviceModel::instance()->screenShort(strCid) == 0)
        ZELToastWid::showToast(this, ZELToastWid::ToastSuccess, tr("操作成功，请稍后"), 1);
    else
        ZELToastWid::showToast(this, ZELToastWid::ToastError, tr("操作失败"), 3);
}

void ZELPhonePlayer::showShake()
{
    if (!pLabelShake) {
        pLabelShake = new QLabel(this);
        pLabelShake->setObjectName(QStringLiteral("label_shake"));
    }
    const QPixmap picture(QStringLiteral("source/skin/shake.png"));
    pLabelShake->setPixmap(picture);
    pLabelShake->setFixedSize(picture.size());
    pLabelShake->move((label_img->width() - pLabelShake->width()) / 2,
                      widget_title->height() + (label_img->height() - pLabelShake->height()) / 2);
    pLabelShake->show();
    pLabelShake->raise();
    // A second shake within the time shows the picture for its own full
    // time: the earlier shake's timer must not hide it early.
    delete pShakeTimer;
    auto *timer = new QTimer(this);
    pShakeTimer = timer;
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        pLabelShake->hide();
        timer->deleteLater();
    });
    timer->start(kShakeShownMs);
}

void ZELPhonePlayer::showCameraNotice()
{
    auto *frame = new ZELBasePopupWid(QString(), this);
    frame->setContent(new ZELVideoAndAudioTipWid(nullptr));
}

bool ZELPhonePlayer::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowBlocked:
        // A modal window that opens while a finger is down on the video or
        // the frame is being dragged (the screenshot's save dialog) takes the
        // mouse: the release never comes here. The phone would keep the
        // finger down, and the window would follow the mouse with no button
        // held once the dialog is gone.
        releaseTouch();
        releaseKeys();
        endFrameGesture();
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        // Moves over children that do not track the mouse (the title, the
        // notice bar and its text) never reach the window as mouse moves; the
        // hover events do. So the edge under the cursor is known wherever a
        // press reaches the window (the video keeps its presses: no edge
        // there), and a resize's first step starts from the cursor's last
        // place.
        const QPoint pos = static_cast<QHoverEvent *>(event)->pos();
        followCursor(pos, passesPressesOn(childAt(pos)));
        if (!bResizePress && !bDrag && windowState() != Qt::WindowMaximized)
            recordGeometry(mapToGlobal(pos));
        break;
    }
    default:
        break;
    }
    return ZELBaseWid::event(event);
}

void ZELPhonePlayer::releaseKeys()
{
    for (int key : heldKeys.takeAll())
        ZELDeviceModel::instance()->onKeyEvent(key, true, strCid, false);
}

void ZELPhonePlayer::releaseTouch()
{
    QMouseEvent release(QEvent::MouseButtonRelease, label_img->mapFromGlobal(QCursor::pos()), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QEvent::Type type;
    QPointF point;
    if (label_img->takeTouch(release, true, &type, &point))
        ZELDeviceModel::instance()->mouseEvent(type, point, strCid, false);
}

bool ZELPhonePlayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label_img)
        return filterVideoInput(event);
    return ZELBaseWid::eventFilter(watched, event);
}

bool ZELPhonePlayer::filterVideoInput(QEvent *event)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        QEvent::Type type;
        QPointF point;
        if (label_img->takeTouch(*static_cast<QMouseEvent *>(event), true, &type, &point))
            model->mouseEvent(type, point, strCid, false);
        return false;
    }
    case QEvent::InputMethod: {
        // Text reaches the phone only while its input method is open. An
        // empty commit goes to the device model as well, which drops it.
        const QString text = static_cast<QInputMethodEvent *>(event)->commitString();
        if (label_img->testAttribute(Qt::WA_InputMethodEnabled))
            model->inputString(text.toStdString(), strCid, false);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const bool released = event->type() == QEvent::KeyRelease;
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        // A key without a virtual-key code goes as code 0, as the system gives it.
        const int key = zelplatform::virtualKeyOf(*keyEvent);
        // A release whose press went elsewhere (Return in the save dialog, say)
        // is not the phone's: it would reach it as a stray key-up.
        if (!released)
            heldKeys.press(key, keyEvent->isAutoRepeat());
        if (!released || heldKeys.release(key, keyEvent->isAutoRepeat()))
            model->onKeyEvent(key, released, strCid, false);
        if (released)
            emit sigReleaseKey();
        return false;
    }
    case QEvent::FocusOut:
        // The keys' releases go wherever the keyboard went.
        releaseKeys();
        return false;
    default:
        return false;
    }
}

void ZELPhonePlayer::closeEvent(QCloseEvent *event)
{
    // Stopping the stream makes the device model emit sigStopPlay, on which
    // the controller closes this window again: that close changes nothing.
    if (!bClosing) {
        bClosing = true;
        // A window closed under a held finger or key (by the application, or
        // a key press) gets no release: the phones that keep streaming, this
        // one as a thumbnail and those that repeat its input, would keep it.
        releaseTouch();
        releaseKeys();
        if (bStarted)
            ZELDeviceModel::instance()->stopPlay(strCid);
    }
    ZELBaseWid::closeEvent(event);
}
