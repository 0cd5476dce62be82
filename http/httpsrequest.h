// Owns the request pool: at most five exchanges run at once, the rest wait in
// submission order. Relays each finished worker's result on its own thread.
#pragma once

#include "zelhttpdata.h"

#include <QAtomicInt>
#include <QObject>
#include <QThreadPool>

class HttpsRequest : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(HttpsRequest)

public:
    explicit HttpsRequest(QObject *parent = nullptr);
    ~HttpsRequest() override;

    void submit(const ZELHttpData::request_param &param);

    void setTimeoutMs(int ms);
    int timeoutMs() const;

signals:
    void requestFinished(ZELHttpData::request_result res);

private:
    QThreadPool m_pool;
    QAtomicInt m_timeoutMs;
};
