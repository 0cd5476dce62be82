#include "swdatasource.h"

#include "swsourcestate.h"

#include "engine.h"
#include "phonescript.h"
#include "phonesession.h"
#include "phonestate.h"
#include "swplayerids.h"

using standin::Engine;
using standin::Sdk;

SWDataSource::SWDataSource(unsigned playerId, SWDataSourceListener *listener)
    : m_state(std::make_shared<SwSourceState>(this))
{
    Engine &engine = Engine::instance();
    engine.objects().up("SWDataSource");
    engine.call(Sdk::Swplay, "SWDataSource::SWDataSource", QString(), this,
                {playerId, qulonglong(quintptr(listener))});
    engine.requireInitialised(Sdk::Swplay, "SWDataSource::SWDataSource");
    if (!SwPlayerIds::isLive(playerId))
        engine.violation(QStringLiteral("SWDataSource made for player id %1, which no living SWPlayer has").arg(playerId));
    m_state->listener().attach(listener);
}

SWDataSource::~SWDataSource()
{
    Engine &engine = Engine::instance();
    engine.call(Sdk::Swplay, "SWDataSource::~SWDataSource", m_state->phone(), this);
    if (auto session = m_state->takeSession())
        session->stop();
    m_state->listener().detach();
    engine.objects().down("SWDataSource");
}

int SWDataSource::setLoginParams(const char *controlIp, unsigned short controlPort, int userId, const char *sessionId,
                                 const char *padCode, int flags)
{
    const QString pad = QString::fromUtf8(padCode);
    m_state->setPhone(pad);
    Engine::instance().call(Sdk::Swplay, "SWDataSource::setLoginParams", pad, this,
                            {QString::fromUtf8(controlIp), int(controlPort), userId, QString::fromUtf8(sessionId),
                             pad, flags});
    return 0;
}

int SWDataSource::setBusinessType(int type)
{
    Engine::instance().call(Sdk::Swplay, "SWDataSource::setBusinessType", m_state->phone(), this, {type});
    return 0;
}

int SWDataSource::setPlayParams(const char *extra, int v1, int v2, int v3, int v4, int v5, int v6, int v7, int v8,
                                int v9, int v10, int v11, int v12)
{
    const QVariantList values{v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12};
    Engine::instance().call(Sdk::Swplay, "SWDataSource::setPlayParams", m_state->phone(), this,
                            {extra ? QVariant(QString::fromUtf8(extra)) : QVariant(), values});
    return 0;
}

int SWDataSource::sendKeyEvent(int action, int code)
{
    if (Engine::instance().inputIgnored())
        return 0;
    Engine &engine = Engine::instance();
    const QString phone = m_state->phone();
    engine.call(Sdk::Swplay, "SWDataSource::sendKeyEvent", phone, this, {action, code});
    engine.phones().state(phone)->key(Sdk::Swplay, action, code);
    return 0;
}

int SWDataSource::sendInputString(const char *text, int length)
{
    if (Engine::instance().inputIgnored())
        return 0;
    Engine &engine = Engine::instance();
    const QString phone = m_state->phone();
    const QString value = text ? QString::fromUtf8(text, length >= 0 ? length : int(qstrlen(text))) : QString();
    engine.call(Sdk::Swplay, "SWDataSource::sendInputString", phone, this, {value, length});
    engine.phones().state(phone)->typed(value);
    return 0;
}

int SWDataSource::copyToRemote(const char *text, int length)
{
    if (Engine::instance().inputIgnored())
        return 0;
    Engine &engine = Engine::instance();
    const QString phone = m_state->phone();
    const QString value = text ? QString::fromUtf8(text, length >= 0 ? length : int(qstrlen(text))) : QString();
    engine.call(Sdk::Swplay, "SWDataSource::copyToRemote", phone, this, {value, length});
    engine.phones().state(phone)->pasted(value);
    return 0;
}

int SWDataSource::OnTouchEvent(int action, int count, int *xs, int *ys, float *pressures)
{
    if (Engine::instance().inputIgnored())
        return 0;
    Engine &engine = Engine::instance();
    const QString phone = m_state->phone();
    QVariantList xList, yList, pList;
    for (int i = 0; xs && ys && i < count; ++i) {
        xList.append(xs[i]);
        yList.append(ys[i]);
        pList.append(pressures ? QVariant(double(pressures[i])) : QVariant());
    }
    engine.call(Sdk::Swplay, "SWDataSource::OnTouchEvent", phone, this, {action, count, xList, yList, pList});
    if (count < 1 || !xs || !ys) {
        engine.violation(QStringLiteral("SWDataSource::OnTouchEvent without a point"));
        return -1;
    }
    engine.phones().state(phone)->touch(Sdk::Swplay, action, xs[0], ys[0], engine.scripts().scriptFor(phone).screen);
    return 0;
}

int SWDataSource::stop()
{
    Engine::instance().call(Sdk::Swplay, "SWDataSource::stop", m_state->phone(), this);
    if (auto session = m_state->takeSession())
        session->stop();
    m_state->listener().detach();
    return 0;
}
