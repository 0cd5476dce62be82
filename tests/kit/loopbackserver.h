// An HTTP/1.1 server on 127.0.0.1 for tests, plain or TLS, running on a thread
// of its own so that a test may block its own thread while a request is open.
// Replies are scripted per method and path (or by a handler); every request is
// recorded as it arrived on the wire.
#pragma once

#include "testbounds.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace testkit {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest
{
    QByteArray method;
    QByteArray path;      // without the query
    QByteArray rawQuery;  // everything after '?', byte for byte
    HeaderList headers;   // in arrival order, names as sent
    QByteArray body;
    qint64 receivedAtMs = 0; // since the server started

    // First value of a header, name compared without case; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct ScriptedReply
{
    enum class Mode {
        Answer,             // status, headers and body, then close
        NeverAnswer,        // read the request and stay silent
        PartialThenStall,   // headers and half the body, then stay silent
        CloseWithoutReply,  // read the request and close the connection
    };

    int status = 200;
    HeaderList headers;
    QByteArray body;
    Mode mode = Mode::Answer;
    int delayMs = 0;        // wait this long before answering

    static ScriptedReply json(const QByteArray &body, int status = 200);
    static ScriptedReply text(const QByteArray &body, int status = 200);
    static ScriptedReply redirect(const QByteArray &location, int status = 302);
    static ScriptedReply never();
    static ScriptedReply partialThenStall(const QByteArray &body);
    static ScriptedReply closeWithoutReply();
    ScriptedReply &delayed(int ms);
};

// A self-signed certificate for 127.0.0.1 and localhost, made once per process
// with the openssl command-line tool.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
    bool isValid() const { return !certificate.isNull() && !key.isNull(); }
    static const TestCertificate &get();
};

// Trusts the test certificate (on top of the system roots) for as long as it lives.
class ScopedTrustedTestCa
{
public:
    ScopedTrustedTestCa();
    ~ScopedTrustedTestCa();
    Q_DISABLE_COPY(ScopedTrustedTestCa)
};

class LoopbackServer
{
public:
    enum class Transport { Plain, Tls };
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    explicit LoopbackServer(Transport transport = Transport::Plain);
    ~LoopbackServer();
    Q_DISABLE_COPY(LoopbackServer)

    bool start();
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:port" or "https://…"
    QString url(const QString &pathAndQuery) const;

    // Scripts the reply for one method ("GET", "POST" or "*") and path.
    void setReply(const QByteArray &method, const QByteArray &path, const ScriptedReply &reply);
    // Asked first for every request; a null handler falls back to the table.
    void setHandler(Handler handler);
    // The reply when nothing else matches (404 by default).
    void setDefaultReply(const ScriptedReply &reply);

    QList<RecordedRequest> requests() const;
    int requestCount() const;
    void clearRequests();
    // Spins the calling thread's event loop until n requests arrived or time runs out.
    bool waitForRequests(int n, int timeoutMs = testkit::kEventWaitMs) const;

    int inFlight() const;    // requests read but not yet answered or closed
    int maxInFlight() const;

private:
    friend class ServerCore;
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    QObject *m_core = nullptr;
    Transport m_transport;
    quint16 m_port = 0;
};

} // namespace testkit
