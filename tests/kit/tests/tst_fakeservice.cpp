// The fake service's own promises that other tests lean on: screenshots are
// served per phone and fail on request like every other path.
#include "fakeservice.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using testkit::FakeService;

class TstFakeService : public QObject
{
    Q_OBJECT

private slots:
    void screenshotPathsFailOnRequest_data();
    void screenshotPathsFailOnRequest();
};

void TstFakeService::screenshotPathsFailOnRequest_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("wantStatus");
    QTest::newRow("served") << int(FakeService::Failure::None) << 200;
    QTest::newRow("404") << int(FakeService::Failure::NotFound) << 404;
    QTest::newRow("500") << int(FakeService::Failure::ServerError) << 500;
}

void TstFakeService::screenshotPathsFailOnRequest()
{
    QFETCH(int, failure);
    QFETCH(int, wantStatus);
    FakeService service;
    QVERIFY(service.start());
    service.loadSampleAccount();
    const QString cid = service.phoneCids(1).value(0);
    QVERIFY(!cid.isEmpty());
    const QByteArray path = "/screenshot/" + cid.toUtf8() + ".jpg";
    service.failPath(path, FakeService::Failure(failure));

    QNetworkAccessManager manager;
    QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(service.baseUrl() + QString::fromUtf8(path)))));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), wantStatus);
}

QTEST_GUILESS_MAIN(TstFakeService)
#include "tst_fakeservice.moc"
