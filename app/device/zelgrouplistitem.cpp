#include "zelgrouplistitem.h"

#include "zelauthorisation.h"
#include "zelbasepopupwid.h"
#include "zelconfirmwid.h"
#include "zeldevicemodel.h"
#include "zeldpitool.h"
#include "zelelidedtext.h"
#include "zelformparts.h"
#include "zelgroupdevicemodel.h"
#include "zellogicgroup.h"
#include "zelnewgroupwid.h"
#include "zelphonegroupitem.h"
#include "zelstylesheet.h"
#include "zeltoastwid.h"
#include "zelvisiblepart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <list>

namespace {

// Entries of the group menu, by their "id" property.
constexpr int kMenuInvert = 1;
constexpr int kMenuRename = 2;
constexpr int kMenuDelete = 3;

// Phone rows made beyond each edge of the screen, so a small scroll finds
// its rows there.
constexpr int kMarginRows = 4;

// The controls of a phone row that can take the keyboard, in the same order
// in every row: a control is known by its place here, as every row is built
// alike while a pointer may by then be in a row showing another phone.
QList<QWidget *> focusableControls(const QWidget *row)
{
    QList<QWidget *> controls;
    for (QWidget *w : row->findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus)
            controls << w;
    return controls;
}

} // namespace

ZELGroupListItem::ZELGroupListItem(QWidget *parent)
    : ZELBaseWid(parent)
{
    setupForm();
    m_groupApi = new ZELLogicGroup;
    initUi();
    initConnect();
    initSize();
    initStyle();
    widget_groupInfo->installEventFilter(this);
    m_visiblePart = new ZELVisiblePart(widget_item, [this] { placeDeviceRows(false); });
}

ZELGroupListItem::~ZELGroupListItem()
{
    m_groupApi->deleteLater();
}

void ZELGroupListItem::setupForm()
{
    using namespace ZELForm;
    setObjectName(QStringLiteral("ZELGroupListItemClass"));
    verticalLayout_2 = box<QVBoxLayout>(this, "verticalLayout_2");
    widget_bg = child<QWidget>(this, "widget_bg", verticalLayout_2);
    verticalLayout = box<QVBoxLayout>(widget_bg, "verticalLayout");

    // The header line.
    widget_group = child<QWidget>(widget_bg, "widget_group", verticalLayout);
    horizontalLayout_3 = box<QHBoxLayout>(widget_group, "horizontalLayout_3");
    widget_expand = child<QWidget>(widget_group, "widget_expand", horizontalLayout_3);
    horizontalLayout_2 = box<QHBoxLayout>(widget_expand, "horizontalLayout_2");
    pushButton_expand_retract = child<QPushButton>(widget_expand, "pushButton_expand_retract", horizontalLayout_2);
    pushButton_expand_retract->setCheckable(true);
    pushButton_check = child<QCheckBox>(widget_group, "pushButton_check", horizontalLayout_3);
    widget_groupInfo = child<QWidget>(widget_group, "widget_groupInfo", horizontalLayout_3);
    horizontalLayout_info = box<QHBoxLayout>(widget_groupInfo, "horizontalLayout_info");
    label_name = child<ZELElidedLabel>(widget_groupInfo, "label_name", horizontalLayout_info);
    label_name->setText(tr("分组名称"));
    horizontalLayout_info->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_oper = child<QPushButton>(widget_groupInfo, "pushButton_oper", horizontalLayout_info);
    label_cal = child<QLabel>(widget_groupInfo, "label_cal", horizontalLayout_info);
    label_cal->setText(tr("已选中5/5"));

    // The phone rows, placed by their position in the group, not by a layout.
    widget_item = child<QWidget>(widget_bg, "widget_item", verticalLayout);

    QMetaObject::connectSlotsByName(this);
}

void ZELGroupListItem::initUi()
{
    // Group names come from users: never read as rich text.
    label_name->setTextFormat(Qt::PlainText);
    label_cal->setTextFormat(Qt::PlainText);
    widget_groupInfo->setAttribute(Qt::WA_Hover);
    pushButton_oper->hide();
    label_cal->show();
    pushButton_expand_retract->hide();
    pushButton_check->setTristate(true);
    pushButton_check->setCheckState(Qt::Unchecked);
    // A new row starts collapsed.
    widget_item->hide();
}

void ZELGroupListItem::initSize()
{
    pushButton_expand_retract->setFixedSize(scaled(10), scaled(10));
    widget_expand->setFixedWidth(scaled(14));
    pushButton_oper->setFixedSize(scaled(14), scaled(14));
    horizontalLayout_info->setContentsMargins(scaled(3), 0, scaled(3), 0);
    horizontalLayout_info->setSpacing(scaled(6));
    verticalLayout->setSpacing(0);
    widget_groupInfo->setFixedHeight(scaled(20));
    widget_group->setFixedHeight(scaled(24));
    setFixedHeight(scaled(24));
}

void ZELGroupListItem::initStyle()
{
    widget_group->setStyleSheet(
        QStringLiteral("QPushButton#pushButton_expand_retract{border-image:url(source/skin/devicelist/expand.png);}"
                       "QPushButton#pushButton_expand_retract:checked{border-image:url(source/skin/devicelist/retract.png);}"
                       "QPushButton#pushButton_oper{border-image:url(source/skin/devicelist/more.png);}"
                       "QLabel#label_name{font-size:%1px;color:#1f1f1f;}"
                       "QLabel#label_cal{font-size:%1px;color:#bfbfbf;}"
                       "QWidget#widget_groupInfo:hover{background:#f5f5f5;border-radius:2px;}")
            .arg(scaled(12)));
    pushButton_check->setStyleSheet(checkBoxStyleSheet());
}

void ZELGroupListItem::initConnect()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    connect(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigDeviceChanged, this, [this](qlonglong id) {
        if (id == groupId() || id == -1)
            refreshDevices();
    });
    connect(model, &ZELDeviceModel::sigSelectionChanged, this, [this](qlonglong id, const QString &cid, bool) {
        if (id == groupId() || id == -1 || selectionMovedUnder(cid))
            refreshDevices();
    });
    connect(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigDeviceInfoChanged, this,
            &ZELGroupListItem::onDeviceInfoChanged);
    connect(m_groupApi, &ZELLogicGroup::sigDeleteGroup, this, &ZELGroupListItem::onDeleteReply);
    connect(model, &ZELDeviceModel::sigGroupSelectChanged, this, [this](qlonglong id) {
        if (id == groupId() || selectionMovedUnder(QString()))
            refreshDevices();
    });
}

// A selection names a group that need not be this one though it changes a
// phone listed here: a fixed group lists its phones with the server's group
// id, a search hit names the group the service answered with, and a phone
// may be listed in two groups. The row follows when a phone it shows (the
// one named, or any for a whole group) changed since it read them.
bool ZELGroupListItem::selectionMovedUnder(const QString &cid) const
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    for (const auto &entry : m_devices) {
        if (!cid.isEmpty() && entry.second.cid != cid)
            continue;
        if (entry.first != model->isDeviceSelected(entry.second.cid))
            return true;
    }
    return false;
}

qint64 ZELGroupListItem::groupId() const
{
    return property("id").toLongLong();
}

QString ZELGroupListItem::groupName() const
{
    return label_name->text();
}

bool ZELGroupListItem::isExpanded() const
{
    return pushButton_expand_retract->isChecked();
}

void ZELGroupListItem::setGroupInfo(const LogicStruct::device_group &group)
{
    label_name->setText(group.name);
    setProperty("id", qlonglong(group.id));
    setProperty("num", group.num);
    refreshDevices();
    if (group.id == ZELGroupDeviceModel::kGrantedOutGroupId)
        pushButton_oper->hide();
    if (group.num <= 0) {
        pushButton_expand_retract->hide();
        pushButton_check->setEnabled(false);
    } else {
        pushButton_expand_retract->show();
        pushButton_check->setEnabled(group.id != ZELGroupDeviceModel::kGrantedOutGroupId);
    }
}

Qt::CheckState ZELGroupListItem::listCheckState() const
{
    // A group with nothing the user could select holds nothing back: no
    // phones, a disabled box, or only phones under maintenance not selected.
    if (m_devices.empty() || m_nothingToSelect || !pushButton_check->isEnabled())
        return Qt::Checked;
    return pushButton_check->checkState();
}

void ZELGroupListItem::setCheckState(int selected, int total, int setAside)
{
    // Phones under maintenance that are not selected can never be: a group
    // whose other phones are all selected counts as fully selected. One that
    // was selected before it went under maintenance stays selected, so it
    // counts among the selected, never among those set aside.
    Qt::CheckState state = Qt::PartiallyChecked;
    if (total == selected && selected > 0)
        state = Qt::Checked;
    else if (selected == 0)
        state = Qt::Unchecked;
    else if (total == selected + setAside)
        state = Qt::Checked;
    // The box repaints on every set, even of the state it shows.
    if (pushButton_check->checkState() != state)
        pushButton_check->setCheckState(state);
}

void ZELGroupListItem::refreshDevices()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    std::list<LogicStruct::device_node> phones = ZELGroupDeviceModel::instance()->getGroupDeivce(groupId());
    std::vector<std::pair<bool, LogicStruct::device_node>> devices;
    devices.reserve(phones.size());
    int selected = 0;
    // Not selected and never to be: under maintenance, or authorised to
    // another account, which the model takes through no group.
    const ZELAuthorisation authorisation = ZELAuthorisation::current();
    int setAside = 0;
    for (LogicStruct::device_node &phone : phones) {
        const bool isSelected = model->isDeviceSelected(phone.cid);
        selected += isSelected ? 1 : 0;
        setAside += !isSelected && (phone.dmsstatus == 1 || authorisation.toOther(phone)) ? 1 : 0;
        devices.emplace_back(isSelected, std::move(phone));
    }
    m_devices.swap(devices);
    const int total = int(m_devices.size());
    m_nothingToSelect = total > 0 && setAside == total;
    setCheckState(selected, total, setAside);

    if (m_devices.empty()) {
        clearDeviceRows();
        pushButton_expand_retract->setChecked(false);
        widget_item->hide();
        m_visiblePart->setFollowing(false);
    } else if (pushButton_expand_retract->isChecked()) {
        buildDeviceRows();
    }
    label_cal->setText(tr("选中%1/%2").arg(selected).arg(total));
    updateHeight();
}

void ZELGroupListItem::buildDeviceRows()
{
    if (m_devices.empty()) {
        clearDeviceRows();
        return;
    }
    // As tall as every phone's row, so the list scrolls over the whole group;
    // sized before the rows are placed, so they go where the group shows.
    const int height = int(m_devices.size()) * ZELPhoneGroupItem::rowHeight();
    if (widget_item->minimumHeight() != height || widget_item->maximumHeight() != height)
        widget_item->setFixedHeight(height);
    updateHeight();
    placeDeviceRows(true);
}

void ZELGroupListItem::placeDeviceRows(bool refill)
{
    const int total = int(m_devices.size());
    int first = 0;
    int last = 0; // one past
    if (isExpanded() && !widget_item->isHidden()) {
        const QRect seen = ZELVisiblePart::of(widget_item);
        if (!seen.isEmpty()) {
            const int h = ZELPhoneGroupItem::rowHeight();
            first = qMax(0, seen.top() / h - kMarginRows);
            last = qMin(total, seen.bottom() / h + 1 + kMarginRows);
        }
    }
    const int width = widget_item->width();
    const bool widthChanged = width != m_rowsWidth;
    m_rowsWidth = width;

    // Rows whose position left the screen wait for the positions that came on.
    for (auto it = m_phoneRows.begin(); it != m_phoneRows.end();) {
        if (it->first < first || it->first >= last) {
            letGoOfRow(it->second);
            m_spareRows.push_back(it->second);
            it = m_phoneRows.erase(it);
        } else {
            ++it;
        }
    }
    const int h = ZELPhoneGroupItem::rowHeight();
    bool placedNew = false;
    for (int index = first; index < last; ++index) {
        const auto &entry = m_devices[size_t(index)];
        const auto placed = m_phoneRows.find(index);
        if (placed != m_phoneRows.end()) {
            if (refill) {
                // The list changed under the row: its place now shows another phone.
                if (placed->second->cid() != entry.second.cid)
                    letGoOfRow(placed->second);
                placed->second->setDevice(entry.second, entry.first);
            }
            if (widthChanged)
                placed->second->setGeometry(0, index * h, width, h);
            continue;
        }
        ZELPhoneGroupItem *row = spareRow();
        m_phoneRows.emplace(index, row);
        placedNew = true;
        row->setGeometry(0, index * h, width, h);
        row->setDevice(entry.second, entry.first);
        row->show();
    }
    for (ZELPhoneGroupItem *row : m_spareRows)
        if (!row->isHidden())
            row->hide();
    if (placedNew)
        chainRowsForTab();
    returnParkedFocus();
}

// A row enters the window's focus chain where it was made, and keeps that
// place when it is given to another position: Tab walked the phones in the
// order their rows were made and left the group early. The rows placed follow
// the group's header in the phones' order (a row keeps its position until it
// leaves the screen, so only rows placed anew change that order); Tab onto a
// row beyond the screen's edge scrolls it on, which places the rows after it.
void ZELGroupListItem::chainRowsForTab()
{
    QWidget *previous = pushButton_oper; // the header's last control
    for (const auto &placed : m_phoneRows) {
        for (QWidget *control : focusableControls(placed.second)) {
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
}

// Rows are reused by position, so a row that keeps the keyboard or the hover
// when it is given to another phone acts for a phone the user never chose:
// Space would tick the new phone's box. The keyboard waits on the phone area
// itself (no key works anything there) until the phone's own row shows again;
// the hover look goes, as the pointer is no longer over the phone it showed.
// The keyboard is the window's own focus child, not the application's: with
// another window in front, it is where the keyboard goes once this window is
// active again.
void ZELGroupListItem::letGoOfRow(ZELPhoneGroupItem *row)
{
    QWidget *focused = window()->focusWidget();
    if (focused && (focused == row || row->isAncestorOf(focused))) {
        m_parkedFocusCid = row->cid();
        m_parkedFocusControl = focusableControls(row).indexOf(focused);
        widget_item->setFocus(Qt::OtherFocusReason);
    }
    QList<QWidget *> widgets = row->findChildren<QWidget *>();
    widgets.prepend(row);
    for (QWidget *w : qAsConst(widgets)) {
        if (!w->testAttribute(Qt::WA_UnderMouse))
            continue;
        w->setAttribute(Qt::WA_UnderMouse, false);
        if (w->testAttribute(Qt::WA_Hover)) {
            QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), w->mapFromGlobal(QCursor::pos()));
            QCoreApplication::sendEvent(w, &leave);
        }
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w, &leave);
        w->update();
    }
}

void ZELGroupListItem::returnParkedFocus()
{
    if (m_parkedFocusCid.isEmpty())
        return;
    if (window()->focusWidget() != widget_item) {
        // The user took the keyboard elsewhere meanwhile.
        m_parkedFocusCid.clear();
        return;
    }
    for (const auto &placed : m_phoneRows) {
        if (placed.second->cid() != m_parkedFocusCid)
            continue;
        const QList<QWidget *> controls = focusableControls(placed.second);
        QWidget *target = controls.value(m_parkedFocusControl, placed.second);
        if (target->isVisible() && target->isEnabled())
            target->setFocus(Qt::OtherFocusReason);
        m_parkedFocusCid.clear();
        return;
    }
}

// Hiding a control that has the keyboard passes it on along the window's
// focus chain, which may be another phone's box: the group's header takes
// it first.
void ZELGroupListItem::keepFocusOffRows(QWidget *holder)
{
    QWidget *focused = window()->focusWidget();
    if (focused && (focused == holder || holder->isAncestorOf(focused)))
        setFocus(Qt::OtherFocusReason);
    m_parkedFocusCid.clear();
}

ZELPhoneGroupItem *ZELGroupListItem::spareRow()
{
    if (!m_spareRows.empty()) {
        ZELPhoneGroupItem *row = m_spareRows.back();
        m_spareRows.pop_back();
        return row;
    }
    // Made under the group row, then moved into the phone area: the move
    // polishes the new row again, and with it the children it polished
    // before its own style sheet was set (under a window with a style sheet
    // of its own, they would keep the window's look).
    auto *row = new ZELPhoneGroupItem(this);
    row->setParent(widget_item);
    connect(row, &ZELPhoneGroupItem::sigFunction, this, &ZELGroupListItem::sigFunction);
    return row;
}

int ZELGroupListItem::phoneRowCount() const
{
    return int(m_phoneRows.size() + m_spareRows.size());
}

void ZELGroupListItem::clearDeviceRows()
{
    keepFocusOffRows(widget_item);
    for (auto &entry : m_phoneRows) {
        entry.second->hide();
        entry.second->deleteLater();
    }
    m_phoneRows.clear();
    for (ZELPhoneGroupItem *row : m_spareRows) {
        row->hide();
        row->deleteLater();
    }
    m_spareRows.clear();
    widget_item->setFixedHeight(0);
    updateHeight();
}

void ZELGroupListItem::onDeviceInfoChanged(const LogicStruct::device_node &node)
{
    // The phone's row shows the new name by itself; the name kept here is
    // the one a row reused for this phone is filled with (a phone listed
    // twice has two).
    for (auto &entry : m_devices)
        if (entry.second.cid == node.cid)
            entry.second.title = node.title;
}

void ZELGroupListItem::updateHeight()
{
    const int height = widget_item->isHidden()
                           ? scaled(24)
                           : widget_group->height() + widget_item->height() + verticalLayout->spacing();
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
}

void ZELGroupListItem::on_pushButton_expand_retract_clicked()
{
    if (pushButton_expand_retract->isChecked()) {
        widget_item->show();
        m_visiblePart->setFollowing(true);
        buildDeviceRows();
    } else {
        keepFocusOffRows(widget_item);
        widget_item->hide();
        m_visiblePart->setFollowing(false);
    }
    updateHeight();
}

void ZELGroupListItem::on_pushButton_check_clicked()
{
    // The model's selection signals bring the box its new state.
    if (pushButton_check->checkState() == Qt::Unchecked)
        ZELDeviceModel::instance()->unSelectDeviceByGroup(groupId());
    else
        ZELDeviceModel::instance()->selectDeviceByGroup(groupId());
}

void ZELGroupListItem::on_pushButton_oper_clicked()
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        QFont font;
        font.setPixelSize(scaled(14));
        const QFontMetrics metrics(font);
        int widest = 0;
        const auto addEntry = [&](const QString &text, int id) {
            QAction *action = m_menu->addAction(text);
            action->setProperty("id", id);
            widest = qMax(widest, metrics.horizontalAdvance(text));
        };
        addEntry(tr("组内反选"), kMenuInvert);
        const qint64 id = groupId();
        if (id != ZELGroupDeviceModel::kGrantedOutGroupId && id != ZELGroupDeviceModel::kGrantedInGroupId
            && id != ZELGroupDeviceModel::kDefaultGroupId) {
            addEntry(tr("修改分组"), kMenuRename);
            addEntry(tr("删除分组"), kMenuDelete);
        }
        connect(m_menu, &QMenu::triggered, this, &ZELGroupListItem::onMenuTriggered);
        // The menu takes the mouse, so the header never hears it leave: once
        // the menu is gone and the pointer is elsewhere the counter is back.
        connect(m_menu, &QMenu::aboutToHide, this, [this] {
            if (!widget_groupInfo->rect().contains(widget_groupInfo->mapFromGlobal(QCursor::pos()))) {
                pushButton_oper->hide();
                label_cal->show();
                // Nor does its hover background go by itself.
                widget_groupInfo->setAttribute(Qt::WA_UnderMouse, false);
                widget_groupInfo->update();
            }
        });
        m_menu->setFixedWidth(int(widest * 1.5 + 2.0 * scaled(4) + 2.0 * scaled(2)));
    }
    m_menu->setWindowFlag(Qt::NoDropShadowWindowHint);
    m_menu->move(pushButton_oper->mapToGlobal(QPoint(0, pushButton_oper->height() + scaled(5))));
    m_menu->show();
}

void ZELGroupListItem::onMenuTriggered(QAction *action)
{
    switch (action->property("id").toInt()) {
    case kMenuInvert:
        ZELDeviceModel::instance()->reverseSelectByGroup(groupId());
        break;
    case kMenuRename:
        renameGroup();
        break;
    default:
        confirmDeleteGroup();
        break;
    }
}

void ZELGroupListItem::renameGroup()
{
    auto *popup = new ZELNewGroupWid(1, nullptr);
    // The row as context: an answer that comes after the row was deleted
    // (the group list dropped it meanwhile) reaches nothing.
    connect(popup, &ZELNewGroupWid::sigModifyGroupNameSucc, this,
            [this](const QString &name) { label_name->setText(name); });
    popup->setGroup(groupId(), label_name->text());
    // By the group's own line: below the whole row, an expanded group's
    // phones included, it could open far from the line or off the screen.
    popup->showBeside(widget_group);
    m_renamePopup = popup;
}

void ZELGroupListItem::confirmDeleteGroup()
{
    if (!m_devices.empty()) {
        ZELToastWid::showToast(getMainWidget(), 1, tr("删除分组前，请移除分组下所有设备"), 3);
        return;
    }
    ZELConfirmWid *box = ZELConfirmWid::showConfirm(tr("确定要删除分组吗？"), QString(),
                                                    ZELConfirmWid::Ok | ZELConfirmWid::Cancel, nullptr, {});
    const qint64 id = groupId();
    connect(box, &ZELConfirmWid::sigAccept, this, [this, id] { m_groupApi->deleteGroup(id); });
}

void ZELGroupListItem::onDeleteReply(bool ok, const QString &msg)
{
    if (ok) {
        ZELToastWid::showToast(getMainWidget(), 0, tr("分组已删除"), 3);
        hide();
    } else {
        ZELToastWid::showToast(getMainWidget(), 1, msg, 3);
    }
}

bool ZELGroupListItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget_groupInfo) {
        if (event->type() == QEvent::HoverEnter) {
            if (groupId() != ZELGroupDeviceModel::kGrantedOutGroupId) {
                pushButton_oper->show();
                label_cal->hide();
            }
        } else if (event->type() == QEvent::HoverLeave) {
            pushButton_oper->hide();
            label_cal->show();
        }
    }
    return ZELBaseWid::eventFilter(watched, event);
}
