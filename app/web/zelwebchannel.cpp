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

void ZELWebChannel::onJsListenClose()
{
    m_pageListens = true;
}

bool ZELWebChannel::hasPageCloseListener() const
{
    return m_pageListens && isSignalConnected(QMetaMethod::fromSignal(&ZELWebChannel::onPageClose));
}

void ZELWebChannel::forgetPageCloseListener()
{
    m_pageListens = false;
}
