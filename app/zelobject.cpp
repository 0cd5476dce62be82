#include "zelobject.h"

#include "bdplayerdestory.h"
#include "zelactioncode.h"
#include "zelactiondata.h"
#include "zelbasepopupwid.h"
#include "zelbatchrenamewid.h"
#include "zelconfig.h"
#include "zelconfirmwid.h"
#include "zeldeviceappdetailwid.h"
#include "zeldeviceinfowid.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zellogicgroup.h"
#include "zelloginwid.h"
#include "zelmainwid.h"
#include "zelphoneplayer.h"
#include "zelplayerdestory.h"
#include "zelprogramexit.h"
#include "zeltoastwid.h"
#include "zelusermodel.h"
#include "zelwebpopup.h"
#include "zelwebsession.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QThread>

namespace {

constexpr int kShutdownPolls = 10;
int g_shutdownPollMs = 1000;

} // namespace

ZELObject *ZELObject::instance()
{
    static ZELObject *const controller = new ZELObject;
    return controller;
}

ZELObject::ZELObject()
{
    makeLogicGroup();
    initConnect();
    zelshell::setProgramExitHandler([this] { exitProgram(); });
}

ZELObject::~ZELObject()
{
    m_logicGroup->deleteLater();
}

void ZELObject::init()
{
}

void ZELObject::setShutdownPollMs(int ms)
{
    g_shutdownPollMs = ms;
}

void ZELObject::initConnect()
{
    connect(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigNeedRefreshRequest, this,
            &ZELObject::requestLists);
    connect(ZELDeviceModel::instance(), &ZELDeviceModel::sigCopyToClipBoard, this,
            [](QString text) { QApplication::clipboard()->setText(text); });
}

void ZELObject::makeLogicGroup()
{
    m_logicGroup = new ZELLogicGroup;
    connect(m_logicGroup, &ZELLogicGroup::sigRefresh, this, &ZELObject::onRefresh);
    connect(m_logicGroup, &ZELLogicGroup::sigInitDeviceFailed, this, &ZELObject::onInitDeviceFailed);
}

void ZELObject::requestLists()
{
    m_logicGroup->requestGroupList();
    m_logicGroup->requestAppList();
}

void ZELObject::onRefresh(bool ok)
{
    if (!bNeedTip)
        return;
    bNeedTip = false;
    if (!m_mainWid)
        return;
    if (ok)
        ZELToastWid::showToast(m_mainWid, 0, tr("刷新成功"), 3);
    else
        ZELToastWid::showToast(m_mainWid, 2, tr("刷新失败，请检查网络后重试"), 3);
}

void ZELObject::onInitDeviceFailed()
{
    if (!m_mainWid || m_retryBox)
        return;
    // While the service is down the retry brings the box straight back, and
    // its only button is the retry: over the whole window it would leave the
    // user no way to close, minimise or move the window. It covers the window
    // below the title bar.
    m_retryBox = ZELConfirmWid::showConfirm(tr("云机信息获取失败"), tr("请检查网络后重试"), 0x400,
                                            m_mainWid->bodyArea(), {tr("立即重试")});
    connect(m_retryBox, &ZELConfirmWid::sigAccept, this, &ZELObject::requestLists);
}

bool ZELObject::showLogin()
{
    ZELUserModel::Instance()->clear();
    ZELConfig::instance()->setLoginInfo(0, QString(), QString(), QString());
    ZELLoginWid login;
    return login.exec() == QDialog::Accepted;
}

void ZELObject::showMain()
{
    m_mainWid = new ZELMainWid(nullptr);
    m_logicGroup->requestAppList();
    m_logicGroup->requestGroupList();
    connect(m_mainWid, &ZELMainWid::sigFunction, this, &ZELObject::sltFunction);
    m_mainWid->show();
    m_mainWid->on_pushButton_upgrade_clicked();
    setMainWidget(m_mainWid);
}

QWidget *ZELObject::getMainWid() const
{
    return m_mainWid;
}

void ZELObject::reLogin()
{
    emit sigCloseAllActivePlayWid();
    if (m_mainWid)
        m_mainWid->hide();
    zelweb::clearWebSession();
    // Lists still on their way belong to the login that ends here. Their
    // caller goes, so none of them fills the models of the next login; what
    // it handles until then is cleared with the models below.
    m_logicGroup->deleteLater();
    makeLogicGroup();
    // So is a refresh toast the user asked for: its answer goes with the old
    // caller, and the next login's first load must not use it up.
    bNeedTip = false;

    // With the main window hidden, closing the login dialog closes the last
    // window; the program must run on until the login is decided.
    const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const bool ok = showLogin();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);

    if (m_mainWid) {
        // This runs inside the old window's own button signal: it goes once
        // control is back in the event loop, and nothing points at it meanwhile.
        ZELMainWid *old = m_mainWid;
        m_mainWid = nullptr;
        setMainWidget(nullptr);
        old->deleteLater();
        ZELGroupDeviceModel::instance()->clear();
        ZELDeviceModel::instance()->clear();
    }
    if (ok)
        showMain();
    else
        QCoreApplication::quit();
}

void ZELObject::exitProgram()
{
    emit sigCloseAllActivePlayWid();
    if (m_mainWid)
        m_mainWid->close();
    // A toast or a popup window of its own must not keep the program alive.
    QCoreApplication::quit();
}

void ZELObject::releaseMainWid()
{
    emit sigCloseAllActivePlayWid();
    delete m_mainWid.data();
    setMainWidget(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ZELObject::unInit()
{
    ZELDeviceModel::instance()->destory();
    for (int i = 0; i < kShutdownPolls; ++i) {
        // The model releases each control object through this thread's queue
        // (after its sigStopPlay); with the event loop over, that queue is
        // run here, or the objects would outlive their threads.
        QCoreApplication::sendPostedEvents();
        if (BDPlayerDestory::bAllClear() && ZELPlayerDestory::bAllClear())
            break;
        QThread::msleep(g_shutdownPollMs);
    }
    QCoreApplication::sendPostedEvents();
}

void ZELObject::sltFunction(int action, QString strData)
{
    const QJsonObject data = ZELActionData::parse(strData);
    const QString cid = data.value(QLatin1String("cid")).toString();
    switch (action) {
    case ActionClose:
        exitProgram();
        break;
    case ActionMinimize:
        // The maximised state stays with the minimised one: dropped, the
        // window would come back at its normal size still laid out as
        // maximised (no shadow border, the restore button shown).
        if (m_mainWid)
            m_mainWid->showMinimized();
        break;
    case ActionRestore:
        if (m_mainWid)
            m_mainWid->restoreWindow();
        break;
    case ActionMaximize:
        if (m_mainWid)
            m_mainWid->maximizeWindow();
        break;
    case ActionLogout:
        reLogin();
        break;
    case ActionDeviceInfo:
        showDeviceInfo(cid);
        break;
    case ActionSelectDevice:
        selectDevices(cid, data.value(QLatin1String("checked")).toBool());
        break;
    case ActionAppDetail:
        showAppDetail(ZELActionData::readId(data.value(QLatin1String("user_id")), 0),
                      cid, data.value(QLatin1String("title")).toString());
        break;
    case ActionPlay: {
        const qint64 id = ZELActionData::readId(data.value(QLatin1String("id")), 0);
        if (data.value(QLatin1String("playing")).toBool())
            emit sigActivePlayWid(id);
        else
            openPlayer(id, cid, data.value(QLatin1String("title")).toString(),
                       data.value(QLatin1String("isHortail")).toBool());
        break;
    }
    case ActionRefreshList:
        requestLists();
        bNeedTip = data.value(QLatin1String("bNeedTip")).toBool();
        break;
    case ActionStartSync:
        startSync();
        break;
    case ActionOneKeyNewPhone:
        showOneKeyNewPhone(cid);
        break;
    case ActionBatchRename:
        showBatchRename(cid);
        break;
    case ActionBatchTransfer:
        showBatchTransfer(cid);
        break;
    default:
        // The portrait and landscape buttons, the batch app operations and the
        // copy of ids have done their work already; other numbers are unused.
        break;
    }
}

void ZELObject::selectDevices(const QString &cids, bool checked)
{
    // The model passes over ids it does not hold, empty ones among them.
    const QStringList list = cids.split(QLatin1Char(','));
    if (checked)
        ZELDeviceModel::instance()->addOperateDevice(list);
    else
        ZELDeviceModel::instance()->deleteOperateDevice(list);
}

void ZELObject::startSync()
{
    emit sigCloseAllActivePlayWid();
    ZELDeviceModel::instance()->setHortial(false, QString());
    ZELDeviceModel::instance()->startSync();
    if (m_mainWid)
        m_mainWid->showSyncPage();
}

void ZELObject::openPlayer(qint64 id, QString cid, QString title, bool isHortail)
{
    auto *player = new ZELPhonePlayer(cid, isHortail, nullptr);
    player->setProperty("id", id);
    player->setProperty("cid", cid);
    connect(this, &ZELObject::sigActivePlayWid, player, [player](qlonglong n) {
        if (player->property("id").toLongLong() != n)
            return;
        player->setWindowState(Qt::WindowActive);
        player->activateWindow();
        player->raise();
    });
    connect(this, &ZELObject::sigCloseAllActivePlayWid, player, &QWidget::close);
    connect(ZELDeviceModel::instance(), &ZELDeviceModel::sigStopPlay, player, [player](QString text) {
        if (player->property("cid").toString() == text)
            player->close();
    });
    player->initPlay(cid, title);
    player->show();
}

void ZELObject::showDeviceInfo(QString cid)
{
    auto *frame = new ZELBasePopupWid(tr("设备信息"), nullptr);
    auto *content = new ZELDeviceInfoWid(nullptr);
    connect(content, &ZELDeviceInfoWid::sigFunction, this, &ZELObject::sltFunction);
    content->setDeviceInfo(ZELGroupDeviceModel::instance()->getDeviceInfoById(cid));
    frame->setContent(content);
}

void ZELObject::showAppDetail(qint64 userId, QString cid, QString title)
{
    auto *frame = new ZELBasePopupWid(tr("应用开发者模式明细"), nullptr);
    auto *content = new ZELDeviceAppDetailWid(nullptr);
    content->setDeviceInfo(userId, cid, title);
    frame->setContent(content);
}

void ZELObject::showBatchRename(QString)
{
    auto *frame = new ZELBasePopupWid(tr("重命名"), nullptr);
    frame->setContent(new ZELBatchRenameWid(frame));
}

void ZELObject::showBatchTransfer(QString cids)
{
    openWebPopup(1, cids);
}

void ZELObject::showOneKeyNewPhone(QString cids)
{
    openWebPopup(2, cids);
}
