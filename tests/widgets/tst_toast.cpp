// The toast: its icon by kind, its size and place over a widget, and when it
// goes.
#include "screens.h"
#include "widgetfinders.h"
#include "zeldpitool.h"
#include "zeltoastwid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QtTest>

class TstToast : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void iconByKind_data();
    void iconByKind();
    void sizeFollowsTheText();
    void centredOverItsParent();
    void withoutParentCentredOnTheScreen();
    void closesAfterItsTime_data();
    void closesAfterItsTime();
    void staysForItsSecondsInRealTime();
    void outlivesItsParent();
    void textIsShownAsPlainText();
};

void TstToast::cleanup()
{
    testkit::discardPopups();
}

void TstToast::iconByKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("icon");
    QTest::newRow("success") << 0 << "source/skin/toast/succ.png";
    QTest::newRow("warning") << 1 << "source/skin/toast/warning.png";
    QTest::newRow("error") << 2 << "source/skin/toast/error.png";
    QTest::newRow("3 as warning") << 3 << "source/skin/toast/warning.png";
    QTest::newRow("-1 as warning") << -1 << "source/skin/toast/warning.png";
}

void TstToast::iconByKind()
{
    QFETCH(int, type);
    QFETCH(QString, icon);

    QWidget parent;
    parent.resize(400, 200);
    parent.show();
    ZELToastWid::showToast(&parent, type, QStringLiteral("刷新成功"), 3);
    const QList<ZELToastWid *> toasts = testkit::findToasts();
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(ZELToastWid::iconPath(type), icon);
    QVERIFY(toasts.first()->findChild<QWidget *>(QStringLiteral("widget_bg"))->styleSheet().contains(
        QStringLiteral("QLabel#label_icon{border-image:url(%1);}").arg(icon)));
    QVERIFY2(QFile::exists(icon), qPrintable(icon));
    if (type >= 0 && type <= 2)
        QVERIFY(testkit::saveScreen(toasts.first(), QStringLiteral("toast_%1").arg(type)));
}

void TstToast::sizeFollowsTheText()
{
    const QString text = QStringLiteral("网络异常，请检查网络后重试");
    ZELToastWid toast(2, text);
    QFont font = QApplication::font();
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    QCOMPARE(toast.width(), 16 + metrics.horizontalAdvance(text) + 24 + 6 + 10);
    QCOMPARE(toast.height(), qMax(16, metrics.height()) + 24 + 10);
    // The text has the room it was measured for.
    toast.show();
    auto *label = toast.findChild<QLabel *>(QStringLiteral("label_tips"));
    QTRY_VERIFY(label->width() >= metrics.horizontalAdvance(text));
}

void TstToast::centredOverItsParent()
{
    QWidget parent;
    parent.setGeometry(500, 300, 100, 80);
    parent.show();
    ZELToastWid::showToast(&parent, 0, QStringLiteral("操作成功，已经提交"), 3);
    ZELToastWid *toast = testkit::findToasts().value(0);
    QVERIFY(toast);
    QVERIFY(toast->width() > parent.width());
    const QPoint origin = parent.mapToGlobal(QPoint(0, 0));
    // Truncated toward zero: a wider toast starts left of its parent.
    QCOMPARE(toast->x(), origin.x() + (100 - toast->width()) / 2);
    QCOMPARE(toast->y(), origin.y() + (80 - toast->height()) / 2);
    QVERIFY(toast->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(toast->isWindow());
}

void TstToast::withoutParentCentredOnTheScreen()
{
    ZELToastWid::showToast(nullptr, 1, QStringLiteral("请先选择云手机"), 3);
    ZELToastWid *toast = testkit::findToasts().value(0);
    QVERIFY(toast);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(toast->pos(), QPoint(screen.x() + (screen.width() - toast->width()) / 2,
                                  screen.y() + (screen.height() - toast->height()) / 2));
}

void TstToast::closesAfterItsTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("0 s") << 0;
    QTest::newRow("negative as 0 s") << -3;
}

void TstToast::closesAfterItsTime()
{
    QFETCH(int, seconds);
    QWidget parent;
    parent.show();
    ZELToastWid::showToast(&parent, 0, QStringLiteral("复制成功"), seconds);
    QPointer<ZELToastWid> toast = testkit::findToasts().value(0);
    QVERIFY(toast && toast->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(toast.isNull() || !toast->isVisible());
    QTRY_VERIFY(toast.isNull());
}

void TstToast::staysForItsSecondsInRealTime()
{
    QWidget parent;
    parent.show();
    QElapsedTimer clock;
    clock.start();
    ZELToastWid::showToast(&parent, 0, QStringLiteral("刷新成功"), 1);
    QPointer<ZELToastWid> toast = testkit::findToasts().value(0);
    QTest::qWait(600);
    QVERIFY(!toast.isNull() && toast->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(toast.isNull(), 3000);
    QVERIFY(clock.elapsed() >= 1000);
}

void TstToast::outlivesItsParent()
{
    auto *player = new QWidget;
    player->show();
    ZELToastWid::showToast(player, 2, QStringLiteral("连接失败"), 3);
    delete player;
    QCOMPARE(testkit::toastTexts(), QStringList{QStringLiteral("连接失败")});
}

void TstToast::textIsShownAsPlainText()
{
    QWidget parent;
    parent.show();
    ZELToastWid::showToast(&parent, 2, QStringLiteral("<a href=x>手机</a>"), 3);
    ZELToastWid *toast = testkit::findToasts().value(0);
    auto *label = toast->findChild<QLabel *>(QStringLiteral("label_tips"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), QStringLiteral("<a href=x>手机</a>"));
}

QTEST_MAIN(TstToast)
#include "tst_toast.moc"
