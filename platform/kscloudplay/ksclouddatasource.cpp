#include "ksclouddatasource.h"

#include "ksreserved.h"
#include "kssourcestate.h"

#include "engine.h"
#include "phonestate.h"

#include <QVariantMap>

namespace kscp {

using standin::Engine;
using standin::Sdk;

namespace {

QString text(const char *field, size_t size)
{
    return QString::fromUtf8(field, int(qstrnlen(field, uint(size))));
}

} // namespace

std::shared_ptr<IKSCloudDataSource> IKSCloudDataSource::Create()
{
    auto source = std::make_shared<KsCloudDataSource>();
    Engine &engine = Engine::instance();
    engine.call(Sdk::Kscp, "IKSCloudDataSource::Create", QString(), source.get());
    engine.requireInitialised(Sdk::Kscp, "IKSCloudDataSource::Create");
    return source;
}

IKSCloudDataSource::~IKSCloudDataSource() = default;

KsCloudDataSource::KsCloudDataSource() : m_state(std::make_shared<KsSourceState>(this))
{
    Engine::instance().objects().up("IKSCloudDataSource");
}

KsCloudDataSource::~KsCloudDataSource()
{
    Engine &engine = Engine::instance();
    engine.call(Sdk::Kscp, "IKSCloudDataSource::~IKSCloudDataSource", m_state->phone(), this);
    m_state->callbacks().detach();
    engine.objects().down("IKSCloudDataSource");
}

int KsCloudDataSource::SetCallback(IKSCloudDataSourceCallback *callback)
{
    Engine::instance().call(Sdk::Kscp, "IKSCloudDataSource::SetCallback", m_state->phone(), this,
                            {qulonglong(quintptr(callback))});
    m_state->callbacks().attach(callback);
    return 0;
}

int KsCloudDataSource::SetAccessInfo(const CloudAccessInfo *info)
{
    Engine &engine = Engine::instance();
    if (!info) {
        engine.call(Sdk::Kscp, "IKSCloudDataSource::SetAccessInfo", m_state->phone(), this, {QVariant()});
        engine.violation(QStringLiteral("IKSCloudDataSource::SetAccessInfo with a null record"));
        return -1;
    }
    const QVariantMap record{{QStringLiteral("accessKeyId"), text(info->accessKeyId, sizeof info->accessKeyId)},
                             {QStringLiteral("reserved"), text(info->reserved, sizeof info->reserved)}};
    engine.call(Sdk::Kscp, "IKSCloudDataSource::SetAccessInfo", m_state->phone(), this, {record});
    return 0;
}

int KsCloudDataSource::SetPlayParams(const CloudPlayParams *params)
{
    Engine &engine = Engine::instance();
    if (!params) {
        engine.call(Sdk::Kscp, "IKSCloudDataSource::SetPlayParams", m_state->phone(), this, {QVariant()});
        engine.violation(QStringLiteral("IKSCloudDataSource::SetPlayParams with a null record"));
        return -1;
    }
    m_state->setPlayParams(*params);
    const QVariantMap record{
        {QStringLiteral("packageName"), text(params->packageName, sizeof params->packageName)},
        {QStringLiteral("account"), text(params->account, sizeof params->account)},
        {QStringLiteral("accountToken"), text(params->accountToken, sizeof params->accountToken)},
        {QStringLiteral("reserved"), text(params->reserved, sizeof params->reserved)},
        {QStringLiteral("phoneToken"), text(params->phoneToken, sizeof params->phoneToken)},
        {QStringLiteral("phoneId"), text(params->phoneId, sizeof params->phoneId)},
        {QStringLiteral("autoReconnect"), params->autoReconnect},
        {QStringLiteral("streamLevel"), params->streamLevel},
        {QStringLiteral("latencyMs"), params->latencyMs},
        {QStringLiteral("quality"), double(params->quality)},
    };
    engine.call(Sdk::Kscp, "IKSCloudDataSource::SetPlayParams", m_state->phone(), this, {record});
    return 0;
}

int KsCloudDataSource::SendKeyEvent(int action, int key)
{
    if (Engine::instance().inputIgnored())
        return 0;
    Engine &engine = Engine::instance();
    const QString phone = m_state->phone();
    engine.call(Sdk::Kscp, "IKSCloudDataSource::SendKeyEvent", phone, this, {action, key});
    engine.phones().state(phone)->key(Sdk::Kscp, action, key);
    return 0;
}

int KsCloudDataSource::SendTouchEvent(int action, int count, const int *xs, const int *ys)
{
    if (Engine::instance().inputIgnored())
        return 0;
    Engine &engine = Engine::instance();
    const QString phone = m_state->phone();
    QVariantList xList, yList;
    for (int i = 0; xs && ys && i < count; ++i) {
        xList.append(xs[i]);
        yList.append(ys[i]);
    }
    engine.call(Sdk::Kscp, "IKSCloudDataSource::SendTouchEvent", phone, this, {action, count, xList, yList});
    if (count < 1 || !xs || !ys) {
        engine.violation(QStringLiteral("IKSCloudDataSource::SendTouchEvent without a point"));
        return -1;
    }
    engine.phones().state(phone)->touch(Sdk::Kscp, action, xs[0], ys[0], m_state->frameSize());
    return 0;
}

int KsCloudDataSource::SendInputText(const char *text, int length)
{
    if (Engine::instance().inputIgnored())
        return 0;
    Engine &engine = Engine::instance();
    const QString phone = m_state->phone();
    const QString value = text ? QString::fromUtf8(text, length >= 0 ? length : int(qstrlen(text))) : QString();
    engine.call(Sdk::Kscp, "IKSCloudDataSource::SendInputText", phone, this, {value, length});
    engine.phones().state(phone)->typed(value);
    return 0;
}

int KsCloudDataSource::UpdateStreamParams(int latencyMs, float quality)
{
    Engine::instance().call(Sdk::Kscp, "IKSCloudDataSource::UpdateStreamParams", m_state->phone(), this,
                            {latencyMs, double(quality)});
    return 0;
}

int KsCloudDataSource::Reserved4() { return reservedCalled("IKSCloudDataSource::Reserved4", m_state->phone(), this); }
int KsCloudDataSource::Reserved5() { return reservedCalled("IKSCloudDataSource::Reserved5", m_state->phone(), this); }
int KsCloudDataSource::Reserved6() { return reservedCalled("IKSCloudDataSource::Reserved6", m_state->phone(), this); }
int KsCloudDataSource::Reserved7() { return reservedCalled("IKSCloudDataSource::Reserved7", m_state->phone(), this); }
int KsCloudDataSource::Reserved11() { return reservedCalled("IKSCloudDataSource::Reserved11", m_state->phone(), this); }
int KsCloudDataSource::Reserved12() { return reservedCalled("IKSCloudDataSource::Reserved12", m_state->phone(), this); }
int KsCloudDataSource::Reserved13() { return reservedCalled("IKSCloudDataSource::Reserved13", m_state->phone(), this); }
int KsCloudDataSource::Reserved14() { return reservedCalled("IKSCloudDataSource::Reserved14", m_state->phone(), this); }
int KsCloudDataSource::Reserved15() { return reservedCalled("IKSCloudDataSource::Reserved15", m_state->phone(), this); }
int KsCloudDataSource::Reserved16() { return reservedCalled("IKSCloudDataSource::Reserved16", m_state->phone(), this); }
int KsCloudDataSource::Reserved17() { return reservedCalled("IKSCloudDataSource::Reserved17", m_state->phone(), this); }
int KsCloudDataSource::Reserved18() { return reservedCalled("IKSCloudDataSource::Reserved18", m_state->phone(), this); }
int KsCloudDataSource::Reserved19() { return reservedCalled("IKSCloudDataSource::Reserved19", m_state->phone(), this); }
int KsCloudDataSource::Reserved20() { return reservedCalled("IKSCloudDataSource::Reserved20", m_state->phone(), this); }
int KsCloudDataSource::Reserved21() { return reservedCalled("IKSCloudDataSource::Reserved21", m_state->phone(), this); }

} // namespace kscp
