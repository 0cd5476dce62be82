// The fake service's own promises that other tests lean on: screenshots are
// served per phone and fail on request like every other path; app icons come
// from the service's own host.
#include "fakeservice.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    void appIconsAreServedFromTheServiceItself();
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

void TstFakeService::appIconsAreServedFromTheServiceItself()
{
    FakeService service;
    QVERIFY(service.start());
    service.loadSampleAccount();
    const QString cid = service.phoneCids(1).value(0);
    QNetworkAccessManager manager;
    const auto get = [&](const QString &url) {
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000))
            qWarning("no answer from %s", qPrintable(url));
        return reply;
    };

    QNetworkReply *details = get(service.baseUrl() + QStringLiteral("/proxy/monitor/client/app/details?cid=") + cid);
    const QJsonArray apps = QJsonDocument::fromJson(details->readAll())
                                .object()[QStringLiteral("result")]
                                .toObject()[QStringLiteral("appList")]
                                .toArray();
    QVERIFY(!apps.isEmpty());
    const QString iconUrl = apps.first().toObject()[QStringLiteral("appIcon")].toString();
    QVERIFY2(iconUrl.startsWith(service.baseUrl() + QStringLiteral("/icon/")), qPrintable(iconUrl));

    QNetworkReply *icon = get(iconUrl);
    QCOMPARE(icon->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QVERIFY(!QImage::fromData(icon->readAll()).isNull());

    QNetworkReply *unknown = get(service.baseUrl() + QStringLiteral("/icon/com.nobody.png"));
    QCOMPARE(unknown->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
}

QTEST_GUILESS_MAIN(TstFakeService)
#include "tst_fakeservice.moc"
