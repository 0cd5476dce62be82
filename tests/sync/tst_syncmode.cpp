// The main window's sync mode, as the program builds it after a login over
// the fake service and the SDK stand-ins: the device page's sync button
// brings the sync page in place of the content area, the window keeps its
// title bar, leaving gives the device page back with its buttons and the
// device model agreeing, and entering again builds a new page.
#include "programtestkit.h"

#include "screens.h"
#include "widgetfinders.h"
#include "zelconfirmwid.h"
#include "zeldevicemodel.h"
#include "zeldevicewid.h"
#include "zelmainwid.h"
#include "zelobject.h"
#include "zelphonecontrolbase.h"
#include "zelphonesyncwid.h"
#include "zelsyncphoneitem.h"
#include "zelsyncphonewid.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using testkit::ProgramEnvironment;

namespace {

const QStringList kSynced{QStringLiteral("QRA0000001"), QStringLiteral("QRA0000002"), QStringLiteral("QRB0000003")};
const QString kLater = QStringLiteral("QRA0000004");

} // namespace

class TstSyncMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void enterLeaveAndEnterAgain();

private:
    ZELMainWid *mainWindow() const { return qobject_cast<ZELMainWid *>(ZELObject::instance()->getMainWid()); }
    template <typename T>
    T *child(const char *name) const { return mainWindow()->findChild<T *>(QLatin1String(name)); }
    void clickOnPage(const char *name) const;
    bool startSyncFromTheDevicePage();
    // The sync page lies in the panel below the title bar, filling it.
    bool syncPageFillsThePanel() const;

    std::unique_ptr<ProgramEnvironment> m_env;
};

void TstSyncMode::initTestCase()
{
    m_env = std::make_unique<ProgramEnvironment>();
    QVERIFY(m_env->isValid());
    QVERIFY(testkit::openMainWindow());
}

void TstSyncMode::cleanupTestCase()
{
    testkit::discardPopups();
    testkit::closeMainWindow();
}

void TstSyncMode::clickOnPage(const char *name) const
{
    auto *button = mainWindow()->devicePage()->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

bool TstSyncMode::startSyncFromTheDevicePage()
{
    clickOnPage("pushButton_syncPhone");
    ZELConfirmWid *box = testkit::findConfirmBoxes().value(0);
    return box && testkit::clickConfirm(box, true) && mainWindow()->syncPage();
}

bool TstSyncMode::syncPageFillsThePanel() const
{
    QWidget *panel = child<QWidget>("widget_bg");
    ZELPhoneSyncWid *page = mainWindow()->syncPage();
    return page && page->isVisible() && page->parentWidget() == panel &&
           page->geometry() == panel->contentsRect();
}

void TstSyncMode::enterLeaveAndEnterAgain()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    for (const QString &cid : kSynced)
        model->selectDevice(1, cid, true);
    // The device page in landscape, with auto-refresh and sync operation on.
    clickOnPage("pushButton_h");
    clickOnPage("pushButton_sync");
    QVERIFY(model->isAutoRefresh() && model->isSyncOperate());

    QVERIFY(startSyncFromTheDevicePage());
    QPointer<ZELPhoneSyncWid> first = mainWindow()->syncPage();
    QVERIFY(first->mainTile()->getCid() == kSynced.first());
    QTRY_VERIFY(syncPageFillsThePanel());
    for (const char *hidden : {"widget_user", "pushButton_upgrade", "widget_content"})
        QVERIFY2(child<QWidget>(hidden)->isHidden(), hidden);
    for (const char *shown : {"label_title", "label_ver", "pushButton_about", "pushButton_service", "pushButton_close"})
        QVERIFY2(child<QWidget>(shown)->isVisible(), shown);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the confirm box
    QTRY_COMPARE(first->mainTile()->state(), int(ZELSyncPhoneItem::ItemPlaying));
    const auto followersShown = [&first] {
        for (const SyncTileInfo &tile : first->followerGrid()->tiles())
            if (tile.status != ZELSyncPhoneWid::TileConnected || tile.image.isNull())
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(followersShown(), 10000);
    QVERIFY(testkit::saveScreen(mainWindow(), QStringLiteral("main_window_sync_mode")));

    // Maximised and restored, the page still fills the panel.
    mainWindow()->maximizeWindow();
    QTRY_VERIFY(syncPageFillsThePanel());
    mainWindow()->restoreWindow();
    QTRY_VERIFY(syncPageFillsThePanel());

    // A second call shows the same page.
    mainWindow()->showSyncPage();
    QCOMPARE(mainWindow()->syncPage(), first.data());
    QCOMPARE(mainWindow()->findChildren<ZELPhoneSyncWid *>().size(), 1);

    // Sync mode ran in portrait; leaving it.
    QTest::mouseClick(first->findChild<QPushButton *>("pushButton_exit"), Qt::LeftButton);
    QVERIFY(!mainWindow()->syncPage());
    QTRY_VERIFY(!first); // deleted once back in the event loop
    QVERIFY(mainWindow()->devicePage()->isVisible());
    for (const char *shown : {"widget_user", "pushButton_upgrade", "widget_content"})
        QVERIFY2(child<QWidget>(shown)->isVisible(), shown);

    // The device page's buttons and the model agree.
    auto checked = [this](const char *name) {
        return mainWindow()->devicePage()->findChild<QAbstractButton *>(QLatin1String(name))->isChecked();
    };
    QCOMPARE(model->isAutoRefresh(), checked("pushButton_autoRefresh"));
    QCOMPARE(model->isSyncOperate(), checked("pushButton_sync"));
    QVERIFY(checked("pushButton_h"));
    model->selectDevice(1, kLater, true); // a phone made after leaving takes the page's orientation
    QVERIFY(model->getControl(kLater));
    QVERIFY(model->getControl(kLater)->isHortial());
    for (const QString &cid : kSynced)
        QVERIFY(!model->isDevicePlaying(cid));

    // Entering again builds a new page.
    QVERIFY(startSyncFromTheDevicePage());
    QVERIFY(mainWindow()->syncPage() != nullptr);
    QTRY_VERIFY(syncPageFillsThePanel());
    QCOMPARE(mainWindow()->syncPage()->followerGrid()->tiles().size(), kSynced.size());
    QTest::mouseClick(mainWindow()->syncPage()->findChild<QPushButton *>("pushButton_exit"), Qt::LeftButton);
    QVERIFY(!mainWindow()->syncPage());
    model->cancelSelect();
}

int main(int argc, char **argv)
{
    return testkit::runProgramTest<TstSyncMode>(argc, argv);
}

#include "tst_syncmode.moc"
