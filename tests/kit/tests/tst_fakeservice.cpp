// The fake service's own promises that other tests lean on: screenshots are
// served per phone and fail on request like every other path; the sign-in
// answers before any token check and issues the token later calls need; app
// icons come from the service's own host.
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
    void signIn_data();
    void signIn();
    void signInAnswersTheBrowsersPreflight();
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

void TstFakeService::signIn_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("code");
    QTest::newRow("known account") << "13800001111" << "secret" << 10000;
    QTest::newRow("wrong password") << "13800001111" << "guess" << 10010;
    QTest::newRow("unknown account") << "13900002222" << "secret" << 10010;
    QTest::newRow("no account") << "" << "" << 10010;
}

void TstFakeService::signIn()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(int, code);
    FakeService service;
    QVERIFY(service.start());
    service.loadSampleAccount();
    service.addAccount(QStringLiteral("13800001111"), QStringLiteral("secret"), 9007199254740993LL,
                       QStringLiteral("tok-abc"));
    service.setRequiredToken(QStringLiteral("an older token"));

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(service.baseUrl() + QString::fromUtf8(FakeService::signInPath())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QJsonObject credentials{{QStringLiteral("account"), account}, {QStringLiteral("password"), password}};
    QScopedPointer<QNetworkReply> reply(manager.post(request, QJsonDocument(credentials).toJson()));
    QTRY_VERIFY(reply->isFinished());
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    QCOMPARE(answer.value(QStringLiteral("code")).toInt(), code);

    // A group list with the issued token is answered only after a successful sign-in.
    QNetworkRequest list(QUrl(service.baseUrl() + QStringLiteral("/deviceGroup/list")));
    list.setRawHeader("Cookie", "auth_info=tok-abc");
    QScopedPointer<QNetworkReply> listed(manager.get(list));
    QTRY_VERIFY(listed->isFinished());
    const int listCode = QJsonDocument::fromJson(listed->readAll()).object().value(QStringLiteral("code")).toInt();
    if (code == 10000) {
        const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
        QCOMPARE(result.value(QStringLiteral("account")).toString(), account);
        QCOMPARE(result.value(QStringLiteral("authInfoStr")).toString(), QStringLiteral("tok-abc"));
        QCOMPARE(result.value(QStringLiteral("uid")).toString(), QStringLiteral("9007199254740993"));
        QCOMPARE(listCode, 10000);
    } else {
        QVERIFY(!answer.value(QStringLiteral("msg")).toString().isEmpty());
        QCOMPARE(listCode, 10004);
    }
}

void TstFakeService::signInAnswersTheBrowsersPreflight()
{
    FakeService service;
    QVERIFY(service.start());
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(service.baseUrl() + QString::fromUtf8(FakeService::signInPath())));
    request.setRawHeader("Origin", "null");
    request.setRawHeader("Access-Control-Request-Method", "POST");
    QScopedPointer<QNetworkReply> reply(manager.sendCustomRequest(request, "OPTIONS"));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
    QCOMPARE(reply->rawHeader("Access-Control-Allow-Origin"), QByteArray("null"));
    QCOMPARE(reply->rawHeader("Access-Control-Allow-Credentials"), QByteArray("true"));
    QVERIFY(reply->rawHeader("Access-Control-Allow-Methods").contains("POST"));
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
