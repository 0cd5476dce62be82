// The sync page over recording control objects (the tests play the streams):
// the main tile's input reaches every operated phone, a follower's label and
// tile menu reach that follower alone, follower tiles follow their streams'
// states and retry on a click, the grid's geometry, turning to landscape,
// making a follower the main phone, and leaving sync mode.
#include "failedinit.h"
#include "modelfixture.h"
#include "playertestkit.h"
#include "screens.h"
#include "skinresources.h"
#include "synctestkit.h"
#include "tempappfolder.h"
#include "testbounds.h"
#include "testcontrol.h"
#include "zelconfig.h"
#include "zeldevicemodel.h"
#include "zelelidedtext.h"
#include "zelgroupdevicemodel.h"
#include "zelimagelabel.h"
#include "zellogicthreadpool.h"
#include "zelphonecontrolbase.h"
#include "zelphonesyncwid.h"
#include "zelsyncphoneitem.h"
#include "zelsyncphonewid.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QSignalSpy>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>

using modeltest::TestControl;
using synctest::marked;

namespace {

const QSize kSyncFrame(150, 267);

void drain(QObject *control)
{
    QMetaObject::invokeMethod(control, [] {}, Qt::BlockingQueuedConnection);
}

// The record of the phone cid under another name.
LogicStruct::device_node renamed(const QString &cid, const QString &title)
{
    LogicStruct::device_node node = ZELGroupDeviceModel::instance()->getDeviceInfoById(cid);
    node.title = title;
    return node;
}

// The span of the columns (x) or rows (y) of a picture that hold ink: pixels
// whose grey differs clearly from the picture's top-left pixel, its background.
QPair<int, int> inkSpan(const QImage &image, Qt::Orientation along)
{
    const int background = qGray(image.pixel(0, 0));
    int first = -1, last = -1;
    const int lines = along == Qt::Horizontal ? image.width() : image.height();
    const int across = along == Qt::Horizontal ? image.height() : image.width();
    for (int i = 0; i < lines; ++i)
        for (int j = 0; j < across; ++j) {
            const QRgb p = along == Qt::Horizontal ? image.pixel(i, j) : image.pixel(j, i);
            if (qAbs(qGray(p) - background) > 80) {
                if (first < 0)
                    first = i;
                last = i;
                break;
            }
        }
    return {first, last};
}

} // namespace

class TstSyncPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void gridGeometry_data();
    void gridGeometry();
    void connectStatusMapping_data();
    void connectStatusMapping();

    void mainTileInputReachesEveryPhone_data();
    void mainTileInputReachesEveryPhone();
    void mainTileKeysAreReleasedWhenTheKeyboardGoes();
    void followerLabelTouchesThatPhoneAlone();
    void tileMenuReachesOnePhone_data();
    void tileMenuReachesOnePhone();
    void tileMenuLiesOnTheScreen_data();
    void tileMenuLiesOnTheScreen();
    void followerTilesFollowTheirStreams();
    void clickOnAFailedTileRetriesIt();
    void followerNamesAreLightGreyOnAnUnveiledStrip();

    void mainTileShowsARunningStreamAtOnce();
    void mainTileOverlayNeedsFrameAndConnection();
    void mainTileFailureAndRetry();
    void mainTileShowsAFailureThatCameBeforeIt();
    void mainTileSwitchDropsThePreviousPhone();
    void mainTileSwitchKeepsTheKeyboardOnTheVideo();
    void tileWithoutAPhoneSaysConnecting();
    void mainTileNoticeIconOnlyShows_data();
    void mainTileNoticeIconOnlyShows();
    void mainTileNameIsPlainText();
    void mainTileNameSitsLeftInTheMiddleOfItsRow();
    void longMainNameIsShortenedNotWidened();
    void pasteFromTheMainTile();

    void turningTheOrientation();
    void landscapePicturesAreTurnedWhenStored();
    void followerBecomesMainPhone();
    void followerWhoseStreamEndedBecomesMainPhone_data();
    void followerWhoseStreamEndedBecomesMainPhone();
    void formerMainMadeMainAgainAtOnce_data();
    void formerMainMadeMainAgainAtOnce();
    void exitStopsSyncBeforeReporting();
    void closingDoesNotWaitForTheSleep();
    void passesDoNotPileUpBehindABusyGuiThread();
    void turningDuringAPassGivesItOneTileSize();
    void screens();

private:
    TestControl *control(const QString &cid) const { return m_factory->control(cid); }
    // n phones operated and sync started; the first is the main phone.
    QStringList startWith(int n);
    ZELPhoneSyncWid *open(const QSize &size = QSize(1280, 800));
    void connectPhone(const QString &cid, const QColor &colour = Qt::darkGreen);
    void clearCalls();
    const SyncTileInfo *tile(const QString &cid) const;
    QStringList receivers(const QString &prefix) const;
    // Opens the follower's tile menu with a click on its icon, as the user does.
    QMenu *openTileMenu(const QString &cid);
    void chooseFromTileMenu(const QString &cid, int action);

    testkit::TempAppFolder m_folder;
    std::unique_ptr<modeltest::TestControlFactory> m_factory;
    QStringList m_phones;
    ZELPhoneSyncWid *m_page = nullptr;
};

void TstSyncPage::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(testkit::linkResourcesInto(m_folder.workingDir()));
    LogicStruct::registerMetaTypes();
    ZELLogicThreadPool::instance()->init();
    ZELConfig::instance()->initConfig();
    ZELConfig::instance()->initUserConfig(QStringLiteral("tester"));
    testkit::useProgramStyle();
}

void TstSyncPage::init()
{
    // Qt runs no cleanup() after a failed init(): a factory still here is the
    // one of a row whose init() failed, and that row is ended first.
    if (m_factory)
        cleanup();
    m_factory.reset(new modeltest::TestControlFactory);
    QVERIFY2(!testkit::firstInitFails(), "ZEL_FAIL_FIRST_INIT");
}

void TstSyncPage::cleanup()
{
    delete m_page;
    m_page = nullptr;
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->stopSync();
    model->destory();
    model->cancelSelect();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    m_factory.reset();
    QGuiApplication::clipboard()->clear();
}

QStringList TstSyncPage::startWith(int n)
{
    m_phones = synctest::phoneIds(n);
    ZELConfig::instance()->setMainSyncPhoneId(QString());
    synctest::operatePhones(m_phones);
    synctest::startSyncAsController();
    for (const QString &cid : qAsConst(m_phones))
        drain(control(cid));
    clearCalls();
    return m_phones;
}

ZELPhoneSyncWid *TstSyncPage::open(const QSize &size)
{
    m_page = synctest::openPage(size);
    return m_page;
}

void TstSyncPage::connectPhone(const QString &cid, const QColor &colour)
{
    control(cid)->connectWithFrame();
    control(cid)->showFrame(marked(kSyncFrame, colour));
}

void TstSyncPage::clearCalls()
{
    for (const QString &cid : qAsConst(m_phones))
        if (TestControl *c = control(cid))
            c->clearCalls();
}

const SyncTileInfo *TstSyncPage::tile(const QString &cid) const
{
    for (const SyncTileInfo &t : m_page->followerGrid()->tiles())
        if (t.cid == cid)
            return &t;
    return nullptr;
}

QStringList TstSyncPage::receivers(const QString &prefix) const
{
    QStringList out;
    for (const QString &cid : m_phones)
        if (control(cid) && control(cid)->count(prefix) > 0)
            out << cid;
    return out;
}

QMenu *TstSyncPage::openTileMenu(const QString &cid)
{
    ZELSyncPhoneWid *grid = m_page->followerGrid();
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, tile(cid)->menuRect.center());
    return grid->tileMenu()->isVisible() ? grid->tileMenu() : nullptr;
}

void TstSyncPage::chooseFromTileMenu(const QString &cid, int action)
{
    QMenu *menu = openTileMenu(cid);
    QVERIFY2(menu, qPrintable(cid));
    for (QAction *a : menu->actions())
        if (a->property("action").toInt() == action)
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
    QVERIFY(!menu->isVisible());
}

void TstSyncPage::gridGeometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("followers");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("minimumHeight");
    QTest::newRow("narrower than one cell: still one column") << 150 << false << 1 << 1 << 338;
    QTest::newRow("190: one column") << 190 << false << 2 << 1 << 20 + 298 + 20 + 298 + 20;
    QTest::newRow("191: one column") << 191 << false << 2 << 1 << 656;
    QTest::newRow("741 portrait: four columns") << 741 << false << 5 << 4 << 20 + 2 * 298 + 20 + 20;
    QTest::newRow("741 landscape: two columns") << 741 << true << 5 << 2 << 20 + 3 * 181 + 2 * 20 + 20;
    QTest::newRow("no follower") << 741 << false << 0 << 4 << 20;
}

void TstSyncPage::gridGeometry()
{
    QFETCH(int, width);
    QFETCH(bool, landscape);
    QFETCH(int, followers);
    QFETCH(int, columns);
    QFETCH(int, minimumHeight);
    startWith(followers + 1);
    ZELSyncPhoneWid grid;
    grid.setHortial(landscape);
    grid.resize(width, 100);
    grid.show();
    QCOMPARE(grid.tiles().size(), followers);
    QCOMPARE(grid.minimumHeight(), minimumHeight);
    if (followers == 0)
        return;

    const QSize tileSize = landscape ? QSize(268, 151) : QSize(151, 268);
    const SyncTileInfo &first = grid.tiles().first();
    QCOMPARE(first.imageRect, QRect(QPoint(20, 20), tileSize));
    QCOMPARE(first.cellRect, QRect(20, 20, tileSize.width(), tileSize.height() + 30));
    // The strip starts on the picture's last row.
    QCOMPARE(first.stripRect, QRect(20, 20 + tileSize.height() - 1, tileSize.width(), 30));
    QCOMPARE(first.nameRect, QRect(20, first.stripRect.top(), tileSize.width() - 22, 30));
    QCOMPARE(first.menuRect, QRect(first.nameRect.right() + 6, first.stripRect.top() + 7, 16, 16));
    QCOMPARE(first.label->geometry(), first.imageRect);
    for (int i = 0; i < followers; ++i) {
        const QRect cell = grid.tiles().at(i).cellRect;
        QCOMPARE(cell.x(), 20 + (i % columns) * (tileSize.width() + 20));
        QCOMPARE(cell.y(), 20 + (i / columns) * (tileSize.height() + 30 + 20));
    }
}

void TstSyncPage::connectStatusMapping_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("status");
    QTest::newRow("no control object") << -1 << "" << int(ZELSyncPhoneWid::TileNoControl);
    QTest::newRow("connecting") << 0 << "100108002" << int(ZELSyncPhoneWid::TileConnecting);
    QTest::newRow("connected") << 1 << "" << int(ZELSyncPhoneWid::TileConnected);
    QTest::newRow("listed network code") << 2 << "100108002" << int(ZELSyncPhoneWid::TileFailed);
    QTest::newRow("network group 100099") << 2 << "100099001" << int(ZELSyncPhoneWid::TileFailed);
    QTest::newRow("network group 100666") << 2 << "100666020" << int(ZELSyncPhoneWid::TileFailed);
    QTest::newRow("other code") << 2 << "100000001" << int(ZELSyncPhoneWid::TileUnavailable);
    QTest::newRow("unlisted member") << 2 << "100221004" << int(ZELSyncPhoneWid::TileUnavailable);
    QTest::newRow("no code") << 2 << "" << int(ZELSyncPhoneWid::TileUnavailable);
}

void TstSyncPage::connectStatusMapping()
{
    QFETCH(int, state);
    QFETCH(QString, code);
    QFETCH(int, status);
    QCOMPARE(ZELSyncPhoneWid::mapConnectStatus(state, code), status);
}

void TstSyncPage::mainTileInputReachesEveryPhone_data()
{
    QTest::addColumn<int>("phones");
    QTest::newRow("2 phones") << 2;
    QTest::newRow("10 phones") << 10;
    QTest::newRow("300 phones") << 300;
}

void TstSyncPage::mainTileInputReachesEveryPhone()
{
    QFETCH(int, phones);
    startWith(phones);
    open();
    QCOMPARE(m_page->followerGrid()->tiles().size(), phones - 1);
    ZELImageLabel *label = m_page->mainTile()->videoLabel();
    QCOMPARE(m_page->mainTile()->getCid(), m_phones.first());
    QGuiApplication::clipboard()->setText(QStringLiteral("剪贴板"));

    struct Step
    {
        const char *name;
        std::function<void()> act;
        QString call;
    };
    const QPoint centre = label->imageRect().center();
    const QList<Step> steps{
        {"touch", [&] { playertest::click(label, centre); }, "mouse 2"},
        {"key", [&] { QTest::keyClick(label, Qt::Key_A); }, "key 2 65"},
        {"text", [&] { playertest::commitText(label, QStringLiteral("你好")); }, "text 你好"},
        {"paste", [&] { QTest::keyClick(label, Qt::Key_V, Qt::ControlModifier); }, "paste 剪贴板"},
        {"back", [&] { m_page->findChild<QToolButton *>("toolButton_back")->click(); }, "key 3 4082"},
        {"home", [&] { m_page->findChild<QToolButton *>("toolButton_home")->click(); }, "key 3 4081"},
        {"menu", [&] { m_page->findChild<QToolButton *>("toolButton_menu")->click(); }, "key 3 4083"},
    };
    label->setFocus();
    for (const Step &step : steps) {
        clearCalls();
        step.act();
        QCOMPARE(receivers(step.call), m_phones);
    }
}

void TstSyncPage::mainTileKeysAreReleasedWhenTheKeyboardGoes()
{
    startWith(3);
    open();
    ZELSyncPhoneWid *grid = m_page->followerGrid();
    const QString follower = m_phones.at(1);
    connectPhone(follower);
    QVERIFY(synctest::waitForPasses(m_page));
    ZELImageLabel *label = m_page->mainTile()->videoLabel();
    label->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), label);
    clearCalls();

    // A held on the main tile while a follower's menu opens: the menu takes
    // the keyboard, and with it the release.
    QTest::keyPress(label, Qt::Key_A);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, tile(follower)->menuRect.center());
    QVERIFY(grid->tileMenu()->isVisible());
    QTest::keyRelease(grid->tileMenu(), Qt::Key_A);
    grid->tileMenu()->hide();
    for (const QString &cid : qAsConst(m_phones))
        QCOMPARE(control(cid)->calls(), (QStringList{"key 1 65", "key 2 65"}));

    // A release whose press went elsewhere is not the phones'.
    label->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), label);
    clearCalls();
    QTest::keyRelease(label, Qt::Key_Return);
    QVERIFY(receivers("key").isEmpty());
}

void TstSyncPage::followerLabelTouchesThatPhoneAlone()
{
    startWith(4);
    open();
    const QString follower = m_phones.at(2);
    ZELImageLabel *label = tile(follower)->label;
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    playertest::drag(label, QPoint(20, 40), QPoint(60, 120));
    QCOMPARE(receivers("mouse"), QStringList{follower});
    QCOMPARE(playertest::touchesIn(control(follower)->calls()).count("1@"), 1);
    QCOMPARE(control(follower)->count("mouse 2"), 1);
}

void TstSyncPage::tileMenuReachesOnePhone_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("call");
    QTest::newRow("返回") << int(ZELSyncPhoneWid::MenuBack) << "key 3 4082";
    QTest::newRow("主页") << int(ZELSyncPhoneWid::MenuHome) << "key 3 4081";
    QTest::newRow("菜单") << int(ZELSyncPhoneWid::MenuMenu) << "key 3 4083";
}

void TstSyncPage::tileMenuReachesOnePhone()
{
    QFETCH(int, action);
    QFETCH(QString, call);
    startWith(4);
    open();
    ZELSyncPhoneWid *grid = m_page->followerGrid();
    const QString follower = m_phones.at(1);
    const QString failing = m_phones.at(2);
    connectPhone(follower);
    control(failing)->fail("100108002");
    QVERIFY(synctest::waitForPasses(m_page));

    // The icon of a tile that is not connected opens nothing.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, tile(failing)->menuRect.center());
    QVERIFY(!grid->tileMenu()->isVisible());

    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, tile(follower)->menuRect.center());
    QVERIFY(grid->tileMenu()->isVisible());
    QCOMPARE(grid->tileMenu()->property("cid").toString(), follower);
    QCOMPARE(grid->tileMenu()->actions().size(), 4);
    clearCalls();
    for (QAction *a : grid->tileMenu()->actions())
        if (a->property("action").toInt() == action)
            a->trigger();
    QCOMPARE(receivers("key"), QStringList{follower});
    QCOMPARE(control(follower)->calls(), QStringList{call});
}

void TstSyncPage::tileMenuLiesOnTheScreen_data()
{
    // Where the centre of the follower's menu icon lies, from the corners of
    // the screen's available area (the page's top left on the screen).
    QTest::addColumn<QPoint>("fromTopLeft");
    QTest::addColumn<QPoint>("fromBottomRight");
    QTest::addColumn<bool>("fits");
    QTest::newRow("fits under the icon") << QPoint(600, 320) << QPoint() << true;
    QTest::newRow("window low on the screen") << QPoint(600, -1) << QPoint(0, -10) << false;
    QTest::newRow("window at the right edge") << QPoint(-1, 320) << QPoint(-10, 0) << false;
    QTest::newRow("bottom right corner") << QPoint(-1, -1) << QPoint(-10, -10) << false;
}

void TstSyncPage::tileMenuLiesOnTheScreen()
{
    QFETCH(QPoint, fromTopLeft);
    QFETCH(QPoint, fromBottomRight);
    QFETCH(bool, fits);
    startWith(3);
    open(QSize(760, 420));
    const QString follower = m_phones.last(); // the row's last tile
    for (const QString &cid : qAsConst(m_phones))
        connectPhone(cid);
    QVERIFY(synctest::waitForPasses(m_page));
    ZELSyncPhoneWid *grid = m_page->followerGrid();
    const QRect available = m_page->screen()->availableGeometry();
    const QPoint icon(fromTopLeft.x() >= 0 ? available.left() + fromTopLeft.x()
                                           : available.right() + fromBottomRight.x(),
                      fromTopLeft.y() >= 0 ? available.top() + fromTopLeft.y()
                                           : available.bottom() + fromBottomRight.y());
    const auto iconOnScreen = [&] { return grid->mapToGlobal(tile(follower)->menuRect.center()); };
    m_page->setGeometry(QRect(m_page->geometry().topLeft() + icon - iconOnScreen(), m_page->size()));
    QTRY_COMPARE_WITH_TIMEOUT(iconOnScreen(), icon, testkit::kEventWaitMs);

    QMenu *menu = openTileMenu(follower);
    QVERIFY(menu);
    const QRect menuRect = tile(follower)->menuRect;
    const QPoint underIcon = grid->mapToGlobal(QPoint(menuRect.right(), menuRect.bottom() + 6));
    if (fits)
        QCOMPARE(menu->pos(), underIcon);
    QVERIFY2(available.contains(menu->geometry()),
             qPrintable(QStringLiteral("menu at %1,%2 %3x%4")
                            .arg(menu->x())
                            .arg(menu->y())
                            .arg(menu->width())
                            .arg(menu->height())));
    QCOMPARE(menu->actions().size(), 4);
    for (QAction *a : menu->actions()) {
        const QRect entry = menu->actionGeometry(a);
        QVERIFY2(available.contains(QRect(menu->mapToGlobal(entry.topLeft()), entry.size())),
                 qPrintable(a->text()));
    }

    // What the screen shows: the page and the menu over it.
    QImage screen(available.size(), QImage::Format_RGB32);
    screen.fill(QColor("#30343A"));
    {
        QPainter painter(&screen);
        painter.drawPixmap(m_page->geometry().topLeft() - available.topLeft(), m_page->grab());
        painter.drawPixmap(menu->pos() - available.topLeft(), menu->grab());
    }
    QVERIFY(screen.save(QDir(testkit::screensDir())
                            .filePath(QStringLiteral("sync_tile_menu_") +
                                      QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')) +
                                      QStringLiteral(".png"))));

    // Every entry is in reach: the lowest, 设为主机, and one above it.
    QAction *home = nullptr;
    for (QAction *a : menu->actions())
        if (a->property("action").toInt() == ZELSyncPhoneWid::MenuHome)
            home = a;
    QVERIFY(home);
    clearCalls();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(home).center());
    QCOMPARE(control(follower)->calls(), QStringList{QStringLiteral("key 3 4081")});
    QSignalSpy changes(grid, &ZELSyncPhoneWid::sigChangeToMain);
    chooseFromTileMenu(follower, ZELSyncPhoneWid::MenuSetMain);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(m_page->mainTile()->getCid(), follower);
}

void TstSyncPage::followerTilesFollowTheirStreams()
{
    m_factory->refuse(QStringLiteral("s0005"));
    startWith(5);
    // Until the first pass has been handled every tile is connecting.
    m_page = new ZELPhoneSyncWid(nullptr);
    for (const SyncTileInfo &t : m_page->followerGrid()->tiles())
        QCOMPARE(t.status, int(ZELSyncPhoneWid::TileConnecting));
    m_page->followerGrid()->setRefreshIntervalMs(20);
    m_page->resize(1280, 800);
    m_page->show();

    connectPhone(m_phones.at(1), Qt::darkGreen);
    control(m_phones.at(2))->fail("100099001");
    control(m_phones.at(3))->fail("100000001");
    QVERIFY(synctest::waitForPasses(m_page));
    QCOMPARE(tile(m_phones.at(1))->status, int(ZELSyncPhoneWid::TileConnected));
    QCOMPARE(tile(m_phones.at(2))->status, int(ZELSyncPhoneWid::TileFailed));
    QCOMPARE(tile(m_phones.at(3))->status, int(ZELSyncPhoneWid::TileUnavailable));
    QCOMPARE(tile(m_phones.at(4))->status, int(ZELSyncPhoneWid::TileNoControl));

    // A connected tile shows its picture; the others are veiled.
    const QImage shot = m_page->followerGrid()->grab().toImage();
    const QPoint inPicture = tile(m_phones.at(1))->imageRect.center();
    QCOMPARE(shot.pixelColor(inPicture), QColor(Qt::darkGreen));
    const QColor veiled = shot.pixelColor(tile(m_phones.at(3))->imageRect.topLeft() + QPoint(20, 20));
    QVERIFY2(veiled.lightness() < 80, qPrintable(veiled.name()));
    // Without a live frame a tile still has a picture: here the default phone image.
    QVERIFY(!tile(m_phones.at(3))->image.isNull());
}

// The name is a light grey on the white strip; the veil of a phone that is not
// streaming lies over its picture only, so the name stays legible.
void TstSyncPage::followerNamesAreLightGreyOnAnUnveiledStrip()
{
    startWith(3);
    open();
    connectPhone(m_phones.at(1));
    control(m_phones.at(2))->fail("100000001");
    QVERIFY(synctest::waitForPasses(m_page));
    QCOMPARE(tile(m_phones.at(2))->status, int(ZELSyncPhoneWid::TileUnavailable));

    const QImage shot = m_page->followerGrid()->grab().toImage();
    for (const QString &cid : {m_phones.at(1), m_phones.at(2)}) {
        const SyncTileInfo *t = tile(cid);
        QVERIFY(!t->title.isEmpty());
        int darkest = 255;
        // The strip's first row is the picture's last.
        for (int y = t->nameRect.top() + 1; y <= t->nameRect.bottom(); ++y)
            for (int x = t->nameRect.left(); x <= t->nameRect.right(); ++x)
                darkest = qMin(darkest, qGray(shot.pixel(x, y)));
        // Text edges blend into the white; its core is the name's grey.
        QVERIFY2(darkest >= 180 && darkest <= 200, qPrintable(QStringLiteral("%1: %2").arg(cid).arg(darkest)));
        // Below the name the strip is white, veiled tile or not.
        QCOMPARE(shot.pixelColor(t->stripRect.left() + 2, t->stripRect.bottom() - 1), QColor(Qt::white));
    }
    // The picture of the failed phone is veiled.
    QVERIFY(shot.pixelColor(tile(m_phones.at(2))->imageRect.center()).lightness() < 80);
}

void TstSyncPage::clickOnAFailedTileRetriesIt()
{
    startWith(3);
    open();
    ZELSyncPhoneWid *grid = m_page->followerGrid();
    const QString failed = m_phones.at(1);
    const QString other = m_phones.at(2);
    control(failed)->fail("100108002");
    QVERIFY(synctest::waitForPasses(m_page));
    clearCalls();

    // In the strip, beside the label.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, tile(failed)->nameRect.center());
    QCOMPARE(tile(failed)->status, int(ZELSyncPhoneWid::TileConnecting));
    QVERIFY(QTest::qWaitFor([&] { return control(failed)->count("sync") == 1; }, 10000));
    drain(control(other));
    QCOMPARE(control(other)->calls(), QStringList());

    // Over the picture: the label touches the phone, and the release retries.
    control(failed)->fail("100108002");
    QVERIFY(synctest::waitForPasses(m_page));
    clearCalls();
    playertest::click(tile(failed)->label, QPoint(50, 50));
    QCOMPARE(tile(failed)->status, int(ZELSyncPhoneWid::TileConnecting));
    QVERIFY(QTest::qWaitFor([&] { return control(failed)->count("sync") == 1; }, 10000));
    QCOMPARE(control(failed)->count("mouse"), 2);
}

void TstSyncPage::mainTileShowsARunningStreamAtOnce()
{
    startWith(3);
    // The main phone's play stream was running before the page (a player of
    // it was open): it announces nothing new.
    connectPhone(m_phones.first(), Qt::blue);
    QCoreApplication::processEvents();
    open();
    ZELSyncPhoneItem *main = m_page->mainTile();
    QCOMPARE(main->state(), int(ZELSyncPhoneItem::ItemPlaying));
    QVERIFY(main->findChild<QWidget *>("widget_progress")->isHidden());
    QCOMPARE(main->videoLabel()->image().pixelColor(100, 100), QColor(Qt::blue));
}

void TstSyncPage::mainTileOverlayNeedsFrameAndConnection()
{
    startWith(2);
    open();
    ZELSyncPhoneItem *main = m_page->mainTile();
    TestControl *c = control(m_phones.first());
    auto *progress = main->findChild<QLabel *>("label_progress");
    QCOMPARE(progress->text(), QStringLiteral("正在连接，请稍等..."));
    QVERIFY(main->findChild<QPushButton *>("pushButton_retry")->isHidden());

    emit c->sigConnected(); // the connection alone
    QCoreApplication::processEvents();
    QCOMPARE(main->state(), int(ZELSyncPhoneItem::ItemConnecting));
    emit c->updateImg(QImage(), 0, c->cid()); // then a frame
    QCoreApplication::processEvents();
    QCOMPARE(main->state(), int(ZELSyncPhoneItem::ItemPlaying));

    // Frames alone, on a new phone.
    main->setDevice(ZELGroupDeviceModel::instance()->getDeviceInfoById(m_phones.at(1)));
    emit control(m_phones.at(1))->updateImg(QImage(), 0, m_phones.at(1));
    emit control(m_phones.at(1))->updateImg(QImage(), 0, m_phones.at(1));
    QCoreApplication::processEvents();
    QCOMPARE(main->state(), int(ZELSyncPhoneItem::ItemConnecting));
    // Every notification shows a picture: no frame yet, so the default image.
    QVERIFY(!main->videoLabel()->image().isNull());
}

void TstSyncPage::mainTileFailureAndRetry()
{
    startWith(2);
    open();
    ZELSyncPhoneItem *main = m_page->mainTile();
    connectPhone(m_phones.first());
    QTRY_COMPARE(main->state(), int(ZELSyncPhoneItem::ItemPlaying));
    control(m_phones.first())->fail("100108002");
    QTRY_COMPARE(main->state(), int(ZELSyncPhoneItem::ItemFailed));
    auto *retry = main->findChild<QPushButton *>("pushButton_retry");
    QCOMPARE(main->findChild<QLabel *>("label_progress")->text(), QStringLiteral("连接失败"));
    QVERIFY(retry->isVisible());
    QCOMPARE(retry->text(), QStringLiteral("重试"));
    QVERIFY(testkit::saveScreen(main, QStringLiteral("sync_tile_failed")));
    // Readable: blue text on the notice bar, not a dark box.
    const QImage look = main->grab(QRect(retry->mapTo(main, QPoint(0, 0)), retry->size())).toImage();
    int dark = 0, blue = 0;
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x) {
            const QColor c = look.pixelColor(x, y);
            dark += c.lightness() < 60;
            blue += c.blue() > 180 && c.red() < 150;
        }
    QVERIFY2(dark < look.width() * look.height() / 10, qPrintable(QString::number(dark)));
    QVERIFY(blue > 0);

    clearCalls();
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(main->state(), int(ZELSyncPhoneItem::ItemConnecting));
    QVERIFY(retry->isHidden());
    QCOMPARE(control(m_phones.first())->calls(), QStringList{"play"});
}

void TstSyncPage::mainTileShowsAFailureThatCameBeforeIt()
{
    startWith(2);
    // The main phone's stream failed between the start of sync and the page:
    // the failure went out while nobody listened.
    control(m_phones.first())->fail("100108002");
    QCoreApplication::processEvents();
    open();
    ZELSyncPhoneItem *main = m_page->mainTile();
    QCOMPARE(main->state(), int(ZELSyncPhoneItem::ItemFailed));
    auto *retry = main->findChild<QPushButton *>("pushButton_retry");
    QVERIFY(retry->isVisibleTo(main));

    clearCalls();
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(main->state(), int(ZELSyncPhoneItem::ItemConnecting));
    QCOMPARE(control(m_phones.first())->calls(), QStringList{"play"});
}

void TstSyncPage::mainTileSwitchDropsThePreviousPhone()
{
    startWith(3);
    open();
    ZELSyncPhoneItem *main = m_page->mainTile();
    ZELImageLabel *oldLabel = main->videoLabel();
    oldLabel->setAttribute(Qt::WA_InputMethodEnabled, true);
    m_page->findChild<QToolButton *>("toolButton_hv")->click(); // landscape
    QCOMPARE(oldLabel->size(), QSize(400, 225));

    // The same phone again changes nothing.
    main->setDevice(ZELGroupDeviceModel::instance()->getDeviceInfoById(m_phones.first()));
    QCOMPARE(main->videoLabel(), oldLabel);

    // A failure of the former main phone queued before the switch.
    TestControl *former = control(m_phones.first());
    QMetaObject::invokeMethod(former, [former] { former->fail("100108002"); }, Qt::BlockingQueuedConnection);
    main->setDevice(ZELGroupDeviceModel::instance()->getDeviceInfoById(m_phones.at(1)));
    QCoreApplication::processEvents();
    QCOMPARE(main->state(), int(ZELSyncPhoneItem::ItemConnecting));

    ZELImageLabel *label = main->videoLabel();
    QVERIFY(label != oldLabel);
    QCOMPARE(label->size(), QSize(400, 225));
    QVERIFY(label->isHortial());
    QVERIFY(label->testAttribute(Qt::WA_InputMethodEnabled));
    QCOMPARE(label->cid(), m_phones.at(1));
    // The new label's touches go to the new main phone and every other one.
    clearCalls();
    playertest::click(label, label->imageRect().center());
    QCOMPARE(receivers("mouse"), m_phones);

    // The new phone's input-method notifications reach the new label.
    emit control(m_phones.at(1))->sigStopIM();
    QCoreApplication::processEvents();
    QVERIFY(!label->testAttribute(Qt::WA_InputMethodEnabled));
}

void TstSyncPage::mainTileSwitchKeepsTheKeyboardOnTheVideo()
{
    startWith(3);
    open();
    ZELSyncPhoneItem *main = m_page->mainTile();
    main->videoLabel()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), main->videoLabel());
    main->setDevice(ZELGroupDeviceModel::instance()->getDeviceInfoById(m_phones.at(1)));
    QTRY_COMPARE(QApplication::focusWidget(), main->videoLabel());
    clearCalls();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    QCOMPARE(control(m_phones.at(1))->calls(), (QStringList{"key 1 65", "key 2 65"}));
}

void TstSyncPage::tileWithoutAPhoneSaysConnecting()
{
    ZELSyncPhoneItem tile;
    QCOMPARE(tile.state(), int(ZELSyncPhoneItem::ItemConnecting));
    QCOMPARE(tile.findChild<QLabel *>("label_progress")->text(), QStringLiteral("正在连接，请稍等..."));
}

void TstSyncPage::mainTileNoticeIconOnlyShows_data()
{
    QTest::addColumn<bool>("failed");
    QTest::newRow("connecting: warning icon") << false;
    QTest::newRow("failed: error icon") << true;
}

void TstSyncPage::mainTileNoticeIconOnlyShows()
{
    QFETCH(bool, failed);
    startWith(2);
    open();
    ZELSyncPhoneItem *main = m_page->mainTile();
    if (failed)
        control(m_phones.first())->fail("100108002");
    QTRY_COMPARE(main->state(), int(failed ? ZELSyncPhoneItem::ItemFailed : ZELSyncPhoneItem::ItemConnecting));
    auto *icon = main->findChild<QPushButton *>("label_tipIcon");
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->isChecked(), failed);

    // A click on it changes nothing.
    const QPoint at = icon->mapTo(m_page, icon->rect().center());
    QTest::mouseClick(m_page->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(icon->isChecked(), failed);
    QTest::mouseDClick(m_page->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(icon->isChecked(), failed);

    // Nor can the keyboard reach it: Tab goes round the page without it.
    m_page->findChild<QPushButton *>("pushButton_exit")->setFocus();
    QWidgetList reached;
    for (int i = 0; i < 40; ++i) {
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    QVERIFY(reached.contains(main->videoLabel())); // the walk does pass through the tile
    QVERIFY(!reached.contains(icon));
    QCOMPARE(icon->isChecked(), failed);
    QCOMPARE(main->findChild<QLabel *>("label_progress")->text(),
             failed ? QStringLiteral("连接失败") : QStringLiteral("正在连接，请稍等..."));
}

void TstSyncPage::mainTileNameIsPlainText()
{
    startWith(2);
    const QString markup = QStringLiteral("<b>云机</b><img src=x>");
    ZELSyncPhoneItem item;
    item.setDevice(renamed(m_phones.first(), markup));
    auto *name = item.findChild<QLabel *>("label_name");
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QCOMPARE(name->text(), markup);
}

void TstSyncPage::mainTileNameSitsLeftInTheMiddleOfItsRow()
{
    startWith(2);
    open();
    connectPhone(m_phones.first(), QColor("#722ED1"));
    ZELSyncPhoneItem *main = m_page->mainTile();
    QTRY_COMPARE(main->state(), int(ZELSyncPhoneItem::ItemPlaying));
    auto *name = main->findChild<QLabel *>("label_name");
    QCOMPARE(name->text(), QStringLiteral("phone ") + m_phones.first());

    const QImage look = name->grab().toImage();
    const QPair<int, int> columns = inkSpan(look, Qt::Horizontal);
    const QPair<int, int> rows = inkSpan(look, Qt::Vertical);
    QVERIFY(columns.first >= 0 && rows.first >= 0);
    const int textWidth = name->fontMetrics().horizontalAdvance(name->text());
    QVERIFY2(columns.first <= 3, qPrintable(QString::number(columns.first)));
    QVERIFY2(columns.second <= textWidth + 3, qPrintable(QString::number(columns.second)));
    // Room above and below the ink alike, give or take the font's descent.
    const int above = rows.first;
    const int below = look.height() - 1 - rows.second;
    QVERIFY2(qAbs(above - below) <= name->fontMetrics().descent() + 1,
             qPrintable(QStringLiteral("%1 above, %2 below").arg(above).arg(below)));
    QCOMPARE(name->alignment(), Qt::AlignLeft | Qt::AlignVCenter); // also for a name drawn shortened
    QVERIFY(testkit::saveScreen(main, QStringLiteral("sync_tile_name_left")));
}

void TstSyncPage::longMainNameIsShortenedNotWidened()
{
    startWith(2);
    const QString title = QStringLiteral("华东一区办公室的云手机测试用机编号零零一号");
    ZELSyncPhoneItem item;
    item.setDevice(renamed(m_phones.first(), title));
    item.show();
    QVERIFY(QTest::qWaitForWindowExposed(&item));
    auto *name = item.findChild<ZELElidedLabel *>("label_name");
    QVERIFY(name);
    // The video decides the tile's width; the name is drawn shortened to it.
    QVERIFY(name->fontMetrics().horizontalAdvance(title) > item.videoLabel()->width());
    QVERIFY(item.sizeHint().width() < name->fontMetrics().horizontalAdvance(title));
    QVERIFY(item.minimumSizeHint().width() < name->fontMetrics().horizontalAdvance(title));
    QCOMPARE(name->text(), title);
    QVERIFY(name->shownText().endsWith(QChar(0x2026)));
    QCOMPARE(testkit::clippedTexts(&item), QStringList());
    QVERIFY(testkit::saveScreen(&item, QStringLiteral("sync_tile_long_name")));

    // A name that fits is drawn whole.
    item.setDevice(renamed(m_phones.at(1), QStringLiteral("云机-0002")));
    QCOMPARE(name->shownText(), QStringLiteral("云机-0002"));
}

void TstSyncPage::pasteFromTheMainTile()
{
    startWith(3);
    open();
    ZELImageLabel *label = m_page->mainTile()->videoLabel();
    label->setFocus();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(label, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(receivers("paste"), QStringList());
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(label, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(receivers("paste abc"), m_phones);
}

void TstSyncPage::turningTheOrientation()
{
    startWith(4);
    open();
    auto *hv = m_page->findChild<QToolButton *>("toolButton_hv");
    ZELSyncPhoneWid *grid = m_page->followerGrid();
    QVERIFY(!hv->isChecked());
    QCOMPARE(m_page->mainTile()->videoLabel()->size(), QSize(225, 400));
    QCOMPARE(grid->tiles().first().imageRect.size(), QSize(151, 268));

    hv->click();
    QCOMPARE(m_page->mainTile()->videoLabel()->size(), QSize(400, 225));
    QCOMPARE(grid->tiles().first().imageRect.size(), QSize(268, 151));
    // The left column makes room for the turned video.
    QTRY_VERIFY(m_page->mainTile()->videoLabel()->geometry().right() < m_page->mainTile()->width());
    QVERIFY(grid->tiles().first().label->isHortial());
    // Running streams keep their orientation: only the pictures turn.
    for (const QString &cid : qAsConst(m_phones))
        QVERIFY(!control(cid)->isHortial());

    hv->click();
    QCOMPARE(m_page->mainTile()->videoLabel()->size(), QSize(225, 400));
    QCOMPARE(grid->tiles().first().imageRect.size(), QSize(151, 268));
}

void TstSyncPage::landscapePicturesAreTurnedWhenStored()
{
    startWith(2);
    open();
    const QString follower = m_phones.at(1);
    connectPhone(follower, Qt::darkRed);
    QVERIFY(synctest::waitForPasses(m_page));
    // Portrait: stored as it came, scaled to the tile.
    QImage stored = tile(follower)->image;
    QCOMPARE(stored.size(), QSize(151, 268));
    QCOMPARE(stored.pixelColor(2, 2), QColor(Qt::white));

    m_page->findChild<QToolButton *>("toolButton_hv")->click();
    stored = tile(follower)->image;
    QCOMPARE(stored.size(), QSize(268, 151));
    // Turned by -90 degrees: the top-left mark is now at the bottom left.
    QCOMPARE(stored.pixelColor(2, stored.height() - 3), QColor(Qt::white));
    QCOMPARE(stored.pixelColor(2, 2), QColor(Qt::darkRed));

    // A new portrait frame is turned once, when it is stored.
    control(follower)->showFrame(marked(kSyncFrame, Qt::darkBlue));
    QVERIFY(synctest::waitForPasses(m_page));
    stored = tile(follower)->image;
    QCOMPARE(stored.size(), QSize(268, 151));
    QCOMPARE(stored.pixelColor(2, stored.height() - 3), QColor(Qt::white));
    QCOMPARE(stored.pixelColor(100, 50), QColor(Qt::darkBlue));

    // A touch on the turned picture lands where it is painted.
    ZELImageLabel *label = tile(follower)->label;
    clearCalls();
    playertest::click(label, label->imageRect().topLeft());
    QCOMPARE(playertest::touchesIn(control(follower)->calls()), QStringLiteral("1@1.00,0.00 2@1.00,0.00"));
}

void TstSyncPage::followerBecomesMainPhone()
{
    startWith(5);
    open();
    for (const QString &cid : qAsConst(m_phones))
        connectPhone(cid);
    QVERIFY(synctest::waitForPasses(m_page));
    ZELSyncPhoneWid *grid = m_page->followerGrid();
    const QString oldMain = m_phones.at(0);
    const QString newMain = m_phones.at(2);
    const int index = 1; // the tile of the new main phone
    QCOMPARE(grid->tiles().at(index).cid, newMain);
    m_page->findChild<QToolButton *>("toolButton_hv")->click();
    clearCalls();

    QSignalSpy changes(grid, &ZELSyncPhoneWid::sigChangeToMain);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, tile(newMain)->menuRect.center());
    for (QAction *a : grid->tileMenu()->actions())
        if (a->property("action").toInt() == ZELSyncPhoneWid::MenuSetMain)
            a->trigger();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toString(), newMain);

    // The former main phone takes the follower's place; the new one the tile.
    QCOMPARE(grid->tiles().at(index).cid, oldMain);
    QCOMPARE(grid->tiles().at(index).title, QStringLiteral("phone ") + oldMain);
    QVERIFY(grid->tiles().at(index).image.isNull());
    QCOMPARE(grid->tiles().at(index).label->cid(), oldMain);
    QCOMPARE(m_page->mainTile()->getCid(), newMain);
    // Its connected sync stream is not the tile's: the play stream starts over.
    QCOMPARE(m_page->mainTile()->state(), int(ZELSyncPhoneItem::ItemConnecting));
    QCOMPARE(ZELConfig::instance()->getSyncMainId(), newMain);
    QVERIFY(control(newMain)->isHortial());
    QVERIFY(ZELDeviceModel::instance()->isDevicePlaying(newMain));
    QVERIFY(!ZELDeviceModel::instance()->isDevicePlaying(oldMain));

    // The other followers keep their streams and stay connected.
    for (const QString &cid : qAsConst(m_phones))
        drain(control(cid));
    QCOMPARE(control(newMain)->calls(), (QStringList{"stop", "play"}));
    QCOMPARE(control(oldMain)->calls(), (QStringList{"stop", "sync"}));
    for (const QString &cid : {m_phones.at(1), m_phones.at(3), m_phones.at(4)})
        QCOMPARE(control(cid)->calls(), QStringList());
    control(oldMain)->connectWithFrame();
    QVERIFY(synctest::waitForPasses(m_page));
    for (const SyncTileInfo &t : grid->tiles())
        QCOMPARE(t.status, int(ZELSyncPhoneWid::TileConnected));

    // Input on the main tile now starts on the new main phone.
    clearCalls();
    m_page->findChild<QToolButton *>("toolButton_home")->click();
    QCOMPARE(receivers("key 3 4081"), m_phones);
}

void TstSyncPage::followerWhoseStreamEndedBecomesMainPhone_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("failed") << false;
    QTest::newRow("dropped") << true; // lost, its mode kept
}

void TstSyncPage::followerWhoseStreamEndedBecomesMainPhone()
{
    QFETCH(bool, dropped);
    startWith(3);
    open();
    const QString newMain = m_phones.at(1);
    TestControl *c = control(newMain);
    connectPhone(newMain);
    if (dropped)
        c->drop();
    else
        c->fail("100108002");
    QVERIFY(synctest::waitForPasses(m_page));
    QVERIFY(tile(newMain)->status >= ZELSyncPhoneWid::TileFailed); // its tile shows it ended

    emit m_page->followerGrid()->sigChangeToMain(newMain);
    ZELSyncPhoneItem *main = m_page->mainTile();
    QCOMPARE(main->getCid(), newMain);
    // The follower's failure is not the new play stream's.
    QCOMPARE(main->state(), int(ZELSyncPhoneItem::ItemConnecting));
    QCOMPARE(main->findChild<QLabel *>("label_progress")->text(), QStringLiteral("正在连接，请稍等..."));
    QVERIFY(main->findChild<QPushButton *>("pushButton_retry")->isHidden());
    QVERIFY(testkit::saveScreen(main, QStringLiteral("sync_tile_new_main_connecting_") + QTest::currentDataTag()));

    connectPhone(newMain, Qt::blue);
    QTRY_COMPARE_WITH_TIMEOUT(main->state(), int(ZELSyncPhoneItem::ItemPlaying), testkit::kEventWaitMs);
    QVERIFY(main->findChild<QWidget *>("widget_progress")->isHidden());
    QCOMPARE(main->videoLabel()->image().pixelColor(100, 100), QColor(Qt::blue));
}

void TstSyncPage::formerMainMadeMainAgainAtOnce_data()
{
    // The former main phone's play stream when the changes are made.
    QTest::addColumn<QString>("stream");
    QTest::addColumn<int>("state"); // the main tile's right after
    // Still running: it announces nothing new, the tile reads it.
    QTest::newRow("running") << "running" << int(ZELSyncPhoneItem::ItemPlaying);
    // Not yet connected: its announcements are still to come.
    QTest::newRow("connecting") << "connecting" << int(ZELSyncPhoneItem::ItemConnecting);
    // Lost: the full stream's start restarts it.
    QTest::newRow("dropped") << "dropped" << int(ZELSyncPhoneItem::ItemConnecting);
}

void TstSyncPage::formerMainMadeMainAgainAtOnce()
{
    QFETCH(QString, stream);
    QFETCH(int, state);
    startWith(4);
    open();
    const QString formerMain = m_phones.first();
    const QString follower = m_phones.at(2);
    for (const QString &cid : m_phones.mid(1))
        connectPhone(cid);
    if (stream != QLatin1String("connecting"))
        connectPhone(formerMain, Qt::blue);
    if (stream == QLatin1String("dropped"))
        control(formerMain)->drop();
    QVERIFY(synctest::waitForPasses(m_page));
    ZELSyncPhoneItem *main = m_page->mainTile();
    QTRY_COMPARE_WITH_TIMEOUT(main->state(),
                              int(stream == QLatin1String("running")      ? ZELSyncPhoneItem::ItemPlaying
                                  : stream == QLatin1String("dropped") ? ZELSyncPhoneItem::ItemFailed
                                                                       : ZELSyncPhoneItem::ItemConnecting),
                              testkit::kEventWaitMs);
    TestControl *former = control(formerMain);
    TestControl *other = control(follower);
    clearCalls();

    {
        // The first seconds of a sync with many followers: the control
        // threads have not yet turned the former main phone into a follower
        // when the user makes it the main phone again.
        modeltest::ControlThreadsHeld held;
        chooseFromTileMenu(follower, ZELSyncPhoneWid::MenuSetMain);
        QCOMPARE(main->getCid(), follower);
        if (stream == QLatin1String("running")) {
            chooseFromTileMenu(formerMain, ZELSyncPhoneWid::MenuSetMain);
        } else {
            // Its tile may already say it is not streaming, and then its icon
            // opens no menu: the page is told as the menu tells it.
            emit m_page->followerGrid()->sigChangeToMain(formerMain);
        }
        QCOMPARE(main->getCid(), formerMain);
        QCOMPARE(main->state(), state);
        const bool failed = state == ZELSyncPhoneItem::ItemFailed;
        QCOMPARE(main->findChild<QPushButton *>("pushButton_retry")->isVisibleTo(main), failed);
        QCOMPARE(main->findChild<QWidget *>("widget_progress")->isHidden(),
                 state == ZELSyncPhoneItem::ItemPlaying);
        held.release();
    }

    // The requests the held threads ran late leave the main phone playing
    // and make the other phone a follower again.
    for (const QString &cid : qAsConst(m_phones))
        drain(control(cid));
    QCOMPARE(former->count(QStringLiteral("sync")), 0);
    QCOMPARE(former->mode(), int(ZELPhoneControlBase::ModePlay));
    QCOMPARE(other->mode(), int(ZELPhoneControlBase::ModeSync));
    if (stream == QLatin1String("dropped"))
        QCOMPARE(former->calls(), (QStringList{"stop", "play"}));
    else
        QCOMPARE(former->calls(), QStringList());
    QCOMPARE(main->state(), state);
    if (state != ZELSyncPhoneItem::ItemPlaying)
        connectPhone(formerMain, Qt::blue);
    QTRY_COMPARE_WITH_TIMEOUT(main->state(), int(ZELSyncPhoneItem::ItemPlaying), testkit::kEventWaitMs);
    QCOMPARE(main->videoLabel()->image().pixelColor(100, 100), QColor(Qt::blue));
    QVERIFY(synctest::waitForPasses(m_page));
    QVERIFY(testkit::saveScreen(m_page, QStringLiteral("sync_page_former_main_made_main_again_") +
                                            QString::fromLatin1(QTest::currentDataTag())));
}

void TstSyncPage::exitStopsSyncBeforeReporting()
{
    startWith(3);
    open();
    ZELDeviceModel *model = ZELDeviceModel::instance();
    const QString main = m_phones.first();
    bool stoppedFirst = false;
    connect(m_page, &ZELPhoneSyncWid::sigExit, this, [&] {
        stoppedFirst = !model->isDevicePlaying(main) && control(m_phones.at(1))->mode() == ZELPhoneControlBase::ModeStopped;
    });
    QSignalSpy exits(m_page, &ZELPhoneSyncWid::sigExit);
    QTest::mouseClick(m_page->findChild<QPushButton *>("pushButton_exit"), Qt::LeftButton);
    QCOMPARE(exits.count(), 1);
    QVERIFY(stoppedFirst);
    // Input is no longer repeated.
    clearCalls();
    model->home(m_phones.at(1), false);
    QCOMPARE(receivers("key"), QStringList{m_phones.at(1)});
}

void TstSyncPage::closingDoesNotWaitForTheSleep()
{
    // The worker sleeps two minutes between passes; closing the page takes a
    // small part of that however slow the machine, and all of it if the stop
    // waited for the sleep to run out.
    constexpr int kSleepMs = 120000;
    constexpr int kBoundMs = kSleepMs / 4;
    startWith(3);
    open();
    ZELSyncPhoneWid *grid = m_page->followerGrid();
    grid->setRefreshIntervalMs(kSleepMs);
    // One pass more, so the worker's next sleep is the long one. A wake that
    // comes while the last pass is still unapplied starts none, so it is
    // repeated until one did.
    const int target = grid->passesStarted() + 1;
    QVERIFY(QTest::qWaitFor([&] {
        grid->refreshSoon();
        return grid->lastAppliedPass() >= target;
    }, kBoundMs));
    QElapsedTimer timer;
    timer.start();
    delete m_page;
    m_page = nullptr;
    QVERIFY2(timer.elapsed() < kBoundMs, qPrintable(QString::number(timer.elapsed())));
}

void TstSyncPage::passesDoNotPileUpBehindABusyGuiThread()
{
    startWith(4);
    open();
    ZELSyncPhoneWid *grid = m_page->followerGrid();
    grid->setRefreshIntervalMs(5);
    QVERIFY(synctest::waitForPasses(m_page));
    // The GUI thread is held up for many of the worker's intervals.
    QThread::msleep(300);
    const int waiting = grid->passesStarted() - grid->lastAppliedPass();
    QVERIFY2(waiting <= 1, qPrintable(QString::number(waiting)));
    // Once it is free again the tiles follow as before.
    QVERIFY(synctest::waitForPasses(m_page, 2));
}

void TstSyncPage::turningDuringAPassGivesItOneTileSize()
{
    // A pass takes its snapshot (the phones and the tile size, the one read
    // the worker's pass makes) while the GUI thread may be turning the grid:
    // it gets the size before the turn or after it, never the width of one and
    // the height of the other (a square that would turn and squash that
    // pass's pictures), and always the followers.
    const QStringList phones = startWith(2);
    ZELSyncPhoneWid grid;
    const QSize portrait(151, 268);
    std::atomic<bool> turning{true};
    std::atomic<int> reads{0};
    QSize mixed;
    QStringList wrongIds;
    std::unique_ptr<QThread> pass(QThread::create([&] {
        while (turning) {
            const ZELSyncPhoneWid::PassSnapshot snapshot = grid.passSnapshot();
            const QSize size = snapshot.tileSize;
            if (size != portrait && size != portrait.transposed() && mixed.isEmpty())
                mixed = size;
            if (snapshot.ids != phones.mid(1) && wrongIds.isEmpty())
                wrongIds = snapshot.ids.isEmpty() ? QStringList{QStringLiteral("(none)")} : snapshot.ids;
            ++reads;
        }
    }));
    pass->start();
    for (int turn = 0; turn < 10000 || reads < 1000; ++turn)
        grid.setHortial(turn % 2 == 0);
    turning = false;
    QVERIFY(pass->wait(30000));
    QVERIFY2(mixed.isEmpty(), qPrintable(QStringLiteral("%1x%2").arg(mixed.width()).arg(mixed.height())));
    QVERIFY2(wrongIds.isEmpty(), qPrintable(wrongIds.join(QLatin1Char(','))));
}

void TstSyncPage::screens()
{
    startWith(31);
    open(QSize(1280, 760));
    const QColor colours[] = {QColor("#3A7BFD"), QColor("#52C41A"), QColor("#FAAD14"), QColor("#13C2C2")};
    connectPhone(m_phones.first(), QColor("#722ED1"));
    for (int i = 1; i < m_phones.size(); ++i) {
        const QString &cid = m_phones.at(i);
        if (i % 9 == 4)
            control(cid)->fail("100108002");
        else if (i % 9 == 7)
            control(cid)->fail("100000001");
        else if (i % 9 != 8)
            connectPhone(cid, colours[i % 4]);
    }
    QVERIFY(synctest::waitForPasses(m_page));
    QTRY_COMPARE(m_page->mainTile()->state(), int(ZELSyncPhoneItem::ItemPlaying));
    QVERIFY(testkit::saveScreen(m_page, QStringLiteral("sync_page_30")));
    m_page->findChild<QToolButton *>("toolButton_hv")->click();
    QVERIFY(synctest::waitForPasses(m_page));
    QTRY_VERIFY(m_page->mainTile()->videoLabel()->geometry().right() < m_page->mainTile()->width());
    QVERIFY(testkit::saveScreen(m_page, QStringLiteral("sync_page_30_landscape")));
}

QTEST_MAIN(TstSyncPage)
#include "tst_syncpage.moc"
