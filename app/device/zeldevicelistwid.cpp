#include "zeldevicelistwid.h"

#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"
#include "zelgrouplistitem.h"

#include <QSpacerItem>
#include <QVBoxLayout>

ZELDeviceListWid::ZELDeviceListWid(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Keeps the rows at the top.
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    initConnect();
}

void ZELDeviceListWid::initConnect()
{
    connect(ZELGroupDeviceModel::instance(), &ZELGroupDeviceModel::sigGroupChanged, this,
            [this] { updateGroups(ZELGroupDeviceModel::instance()->getGroupList()); });
    connect(ZELDeviceModel::instance(), &ZELDeviceModel::sigRefreshSelectState, this, &ZELDeviceListWid::sltRefreshUi);
}

void ZELDeviceListWid::updateGroups(const std::list<LogicStruct::device_group> &groups)
{
    auto *box = qobject_cast<QVBoxLayout *>(layout());
    std::map<qint64, ZELGroupListItem *> rows;
    int index = 0;
    for (const LogicStruct::device_group &group : groups) {
        if (rows.count(group.id))
            continue; // one row per group id
        ZELGroupListItem *row = nullptr;
        const auto it = m_rows.find(group.id);
        if (it != m_rows.end()) {
            row = it->second;
        } else {
            row = new ZELGroupListItem(nullptr);
            connect(row, &ZELGroupListItem::sigFunction, this, &ZELDeviceListWid::sigFunction);
            row->setGroupInfo(group);
        }
        rows.emplace(group.id, row);
        box->insertWidget(index++, row);
        row->setGroupInfo(group);
        row->show();
    }
    for (auto &entry : m_rows)
        if (!rows.count(entry.first))
            entry.second->deleteLater();
    m_rows.swap(rows);
    // The rows have read their phones again: a refresh of the phone list
    // announces the selection's state before the group change, so the
    // aggregate counted then was that of the phones before it.
    sltRefreshUi();
}

ZELGroupListItem *ZELDeviceListWid::row(qint64 groupId) const
{
    const auto it = m_rows.find(groupId);
    return it == m_rows.end() ? nullptr : it->second;
}

QList<ZELGroupListItem *> ZELDeviceListWid::rowsInOrder() const
{
    QList<ZELGroupListItem *> out;
    for (int i = 0; i < layout()->count(); ++i)
        if (auto *r = qobject_cast<ZELGroupListItem *>(layout()->itemAt(i)->widget()))
            if (m_rows.count(r->groupId()) && m_rows.at(r->groupId()) == r)
                out << r;
    return out;
}

void ZELDeviceListWid::sltRefreshUi()
{
    bool anyChecked = false;
    bool anyUnchecked = false;
    Qt::CheckState state = Qt::Unchecked;
    bool partial = false;
    for (const auto &entry : m_rows) {
        const Qt::CheckState s = entry.second->listCheckState();
        if (s == Qt::PartiallyChecked) {
            partial = true;
            break;
        }
        anyChecked = anyChecked || s == Qt::Checked;
        anyUnchecked = anyUnchecked || s == Qt::Unchecked;
    }
    if (partial)
        state = Qt::PartiallyChecked;
    else if (anyChecked && !anyUnchecked)
        state = Qt::Checked;
    else if (!anyChecked)
        state = Qt::Unchecked;
    else
        state = Qt::PartiallyChecked;
    emit sigCheckedStateChanged(state);
}
