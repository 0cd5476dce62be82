#include "httpsrequest.h"

#include "httpsworker.h"
#include "zelhttpmanage.h"

HttpsRequest::HttpsRequest(QObject *parent)
    : QObject(parent)
    , m_timeoutMs(ZELHttpManage::kDefaultTimeoutMs)
{
    m_pool.setMaxThreadCount(ZELHttpManage::kMaxThreads);
}

HttpsRequest::~HttpsRequest()
{
    m_pool.waitForDone();
}

void HttpsRequest::submit(const ZELHttpData::request_param &param)
{
    auto *worker = new HttpsWorker(param, m_timeoutMs.loadRelaxed());
    connect(worker, &HttpsWorker::requestFinished, this, &HttpsRequest::requestFinished);
    // The worker lives wholly on the pool thread that runs it: it is detached
    // from this thread here and adopted by that thread in run().
    worker->moveToThread(nullptr);
    m_pool.start(worker, 0);
}

void HttpsRequest::setTimeoutMs(int ms)
{
    m_timeoutMs.storeRelaxed(ms > 0 ? ms : ZELHttpManage::kDefaultTimeoutMs);
}

int HttpsRequest::timeoutMs() const
{
    return m_timeoutMs.loadRelaxed();
}
