#include "zelbasewid.h"

ZELBaseWid::ZELBaseWid(QWidget *parent)
    : QWidget(parent)
{
}

ZELBasePopContentWid::ZELBasePopContentWid(QWidget *parent)
    : ZELBaseWid(parent)
{
}

void ZELBasePopContentWid::closeContent()
{
    emit sigClose();
}
