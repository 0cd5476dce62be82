// The app developer-mode detail popup as the user meets it: its loading,
// empty and list states, the switches and the requests they send, a click
// that waits for the answer to the one before, a refused switch that goes
// back, and the app icons fetched off the GUI thread.
#include "appitemwid.h"
#include "dialogfixture.h"
#include "screens.h"
#include "widgetfinders.h"
#include "zelbasepopupwid.h"
#include "zeldeviceappdetailwid.h"

#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using dialogtest::waitForToast;
using testkit::FakeService;

namespace {

// The two request paths the popup uses; the tests set delays and failures on the fake by these
// paths, and count and read the requests made to them.
const QByteArray kDetails = "/proxy/monitor/client/app/details";
const QByteArray kSwitch = "/proxy/monitor/client/app/updateRoots";

// Three apps for one phone, listed in this order, with switch values 1, 0 and 1 as makeApp's last
// argument; listStates shows them as rows A:1, B:0 and C:1.
QJsonArray threeApps(const QString &cid)
{
    return QJsonArray{FakeService::makeApp(cid, QStringLiteral("com.a"), QStringLiteral("应用A"), 1),
                      FakeService::makeApp(cid, QStringLiteral("com.b"), QStringLiteral("应用B"), 0),
                      FakeService::makeApp(cid, QStringLiteral("com.c"), QStringLiteral("应用C"), 1)};
}

} // namespace

// Each slot builds a new popup over the shared environment; init resets the fake before every
// slot, so the apps, delays and failures one slot sets never reach the next.
class TstDeviceAppDetailWid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void showsLoadingThenTheList();
    void listStates_data();
    void listStates();
    void switchesSendTheWholeState();
    void longAppNameKeepsTheSwitchInView();
    void appNamesAreDarkOnTheWhiteList();
    void aSecondClickWaitsForTheAnswer();
    void aRefusedSwitchGoesBack();
    void iconsComeFromTheirWebAddressesOnly();
    void iconsAreNotFetchedOnceThePopupIsGone();
    void rowsThatGoAsTheirIconsEndLeaveNothingBehind();

private:
    ZELDeviceAppDetailWid *open(const QString &cid, const QString &title = QStringLiteral("云机-0001"));
    QList<AppItemWid *> rows(QWidget *popup, int expected);
    static QPushButton *switchOf(AppItemWid *row);
    static QString rowText(AppItemWid *row);

    dialogtest::DialogEnv m_env;
    QString m_cid;
};

void TstDeviceAppDetailWid::initTestCase()
{
    // Every slot uses the first phone that phonesOf(1) gives, so the run stops here if the
    // environment fails to start or that list is empty.
    QVERIFY(m_env.start());
    m_cid = m_env.phonesOf(1).value(0);
    QVERIFY(!m_cid.isEmpty());
}

void TstDeviceAppDetailWid::init()
{
    QVERIFY(m_env.reset());
}

ZELDeviceAppDetailWid *TstDeviceAppDetailWid::open(const QString &cid, const QString &title)
{
    // Open id 100234 comes back as the "openId" query value of the details request, which
    // showsLoadingThenTheList checks.
    auto *detail = new ZELDeviceAppDetailWid;
    detail->setDeviceInfo(100234, cid, title);
    dialogtest::showInPopup(QStringLiteral("应用开发者模式明细"), detail);
    return detail;
}

QList<AppItemWid *> TstDeviceAppDetailWid::rows(QWidget *popup, int expected)
{
    // The result of the wait is ignored: on a timeout the list returned has a different size, and
    // callers catch that by comparing its size.
    apitest::waitUntil([&] { return popup->findChildren<AppItemWid *>().size() == expected; }, 5000);
    QList<AppItemWid *> list = popup->findChildren<AppItemWid *>();
    // Rows are sorted top to bottom by y because findChildren need not return them in screen
    // order, and the tests index rows by screen position.
    std::sort(list.begin(), list.end(), [](AppItemWid *a, AppItemWid *b) { return a->y() < b->y(); });
    return list;
}

QPushButton *TstDeviceAppDetailWid::switchOf(AppItemWid *row)
{
    return row->findChild<QPushButton *>(QStringLiteral("pushButton_open"));
}

QString TstDeviceAppDetailWid::rowText(AppItemWid *row)
{
    // Gives "label:package:checked", for example "应用B:com.b:0", the form the listStates data and
    // switchesSendTheWholeState compare against; a row without a label_title child would crash
    // here.
    return row->findChild<QLabel *>(QStringLiteral("label_title"))->text() + QLatin1Char(':') +
           row->property("pkgName").toString() + QLatin1Char(':') + QString::number(row->isChecked());
}

void TstDeviceAppDetailWid::showsLoadingThenTheList()
{
    // Holding back the details answer for 300 ms keeps the popup in its loading state long enough
    // for the checks below to run before the list arrives.
    m_env.fake().setDelay(kDetails, 300);
    // The title contains markup, so the check that follows shows it is displayed as plain text and
    // not rendered.
    ZELDeviceAppDetailWid *detail = open(m_cid, QStringLiteral("<i>云机</i>-0001"));
    auto *empty = detail->findChild<QLabel *>(QStringLiteral("label_empty"));
    auto *list = detail->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    auto *name = detail->findChild<QLabel *>(QStringLiteral("label_name"));

    QCOMPARE(name->text(), QStringLiteral("<i>云机</i>-0001"));
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("label_id"))->text(), QStringLiteral("设备ID：") + m_cid);
    QCOMPARE(empty->text(), QStringLiteral("数据加载中..."));
    QVERIFY(empty->isVisible());
    QVERIFY(!list->isVisible());
    testkit::saveScreen(m_env.mainWindow(), QStringLiteral("appdetail_loading"));

    // Once the rows exist the answer has arrived, so the scroll area has replaced the loading
    // label.
    QCOMPARE(rows(detail, 3).size(), 3);
    QVERIFY(list->isVisible());
    QVERIFY(!empty->isVisible());
    // The details request carries the cid and the open id passed to setDeviceInfo, with the id
    // sent as a decimal string.
    const QMap<QString, QString> query = m_env.lastQuery(kDetails);
    QCOMPARE(query.value(QStringLiteral("cid")), m_cid);
    QCOMPARE(query.value(QStringLiteral("openId")), QStringLiteral("100234"));
}

void TstDeviceAppDetailWid::listStates_data()
{
    QTest::addColumn<QString>("apps");       // "sample", "three", "none"
    QTest::addColumn<QString>("failure");    // the server's refusal, or empty
    QTest::addColumn<QStringList>("shown");  // label:package:switch per row, in order
    QTest::addColumn<QString>("toast");

    // "sample" keeps the fake's own apps for the phone; the rows must follow the order the server
    // gives, not an order sorted by name or by switch.
    QTest::newRow("the sample phone's apps in the server's order")
        << "sample" << "" << QStringList{"微信:com.tencent.mm:1", "抖音:com.ss.android.ugc.aweme:1",
                                         "淘宝:com.taobao.taobao:0"}
        << "";
    QTest::newRow("three apps") << "three" << ""
                                << QStringList{"应用A:com.a:1", "应用B:com.b:0", "应用C:com.c:1"} << "";
    QTest::newRow("a phone without apps") << "none" << "" << QStringList() << "";
    // A refusal shows the server's message as a toast and leaves the list in the same empty state
    // as a phone with no apps.
    QTest::newRow("the server refuses") << "sample" << "设备不存在" << QStringList() << "设备不存在";
}

void TstDeviceAppDetailWid::listStates()
{
    QFETCH(QString, apps);
    QFETCH(QString, failure);
    QFETCH(QStringList, shown);
    QFETCH(QString, toast);

    // For "sample" nothing is set here, so the phone keeps the apps the fake holds after reset.
    if (apps == QLatin1String("three"))
        m_env.fake().setApps(m_cid, threeApps(m_cid));
    if (apps == QLatin1String("none"))
        m_env.fake().setApps(m_cid, QJsonArray());
    if (!failure.isEmpty())
        m_env.fake().failPath(kDetails, FakeService::Failure::CodeWithMsg, failure);

    ZELDeviceAppDetailWid *detail = open(m_cid);
    // Waiting for the request first makes sure the empty cases below are checked after the answer
    // and not while the popup is still loading.
    QVERIFY(m_env.waitForRequests(kDetails, 1));
    if (!toast.isEmpty())
        QVERIFY(waitForToast(toast));
    // When shown is empty, this wait is met at once with zero rows; the wait for the empty text
    // below is what waits for the answer.
    const QList<AppItemWid *> list = rows(detail, shown.size());
    auto *empty = detail->findChild<QLabel *>(QStringLiteral("label_empty"));
    if (shown.isEmpty()) {
        QVERIFY(apitest::waitUntil([&] { return empty->text() == QStringLiteral("暂无数据"); }));
        QVERIFY(empty->isVisible());
        QVERIFY(!detail->findChild<QScrollArea *>(QStringLiteral("scrollArea"))->isVisible());
        // Only the plain empty phone gets a screenshot; the refusal leaves the same screen.
        if (failure.isEmpty())
            testkit::saveScreen(m_env.mainWindow(), QStringLiteral("appdetail_empty"));
        return;
    }
    QStringList actual;
    for (AppItemWid *row : list) {
        actual << rowText(row);
        QCOMPARE(row->property("cid").toString(), m_cid);
        // Labels use plain text, so app names from the server show exactly as given.
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("label_title"))->textFormat(), Qt::PlainText);
    }
    QCOMPARE(actual, shown);
    QVERIFY(!empty->isVisible());
}

void TstDeviceAppDetailWid::switchesSendTheWholeState()
{
    m_env.fake().setApps(m_cid, threeApps(m_cid));
    ZELDeviceAppDetailWid *detail = open(m_cid);
    const QList<AppItemWid *> list = rows(detail, 3);
    QCOMPARE(list.size(), 3);

    // Each click sends the packages whose developer mode is off, after the click.
    const QList<QPair<int, QString>> steps{{1, QString()}, {0, QStringLiteral("com.a")},
                                           {2, QStringLiteral("com.a,com.c")}};
    // sent counts the switch requests so far, so each wait asks for one more request than the
    // last.
    int sent = 0;
    // Starting from A on, B off, C on: clicking B turns every app on and sends ""; clicking A then
    // sends "com.a"; clicking C sends "com.a,com.c", which leaves A:0 B:1 C:0 at the end.
    for (const auto &step : steps) {
        // A switch stays disabled until the answer to the previous click comes back, so each step
        // waits for it to be enabled before clicking.
        QVERIFY(apitest::waitUntil([&] { return switchOf(list[step.first])->isEnabled(); }));
        QTest::mouseClick(switchOf(list[step.first]), Qt::LeftButton);
        QVERIFY(m_env.waitForRequests(kSwitch, ++sent));
        const QJsonObject body = m_env.lastBody(kSwitch);
        QCOMPARE(body.value(QStringLiteral("apps")).toString(), step.second);
        QCOMPARE(body.value(QStringLiteral("cid")).toString(), m_cid);
    }
    // Wait for the last answer to come back before reading the states; no toast afterwards means
    // all three switch requests were accepted.
    QVERIFY(apitest::waitUntil([&] { return switchOf(list[0])->isEnabled(); }));
    QVERIFY(testkit::toastTexts().isEmpty());
    QStringList states;
    for (AppItemWid *row : list)
        states << rowText(row);
    QCOMPARE(states, (QStringList{"应用A:com.a:0", "应用B:com.b:1", "应用C:com.c:0"}));
    testkit::saveScreen(m_env.mainWindow(), QStringLiteral("appdetail_list"));
}

void TstDeviceAppDetailWid::longAppNameKeepsTheSwitchInView()
{
    const QString name = QStringLiteral("一个名字特别特别长的应用程序，长到一行放不下它的全部名称还要再长一些才行，再加上一段说明文字");
    m_env.fake().setApps(m_cid, QJsonArray{FakeService::makeApp(m_cid, QStringLiteral("com.long"), name, 1)});
    ZELDeviceAppDetailWid *detail = open(m_cid);
    const QList<AppItemWid *> list = rows(detail, 1);
    QCOMPARE(list.size(), 1);
    // The short wait lets the layout settle before the screenshot and the geometry checks.
    QTest::qWait(50);
    testkit::saveScreen(m_env.mainWindow(), QStringLiteral("appdetail_long_name"));
    // The switch stays inside the popup, where it can be clicked; the name
    // gives way.
    QPushButton *button = switchOf(list.first());
    // The switch's rectangle, mapped into the popup's coordinates, has to lie completely inside
    // the popup's rectangle.
    const QRect inPopup(button->mapTo(detail, QPoint(0, 0)), button->size());
    QVERIFY2(detail->rect().contains(inPopup),
             qPrintable(QStringLiteral("switch at %1,%2 in a popup %3 wide")
                            .arg(inPopup.x()).arg(inPopup.y()).arg(detail->width())));
    // No text in the popup is reported as clipped, and the label still holds the whole name.
    QCOMPARE(testkit::clippedTexts(detail), QStringList());
    QCOMPARE(list.first()->findChild<QLabel *>(QStringLiteral("label_title"))->text(), name);
}

void TstDeviceAppDetailWid::appNamesAreDarkOnTheWhiteList()
{
    m_env.fake().setApps(m_cid, threeApps(m_cid));
    ZELDeviceAppDetailWid *detail = open(m_cid);
    for (AppItemWid *row : rows(detail, 3)) {
        auto *title = row->findChild<QLabel *>(QStringLiteral("label_title"));
        QVERIFY(title && title->isVisible());
        // The darkest grey found in the label's grab has to be below 80; on failure the message
        // gives the name and the value found.
        const int ink = testkit::darkestGrey(title->grab().toImage());
        QVERIFY2(ink < 80, qPrintable(QStringLiteral("%1: %2").arg(title->text()).arg(ink)));
    }
}

void TstDeviceAppDetailWid::aSecondClickWaitsForTheAnswer()
{
    m_env.fake().setApps(m_cid, threeApps(m_cid));
    ZELDeviceAppDetailWid *detail = open(m_cid);
    const QList<AppItemWid *> list = rows(detail, 3);
    // The delay is set only after the rows exist, so the details request is not slowed; each
    // switch answer now takes 400 ms.
    m_env.fake().setDelay(kSwitch, 400);

    QTest::mouseClick(switchOf(list[0]), Qt::LeftButton);
    // The click turns row A off at once, before its answer has come back.
    QVERIFY(!list[0]->isChecked());
    // While the answer is out no switch takes a click: two requests could
    // otherwise be applied in either order.
    QTest::mouseClick(switchOf(list[1]), Qt::LeftButton);
    // Both of these clicks land while A's answer is still out, so neither changes a row: B stays
    // off and A is not switched back on.
    QTest::mouseClick(switchOf(list[0]), Qt::LeftButton);
    QVERIFY(!list[1]->isChecked());
    QVERIFY(!list[0]->isChecked());
    QVERIFY(m_env.waitForRequests(kSwitch, 1));
    // After the first request arrives, the settle time falls inside the 400 ms delay, and still
    // only one request has been sent.
    dialogtest::settle(100);
    QCOMPARE(m_env.requestsTo(kSwitch).size(), 1);

    QVERIFY(apitest::waitUntil([&] { return switchOf(list[1])->isEnabled(); }));
    // With A off and B now on, the only app left off is com.a, so that is the body sent.
    QTest::mouseClick(switchOf(list[1]), Qt::LeftButton);
    QVERIFY(m_env.waitForRequests(kSwitch, 2));
    QCOMPARE(m_env.lastBody(kSwitch).value(QStringLiteral("apps")).toString(), QStringLiteral("com.a"));
    QVERIFY(apitest::waitUntil([&] { return switchOf(list[1])->isEnabled(); }));
    QVERIFY(list[1]->isChecked());
}

void TstDeviceAppDetailWid::aRefusedSwitchGoesBack()
{
    m_env.fake().setApps(m_cid, threeApps(m_cid));
    // Every switch request is refused with this message, while the details request still succeeds.
    m_env.fake().failPath(kSwitch, FakeService::Failure::CodeWithMsg, QStringLiteral("操作过于频繁"));
    QPointer<ZELDeviceAppDetailWid> detail = open(m_cid);
    const QList<AppItemWid *> list = rows(detail, 3);

    QTest::mouseClick(switchOf(list[1]), Qt::LeftButton);
    // The switch flips as soon as it is clicked; the refusal then turns it back off, enables every
    // switch again and leaves the popup open.
    QVERIFY(list[1]->isChecked());
    QVERIFY(waitForToast(QStringLiteral("操作过于频繁")));
    QVERIFY(!list[1]->isChecked());
    for (AppItemWid *row : list)
        QVERIFY(switchOf(row)->isEnabled());
    QVERIFY(detail && detail->isVisible());
}

void TstDeviceAppDetailWid::iconsComeFromTheirWebAddressesOnly()
{
    // The temporary directory, with the local icon in it, is removed when the slot ends.
    QTemporaryDir dir;
    const QString localPng = dir.filePath(QStringLiteral("icon.png"));
    QImage local(32, 32, QImage::Format_RGB32);
    local.fill(Qt::red);
    QVERIFY(local.save(localPng));

    // A null icon leaves the appIcon value that makeApp sets, which is the one row expected to
    // show an icon; any other value replaces it, and the empty string is stored as given.
    const auto app = [&](const QString &pkg, const QString &icon) {
        QJsonObject a = FakeService::makeApp(m_cid, pkg, pkg, 1);
        if (!icon.isNull())
            a[QStringLiteral("appIcon")] = icon;
        return a;
    };
    const QString base = m_env.fake().baseUrl();
    // The rows, in order: the default web icon, a local file address, an ftp address, an empty
    // address, and a web address on the fake where nothing exists.
    m_env.fake().setApps(m_cid, QJsonArray{
                                    app(QStringLiteral("com.web"), QString()),
                                    app(QStringLiteral("com.file"), QUrl::fromLocalFile(localPng).toString()),
                                    app(QStringLiteral("com.ftp"), QStringLiteral("ftp://127.0.0.1/icon/com.ftp.png")),
                                    app(QStringLiteral("com.none"), QStringLiteral("")),
                                    app(QStringLiteral("com.broken"), base + QStringLiteral("/icon/com.nobody.png")),
                                });
    ZELDeviceAppDetailWid *detail = open(m_cid);
    const QList<AppItemWid *> list = rows(detail, 5);
    QCOMPARE(list.size(), 5);
    const auto icon = [&](int i) {
        return list[i]->findChild<QLabel *>(QStringLiteral("label_icon"))->pixmap(Qt::ReturnByValue);
    };

    QVERIFY(apitest::waitUntil([&] { return !icon(0).isNull(); }));
    // The icon that loads is shown at 30×30.
    QCOMPARE(icon(0).size(), QSize(30, 30));
    // The broken address is requested even though it fails; settling afterwards gives any late
    // answer time to arrive before rows 1 to 4 are checked.
    QVERIFY(m_env.waitForRequests("/icon/com.nobody.png", 1));
    dialogtest::settle(300);
    for (int i = 1; i < 5; ++i)
        QVERIFY2(icon(i).isNull(), qPrintable(list[i]->property("pkgName").toString()));
    // No request for the ftp icon's path ever reaches the fake.
    QVERIFY(m_env.requestsTo("/icon/com.ftp.png").isEmpty());
}

void TstDeviceAppDetailWid::iconsAreNotFetchedOnceThePopupIsGone()
{
    // More apps than the icon pool has threads, each icon slow to come: those
    // waiting are never fetched, those under way are given up.
    const int apps = 12;
    QJsonArray list;
    for (int i = 0; i < apps; ++i) {
        const QString pkg = QStringLiteral("com.slow%1").arg(i);
        list.append(FakeService::makeApp(m_cid, pkg, pkg, i % 2));
        // Every icon path waits 3000 ms on the fake, which is well past the 1500 ms that the pool
        // is given below to finish.
        m_env.fake().setDelay("/icon/" + pkg.toUtf8() + ".png", 3000);
    }
    m_env.fake().setApps(m_cid, list);
    QPointer<ZELDeviceAppDetailWid> detail = open(m_cid);
    QCOMPARE(rows(detail, apps).size(), apps);
    // Close only once at least one download is running, so there are both running and waiting
    // downloads to check.
    QVERIFY(apitest::waitUntil([&] { return AppItemWid::iconPool()->activeThreadCount() > 0; }));
    detail->closeContent();
    dialogtest::settle(50);
    // Fifty milliseconds after closeContent the widget has been deleted, which the null QPointer
    // shows.
    QVERIFY(!detail);

    // The downloads under way end with their rows, long before their answers.
    QVERIFY(AppItemWid::iconPool()->waitForDone(1500));
    // Only downloads that had already started can have reached the fake, so the requests counted
    // can be no more than the pool's thread count.
    int fetched = 0;
    for (int i = 0; i < apps; ++i)
        fetched += m_env.requestsTo("/icon/com.slow" + QByteArray::number(i) + ".png").size();
    QVERIFY2(fetched <= AppItemWid::iconPool()->maxThreadCount(), qPrintable(QString::number(fetched)));
}

// A row that goes cancels its running download, and the worker answers at
// once, while the row is still being taken down. Round after round of rows go
// with their downloads under way; what the answers pass through must go with
// them (LeakSanitizer checks that at the end, tools/asan.sh).
void TstDeviceAppDetailWid::rowsThatGoAsTheirIconsEndLeaveNothingBehind()
{
    // One row per pool thread, so all the downloads of a round can run at the same time.
    const int perRound = AppItemWid::iconPool()->maxThreadCount();
    const int rounds = 40;
    const auto iconPath = [](int i) { return "/icon/com.going" + QByteArray::number(i) + ".png"; };
    // The 60 s delays are far longer than the 15 s waits, so no answer arrives while the rows
    // exist.
    for (int i = 0; i < perRound; ++i)
        m_env.fake().setDelay(iconPath(i), 60000);

    for (int round = 1; round <= rounds; ++round) {
        QList<AppItemWid *> list;
        for (int i = 0; i < perRound; ++i) {
            // Rows are built directly with setAppInfo, without a popup, so only the rows and their
            // downloads are involved.
            LogicStruct::app_info app;
            app.cid = m_cid;
            app.pkgName = QStringLiteral("com.going%1").arg(i);
            app.label = app.pkgName;
            app.appIcon = m_env.fake().baseUrl() + QString::fromLatin1(iconPath(i));
            auto *row = new AppItemWid;
            row->setAppInfo(app);
            list.append(row);
        }
        // Each icon path receives one request per round, so a count equal to round means all of
        // this round's downloads have started before the rows are deleted.
        for (int i = 0; i < perRound; ++i)
            QVERIFY(m_env.waitForRequests(iconPath(i), round, 15000));
        qDeleteAll(list);
    }
    // Each download ended with its row, long before its answer.
    QVERIFY(AppItemWid::iconPool()->waitForDone(15000));
    // Settling lets events queued by the ending downloads run before the slot returns.
    dialogtest::settle(50);
}

QTEST_MAIN(TstDeviceAppDetailWid)
#include "tst_deviceappdetailwid.moc"
