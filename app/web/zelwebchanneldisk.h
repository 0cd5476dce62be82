// The bridge of the cloud-disk, transfer and new-phone pages: the phone ids
// the page works on, as one comma-separated text.
#pragma once

#include "zelwebchannel.h"

class ZELWebChannelDisk : public ZELWebChannel
{
    Q_OBJECT
    Q_PROPERTY(QString cids MEMBER cids NOTIFY dataChanged)

public:
    explicit ZELWebChannelDisk(QObject *parent = nullptr);

    // Sets the ids before the page loads, without telling the page.
    void setCids(QString ids) { cids = std::move(ids); }

    QString cids;

signals:
    void dataChanged(QString data);
};
