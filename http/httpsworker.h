// One exchange in flight. Runs on a pool thread: the network manager, the
// reply, the wait and the worker itself all live and die on that thread, so
// nothing is shared with the caller and an abandoned reply dies with its job.
#pragma once

#include "zelhttpdata.h"

#include <QObject>
#include <QRunnable>

class QNetworkReply;

class HttpsWorker : public QObject, public QRunnable
{
    Q_OBJECT
    Q_DISABLE_COPY(HttpsWorker)

public:
    HttpsWorker(const ZELHttpData::request_param &param, int timeoutMs);

    void run() override;

signals:
    void requestFinished(ZELHttpData::request_result res);

private slots:
    void handleNetworkReply();

private:
    qint32 method;
    bool form;
    qint32 type;
    qint64 owner;
    QString url;
    QString authInfo;
    QString body;
    QMap<QString, QString> query;
    QNetworkReply *reply = nullptr;

    int m_timeoutMs;
    bool m_timedOut = false;
};
