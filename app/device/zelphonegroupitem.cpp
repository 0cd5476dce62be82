#include "zelphonegroupitem.h"

#include "zelactioncode.h"
#include "zelactiondata.h"
#include "zeldevicemodel.h"
#include "zeldpitool.h"
#include "zelelidedtext.h"
#include "zelformparts.h"
#include "zelgroupdevicemodel.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {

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
    using namespace ZELForm;
    setObjectName(QStringLiteral("ZELPhoneGroupItemClass"));
    verticalLayout_2 = box<QVBoxLayout>(this, "verticalLayout_2");
    widget_bg = child<QWidget>(this, "widget_bg", verticalLayout_2);
    horizontalLayout_layout = box<QHBoxLayout>(widget_bg, "horizontalLayout_layout");
    pushButton_check = child<QCheckBox>(widget_bg, "pushButton_check", horizontalLayout_layout);
    widget_itemInfo = child<QWidget>(widget_bg, "widget_itemInfo", horizontalLayout_layout, 1);
    horizontalLayout_info = box<QHBoxLayout>(widget_itemInfo, "horizontalLayout_info");
    label_state = child<QLabel>(widget_itemInfo, "label_state", horizontalLayout_info);
    label_name = child<ZELElidedLabel>(widget_itemInfo, "label_name", horizontalLayout_info, 1);
    label_name->setText(tr("云机名称"));
    pushButton_oper = child<QPushButton>(widget_itemInfo, "pushButton_oper", horizontalLayout_info);
    label_time = child<QLabel>(widget_itemInfo, "label_time", horizontalLayout_info);
    label_time->setText(tr("8天"));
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
    setFixedHeight(rowHeight());
}

int ZELPhoneGroupItem::rowHeight()
{
    return scaled(24);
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
        emit sigFunction(ActionDeviceInfo, ZELActionData::compact(QJsonObject{{QStringLiteral("cid"), m_cid}}));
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
    label_name->setText(device.title); // a label ignores the text it shows
    m_cid = device.cid;
    setPropertyIfChanged("cid", device.cid);
    setPropertyIfChanged("id", qlonglong(device.id));
    setPropertyIfChanged("groupId", qlonglong(device.userDeviceGroupId));

    m_stateColour = QLatin1String(kNormalColour);
    if (device.dmsstatus == 1) {
        m_stateColour = QLatin1String(kMaintenanceColour);
    } else if (device.deviceStatus == 1) {
        m_stateColour = QLatin1String(kGrantedOutColour);
    } else if (device.deviceStatus == 2) {
        m_stateColour = QLatin1String(kGrantedInColour);
    }
    const bool selectable = device.dmsstatus != 1 && device.deviceStatus != 1;
    const bool checked = selectable && selected;
    if (pushButton_check->isChecked() != checked)
        pushButton_check->setChecked(checked);
    if (pushButton_check->isEnabled() != selectable)
        pushButton_check->setEnabled(selectable);

    // Re-parsing a style sheet is costly: only a new state sets it.
    const QString stateStyle = QStringLiteral("QLabel#label_state{background-color:%1;border-radius:%2px;}")
                                   .arg(m_stateColour)
                                   .arg(label_state->height() / 2);
    if (stateStyle != m_appliedStateStyle) {
        label_state->setStyleSheet(stateStyle);
        m_appliedStateStyle = stateStyle;
    }

    label_time->setText(remainTimeText(device.remain_time));
}

void ZELPhoneGroupItem::setPropertyIfChanged(const char *name, const QVariant &value)
{
    if (property(name) != value)
        setProperty(name, value);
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

void ZELPhoneGroupItem::onSelectionChanged()
{
    // The box shows what the model holds, not what the signal names: a phone
    // listed under a fixed group carries the server's group id, which may be
    // an ordinary group of this account whose selection never reaches it.
    if (!pushButton_check->isEnabled() || m_cid.isEmpty())
        return;
    const bool selected = ZELDeviceModel::instance()->isDeviceSelected(m_cid);
    if (pushButton_check->isChecked() != selected)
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
