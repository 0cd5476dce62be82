#include "zelsyncphoneitem.h"

#include "zeldevicemodel.h"
#include "zeldpitool.h"
#include "zelelidedtext.h"
#include "zelimagelabel.h"
#include "zelformparts.h"
#include "zelphonecontrolbase.h"
#include "zelstylesheet.h"
#include "zelsyncshadow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const QSize kVideoPortrait(225, 400);

} // namespace

ZELSyncPhoneItem::ZELSyncPhoneItem(QWidget *parent)
    : QWidget(parent)
{
    setupForm();
    initUi();
    initSize();
    initStyle();
}

void ZELSyncPhoneItem::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZELSyncPhoneItemClass"));
    setWindowTitle(QStringLiteral("ZELSyncPhoneItem"));
    resize(197, 53);
    auto *verticalLayout_2 = ZELForm::box<QVBoxLayout>(this, "verticalLayout_2");
    widget_bg_zelSync = ZELForm::child<QWidget>(this, "widget_bg_zelSync");
    verticalLayout_2->addWidget(widget_bg_zelSync);
    verticalLayout = ZELForm::box<QVBoxLayout>(widget_bg_zelSync, "verticalLayout");

    widget_progress = ZELForm::child<QWidget>(widget_bg_zelSync, "widget_progress");
    horizontalLayout_3 = ZELForm::box<QHBoxLayout>(widget_progress, "horizontalLayout_3");
    horizontalLayout_3->setSpacing(6);
    horizontalLayout_3->setContentsMargins(11, 11, 11, 11);
    label_tipIcon = ZELForm::child<QPushButton>(widget_progress, "label_tipIcon");
    label_tipIcon->setCheckable(true);
    label_progress = ZELForm::child<QLabel>(widget_progress, "label_progress");
    label_progress->setText(tr("TextLabel"));
    pushButton_retry = ZELForm::child<QPushButton>(widget_progress, "pushButton_retry");
    pushButton_retry->setText(tr("重试"));
    horizontalLayout_3->addWidget(label_tipIcon);
    horizontalLayout_3->addWidget(label_progress);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_3->addWidget(pushButton_retry);
    verticalLayout->addWidget(widget_progress);

    label_name = ZELForm::child<ZELElidedLabel>(widget_bg_zelSync, "label_name");
    label_name->setText(tr("TextLabel"));
    verticalLayout->addWidget(label_name);

    QMetaObject::connectSlotsByName(this);
}

ZELImageLabel *ZELSyncPhoneItem::createVideoLabel()
{
    auto *label = new ZELImageLabel(this);
    auto *paste = new QShortcut(QKeySequence(QStringLiteral("Ctrl+V")), label);
    paste->setContext(Qt::WindowShortcut);
    connect(paste, &QShortcut::activated, this, [this] { ZELDeviceModel::instance()->pasteText(strCid, true); });
    label->setFocusPolicy(Qt::StrongFocus);
    verticalLayout->insertWidget(0, label, 1);
    return label;
}

void ZELSyncPhoneItem::initUi()
{
    labelImage = createVideoLabel();
    labelImage->setMain(true);
    // The strip floats over the top of the video instead of taking a row.
    verticalLayout->removeWidget(widget_progress);
    widget_progress->setParent(this);
    widget_progress->setAttribute(Qt::WA_StyledBackground);
    widget_progress->raise();
    // It only shows the notice's kind: neither a click nor a key may flip it.
    label_tipIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_tipIcon->setFocusPolicy(Qt::NoFocus);
    label_name->setTextFormat(Qt::PlainText);
    // The video decides the tile's width: a long name is shortened, it does
    // not widen the tile and with it the page's left column.
    label_name->setSizePolicy(QSizePolicy::Ignored, label_name->sizePolicy().verticalPolicy());
    setState(ItemConnecting);
}

void ZELSyncPhoneItem::initSize()
{
    label_name->setFixedHeight(20);
    labelImage->setFixedSize(bHortial ? kVideoPortrait.transposed() : kVideoPortrait);
    widget_progress->setFixedHeight(scaled(30));
    verticalLayout->setContentsMargins(3, 3, 3, 3);
    verticalLayout->setSpacing(6);
    horizontalLayout_3->setSpacing(scaled(6));
    horizontalLayout_3->setContentsMargins(scaled(6), scaled(6), scaled(6), scaled(6));
    pushButton_retry->setFixedHeight(scaled(16));
    label_tipIcon->setFixedSize(scaled(16), scaled(16));
}

void ZELSyncPhoneItem::initStyle()
{
    widget_progress->setStyleSheet(
        QStringLiteral("QWidget#widget_progress{background:#FFFBE6;}"
                       "QLabel#label_progress{font-size:%1px;color:#1D1D1D;}"
                       "QPushButton#label_tipIcon{border-image:url(source/skin/toast/warning.png);}"
                       "QPushButton#label_tipIcon:checked{border-image:url(source/skin/toast/error.png);}")
            .arg(scaled(12)));
    // A transparent background alone leaves the toolkit's frame, drawn dark
    // over the notice bar with the text lost in it: the button reads as the
    // player's does.
    pushButton_retry->setStyleSheet(textButtonStyleSheet(QStringLiteral("pushButton_retry"), 12));
}

void ZELSyncPhoneItem::setDevice(const LogicStruct::device_node &device)
{
    if (device.cid == strCid)
        return;
    const QString oldCid = strCid;
    strCid = device.cid;
    bHasImage = false;
    bConnected = false;

    if (!oldCid.isEmpty()) {
        for (const QMetaObject::Connection &c : qAsConst(m_connections))
            disconnect(c);
        m_connections.clear();
        const QSize oldSize = labelImage->size();
        const bool inputMethod = labelImage->testAttribute(Qt::WA_InputMethodEnabled);
        const bool hadFocus = labelImage->hasFocus();
        labelImage->hide();
        labelImage->deleteLater();
        labelImage = createVideoLabel();
        labelImage->setFixedSize(oldSize);
        labelImage->setHortial(bHortial);
        labelImage->setAttribute(Qt::WA_InputMethodEnabled, inputMethod);
        if (hadFocus)
            labelImage->setFocus();
    }

    setState(ItemConnecting);
    connectControl();
    label_name->setText(device.title);
    labelImage->setCid(device.cid);
    labelImage->setMain(true);
    readCurrentState();
}

void ZELSyncPhoneItem::connectControl()
{
    ZELPhoneControlBase *control = ZELDeviceModel::instance()->getControl(strCid);
    if (!control)
        return;
    // Each handler checks that the tile still shows the phone it was made
    // for: a notification queued before a switch may still arrive after it.
    const QString cid = strCid;
    ZELImageLabel *label = labelImage;
    m_connections << connect(control, &ZELPhoneControlBase::updateImg, label, [this, cid] {
        if (cid == strCid)
            markArrived(true, false);
    });
    m_connections << connect(control, &ZELPhoneControlBase::sigConnected, label, [this, cid] {
        if (cid == strCid)
            markArrived(false, true);
    });
    m_connections << connect(control, &ZELPhoneControlBase::sigStartIM, label, [this, cid, label] {
        if (cid == strCid)
            label->setAttribute(Qt::WA_InputMethodEnabled, true);
    });
    m_connections << connect(control, &ZELPhoneControlBase::sigStopIM, label, [this, cid, label] {
        if (cid == strCid)
            label->setAttribute(Qt::WA_InputMethodEnabled, false);
    });
    m_connections << connect(control, &ZELPhoneControlBase::sigConnectFailed, this, [this, cid] {
        if (cid == strCid)
            setState(ItemFailed);
    });
}

void ZELSyncPhoneItem::showFrame()
{
    labelImage->setImage(ZELDeviceModel::instance()->getImage(strCid, false));
}

void ZELSyncPhoneItem::markArrived(bool frame, bool connected)
{
    // Every notification shows the newest picture at once; the strip goes
    // only once both a frame and the connection have been announced.
    showFrame();
    bHasImage = bHasImage || frame;
    bConnected = bConnected || connected;
    if (bHasImage && bConnected)
        setState(ItemPlaying);
}

void ZELSyncPhoneItem::readCurrentState()
{
    if (strCid.isEmpty())
        return;
    ZELDeviceModel *model = ZELDeviceModel::instance();
    // Only a full stream is the tile's. A follower made the main phone is
    // given to the tile while it still runs its sync stream, connected or
    // ended, and that stream is restarted as a play stream right after: its
    // state would leave the tile playing, or failed, over a stream that is
    // only connecting. The play stream announces itself.
    if (!model->isDevicePlaying(strCid))
        return;
    QString errCode;
    const int state = model->getDeviceConnectStatus(strCid, errCode);
    if (state == ZELPhoneControlBase::StateConnected)
        markArrived(true, true);
    else if (state == ZELPhoneControlBase::StateFailed)
        setState(ItemFailed); // its failure was announced before the tile listened
}

void ZELSyncPhoneItem::setHortial(bool b)
{
    if (b == bHortial)
        return;
    bHortial = b;
    if (!labelImage)
        return;
    labelImage->setHortial(b);
    labelImage->setFixedSize(b ? kVideoPortrait.transposed() : kVideoPortrait);
}

void ZELSyncPhoneItem::setState(int state)
{
    nState = state;
    pushButton_retry->show();
    switch (state) {
    case ItemConnecting:
        label_progress->setText(tr("正在连接，请稍等..."));
        label_tipIcon->setChecked(false);
        pushButton_retry->hide();
        widget_progress->show();
        break;
    case ItemFailed:
        label_progress->setText(tr("连接失败"));
        label_tipIcon->setChecked(true);
        pushButton_retry->setText(tr("重试"));
        widget_progress->show();
        break;
    case ItemPlaying:
        widget_progress->hide();
        break;
    default:
        break;
    }
}

void ZELSyncPhoneItem::on_pushButton_retry_clicked()
{
    setState(ItemConnecting);
    ZELDeviceModel::instance()->startPlay(strCid);
    readCurrentState();
}

void ZELSyncPhoneItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    widget_progress->setFixedWidth(width() - 6);
    widget_progress->move(3, 3);
}

void ZELSyncPhoneItem::paintEvent(QPaintEvent *)
{
    if (!labelImage)
        return;
    const QPoint topLeft = labelImage->mapTo(this, QPoint(0, 0));
    QPainter painter(this);
    zelsync::paintShadow(painter, QRect(topLeft, labelImage->size()), zelsync::ShadowFilled);
}
