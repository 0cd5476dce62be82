// The group name popup against the fake service: the name it sends (as typed,
// at most 20 characters, never empty), its waiting state, the server's answers
// for adding and renaming, and an answer that comes after it closed.
#include "apifixture.h"
#include "screens.h"
#include "skinresources.h"
#include "widgetfinders.h"
#include "zelnewgroupwid.h"
#include "zeltoastwid.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using apitest::waitUntil;
using testkit::RecordedRequest;

namespace {

const QByteArray kAddPath = "/deviceGroup/add";
const QByteArray kModifyPath = "/deviceGroup/modify";

// Looks the name field up by its object name, so the test breaks if that object name changes;
// findChild returns null when no child matches.
QLineEdit *field(ZELNewGroupWid *popup)
{
    return popup->findChild<QLineEdit *>("lineEdit_name");
}

// The darkest grey of what the field shows: its hint or the typed name.
int darkestInk(QLineEdit *edit)
{
    // Grabs what the field currently paints and reduces it to one grey level; the same helper
    // measures both the empty field with its hint and the field with text, so the two numbers can
    // be compared.
    return testkit::darkestGrey(edit->grab().toImage(), 2);
}

QPushButton *button(ZELNewGroupWid *popup, const char *name)
{
    return popup->findChild<QPushButton *>(name);
}

// The names the service was asked to add, in order.
QStringList namesAdded(const testkit::FakeService &fake)
{
    QStringList out;
    // Each recorded add request is parsed as JSON and only its "name" value is kept, so the list
    // follows the order the service received them in and ignores the other fields.
    for (const RecordedRequest &r : fake.requestsTo(kAddPath))
        out << QJsonDocument::fromJson(r.body).object().value("name").toString();
    return out;
}

} // namespace

class TstNewGroupWid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nameRules_data();
    void nameRules();
    void addSucceeds();
    void renameReportsTheNameSent();
    void failureReturnsToEditing();
    void answerAfterClosingIsDropped();
    void hintIsLighterThanTypedName();
    void returnKeySendsOnce_data();
    void returnKeySendsOnce();
    void typingGoesIntoTheField();

private:
    ZELNewGroupWid *open(int mode);

    apitest::Environment m_env;
    // A guarded pointer clears itself when the popup is deleted, which is how the tests see that
    // the popup closed and destroyed itself after a successful answer.
    QPointer<ZELNewGroupWid> m_popup;
};

void TstNewGroupWid::initTestCase()
{
    // Resources are linked into the working folder before the environment starts, so they can be
    // found when popups are built.
    QVERIFY(testkit::linkResourcesInto(m_env.folder.workingDir()));
    QVERIFY(m_env.start());
    testkit::useProgramStyle();
}

void TstNewGroupWid::init()
{
    // Each test starts from the same sample account with no recorded requests and no planned
    // failures, so request counts begin at zero and a failure set by one test cannot reach the
    // next.
    m_env.fake.loadSampleAccount();
    m_env.fake.clearRequests();
    m_env.fake.clearFailures();
}

void TstNewGroupWid::cleanup()
{
    // The popup may already be gone, and then the guarded pointer is null; open() overwrites it,
    // so only the most recently opened popup is closed here.
    if (m_popup)
        m_popup->close();
    testkit::discardPopups();
    // Closing and discarding only schedule deletion; flushing deferred deletes here destroys those
    // widgets before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Several tests slow the service down to watch the waiting state; resetting both paths keeps
    // later tests from waiting on a delay they did not ask for.
    m_env.fake.setDelay(kAddPath, 0);
    m_env.fake.setDelay(kModifyPath, 0);
}

ZELNewGroupWid *TstNewGroupWid::open(int mode)
{
    // The popup has no parent, so it is its own window; returnKeySendsOnce_data shows mode 0 sends
    // to the add path and mode 1 to the modify path.
    m_popup = new ZELNewGroupWid(mode, nullptr);
    m_popup->move(100, 100);
    m_popup->show();
    m_popup->activateWindow();
    return m_popup;
}

void TstNewGroupWid::nameRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");  // empty: nothing sent
    QTest::addColumn<QString>("toast"); // empty: no message

    // Four characters repeated five times give exactly 20, the longest accepted name.
    const QString twenty = QString("分组名称").repeated(5);
    // The name goes as typed: spaces are part of it and count.
    QTest::newRow("plain") << "销售部" << "销售部" << "";
    QTest::newRow("latin") << " Sales team " << " Sales team " << "";
    QTest::newRow("spaces around") << "  销售部 \t" << "  销售部 \t" << "";
    QTest::newRow("20 characters") << twenty << twenty << "";
    // Two leading spaces, 20 characters and one trailing space make 23; spaces count, so this is
    // rejected like the 21-character row.
    QTest::newRow("20 characters and spaces: 23") << "  " + twenty + " " << "" << "请输入20个以内的中英文字符!";
    QTest::newRow("21 characters") << twenty + "A" << "" << "请输入20个以内的中英文字符!";
    QTest::newRow("spaces only are sent unchanged") << "    " << "    " << "";
    QTest::newRow("empty: nothing happens, no message") << "" << "" << "";
}

void TstNewGroupWid::nameRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QFETCH(QString, toast);

    ZELNewGroupWid *popup = open(0);
    field(popup)->setFocus();
    field(popup)->insert(typed); // as an input method commits it
    QCOMPARE(field(popup)->text(), typed);
    QTest::mouseClick(button(popup, "pushButton_ok"), Qt::LeftButton);
    if (sent.isEmpty()) {
        if (toast.isEmpty()) {
            QCOMPARE(testkit::toastTexts(), QStringList());
        } else {
            QCOMPARE(testkit::toastTexts(), QStringList{toast});
            QCOMPARE(testkit::findToasts().first()->type(), 1);
        }
        QVERIFY(popup->isVisible());
        QVERIFY(!popup->isWaiting());
        QVERIFY(button(popup, "pushButton_ok")->isEnabled());
        // Gives any stray request time to reach the fake service before checking that none was
        // sent.
        QTest::qWait(100);
        QVERIFY(namesAdded(m_env.fake).isEmpty());
    } else {
        // Waits for the request to arrive rather than checking at once, since sending is
        // asynchronous.
        QVERIFY(m_env.fake.waitForRequests(1));
        QCOMPARE(namesAdded(m_env.fake), QStringList{sent});
    }
}

void TstNewGroupWid::addSucceeds()
{
    // A 300 ms delay keeps the answer away long enough to inspect the waiting state right after
    // the click.
    m_env.fake.setDelay(kAddPath, 300);
    ZELNewGroupWid *popup = open(0);
    QCOMPARE(field(popup)->placeholderText(), QString("分组名称"));
    QSignalSpy renamed(popup, &ZELNewGroupWid::sigModifyGroupNameSucc);
    field(popup)->insert("新分组");
    QTest::mouseClick(button(popup, "pushButton_ok"), Qt::LeftButton);

    // Waiting: nothing can be changed or sent again.
    QVERIFY(popup->isWaiting());
    QVERIFY(field(popup)->isReadOnly());
    QVERIFY(!button(popup, "pushButton_ok")->isEnabled());
    QVERIFY(!button(popup, "pushButton_cancel")->isEnabled());
    QVERIFY(testkit::saveScreen(popup, "group_name_popup_waiting"));

    // On success the popup closes and deletes itself, which empties the guarded pointer.
    QVERIFY(waitUntil([&] { return m_popup.isNull(); }));
    QCOMPARE(testkit::toastTexts(), QStringList{"操作成功！"});
    QCOMPARE(testkit::findToasts().first()->type(), 0);
    // Adding must not emit the rename signal; only the modify path reports a new name.
    QCOMPARE(renamed.count(), 0);
    QCOMPARE(namesAdded(m_env.fake), QStringList{"新分组"});
}

void TstNewGroupWid::renameReportsTheNameSent()
{
    ZELNewGroupWid *popup = open(1);
    popup->setGroup(5, "办公");
    QCOMPARE(field(popup)->text(), QString("办公"));
    QVERIFY(testkit::saveScreen(popup, "group_name_popup"));
    QSignalSpy renamed(popup, &ZELNewGroupWid::sigModifyGroupNameSucc);
    field(popup)->setText("  市场部 ");
    QTest::mouseClick(button(popup, "pushButton_ok"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return renamed.count() == 1; }));
    // The signal carries the name exactly as sent, leading and trailing spaces included.
    QCOMPARE(renamed.at(0).at(0).toString(), QString("  市场部 "));

    const QList<RecordedRequest> sent = m_env.fake.requestsTo(kModifyPath);
    QCOMPARE(sent.size(), 1);
    // The modify request wraps the change in a "userDeviceGroups" array; the first element holds
    // the group id and the new name.
    const QJsonObject change =
        QJsonDocument::fromJson(sent.first().body).object().value("userDeviceGroups").toArray().at(0).toObject();
    // JSON numbers arrive as doubles, so the id goes through a variant to compare as an integer.
    QCOMPARE(change.value("id").toVariant().toLongLong(), 5);
    QCOMPARE(change.value("name").toString(), QString("  市场部 "));
    QVERIFY(waitUntil([&] { return m_popup.isNull(); }));
}

void TstNewGroupWid::failureReturnsToEditing()
{
    m_env.fake.failType(12, testkit::FakeService::Failure::CodeWithMsg, "分组名称已存在");
    ZELNewGroupWid *popup = open(1);
    popup->setGroup(5, "办公");
    QSignalSpy renamed(popup, &ZELNewGroupWid::sigModifyGroupNameSucc);
    field(popup)->setText("游戏");
    QTest::mouseClick(button(popup, "pushButton_ok"), Qt::LeftButton);
    // The toast shows the message the service returned, and the popup stays open with the typed
    // text kept so it can be corrected.
    QVERIFY(waitUntil([] { return testkit::toastTexts().contains("分组名称已存在"); }));
    QVERIFY(!m_popup.isNull());
    QVERIFY(!popup->isWaiting());
    QVERIFY(!field(popup)->isReadOnly());
    QVERIFY(button(popup, "pushButton_ok")->isEnabled());
    QVERIFY(button(popup, "pushButton_cancel")->isEnabled());
    QCOMPARE(field(popup)->text(), QString("游戏"));
    QCOMPARE(renamed.count(), 0);

    // Corrected and sent again.
    m_env.fake.clearFailures();
    field(popup)->setText("游戏二组");
    QTest::mouseClick(button(popup, "pushButton_ok"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return renamed.count() == 1; }));

    // Cancel closes.
    ZELNewGroupWid *other = open(0);
    QTest::mouseClick(button(other, "pushButton_cancel"), Qt::LeftButton);
    // Cancel schedules deletion, so deferred deletes are flushed before the pointer can be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_popup.isNull());
}

void TstNewGroupWid::answerAfterClosingIsDropped()
{
    m_env.fake.setDelay(kAddPath, 300);
    ZELNewGroupWid *popup = open(0);
    field(popup)->insert("新分组");
    QTest::mouseClick(button(popup, "pushButton_ok"), Qt::LeftButton);
    QTest::keyClick(popup, Qt::Key_Escape); // closes a popup even while waiting
    QVERIFY(!popup->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_popup.isNull());
    // The request still reached the service even though the popup was already destroyed.
    QVERIFY(m_env.fake.waitForRequests(1));
    // 500 ms is longer than the 300 ms delay, so the answer has surely come back; no toast means
    // it was dropped.
    QTest::qWait(500);
    QVERIFY(testkit::toastTexts().isEmpty());
    QCOMPARE(namesAdded(m_env.fake), QStringList{"新分组"}); // it may still have taken effect
}

void TstNewGroupWid::hintIsLighterThanTypedName()
{
    // The hint must not look like a name already typed.
    ZELNewGroupWid *popup = open(0);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QVERIFY(field(popup)->text().isEmpty());
    button(popup, "pushButton_cancel")->setFocus(); // no text cursor in the picture
    const int hint = darkestInk(field(popup));
    field(popup)->insert("分组名称");
    const int typed = darkestInk(field(popup));
    // Typed text must be dark, below 80; the hint must be more than 60 levels lighter, so typed 40
    // needs a hint above 100.
    QVERIFY2(typed < 80, qPrintable(QString::number(typed)));
    QVERIFY2(hint > typed + 60, qPrintable(QString("hint %1, typed %2").arg(hint).arg(typed)));
}

void TstNewGroupWid::returnKeySendsOnce_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("path");
    // Each row pairs a mode with the path its request must go to.
    QTest::newRow("add") << 0 << kAddPath;
    QTest::newRow("rename") << 1 << kModifyPath;
}

void TstNewGroupWid::returnKeySendsOnce()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, path);
    m_env.fake.setDelay(path, 300);
    ZELNewGroupWid *popup = open(mode);
    if (mode == 1)
        popup->setGroup(5, "办公");
    field(popup)->setFocus();
    // Selecting all first makes the insert replace the preset name in rename mode.
    field(popup)->selectAll();
    field(popup)->insert("销售部");
    QTest::keyClick(field(popup), Qt::Key_Return);
    QVERIFY(popup->isWaiting());
    // The field is read-only while waiting, yet the second Return must not send again; the count
    // of exactly one below proves it.
    QTest::keyClick(field(popup), Qt::Key_Return); // while waiting: nothing more
    QVERIFY(waitUntil([&] { return m_popup.isNull(); }));
    const QList<RecordedRequest> sent = m_env.fake.requestsTo(path);
    QCOMPARE(sent.size(), 1);
    // The body is raw bytes, so the name is compared in its UTF-8 form.
    QVERIFY(sent.first().body.contains(QString("销售部").toUtf8()));
}

void TstNewGroupWid::typingGoesIntoTheField()
{
    // Opened from a button: the name is typed at once, without a click.
    ZELNewGroupWid *popup = open(0);
    // Focus may land only after activation events are processed, so the comparison is retried
    // until it holds or times out.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field(popup)));
    QTest::keyClicks(QApplication::focusWidget(), "QA");
    QCOMPARE(field(popup)->text(), QString("QA"));
}

// Creates the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(TstNewGroupWid)
#include "tst_newgroupwid.moc"
