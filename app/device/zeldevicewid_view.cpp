// The device page apart from its batch tool bar: its connections, the select-all
// box and the counters, the search and its hits, the auto-refresh and
// sync-operation toggles with the connection summary, zoom and orientation, the
// left column, and the card actions it forwards with the orientation added.
#include "zeldevicewid.h"

#include "zelactioncode.h"
#include "zelactiondata.h"
#include "zeldevicemodel.h"
#include "zeldevicelistwid.h"
#include "zeldevicewidform.h"
#include "zelelidedtext.h"
#include "zelgroupdevicemodel.h"
#include "zellogicdevice.h"
#include "zellogicgroup.h"
#include "zelnewgroupwid.h"
#include "zelphonegroupwid.h"
#include "zeltoastwid.h"
#include "zelwebpopup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

enum SdkOrientation { kPortrait = 0, kLandscape = 1 };

// The search reply's own word on a hit, kept on its box: the reply is the
// only record of a phone the local lists do not hold (yet).
const char kHitTitle[] = "hitTitle";
const char kHitBarred[] = "hitBarred";

// Whether the device model would take this phone into the selection.
bool canSelect(const LogicStruct::device_node &phone)
{
    constexpr int kUnderMaintenance = 1;
    constexpr int kAuthorisedToOther = 1;
    return phone.dmsstatus != kUnderMaintenance && phone.deviceStatus != kAuthorisedToOther;
}

// A hit the device model would refuse, by the reply or by the local lists
// (which must hold the phone), is shown disabled, so a ticked box always
// means a card.
bool canSelectHit(const QCheckBox *box, const LogicStruct::device_node &local)
{
    return !box->property(kHitBarred).toBool() && !local.cid.isEmpty() && canSelect(local);
}

// A name is shown as typed: "&" would otherwise mark a shortcut letter.
QString shownAsTyped(QString title)
{
    return title.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

void ZELDeviceWid::initConnect()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    connect(ui->widget_devices, &ZELPhoneGroupWid::sigFunction, this, &ZELDeviceWid::sltFunction);
    // A zoom applies as it is finished: chosen from the list, Return, or the
    // field left (the event filter). The text on the way counts for nothing:
    // the field completes a "3" to "30" from its list, and that resized every
    // stream before the "5" of "35" came.
    connect(ui->comboBox_ratio, &QComboBox::textActivated, this, &ZELDeviceWid::onShowViewRatioChanged);
    connect(ui->comboBox_ratio->lineEdit(), &QLineEdit::returnPressed, this, &ZELDeviceWid::finishZoomField);
    connect(ui->pushButton_batch, &QPushButton::clicked, this, &ZELDeviceWid::showBatchMenu);
    connect(ui->pushButton_move, &QPushButton::clicked, this, &ZELDeviceWid::showMoveMenu);
    connect(ui->pushButton_selectPhone, &QPushButton::clicked, this, &ZELDeviceWid::showSelectMenu);
    connect(ui->widget_list, &ZELDeviceListWid::sigCheckedStateChanged, this, &ZELDeviceWid::updateSelectAll);
    connect(ui->widget_list, &ZELDeviceListWid::sigFunction, this, &ZELDeviceWid::sigFunction);
    connect(model, &ZELDeviceModel::sigSelectionChanged, this, &ZELDeviceWid::updateSelectCount);
    // Search hits follow the models while they show, as the group rows do:
    // every change of the selection ends with sigRefreshSelectState, a list
    // refresh with sigGroupChanged.
    connect(model, &ZELDeviceModel::sigRefreshSelectState, this, [this] { updateSearchHits(false); });
    connect(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigGroupChanged, this,
            [this] { updateSearchHits(true); });
    connect(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigDeviceInfoChanged, this,
            [this] { updateSearchHits(true); });
    connect(model, &ZELDeviceModel::sigOperateChanged, this, &ZELDeviceWid::updateOperateCount);
    connect(model, &ZELDeviceModel::sigConnectedChanged, this, &ZELDeviceWid::updateConnectInfo);
    connect(ui->lineEdit_serch, &QLineEdit::textChanged, this, &ZELDeviceWid::onSerchTextChanged);
    connect(ui->lineEdit_serch, &QLineEdit::returnPressed, this, &ZELDeviceWid::on_pushButton_serch_clicked);
    connect(m_pLogicDevice, &ZELLogicDevice::sigSerch, this, &ZELDeviceWid::onSerchResult);
    connect(m_pLogicDevice, &ZELLogicDevice::sigBatchOperate, this, &ZELDeviceWid::onBatchOperateResult);
    connect(m_pLogicDevice, &ZELLogicDevice::sigOpenRoot, this,
            [this](bool ok, const QString &msg) { onDevModeResult(ok, msg, 1); });
    connect(m_pLogicDevice, &ZELLogicDevice::sigCloseRoot, this,
            [this](bool ok, const QString &msg) { onDevModeResult(ok, msg, 0); });
    connect(m_pLogicGroup, &ZELLogicGroup::sigMoveDeviceToGroup, this, &ZELDeviceWid::onMoveResult);
}

void ZELDeviceWid::refreshList()
{
    emit sigFunction(ActionRefreshList, ZELActionData::compact({{QStringLiteral("bNeedTip"), false}}));
}

void ZELDeviceWid::applyViewSettings()
{
    applyZoomAndOrientation();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->setAutoRefresh(ui->pushButton_autoRefresh->isChecked());
    model->setSyncOperate(ui->pushButton_sync->isChecked());
}

void ZELDeviceWid::applyZoomAndOrientation()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->setHortial(ui->pushButton_h->isChecked(), QString());
    model->setShowRatio(ui->widget_devices->zoom() / 100.0);
}

void ZELDeviceWid::toast(int type, const QString &text, int seconds)
{
    ZELToastWid::showToast(this, type, text, seconds);
}

// --- card actions -----------------------------------------------------------------------

void ZELDeviceWid::sltFunction(int nAction, QString strData)
{
    if (nAction == ActionSelectDevice)
        updateSelectCount();
    QJsonObject data = ZELActionData::parse(strData);
    data.insert(QStringLiteral("isHortail"), ui->pushButton_h->isChecked());
    emit sigFunction(nAction, ZELActionData::compact(data));
}

// --- select-all box and counters ----------------------------------------------------------

void ZELDeviceWid::on_checkBox_checkall_clicked()
{
    if (ui->checkBox_checkall->checkState() == Qt::Unchecked) {
        ZELDeviceModel::instance()->cancelSelect();
        return;
    }
    ui->checkBox_checkall->setCheckState(Qt::Checked);
    ZELDeviceModel::instance()->selectAll();
}

void ZELDeviceWid::updateSelectAll(Qt::CheckState state)
{
    const int n = ZELDeviceModel::instance()->getSelectDeviceNum();
    ui->checkBox_checkall->setCheckState(n <= 0 ? Qt::Unchecked : state);
    ui->label_cal->setText(tr("已选中 %1 台设备").arg(n));
}

void ZELDeviceWid::updateSelectCount()
{
    const int n = ZELDeviceModel::instance()->getSelectDeviceNum();
    if (n == 0)
        ui->checkBox_checkall->setCheckState(Qt::Unchecked);
    ui->label_cal->setText(tr("已选中 %1 台设备").arg(n));
}

void ZELDeviceWid::updateOperateCount()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    const int selected = model->getSelectDeviceNum();
    const int operated = model->getOperateDeviceNum();
    ui->label_calRight->setText(tr("已选 %1/%2").arg(operated).arg(selected));
    if (selected > 0) {
        ui->pushButton_autoRefresh->setEnabled(true);
        ui->pushButton_sync->setEnabled(true);
    } else {
        model->setSyncOperate(false);
        model->setAutoRefresh(false);
        for (QPushButton *toggle : {ui->pushButton_autoRefresh, ui->pushButton_sync}) {
            toggle->setChecked(false);
            toggle->setEnabled(false);
        }
    }
    updateConnectInfo();
}

// --- toggles and the connection summary -----------------------------------------------------

void ZELDeviceWid::on_pushButton_autoRefresh_clicked()
{
    applyAutoRefresh();
}

void ZELDeviceWid::on_pushButton_sync_clicked()
{
    applySyncOperate();
}

void ZELDeviceWid::applyAutoRefresh()
{
    const bool on = ui->pushButton_autoRefresh->isChecked();
    ZELDeviceModel::instance()->setAutoRefresh(on);
    if (!on) {
        ui->pushButton_sync->setChecked(false);
        applySyncOperate();
    }
    ui->widget_connectInfo->setVisible(on || ui->pushButton_sync->isChecked());
    updateConnectInfo();
}

void ZELDeviceWid::applySyncOperate()
{
    const bool on = ui->pushButton_sync->isChecked();
    ZELDeviceModel::instance()->setSyncOperate(on);
    if (on) {
        ui->pushButton_autoRefresh->setChecked(true);
        applyAutoRefresh();
        return;
    }
    ui->widget_connectInfo->setVisible(ui->pushButton_autoRefresh->isChecked());
    updateConnectInfo();
}

void ZELDeviceWid::updateConnectInfo()
{
    if (!ui->pushButton_autoRefresh->isChecked())
        ui->widget_connectInfo->hide();
    if (!ui->widget_connectInfo->isVisible())
        return;
    int connected = 0;
    int failed = 0;
    int connecting = 0;
    ZELDeviceModel::instance()->getConnectDetail(connected, failed, connecting);
    ui->label_connected->setText(tr("已连接：%1").arg(connected));
    ui->label_connecting->setText(tr("连接中：%1").arg(connecting));
    ui->label_failed->setText(tr("连接失败：%1").arg(failed));
    ui->pushButton_retry->setVisible(failed > 0);
}

// The summary reads the model only while it shows: streams that failed or
// came back while the page was away (the shop page, sync mode) left it with
// the old counts and no 重试, and once settled they send nothing more.
void ZELDeviceWid::showEvent(QShowEvent *event)
{
    ZELBaseWid::showEvent(event);
    updateConnectInfo();
}

void ZELDeviceWid::on_pushButton_retry_clicked()
{
    ZELDeviceModel::instance()->reTryConnect();
}

// --- search ------------------------------------------------------------------------------

void ZELDeviceWid::on_pushButton_serch_clicked()
{
    const QString text = ui->lineEdit_serch->text();
    if (text.isEmpty())
        return;
    ui->stackedWidget_left->setCurrentWidget(ui->page_device);
    m_strSerchKeyword = text;
    m_pLogicDevice->requestSerchDeviceByCidOrName(text);
    clearSearchResult();
}

void ZELDeviceWid::onSerchTextChanged(const QString &text)
{
    if (!text.isEmpty())
        return;
    // A reply still on its way belongs to no search any more.
    m_strSerchKeyword.clear();
    ui->stackedWidget_left->setCurrentWidget(ui->page_group);
    clearSearchResult();
}

void ZELDeviceWid::onSerchResult(bool ok, const QString &msg, const std::list<LogicStruct::device_node> &found,
                                 const QString &keyword)
{
    if (m_strSerchKeyword.isEmpty() || keyword != m_strSerchKeyword)
        return;
    if (!ok) {
        toast(1, msg);
        return;
    }
    showSearchResult(found);
}

void ZELDeviceWid::clearSearchResult()
{
    for (QCheckBox *box : qAsConst(m_listSerchBox)) {
        box->hide();
        box->deleteLater();
    }
    m_listSerchBox.clear();
}

void ZELDeviceWid::showSearchResult(const std::list<LogicStruct::device_node> &found)
{
    // One reply is the whole answer to its search: it replaces what is shown.
    clearSearchResult();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
    for (const LogicStruct::device_node &hit : found) {
        // A long name is drawn shortened: it must not run under the column's
        // edge and its buttons.
        auto *box = new ZELElidedCheckBox(this);
        box->setProperty("groupid", hit.userDeviceGroupId);
        box->setProperty("cid", hit.cid);
        connect(box, &QCheckBox::clicked, this, &ZELDeviceWid::onSearchHitClicked);
        box->setProperty(kHitTitle, hit.title);
        box->setProperty(kHitBarred, !canSelect(hit));
        box->setText(shownAsTyped(hit.title));
        box->setChecked(model->isDeviceSelected(hit.cid));
        box->setEnabled(canSelectHit(box, groups->getDeviceInfoById(hit.cid)));
        ui->verticalLayout_11->insertWidget(m_listSerchBox.size(), box);
        m_listSerchBox.append(box);
    }
}

// While they show, hits follow the models as the group rows do: the
// selection, and on a new list or a rename the phone's name and whether it
// can be selected as the local lists have it now.
void ZELDeviceWid::updateSearchHits(bool records)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    ZELGroupDeviceModel *groups = ZELGroupDeviceModel::instance();
    for (QCheckBox *box : qAsConst(m_listSerchBox)) {
        const QString cid = box->property("cid").toString();
        if (records) {
            const LogicStruct::device_node local = groups->getDeviceInfoById(cid);
            const QString text =
                shownAsTyped(local.cid.isEmpty() ? box->property(kHitTitle).toString() : local.title);
            if (box->text() != text)
                box->setText(text);
            box->setEnabled(canSelectHit(box, local));
        }
        const bool selected = model->isDeviceSelected(cid);
        if (box->isChecked() != selected)
            box->setChecked(selected);
    }
}

void ZELDeviceWid::onSearchHitClicked(bool checked)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box)
        return;
    const QString cid = box->property("cid").toString();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    if (checked)
        model->selectDevice(box->property("groupid").toLongLong(), cid, true);
    else
        model->unSelectDevice(cid);
    // The model may refuse (the phone changed since the search): show what it holds.
    box->setChecked(model->isDeviceSelected(cid));
}

// --- zoom and orientation --------------------------------------------------------------------

void ZELDeviceWid::onShowViewRatioChanged(const QString &text)
{
    bool isNumber = false;
    const int percent = text.toInt(&isNumber, 10);
    if (!isNumber || percent < kMinZoom || percent > kMaxZoom)
        return;
    ui->widget_devices->setZoom(percent);
    ZELDeviceModel::instance()->setShowRatio(percent / 100.0);
}

void ZELDeviceWid::finishZoomField()
{
    onShowViewRatioChanged(ui->comboBox_ratio->currentText());
    // A zoom left unfinished (emptied, one digit) applied nothing: the field
    // shows again the zoom the cards have.
    const QString inForce = QString::number(ui->widget_devices->zoom());
    if (ui->comboBox_ratio->currentText() != inForce)
        ui->comboBox_ratio->setEditText(inForce);
}

void ZELDeviceWid::on_pushButton_v_clicked()
{
    ui->widget_devices->setOrientation(kPortrait);
    emit sigFunction(ActionPortrait, QString());
    ZELDeviceModel::instance()->setHortial(false, QString());
}

void ZELDeviceWid::on_pushButton_h_clicked()
{
    ui->widget_devices->setOrientation(kLandscape);
    emit sigFunction(ActionLandscape, QString());
    ZELDeviceModel::instance()->setHortial(true, QString());
}

// --- left column and the other buttons ----------------------------------------------------------

void ZELDeviceWid::on_pushButton_expand_clicked()
{
    ui->widget_left->show();
    ui->pushButton_expand->hide();
    ui->pushButton_retract->show();
}

void ZELDeviceWid::on_pushButton_retract_clicked()
{
    ui->widget_left->hide();
    ui->pushButton_expand->show();
    ui->pushButton_retract->hide();
}

void ZELDeviceWid::on_pushButton_refreshList_clicked()
{
    emit sigFunction(ActionRefreshList, ZELActionData::compact({{QStringLiteral("bNeedTip"), true}}));
}

void ZELDeviceWid::on_pushButton_newGroup_clicked()
{
    auto *popup = new ZELNewGroupWid(0, nullptr);
    popup->showBeside(ui->pushButton_newGroup);
}

void ZELDeviceWid::on_pushButton_source_clicked()
{
    openWebPopup(0, QString());
}

void ZELDeviceWid::on_pushButton_devDetail_clicked()
{
    openWebPopup(3, QString());
}
