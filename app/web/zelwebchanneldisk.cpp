#include "zelwebchanneldisk.h"

ZELWebChannelDisk::ZELWebChannelDisk(QObject *parent)
    : ZELWebChannel(parent)
{
}
