#include "loopbackserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QPointer>

namespace testkit {

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

ScriptedReply ScriptedReply::json(const QByteArray &body, int status)
{
    ScriptedReply r;
    r.status = status;
    r.headers = {{"Content-Type", "application/json;charset=UTF-8"}};
    r.body = body;
    return r;
}

ScriptedReply ScriptedReply::text(const QByteArray &body, int status)
{
    ScriptedReply r;
    r.status = status;
    r.headers = {{"Content-Type", "text/plain;charset=UTF-8"}};
    r.body = body;
    return r;
}

ScriptedReply ScriptedReply::redirect(const QByteArray &location, int status)
{
    ScriptedReply r = text("moved", status);
    r.headers.append({"Location", location});
    return r;
}

ScriptedReply ScriptedReply::never()
{
    ScriptedReply r;
    r.mode = Mode::NeverAnswer;
    return r;
}

ScriptedReply ScriptedReply::partialThenStall(const QByteArray &body)
{
    ScriptedReply r = json(body);
    r.mode = Mode::PartialThenStall;
    return r;
}

ScriptedReply ScriptedReply::closeWithoutReply()
{
    ScriptedReply r;
    r.mode = Mode::CloseWithoutReply;
    return r;
}

ScriptedReply &ScriptedReply::delayed(int ms)
{
    delayMs = ms;
    return *this;
}

const TestCertificate &TestCertificate::get()
{
    static const TestCertificate made = [] {
        TestCertificate c;
        QTemporaryDir dir;
        const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
        const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-sha256"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
                       QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            qWarning("openssl could not make a test certificate: %s",
                     openssl.readAllStandardError().constData());
            return c;
        }
        QFile certFile(certPath), keyFile(keyPath);
        if (certFile.open(QIODevice::ReadOnly))
            c.certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
        if (keyFile.open(QIODevice::ReadOnly))
            c.key = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
        return c;
    }();
    return made;
}

namespace {
QSslConfiguration &savedDefault()
{
    static QSslConfiguration saved;
    return saved;
}
} // namespace

ScopedTrustedTestCa::ScopedTrustedTestCa()
{
    savedDefault() = QSslConfiguration::defaultConfiguration();
    QSslConfiguration cfg = savedDefault();
    // addCaCertificate() on the default configuration would drop the system roots.
    cfg.setCaCertificates(QSslConfiguration::systemCaCertificates() << TestCertificate::get().certificate);
    QSslConfiguration::setDefaultConfiguration(cfg);
}

ScopedTrustedTestCa::~ScopedTrustedTestCa()
{
    QSslConfiguration::setDefaultConfiguration(savedDefault());
}

struct LoopbackServer::Shared
{
    mutable QMutex mutex;
    QHash<QByteArray, ScriptedReply> routes; // key: "METHOD path"
    Handler handler;
    ScriptedReply defaultReply = ScriptedReply::text("not found", 404);
    QList<RecordedRequest> requests;
    int inFlight = 0;
    int maxInFlight = 0;
    QElapsedTimer clock;

    ScriptedReply replyFor(const RecordedRequest &req)
    {
        QMutexLocker lock(&mutex);
        if (handler) {
            const Handler h = handler;
            lock.unlock();
            return h(req);
        }
        auto it = routes.constFind(req.method + ' ' + req.path);
        if (it == routes.constEnd())
            it = routes.constFind("* " + req.path);
        return it == routes.constEnd() ? defaultReply : *it;
    }
};

// Lives on the server thread; owns the listening socket and every connection.
class ServerCore : public QTcpServer
{
public:
    ServerCore(std::shared_ptr<LoopbackServer::Shared> shared, bool tls)
        : m_shared(std::move(shared)), m_tls(tls)
    {
    }

    ~ServerCore() override
    {
        // A connection closed by its deletion reports it; the report must not
        // reach this object once QObject's destructor deletes the children.
        for (QTcpSocket *socket : findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly)) {
            socket->disconnect();
            delete socket;
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket *socket = nullptr;
        if (m_tls) {
            auto *ssl = new QSslSocket(this);
            if (!ssl->setSocketDescriptor(descriptor)) {
                delete ssl;
                return;
            }
            const TestCertificate &cert = TestCertificate::get();
            ssl->setLocalCertificate(cert.certificate);
            ssl->setPrivateKey(cert.key);
            ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->startServerEncryption();
            socket = ssl;
        } else {
            socket = new QTcpSocket(this);
            if (!socket->setSocketDescriptor(descriptor)) {
                delete socket;
                return;
            }
        }
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, answered] {
            buffer->append(socket->readAll());
            if (!*answered)
                tryHandle(socket, *buffer, *answered);
        });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket, answered] {
            if (!*answered)
                return socket->deleteLater();
            // A request still open when the client gives up no longer counts as in flight.
            if (socket->property("zelOpen").toBool())
                finishRequest(socket);
            socket->deleteLater();
        });
    }

private:
    void tryHandle(QTcpSocket *socket, const QByteArray &buffer, bool &answered)
    {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest req;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        req.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        const int q = target.indexOf('?');
        req.path = q < 0 ? target : target.left(q);
        req.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
        qsizetype contentLength = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            req.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                contentLength = value.toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + contentLength)
            return;
        req.body = buffer.mid(headerEnd + 4, contentLength);
        answered = true;

        {
            QMutexLocker lock(&m_shared->mutex);
            req.receivedAtMs = m_shared->clock.elapsed();
            m_shared->requests.append(req);
            m_shared->maxInFlight = qMax(m_shared->maxInFlight, ++m_shared->inFlight);
        }
        socket->setProperty("zelOpen", true);

        const ScriptedReply reply = m_shared->replyFor(req);
        QPointer<QTcpSocket> guard(socket);
        auto send = [this, guard, reply] {
            if (guard)
                answer(guard, reply);
        };
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, this, send);
        else
            send();
    }

    void answer(QTcpSocket *socket, const ScriptedReply &reply)
    {
        switch (reply.mode) {
        case ScriptedReply::Mode::NeverAnswer:
            return;
        case ScriptedReply::Mode::CloseWithoutReply:
            finishRequest(socket);
            socket->disconnectFromHost();
            return;
        case ScriptedReply::Mode::PartialThenStall:
            socket->write(head(reply));
            socket->write(reply.body.left(reply.body.size() / 2));
            socket->flush();
            return;
        case ScriptedReply::Mode::Answer:
            socket->write(head(reply));
            socket->write(reply.body);
            finishRequest(socket);
            socket->disconnectFromHost();
            return;
        }
    }

    static QByteArray head(const ScriptedReply &reply)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
        for (const auto &h : reply.headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        return out;
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
        }
    }

    void finishRequest(QTcpSocket *socket)
    {
        if (!socket->property("zelOpen").toBool())
            return;
        socket->setProperty("zelOpen", false);
        QMutexLocker lock(&m_shared->mutex);
        --m_shared->inFlight;
    }

    std::shared_ptr<LoopbackServer::Shared> m_shared;
    bool m_tls;
};

LoopbackServer::LoopbackServer(Transport transport)
    : m_shared(std::make_shared<Shared>())
    , m_transport(transport)
{
}

LoopbackServer::~LoopbackServer()
{
    if (m_thread) {
        // Deleted on its own thread before the loop is asked to end: a call
        // queued behind a quit would never run if the thread is busy answering.
        QObject *core = m_core;
        QMetaObject::invokeMethod(core, [core] { delete core; }, Qt::BlockingQueuedConnection);
        m_core = nullptr;
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

bool LoopbackServer::start()
{
    if (m_transport == Transport::Tls && !TestCertificate::get().isValid())
        return false;
    m_shared->clock.start();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("loopback-server"));
    auto *core = new ServerCore(m_shared, m_transport == Transport::Tls);
    core->moveToThread(m_thread);
    m_core = core;
    m_thread->start();
    bool ok = false;
    QMetaObject::invokeMethod(
        core,
        [this, core, &ok] {
            ok = core->listen(QHostAddress::LocalHost, 0);
            m_port = core->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return ok;
}

quint16 LoopbackServer::port() const
{
    return m_port;
}

QString LoopbackServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_transport == Transport::Tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port);
}

QString LoopbackServer::url(const QString &pathAndQuery) const
{
    return baseUrl() + pathAndQuery;
}

void LoopbackServer::setReply(const QByteArray &method, const QByteArray &path, const ScriptedReply &reply)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->routes.insert(method + ' ' + path, reply);
}

void LoopbackServer::setHandler(Handler handler)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->handler = std::move(handler);
}

void LoopbackServer::setDefaultReply(const ScriptedReply &reply)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->defaultReply = reply;
}

QList<RecordedRequest> LoopbackServer::requests() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests;
}

int LoopbackServer::requestCount() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests.size();
}

void LoopbackServer::clearRequests()
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->requests.clear();
    m_shared->maxInFlight = m_shared->inFlight;
}

bool LoopbackServer::waitForRequests(int n, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (requestCount() < n) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

int LoopbackServer::inFlight() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->inFlight;
}

int LoopbackServer::maxInFlight() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->maxInFlight;
}

} // namespace testkit
