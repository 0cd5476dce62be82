// The popup content that lists one phone's apps, each with its developer-mode
// switch, and sends the phone's switch states to the server when the user
// flips one.
#pragma once

#include "logicstruct.h"
#include "zelbasewid.h"

#include <QList>
#include <QPointer>
#include <QScopedPointer>
#include <QString>

#include <list>

class AppItemWid;
class ZELLogicDevice;

class ZELDeviceAppDetailWid : public ZELBasePopContentWid
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELDeviceAppDetailWid)

public:
    explicit ZELDeviceAppDetailWid(QWidget *parent = nullptr);
    ~ZELDeviceAppDetailWid() override;

    // Shows the phone and loads its apps.
    void setDeviceInfo(qint64 userId, QString cid, QString title);

protected:
    void initUi() override;
    void initStyle() override;
    void initSize() override;

private:
    struct Form;

    void initConnect();
    void loadAppList();
    void showAppList(const std::list<LogicStruct::app_info> &list);
    void sendSwitchStates(AppItemWid *clicked);
    void switchAnswered(bool ok, const QString &msg);
    void setSwitchesEnabled(bool enabled);
    // Every row gives up its icon before any is deleted (now, or by the
    // widget tree when the popup goes).
    void dropRows(bool deleteNow);

    QScopedPointer<Form> ui;
    ZELLogicDevice *m_logic;
    QList<AppItemWid *> m_rows;
    QString m_cid;
    qint64 m_userId = -1;
    // The row whose click is waiting for the server's answer; the switches
    // take no other click meanwhile.
    QPointer<AppItemWid> m_pendingRow;
    bool m_switchPending = false;
};
