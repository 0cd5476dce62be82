#include "httpsworker.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QUrl>

// Debug lines of the exchanges; off unless "zel.http.debug=true" is set in the
// logging rules. The cookie value is never written.
Q_LOGGING_CATEGORY(lcZelHttp, "zel.http", QtInfoMsg)

namespace {

const char kUserAgent[] = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko)";
const char kJsonContentType[] = "application/json;charset=UTF-8";
const char kFormContentType[] = "application/x-www-form-urlencoded;charset=UTF-8";

QNetworkRequest buildRequest(const QString &url, const QString &authInfo, bool form)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::CookieHeader,
                      QVariant::fromValue(QList<QNetworkCookie>{
                          QNetworkCookie(QByteArrayLiteral("auth_info"), authInfo.toUtf8())}));
    request.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kJsonContentType));
    request.setRawHeader("Accept", "application/json");
    if (form)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kFormContentType));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

} // namespace

HttpsWorker::HttpsWorker(const ZELHttpData::request_param &param, int timeoutMs)
    : method(param.method)
    , form(param.form)
    , type(param.type)
    , owner(param.owner)
    , url(param.url)
    , authInfo(param.authInfo)
    , body(param.body)
    , query(param.query)
    , m_timeoutMs(timeoutMs)
{
    setAutoDelete(true);
}

void HttpsWorker::run()
{
    // Adopt the worker into this pool thread (it was detached in submit()), so
    // the pool deletes it on the thread it belongs to.
    moveToThread(QThread::currentThread());

    QNetworkAccessManager manager;
    const QNetworkRequest request = buildRequest(url, authInfo, form);

    QElapsedTimer stopwatch;
    stopwatch.start();

    reply = method != 0 ? manager.get(request) : manager.post(request, body.toUtf8());

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire 5 % early and fail a reply that came in time.
    timer.setTimerType(Qt::PreciseTimer);
    connect(reply, &QNetworkReply::finished, &loop, [this, &loop] {
        // Aborting at the time-out finishes the reply too; that is no answer.
        if (!m_timedOut)
            qCDebug(lcZelHttp).noquote() << "正常fanghui";
        loop.quit();
    });
    connect(&timer, &QTimer::timeout, &loop, [this, &loop] {
        // The reply may have finished in the same pass of the loop: that is an answer, not a time-out.
        if (reply->isFinished())
            return;
        m_timedOut = true;
        reply->abort();
        // A reply still waiting for its network session does not report finishing
        // when aborted; the wait ends here all the same.
        loop.quit();
    });
    timer.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    qCDebug(lcZelHttp).noquote() << "URL:" << url << "耗时：" << stopwatch.elapsed();

    handleNetworkReply();

    delete reply;
    reply = nullptr;
}

void HttpsWorker::handleNetworkReply()
{
    ZELHttpData::request_result res;
    res.type = type;
    res.owner = owner;
    res.url = url;
    res.body = body;
    res.query = query;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_timedOut) {
        res.err = QNetworkReply::TimeoutError;
        res.errMsg = QStringLiteral("No reply within %1 ms").arg(m_timeoutMs);
    } else if (reply->error() != QNetworkReply::NoError) {
        res.err = reply->error();
        res.errMsg = reply->errorString();
    } else if (status >= 300 && status < 400) {
        // Redirects are not followed; a redirect body is no answer to the request.
        res.err = QNetworkReply::UnknownContentError;
        res.errMsg = QStringLiteral("HTTP %1 redirect not followed").arg(status);
        // The target is usually relative to the request ("/login"), which the
        // parsed Location header drops: it is named as the address it leads to.
        const QByteArray location = reply->rawHeader("Location");
        if (!location.isEmpty()) {
            const QUrl target = reply->url().resolved(QUrl::fromEncoded(location));
            res.errMsg += QStringLiteral(" (to %1)")
                              .arg(target.isValid() ? target.toString() : QString::fromLatin1(location));
        }
    } else {
        res.responseData = reply->readAll();
        // The whole body: the QByteArray overload would end the text at a NUL byte.
        res.response = QString::fromUtf8(res.responseData.constData(), res.responseData.size());
    }

    qCDebug(lcZelHttp).noquote() << "URL:" << url << "\nbody:" << body << "\n errcode:" << res.err
                                 << "\nres:" << res.response;
    if (res.err != 0)
        qCDebug(lcZelHttp).noquote() << "error:" << res.errMsg;

    emit requestFinished(res);
}
