// The group menu: its height by the number of entries, its width, and which
// entries can be chosen.
#include "cgroupmenuwid.h"
#include "screens.h"
#include "zeldpitool.h"

#include <QLabel>
#include <QScrollArea>
#include <QtTest>

namespace {

QList<QLabel *> entries(CGroupMenuWid *menu)
{
    return menu->findChild<QWidget *>(QStringLiteral("pwidgetContent"))->findChildren<QLabel *>();
}

} // namespace

class TstGroupMenu : public QObject
{
    Q_OBJECT

private slots:
    void listHeightByEntries_data();
    void listHeightByEntries();
    void widthLeavesRoomForThePanel();
    void choosingAnEntrySendsItsKeyAndCloses();
    void anEntryWithoutKeyCannotBeChosen();
};

void TstGroupMenu::listHeightByEntries_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::newRow("1") << 1 << 32;
    QTest::newRow("5") << 5 << 160;
    QTest::newRow("12") << 12 << 384;
    QTest::newRow("13") << 13 << 400;
    QTest::newRow("30") << 30 << 400;
}

void TstGroupMenu::listHeightByEntries()
{
    QFETCH(int, count);
    QFETCH(int, height);

    auto *menu = new CGroupMenuWid;
    for (int i = 0; i < count; ++i)
        menu->addItem(QStringLiteral("分组%1").arg(i + 1), QString::number(100 + i));
    auto *area = menu->findChild<QScrollArea *>();
    QCOMPARE(area->height(), height);
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    delete menu;
}

void TstGroupMenu::widthLeavesRoomForThePanel()
{
    CGroupMenuWid menu;
    menu.setWidth(100);
    QCOMPARE(menu.width(), 120);
}

void TstGroupMenu::choosingAnEntrySendsItsKeyAndCloses()
{
    QWidget page;
    page.resize(400, 500);
    page.show();
    QPointer<CGroupMenuWid> menu = new CGroupMenuWid(&page);
    menu->addItem(QStringLiteral("默认分组"), QStringLiteral("1"));
    menu->addItem(QStringLiteral("<b>测试组</b>"), QStringLiteral("1024"));
    menu->addItem(QStringLiteral("游戏"), QStringLiteral("2048"));
    menu->setWidth(120);
    menu->move(page.mapToGlobal(QPoint(20, 40)));
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(testkit::saveScreen(menu, QStringLiteral("groupmenu")));

    QSignalSpy chosen(menu.data(), &CGroupMenuWid::sigSel);
    QLabel *entry = entries(menu).at(1);
    QCOMPARE(entry->textFormat(), Qt::PlainText);
    QTest::mouseClick(entry, Qt::RightButton);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("<b>测试组</b>"));
    QCOMPARE(chosen.at(0).at(1).toString(), QStringLiteral("1024"));
    QTRY_VERIFY(menu.isNull());
}

void TstGroupMenu::anEntryWithoutKeyCannotBeChosen()
{
    QPointer<CGroupMenuWid> menu = new CGroupMenuWid;
    menu->addItem(QStringLiteral("没有键"), QString());
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QSignalSpy chosen(menu.data(), &CGroupMenuWid::sigSel);
    QTest::mouseClick(entries(menu).at(0), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(chosen.count(), 0);
    QVERIFY(!menu.isNull() && menu->isVisible());
    delete menu;
}

QTEST_MAIN(TstGroupMenu)
#include "tst_groupmenu.moc"
