#include "zelhttpmanage.h"

#include "httpsrequest.h"

ZELHttpManage *ZELHttpManage::instance()
{
    // Never destroyed: listeners and pool threads may still refer to it while
    // the process winds down.
    static ZELHttpManage *const manager = new ZELHttpManage;
    return manager;
}

ZELHttpManage::ZELHttpManage()
    : m_request(new HttpsRequest(this))
{
    ZELHttpData::registerMetaTypes();
    connect(m_request, &HttpsRequest::requestFinished, this, &ZELHttpManage::sigRequestRes);
}

void ZELHttpManage::request(const ZELHttpData::request_param &param)
{
    m_request->submit(param);
}

void ZELHttpManage::setTimeoutMs(int ms)
{
    m_request->setTimeoutMs(ms);
}

int ZELHttpManage::timeoutMs() const
{
    return m_request->timeoutMs();
}
