#include "zelmainwid.h"

#include "caboutwid.h"
#include "cupgradewid.h"
#include "zelactioncode.h"
#include "zelconfirmwid.h"
#include "zeldevicewid.h"
#include "zeldpitool.h"
#include "zelexternalurl.h"
#include "zelformparts.h"
#include "zellogicgroup.h"
#include "zeltoastwid.h"
#include "zelusermodel.h"
#include "zelwebpopup.h"
#include "zelwebviewbase.h"

#include <QButtonGroup>
#include <QEvent>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The drop shadow round the panel, in plain pixels.
constexpr int kShadowMargin = 5;
constexpr int kButtonOk = 0x400;
constexpr int kButtonCancel = 0x400000;

} // namespace

ZELMainWid::ZELMainWid(QWidget *parent)
    : ZELBaseWid(parent)
{
    setupForm();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Quorrin"));
    widget_right->installEventFilter(this);
    pLogicGroup = new ZELLogicGroup;
    initUi();
    initStyle();
    initSize();
    initConnect();
    initUserInfo();
    toolButton_device->setChecked(true);
    on_toolButton_device_clicked();
}

ZELMainWid::~ZELMainWid()
{
    pLogicGroup->deleteLater();
}

void ZELMainWid::setupForm()
{
    setObjectName(QStringLiteral("ZELMainWidClass"));
    resize(741, 442);

    verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    widget_shadow = new QWidget(this);
    widget_shadow->setObjectName(QStringLiteral("widget_shadow"));
    verticalLayout_4 = new QVBoxLayout(widget_shadow);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    widget_sysbk = new QWidget(widget_shadow);
    widget_sysbk->setObjectName(QStringLiteral("widget_sysbk"));
    widget_sysbk->setAttribute(Qt::WA_StyledBackground);
    verticalLayout_2 = new QVBoxLayout(widget_sysbk);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));

    // Title bar.
    widget_top = new QWidget(widget_sysbk);
    widget_top->setObjectName(QStringLiteral("widget_top"));
    widget_top->setAttribute(Qt::WA_StyledBackground);
    horizontalLayout = new QHBoxLayout(widget_top);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    label_title = new QLabel(widget_top);
    label_title->setObjectName(QStringLiteral("label_title"));
    horizontalLayout_2->addWidget(label_title);
    horizontalLayout->addLayout(horizontalLayout_2);
    label_ver = new QLabel(widget_top);
    label_ver->setObjectName(QStringLiteral("label_ver"));
    horizontalLayout->addWidget(label_ver);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    widget_user = new QWidget(widget_top);
    widget_user->setObjectName(QStringLiteral("widget_user"));
    horizontalLayout_3 = new QHBoxLayout(widget_user);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(6);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    label_user = new QLabel(widget_user);
    label_user->setObjectName(QStringLiteral("label_user"));
    // The account comes from the sign-in reply: never read it as markup.
    label_user->setTextFormat(Qt::PlainText);
    horizontalLayout_3->addWidget(label_user, 0, Qt::AlignVCenter);
    pushButton_exitLogin = ZELForm::child<QPushButton>(widget_user, "pushButton_exitLogin");
    horizontalLayout_3->addWidget(pushButton_exitLogin, 0, Qt::AlignVCenter);
    horizontalLayout->addWidget(widget_user);
    pushButton_upgrade = ZELForm::child<QPushButton>(widget_top, "pushButton_upgrade");
    horizontalLayout->addWidget(pushButton_upgrade);
    pushButton_about = ZELForm::child<QPushButton>(widget_top, "pushButton_about");
    horizontalLayout->addWidget(pushButton_about);
    pushButton_service = ZELForm::child<QPushButton>(widget_top, "pushButton_service");
    horizontalLayout->addWidget(pushButton_service);
    horizontalLayout_sizeBtn = new QHBoxLayout;
    horizontalLayout_sizeBtn->setObjectName(QStringLiteral("horizontalLayout_sizeBtn"));
    horizontalLayout_sizeBtn->setContentsMargins(0, 0, 0, 0);
    pushButton_min = ZELForm::child<QPushButton>(widget_top, "pushButton_min");
    pushButton_max = ZELForm::child<QPushButton>(widget_top, "pushButton_max");
    pushButton_restore = ZELForm::child<QPushButton>(widget_top, "pushButton_restore");
    pushButton_close = ZELForm::child<QPushButton>(widget_top, "pushButton_close");
    for (QPushButton *b : {pushButton_min, pushButton_max, pushButton_restore, pushButton_close}) {
        b->setCursor(Qt::PointingHandCursor);
        horizontalLayout_sizeBtn->addWidget(b);
    }
    horizontalLayout->addLayout(horizontalLayout_sizeBtn);
    verticalLayout_2->addWidget(widget_top);

    // Navigation column and content area.
    widget_bg = new QWidget(widget_sysbk);
    widget_bg->setObjectName(QStringLiteral("widget_bg"));
    widget_bg->setAttribute(Qt::WA_StyledBackground);
    verticalLayout = new QVBoxLayout(widget_bg);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    widget_content = new QWidget(widget_bg);
    widget_content->setObjectName(QStringLiteral("widget_content"));
    horizontalLayout_contentArea = new QHBoxLayout(widget_content);
    horizontalLayout_contentArea->setObjectName(QStringLiteral("_2"));
    widget_left = new QWidget(widget_content);
    widget_left->setObjectName(QStringLiteral("widget_left"));
    widget_left->setAttribute(Qt::WA_StyledBackground);
    verticalLayout_left = new QVBoxLayout(widget_left);
    verticalLayout_left->setObjectName(QStringLiteral("verticalLayout_left"));
    verticalLayout_left->setSpacing(6);
    toolButton_device = new QToolButton(widget_left);
    toolButton_device->setObjectName(QStringLiteral("toolButton_device"));
    toolButton_device->setCheckable(true);
    toolButton_device->setAutoRaise(false);
    verticalLayout_left->addWidget(toolButton_device, 0, Qt::AlignHCenter);
    toolButton_shop = new QToolButton(widget_left);
    toolButton_shop->setObjectName(QStringLiteral("toolButton_shop"));
    toolButton_shop->setCheckable(true);
    verticalLayout_left->addWidget(toolButton_shop, 0, Qt::AlignHCenter);
    verticalLayout_left->addItem(new QSpacerItem(20, 457, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout_contentArea->addWidget(widget_left, 0);
    widget_right = new QWidget(widget_content);
    widget_right->setObjectName(QStringLiteral("widget_right"));
    widget_right->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    horizontalLayout_content = new QHBoxLayout(widget_right);
    horizontalLayout_content->setObjectName(QStringLiteral("horizontalLayout_content"));
    horizontalLayout_contentArea->addWidget(widget_right, 1);
    verticalLayout->addWidget(widget_content);
    verticalLayout_2->addWidget(widget_bg, 1);

    verticalLayout_4->addWidget(widget_sysbk);
    verticalLayout_3->addWidget(widget_shadow);

    QMetaObject::connectSlotsByName(this);
}

void ZELMainWid::initUi()
{
    setAttribute(Qt::WA_TranslucentBackground);
    label_title->setText(tr("Quorrin客户端"));
    pushButton_exitLogin->setText(tr("退出"));
    pushButton_upgrade->setText(tr("检查更新"));
    pushButton_service->setText(tr("联系客服"));
    pushButton_service->setToolTip(tr("联系客服"));
    pushButton_about->setText(tr("关于"));
    toolButton_device->setText(tr("设备"));
    toolButton_shop->setText(tr("购买"));
    toolButton_device->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolButton_shop->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolButton_device->setIcon(QIcon(QStringLiteral("source/skin/device.png")));
    toolButton_shop->setIcon(QIcon(QStringLiteral("source/skin/shop.png")));
    m_navGroup = new QButtonGroup(this);
    m_navGroup->setExclusive(true);
    m_navGroup->addButton(toolButton_device);
    m_navGroup->addButton(toolButton_shop);

    // The window paints the drop shadow in the panel's margin itself
    // (paintEvent): a graphics effect on the panel would render the whole
    // window through a pixmap on every thumbnail frame, and under X it paints
    // over the scroll areas of the popups laid over it.
    verticalLayout_4->setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);

    sizeWindow = ZELDpiTool::getWindowSize();
    resize(sizeWindow);
    if (ZELDpiTool::isFitScreen()) {
        restoreWindow();
    } else {
        // The window fills the screen and stays so.
        maximizeWindow();
        pushButton_max->hide();
        pushButton_restore->hide();
    }
}

void ZELMainWid::initStyle()
{
    widget_sysbk->setStyleSheet(QStringLiteral("QWidget#widget_sysbk{background-color:#FFFFFF;border-radius:5px;}"));
    widget_top->setStyleSheet(QStringLiteral("QWidget#widget_top{background-color:#F7F7F7;"
                                             "border-top-left-radius:5px;border-top-right-radius:5px;}"));
    widget_bg->setStyleSheet(QStringLiteral("QWidget#widget_bg{background-color:#FFFFFF;"
                                            "border-bottom-left-radius:5px;border-bottom-right-radius:5px;}"));
    widget_left->setStyleSheet(QStringLiteral("QWidget#widget_left{border-right:2px solid #F7F7F7;}"));

    const QString textButton = QStringLiteral(
        "QPushButton#%1{font-size:%2px;color:#9E9E9E;background:transparent;border:none;"
        "padding-left:%3px;padding-right:%3px;}"
        "QPushButton#%1:hover{background-color:#E8E8E8;border-radius:%4px;font-size:%2px;color:#9E9E9E;"
        "padding-left:%3px;padding-right:%3px;}");
    QString sheet = QStringLiteral("QLabel#label_title{font-size:%1px;color:#353535;}"
                                   "QLabel#label_ver{font-size:%2px;color:#9E9E9E;}"
                                   "QLabel#label_user{font-size:%1px;color:#CBCBCB;}")
                        .arg(scaled(14))
                        .arg(scaled(12));
    for (const char *name : {"pushButton_exitLogin", "pushButton_about", "pushButton_upgrade", "pushButton_service"})
        sheet += textButton.arg(QLatin1String(name)).arg(scaled(14)).arg(scaled(10)).arg(scaled(4));
    setStyleSheet(sheet);

    const QString navButton = QStringLiteral(
        "QToolButton{font-size:%1px;color:#353535;background:transparent;border:none;padding-top:13px;}"
        "QToolButton:checked,QToolButton:hover{background-color:#E0F2FE;border-radius:%2px;font-size:%1px;"
        "color:#353535;border:none;padding-top:13px;}");
    toolButton_device->setStyleSheet(navButton.arg(scaled(14)).arg(scaled(4)));
    toolButton_shop->setStyleSheet(navButton.arg(scaled(14)).arg(scaled(4)));

    const QString image = QStringLiteral("QPushButton{border-image:url(%1);}");
    pushButton_min->setStyleSheet(image.arg(QLatin1String("source/skin/main_min.png")));
    pushButton_max->setStyleSheet(image.arg(QLatin1String("source/skin/main_max.png")));
    pushButton_restore->setStyleSheet(image.arg(QLatin1String("source/skin/restore.png")));
    pushButton_close->setStyleSheet(image.arg(QLatin1String("source/skin/main_close.png")));
}

void ZELMainWid::initSize()
{
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    verticalLayout_4->setSpacing(0);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    widget_top->setFixedHeight(scaled(40));
    horizontalLayout->setContentsMargins(scaled(16), 0, scaled(16), 0);
    horizontalLayout->setSpacing(scaled(20));
    for (QPushButton *b : {pushButton_exitLogin, pushButton_upgrade, pushButton_about, pushButton_service})
        b->setFixedHeight(scaled(30));
    horizontalLayout_sizeBtn->setSpacing(scaled(9));
    for (QPushButton *b : {pushButton_min, pushButton_max, pushButton_restore, pushButton_close})
        b->setFixedSize(scaled(14), scaled(14));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_contentArea->setSpacing(0);
    horizontalLayout_contentArea->setContentsMargins(0, 0, 0, 0);
    verticalLayout_left->setContentsMargins(scaled(8), scaled(8), scaled(8), 0);
    toolButton_device->setIconSize(QSize(scaled(14), scaled(22)));
    toolButton_device->setFixedSize(scaled(54), scaled(74));
    toolButton_shop->setIconSize(QSize(scaled(24), scaled(24)));
    toolButton_shop->setFixedSize(scaled(54), scaled(74));
    horizontalLayout_content->setSpacing(0);
    horizontalLayout_content->setContentsMargins(scaled(0), scaled(0), scaled(5), scaled(5));
}

void ZELMainWid::initConnect()
{
    connect(pushButton_close, &QPushButton::clicked, this, [this] { emit sigFunction(ActionClose, QString()); });
    connect(pushButton_min, &QPushButton::clicked, this, [this] { emit sigFunction(ActionMinimize, QString()); });
    connect(pushButton_max, &QPushButton::clicked, this, [this] { emit sigFunction(ActionMaximize, QString()); });
    connect(pushButton_restore, &QPushButton::clicked, this, [this] { emit sigFunction(ActionRestore, QString()); });
    connect(pLogicGroup, &ZELLogicGroup::sigCustomerServiceCallBack, this, &ZELMainWid::sltCustomerService);
    connect(pLogicGroup, &ZELLogicGroup::sigUpgradeInfoCallBack, this, &ZELMainWid::sltUpgradeInfo);
}

void ZELMainWid::initUserInfo()
{
    label_user->setText(ZELUserModel::Instance()->getAccount());
    label_ver->setText(QStringLiteral("v_") + QLatin1String(kClientVersion));
}

void ZELMainWid::maximizeWindow()
{
    pushButton_max->hide();
    pushButton_restore->show();
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    showMaximized();
}

void ZELMainWid::restoreWindow()
{
    pushButton_max->show();
    pushButton_restore->hide();
    verticalLayout_4->setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
    showNormal();
}

QMargins ZELMainWid::getShadowMargins() const
{
    return verticalLayout_4->contentsMargins();
}

void ZELMainWid::showContentPage(QWidget *page)
{
    if (page == pCurrentWid)
        return;
    if (page && pShopWid) {
        pShopWid->hide();
        pShopWid->deleteLater();
        pShopWid = nullptr;
    }
    if (pCurrentWid)
        pCurrentWid->hide();
    pCurrentWid = page;
    if (page) {
        page->show();
        horizontalLayout_content->addWidget(page);
    }
}

void ZELMainWid::on_toolButton_device_clicked()
{
    if (!pDeviceWid) {
        pDeviceWid = new ZELDeviceWid(this);
        pDeviceWid->hide();
        connect(pDeviceWid, &ZELDeviceWid::sigFunction, this, &ZELMainWid::sigFunction);
    }
    if (!pDeviceWid->isVisible())
        pDeviceWid->refreshList();
    showContentPage(pDeviceWid);
}

void ZELMainWid::on_toolButton_shop_clicked()
{
    if (!pShopWid) {
        ZELWebViewBase *shop = createShopPage();
        connect(shop, &ZELWebViewBase::sigFunctionClicked, this, [this](int action, QString) {
            if (action != ActionGoDevicePage)
                return;
            on_toolButton_device_clicked();
            toolButton_device->setChecked(true);
        });
        // The page lies over the content area from inside it, outside its
        // layout, so that whatever is laid over the window or its body (a
        // popup, the failed-load box) stays above it, whichever was first.
        shop->setParent(widget_right);
        pShopWid = shop;
    }
    pShopWid->setGeometry(widget_right->rect());
    pShopWid->show();
    showContentPage(nullptr);
}

bool ZELMainWid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget_right && event->type() == QEvent::Resize && pShopWid && pShopWid->isVisible())
        on_toolButton_shop_clicked();
    return ZELBaseWid::eventFilter(watched, event);
}

void ZELMainWid::on_pushButton_exitLogin_clicked()
{
    emit sigFunction(ActionLogout, QString());
}

void ZELMainWid::on_pushButton_about_clicked()
{
    auto *frame = new ZELBasePopupWid(tr("关于"), nullptr);
    frame->setContent(new CAboutWid(nullptr));
}

void ZELMainWid::on_pushButton_service_clicked()
{
    pLogicGroup->requestCustomerServiceUrl();
}

void ZELMainWid::sltCustomerService(const QString &strUrl)
{
    if (strUrl.isEmpty()) {
        ZELToastWid::showToast(this, 2, tr("网络异常，请检查网络后重试"), 3);
        return;
    }
    const QUrl url(strUrl, QUrl::TolerantMode);
    if (!zelweb::isWebAddress(url))
        ZELToastWid::showToast(this, 2, tr("客服地址无效，请稍后重试"), 3);
    else if (!zelweb::openExternalUrl(url))
        // A good address that the desktop could not hand to a browser.
        ZELToastWid::showToast(this, 2, zelweb::noBrowserText(), 3);
}

void ZELMainWid::on_pushButton_upgrade_clicked()
{
    pLogicGroup->requestUpgradeInfo();
}

void ZELMainWid::sltUpgradeInfo(int upgradeStatus, QString downloadUrl, QString versionName)
{
    const bool silent = bSilentUpgradeCheck;
    bSilentUpgradeCheck = false;

    QString title = tr("发现新版本");
    QString text = versionName;
    int buttons = 0;
    QStringList texts;
    if (upgradeStatus == 1) {
        buttons = kButtonOk;
        texts = QStringList{tr("立即更新")};
    } else if (upgradeStatus == 2) {
        buttons = kButtonOk | kButtonCancel;
        texts = QStringList{tr("立即更新"), tr("下次再说")};
    } else if (silent) {
        return;
    } else if (upgradeStatus == -1) {
        ZELToastWid::showToast(this, 2, tr("检查更新失败，请检查网络后重试"), 3);
        return;
    } else {
        title = tr("已经是最新版本");
        text = QLatin1String(kClientVersion);
        buttons = kButtonCancel;
        texts = QStringList{tr("确定")};
    }
    ZELConfirmWid *box = ZELConfirmWid::showConfirm(title, text, buttons, nullptr, texts);
    if (upgradeStatus == 1 || upgradeStatus == 2) {
        // Once the installer runs, or the user quits a failed forced
        // upgrade, the popup ends the whole program itself.
        connect(box, &ZELConfirmWid::sigAccept, this,
                [downloadUrl, upgradeStatus] { CUpgradeWid::showUpgrade(downloadUrl, upgradeStatus); });
    }
}

void ZELMainWid::paintEvent(QPaintEvent *event)
{
    ZELBaseWid::paintEvent(event);
    const int margin = getShadowMargins().left();
    if (margin <= 0)
        return;
    // Gray rings that fade outward, as a blur of the panel's edge would.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF panel = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    for (int ring = 1; ring <= margin; ++ring) {
        QColor colour(Qt::gray);
        colour.setAlpha(90 * (margin - ring + 1) / (margin * 2));
        painter.setPen(QPen(colour, 1));
        painter.drawRoundedRect(panel.adjusted(-ring + 0.5, -ring + 0.5, ring - 0.5, ring - 0.5), 5 + ring, 5 + ring);
    }
}

void ZELMainWid::mousePressEvent(QMouseEvent *event)
{
    ZELBaseWid::mousePressEvent(event);
    const QRect title(widget_top->mapTo(this, QPoint(0, 0)), widget_top->size());
    if (event->button() == Qt::LeftButton && title.contains(mapFromGlobal(event->globalPos()))) {
        bDragging = true;
        ptDragLast = event->globalPos();
    }
}

void ZELMainWid::mouseMoveEvent(QMouseEvent *event)
{
    ZELBaseWid::mouseMoveEvent(event);
    if (!bDragging)
        return;
    const QPoint now = event->globalPos();
    move(pos() + now - ptDragLast);
    ptDragLast = now;
}

void ZELMainWid::mouseReleaseEvent(QMouseEvent *event)
{
    ZELBaseWid::mouseReleaseEvent(event);
    bDragging = false;
    ptDragLast = QPoint(-1, -1);
}

void ZELMainWid::mouseDoubleClickEvent(QMouseEvent *event)
{
    ZELBaseWid::mouseDoubleClickEvent(event);
}
