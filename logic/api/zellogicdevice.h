// The server API caller for everything that acts on phones: the batch
// operations on the operated set, the operations on one phone (rename, reboot,
// reset, shake, its apps and their developer mode) and the search by phone id or
// name. Widgets create one without parent and release it with deleteLater.
#pragma once

#include "logicstruct.h"
#include "zellogicbase.h"

#include <QStringList>

#include <list>

class ZELLOGIC_EXPORT ZELLogicDevice : public ZELLogicBase
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELLogicDevice)

public:
    ZELLogicDevice();
    ~ZELLogicDevice() override;

    // Batch operations on the operated phones, read from the device model when sent.
    void requestStartOperateDeivceApp(const QString &packageName);
    void requestStopOperateDeivceApp(const QString &packageName);
    void requestUninstallOperateDeivceApp(const QString &packageName);
    void requestBatchReset();
    // Factory reset of exactly these phones (the caller leaves out those that
    // cannot be reset).
    void requestBatchReset(const QStringList &cids);
    void requestBatchRestart();
    void requestBatchOpenDev();
    void requestBatchCloseDev();
    // "num" is left out when num is empty; the server numbers the names.
    void requestBatchRename(const QStringList &cidList, const QString &name, const QString &num);

    // The result carries the keyword, so a caller with several searches in
    // flight can tell which one a reply answers.
    void requestSerchDeviceByCidOrName(const QString &keyword);
    void requestRenameDevice(qint64 userItemId, const QString &name);
    // apps: the package names, joined by ",", whose developer mode goes off.
    void requestChangeAppRootModel(const QString &apps, const QString &cid);
    // Shakes the phone, or every operated phone while sync operation is on and it is operated.
    void requestShakeAndStop(const QString &cid);
    void requestDeviceDetail(qint64 openId, const QString &cid);
    void requestRebootDevice(const QString &cid);
    void requestResetDevice(const QString &cid);

signals:
    void sigChangeRoot(bool bSucc, QString errmsg, QString strapp);
    void sigDeviceAppDetail(bool bSucc, QString errmsg, std::list<LogicStruct::app_info> listApp);
    void sigRename(bool bSucc, QString errmsg);
    void sigReboot(bool bSucc, QString errmsg);
    void sigReset(bool bSucc, QString errmsg);
    void sigSerch(bool bSucc, QString errmsg, std::list<LogicStruct::device_node> listDevice, QString keyword);
    void sigBatchOperate(bool succ, QString err);
    void sigCloseRoot(bool succ, QString err);
    void sigOpenRoot(bool succ, QString err);

private:
    void httpCallBack(int type, int err, const ZELHttpData::request_result &result) override;

    ZELLogicBase::Reply readReply(int err, const ZELHttpData::request_result &result) const;
    ZELLogicBase::Reply readAppReply(int err, const ZELHttpData::request_result &result) const;
    void sendBatchApp(int type, const QString &packageName);
    void sendBatchDev(int type, int optType);

    void dealChangeAppRootCallBack(int err, const ZELHttpData::request_result &result);
    void dealDeviceAppDetailCallBack(int err, const ZELHttpData::request_result &result);
    void dealEditDeviceCallBack(int err, const ZELHttpData::request_result &result);
    void dealRebootCallBack(int err, const ZELHttpData::request_result &result);
    void dealResetCallBack(int err, const ZELHttpData::request_result &result);
    void dealSerchCallBack(int err, const ZELHttpData::request_result &result);
    void dealBatchCallBack(int err, const ZELHttpData::request_result &result);
    void dealOpenRootCallBack(int err, const ZELHttpData::request_result &result);
    void dealCloseRootCallBack(int err, const ZELHttpData::request_result &result);
};
