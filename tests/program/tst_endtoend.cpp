// The whole program as a person uses it, on a real X display (Xvfb): the local
// demo service runs as its own process, the program starts over runApp, the
// user signs in through the login page, ticks a group and two phones, opens a
// phone in a player and clicks in its picture, where the phone draws the
// touch. Screens of each step go to the build's screens/ folder.
#include "programtestkit.h"

#include "screens.h"
#include "standincontrol.h"
#include "zelapplication.h"
#include "zeldevicelistwid.h"
#include "zeldevicemodel.h"
#include "zelgrouplistitem.h"
#include "zelgroupdevicemodel.h"
#include "zelimagelabel.h"
#include "zelloginwid.h"
#include "zelmainwid.h"
#include "zelobject.h"
#include "zelphonegroupwid.h"
#include "zelphoneplayer.h"
#include "zelwebviewbase.h"

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QWebEngineView>
#include <QtTest>

namespace {

const QString kPhone = QStringLiteral("QRA0000001");

// The latest touch on the stand-in's screen is a white disc.
bool isTouchMark(const QColor &c)
{
    // All three channels must be above 220: (255, 250, 240) counts as the mark, (230, 230, 100)
    // does not.
    return c.red() > 220 && c.green() > 220 && c.blue() > 220;
}

} // namespace

class TstEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void signInSelectPlayAndTouch();

private:
    bool signIn();
    bool selectPhones(ZELMainWid *window);
    bool playAndTouch(ZELMainWid *window);

    QProcess m_service;
    QString m_baseUrl;
    std::unique_ptr<testkit::WebEnvironment> m_web;
};

void TstEndToEnd::initTestCase()
{
    // Only the xcb platform counts; on any other platform the case fails with the message given.
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "runs on an X display (xvfb-run)");
    m_web = std::make_unique<testkit::WebEnvironment>();
    QVERIFY(m_web->isValid());

    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The demo service runs as a child process that is told to exit with its parent; its error
    // output is forwarded into the test's own.
    m_service.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zel_demo_service"),
                    {QStringLiteral("--exit-with-parent")});
    QVERIFY(m_service.waitForStarted(5000));
    // The service announces itself on its first output line as "ZEL_DEMO_SERVICE X"; section(' ',
    // 1) takes the second word, X, as the base URL.
    QTRY_VERIFY_WITH_TIMEOUT(m_service.canReadLine(), 10000);
    const QString line = QString::fromUtf8(m_service.readLine()).trimmed();
    QVERIFY2(line.startsWith(QLatin1String("ZEL_DEMO_SERVICE ")), qPrintable(line));
    m_baseUrl = line.section(QLatin1Char(' '), 1);
    testkit::WebEnvironment::configure(m_baseUrl);
    qputenv("ZEL_STANDIN_SCRIPT", ZEL_DEMO_SCRIPT);
    ZELObject::setShutdownPollMs(100);
}

void TstEndToEnd::cleanupTestCase()
{
    m_service.terminate();
    m_service.waitForFinished(5000);
}

bool TstEndToEnd::signIn()
{
    // The login dialog appears only once runApp has started, so this step waits up to 15 s for it
    // and then looks it up again.
    ZEL_STEP_WAIT(testkit::findLoginDialog(), 15000);
    ZELLoginWid *dialog = testkit::findLoginDialog();
    QWebEnginePage *page = dialog->webView()->webView()->page();
    ZEL_STEP(testkit::waitForBridge(dialog->webView()));
    // Typing starts only after the page has enabled its submit button; the 500 ms wait lets the
    // view paint before the screenshot.
    ZEL_STEP(testkit::waitForJs(page, QStringLiteral("!document.getElementById('submit').disabled")));
    QTest::qWait(500);
    testkit::saveScreen(dialog, QStringLiteral("e2e_1_login_page"));

    // Keys go to the view's focus proxy. Each field is focused through JavaScript and checked as
    // the active element, then typed into, then its length is compared: 4 for "demo", 8 for
    // "demo1234".
    QWidget *input = dialog->webView()->webView()->focusProxy();
    for (const auto &field : {qMakePair(QStringLiteral("account"), QStringLiteral("demo")),
                              qMakePair(QStringLiteral("password"), QStringLiteral("demo1234"))}) {
        ZEL_STEP(testkit::waitForJs(page, QStringLiteral("document.getElementById('%1').focus();"
                                                         " document.activeElement.id === '%1'")
                                              .arg(field.first)));
        QTest::keyClicks(input, field.second);
        ZEL_STEP(testkit::waitForJs(
            page, QStringLiteral("document.getElementById('%1').value.length === %2").arg(field.first).arg(field.second.size())));
    }
    // Return is pressed while the password field has focus.
    QTest::keyClick(input, Qt::Key_Return);
    return true;
}

bool TstEndToEnd::selectPhones(ZELMainWid *window)
{
    // The group's phones have to be loaded before its row in the list can be ticked.
    ZEL_STEP_WAIT(!ZELGroupDeviceModel::instance()->getGroupDeivce(1).empty(), 15000);
    auto *groups = window->findChild<ZELDeviceListWid *>();
    ZEL_STEP(groups);
    ZEL_STEP_WAIT(groups->row(1), 5000);
    auto *box = groups->row(1)->findChild<QCheckBox *>(QStringLiteral("pushButton_check"));
    ZEL_STEP(box);
    // The click lands at (height / 2, height / 2), on the box's left square: for a box 20 px high
    // that is (10, 10). Ticking group 1 selects its three phones.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    ZEL_STEP_WAIT(ZELDeviceModel::instance()->getSelectDeviceNum() == 3, 5000);

    auto *grid = window->findChild<ZELPhoneGroupWid *>();
    ZEL_STEP(grid);
    ZEL_STEP_WAIT(grid->cards().size() == 3, 5000);
    // Tick every card off, then two on again, by their title bars.
    ZELDeviceModel::instance()->deleteAllSelectDeviceToOperate();
    ZEL_STEP_WAIT(grid->cards().size() == 3 && !grid->cards().first().checked, 5000);
    // Clicking the title bars of cards 0 and 2 ticks exactly two phones, which the next step
    // checks.
    for (int i : {0, 2}) {
        const QRect title = grid->cards().at(i).titleRect;
        QTest::mouseClick(grid, Qt::LeftButton, {}, title.center());
    }
    ZEL_STEP_WAIT(ZELDeviceModel::instance()->getOperateDeviceNum() == 2, 5000);
    QTest::qWait(1500); // thumbnails
    testkit::saveScreen(window, QStringLiteral("e2e_2_main_window_selected"));
    return true;
}

bool TstEndToEnd::playAndTouch(ZELMainWid *window)
{
    auto *grid = window->findChild<ZELPhoneGroupWid *>();
    // A default PhoneCard stays in place when no card has kPhone, and the following step then
    // fails.
    PhoneCard card;
    for (const PhoneCard &c : grid->cards())
        if (c.cid == kPhone)
            card = c;
    ZEL_STEP(card.cid == kPhone);
    // A click on the card's picture, not its title bar, opens the phone in a player.
    QTest::mouseClick(grid, Qt::LeftButton, {}, card.imageRect.center());
    ZEL_STEP_WAIT(testkit::findPlayers().size() == 1, 5000);
    ZELPhonePlayer *player = testkit::findPlayers().first();
    ZEL_STEP(player->property("cid").toString() == kPhone);
    ZEL_STEP(QTest::qWaitForWindowExposed(player));
    auto *label = player->findChild<ZELImageLabel *>();
    ZEL_STEP(label);
    ZEL_STEP_WAIT(!label->image().isNull() && standin::phone(kPhone).framesDelivered > 5, 15000);

    const QRect picture = label->imageRect();
    const QPoint at(picture.left() + picture.width() * 6 / 10, picture.top() + picture.height() * 3 / 10);
    QTest::mouseClick(label, Qt::LeftButton, {}, at);
    ZEL_STEP_WAIT(!standin::phone(kPhone).touches.isEmpty(), 5000);
    const standin::TouchRecord touch = standin::phone(kPhone).touches.last();
    ZEL_STEP(qAbs(touch.nx - 0.6) < 0.03 && qAbs(touch.ny - 0.3) < 0.03);

    // The phone draws its latest touch into the next frames; the player shows it.
    ZEL_STEP_WAIT(isTouchMark(label->grab().toImage().pixelColor(at)), 5000);
    testkit::saveScreen(player, QStringLiteral("e2e_3_player_touched"));
    testkit::saveScreen(window, QStringLiteral("e2e_4_main_window_playing"));
    return true;
}

void TstEndToEnd::signInSelectPlayAndTouch()
{
    // runApp takes the program's own application type, so qApp is cast to it.
    auto &app = static_cast<ZELApplication &>(*qApp);
    bool done = false;
    // Signing in runs inside the login dialog's own loop; the rest once the
    // dialog has returned and the main window shows.
    testkit::whenLoopRuns([&] { return signIn(); });
    // once polls every 50 ms until the main window is visible, which is after the login dialog's
    // loop has returned.
    testkit::once([] { return testkit::findMainWindow() != nullptr; }, [&] {
        ZELMainWid *window = testkit::findMainWindow();
        ZEL_STEP(QTest::qWaitForWindowExposed(window));
        ZEL_STEP(selectPhones(window));
        ZEL_STEP(playAndTouch(window));
        done = true;
        // The close button ends the program's loop, so runApp returns; done shows that every step
        // before it passed.
        window->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
        return true;
    });
    const int result = runApp(app);
    QVERIFY(done);
    QCOMPARE(result, 0);
    QVERIFY(testkit::findPlayers().isEmpty());
    QCOMPARE(standin::liveObjectCount(QStringLiteral("stream")), 0);
}

int main(int argc, char **argv)
{
    // The test object is made after the application object and freed before it.
    return testkit::runProgramTest<TstEndToEnd>(argc, argv);
}

#include "tst_endtoend.moc"
