#include "zelwebchannelshop.h"

namespace {
constexpr int kActionGoDevicePage = 34;
}

ZELWebChannelShop::ZELWebChannelShop(QObject *parent)
    : ZELWebChannel(parent)
{
}

void ZELWebChannelShop::goDevicePage()
{
    emit sigFunctionClicked(kActionGoDevicePage, QString());
}
