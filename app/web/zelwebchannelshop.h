// The bridge of the shop page shown in the main window: it can lead the user
// back to the device page.
#pragma once

#include "zelwebchannel.h"

class ZELWebChannelShop : public ZELWebChannel
{
    Q_OBJECT

public:
    explicit ZELWebChannelShop(QObject *parent = nullptr);

public slots:
    void goDevicePage(); // sigFunctionClicked(34, "")
};
