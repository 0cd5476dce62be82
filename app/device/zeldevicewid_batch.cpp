// The device page's batch tool bar: every operation on the operated set (the
// ticked cards) follows one pattern: a guard with a warning toast, a confirm
// box over the main window, one request on OK, and a toast with the result.
// Guards run again when OK is pressed, since the operated set can change while
// a box is open (a refresh drops vanished phones).
#include "zeldevicewid.h"

#include "cgroupmenuwid.h"
#include "zelactioncode.h"
#include "zelactiondata.h"
#include "zelbasepopupwid.h"
#include "zelconfig.h"
#include "zelconfirmwid.h"
#include "zeldevicemodel.h"
#include "zeldevicewidform.h"
#include "zeldpitool.h"
#include "zelgroupdevicemodel.h"
#include "zellogicdevice.h"
#include "zellogicgroup.h"
#include "zeltipswid.h"
#include "zeltoastwid.h"

#include "zelapplistwid.h"

#include <QAction>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace {

enum ToastKind { kToastSuccess = 0, kToastWarning = 1, kToastError = 2 };

constexpr qint64 kGroupAuthorisedByOthers = -2;
constexpr qint64 kGroupAuthorisedToOthers = -3;

int textWidth(const QString &text)
{
    QFont font;
    font.setPixelSize(scaled(14));
    return QFontMetrics(font).horizontalAdvance(text);
}

// The widest of scaled(90) and every entry's text plus extra.
int menuWidth(const QList<QAction *> &actions, int extra)
{
    int widest = scaled(90);
    for (const QAction *action : actions)
        widest = qMax(widest, textWidth(action->text()) + extra);
    return widest;
}

// The operated phones a factory reset may act on: phones authorised to this
// account by another one cannot be reset and are left out.
QStringList resettableCids()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    QStringList cids;
    for (const QString &cid : model->getOperateDeviceCids())
        if (model->isCanReset(cid))
            cids << cid;
    return cids;
}

} // namespace

ZELConfirmWid *ZELDeviceWid::confirm(const QString &title, const QString &text)
{
    return ZELConfirmWid::showConfirm(title, text, QMessageBox::Ok | QMessageBox::Cancel, nullptr, QStringList());
}

QString ZELDeviceWid::operatedCidsJoined() const
{
    return ZELDeviceModel::instance()->getOperateDeviceCids().join(QLatin1Char(','));
}

QMenu *ZELDeviceWid::makeToolMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setWindowFlags(menu->windowFlags() | Qt::NoDropShadowWindowHint | Qt::FramelessWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    return menu;
}

bool ZELDeviceWid::checkOperateDevice()
{
    if (ZELDeviceModel::instance()->hasDeviceToOperate())
        return true;
    toast(kToastWarning, tr("批量操作至少选择一个设备"));
    return false;
}

bool ZELDeviceWid::checkNoOperatedPlaying()
{
    if (!ZELDeviceModel::instance()->hasOperateDevicePlaying())
        return true;
    toast(kToastWarning, tr("勾选设备中存在播放中的设备，请关闭后重试"));
    return false;
}

bool ZELDeviceWid::checkSyncCount()
{
    const int n = ZELDeviceModel::instance()->getOperateDeviceNum();
    if (n >= kMinSyncPhones && n <= kMaxSyncPhones)
        return true;
    toast(kToastWarning, tr("云机同步至少选择两个设备，最多不超过300个"));
    return false;
}

// --- reboot and factory reset ---------------------------------------------------------------

void ZELDeviceWid::on_pushButton_restart_clicked()
{
    const auto guard = [this] {
        if (ZELDeviceModel::instance()->getOperateDeviceNum() > 0)
            return true;
        toast(kToastWarning, tr("批量重启至少选择一个设备"));
        return false;
    };
    if (!guard())
        return;
    const int n = ZELDeviceModel::instance()->getOperateDeviceNum();
    ZELConfirmWid *box = confirm(tr("确认执行”批量重启“吗?"),
                                 tr("当前选中%1台设备，重启后，请等待1分钟后再尝试播流").arg(n));
    connect(box, &ZELConfirmWid::sigAccept, this, [this, guard] {
        if (guard())
            m_pLogicDevice->requestBatchRestart();
    });
}

void ZELDeviceWid::on_pushButton_recover_clicked()
{
    const int n = ZELDeviceModel::instance()->getOperateDeviceNum();
    if (n == 0) {
        toast(kToastWarning, tr("批量恢复出厂至少选择一个设备"));
        return;
    }
    const int resettable = resettableCids().size();
    if (resettable == 0) {
        toast(kToastWarning, tr("被授权设备无法恢复出厂设置"));
        return;
    }
    const int skipped = n - resettable;
    const QString text =
        skipped == 0
            ? tr("当前选中%1台设备，恢复出厂后，请等待2分钟后再尝试播流").arg(n)
            : tr("当前选中%1台设备，其中%2台被授权设备无法恢复出厂设置，将恢复出厂%3台；"
                 "恢复出厂后，请等待2分钟后再尝试播流")
                  .arg(n)
                  .arg(skipped)
                  .arg(resettable);
    ZELConfirmWid *box = confirm(tr("确认执行”批量恢复出厂“吗?"), text);
    connect(box, &ZELConfirmWid::sigAccept, this, [this] {
        // The list is taken now: what is reset is what is ticked when OK is pressed.
        const QStringList cids = resettableCids();
        if (cids.isEmpty()) {
            toast(kToastWarning, ZELDeviceModel::instance()->hasDeviceToOperate()
                                     ? tr("被授权设备无法恢复出厂设置")
                                     : tr("批量恢复出厂至少选择一个设备"));
            return;
        }
        m_pLogicDevice->requestBatchReset(cids);
    });
}

// --- developer mode ------------------------------------------------------------------------

void ZELDeviceWid::on_pushButton_openDev_clicked()
{
    confirmDevMode(true);
}

void ZELDeviceWid::on_pushButton_closeDev_clicked()
{
    confirmDevMode(false);
}

void ZELDeviceWid::confirmDevMode(bool on)
{
    if (!checkOperateDevice() || !checkNoOperatedPlaying())
        return;
    ZELConfirmWid *box = on ? confirm(tr("开启开发者模式"), tr("将开启当前所选的云手机开发者模式，是否确认开启？"))
                            : confirm(tr("关闭开发者模式"), tr("将关闭当前所选的云手机开发者模式，是否确认关闭？"));
    connect(box, &ZELConfirmWid::sigAccept, this, [this, on] {
        if (!checkOperateDevice() || !checkNoOperatedPlaying())
            return;
        if (on)
            m_pLogicDevice->requestBatchOpenDev();
        else
            m_pLogicDevice->requestBatchCloseDev();
    });
}

// --- cloud-phone sync ----------------------------------------------------------------------

void ZELDeviceWid::on_pushButton_syncPhone_clicked()
{
    if (!checkSyncCount())
        return;
    ZELConfirmWid *box =
        confirm(tr("开启云机同步"),
                tr("开启云机同步，需要关闭所有正在播流的播放器，并退出自动刷新功能，确定要开启吗？"));
    connect(box, &ZELConfirmWid::sigAccept, this, [this] {
        if (!checkSyncCount())
            return;
        emit sigFunction(ActionStartSync, QString());
        ui->pushButton_autoRefresh->setChecked(false);
        ui->pushButton_sync->setChecked(false);
        ui->widget_connectInfo->hide();
    });
}

// --- batch menu ----------------------------------------------------------------------------

void ZELDeviceWid::showBatchMenu()
{
    if (!checkOperateDevice())
        return;
    if (!m_pBatchMenu) {
        m_pBatchMenu = makeToolMenu(this);
        const struct
        {
            int id;
            const char *text;
        } entries[] = {
            {ActionBatchStartApp, QT_TR_NOOP("批量启动应用")},  {ActionBatchStopApp, QT_TR_NOOP("批量停止应用")},
            {ActionBatchUninstallApp, QT_TR_NOOP("批量卸载应用")}, {ActionCopyIds, QT_TR_NOOP("批量复制设备id")},
            {ActionOneKeyNewPhone, QT_TR_NOOP("批量一键新机")}, {ActionBatchRename, QT_TR_NOOP("批量重命名")},
            {ActionBatchTransfer, QT_TR_NOOP("批量传送")},
        };
        for (const auto &entry : entries) {
            QAction *action = m_pBatchMenu->addAction(tr(entry.text));
            action->setProperty("id", entry.id);
        }
        m_pBatchMenu->setFixedWidth(menuWidth(m_pBatchMenu->actions(), 2 * scaled(6)));
        connect(m_pBatchMenu, &QMenu::triggered, this, &ZELDeviceWid::onBatchAction);
    }
    QPushButton *button = ui->pushButton_batch;
    m_pBatchMenu->popup(button->mapToGlobal(QPoint(0, button->height() + scaled(5))));
}

void ZELDeviceWid::onBatchAction(QAction *action)
{
    const int id = action->property("id").toInt();
    QString data;
    switch (id) {
    case ActionCopyIds:
        QGuiApplication::clipboard()->setText(operatedCidsJoined());
        toast(kToastSuccess, tr("操作成功"), 2);
        break;
    case ActionOneKeyNewPhone:
    case ActionBatchRename:
    case ActionBatchTransfer:
        data = ZELActionData::compact({{QStringLiteral("cid"), operatedCidsJoined()}});
        break;
    case ActionBatchStartApp:
    case ActionBatchStopApp:
    case ActionBatchUninstallApp:
        showAppChooser(id);
        break;
    default:
        break;
    }
    emit sigFunction(id, data);
}

void ZELDeviceWid::showAppChooser(int action)
{
    // The chooser sends the launch, stop or uninstall through this page's API
    // caller, whose sigBatchOperate this page already answers with its toast.
    ZELAppListWid::showAppChooser(action, m_pLogicDevice);
}

// --- move to group ---------------------------------------------------------------------------

void ZELDeviceWid::showMoveMenu()
{
    auto *menu = new CGroupMenuWid(nullptr);
    m_pMoveMenu = menu;
    connect(menu, &CGroupMenuWid::sigSel, this, &ZELDeviceWid::onMoveChosen);
    int width = scaled(90);
    for (const LogicStruct::device_group &group : ZELGroupDeviceModel::instance()->getGroupList()) {
        if (group.id == kGroupAuthorisedByOthers || group.id == kGroupAuthorisedToOthers)
            continue;
        menu->addItem(group.name, QString::number(group.id));
        width = qMax(width, textWidth(group.name));
    }
    menu->setWidth(width);

    QPushButton *button = ui->pushButton_move;
    QPoint at = button->mapToGlobal(QPoint(0, button->height() + scaled(5)));
    if (mapFromGlobal(at).x() + menu->width() > this->width())
        at = button->mapToGlobal(QPoint(button->width(), button->height())) - QPoint(menu->width(), 0);
    menu->move(at);
    menu->show();
}

void ZELDeviceWid::onMoveChosen(const QString &name, const QString &key)
{
    const auto guard = [this] {
        if (ZELDeviceModel::instance()->getOperateDeviceNum() == 0) {
            toast(kToastWarning, tr("请选择设备"));
            return false;
        }
        if (!ZELDeviceModel::instance()->bCanMoveToOther()) {
            toast(kToastError, tr("被授权设备不能移动分组"));
            return false;
        }
        return true;
    };
    if (!guard())
        return;
    bool isNumber = false;
    const qint64 groupId = key.toLongLong(&isNumber);
    if (!isNumber)
        return;
    const int n = ZELDeviceModel::instance()->getOperateDeviceNum();
    ZELConfirmWid *box = confirm(tr("移动设备分组"), tr("确定要将勾选的%1台设备移动到 %2 ？").arg(n).arg(name));
    connect(box, &ZELConfirmWid::sigAccept, this, [this, guard, groupId] {
        if (guard())
            m_pLogicGroup->requestChangeOperateDeviceToGroup(groupId);
    });
}

// --- select menu -----------------------------------------------------------------------------

void ZELDeviceWid::showSelectMenu()
{
    if (!m_pSelectMenu) {
        m_pSelectMenu = makeToolMenu(this);
        const struct
        {
            const char *id;
            const char *text;
        } entries[] = {{"all", QT_TR_NOOP("全部选择")}, {"cancel", QT_TR_NOOP("全部取消")}, {"reverse", QT_TR_NOOP("反向选择")}};
        for (const auto &entry : entries) {
            QAction *action = m_pSelectMenu->addAction(tr(entry.text));
            action->setProperty("id", QString::fromLatin1(entry.id));
        }
        m_pSelectMenu->setFixedWidth(menuWidth(m_pSelectMenu->actions(), 0) + 2 * scaled(4) + 2 * scaled(2));
        connect(m_pSelectMenu, &QMenu::triggered, this, &ZELDeviceWid::onSelectAction);
    }
    QPushButton *button = ui->pushButton_selectPhone;
    m_pSelectMenu->exec(button->mapToGlobal(QPoint(0, button->height() + scaled(5))));
}

void ZELDeviceWid::onSelectAction(QAction *action)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    const QString id = action->property("id").toString();
    if (id == QLatin1String("all"))
        model->addAllSelectedDeviceToOperate();
    else if (id == QLatin1String("cancel"))
        model->deleteAllSelectDeviceToOperate();
    else
        model->updateOperateDeviceReverse();
}

// --- results ---------------------------------------------------------------------------------

void ZELDeviceWid::onBatchOperateResult(bool ok, const QString &msg)
{
    if (ok)
        toast(kToastSuccess, tr("操作成功"));
    else
        toast(kToastWarning, msg);
}

void ZELDeviceWid::onDevModeResult(bool ok, const QString &msg, int tipsKind)
{
    if (!ok) {
        toast(kToastWarning, msg);
        return;
    }
    if (ZELConfig::instance()->isNeedTipsForRootChange()) {
        ZELTipsWid::showTips(tipsKind);
        return;
    }
    toast(kToastSuccess, tr("操作成功"));
}

void ZELDeviceWid::onMoveResult(bool ok, const QString &msg)
{
    if (ok)
        toast(kToastSuccess, tr("移动成功"));
    else
        toast(kToastWarning, msg);
}
