// The process-wide request manager: runs each request on a small pool and
// broadcasts every result to every listener through sigRequestRes.
#pragma once

#include "zelhttpdata.h"
#include "zelhttpmanage_global.h"

#include <QObject>

class HttpsRequest;

class ZELHTTPMANAGE_EXPORT ZELHttpManage : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELHttpManage)

public:
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr int kMaxThreads = 5;

    // Created on first use in the asking thread and kept until the process ends.
    static ZELHttpManage *instance();

    // Starts one request and returns at once; its result arrives through sigRequestRes.
    void request(const ZELHttpData::request_param &param);

    // How long one exchange may take before it is aborted and reported as a time-out.
    void setTimeoutMs(int ms);
    int timeoutMs() const;

signals:
    void sigRequestRes(ZELHttpData::request_result res);

private:
    ZELHttpManage();

    HttpsRequest *m_request;
};
