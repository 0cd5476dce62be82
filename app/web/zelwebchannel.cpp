#include "zelwebchannel.h"

#include "zelconfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>

ZELWebChannel::ZELWebChannel(QObject *parent)
    : QObject(parent)
{
    const QJsonObject info{
        {QStringLiteral("businessSpace"), ZELConfig::instance()->getBusinessSpace()},
        {QStringLiteral("channel"), QStringLiteral("vov001")},
        {QStringLiteral("doMain"), ZELConfig::instance()->getDoMain()},
    };
    comInfo = QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
}

void ZELWebChannel::onJsClose()
{
    emit sigClose();
}

bool ZELWebChannel::hasPageCloseListener() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ZELWebChannel::onPageClose));
}
