#include "zelphonegroupitem.h"

#include "zelactiondata.h"
#include "zeldevicemodel.h"
#include "zeldpitool.h"
#include "zelgroupdevicemodel.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kActionDeviceInfo = 6;

const char kNormalColour[] = "#52C41A";
const char kMaintenanceColour[] = "#ea7b84";
const char kGrantedOutColour[] = "#d2d4d3";
const char kGrantedInColour[] = "#1e78f2";

} // namespace

ZELPhoneGroupItem::ZELPhoneGroupItem(QWidget *parent)
    : ZELBaseWid(parent)
    , m_stateColour(QLatin1String(kNormalColour))
{
    setupForm();
    initUi();
    initSize();
    initStyle();
    initConnect();
    widget_itemInfo->installEventFilter(this);
}

void ZELPhoneGroupItem::setupForm()
{
    setObjectName(QStringLiteral("ZELPhoneGroupItemClass"));
    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    verticalLayout_2->setSpacing(0);

    widget_bg = new QWidget(this);
    widget_bg->setObjectName(QStringLiteral("widget_bg"));
    horizontalLayout_layout = new QHBoxLayout(widget_bg);
    horizontalLayout_layout->setObjectName(QStringLiteral("horizontalLayout_layout"));
    horizontalLayout_layout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_layout->setSpacing(0);

    pushButton_check = new QCheckBox(widget_bg);
    pushButton_check->setObjectName(QStringLiteral("pushButton_check"));
    horizontalLayout_layout->addWidget(pushButton_check);

    widget_itemInfo = new QWidget(widget_bg);
    widget_itemInfo->setObjectName(QStringLiteral("widget_itemInfo"));
    horizontalLayout_info = new QHBoxLayout(widget_itemInfo);
    horizontalLayout_info->setObjectName(QStringLiteral("horizontalLayout_info"));
    horizontalLayout_info->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_info->setSpacing(0);

    label_state = new QLabel(widget_itemInfo);
    label_state->setObjectName(QStringLiteral("label_state"));
    horizontalLayout_info->addWidget(label_state);
    label_name = new QLabel(widget_itemInfo);
    label_name->setObjectName(QStringLiteral("label_name"));
    label_name->setText(tr("云机名称"));
    horizontalLayout_info->addWidget(label_name, 1);
    pushButton_oper = new QPushButton(widget_itemInfo);
    pushButton_oper->setObjectName(QStringLiteral("pushButton_oper"));
    horizontalLayout_info->addWidget(pushButton_oper);
    label_time = new QLabel(widget_itemInfo);
    label_time->setObjectName(QStringLiteral("label_time"));
    label_time->setText(tr("8天"));
    horizontalLayout_info->addWidget(label_time);

    horizontalLayout_layout->addWidget(widget_itemInfo, 1);
    verticalLayout_2->addWidget(widget_bg);
}

void ZELPhoneGroupItem::initUi()
{
    // Phone names come from users: never read as rich text.
    label_name->setTextFormat(Qt::PlainText);
    label_time->setTextFormat(Qt::PlainText);
    widget_itemInfo->setAttribute(Qt::WA_Hover);
    pushButton_oper->hide();
    label_time->show();
}

void ZELPhoneGroupItem::initSize()
{
    pushButton_oper->setFixedSize(scaled(14), scaled(14));
    horizontalLayout_layout->setContentsMargins(2 * scaled(6) + 2 * scaled(14), 0, 0, 0);
    horizontalLayout_layout->setSpacing(scaled(6));
    horizontalLayout_info->setContentsMargins(scaled(3), 0, scaled(3), 0);
    horizontalLayout_info->setSpacing(scaled(6));
    widget_itemInfo->setFixedHeight(scaled(20));
    label_state->setFixedSize(scaled(6), scaled(6));
    setFixedHeight(scaled(24));
}

void ZELPhoneGroupItem::initStyle()
{
    setStyleSheet(QStringLiteral("QLabel#label_name{font-size:%1px;color:#1f1f1f;}"
                                 "QLabel#label_time{font-size:%1px;color:#bfbfbf;}"
                                 "QPushButton#pushButton_oper{border-image:url(source/skin/devicelist/info_gray.png);}"
                                 "QWidget#widget_itemInfo:hover{background:#f5f5f5;border-radius:2px;}"
                                 "QWidget#widget_bg{background:#ffffff;}"
                                 "QLabel#label_state{background:%2;border-radius:%3px;}")
                      .arg(scaled(12))
                      .arg(m_stateColour)
                      .arg(scaled(6) / 2));
}

void ZELPhoneGroupItem::initConnect()
{
    connect(pushButton_check, &QCheckBox::clicked, this, [this] {
        if (pushButton_check->isChecked())
            ZELDeviceModel::instance()->selectDevice(property("groupId").toLongLong(), m_cid, true);
        else
            ZELDeviceModel::instance()->unSelectDevice(m_cid);
    });
    connect(pushButton_oper, &QPushButton::clicked, this, [this] {
        emit sigFunction(kActionDeviceInfo, ZELActionData::compact(QJsonObject{{QStringLiteral("cid"), m_cid}}));
    });
    connect(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigDeviceInfoChanged, this,
            [this](const LogicStruct::device_node &node) {
                if (node.cid == m_cid)
                    label_name->setText(node.title);
            });
    connect(ZELDeviceModel::instance(), &ZELDeviceModel::sigSelectionChanged, this,
            &ZELPhoneGroupItem::onSelectionChanged);
}

void ZELPhoneGroupItem::setDevice(const LogicStruct::device_node &device, const bool &selected)
{
    label_name->setText(device.title);
    m_cid = device.cid;
    setProperty("cid", device.cid);
    setProperty("id", qlonglong(device.id));
    setProperty("groupId", qlonglong(device.userDeviceGroupId));

    m_stateColour = QLatin1String(kNormalColour);
    pushButton_check->setEnabled(true);
    pushButton_check->setChecked(selected);
    if (device.dmsstatus == 1) {
        m_stateColour = QLatin1String(kMaintenanceColour);
    } else if (device.deviceStatus == 1) {
        m_stateColour = QLatin1String(kGrantedOutColour);
    } else if (device.deviceStatus == 2) {
        m_stateColour = QLatin1String(kGrantedInColour);
    }
    if (device.dmsstatus == 1 || device.deviceStatus == 1) {
        pushButton_check->setChecked(false);
        pushButton_check->setEnabled(false);
    }

    // Re-parsing a style sheet is costly and a group list may hold thousands
    // of rows, each refilled on every refresh: only a new state sets it.
    const QString stateStyle = QStringLiteral("QLabel#label_state{background-color:%1;border-radius:%2px;}")
                                   .arg(m_stateColour)
                                   .arg(label_state->height() / 2);
    if (stateStyle != m_appliedStateStyle) {
        label_state->setStyleSheet(stateStyle);
        m_appliedStateStyle = stateStyle;
    }

    label_time->setText(remainTimeText(device.remain_time));
}

QString ZELPhoneGroupItem::remainTimeText(qint64 remainTime)
{
    const qint32 seconds = qint32(quint32(quint64(remainTime) & 0xffffffffu));
    const qint32 totalMinutes = seconds / 60;
    const qint32 totalHours = totalMinutes / 60;
    const qint32 days = totalHours / 24;
    const qint32 hours = totalHours % 24;
    const qint32 minutes = totalMinutes % 60;
    if (days > 999)
        return tr("999+天");
    if (days > 0)
        return tr("%1天").arg(days);
    if (hours > 0)
        return tr("%1小时").arg(hours);
    return tr("%1分钟").arg(minutes);
}

void ZELPhoneGroupItem::onSelectionChanged(qlonglong groupId, const QString &cid, bool selected)
{
    if (!pushButton_check->isEnabled())
        return;
    const qlonglong rowGroup = property("groupId").toLongLong();
    if (groupId == -1) {
        if (rowGroup != ZELGroupDeviceModel::kGrantedOutGroupId)
            pushButton_check->setChecked(selected);
        return;
    }
    if (groupId == rowGroup && (cid.isEmpty() || cid == m_cid))
        pushButton_check->setChecked(selected);
}

bool ZELPhoneGroupItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget_itemInfo) {
        if (event->type() == QEvent::HoverEnter) {
            label_time->hide();
            pushButton_oper->show();
        } else if (event->type() == QEvent::HoverLeave) {
            label_time->show();
            pushButton_oper->hide();
        }
    }
    return ZELBaseWid::eventFilter(watched, event);
}
