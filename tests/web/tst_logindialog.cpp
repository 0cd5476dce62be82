// The login dialog as the user meets it: the local page signs in at the
// (fake) service and the dialog closes accepted with the user model filled and
// the login saved; a refused sign-in or an unusable result keeps it open with
// a message; it closes rejected by its button or the page (Enter the page
// leaves closes nothing), and it is dragged by its title bar. The token never lands in the clear on disk.
#include "loginchannel.h"
#include "screens.h"
#include "testbounds.h"
#include "webtestkit.h"
#include "zelconfig.h"
#include "zeldpitool.h"
#include "zelloginwid.h"
#include "zelusermodel.h"
#include "zelwebviewbase.h"

#include <QDirIterator>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

using testkit::FakeService;
using testkit::runJs;
using testkit::waitForBridge;
using testkit::waitForJs;

namespace {

const QString kAccount = QStringLiteral("13800001111");
const QString kPassword = QStringLiteral("Secret-2046");
const QString kToken = QStringLiteral("tk-5f1e2d3c4b5a69788796a5b4c3d2e1f0");
constexpr qint64 kUid = 9007199254740993LL; // beyond a double's exact integers

// Counts the Enter presses that reach the object it watches.
class EnterCounter : public QObject
{
public:
    // Raised once per Return key press that the filter sees; it is read later to prove that an
    // Enter press reached the dialog.
    int count = 0;

protected:
    // Returning false lets every event go on to the watched object, so the filter only observes.
    // Only Qt::Key_Return counts, not Qt::Key_Enter.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
            ++count;
        return false;
    }
};

// The file the dialog saves the login into; init() deletes it so that each test starts with no
// saved login.
QString savedLoginFile()
{
    return ZELConfig::settingsFolder() + QStringLiteral("/xxx.ini");
}

} // namespace

class TstLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signingInThroughThePageLogsIn();
    void wrongPasswordShowsTheServicesMessage();
    void messageGoesWhenTheUserTypes();
    void unusableResultIsRefusedAndThePageSaysSo_data();
    void unusableResultIsRefusedAndThePageSaysSo();
    void bridgeChecksTheResult_data();
    void bridgeChecksTheResult();
    void closeButtonRejects();
    void pageClosingRejects();
    void enterThePageLeavesClosesNothing_data();
    void enterThePageLeavesClosesNothing();
    void titleBarDragMovesTheDialog();
    void sizeIsFixedWhileTheTitleBarFollowsTheScale();
    void openUrlHandsOnlyWebAddressesToTheBrowser();

private:
    // Shows a new dialog and waits until its page is connected to the bridge.
    bool showReady();
    // Types into the page's fields as a user would and presses the button.
    void signIn(const QString &account, const QString &password);
    // Valid only while m_dialog exists, so only after showReady().
    QWebEnginePage *page() const { return m_dialog->webView()->webView()->page(); }
    QString pageMessage() const;
    // A left click on the page at the centre of the element that the script
    // (an expression giving an element) names, or at a page point.
    void clickOnPage(const QPoint &at);
    // Returns QPoint(-1, -1) when the script does not give back two numbers, so callers check x()
    // >= 0 before clicking.
    QPoint centreOf(const QString &element) const;

    // The members are destroyed in reverse order, so the dialog goes before the fake service and
    // the web environment it uses.
    std::unique_ptr<testkit::WebEnvironment> m_env;
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<ZELLoginWid> m_dialog;
};

// Runs once for the whole class: it starts the fake service, registers the test account beside the
// sample one, and points the program at the service's base URL.
void TstLoginDialog::initTestCase()
{
    m_env = std::make_unique<testkit::WebEnvironment>();
    QVERIFY(m_env->isValid());
    m_service = std::make_unique<FakeService>();
    QVERIFY(m_service->start());
    m_service->loadSampleAccount();
    m_service->addAccount(kAccount, kPassword, kUid, kToken);
    testkit::WebEnvironment::configure(m_service->baseUrl());
}

void TstLoginDialog::init()
{
    // Every test starts at scale 1.0. This undoes the 1.5 scale that
    // sizeIsFixedWhileTheTitleBarFollowsTheScale sets, and keeps the page and widget pixels equal
    // apart from the view's zoom.
    ZELDpiTool::applyScale(ZELDpiTool::ScaleResult{1.0, QSize(1280, 720), true});
    // Clears the user model, the saved login file and the recorded requests, so that checks such
    // as a single sign-in request or an empty token only see what the current test did.
    ZELUserModel::Instance()->clear();
    QFile::remove(savedLoginFile());
    m_service->clearRequests();
}

void TstLoginDialog::cleanup()
{
    // Destroys the dialog after every test, so a dialog left over from a failed test never reaches
    // the next one.
    m_dialog.reset();
}

bool TstLoginDialog::showReady()
{
    m_dialog = std::make_unique<ZELLoginWid>();
    m_dialog->show();
    // The three waits run in order and stop at the first failure: the window is shown, the page's
    // bridge is connected, then the submit button is enabled.
    return QTest::qWaitForWindowExposed(m_dialog.get()) && waitForBridge(m_dialog->webView()) &&
           waitForJs(page(), QStringLiteral("!document.getElementById('submit').disabled"));
}

void TstLoginDialog::signIn(const QString &account, const QString &password)
{
    // QTest sends its keys to the view's focus proxy, the widget that passes keyboard input on to
    // the page.
    QWidget *input = m_dialog->webView()->webView()->focusProxy();
    // The field is focused by script, and typing waits until it is the active element so that no
    // keystroke lands elsewhere. It then waits until the value's length equals the typed text's
    // length, which is 11 characters for both kAccount and kPassword.
    const auto typeInto = [&](const QString &field, const QString &text) {
        const QString focus = QStringLiteral("document.getElementById('%1').focus();"
                                             " document.activeElement.id === '%1'").arg(field);
        QVERIFY(waitForJs(page(), focus));
        QTest::keyClicks(input, text);
        QVERIFY(waitForJs(page(), QStringLiteral("document.getElementById('%1').value.length === %2")
                                      .arg(field).arg(text.size())));
    };
    typeInto(QStringLiteral("account"), account);
    typeInto(QStringLiteral("password"), password);
    // Return in the password field submits the form, as a user would.
    QTest::keyClick(input, Qt::Key_Return);
}

QString TstLoginDialog::pageMessage() const
{
    // An empty string means the page shows no message.
    return runJs(page(), QStringLiteral("document.getElementById('message').textContent")).toString();
}

void TstLoginDialog::signingInThroughThePageLogsIn()
{
    QVERIFY(showReady());
    // The 800 ms wait lets the page paint before the screenshot is saved.
    QTest::qWait(800);
    testkit::saveScreen(m_dialog.get(), QStringLiteral("login_dialog"));

    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    signIn(kAccount, kPassword);
    // Sign-in goes through the page and the service, so up to 10 seconds are allowed for the
    // dialog to finish.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    // The first argument of QDialog::finished is the result code.
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());

    // Exactly one POST reached the sign-in path, so the page did not retry or send the form twice.
    const auto signIns = m_service->requestsTo(FakeService::signInPath());
    QCOMPARE(signIns.size(), 1);
    QCOMPARE(signIns.at(0).method, QByteArray("POST"));

    ZELUserModel *user = ZELUserModel::Instance();
    QCOMPARE(user->getAccount(), kAccount);
    QCOMPARE(user->getAuthInfo(), kToken);
    QCOMPARE(user->getUserId(), kUid);

    // The login is saved for the next start, with the token sealed.
    QSettings saved(savedLoginFile(), QSettings::IniFormat);
    QCOMPARE(saved.value(QStringLiteral("account")).toString(), kAccount);
    // The stored value must exist and must not contain the token as plain text anywhere inside it.
    const QString storedToken = saved.value(QStringLiteral("xxx")).toString();
    QVERIFY(!storedToken.isEmpty());
    QVERIFY(!storedToken.contains(kToken));

    // Nothing the program or its web engine wrote holds the token in the clear.
    m_dialog.reset();
    QTest::qWait(200);
    // Every regular and hidden file below the environment's root is scanned, in all subfolders;
    // symbolic links are skipped.
    QDirIterator files(m_env->folder().root(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            ++scanned;
            QVERIFY2(!file.readAll().contains(kToken.toUtf8()), qPrintable(file.fileName()));
        }
    }
    // At least one file must have been read, otherwise a wrong or empty folder would pass the scan
    // without checking anything.
    QVERIFY(scanned > 0);
}

void TstLoginDialog::wrongPasswordShowsTheServicesMessage()
{
    QVERIFY(showReady());
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    signIn(kAccount, QStringLiteral("guess"));
    // The message arrives after the service answers, so the test waits until it is non-empty
    // before comparing it.
    QVERIFY(waitForJs(page(), QStringLiteral("document.getElementById('message').textContent !== ''")));
    QCOMPARE(pageMessage(), QStringLiteral("账号或密码错误"));
    QTest::qWait(300);
    testkit::saveScreen(m_dialog.get(), QStringLiteral("login_dialog_refused"));
    // A refused sign-in leaves the dialog open and unfinished, and no token in the user model.
    QVERIFY(finished.isEmpty());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(ZELUserModel::Instance()->getAuthInfo().isEmpty());
}

void TstLoginDialog::messageGoesWhenTheUserTypes()
{
    QVERIFY(showReady());
    QWidget *input = m_dialog->webView()->webView()->focusProxy();
    QVERIFY(waitForJs(page(), QStringLiteral("document.getElementById('account').focus();"
                                             " document.activeElement.id === 'account'")));
    // Return with an empty account makes the page ask for the account instead of sending a
    // request.
    QTest::keyClick(input, Qt::Key_Return);
    QVERIFY(waitForJs(page(), QStringLiteral("document.getElementById('message').textContent !== ''")));
    QCOMPARE(pageMessage(), QStringLiteral("请输入账号"));

    // The account typed: the request for it must not stay beside it.
    QTest::keyClicks(input, kAccount);
    QVERIFY(waitForJs(page(), QStringLiteral("document.getElementById('account').value.length > 0")));
    QVERIFY(waitForJs(page(), QStringLiteral("document.getElementById('message').textContent === ''")));
    // The empty submission stopped in the page, so the service never saw a sign-in request.
    QVERIFY(m_service->requestsTo(FakeService::signInPath()).isEmpty());
}

void TstLoginDialog::unusableResultIsRefusedAndThePageSaysSo_data()
{
    // Each row gives the service a token that is either empty or holds characters that end or
    // split a cookie or a header line.
    QTest::addColumn<QString>("token");
    QTest::newRow("no token") << QString();
    QTest::newRow("token with ;") << QStringLiteral("tok;path=/");
    QTest::newRow("token with ,") << QStringLiteral("tok,other");
    QTest::newRow("token with a line break") << QStringLiteral("tok\r\nSet-Cookie: x=1");
}

void TstLoginDialog::unusableResultIsRefusedAndThePageSaysSo()
{
    QFETCH(QString, token);
    const QString account = QStringLiteral("13911112222");
    // The service answers this account with the row's token and uid 42.
    m_service->addAccount(account, kPassword, 42, token);
    QVERIFY(showReady());
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    signIn(account, kPassword);
    QVERIFY(waitForJs(page(), QStringLiteral("document.getElementById('message').textContent !== ''")));
    QCOMPARE(pageMessage(), QStringLiteral("登录信息无效，请稍后重试"));
    QVERIFY(finished.isEmpty());
    QVERIFY(m_dialog->isVisible());
    QVERIFY(ZELUserModel::Instance()->getAccount().isEmpty());
    QVERIFY(ZELUserModel::Instance()->getAuthInfo().isEmpty());
    // Passes if no login file exists, or if one exists without a saved account.
    QVERIFY(!QFile::exists(savedLoginFile()) ||
            QSettings(savedLoginFile(), QSettings::IniFormat).value(QStringLiteral("account")).toString().isEmpty());
}

void TstLoginDialog::bridgeChecksTheResult_data()
{
    // Each row is the text handed to LoginChannel::onJsLoginResult and whether it must be
    // accepted.
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("complete") << R"({"account":"a1","authInfoStr":"t1","uid":"7"})" << true;
    // The uid is accepted both as a JSON string and as a JSON number.
    QTest::newRow("uid as number") << R"({"account":"a1","authInfoStr":"t1","uid":7})" << true;
    QTest::newRow("not JSON") << "account=a1" << false;
    QTest::newRow("array") << R"([{"account":"a1","authInfoStr":"t1"}])" << false;
    QTest::newRow("no account") << R"({"authInfoStr":"t1","uid":"7"})" << false;
    QTest::newRow("empty account") << R"({"account":"","authInfoStr":"t1"})" << false;
    QTest::newRow("account not text") << R"({"account":5,"authInfoStr":"t1"})" << false;
    QTest::newRow("no token") << R"({"account":"a1","uid":"7"})" << false;
    QTest::newRow("token not text") << R"({"account":"a1","authInfoStr":12})" << false;
    QTest::newRow("token with tab") << "{\"account\":\"a1\",\"authInfoStr\":\"t\\t1\"}" << false;
    QTest::newRow("token with DEL") << "{\"account\":\"a1\",\"authInfoStr\":\"t\\u007f1\"}" << false;
}

void TstLoginDialog::bridgeChecksTheResult()
{
    QFETCH(QString, result);
    QFETCH(bool, accepted);
    // The bridge is tested without a page. Its return value, the sigLoginSucc signal and the user
    // model's account must all agree.
    LoginChannel bridge;
    QSignalSpy succeeded(&bridge, &LoginChannel::sigLoginSucc);
    QCOMPARE(bridge.onJsLoginResult(result), accepted);
    QCOMPARE(succeeded.size(), accepted ? 1 : 0);
    // The user model is cleared by init() before each row, so an account can only come from this
    // row's call.
    QCOMPARE(ZELUserModel::Instance()->getAccount(), accepted ? QStringLiteral("a1") : QString());
}

void TstLoginDialog::closeButtonRejects()
{
    QVERIFY(showReady());
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("pushButton_close")), Qt::LeftButton);
    // Checked without waiting, because the button closes the dialog inside the click.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
}

void TstLoginDialog::pageClosingRejects()
{
    QVERIFY(showReady());
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    // Calls the bridge as the page's own script would; the trailing "true" gives the script a
    // result. The call crosses the web channel asynchronously, hence QTRY_COMPARE.
    runJs(page(), QStringLiteral("nativeObj.onJsClose(); true"));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
}

QPoint TstLoginDialog::centreOf(const QString &element) const
{
    // The script returns [x, y], the element's centre in page (CSS) pixels.
    const QVariantList r = runJs(page(), QStringLiteral("(function(){ var r = (%1).getBoundingClientRect();"
                                                        " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                             .arg(element))
                               .toList();
    // Page pixels are widget pixels times the view's zoom.
    const qreal zoom = page()->zoomFactor();
    // Example: a centre at x = 100.4 page pixels with zoom 1.5 gives qRound(150.6), which is 151
    // widget pixels.
    return r.size() == 2 ? QPoint(qRound(r.at(0).toDouble() * zoom), qRound(r.at(1).toDouble() * zoom))
                         : QPoint(-1, -1);
}

void TstLoginDialog::clickOnPage(const QPoint &at)
{
    // Clicks go to the focus proxy, the widget that receives the view's mouse input.
    QTest::mouseClick(m_dialog->webView()->webView()->focusProxy(), Qt::LeftButton, Qt::NoModifier, at);
}

void TstLoginDialog::enterThePageLeavesClosesNothing_data()
{
    QTest::addColumn<bool>("afterRefusal");
    QTest::newRow("after a click beside the fields") << false;
    QTest::newRow("after a refused sign-in by the page's button") << true;
}

void TstLoginDialog::enterThePageLeavesClosesNothing()
{
    QFETCH(bool, afterRefusal);
    QVERIFY(showReady());
    QWidget *input = m_dialog->webView()->webView()->focusProxy();
    // Counts the clicks the page gets, to know that each one landed.
    runJs(page(), QStringLiteral("window.clicks = 0; document.addEventListener('click',"
                                 " function () { ++window.clicks; }, true); true"));
    if (afterRefusal) {
        // The fields are filled by script here, not typed, so none of them keeps the keyboard
        // focus.
        QVERIFY(waitForJs(page(), QStringLiteral("document.getElementById('account').value = '%1';"
                                                 " document.getElementById('password').value = 'guess'; true")
                                      .arg(kAccount)));
        // The button is busy while the request runs and loses the focus.
        const QPoint button = centreOf(QStringLiteral("document.getElementById('submit')"));
        // Rejects the (-1, -1) that centreOf returns when the element could not be measured.
        QVERIFY(button.x() >= 0);
        clickOnPage(button);
        QVERIFY(waitForJs(page(), QStringLiteral("document.getElementById('message').textContent !== ''")));
        QCOMPARE(pageMessage(), QStringLiteral("账号或密码错误"));
    } else {
        // Beside the form, on the page's own background.
        const QPoint beside(20, input->height() - 20);
        const qreal zoom = page()->zoomFactor();
        // Widget pixels are divided by the zoom to get page pixels, the inverse of the conversion
        // in centreOf.
        const QString hit = runJs(page(), QStringLiteral("document.elementFromPoint(%1, %2).tagName")
                                              .arg(beside.x() / zoom)
                                              .arg(beside.y() / zoom))
                                .toString();
        // The point must be on the background; a click on a field would focus it and Enter would
        // then act on that field.
        QVERIFY2(hit == QLatin1String("HTML") || hit == QLatin1String("BODY"), qPrintable(hit));
        clickOnPage(beside);
        QVERIFY(waitForJs(page(), QStringLiteral("window.clicks > 0")));
    }
    // Both branches must end with the focus on the body, so Enter reaches no field of the page.
    QVERIFY(waitForJs(page(), QStringLiteral("document.activeElement === document.body")));

    // The page leaves Enter to the dialog: it must close nothing there.
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    EnterCounter reached;
    // Seeing the Return reach the dialog proves that the key was not lost on the way, so an empty
    // finished spy means the dialog ignored it.
    m_dialog->installEventFilter(&reached);
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(reached.count, 1, testkit::kEventWaitMs);
    QVERIFY(finished.isEmpty());
    QVERIFY(m_dialog->isVisible());
    testkit::saveScreen(m_dialog.get(), afterRefusal ? QStringLiteral("login_dialog_enter_after_refusal")
                                                     : QStringLiteral("login_dialog_enter_beside_fields"));
}

void TstLoginDialog::titleBarDragMovesTheDialog()
{
    QVERIFY(showReady());
    // A known starting position, so that the drag can be checked to the exact pixel.
    m_dialog->move(100, 80);
    const QPoint start = m_dialog->pos();
    auto *title = m_dialog->findChild<QWidget *>(QStringLiteral("widget_title"));
    QVERIFY(title);

    auto moveTo = [&](QWidget *target, const QPoint &local) {
        // A move with the left button held, as during a drag; the pressed position is mapped to
        // global coordinates for the event.
        QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    };

    // A press on the page area (not the title bar) does not drag.
    const QPoint onPage(350, 300);
    QTest::mousePress(m_dialog.get(), Qt::LeftButton, Qt::NoModifier, onPage);
    moveTo(m_dialog.get(), onPage + QPoint(30, 0));
    QTest::mouseRelease(m_dialog.get(), Qt::LeftButton, Qt::NoModifier, onPage + QPoint(30, 0));
    // Pressing and moving outside the title bar must leave the dialog where it was.
    QCOMPARE(m_dialog->pos(), start);

    // Title bar: press, move 30 pixels right, release.
    const QPoint grip(60, title->height() / 2);
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, grip);
    moveTo(title, grip + QPoint(30, 0));
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, grip + QPoint(30, 0));
    // The dialog moves by exactly the mouse's 30-pixel offset between the press and the release.
    QCOMPARE(m_dialog->pos(), start + QPoint(30, 0));

    // After the release a move drags nothing.
    moveTo(title, grip + QPoint(90, 0));
    QCOMPARE(m_dialog->pos(), start + QPoint(30, 0));
}

void TstLoginDialog::sizeIsFixedWhileTheTitleBarFollowsTheScale()
{
    // At scale 1.5 the dialog keeps 700x550 while the title bar, the close button and the font
    // take their scaled sizes.
    ZELDpiTool::applyScale(ZELDpiTool::ScaleResult{1.5, QSize(1920, 1080), true});
    // A local, unshown dialog: cleanup() has no dialog to reset, and init() restores scale 1.0 for
    // the next test.
    ZELLoginWid dialog;
    QCOMPARE(dialog.size(), QSize(700, 550));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("widget_title"))->height(), 45);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButton_close"))->size(), QSize(21, 21));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("登录"));
    QVERIFY(dialog.styleSheet().contains(QStringLiteral("font-size:21px")));
}

void TstLoginDialog::openUrlHandsOnlyWebAddressesToTheBrowser()
{
    // Created before the dialog, it records every address handed to the system browser while it
    // lives.
    testkit::UrlCatcher browser;
    QVERIFY(showReady());
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    runJs(page(), QStringLiteral("nativeObj.onOpenUrl('https://www.example.com/agreement'); true"));
    runJs(page(), QStringLiteral("nativeObj.onOpenUrl('file:///etc/passwd'); true"));
    runJs(page(), QStringLiteral("nativeObj.onOpenUrl('javascript:alert(1)'); true"));
    // Waits for the first address, then 300 ms more, so that a late second or third address would
    // still show up in the comparison.
    QTRY_COMPARE(browser.opened.size(), 1);
    QTest::qWait(300);
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://www.example.com/agreement"))});
    QVERIFY(finished.isEmpty());
    QVERIFY(m_dialog->isVisible());
}

int main(int argc, char **argv)
{
    // The test kit's runner starts the web engine application and runs every slot of the class.
    return testkit::runWebEngineTest<TstLoginDialog>(argc, argv);
}

#include "tst_logindialog.moc"
