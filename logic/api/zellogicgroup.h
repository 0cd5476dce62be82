// The server API caller for groups and the account-wide lists: the group list,
// the phones of all groups, the app list, adding, renaming and deleting a
// group, moving the operated phones into a group, the customer-service address
// and the upgrade information. Widgets create one without parent and release it
// with deleteLater.
#pragma once

#include "zellogicbase.h"

#include <QStringList>

class ZELLOGIC_EXPORT ZELLogicGroup : public ZELLogicBase
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELLogicGroup)

public:
    ZELLogicGroup();
    ~ZELLogicGroup() override;

    // Starts the refresh chain: the groups, then the phones of all groups.
    void requestGroupList();
    // Group ids as decimal texts; text that is not a number asks for group 0.
    void requestGroupDevices(const QStringList &groupIds);
    void requestAddGroup(const QString &name);
    void requestModifyGroup(const qint64 &id, const QString &name);
    void requestChangeOperateDeviceToGroup(qint64 groupId);
    void requestUpgradeInfo();
    void requestAppList();
    void deleteGroup(const qint64 &id);
    void requestCustomerServiceUrl();

signals:
    void sigRefresh(bool bSucc);
    void sigInitDeviceFailed();
    void sigInitDeviceSucc();
    void sigGroupChanged();
    void sigErr(QString errMsg);
    void sigNewGroup(bool succ, QString errmsg);
    void sigDeleteGroup(bool succ, QString err);
    void sigModifyGroup(bool succ, QString err);
    void sigMoveDeviceToGroup(bool succ, QString err);
    void sigCustomerServiceCallBack(const QString &strUrl);
    // upgradeStatus: 1 forced, 2 optional, 0 up to date, -1 the check failed.
    void sigUpgradeInfoCallBack(int upgradeStatus, QString downloadUrl, QString newVersion);

private:
    void httpCallBack(int type, int err, const ZELHttpData::request_result &result) override;

    void requestAllDevice();
    ZELLogicBase::Reply readReply(int err, const ZELHttpData::request_result &result) const;

    void dealGroupListCallBack(int err, const ZELHttpData::request_result &result);
    void dealGroupDeivceCallBack(int err, const ZELHttpData::request_result &result);
    void dealAppListCallBack(int err, const ZELHttpData::request_result &result);
    void dealGroupAddCallBack(int err, const ZELHttpData::request_result &result);
    void dealGroupModifyCallBack(int err, const ZELHttpData::request_result &result);
    void dealMoveDeivceToGroupCallBack(int err, const ZELHttpData::request_result &result);
    void dealGroupDeleteCallBack(int err, const ZELHttpData::request_result &result);
    void dealCustomerServiceCallBack(int err, const ZELHttpData::request_result &result);
    void dealUpgradeInfoCallBack(int err, const ZELHttpData::request_result &result);
    // The shape shared by the four group changes: refresh on success, then report.
    using GroupChangeSignal = void (ZELLogicGroup::*)(bool, QString);
    void dealGroupChange(int err, const ZELHttpData::request_result &result, GroupChangeSignal signal);
};
