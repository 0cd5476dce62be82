// The card grid as the device page shows it: cards for the selected phones
// with frames from the SDK stand-ins, the right way up in cards of either
// orientation, the geometry at every zoom and orientation, what a click on
// each part of a card emits, the rubber band, ids beyond 2^53 in the
// actions, a thumbnail refresh that waits inside the device model without
// holding up painting or the mouse, and the kept overlays: new pictures
// compose nothing again, and every card shows what it shows now.
#include "apifixture.h"
#include "bdplayerdestory.h"
#include "kscloudplay.h"
#include "screens.h"
#include "skinresources.h"
#include "standincontrol.h"
#include "swplay_u.h"
#include "widgetfinders.h"
#include "zelactiondata.h"
#include "zeldevicemodel.h"
#include "zelframecopier.h"
#include "zelgroupdevicemodel.h"
#include "zelphonegroupwid.h"
#include "zelplayerdestory.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

using apitest::waitUntil;

namespace {

constexpr int kWaitMs = 30000;

// The sample account's phones that selectAll selects, in the fake's order.
const QStringList kSelectable{"QRA0000001", "QRA0000002", "QRB0000003", "QRA0000004",
                              "QRB0000005", "QRA0000007", "QRB0000008", "QRB0000010"};

void sendMove(QWidget *w, const QPoint &pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void press(QWidget *w, const QPoint &pos)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, pos);
}

void release(QWidget *w, const QPoint &pos)
{
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, pos);
}

void click(QWidget *w, const QPoint &pos)
{
    press(w, pos);
    release(w, pos);
}

bool allReleased()
{
    int live = 0;
    for (const char *kind : {"IKSCloudPlayer", "IKSCloudDataSource", "SWPlayer", "SWDataSource", "stream"})
        live += standin::liveObjectCount(QString::fromLatin1(kind));
    return ZELPlayerDestory::bAllClear() && BDPlayerDestory::bAllClear() && live == 0;
}

// True once every card holds a frame of the stand-in SDK.
bool everyCardShowsAFrame(const ZELPhoneGroupWid &grid)
{
    for (const PhoneCard &card : grid.cards())
        if (!standin::readFrame(card.image).valid)
            return false;
    return true;
}

QStringList cardCids(const ZELPhoneGroupWid &grid)
{
    QStringList out;
    for (const PhoneCard &card : grid.cards())
        out << card.cid;
    return out;
}

// What the application controller does with a tick: the phones join or leave
// the operated set, and the model rebuilds the grid within the emission.
void actLikeTheController(ZELPhoneGroupWid *grid)
{
    QObject::connect(grid, &ZELPhoneGroupWid::sigFunction, grid, [](int action, const QString &data) {
        if (action != 8)
            return;
        const QJsonObject obj = ZELActionData::parse(data);
        const QStringList cids = obj.value("cid").toString().split(',');
        if (obj.value("checked").toBool())
            ZELDeviceModel::instance()->addOperateDevice(cids);
        else
            ZELDeviceModel::instance()->deleteOperateDevice(cids);
    });
}

// Holds the device model's control lock from another thread, as a slow
// model would: making the control object of one phone blocks until let go,
// or for at most limitMs, so a grid that does wait cannot hang the run.
class ModelHold
{
public:
    ModelHold(const QString &cid, int limitMs = 3000)
        : m_cid(cid)
    {
        ZELDeviceModel::instance()->setControlFactory(
            [this, limitMs](const LogicStruct::device_node &node) -> ZELPhoneControlBase * {
                if (node.cid == m_cid) {
                    m_entered.release();
                    m_leave.tryAcquire(1, limitMs);
                }
                return nullptr;
            });
    }
    ~ModelHold()
    {
        letGo();
        ZELDeviceModel::instance()->setControlFactory([](const LogicStruct::device_node &) { return nullptr; });
    }
    Q_DISABLE_COPY(ModelHold)

    // True once the other thread holds the lock.
    bool hold()
    {
        m_thread = std::thread([this] { ZELDeviceModel::instance()->getControl(m_cid); });
        return m_entered.tryAcquire(1, 5000);
    }
    void letGo()
    {
        m_leave.release();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    QString m_cid;
    QSemaphore m_entered;
    QSemaphore m_leave;
    std::thread m_thread;
};

// A picture of one colour at the thumbnail stream's size.
QImage pictureOf(const QColor &colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage picture(216, 384, format);
    picture.fill(colour);
    return picture;
}

// What the screenshot download hands the model.
void givePicture(const QString &cid, const QImage &picture)
{
    QVERIFY(QMetaObject::invokeMethod(ZELDeviceModel::instance(), "sltAutoRefreshUpdateImage", Qt::DirectConnection,
                                      Q_ARG(QImage, picture), Q_ARG(QString, cid)));
}

// True once the service's screenshot of each phone came (none comes later
// to replace a picture a test gives).
bool screenshotsCame(const QStringList &cids)
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    const qint64 defaultPicture = model->getImage(QStringLiteral("none"), false).cacheKey();
    for (const QString &cid : cids)
        if (model->getImage(cid, false).cacheKey() == defaultPicture)
            return false;
    return true;
}

// The first and last rows of area in which a pixel darker than the light
// greys of a card's frame shows: where a dark text's ink lies.
QPair<int, int> inkRows(const QImage &shot, const QRect &area)
{
    int first = -1;
    int last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 200) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return qMakePair(first, last);
}

// A reply about one phone's apps (all of them in developer mode): the model
// rebuilds the grid with the same cards.
void replyAboutTheApps(const QString &cid)
{
    LogicStruct::device_app_info on{};
    on.cid = cid;
    on.total = 2;
    on.rootAppsCount = 2;
    ZELDeviceModel::instance()->setDeviceAppInfo({on});
}

// The painted colour in the middle of a card's picture, below its title bar.
QColor pictureColour(const QImage &shot, const PhoneCard &card)
{
    const QPoint at(card.imageRect.center().x(), card.imageRect.bottom() - card.imageRect.height() / 4);
    return shot.pixelColor(at * shot.devicePixelRatio());
}

} // namespace

class TstPhoneGroupWid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void cardsFollowTheSelection();
    void geometry_data();
    void geometry();
    void sameZoomOrOrientationChangesNothing();
    void zoomOfZeroOrLessChangesNothing();
    void hitTest_data();
    void hitTest();
    void hoverMarksTheCardAndItsTitleBar();
    void hoverEndsWithAPopupFromTheCard_data();
    void hoverEndsWithAPopupFromTheCard();
    void hoverEndsWhenThePointerOrTheWindowGoes_data();
    void hoverEndsWhenThePointerOrTheWindowGoes();
    void aClickThatMovedEmitsNothing();
    void rubberBandTicksTheCardsItTouches();
    void rubberBandOverEmptySpaceOnlyDisappears();
    void aKeptBandHoldsThePhonesItWasDrawnOver_data();
    void aKeptBandHoldsThePhonesItWasDrawnOver();
    void hoverFollowsTheCardUnderAStillPointer_data();
    void hoverFollowsTheCardUnderAStillPointer();
    void idsBeyond53BitsSurvive_data();
    void idsBeyond53BitsSurvive();
    void wideIdPhonesReachThePayloadUnchanged();
    void titleAndPlayStateFollowTheModel();
    void nameShowsWholeAtEveryZoom_data();
    void nameShowsWholeAtEveryZoom();
    void refreshHeldInsideTheModelDoesNotBlockPainting();
    void teardownWaitsForTheRunningPass();
    void cardsShowFramesFromTheStandIn();
    void cardsShowFramesTheRightWayUp_data();
    void cardsShowFramesTheRightWayUp();
    void overlaysAreKeptForCardsOnScreenOnly();
    void aKeptOverlayShowsWhatTheCardShowsNow_data();
    void aKeptOverlayShowsWhatTheCardShowsNow();
    void newPicturesComposeNoOverlayAgain();
    void aPassHandsBackThePicturesItReplaced();
    void picturesThatSeeThroughShowOverWhite_data();
    void picturesThatSeeThroughShowOverWhite();
    void aPartOfTheGridPaintsAsTheWhole_data();
    void aPartOfTheGridPaintsAsTheWhole();
    void thirtyPhoneGrid();
    void phoneIdReadableOverTheDefaultThumbnail();
    void playingTextStandsOnTheDimmedPicture();

private:
    // No control objects: the model's selection only.
    void withoutStreams();
    void selectAll();

    apitest::Environment m_env;
    ZELDeviceModel *m_model = nullptr;
    // The grid sits in a window of its own, as in the device page.
    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<ZELPhoneGroupWid> m_grid;
};

void TstPhoneGroupWid::initTestCase()
{
    QVERIFY(testkit::linkResourcesInto(m_env.folder.workingDir()));
    QVERIFY(m_env.start());
    KSCLOUD_ENV_Init("log");
    SWRuntime::getInstance()->init(2, (QDir::currentPath() + "/baiduyun").toLocal8Bit().constData());
    m_model = ZELDeviceModel::instance();
    testkit::useProgramStyle();
}

void TstPhoneGroupWid::cleanupTestCase()
{
    m_model->destory();
    QVERIFY(waitUntil(allReleased, kWaitMs));
    KSCLOUD_ENV_Deinit();
    SWRuntime::getInstance()->deinit();
}

void TstPhoneGroupWid::init()
{
    m_env.fake.loadSampleAccount();
    QVERIFY(m_env.refresh());
    standin::reset();
    standin::PhoneScript calm;
    calm.connectDelayMs = 20;
    calm.fps = 10;
    standin::setDefaultScript(calm);
    m_host.reset(new QWidget);
    m_host->resize(1100, 700);
    m_grid.reset(new ZELPhoneGroupWid(m_host.get()));
    m_grid->resize(800, 600);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    // The pointer starts beside the window: the grid takes its hover look
    // from where the pointer is whenever its cards move.
    QCursor::setPos(m_host->mapToGlobal(QPoint(m_host->width() + 300, 5)));
}

void TstPhoneGroupWid::cleanup()
{
    m_grid.reset();
    m_host.reset();
    m_model->setAutoRefresh(false);
    m_model->setHortial(false, QString());
    m_model->cancelSelect();
    m_model->setDeviceAppInfo({});
    m_model->setControlFactory({});
    QVERIFY(waitUntil(allReleased, kWaitMs));
    apitest::Environment::clearModels();
    testkit::discardPopups();
}

void TstPhoneGroupWid::withoutStreams()
{
    m_model->setControlFactory([](const LogicStruct::device_node &) { return nullptr; });
}

void TstPhoneGroupWid::selectAll()
{
    m_model->selectAll();
    QCOMPARE(cardCids(*m_grid).size(), kSelectable.size());
}

void TstPhoneGroupWid::cardsFollowTheSelection()
{
    withoutStreams();
    QVERIFY(m_grid->cards().isEmpty());
    m_model->selectDevice(1, "QRA0000002", true);
    m_model->selectDevice(5, "QRA0000004", true);
    QCOMPARE(cardCids(*m_grid), QStringList({"QRA0000002", "QRA0000004"}));
    const PhoneCard card = m_grid->cards().first();
    const LogicStruct::device_node node = ZELGroupDeviceModel::instance()->getDeviceInfoById("QRA0000002");
    QVERIFY(card.checked);
    QCOMPARE(card.id, node.id);
    QCOMPARE(card.userId, node.user_id);
    QCOMPARE(card.title, node.title);
    QVERIFY(!card.image.isNull()); // the default picture until a screenshot comes

    // Developer mode from the app summaries.
    LogicStruct::device_app_info on{};
    on.cid = "QRA0000002";
    on.total = 3;
    on.rootAppsCount = 3;
    LogicStruct::device_app_info partial = on;
    partial.cid = "QRA0000004";
    partial.rootAppsCount = 1;
    m_model->setDeviceAppInfo({on, partial});
    QCOMPARE(m_grid->cards().at(0).devMode, int(DevModeOn));
    QCOMPARE(m_grid->cards().at(1).devMode, int(DevModePartial));

    m_model->deleteOperateDevice(QStringList{"QRA0000004"});
    QVERIFY(!m_grid->cards().at(1).checked);
    m_model->cancelSelect();
    QVERIFY(m_grid->cards().isEmpty());
}

void TstPhoneGroupWid::geometry_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("card");
    QTest::addColumn<int>("strip");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("minimumHeight"); // for the 8 selectable phones

    // Cards start at twice the outer margin (2 x 16); columns fit into the
    // width less twice that; spacing 15 x zoom; strip 66 x zoom.
    QTest::newRow("100% portrait 800") << 100 << 0 << 800 << QSize(216, 384) << 66 << 3 << 2 * 15 + 3 * 450 + 64;
    QTest::newRow("100% landscape 800") << 100 << 1 << 800 << QSize(384, 216) << 66 << 1 << 7 * 15 + 8 * 282 + 64;
    QTest::newRow("30% portrait 800") << 30 << 0 << 800 << QSize(65, 115) << 19 << 10 << 134 + 64;
    QTest::newRow("30% landscape 800") << 30 << 1 << 800 << QSize(115, 65) << 19 << 6 << 4 + 2 * 84 + 64;
    QTest::newRow("50% portrait 1000") << 50 << 0 << 1000 << QSize(108, 192) << 33 << 8 << 225 + 64;
    QTest::newRow("too narrow: one column") << 100 << 0 << 100 << QSize(216, 384) << 66 << 1
                                            << 7 * 15 + 8 * 450 + 64;
}

void TstPhoneGroupWid::geometry()
{
    QFETCH(int, zoom);
    QFETCH(int, orientation);
    QFETCH(int, width);
    QFETCH(QSize, card);
    QFETCH(int, strip);
    QFETCH(int, columns);
    QFETCH(int, minimumHeight);

    withoutStreams();
    QCOMPARE(m_grid->minimumHeight(), 64 - 15); // no cards
    m_grid->setZoom(zoom);
    m_grid->setOrientation(orientation);
    m_grid->resize(width, 600);
    selectAll();

    QCOMPARE(m_grid->cardSize(), card);
    QCOMPARE(m_grid->stripHeight(), strip);
    QCOMPARE(m_grid->minimumHeight(), minimumHeight);
    const int hs = int(15 * zoom / 100.0);
    const QList<PhoneCard> cards = m_grid->cards();
    for (int i = 0; i < cards.size(); ++i) {
        const PhoneCard &c = cards.at(i);
        const QPoint origin(32 + (i % columns) * (card.width() + hs), 32 + (i / columns) * (card.height() + strip + hs));
        QCOMPARE(c.cardRect, QRect(origin, QSize(card.width(), card.height() + strip)));
        QCOMPARE(c.imageRect, QRect(origin, card));
        QCOMPARE(c.titleRect, QRect(origin, QSize(card.width(), int(40 * zoom / 100.0))));
        QCOMPARE(c.stripRect, QRect(origin + QPoint(0, card.height()), QSize(card.width(), strip)));
        const QSize icon = QSize(14, 14) * (zoom / 100.0);
        const int inset = (strip - 2 * icon.height() - int(10 * zoom / 100.0)) / 2;
        const int iconLeft = origin.x() + card.width() - 1 - int(10 * zoom / 100.0) - icon.width();
        QCOMPARE(c.appIconRect, QRect(QPoint(iconLeft, origin.y() + card.height() + inset), icon));
        QCOMPARE(c.infoIconRect.topLeft(), c.appIconRect.topLeft() + QPoint(0, icon.height() + int(10 * zoom / 100.0)));
    }

    // Unselecting everything stops the refresh and shrinks the grid.
    m_model->cancelSelect();
    QCOMPARE(m_grid->minimumHeight(), 64 - int(15 * zoom / 100.0));
}

void TstPhoneGroupWid::sameZoomOrOrientationChangesNothing()
{
    withoutStreams();
    selectAll();
    QTRY_VERIFY(m_grid->refreshPassCount() > 0);
    QSignalSpy layouts(m_grid.get(), &ZELPhoneGroupWid::sigUpdateImg);
    const QRect before = m_grid->cards().last().cardRect;
    m_grid->setZoom(100);
    m_grid->setOrientation(0);
    m_grid->resize(m_grid->width(), m_grid->height() + 50); // same width
    QCOMPARE(layouts.count(), 0);
    QCOMPARE(m_grid->cards().last().cardRect, before);
    m_grid->setZoom(60);
    QCOMPARE(layouts.count(), 1);
}

void TstPhoneGroupWid::zoomOfZeroOrLessChangesNothing()
{
    withoutStreams();
    selectAll();
    QSignalSpy layouts(m_grid.get(), &ZELPhoneGroupWid::sigUpdateImg);
    const QRect before = m_grid->cards().last().cardRect;
    m_grid->setZoom(0);
    m_grid->setZoom(-30);
    QCOMPARE(layouts.count(), 0);
    QCOMPARE(m_grid->cards().last().cardRect, before);
}

void TstPhoneGroupWid::hitTest_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("playingBefore");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("hasChecked");

    QTest::newRow("tick box") << "box" << false << 8 << true;
    QTest::newRow("phone id in the title bar") << "cid" << false << 8 << true;
    QTest::newRow("app-list icon") << "app" << false << 9 << false;
    QTest::newRow("device-info icon") << "info" << true << 6 << false;
    QTest::newRow("thumbnail") << "image" << false << 10 << false;
    QTest::newRow("thumbnail of a playing phone") << "image" << true << 10 << false;
    QTest::newRow("name in the strip") << "name" << false << 10 << false;
}

void TstPhoneGroupWid::hitTest()
{
    QFETCH(QString, part);
    QFETCH(bool, playingBefore);
    QFETCH(int, action);
    QFETCH(bool, hasChecked);

    withoutStreams();
    selectAll();
    const int index = 2;
    PhoneCard card = m_grid->cards().at(index);
    if (playingBefore)
        emit m_model->sigStartPlay(card.cid);
    QCOMPARE(m_grid->cards().at(index).playing, playingBefore);

    QPoint at;
    if (part == "box")
        at = QPoint(card.titleRect.left() + 10 + 7, card.titleRect.center().y());
    else if (part == "cid")
        at = QPoint(card.titleRect.left() + 60, card.titleRect.center().y());
    else if (part == "app")
        at = card.appIconRect.center();
    else if (part == "info")
        at = card.infoIconRect.center();
    else if (part == "image")
        at = card.imageRect.center();
    else
        at = QPoint(card.stripRect.left() + 20, card.infoIconRect.center().y());

    QSignalSpy spy(m_grid.get(), &ZELPhoneGroupWid::sigFunction);
    click(m_grid.get(), at);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), action);
    const QString data = spy.at(0).at(1).toString();
    QVERIFY2(!data.contains(' ') && !data.contains('\n'), qPrintable(data)); // compact
    const QJsonObject obj = ZELActionData::parse(data);
    QCOMPARE(obj.value("cid").toString(), card.cid);
    QVERIFY(obj.value("id").isDouble());
    QCOMPARE(ZELActionData::readId(obj.value("id")), card.id);
    QCOMPARE(ZELActionData::readId(obj.value("user_id")), card.userId);
    QCOMPARE(obj.value("title").toString(), card.title);
    QCOMPARE(obj.value("playing").toBool(), playingBefore);
    QCOMPARE(obj.contains("checked"), hasChecked);
    QCOMPARE(obj.size(), hasChecked ? 6 : 5);
    if (hasChecked)
        QCOMPARE(obj.value("checked").toBool(), !card.checked);
    // A click on the thumbnail shows the phone as playing at once.
    QCOMPARE(m_grid->cards().at(index).playing, playingBefore || action == 10);
}

void TstPhoneGroupWid::hoverMarksTheCardAndItsTitleBar()
{
    withoutStreams();
    selectAll();
    const PhoneCard card = m_grid->cards().at(1);
    sendMove(m_grid.get(), card.titleRect.center());
    QVERIFY(m_grid->cards().at(1).hover);
    QVERIFY(m_grid->cards().at(1).titleHover);
    QCOMPARE(m_grid->cursor().shape(), Qt::PointingHandCursor);
    sendMove(m_grid.get(), card.imageRect.center());
    QVERIFY(m_grid->cards().at(1).hover);
    QVERIFY(!m_grid->cards().at(1).titleHover);
    sendMove(m_grid.get(), QPoint(2, 2));
    QVERIFY(!m_grid->cards().at(1).hover);
    QCOMPARE(m_grid->cursor().shape(), Qt::ArrowCursor);
}

void TstPhoneGroupWid::hoverEndsWithAPopupFromTheCard_data()
{
    QTest::addColumn<bool>("modal"); // a dialog that closes elsewhere, else a menu left open
    QTest::newRow("dialog closed with the pointer elsewhere") << true;
    QTest::newRow("menu open over the card") << false;
}

// The information icon opens a popup. The pointer goes to the popup, so the
// grid hears no leave; the card must not stay highlighted once the pointer is
// elsewhere.
void TstPhoneGroupWid::hoverEndsWithAPopupFromTheCard()
{
    QFETCH(bool, modal);
    withoutStreams();
    selectAll();
    const PhoneCard card = m_grid->cards().at(1);
    QCursor::setPos(m_grid->mapToGlobal(card.infoIconRect.center()));
    sendMove(m_grid.get(), card.infoIconRect.center());
    QVERIFY(m_grid->cards().at(1).hover);

    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    QObject::connect(m_grid.get(), &ZELPhoneGroupWid::sigFunction, m_grid.get(), [&](int action, const QString &) {
        QCOMPARE(action, 6);
        if (!modal) {
            menu.popup(m_grid->mapToGlobal(card.infoIconRect.center()));
            return;
        }
        QDialog dialog(m_grid.get());
        QTimer::singleShot(50, &dialog, [&] {
            QCursor::setPos(m_host->mapToGlobal(QPoint(m_host->width() + 300, 5))); // beside the window
            dialog.accept();
        });
        dialog.exec();
    });
    click(m_grid.get(), card.infoIconRect.center());
    QVERIFY(!m_grid->cards().at(1).hover);
    QCOMPARE(m_grid->cursor().shape(), Qt::ArrowCursor);
    menu.close();
}

void TstPhoneGroupWid::hoverEndsWhenThePointerOrTheWindowGoes_data()
{
    QTest::addColumn<int>("eventType");
    QTest::newRow("the pointer leaves the grid") << int(QEvent::Leave);
    QTest::newRow("another window becomes active") << int(QEvent::WindowDeactivate);
}

void TstPhoneGroupWid::hoverEndsWhenThePointerOrTheWindowGoes()
{
    QFETCH(int, eventType);
    withoutStreams();
    selectAll();
    const PhoneCard card = m_grid->cards().at(1);
    sendMove(m_grid.get(), card.titleRect.center());
    QVERIFY(m_grid->cards().at(1).hover);
    QVERIFY(m_grid->cards().at(1).titleHover);
    QEvent gone{QEvent::Type(eventType)};
    QCoreApplication::sendEvent(m_grid.get(), &gone);
    QVERIFY(!m_grid->cards().at(1).hover);
    QVERIFY(!m_grid->cards().at(1).titleHover);
}

void TstPhoneGroupWid::aClickThatMovedEmitsNothing()
{
    withoutStreams();
    selectAll();
    const PhoneCard card = m_grid->cards().first();
    QSignalSpy spy(m_grid.get(), &ZELPhoneGroupWid::sigFunction);
    press(m_grid.get(), card.imageRect.center());
    release(m_grid.get(), card.imageRect.center() + QPoint(1, 0));
    press(m_grid.get(), QPoint(5, 5)); // empty space: a band that touches nothing
    release(m_grid.get(), QPoint(5, 5));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!m_grid->cards().first().playing);
}

void TstPhoneGroupWid::rubberBandTicksTheCardsItTouches()
{
    withoutStreams();
    actLikeTheController(m_grid.get());
    m_grid->setZoom(30); // nine cards a row
    selectAll();
    const QList<PhoneCard> cards = m_grid->cards();
    QVERIFY(std::all_of(cards.begin(), cards.end(), [](const PhoneCard &c) { return c.checked; }));

    // Drag from empty space over the first three cards.
    const QPoint from(5, 5);
    const QPoint to(cards.at(2).cardRect.left() + 3, cards.at(2).cardRect.top() + 5);
    press(m_grid.get(), from);
    sendMove(m_grid.get(), (from + to) / 2, Qt::LeftButton);
    sendMove(m_grid.get(), to, Qt::LeftButton);
    release(m_grid.get(), to);
    QVERIFY2(testkit::saveScreen(m_grid.get(), "card_grid_band"), "screen not saved");

    // Ticking one of them unticks all three, through one action.
    QSignalSpy spy(m_grid.get(), &ZELPhoneGroupWid::sigFunction);
    click(m_grid.get(), QPoint(cards.at(1).titleRect.left() + 5, cards.at(1).titleRect.center().y()));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 8);
    const QJsonObject obj = ZELActionData::parse(spy.at(0).at(1).toString());
    QCOMPARE(obj.value("cid").toString(), QStringList({cards.at(0).cid, cards.at(1).cid, cards.at(2).cid}).join(','));
    QCOMPARE(obj.value("checked").toBool(), false);

    // The controller's change rebuilt the grid inside the emission.
    const QList<PhoneCard> after = m_grid->cards();
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(after.at(i).checked, i >= 3);
    QCOMPARE(m_model->getOperateDeviceNum(), kSelectable.size() - 3);

    // The band is gone: the next click ticks only its own card.
    spy.clear();
    click(m_grid.get(), QPoint(after.at(0).titleRect.left() + 5, after.at(0).titleRect.center().y()));
    QCOMPARE(ZELActionData::parse(spy.at(0).at(1).toString()).value("cid").toString(), cards.first().cid);
    QVERIFY(m_grid->cards().first().checked);
}

void TstPhoneGroupWid::rubberBandOverEmptySpaceOnlyDisappears()
{
    withoutStreams();
    m_grid->setZoom(30);
    selectAll();
    const QList<PhoneCard> cards = m_grid->cards();
    QSignalSpy spy(m_grid.get(), &ZELPhoneGroupWid::sigFunction);

    // Below the only row of cards: nothing touched.
    const int below = cards.first().cardRect.bottom() + 20;
    press(m_grid.get(), QPoint(5, below));
    sendMove(m_grid.get(), QPoint(300, below + 40), Qt::LeftButton);
    release(m_grid.get(), QPoint(300, below + 40));

    // A kept band is cleared by a press outside its cards, which starts no new band.
    press(m_grid.get(), QPoint(5, 5));
    sendMove(m_grid.get(), cards.at(1).imageRect.center(), Qt::LeftButton);
    release(m_grid.get(), cards.at(1).imageRect.center());
    press(m_grid.get(), cards.at(5).imageRect.center());
    release(m_grid.get(), cards.at(5).imageRect.center() + QPoint(3, 0)); // moved: no click
    press(m_grid.get(), cards.at(1).titleRect.center());
    release(m_grid.get(), cards.at(1).titleRect.center());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(ZELActionData::parse(spy.at(0).at(1).toString()).value("cid").toString(), cards.at(1).cid);
}

void TstPhoneGroupWid::aKeptBandHoldsThePhonesItWasDrawnOver_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("bandStays");
    QTest::newRow("every phone under it leaves and others come") << "reselect" << false;
    QTest::newRow("a lower zoom lays more cards under it") << "zoom" << false;
    QTest::newRow("a reply rebuilds the same cards") << "reply" << true;
}

// A kept band waits for a tick on one of its cards. Whatever happens to the
// cards meanwhile, that tick reaches the phones the band was drawn over or,
// once other cards lie under it, only the ticked card.
void TstPhoneGroupWid::aKeptBandHoldsThePhonesItWasDrawnOver()
{
    QFETCH(QString, change);
    QFETCH(bool, bandStays);
    withoutStreams();
    selectAll();
    const QList<PhoneCard> before = m_grid->cards();
    // From the margin over the first two cards.
    const QPoint from(5, 5);
    const QPoint to(before.at(1).cardRect.left() + 3, before.at(1).cardRect.top() + 5);
    QVERIFY(to.y() < before.at(0).titleRect.bottom());
    press(m_grid.get(), from);
    sendMove(m_grid.get(), to, Qt::LeftButton);
    release(m_grid.get(), to);

    if (change == "reselect") {
        m_model->cancelSelect();
        QVERIFY(m_grid->cards().isEmpty());
        const QImage empty = m_grid->grab().toImage();
        QCOMPARE(empty.pixelColor(QPoint(10, 10) * empty.devicePixelRatio()), QColor(Qt::white));
        selectAll();
    } else if (change == "zoom") {
        m_grid->setZoom(30);
    } else {
        replyAboutTheApps(before.at(0).cid);
        QCOMPARE(m_grid->cards().at(0).devMode, int(DevModeOn));
    }
    const QList<PhoneCard> after = m_grid->cards();
    QVERIFY2(testkit::saveScreen(m_grid.get(), "card_grid_band_after_" + change), "screen not saved");
    const QImage shot = m_grid->grab().toImage();
    const QColor margin = shot.pixelColor(QPoint(10, 10) * shot.devicePixelRatio());
    QCOMPARE(margin == QColor(Qt::white), !bandStays);

    QSignalSpy spy(m_grid.get(), &ZELPhoneGroupWid::sigFunction);
    click(m_grid.get(), QPoint(after.at(1).titleRect.left() + 5, after.at(1).titleRect.center().y()));
    QCOMPARE(spy.count(), 1);
    const QString cids = ZELActionData::parse(spy.at(0).at(1).toString()).value("cid").toString();
    QCOMPARE(cids, bandStays ? QStringList({before.at(0).cid, before.at(1).cid}).join(',') : after.at(1).cid);
}

void TstPhoneGroupWid::hoverFollowsTheCardUnderAStillPointer_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("onGrid");
    QTest::newRow("a lower zoom typed with the pointer on a card") << "zoom" << true;
    QTest::newRow("a reply rebuilds the cards under the pointer") << "reply" << true;
    QTest::newRow("a lower zoom with the pointer beside the grid") << "zoom" << false;
}

// The pointer stays where it is while the cards move or are made anew: the
// card under it now shows the hover look, and only that one.
void TstPhoneGroupWid::hoverFollowsTheCardUnderAStillPointer()
{
    QFETCH(QString, change);
    QFETCH(bool, onGrid);
    withoutStreams();
    selectAll();
    const QList<PhoneCard> before = m_grid->cards();
    // Low on the first card, where the second one lies at 30 %.
    const QPoint at = onGrid ? before.at(0).cardRect.topLeft() + QPoint(100, 60)
                             : QPoint(m_grid->width() + 100, 60); // on the window, beside the grid
    QCursor::setPos(m_grid->mapToGlobal(at));
    QCoreApplication::processEvents();
    sendMove(m_grid.get(), at);
    QCOMPARE(m_grid->cards().at(0).hover, onGrid);

    if (change == "zoom") {
        m_grid->setZoom(30);
    } else {
        replyAboutTheApps(before.at(0).cid);
        QCOMPARE(m_grid->cards().at(0).devMode, int(DevModeOn));
    }
    const QList<PhoneCard> after = m_grid->cards();
    int under = -1;
    for (int i = 0; i < after.size(); ++i)
        if (after.at(i).cardRect.contains(at))
            under = i;
    if (onGrid)
        QCOMPARE(under, change == "zoom" ? 1 : 0);
    QVERIFY2(testkit::saveScreen(m_grid.get(), "card_grid_hover_after_" + change + (onGrid ? "" : "_beside")),
             "screen not saved");
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(after.at(i).hover, i == under);
        QCOMPARE(after.at(i).titleHover, i == under && after.at(i).titleRect.contains(at));
    }
    QCOMPARE(m_grid->cursor().shape(), under >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TstPhoneGroupWid::idsBeyond53BitsSurvive_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<qint64>("id");

    QTest::newRow("number") << QJsonValue(880001.0) << qint64(880001);
    QTest::newRow("2^53 as number") << QJsonValue(9007199254740992.0) << qint64(9007199254740992LL);
    QTest::newRow("2^53 + 1 as text") << QJsonValue("9007199254740993") << qint64(9007199254740993LL);
    QTest::newRow("largest as text") << QJsonValue("9223372036854775807") << std::numeric_limits<qint64>::max();
    QTest::newRow("negative text") << QJsonValue("-3") << qint64(-3);
    QTest::newRow("not a number") << QJsonValue("12a") << qint64(-1);
    QTest::newRow("fraction") << QJsonValue(1.5) << qint64(-1);
    QTest::newRow("bool") << QJsonValue(true) << qint64(-1);
    QTest::newRow("missing") << QJsonValue() << qint64(-1);
}

void TstPhoneGroupWid::idsBeyond53BitsSurvive()
{
    QFETCH(QJsonValue, value);
    QFETCH(qint64, id);
    QCOMPARE(ZELActionData::readId(value), id);
    if (id >= 0) {
        // What is written reads back the same through a JSON text.
        const QString text = ZELActionData::compact(QJsonObject{{"id", ZELActionData::idValue(id)}});
        QCOMPARE(ZELActionData::readId(ZELActionData::parse(text).value("id")), id);
    }
}

void TstPhoneGroupWid::wideIdPhonesReachThePayloadUnchanged()
{
    withoutStreams();
    m_env.fake.addWideIdPhones(9, 3);
    QVERIFY(m_env.refresh());
    m_model->selectDeviceByGroup(9);
    QCOMPARE(cardCids(*m_grid), QStringList({"QRA0000007", "QRB0000008", "QRW0000001", "QRW0000002", "QRW0000003"}));

    const PhoneCard wide = m_grid->cards().at(3);
    const qint64 expected = testkit::FakeService::kWideIdBase + 2;
    QCOMPARE(wide.id, expected);
    QSignalSpy spy(m_grid.get(), &ZELPhoneGroupWid::sigFunction);
    click(m_grid.get(), wide.imageRect.center());
    QCOMPARE(spy.count(), 1);
    const QString data = spy.at(0).at(1).toString();
    QVERIFY2(data.contains("\"id\":\"9007199254740995\""), qPrintable(data));
    QVERIFY2(data.contains("\"user_id\":\"9007199256740993\""), qPrintable(data));
    const QJsonObject obj = ZELActionData::parse(data);
    QCOMPARE(ZELActionData::readId(obj.value("id")), expected);
    QCOMPARE(ZELActionData::readId(obj.value("user_id")), testkit::FakeService::kWideOwnerId);
}

void TstPhoneGroupWid::titleAndPlayStateFollowTheModel()
{
    withoutStreams();
    m_model->selectDevice(1, "QRA0000001", true);
    LogicStruct::device_node node = ZELGroupDeviceModel::instance()->getDeviceInfoById("QRA0000001");
    node.title = "办公机 <b>1</b>";
    emit ZELGroupDeviceModel::instance()->sigDeviceInfoChanged(node);
    QCOMPARE(m_grid->cards().first().title, node.title);

    // A phone that is not selected changes no card.
    LogicStruct::device_node other = ZELGroupDeviceModel::instance()->getDeviceInfoById("QRA0000002");
    other.id = node.id;
    other.title = "other";
    emit ZELGroupDeviceModel::instance()->sigDeviceInfoChanged(other);
    QCOMPARE(m_grid->cards().first().title, node.title);

    emit m_model->sigStartPlay("QRA0000001");
    QVERIFY(m_grid->cards().first().playing);
    emit m_model->sigStopPlay("QRA0000001");
    QVERIFY(!m_grid->cards().first().playing);
}

void TstPhoneGroupWid::nameShowsWholeAtEveryZoom_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("name");
    for (int zoom : {30, 50, 70, 100}) {
        for (const QString &name : {QStringLiteral("gypq_jy"), QStringLiteral("云机-0001_X")})
            QTest::addRow("%s at %d%%", qPrintable(name), zoom) << zoom << name;
    }
}

// The phone's name in the strip shows from the top of its tallest letter to
// the bottom of its descenders and underscores, as the same text drawn alone
// in the same font, and stays within the strip.
void TstPhoneGroupWid::nameShowsWholeAtEveryZoom()
{
    QFETCH(int, zoom);
    QFETCH(QString, name);
    withoutStreams();
    m_model->selectDevice(1, "QRA0000001", true); // no app record: no status text beside the dot
    LogicStruct::device_node node = ZELGroupDeviceModel::instance()->getDeviceInfoById("QRA0000001");
    node.title = name;
    emit ZELGroupDeviceModel::instance()->sigDeviceInfoChanged(node);
    m_grid->setZoom(zoom);
    m_grid->repaint();
    const PhoneCard card = m_grid->cards().value(0);
    QCOMPARE(card.title, name);
    const QImage shot = m_grid->grab().toImage();
    QCOMPARE(shot.devicePixelRatio(), 1.0);
    // Left of the info icon, from the strip's top to below the card.
    const QRect strip = card.stripRect;
    const QRect nameArea(QPoint(strip.left() + 2, strip.top()),
                         QPoint(card.infoIconRect.left() - 1, strip.bottom() + 6));
    const QPair<int, int> ink = inkRows(shot, nameArea);
    QVERIFY2(ink.first >= 0, "no name painted");

    // The same text alone, in the same font, nothing around it.
    QFont font(m_grid->font());
    font.setPixelSize(int(14 * zoom / 100.0));
    QImage alone(400, 200, QImage::Format_RGB32);
    alone.fill(Qt::white);
    {
        QPainter painter(&alone);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        painter.setPen(QColor(31, 31, 31));
        painter.drawText(QPoint(10, 100), name);
    }
    const QPair<int, int> whole = inkRows(alone, alone.rect());
    const int shown = ink.second - ink.first + 1;
    const int full = whole.second - whole.first + 1;
    QVERIFY2(shown >= full, qPrintable(QStringLiteral("%1 of %2 rows").arg(shown).arg(full)));
    QVERIFY2(ink.first > card.appIconRect.bottom() && ink.second < strip.bottom() - 1,
             qPrintable(QStringLiteral("rows %1 to %2 in a strip of %3 to %4")
                            .arg(ink.first).arg(ink.second).arg(strip.top()).arg(strip.bottom())));
    if (zoom == 100 && name.startsWith(QLatin1Char('g')))
        QVERIFY(testkit::saveScreen(m_grid.get(), QStringLiteral("card_grid_name_gypq_jy")));
}

void TstPhoneGroupWid::refreshHeldInsideTheModelDoesNotBlockPainting()
{
    // Held for up to a minute, and painting must be done in half of it: a
    // grid that waited for the held pass would take the whole minute, where
    // a sanitized build on a loaded machine takes a few seconds.
    constexpr int kHoldMs = 60000;
    ModelHold hold("QRA0000006", kHoldMs); // under maintenance: never selected
    selectAll();
    QTRY_VERIFY(m_grid->refreshPassCount() > 0);
    QVERIFY(hold.hold());
    QTest::qWait(50); // a pass that was under way has finished or now waits
    const int passesBefore = m_grid->refreshPassCount();

    QElapsedTimer clock;
    clock.start();
    // Thirty layouts, each asking for a pass while the first one waits.
    for (int i = 0; i < 30; ++i)
        m_grid->setZoom(i % 2 ? 60 : 70);
    QTest::qWait(100); // the worker now waits inside the model
    const PhoneCard card = m_grid->cards().first();
    sendMove(m_grid.get(), card.titleRect.center());
    m_grid->repaint();
    const QImage painted = m_grid->grab().toImage();
    const qint64 elapsed = clock.elapsed();
    QVERIFY(m_grid->cards().first().hover);
    QVERIFY(!painted.isNull());
    QVERIFY2(elapsed < kHoldMs / 2, qPrintable(QString::number(elapsed)));
    QCOMPARE(m_grid->refreshPassCount(), passesBefore); // still held

    QElapsedTimer sinceLetGo;
    sinceLetGo.start();
    hold.letGo();
    // The held pass and at most one waiting pass run, not one per layout;
    // the once-a-second timer adds a pass for each second this took (a
    // sanitized build on a loaded machine takes seconds), and a pass that
    // was past the model's lock when the hold began may end after the count
    // above was taken (4 passes in 0.4 s seen under ThreadSanitizer).
    QTRY_VERIFY(m_grid->refreshPassCount() >= passesBefore + 1);
    QTest::qWait(300);
    const int passes = m_grid->refreshPassCount() - passesBefore;
    const int ticks = int(sinceLetGo.elapsed() / 1000) + 1;
    QVERIFY2(passes <= 3 + ticks && passes < 30,
             qPrintable(QStringLiteral("%1 passes in %2 ms").arg(passes).arg(sinceLetGo.elapsed())));
}

void TstPhoneGroupWid::teardownWaitsForTheRunningPass()
{
    ModelHold hold("QRA0000006");
    selectAll();
    QVERIFY(hold.hold());
    m_grid->setZoom(50); // a pass that now waits inside the model
    QTest::qWait(50);
    QElapsedTimer clock;
    clock.start();
    // The model is let go 100 ms into the teardown, however long the steps
    // above took on a loaded machine.
    std::thread release([&hold] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        hold.letGo();
    });
    m_grid.reset(); // stops the timer, waits for the pass, then frees the cards
    const qint64 elapsed = clock.elapsed();
    release.join();
    QVERIFY2(elapsed >= 50, qPrintable(QString::number(elapsed)));
}

void TstPhoneGroupWid::cardsShowFramesFromTheStandIn()
{
    m_model->setAutoRefresh(true);
    for (const char *cid : {"QRA0000001", "QRB0000003", "QRA0000004"})
        m_model->selectDevice(0, cid, true);
    QCOMPARE(m_grid->cards().size(), 3);
    QVERIFY(waitUntil([this] { return everyCardShowsAFrame(*m_grid); }, kWaitMs));

    // The marker corner shows at the card's top-left, under the title bar's tint.
    m_grid->repaint();
    const QImage painted = m_grid->grab().toImage();
    for (const PhoneCard &card : m_grid->cards()) {
        const QColor c = painted.pixelColor(card.imageRect.topLeft() + QPoint(3, 3));
        QVERIFY2(c.red() > 150 && c.green() < 60 && c.blue() < 60, qPrintable(c.name()));
    }
    // Frames keep coming once a second.
    const quint32 first = standin::readFrame(m_grid->cards().first().image).counter;
    QVERIFY(waitUntil([&] { return standin::readFrame(m_grid->cards().first().image).counter > first; }, 5000));
}

void TstPhoneGroupWid::cardsShowFramesTheRightWayUp_data()
{
    QTest::addColumn<bool>("landscapeCards");
    QTest::addColumn<bool>("landscapeFrames"); // the model's pictures turned for landscape
    QTest::newRow("portrait cards, portrait pictures") << false << false;
    QTest::newRow("landscape cards, landscape pictures") << true << true;
    QTest::newRow("landscape cards, portrait pictures") << true << false;
    QTest::newRow("portrait cards, landscape pictures") << false << true;
}

// Each card shows the model's picture of its phone, turned a quarter while
// painted when its orientation is not the cell's: counter-clockwise when it
// is taller than wide, clockwise otherwise. The stand-in's red corner tells
// how the model's picture and the painted card are turned.
void TstPhoneGroupWid::cardsShowFramesTheRightWayUp()
{
    QFETCH(bool, landscapeCards);
    QFETCH(bool, landscapeFrames);
    m_model->setHortial(landscapeFrames, QString());
    m_model->setAutoRefresh(true);
    m_grid->setOrientation(landscapeCards ? 1 : 0);
    for (const char *cid : {"QRA0000001", "QRB0000003"}) // one phone of each SDK
        m_model->selectDevice(0, cid, true);
    QCOMPARE(m_grid->cards().size(), 2);
    QVERIFY(waitUntil([this] { return everyCardShowsAFrame(*m_grid); }, kWaitMs));

    m_grid->repaint();
    const QImage painted = m_grid->grab().toImage();
    const auto isMarker = [&painted](const QPoint &at) {
        const QColor c = painted.pixelColor(at * painted.devicePixelRatio());
        return c.red() > 150 && c.green() < 60 && c.blue() < 60;
    };
    for (const PhoneCard &card : m_grid->cards()) {
        const QImage picture = m_model->getImage(card.cid, false);
        const standin::FrameReading frame = standin::readFrame(picture);
        QVERIFY2(frame.valid, qPrintable(card.cid));
        QCOMPARE(frame.quarterTurns, landscapeFrames ? 1 : 0);
        int turns = frame.quarterTurns;
        if ((picture.width() > picture.height()) != landscapeCards)
            turns += picture.height() > picture.width() ? 1 : 3;
        // The frame's top-left corner as the card shows it, in the order of
        // quarter turns counter-clockwise: top-left, bottom-left,
        // bottom-right, top-right.
        const QRect cell = card.imageRect.adjusted(3, 3, -3, -3);
        const QPoint corners[4] = {cell.topLeft(), cell.bottomLeft(), cell.bottomRight(), cell.topRight()};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(isMarker(corners[i]) == (i == turns % 4),
                     qPrintable(QStringLiteral("%1: corner %2 of 4, picture %3x%4 turned %5")
                                    .arg(card.cid)
                                    .arg(i)
                                    .arg(picture.width())
                                    .arg(picture.height())
                                    .arg(frame.quarterTurns)));
    }
    QVERIFY(testkit::saveScreen(m_grid.get(), QStringLiteral("card_grid_%1_cards_%2_pictures")
                                                  .arg(landscapeCards ? "landscape" : "portrait",
                                                       landscapeFrames ? "landscape" : "portrait")));
}

// Scrolled through sixty landscape cards of portrait pictures, the grid
// keeps the composed overlays of the cards on screen, never of those gone by.
void TstPhoneGroupWid::overlaysAreKeptForCardsOnScreenOnly()
{
    withoutStreams(); // every card shows the default picture, portrait
    m_env.fake.loadLargeAccount(1, 60);
    QVERIFY(m_env.refresh());
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *grid = new ZELPhoneGroupWid;
    area.setWidget(grid);
    area.resize(600, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    grid->setZoom(50);
    grid->setOrientation(1);
    m_model->selectAll();
    QCOMPARE(grid->cards().size(), 60);
    QScrollBar *bar = area.verticalScrollBar();
    QVERIFY(bar->maximum() > 2 * area.viewport()->height());
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep() / 2) {
        bar->setValue(value);
        grid->repaint();
        const QRect shown(grid->mapFrom(area.viewport(), QPoint(0, 0)), area.viewport()->size());
        int onScreen = 0; // a card, or its hover shadow, reaches the view
        for (const PhoneCard &card : grid->cards())
            onScreen += card.cardRect.adjusted(-8, -8, 8, 8).intersects(shown) ? 1 : 0;
        QVERIFY2(grid->keptOverlayCount() > 0 && grid->keptOverlayCount() <= onScreen,
                 qPrintable(QStringLiteral("%1 kept, %2 on screen").arg(grid->keptOverlayCount()).arg(onScreen)));
    }
}

void TstPhoneGroupWid::aKeptOverlayShowsWhatTheCardShowsNow_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : {"untick", "rename", "playing", "developer mode", "hover", "title hover", "picture"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

// A card's overlay (all but its picture) is composed once and drawn again by
// later repaints; whatever the card comes to show, the grid draws exactly
// what a grid built afresh with the same state draws.
void TstPhoneGroupWid::aKeptOverlayShowsWhatTheCardShowsNow()
{
    QFETCH(QString, change);
    withoutStreams();
    const QString cid = QStringLiteral("QRA0000002");
    // A new picture, then a refresh pass.
    const auto showPicture = [&cid](ZELPhoneGroupWid *grid, const QImage &picture) {
        givePicture(cid, picture);
        grid->refreshImages();
    };
    m_grid->setOrientation(1); // the portrait pictures are turned
    m_model->selectDevice(1, "QRA0000001", true);
    m_model->selectDevice(1, cid, true);
    QVERIFY(waitUntil([&] { return screenshotsCame({QStringLiteral("QRA0000001"), cid}); }, kWaitMs));
    showPicture(m_grid.get(), pictureOf(Qt::darkCyan));
    m_grid->repaint();
    const QImage before = m_grid->grab().toImage();

    LogicStruct::device_node renamed = ZELGroupDeviceModel::instance()->getDeviceInfoById(cid);
    renamed.title = QStringLiteral("改名后的云机");
    LogicStruct::device_app_info devMode{};
    devMode.cid = cid;
    devMode.total = 2;
    devMode.rootAppsCount = 2;
    // Done to the grid under test, then to a grid built afresh: what comes
    // from the model holds for both, what the pointer does is per grid.
    const auto apply = [&](ZELPhoneGroupWid *grid) {
        const PhoneCard card = grid->cards().at(1);
        if (change == "untick")
            m_model->deleteOperateDevice(QStringList{cid});
        else if (change == "rename")
            emit ZELGroupDeviceModel::instance()->sigDeviceInfoChanged(renamed);
        else if (change == "playing")
            emit m_model->sigStartPlay(cid);
        else if (change == "developer mode")
            m_model->setDeviceAppInfo({devMode});
        else if (change == "hover")
            sendMove(grid, card.imageRect.center());
        else if (change == "title hover")
            sendMove(grid, card.titleRect.center());
        else if (change == "picture")
            showPicture(grid, pictureOf(Qt::darkMagenta));
    };
    apply(m_grid.get());
    m_grid->repaint();
    const QImage after = m_grid->grab().toImage();
    QVERIFY2(after != before, "the change shows on the card");

    ZELPhoneGroupWid fresh(m_host.get());
    fresh.resize(m_grid->size());
    fresh.setOrientation(1);
    fresh.rebuildCards();
    fresh.refreshImages();
    apply(&fresh);
    fresh.repaint();
    // The other card's screenshot may come in meanwhile: the changed card,
    // with its shadow, is compared.
    const QRect area = m_grid->cards().at(1).cardRect.adjusted(-8, -8, 8, 8);
    const auto part = [&area](const QImage &shot) {
        return shot.copy(QRect(area.topLeft() * shot.devicePixelRatio(), area.size() * shot.devicePixelRatio()));
    };
    QCOMPARE(part(after), part(fresh.grab().toImage()));
}

// Auto-refresh brings every card on screen a new picture each second: the
// cards show them without composing anything of the cards again.
void TstPhoneGroupWid::newPicturesComposeNoOverlayAgain()
{
    withoutStreams();
    m_grid->setZoom(50);
    for (int orientation : {0, 1}) {
        m_grid->setOrientation(orientation); // landscape cells turn the portrait pictures
        selectAll();
        QVERIFY(waitUntil([this] { return screenshotsCame(kSelectable); }, kWaitMs));
        m_grid->refreshImages();
        m_grid->repaint();
        const int composed = m_grid->composedOverlayCount();
        QVERIFY(m_grid->keptOverlayCount() > 0);
        for (int pass = 0; pass < 3; ++pass) {
            QList<QColor> colours;
            for (int i = 0; i < kSelectable.size(); ++i) {
                colours << QColor::fromHsv((i * 45 + pass * 20) % 360, 200, 200);
                // The streams' pictures: 32-bit with an alpha channel.
                givePicture(kSelectable.at(i), pictureOf(colours.last(), QImage::Format_ARGB32));
            }
            m_grid->refreshImages();
            m_grid->repaint();
            const QImage shot = m_grid->grab().toImage();
            const QList<PhoneCard> cards = m_grid->cards();
            for (int i = 0; i < cards.size(); ++i) {
                if (!m_grid->rect().contains(cards.at(i).cardRect))
                    continue;
                QCOMPARE(pictureColour(shot, cards.at(i)).rgb(), colours.at(kSelectable.indexOf(cards.at(i).cid)).rgb());
            }
        }
        QCOMPARE(m_grid->composedOverlayCount(), composed);
        m_model->cancelSelect();
    }
}

// The pictures a pass replaces go back to its caller: the last copy of a
// stream's picture whose copier has given it up frees its pages as it goes,
// and the worker lets go of them after asking for the repaint, not under the
// card mutex the repaint waits for.
void TstPhoneGroupWid::aPassHandsBackThePicturesItReplaced()
{
    withoutStreams();
    const QString cid = QStringLiteral("QRA0000001");
    m_model->selectDevice(1, cid, true);
    QVERIFY(waitUntil([&] { return screenshotsCame({cid}); }, kWaitMs));
    // A picture that tells when its last copy goes.
    struct Tracked
    {
        QImage pixels;
        bool *gone;
    };
    bool gone = false;
    {
        auto *tracked = new Tracked{pictureOf(Qt::darkCyan, QImage::Format_ARGB32), &gone};
        const QImage picture(tracked->pixels.constBits(), tracked->pixels.width(), tracked->pixels.height(),
                             tracked->pixels.bytesPerLine(), QImage::Format_ARGB32,
                             [](void *info) {
                                 auto *t = static_cast<Tracked *>(info);
                                 *t->gone = true;
                                 delete t;
                             },
                             tracked);
        givePicture(cid, picture);
    }
    m_grid->refreshImages();
    m_grid->repaint();
    givePicture(cid, pictureOf(Qt::darkMagenta, QImage::Format_ARGB32));
    QVERIFY2(!gone, "the card still shows it");
    QVector<QImage> replaced = m_grid->refreshImages();
    QVERIFY2(!gone, "handed back, not let go of in the pass");
    QCOMPARE(m_grid->cards().at(0).image.pixelColor(0, 0), QColor(Qt::darkMagenta));
    replaced.clear();
    QVERIFY(gone);
}

void TstPhoneGroupWid::picturesThatSeeThroughShowOverWhite_data()
{
    QTest::addColumn<QColor>("picture");
    QTest::addColumn<int>("format");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<bool>("streamed"); // copied as a stream's frame, which notes its opacity
    QTest::newRow("opaque") << QColor(200, 30, 40) << int(QImage::Format_ARGB32) << QColor(200, 30, 40) << false;
    QTest::newRow("opaque, premultiplied") << QColor(200, 30, 40) << int(QImage::Format_ARGB32_Premultiplied)
                                           << QColor(200, 30, 40) << false;
    QTest::newRow("clear") << QColor(200, 30, 40, 0) << int(QImage::Format_ARGB32) << QColor(Qt::white) << false;
    QTest::newRow("half clear") << QColor(0, 0, 0, 128) << int(QImage::Format_ARGB32) << QColor(127, 127, 127)
                                << false;
    QTest::newRow("opaque, streamed") << QColor(200, 30, 40) << int(QImage::Format_ARGB32) << QColor(200, 30, 40)
                                      << true;
    QTest::newRow("half clear, streamed") << QColor(0, 0, 0, 128) << int(QImage::Format_ARGB32)
                                          << QColor(127, 127, 127) << true;
}

// Opaque pictures are drawn as plain copies; one with any pixel that lets
// the card's white through is blended over it as before.
void TstPhoneGroupWid::picturesThatSeeThroughShowOverWhite()
{
    QFETCH(QColor, picture);
    QFETCH(int, format);
    QFETCH(QColor, shown);
    withoutStreams();
    const QString cid = QStringLiteral("QRA0000002");
    m_model->selectDevice(1, cid, true);
    QVERIFY(waitUntil([&] { return screenshotsCame({cid}); }, kWaitMs));
    m_grid->repaint(); // on screen: its picture is looked at in the pass
    QFETCH(bool, streamed);
    QImage given = pictureOf(picture, QImage::Format(format));
    given.setPixelColor(3, 3, QColor(255, 255, 255)); // one opaque pixel does not make it opaque
    ZELFrameCopier copier;
    if (streamed) {
        given = copier.copyFrame(given, false);
        QCOMPARE(ZELFrameCopier::isOpaque(given), picture.alpha() == 255);
    }
    givePicture(cid, given);
    m_grid->refreshImages();
    m_grid->repaint();
    const QColor painted = pictureColour(m_grid->grab().toImage(), m_grid->cards().first());
    QVERIFY2(qAbs(painted.red() - shown.red()) <= 2 && qAbs(painted.green() - shown.green()) <= 2
                 && qAbs(painted.blue() - shown.blue()) <= 2,
             qPrintable(painted.name()));
}

void TstPhoneGroupWid::aPartOfTheGridPaintsAsTheWhole_data()
{
    // Which part is painted, from the cards of the grid at 30 %, where the
    // gaps are narrower than a hover shadow.
    QTest::addColumn<QString>("part");
    QTest::newRow("the hovered card with its shadow") << "hovered";
    QTest::newRow("a band across the lines between two rows") << "between rows";
    QTest::newRow("from inside a gap between two cards") << "from a gap";
    QTest::newRow("the lower half") << "lower half";
    QTest::newRow("below the last row") << "below";
}

// The white between the cards is painted row by row with the cards: any
// part of the grid a repaint asks for shows what a whole paint shows there.
void TstPhoneGroupWid::aPartOfTheGridPaintsAsTheWhole()
{
    QFETCH(QString, part);
    withoutStreams();
    m_env.fake.loadLargeAccount(1, 37);
    QVERIFY(m_env.refresh());
    m_grid->setZoom(30);
    m_model->selectAll();
    const QList<PhoneCard> cards = m_grid->cards();
    QCOMPARE(cards.size(), 37);
    QVERIFY(waitUntil([&] { return screenshotsCame(cardCids(*m_grid)); }, kWaitMs));
    m_grid->refreshImages();
    int perRow = 0;
    while (perRow < cards.size() && cards.at(perRow).cardRect.top() == cards.first().cardRect.top())
        ++perRow;
    QVERIFY(perRow > 2 && cards.size() % perRow != 0); // the last row is shorter
    const PhoneCard hovered = cards.at(perRow + 1); // second row, second card
    sendMove(m_grid.get(), hovered.imageRect.center());
    QVERIFY(m_grid->cards().at(perRow + 1).hover);

    const QRect gridRect = m_grid->rect();
    const int rowLine = cards.at(perRow).cardRect.top(); // the second row's first line
    const int gapX = (cards.at(0).cardRect.right() + cards.at(1).cardRect.left()) / 2;
    const QMap<QString, QRect> parts{
        {"hovered", hovered.cardRect.adjusted(-5, -5, 5, 5)},
        {"between rows", QRect(0, rowLine - 6, gridRect.width(), 12)},
        {"from a gap", QRect(gapX, cards.first().imageRect.center().y(), 90, 170)},
        {"lower half", QRect(0, gridRect.height() / 2 + 1, gridRect.width(), gridRect.height() / 2)},
        {"below", QRect(0, cards.last().cardRect.bottom() - 2, gridRect.width(), 40)},
    };
    const QRect area = parts.value(part) & gridRect;
    QVERIFY(!area.isEmpty());

    const auto rendered = [this](const QRegion &region) {
        QImage shot(m_grid->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::magenta); // what no paint covers shows
        m_grid->render(&shot, region.isEmpty() ? QPoint() : region.boundingRect().topLeft(), region,
                       QWidget::RenderFlags()); // nothing beneath: the grid paints every pixel
        return shot;
    };
    const QImage whole = rendered(QRegion());
    // Every pixel is painted: white where no card lies.
    QPoint unpainted(-1, -1);
    for (int y = 0; y < whole.height() && unpainted.x() < 0; ++y)
        for (int x = 0; x < whole.width() && unpainted.x() < 0; ++x)
            if (whole.pixel(x, y) == QColor(Qt::magenta).rgba())
                unpainted = QPoint(x, y);
    QVERIFY2(unpainted.x() < 0, qPrintable(QStringLiteral("unpainted at %1,%2").arg(unpainted.x()).arg(unpainted.y())));
    // The shadow reaches into the white beside and below the card, painted
    // before the card: the next row's white does not cover it.
    const QRect card = hovered.cardRect;
    for (const QPoint &beyond : {QPoint(card.center().x(), card.bottom() + 3), QPoint(card.right() + 3, card.center().y()),
                                 QPoint(card.center().x(), card.top() - 3)})
        QVERIFY2(whole.pixelColor(beyond) != QColor(Qt::white), qPrintable(whole.pixelColor(beyond).name()));
    const QImage partOnly = rendered(QRegion(area));
    QCOMPARE(partOnly.copy(area), whole.copy(area));
}

void TstPhoneGroupWid::thirtyPhoneGrid()
{
    m_env.fake.loadLargeAccount(1, 30);
    QVERIFY(m_env.refresh());
    m_model->setAutoRefresh(true);
    std::list<LogicStruct::device_app_info> apps;
    int n = 0;
    for (const LogicStruct::device_node &node : ZELGroupDeviceModel::instance()->getGroupDeivce(1)) {
        LogicStruct::device_app_info info{};
        info.cid = node.cid;
        info.total = n % 4 == 3 ? 0 : 4;
        info.rootAppsCount = n % 4 == 0 ? 4 : (n % 4 == 1 ? 0 : 2);
        apps.push_back(info);
        ++n;
    }
    m_model->setDeviceAppInfo(apps);

    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *grid = new ZELPhoneGroupWid;
    area.setWidget(grid);
    area.resize(1000, 700);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    grid->setZoom(50);
    m_model->selectAll();
    QCOMPARE(grid->cards().size(), 30);
    m_model->deleteOperateDevice(QStringList{"QR00000003", "QR00000007"});
    // Unticked cards keep their screenshot: only operated phones stream.
    const auto framesShown = [grid] {
        for (const PhoneCard &card : grid->cards())
            if (card.checked && !standin::readFrame(card.image).valid)
                return false;
        return true;
    };
    QVERIFY(waitUntil(framesShown, kWaitMs));
    emit m_model->sigStartPlay("QR00000005");
    const PhoneCard hovered = grid->cards().at(9);
    sendMove(grid, hovered.titleRect.center());

    // The whole grid, as tall as its rows.
    area.resize(1000, grid->minimumHeight());
    QTRY_COMPARE(grid->height(), grid->minimumHeight());
    grid->repaint();
    QVERIFY(testkit::saveScreen(grid, "card_grid_30"));
    // All 30 cards are laid out within the grid.
    for (const PhoneCard &card : grid->cards())
        QVERIFY(grid->rect().contains(card.cardRect));
}

// A phone without a screenshot yet shows the default picture under the white
// phone id: the id must stand out from it (contrast of at least 4.5 to 1).
void TstPhoneGroupWid::phoneIdReadableOverTheDefaultThumbnail()
{
    withoutStreams();
    selectAll();
    const PhoneCard card = m_grid->cards().value(0);
    QVERIFY(!card.image.isNull());
    const QImage shot = m_grid->grab().toImage();
    // Right end of the title bar: the bar over the picture, clear of the box and the id.
    const QPoint probe(card.titleRect.right() - 4, card.titleRect.center().y());
    const QColor under = shot.pixelColor(probe * shot.devicePixelRatio());
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance = 0.2126 * linear(under.redF()) + 0.7152 * linear(under.greenF())
                             + 0.0722 * linear(under.blueF());
    const double contrast = 1.05 / (luminance + 0.05);
    QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("white on %1: %2").arg(under.name()).arg(contrast)));
}

// A phone open in a player: its card's picture is dimmed and "正在播流..."
// stands straight on it in the accent blue, with nothing behind the text.
void TstPhoneGroupWid::playingTextStandsOnTheDimmedPicture()
{
    withoutStreams();
    selectAll();
    const QString cid = m_grid->cards().value(0).cid;
    QVERIFY(waitUntil([&] { return screenshotsCame({cid}); }, kWaitMs));
    const QColor light(235, 235, 235);
    givePicture(cid, pictureOf(light));
    m_grid->refreshImages();
    emit m_model->sigStartPlay(cid);
    QVERIFY(m_grid->cards().value(0).playing);
    m_grid->refreshImages(); // the pass that follows shows it
    m_grid->repaint();
    const PhoneCard card = m_grid->cards().value(0);
    const QImage shot = m_grid->grab().toImage();
    const auto at = [&shot](const QPoint &p) { return shot.pixelColor(p * shot.devicePixelRatio()); };

    // The picture under a 30/255 veil of RGB (30, 30, 30).
    const auto dim = [](int c) { return (c * 225 + 30 * 30 + 127) / 255; };
    const QColor dimmed(dim(light.red()), dim(light.green()), dim(light.blue()));
    const QColor beside = at(QPoint(card.imageRect.left() + 6, card.imageRect.bottom() - 6));
    QVERIFY2(qAbs(beside.red() - dimmed.red()) <= 2 && qAbs(beside.blue() - dimmed.blue()) <= 2,
             qPrintable(beside.name() + " for " + dimmed.name()));

    // Around the middle: the text's blue, and nothing lighter than the
    // dimmed picture (no backing).
    const QColor blue(QStringLiteral("#3A7BFD"));
    int bluish = 0;
    int lighter = 0;
    const QPoint centre = card.imageRect.center();
    for (int dy = -6; dy <= 6; ++dy) {
        for (int dx = -40; dx <= 40; ++dx) {
            const QColor c = at(centre + QPoint(dx, dy));
            lighter += c.lightness() > dimmed.lightness() + 3 ? 1 : 0;
            bluish += qAbs(c.red() - blue.red()) < 24 && qAbs(c.green() - blue.green()) < 24
                              && qAbs(c.blue() - blue.blue()) < 24
                          ? 1
                          : 0;
        }
    }
    QVERIFY2(lighter == 0, qPrintable(QStringLiteral("%1 pixels lighter than the picture").arg(lighter)));
    QVERIFY2(bluish >= 10, qPrintable(QStringLiteral("%1 pixels of the text's blue").arg(bluish)));
    QVERIFY(testkit::saveScreen(m_grid.get(), QStringLiteral("card_grid_playing")));
    emit m_model->sigStopPlay(cid);
}

QTEST_MAIN(TstPhoneGroupWid)
#include "tst_phonegroupwid.moc"
