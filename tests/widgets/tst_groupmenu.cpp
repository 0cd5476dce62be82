// The group menu: its height by the number of entries, its width, and which
// entries can be chosen, and by which press and release.
#include "cgroupmenuwid.h"
#include "screens.h"
#include "zeldpitool.h"

#include <QLabel>
#include <QScrollArea>
#include <QtTest>

namespace {

enum class Release { OnPressedEntry, OnNeighbour, OffTheMenu, OnHiddenPartOfEntry, WithoutPress };

QList<QLabel *> entries(CGroupMenuWid *menu)
{
    return menu->findChild<QWidget *>(QStringLiteral("pwidgetContent"))->findChildren<QLabel *>();
}

} // namespace

Q_DECLARE_METATYPE(Release)

class TstGroupMenu : public QObject
{
    Q_OBJECT

private slots:
    void listHeightByEntries_data();
    void listHeightByEntries();
    void widthLeavesRoomForThePanel();
    void choosingAnEntrySendsItsKeyAndCloses();
    void anEntryWithoutKeyCannotBeChosen();
    void onlyAReleaseOnThePressedEntryChooses_data();
    void onlyAReleaseOnThePressedEntryChooses();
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

void TstGroupMenu::onlyAReleaseOnThePressedEntryChooses_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<Release>("release");
    QTest::addColumn<int>("buttonValue"); // a Qt::MouseButton
    QTest::addColumn<bool>("chosen");

    QTest::newRow("pressed and let go on it") << 3 << 1 << Release::OnPressedEntry << int(Qt::LeftButton) << true;
    QTest::newRow("any button") << 3 << 1 << Release::OnPressedEntry << int(Qt::MiddleButton) << true;
    QTest::newRow("slid off the menu") << 3 << 1 << Release::OffTheMenu << int(Qt::LeftButton) << false;
    QTest::newRow("slid to a neighbour") << 3 << 1 << Release::OnNeighbour << int(Qt::LeftButton) << false;
    QTest::newRow("let go without a press on it") << 3 << 1 << Release::WithoutPress << int(Qt::LeftButton) << false;
    // The thirteenth entry shows its top 16 pixels only.
    QTest::newRow("half-shown entry, its shown part") << 14 << 12 << Release::OnPressedEntry << int(Qt::LeftButton) << true;
    QTest::newRow("half-shown entry, its hidden part") << 14 << 12 << Release::OnHiddenPartOfEntry << int(Qt::LeftButton)
                                                       << false;
}

// Mouse events go to the menu's window, as the desktop sends them: the press
// keeps the mouse for the entry it went down on.
void TstGroupMenu::onlyAReleaseOnThePressedEntryChooses()
{
    QFETCH(int, count);
    QFETCH(int, pressed);
    QFETCH(Release, release);
    QFETCH(int, buttonValue);
    const auto button = Qt::MouseButton(buttonValue);
    QFETCH(bool, chosen);

    QWidget page;
    page.resize(400, 600);
    page.show();
    QPointer<CGroupMenuWid> menu = new CGroupMenuWid(&page);
    for (int i = 0; i < count; ++i)
        menu->addItem(QStringLiteral("分组%1").arg(i + 1), QString::number(100 + i));
    menu->setWidth(120);
    menu->move(page.mapToGlobal(QPoint(40, 60)));
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QWindow *window = menu->windowHandle();
    const QList<QLabel *> list = entries(menu);
    QLabel *entry = list.at(pressed);
    const auto inMenu = [&menu](QLabel *label, QPoint at) { return label->mapTo(menu.data(), at); };
    const int shownHeight = entry->visibleRegion().boundingRect().height();
    QVERIFY(shownHeight > 0);
    const QPoint pressAt = inMenu(entry, QPoint(20, shownHeight / 2));

    QPoint releaseAt = pressAt;
    switch (release) {
    case Release::OnPressedEntry:
    case Release::WithoutPress:
        break;
    case Release::OnNeighbour:
        releaseAt = inMenu(list.at(pressed + 1), QPoint(20, 16));
        break;
    case Release::OffTheMenu:
        releaseAt = QPoint(menu->width() + 30, pressAt.y());
        break;
    case Release::OnHiddenPartOfEntry:
        QVERIFY(shownHeight < entry->height());
        releaseAt = inMenu(entry, QPoint(20, entry->height() - 4));
        QVERIFY(releaseAt.y() >= menu->height());
        break;
    }

    QSignalSpy chose(menu.data(), &CGroupMenuWid::sigSel);
    if (release != Release::WithoutPress)
        QTest::mousePress(window, button, {}, pressAt);
    QTest::mouseRelease(window, button, {}, releaseAt);
    if (chosen) {
        QCOMPARE(chose.count(), 1);
        QCOMPARE(chose.at(0).at(1).toString(), QString::number(100 + pressed));
        QTRY_VERIFY(menu.isNull());
        return;
    }
    QCOMPARE(chose.count(), 0);
    QVERIFY(menu && menu->isVisible());
    if (count > 13)
        QVERIFY(testkit::saveScreen(menu, QStringLiteral("groupmenu_scrolled")));

    // Backing out of one press leaves the menu as it was: a click chooses.
    QTest::mouseClick(window, Qt::LeftButton, {}, inMenu(list.at(0), QPoint(20, 16)));
    QCOMPARE(chose.count(), 1);
    QCOMPARE(chose.at(0).at(1).toString(), QStringLiteral("100"));
    QTRY_VERIFY(menu.isNull());
}

QTEST_MAIN(TstGroupMenu)
#include "tst_groupmenu.moc"
