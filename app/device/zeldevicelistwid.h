// The group list of the device page: one row per group of the account, in
// display order, rebuilt from the group-device model on every group change
// with the rows reused by group id; it reports one check state over all rows
// for the page's select-all box and passes the rows' actions upward.
#pragma once

#include "logicstruct.h"

#include <QWidget>

#include <list>
#include <map>

class ZELGroupListItem;

class ZELDeviceListWid : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELDeviceListWid)

public:
    explicit ZELDeviceListWid(QWidget *parent = nullptr);

    void updateGroups(const std::list<LogicStruct::device_group> &groups);
    // The row of a group, or null.
    ZELGroupListItem *row(qint64 groupId) const;
    // The rows in display order.
    QList<ZELGroupListItem *> rowsInOrder() const;

signals:
    void sigCheckedStateChanged(Qt::CheckState state);
    void sigFunction(int action, QString str);

public slots:
    void sltRefreshUi();

private:
    void initConnect();

    std::map<qint64, ZELGroupListItem *> m_rows;
};
