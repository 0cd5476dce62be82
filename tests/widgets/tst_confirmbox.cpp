// The confirm box as callers meet it: which buttons show with which texts,
// the order of its signals, when it goes, and how it sits over its window.
#include "screens.h"
#include "widgetfinders.h"
#include "zelbasepopupwid.h"
#include "zelconfirmwid.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

// Each test shows boxes over m_main, which init makes and cleanup deletes, so every test function
// and data row starts with one visible 1000x700 main widget and no leftover popups.
class TstConfirmBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buttonsAndTexts_data();
    void buttonsAndTexts();
    void answerComesBeforeTheBoxGoes_data();
    void answerComesBeforeTheBoxGoes();
    void aHandlerMayCloseTheWindowUnderTheBox();
    void coversOnlyTheWindowItIsShownOver();
    void longMessagesWrapAndGrowTheBox();
    void messageTooLongForTheWindowScrolls_data();
    void messageTooLongForTheWindowScrolls();
    void messagesAreShownAsPlainText();
    void buttonsTakeTheSharedLooks();

private:
    // Boxes shown with a null parent land over this window, as buttonsAndTexts checks through
    // findConfirmBoxes.
    QWidget *m_main = nullptr;
};

void TstConfirmBox::init()
{
    m_main = new QWidget;
    m_main->resize(1000, 700);
    m_main->show();
    setMainWidget(m_main);
}

void TstConfirmBox::cleanup()
{
    // Popups are discarded first, while the window they cover still exists.
    testkit::discardPopups();
    delete m_main;
}

void TstConfirmBox::buttonsAndTexts_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("okText");     // empty: OK hidden
    QTest::addColumn<QString>("cancelText"); // empty: Cancel hidden

    const int ok = ZELConfirmWid::Ok;
    const int cancel = ZELConfirmWid::Cancel;
    QTest::newRow("OK only") << ok << QStringList() << "确定" << "";
    QTest::newRow("Cancel only") << cancel << QStringList() << "" << "取消";
    QTest::newRow("both") << (ok | cancel) << QStringList() << "确定" << "取消";
    QTest::newRow("none") << 0 << QStringList() << "" << "";
    // Expected exactly as the "OK only" row, so the extra bit must change nothing about the
    // buttons.
    QTest::newRow("other bits ignored") << (ok | 0x800) << QStringList() << "确定" << "";
    // Two texts label OK and then Cancel, in that order.
    QTest::newRow("two texts") << (ok | cancel) << QStringList{"立即更新", "下次再说"} << "立即更新" << "下次再说";
    // A single text labels both buttons.
    QTest::newRow("one text for both") << (ok | cancel) << QStringList{"立即重试"} << "立即重试" << "立即重试";
    // Three texts are not used at all: both buttons keep their default labels.
    QTest::newRow("three texts kept default") << (ok | cancel) << QStringList{"a", "b", "c"} << "确定" << "取消";
}

void TstConfirmBox::buttonsAndTexts()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, texts);
    QFETCH(QString, okText);
    QFETCH(QString, cancelText);

    ZELConfirmWid *box = ZELConfirmWid::showConfirm(QStringLiteral("重启设备"), QStringLiteral("确定重启所选云手机吗？"),
                                                    buttons, nullptr, texts);
    QVERIFY(box->isVisible());
    // Exactly one box sits over m_main, and it is this one: a null parent puts it over the main
    // widget.
    QCOMPARE(testkit::findConfirmBoxes(m_main), QList<ZELConfirmWid *>{box});
    QCOMPARE(testkit::confirmTitle(box), QStringLiteral("重启设备"));
    QCOMPARE(testkit::confirmText(box), QStringLiteral("确定重启所选云手机吗？"));

    auto *ok = box->findChild<QPushButton *>(QStringLiteral("pushButton_ok"));
    auto *cancel = box->findChild<QPushButton *>(QStringLiteral("pushButton_cancel"));
    QCOMPARE(ok->isVisible(), !okText.isEmpty());
    QCOMPARE(cancel->isVisible(), !cancelText.isEmpty());
    if (!okText.isEmpty())
        QCOMPARE(ok->text(), okText);
    if (!cancelText.isEmpty())
        QCOMPARE(cancel->text(), cancelText);
    // Cancel must sit left of OK; QTRY waits for the layout to settle. The screenshot is taken
    // only for default texts, which among these rows means just "both".
    if (ok->isVisible() && cancel->isVisible()) {
        QTRY_VERIFY(cancel->geometry().right() < ok->geometry().left());
        if (texts.isEmpty())
            QVERIFY(testkit::saveScreen(m_main, QStringLiteral("confirmbox")));
    }
}

void TstConfirmBox::answerComesBeforeTheBoxGoes_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("OK") << true << QStringList{"accept", "close"};
    QTest::newRow("Cancel") << false << QStringList{"reject", "close"};
}

void TstConfirmBox::answerComesBeforeTheBoxGoes()
{
    QFETCH(bool, accept);
    QFETCH(QStringList, expected);

    // QPointer lets the test see the box being deleted instead of keeping a dangling pointer.
    QPointer<ZELConfirmWid> box = ZELConfirmWid::showConfirm(QStringLiteral("恢复出厂"), QStringLiteral("数据将被清除"),
                                                             ZELConfirmWid::Ok | ZELConfirmWid::Cancel, nullptr, {});
    QStringList order;
    bool aliveInHandler = false;
    // The handlers capture locals by reference. The order is checked right after clickConfirm, so
    // the signals must already have fired by then. They also record that the box is still alive
    // and titled while the answer runs.
    connect(box.data(), &ZELConfirmWid::sigAccept, this, [&] {
        order << "accept";
        aliveInHandler = !box.isNull() && !testkit::confirmTitle(box).isEmpty();
    });
    connect(box.data(), &ZELConfirmWid::sigReject, this, [&] {
        order << "reject";
        aliveInHandler = !box.isNull() && !testkit::confirmTitle(box).isEmpty();
    });
    connect(box.data(), &ZELConfirmWid::sigClose, this, [&] { order << "close"; });

    QVERIFY(testkit::clickConfirm(box, accept));
    QCOMPARE(order, expected);
    QVERIFY(aliveInHandler);
    // Deletion comes after the answer and after close, so QTRY waits for it.
    QTRY_VERIFY(box.isNull());
    QVERIFY(testkit::findPopups(m_main).isEmpty());
}

void TstConfirmBox::aHandlerMayCloseTheWindowUnderTheBox()
{
    auto *player = new QWidget;
    player->show();
    QPointer<ZELConfirmWid> box = ZELConfirmWid::showConfirm(QStringLiteral("退出"), QStringLiteral("关闭播放窗口？"),
                                                             ZELConfirmWid::Ok, player, {});
    // The handler deletes the box's own parent window while the click is being handled. The box
    // goes with it at once: the check below is immediate, not QTRY.
    connect(box.data(), &ZELConfirmWid::sigAccept, player, [player] { delete player; });
    QVERIFY(testkit::clickConfirm(box, true));
    QVERIFY(box.isNull());
}

void TstConfirmBox::coversOnlyTheWindowItIsShownOver()
{
    QWidget player;
    player.resize(400, 720);
    player.show();
    ZELConfirmWid *box = ZELConfirmWid::showConfirm(QStringLiteral("重启"), QStringLiteral("确定重启吗？"),
                                                    ZELConfirmWid::Ok, &player, {});
    const QList<ZELBasePopupWid *> frames = testkit::findPopups(&player);
    QCOMPARE(frames.size(), 1);
    ZELBasePopupWid *frame = frames.first();
    QCOMPARE(frame->content(), box);
    QCOMPARE(frame->parentWidget(), &player);
    // The frame covers the player exactly at 400x720, not the 1000x700 main window.
    QCOMPARE(frame->geometry(), QRect(0, 0, 400, 720));
    QVERIFY(testkit::findConfirmBoxes(m_main).isEmpty());
    // The box has no close button of its own: its title bar is hidden.
    QVERIFY(!frame->findChild<QWidget *>(QStringLiteral("widget_title"))->isVisible());
}

void TstConfirmBox::longMessagesWrapAndGrowTheBox()
{
    ZELConfirmWid *shortBox = ZELConfirmWid::showConfirm(QStringLiteral("提示"), QStringLiteral("短消息"),
                                                         ZELConfirmWid::Ok, nullptr, {});
    const QString longText = QStringLiteral("所选云手机将全部重启，重启过程中无法操作，"
                                            "请确认没有正在运行的重要任务。").repeated(4);
    ZELConfirmWid *longBox = ZELConfirmWid::showConfirm(QStringLiteral("提示"), longText, ZELConfirmWid::Ok, nullptr, {});
    // Both boxes keep the fixed 420 width, so the repeated long text can only add height.
    QTRY_VERIFY(longBox->height() > shortBox->height());
    QVERIFY(shortBox->height() >= 100);
    QCOMPARE(shortBox->width(), 420);
    QCOMPARE(longBox->width(), 420);
    auto *content = longBox->findChild<QLabel *>(QStringLiteral("label_content"));
    QVERIFY(content->wordWrap());
    QTRY_VERIFY(testkit::showsWholeText(content));
    auto *area = longBox->findChild<QScrollArea *>();
    // The long text still fits a 700-high window, so it wraps whole with no scroll bar.
    QVERIFY(area && !area->verticalScrollBar()->isVisible());
    // The label's right edge, mapped into box coordinates, stays inside the box width, so wrapped
    // lines do not run past it.
    QVERIFY(QRect(content->mapTo(longBox, QPoint(0, 0)), content->size()).right() < longBox->width());
    QVERIFY(testkit::saveScreen(m_main, QStringLiteral("confirmbox_long")));
}

void TstConfirmBox::messageTooLongForTheWindowScrolls_data()
{
    QTest::addColumn<bool>("forced");
    QTest::newRow("forced upgrade") << true;
    QTest::newRow("optional upgrade") << false;
}

// Release notes longer than the window is high: the box keeps inside the
// window at every size it takes, its buttons in reach, and the message
// scrolls to its last line. Given the room, the box shows it whole again.
void TstConfirmBox::messageTooLongForTheWindowScrolls()
{
    QFETCH(bool, forced);
    QStringList lines;
    // Sixty newline-joined lines are far taller than the 500-high window set below, so the message
    // cannot fit.
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("%1. 优化云机画面流畅度").arg(i);
    const QString notes = lines.join(QLatin1Char('\n'));
    m_main->resize(1000, 500);
    // The forced case has OK alone with one text; the optional case has both buttons with two
    // texts.
    ZELConfirmWid *box = forced
        ? ZELConfirmWid::showConfirm(QStringLiteral("发现新版本"), notes, ZELConfirmWid::Ok, nullptr,
                                     {QStringLiteral("立即更新")})
        : ZELConfirmWid::showConfirm(QStringLiteral("发现新版本"), notes, ZELConfirmWid::Ok | ZELConfirmWid::Cancel,
                                     nullptr, {QStringLiteral("立即更新"), QStringLiteral("下次再说")});
    QSignalSpy accepted(box, &ZELConfirmWid::sigAccept);
    auto *ok = box->findChild<QPushButton *>(QStringLiteral("pushButton_ok"));
    auto *cancel = box->findChild<QPushButton *>(QStringLiteral("pushButton_cancel"));
    auto *message = box->findChild<QLabel *>(QStringLiteral("label_content"));
    auto *area = box->findChild<QScrollArea *>();
    QVERIFY(area && area->isAncestorOf(message));
    QScrollBar *bar = area->verticalScrollBar();
    // panel is the popup frame's content widget. It is mapped into m_main coordinates below for
    // the fit check.
    QWidget *panel = testkit::findPopups(m_main).value(0)->findChild<QWidget *>(QStringLiteral("widget_content"));
    const auto panelInWindow = [&] { return QRect(panel->mapTo(m_main, QPoint(0, 0)), panel->size()); };

    // What the user would find wrong with the box: empty when nothing.
    const auto faults = [&] {
        QStringList found;
        // The panel keeps the frame's room above and below it.
        if (!m_main->rect().adjusted(0, 20, 0, -20).contains(panelInWindow()))
            found << "panel out of the window";
        if (!testkit::inReach(ok))
            found << "OK out of reach";
        // When forced, Cancel must be hidden; otherwise it must be in reach.
        if (forced ? cancel->isVisible() : !testkit::inReach(cancel))
            found << "Cancel";
        if (!testkit::showsWholeText(box->findChild<QLabel *>(QStringLiteral("label_title"))))
            found << "title cut";
        if (!bar->isVisible() || !testkit::inReach(bar))
            found << "no scroll bar";
        return found.join(", ");
    };

    // 1000x500 comes twice, so the box is checked again after growing to 1280x720 and shrinking
    // back. 800x600 also changes the width.
    for (const QSize size : {QSize(1000, 500), QSize(1280, 720), QSize(1000, 500), QSize(800, 600)}) {
        m_main->resize(size);
        // atSize owns the text behind at for the QVERIFY2 messages below.
        const QByteArray atSize = QByteArray::number(size.width()) + "x" + QByteArray::number(size.height());
        const char *at = atSize.constData();
        // faults() returns an empty string when all is well; QTRY re-evaluates it until the layout
        // settles, and a failure reports the fault names.
        QTRY_COMPARE(faults(), QString());
        // At every one of these sizes the message must still be cut, which is what makes the
        // scroll bar necessary.
        QVERIFY2(!testkit::showsWholeText(message), at);
        if (size == QSize(1000, 500))
            QVERIFY(testkit::saveScreen(m_main, QStringLiteral("confirmbox_scrolling_%1").arg(forced ? "forced" : "optional")));
        // The last line can be brought into view.
        bar->setValue(bar->maximum());
        const QRect shown(message->mapTo(area->viewport(), QPoint(0, 0)), message->size());
        // With the bar at its maximum, the label's bottom in viewport coordinates must not pass
        // the viewport's height, so the last line shows.
        QVERIFY2(shown.bottom() < area->viewport()->height() + 1, at);
        // The label is also not squeezed below the height its wrapped text needs, so scrolling
        // reaches real lines rather than a clipped label.
        QVERIFY2(shown.height() >= message->heightForWidth(message->width()), at);
        // Reset so the next size starts scrolled to the top.
        bar->setValue(0);
    }

    // 1400 pixels of height give room for all 60 lines, so the message shows whole and the bar
    // hides.
    m_main->resize(1000, 1400);
    QTRY_VERIFY(testkit::showsWholeText(message));
    QVERIFY(!bar->isVisible());
    QVERIFY(testkit::inReach(ok));

    // Back at 500 high, OK must come back into reach. A click sent through the window must then
    // give exactly one sigAccept.
    m_main->resize(1000, 500);
    QTRY_VERIFY(testkit::inReach(ok));
    testkit::clickThroughWindow(ok);
    QCOMPARE(accepted.count(), 1);
}

void TstConfirmBox::messagesAreShownAsPlainText()
{
    // Markup goes into both title and message; both labels must be plain text, and confirmText
    // must return the raw string unchanged.
    ZELConfirmWid *box = ZELConfirmWid::showConfirm(QStringLiteral("<b>名称</b>"), QStringLiteral("<img src=x>云机"),
                                                    ZELConfirmWid::Ok, nullptr, {});
    for (const char *name : {"label_title", "label_content"})
        QCOMPARE(box->findChild<QLabel *>(QString::fromLatin1(name))->textFormat(), Qt::PlainText);
    QCOMPARE(testkit::confirmText(box), QStringLiteral("<img src=x>云机"));
}

void TstConfirmBox::buttonsTakeTheSharedLooks()
{
    // The box is built directly, without showConfirm, since only its style sheet is read.
    ZELConfirmWid box;
    const QString sheet = box.styleSheet();
    QVERIFY(sheet.contains(QStringLiteral(
        "QPushButton#pushButton_cancel{padding-left:10px;padding-right:10px;font-size:14px;background-color:white;"
        "border:1px solid #d9d9d9;border-radius:4px;color:#1D1D1D;}")));
    QVERIFY(sheet.contains(QStringLiteral(
        "QPushButton#pushButton_cancel:hover{font-size:14px;background-color:#FFFFFF;border:1px solid #3A7BFD;"
        "border-radius:4px;color:#3A7BFD;}")));
    QVERIFY(sheet.contains(QStringLiteral(
        "QPushButton#pushButton_cancel:disabled{font-size:14px;background-color:#F5F5F5;border:1px solid #d9d9d9;"
        "border-radius:4px;color:#d9d9d9;}")));
    // endsWith, not contains: the OK button's two rules must be the last text in the sheet.
    QVERIFY(sheet.endsWith(QStringLiteral(
        "QPushButton#pushButton_ok{font-size:14px;background-color:#3A7BFD;border:none;border-radius:4px;"
        "color:#FFFFFF;padding-left:10px;padding-right:10px;}"
        "QPushButton#pushButton_ok:hover{font-size:14px;background-color:#4096ff;border:none;border-radius:4px;"
        "color:#FFFFFF;}")));
}

// QTEST_MAIN makes the application object and runs the private slots, calling init and cleanup
// around each test function and data row.
QTEST_MAIN(TstConfirmBox)
#include "tst_confirmbox.moc"
