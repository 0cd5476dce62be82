// The loopback server itself: once it is gone, nothing listens on its port any
// more, even when it was busy answering at the moment it was destroyed.
#include "loopbackserver.h"

#include <QAtomicInt>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

using testkit::LoopbackServer;
using testkit::RecordedRequest;
using testkit::ScriptedReply;

class TstLoopbackServer : public QObject
{
    Q_OBJECT

private slots:
    void portClosesWhenDestroyedWhileBusy_data();
    void portClosesWhenDestroyedWhileBusy();
};

void TstLoopbackServer::portClosesWhenDestroyedWhileBusy_data()
{
    QTest::addColumn<bool>("busy");
    QTest::newRow("idle") << false;
    QTest::newRow("answering a request") << true;
}

void TstLoopbackServer::portClosesWhenDestroyedWhileBusy()
{
    QFETCH(bool, busy);
    QAtomicInt entered(0);
    quint16 port = 0;
    {
        LoopbackServer server;
        QVERIFY(server.start());
        port = server.port();
        server.setHandler([&entered](const RecordedRequest &) {
            entered.storeRelease(1);
            QThread::msleep(300); // the server thread is busy while the test destroys it
            return ScriptedReply::json("{}");
        });
        QTcpSocket client;
        if (busy) {
            client.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(client.waitForConnected(30000));
            client.write("GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QVERIFY(client.waitForBytesWritten(30000));
            QTRY_VERIFY_WITH_TIMEOUT(entered.loadAcquire() == 1, 30000);
        }
    }
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY2(!probe.waitForConnected(2000), "the destroyed server still listens on its port");
}

QTEST_GUILESS_MAIN(TstLoopbackServer)
#include "tst_loopbackserver.moc"
