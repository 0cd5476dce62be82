// The app chooser as the device page opens it: the recent package names it
// offers, the names it refuses, and the launch, stop or uninstall it sends
// through the page's API caller for the operated phones (with that caller
// gone it says so and does nothing else).
#include "dialogfixture.h"
#include "screens.h"
#include "widgetfinders.h"
#include "zelapplistwid.h"
#include "zelbasepopupwid.h"
#include "zelconfig.h"
#include "zeldevicemodel.h"
#include "zeldpitool.h"
#include "zellogicdevice.h"
#include "zeltoastwid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using dialogtest::waitForToast;

namespace {

const QList<QByteArray> kBatchAppPaths{"/cloud_device/batch/app/launch", "/cloud_device/batch/app/stop",
                                       "/cloud_device/batch/app/unInstall"};

QComboBox *comboOf(QWidget *chooser)
{
    return chooser->findChild<QComboBox *>(QStringLiteral("comboBox_name"));
}

QStringList itemsOf(QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

class TstAppListWid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void offersTheRecentNames_data();
    void offersTheRecentNames();
    void refusesNamesItCannotUse_data();
    void refusesNamesItCannotUse();
    void sendsTheActionOfItsCode_data();
    void sendsTheActionOfItsCode();
    void takesTheNameAsTyped_data();
    void takesTheNameAsTyped();
    void listItemsTakeTheirGrey();
    void exampleNameIsLighterThanTypedName();
    void typingCompletesNothing();
    void sendsNothingOnceTheOperatedSetIsEmpty();
    void saysSoOnceItsCallerIsGone();
    void cancelAndCloseRememberNothing();
    void theConfirmedNameLeadsTheNextChooser();

private:
    // Stores the account's recent names as older versions wrote them.
    void storeRecentNames(const QString &text);
    void operate(const QStringList &cids);
    int batchRequests() const;

    dialogtest::DialogEnv m_env;
    ZELLogicDevice *m_caller = nullptr;
};

void TstAppListWid::initTestCase()
{
    QVERIFY(m_env.start());
}

void TstAppListWid::init()
{
    QVERIFY(m_env.reset());
    storeRecentNames(QString());
    m_caller = new ZELLogicDevice;
}

void TstAppListWid::cleanup()
{
    m_caller->deleteLater();
    m_caller = nullptr;
}

void TstAppListWid::storeRecentNames(const QString &text)
{
    const QString account = QLatin1String(apitest::kAccount);
    {
        QSettings settings(ZELConfig::accountFilePath(account), QSettings::IniFormat);
        settings.setValue(QStringLiteral("appName"), text);
    }
    ZELConfig::instance()->initUserConfig(account);
}

void TstAppListWid::operate(const QStringList &cids)
{
    for (const QString &cid : cids)
        ZELDeviceModel::instance()->selectDevice(1, cid, true);
    QCOMPARE(ZELDeviceModel::instance()->getOperateDeviceCids().size(), cids.size());
}

int TstAppListWid::batchRequests() const
{
    int n = 0;
    for (const QByteArray &path : kBatchAppPaths)
        n += m_env.requestsTo(path).size();
    return n;
}

void TstAppListWid::offersTheRecentNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("items");

    // An account with no names yet offers one empty row.
    QTest::newRow("none yet") << "" << QStringList{""};
    QTest::newRow("newest first") << "com.b#com.a" << QStringList{"com.b", "com.a"};
    QTest::newRow("empty entries as stored") << "com.a##com.b#" << QStringList{"com.a", "", "com.b", ""};
}

void TstAppListWid::offersTheRecentNames()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, items);
    storeRecentNames(stored);

    ZELAppListWid *chooser = ZELAppListWid::showAppChooser(ZELAppListWid::ActionBatchStartApp, m_caller);
    QComboBox *combo = comboOf(chooser);
    QCOMPARE(itemsOf(combo), items);
    QCOMPARE(combo->currentText(), items.value(0));
    QVERIFY(combo->lineEdit()->placeholderText().startsWith(QStringLiteral("输入应用包名，例如：")));
    QCOMPARE(chooser->findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("*包名："));
    if (QByteArray(QTest::currentDataTag()) == "newest first") {
        testkit::saveScreen(m_env.mainWindow(), QStringLiteral("applist"));
        combo->showPopup();
        QVERIFY(QTest::qWaitForWindowExposed(combo->view()->window()));
        testkit::saveScreen(combo->view()->window(), QStringLiteral("applist_dropdown"));
        // Each name whole in its row.
        for (int row = 0; row < combo->count(); ++row) {
            const QRect rect = combo->view()->visualRect(combo->model()->index(row, 0));
            QCOMPARE(rect.height(), scaled(30));
            QVERIFY(QFontMetrics(combo->view()->font()).boundingRect(combo->itemText(row)).height() <= rect.height());
            QVERIFY(QFontMetrics(combo->view()->font()).horizontalAdvance(combo->itemText(row)) < rect.width());
        }
        combo->hidePopup();
    }
    if (QByteArray(QTest::currentDataTag()) == "none yet")
        testkit::saveScreen(m_env.mainWindow(), QStringLiteral("applist_empty"));
}

void TstAppListWid::refusesNamesItCannotUse_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("toast");

    QTest::newRow("nothing typed") << "" << "请输入包名";
    // "#" joins the remembered names: such a name would come back as two.
    QTest::newRow("the list separator") << "com.a#com.b" << "包名不能包含“#”";
    QTest::newRow("the list separator inside spaces") << " # " << "包名不能包含“#”";
}

void TstAppListWid::refusesNamesItCannotUse()
{
    QFETCH(QString, typed);
    QFETCH(QString, toast);
    operate(m_env.phonesOf(1).mid(0, 1));

    QPointer<ZELAppListWid> chooser = ZELAppListWid::showAppChooser(ZELAppListWid::ActionBatchUninstallApp, m_caller);
    QSignalSpy chosen(chooser.data(), &ZELAppListWid::sigFunciton);
    comboOf(chooser)->setEditText(typed);
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);

    QVERIFY(waitForToast(toast));
    dialogtest::settle();
    QVERIFY(chooser && chooser->isVisible());
    QCOMPARE(chosen.size(), 0);
    QCOMPARE(batchRequests(), 0);
    QCOMPARE(ZELConfig::instance()->getAppList(), QStringList{QString()});
}

void TstAppListWid::sendsTheActionOfItsCode_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("path"); // empty: nothing is sent

    QTest::newRow("27 launches") << 27 << "选择要启动的应用" << kBatchAppPaths[0];
    QTest::newRow("28 stops") << 28 << "选择要停止的应用" << kBatchAppPaths[1];
    QTest::newRow("29 uninstalls") << 29 << "选择要卸载的应用" << kBatchAppPaths[2];
    QTest::newRow("30 sends nothing") << 30 << "" << QByteArray();
    QTest::newRow("0 sends nothing") << 0 << "" << QByteArray();
}

void TstAppListWid::sendsTheActionOfItsCode()
{
    QFETCH(int, action);
    QFETCH(QString, title);
    QFETCH(QByteArray, path);
    const QStringList phones = m_env.phonesOf(1).mid(0, 2);
    operate(phones);

    QCOMPARE(ZELAppListWid::titleForAction(action), title);
    QPointer<ZELAppListWid> chooser = ZELAppListWid::showAppChooser(action, m_caller);
    QCOMPARE(chooser->action(), action);
    QSignalSpy chosen(chooser.data(), &ZELAppListWid::sigFunciton);
    comboOf(chooser)->lineEdit()->clear();
    QTest::keyClicks(comboOf(chooser)->lineEdit(), QStringLiteral("com.tencent.mm"));
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);

    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().at(0).toInt(), action);
    QCOMPARE(chosen.first().at(1).toString(), QStringLiteral("com.tencent.mm"));
    QCOMPARE(ZELConfig::instance()->getAppList().value(0), QStringLiteral("com.tencent.mm"));
    dialogtest::settle();
    QVERIFY(!chooser);

    if (path.isEmpty()) {
        dialogtest::settle(300);
        QCOMPARE(batchRequests(), 0);
        return;
    }
    QVERIFY(m_env.waitForRequests(path, 1));
    QCOMPARE(batchRequests(), 1);
    const QJsonObject body = m_env.lastBody(path);
    QCOMPARE(body.value(QStringLiteral("packageName")).toString(), QStringLiteral("com.tencent.mm"));
    QStringList sorted = phones;
    sorted.sort();
    QCOMPARE(body.value(QStringLiteral("cids")).toString(), sorted.join(QLatin1Char(',')));
}

void TstAppListWid::takesTheNameAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("spaces around a name") << " com.tencent.mm ";
    QTest::newRow("spaces only") << "   ";
}

// Neither trimmed nor refused: what the user typed is sent, remembered and
// reported, and the next chooser starts with it.
void TstAppListWid::takesTheNameAsTyped()
{
    QFETCH(QString, typed);
    const QByteArray path = kBatchAppPaths[0];
    operate(m_env.phonesOf(1).mid(0, 1));

    QPointer<ZELAppListWid> chooser = ZELAppListWid::showAppChooser(ZELAppListWid::ActionBatchStartApp, m_caller);
    QSignalSpy chosen(chooser.data(), &ZELAppListWid::sigFunciton);
    comboOf(chooser)->lineEdit()->clear();
    QTest::keyClicks(comboOf(chooser)->lineEdit(), typed);
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);

    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().at(1).toString(), typed);
    QCOMPARE(ZELConfig::instance()->getAppList(), (QStringList{typed, QString()}));
    QVERIFY(m_env.waitForRequests(path, 1));
    QCOMPARE(m_env.lastBody(path).value(QStringLiteral("packageName")).toString(), typed);
    dialogtest::settle();
    QVERIFY(!chooser);

    // Read back from the account's file at the next login.
    ZELConfig::instance()->initUserConfig(QLatin1String(apitest::kAccount));
    ZELAppListWid *next = ZELAppListWid::showAppChooser(ZELAppListWid::ActionBatchStopApp, m_caller);
    QCOMPARE(comboOf(next)->currentText(), typed);
}

void TstAppListWid::listItemsTakeTheirGrey()
{
    storeRecentNames(QStringLiteral("com.b#com.a"));
    ZELAppListWid *chooser = ZELAppListWid::showAppChooser(ZELAppListWid::ActionBatchStartApp, m_caller);
    QVERIFY(chooser->styleSheet().contains(
        QStringLiteral("QComboBox#comboBox_name QAbstractItemView{background-color:white;border:1px solid #E4E4E4;"
                       "border-radius:5px;padding-top:5px;padding-bottom:5px;padding-left:0px;padding-right:0px;"
                       "outline:0px;}")));
    QVERIFY(chooser->styleSheet().contains(
        QStringLiteral("QComboBox#comboBox_name QAbstractItemView::item{background-color:white;color:#959595;"
                       "height:%1px;font-size:%2px;outline:none;}")
            .arg(scaled(30))
            .arg(scaled(20))));
    // The second row is neither selected nor under the pointer: it shows the grey.
    QComboBox *combo = comboOf(chooser);
    combo->showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(combo->view()->window()));
    const QRect row = combo->view()->visualRect(combo->model()->index(1, 0));
    const int darkest = testkit::darkestGrey(combo->view()->viewport()->grab(row).toImage());
    combo->hidePopup();
    QVERIFY2(darkest >= 0x95 - 4 && darkest < 0xd0, qPrintable(QString::number(darkest)));
}

void TstAppListWid::exampleNameIsLighterThanTypedName()
{
    // The example in the empty field must not look like a name already typed.
    ZELAppListWid *chooser = ZELAppListWid::showAppChooser(ZELAppListWid::ActionBatchStartApp, m_caller);
    QLineEdit *edit = comboOf(chooser)->lineEdit();
    QVERIFY(QTest::qWaitForWindowExposed(chooser->window()));
    QVERIFY(edit->text().isEmpty());
    chooser->findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->setFocus(); // no text cursor
    const int hint = testkit::darkestGrey(edit->grab().toImage(), 2);
    edit->insert(QStringLiteral("com.tencent.mm"));
    const int typed = testkit::darkestGrey(edit->grab().toImage(), 2);
    QVERIFY2(typed < 80, qPrintable(QString::number(typed)));
    QVERIFY2(hint > typed + 60, qPrintable(QStringLiteral("hint %1, typed %2").arg(hint).arg(typed)));
}

void TstAppListWid::typingCompletesNothing()
{
    // A completed name is easy to confirm by mistake: only what is typed shows.
    storeRecentNames(QStringLiteral("com.b#com.a"));
    ZELAppListWid *chooser = ZELAppListWid::showAppChooser(ZELAppListWid::ActionBatchStartApp, m_caller);
    QLineEdit *edit = comboOf(chooser)->lineEdit();
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("com"));
    QCOMPARE(edit->text(), QStringLiteral("com"));
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void TstAppListWid::sendsNothingOnceTheOperatedSetIsEmpty()
{
    operate(m_env.phonesOf(1).mid(0, 1));
    QPointer<ZELAppListWid> chooser = ZELAppListWid::showAppChooser(ZELAppListWid::ActionBatchUninstallApp, m_caller);
    // The phone leaves the operated set while the chooser is open.
    ZELDeviceModel::instance()->cancelSelect();
    comboOf(chooser)->setEditText(QStringLiteral("com.taobao.taobao"));
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);

    QVERIFY(waitForToast(QStringLiteral("批量操作至少选择一个设备")));
    dialogtest::settle(300);
    QCOMPARE(batchRequests(), 0);
    QVERIFY(chooser && chooser->isVisible());
    QCOMPARE(ZELConfig::instance()->getAppList(), QStringList{QString()});
}

void TstAppListWid::saysSoOnceItsCallerIsGone()
{
    operate(m_env.phonesOf(1).mid(0, 1));
    QPointer<ZELAppListWid> chooser = ZELAppListWid::showAppChooser(ZELAppListWid::ActionBatchStartApp, m_caller);
    QSignalSpy chosen(chooser.data(), &ZELAppListWid::sigFunciton);
    // The page goes, and its caller with it, while the chooser is open.
    QPointer<ZELLogicDevice> gone = m_caller;
    m_caller->deleteLater();
    m_caller = new ZELLogicDevice;
    QVERIFY(apitest::waitUntil([&] { return gone.isNull(); }));
    comboOf(chooser)->setEditText(QStringLiteral("com.tencent.mm"));
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);

    QVERIFY(waitForToast(QStringLiteral("无法发送请求，请关闭后重试")));
    QCOMPARE(testkit::findToasts().first()->type(), 2);
    testkit::saveScreen(testkit::findToasts().first(), QStringLiteral("applist_caller_gone_toast"));
    dialogtest::settle(300);
    QCOMPARE(chosen.size(), 0);
    QVERIFY(chooser && chooser->isVisible());
    QCOMPARE(ZELConfig::instance()->getAppList(), QStringList{QString()});
    QCOMPARE(batchRequests(), 0);
}

void TstAppListWid::cancelAndCloseRememberNothing()
{
    operate(m_env.phonesOf(1).mid(0, 1));
    for (const bool viaFrame : {false, true}) {
        QPointer<ZELAppListWid> chooser = ZELAppListWid::showAppChooser(ZELAppListWid::ActionBatchStopApp, m_caller);
        QSignalSpy chosen(chooser.data(), &ZELAppListWid::sigFunciton);
        comboOf(chooser)->setEditText(QStringLiteral("com.tencent.mm"));
        if (viaFrame)
            QTest::mouseClick(chooser->window()->findChild<QPushButton *>(QStringLiteral("pushButton_close")),
                              Qt::LeftButton);
        else
            QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("pushButton_cancel")), Qt::LeftButton);
        dialogtest::settle();
        QVERIFY(!chooser);
        QCOMPARE(chosen.size(), 0);
    }
    QCOMPARE(ZELConfig::instance()->getAppList(), QStringList{QString()});
    QCOMPARE(batchRequests(), 0);
}

void TstAppListWid::theConfirmedNameLeadsTheNextChooser()
{
    operate(m_env.phonesOf(1).mid(0, 1));
    storeRecentNames(QStringLiteral("n5#n4#n3#n2#n1"));
    const auto confirm = [&](int action, const QString &name) {
        ZELAppListWid *chooser = ZELAppListWid::showAppChooser(action, m_caller);
        comboOf(chooser)->setEditText(name);
        QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
        dialogtest::settle();
    };
    confirm(27, QStringLiteral("n3"));
    confirm(28, QStringLiteral("com.new"));

    ZELAppListWid *next = ZELAppListWid::showAppChooser(29, m_caller);
    QCOMPARE(itemsOf(comboOf(next)), (QStringList{"com.new", "n3", "n5", "n4", "n2"}));
    QCOMPARE(comboOf(next)->currentText(), QStringLiteral("com.new"));
}

QTEST_MAIN(TstAppListWid)
#include "tst_applistwid.moc"
