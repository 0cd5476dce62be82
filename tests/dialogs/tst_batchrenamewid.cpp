// Batch rename as the user meets it: what the two fields let through, the one
// request it sends for the operated phones, what a refusal or an emptied
// operated set does, and the new names showing after it closed while the
// request ran.
#include "dialogfixture.h"
#include "screens.h"
#include "widgetfinders.h"
#include "zelbasepopupwid.h"
#include "zelbatchrenamewid.h"
#include "zeldevicemodel.h"
#include "zelgroupdevicemodel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using dialogtest::waitForToast;

namespace {

const QByteArray kBatchRename = "/cloud_device/batch/rename";

} // namespace

class TstBatchRenameWid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void nameField_data();
    void nameField();
    void numberField_data();
    void numberField();
    void renamesTheOperatedPhones_data();
    void renamesTheOperatedPhones();
    void theHintsAreSecondaryGrey();
    void anEmptyNameSendsNothing();
    void anEmptiedOperatedSetSendsNothing();
    void aRefusalKeepsThePopupOpen();
    void closingWhileTheRequestRunsStillShowsTheNewNames();

private:
    ZELBatchRenameWid *open();
    QLineEdit *field(QWidget *popup, const char *name) const;
    void clickOk(QWidget *popup) const;
    QStringList operate(int n);

    dialogtest::DialogEnv m_env;
};

void TstBatchRenameWid::initTestCase()
{
    QVERIFY(m_env.start());
}

void TstBatchRenameWid::init()
{
    QVERIFY(m_env.reset());
}

ZELBatchRenameWid *TstBatchRenameWid::open()
{
    // As the controller builds it: the frame is the popup's parent.
    auto *frame = new ZELBasePopupWid(QStringLiteral("重命名"), nullptr);
    auto *rename = new ZELBatchRenameWid(frame);
    frame->setContent(rename);
    return rename;
}

QLineEdit *TstBatchRenameWid::field(QWidget *popup, const char *name) const
{
    return popup->findChild<QLineEdit *>(QLatin1String(name));
}

void TstBatchRenameWid::clickOk(QWidget *popup) const
{
    QTest::mouseClick(popup->findChild<QPushButton *>(QStringLiteral("pushButton_ok")), Qt::LeftButton);
}

QStringList TstBatchRenameWid::operate(int n)
{
    QStringList cids = (m_env.phonesOf(1) + m_env.phonesOf(9)).mid(0, n);
    // Selected out of order; the request lists them by phone id.
    std::reverse(cids.begin(), cids.end());
    for (const QString &cid : cids)
        ZELDeviceModel::instance()->selectDevice(1, cid, true);
    cids.sort();
    return cids;
}

void TstBatchRenameWid::nameField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("kept");

    QTest::newRow("Latin letters") << "abcXYZ" << false << "abcXYZ";
    QTest::newRow("CJK characters") << "云手机" << false << "云手机";
    QTest::newRow("the ends of the CJK range") << "一龥" << false << "一龥";
    QTest::newRow("digits, spaces and punctuation") << "a1 b-c_." << false << "abc";
    QTest::newRow("accented letters") << "éaü" << false << "a";
    QTest::newRow("CJK outside the range") << "㐀a龦" << false << "a";
    QTest::newRow("a ninth character") << "abcdefghi" << false << "abcdefgh";
    QTest::newRow("a paste with a digit") << "ab1" << true << "";
    QTest::newRow("a paste of eight letters") << "abcdefgh" << true << "abcdefgh";
}

void TstBatchRenameWid::nameField()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, kept);

    QLineEdit *name = field(open(), "lineEdit_name");
    QCOMPARE(name->placeholderText(), QStringLiteral("请输入设备名称"));
    if (pasted) {
        QGuiApplication::clipboard()->setText(typed);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    } else {
        dialogtest::typeText(name, typed);
    }
    QCOMPARE(name->text(), kept);
}

void TstBatchRenameWid::numberField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    QTest::newRow("digits") << "0123" << "0123";
    QTest::newRow("leading zeros stay") << "001" << "001";
    QTest::newRow("letters and signs") << "1a-2+" << "12";
    QTest::newRow("a fifth digit") << "12345" << "1234";
    QTest::newRow("full-width digits") << "１2" << "2";
}

void TstBatchRenameWid::numberField()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    QLineEdit *number = field(open(), "lineEdit_num");
    QCOMPARE(number->placeholderText(), QStringLiteral("仅支持数字，除数字外不允许输入"));
    dialogtest::typeText(number, typed);
    QCOMPARE(number->text(), kept);
}

void TstBatchRenameWid::renamesTheOperatedPhones_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");

    QTest::newRow("name and number") << "办公" << "001";
    QTest::newRow("name alone: no number sent") << "Game" << "";
}

void TstBatchRenameWid::renamesTheOperatedPhones()
{
    QFETCH(QString, name);
    QFETCH(QString, number);
    const QStringList phones = operate(3);

    QPointer<ZELBatchRenameWid> rename = open();
    dialogtest::typeText(field(rename, "lineEdit_name"), name);
    dialogtest::typeText(field(rename, "lineEdit_num"), number);
    if (!number.isEmpty())
        testkit::saveScreen(m_env.mainWindow(), QStringLiteral("batchrename"));
    clickOk(rename);

    QVERIFY(m_env.waitForRequests(kBatchRename, 1));
    const QJsonObject body = m_env.lastBody(kBatchRename);
    QStringList sent;
    for (const QJsonValue &v : body.value(QStringLiteral("cidList")).toArray())
        sent << v.toString();
    QCOMPARE(sent, phones);
    QCOMPARE(body.value(QStringLiteral("name")).toString(), name);
    QCOMPARE(body.contains(QStringLiteral("num")), !number.isEmpty());
    QCOMPARE(body.value(QStringLiteral("num")).toString(), number);

    // Success closes the popup without a toast.
    QVERIFY(apitest::waitUntil([&] { return rename.isNull(); }));
    QVERIFY(testkit::findPopups(m_env.mainWindow()).isEmpty());
    QVERIFY(testkit::toastTexts().isEmpty());
}

void TstBatchRenameWid::theHintsAreSecondaryGrey()
{
    ZELBatchRenameWid *rename = open();
    QVERIFY(QTest::qWaitForWindowExposed(rename->window()));
    for (const char *name : {"label_4", "label_5"}) {
        auto *hint = rename->findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(hint && hint->isVisible(), name);
        QCOMPARE(hint->palette().color(QPalette::WindowText).name(), QStringLiteral("#8c8c8c"));
    }
}

void TstBatchRenameWid::anEmptyNameSendsNothing()
{
    operate(2);
    QPointer<ZELBatchRenameWid> rename = open();
    dialogtest::typeText(field(rename, "lineEdit_num"), QStringLiteral("01"));
    clickOk(rename);

    QVERIFY(waitForToast(QStringLiteral("设备名称不能为空")));
    dialogtest::settle(200);
    QVERIFY(m_env.requestsTo(kBatchRename).isEmpty());
    QVERIFY(rename && rename->isVisible());
}

void TstBatchRenameWid::anEmptiedOperatedSetSendsNothing()
{
    operate(2);
    QPointer<ZELBatchRenameWid> rename = open();
    dialogtest::typeText(field(rename, "lineEdit_name"), QStringLiteral("云机"));
    ZELDeviceModel::instance()->cancelSelect();
    clickOk(rename);

    QVERIFY(waitForToast(QStringLiteral("批量操作至少选择一个设备")));
    dialogtest::settle(200);
    QVERIFY(m_env.requestsTo(kBatchRename).isEmpty());
    QVERIFY(rename && rename->isVisible());
}

void TstBatchRenameWid::aRefusalKeepsThePopupOpen()
{
    operate(2);
    m_env.fake().failPath(kBatchRename, testkit::FakeService::Failure::CodeWithMsg, QStringLiteral("名称重复"));
    QPointer<ZELBatchRenameWid> rename = open();
    dialogtest::typeText(field(rename, "lineEdit_name"), QStringLiteral("云机"));
    clickOk(rename);

    QVERIFY(waitForToast(QStringLiteral("名称重复")));
    QVERIFY(rename && rename->isVisible());
    QCOMPARE(field(rename, "lineEdit_name")->text(), QStringLiteral("云机"));

    // Another OK sends the texts as they are then.
    m_env.fake().clearFailures();
    dialogtest::typeText(field(rename, "lineEdit_name"), QStringLiteral("A"));
    clickOk(rename);
    QVERIFY(m_env.waitForRequests(kBatchRename, 2));
    QCOMPARE(m_env.lastBody(kBatchRename).value(QStringLiteral("name")).toString(), QStringLiteral("云机A"));
    QVERIFY(apitest::waitUntil([&] { return rename.isNull(); }));
}

void TstBatchRenameWid::closingWhileTheRequestRunsStillShowsTheNewNames()
{
    apitest::ListReloader controller;
    const QStringList phones = operate(2);
    m_env.fake().setDelay(kBatchRename, 400);
    QPointer<ZELBatchRenameWid> rename = open();
    dialogtest::typeText(field(rename, "lineEdit_name"), QStringLiteral("云机"));
    dialogtest::typeText(field(rename, "lineEdit_num"), QStringLiteral("7"));
    clickOk(rename);
    QTest::mouseClick(rename->window()->findChild<QPushButton *>(QStringLiteral("pushButton_close")), Qt::LeftButton);
    dialogtest::settle(50);
    QVERIFY(!rename);

    // The closed popup says nothing; the phones show the names the service
    // gave them once the lists are loaded again.
    // Numbered in the order the request lists them (by phone id).
    const auto names = [&] {
        QStringList out;
        for (const QString &cid : phones)
            for (const LogicStruct::device_node &phone : ZELGroupDeviceModel::instance()->getGroupDeivce(1))
                if (phone.cid == cid)
                    out << phone.title;
        return out;
    };
    const QStringList renamed{QStringLiteral("云机7"), QStringLiteral("云机8")};
    QVERIFY(apitest::waitUntil([&] { return names() == renamed; }));
    QCOMPARE(controller.reloads, 1);
    QCOMPARE(m_env.requestsTo(kBatchRename).size(), 1);
    QVERIFY(testkit::toastTexts().isEmpty());
}

QTEST_MAIN(TstBatchRenameWid)
#include "tst_batchrenamewid.moc"
