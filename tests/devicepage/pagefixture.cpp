#include "pagefixture.h"

#include "screens.h"
#include "skinresources.h"
#include "widgetfinders.h"

#include "bdplayerdestory.h"
#include "kscloudplay.h"
#include "standincontrol.h"
#include "swplay_u.h"
#include "zelbasepopupwid.h"
#include "zelconfirmwid.h"
#include "zeldevicemodel.h"
#include "zeldevicewid.h"
#include "zelplayerdestory.h"
#include "zeltoastwid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace pagetest {

namespace {

// Qt fades a line edit's clear button in and out with an animation that
// nothing owns and that frees itself once it has run out. A field deleted in
// mid-fade leaves that to Qt's animation timer, which may never run again
// before the test program ends.
bool clearButtonsAtRest(const QWidget *window)
{
    for (const QLineEdit *field : window->findChildren<QLineEdit *>()) {
        for (const QToolButton *button : field->findChildren<QToolButton *>()) {
            const QVariant opacity = button->property("opacity");
            if (opacity.isValid() && opacity.toReal() > 0.0 && opacity.toReal() < 1.0)
                return false;
        }
    }
    return true;
}

} // namespace

const QStringList kSelectable{"QRA0000001", "QRA0000002", "QRA0000004", "QRA0000007",
                              "QRB0000003", "QRB0000005", "QRB0000008", "QRB0000010"};

bool PageFixture::start()
{
    if (!env.start() || !testkit::linkResourcesInto(env.folder.workingDir()))
        return false;
    KSCLOUD_ENV_Init("log");
    SWRuntime::getInstance()->init(2, (QDir::currentPath() + QStringLiteral("/baiduyun")).toLocal8Bit().constData());
    testkit::useProgramStyle();
    return true;
}

void PageFixture::stop()
{
    ZELDeviceModel::instance()->destory();
    apitest::freeReleasedControls();
    // As the program shuts down: the destroyers hand back every SDK object first.
    QVERIFY(QTest::qWaitFor([] { return ZELPlayerDestory::bAllClear() && BDPlayerDestory::bAllClear(); }, 10000));
    KSCLOUD_ENV_Deinit();
    SWRuntime::getInstance()->deinit();
}

bool PageFixture::newPage()
{
    // Qt runs no cleanup() after a failed init(): a page still here is the one
    // of a row whose init() failed, and it goes first.
    if (m_main)
        dropPage();
    standin::reset();
    standin::PhoneScript calm;
    calm.connectDelayMs = 20;
    calm.fps = 5;
    standin::setDefaultScript(calm);
    env.fake.clearFailures();
    env.fake.setDelayRule(nullptr);
    env.fake.loadSampleAccount();
    apitest::Environment::clearModels();

    m_main = new QWidget;
    m_main->setObjectName(QStringLiteral("mainWindowStandIn"));
    m_main->resize(1280, 720);
    auto *layout = new QVBoxLayout(m_main);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *page = new ZELDeviceWid(m_main);
    m_page = page;
    layout->addWidget(page);
    QObject::connect(page, &ZELDeviceWid::sigFunction, m_main,
                     [this](int action, const QString &data) { m_actions << QStringLiteral("%1 %2").arg(action).arg(data); });
    setMainWidget(m_main);
    m_main->show();
    // As in the program: the page exists before the lists arrive.
    if (!QTest::qWaitForWindowExposed(m_main) || !env.refresh())
        return false;
    env.fake.clearRequests();
    return true;
}

void PageFixture::dropPage()
{
    discardPopups();
    QVERIFY(apitest::waitUntil([this] { return clearButtonsAtRest(m_main); }, 5000));
    delete m_main;
    ZELDeviceModel::instance()->destory();
    apitest::Environment::clearModels();
    m_actions.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget *PageFixture::ownChild(QWidget *page, const char *name)
{
    if (!page)
        return nullptr;
    const QWidget *list = page->findChild<QWidget *>(QStringLiteral("widget_list"));
    for (QWidget *w : page->findChildren<QWidget *>(QLatin1String(name)))
        if (!list || w == list || !list->isAncestorOf(w))
            return w;
    return nullptr;
}

ZELDeviceWid *PageFixture::page() const
{
    return static_cast<ZELDeviceWid *>(m_page.data());
}

void PageFixture::click(const char *buttonName) const
{
    click(child<QAbstractButton>(buttonName));
}

void PageFixture::click(QAbstractButton *button) const
{
    QVERIFY2(button, "no such button");
    QVERIFY2(button->isVisible() && button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

QList<testkit::RecordedRequest> PageFixture::apiRequests() const
{
    QList<testkit::RecordedRequest> out;
    for (const testkit::RecordedRequest &req : env.fake.requests())
        if (!req.path.startsWith("/screenshot/"))
            out << req;
    return out;
}

testkit::RecordedRequest PageFixture::waitForRequest(const QByteArray &path) const
{
    apitest::waitUntil([&] { return !env.fake.requestsTo(path).isEmpty(); });
    return env.fake.requestsTo(path).value(0);
}

void PageFixture::chooseInOpenMenu(const QString &id)
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY2(menu, "no menu is open");
    for (QAction *action : menu->actions())
        if (action->property("id").toString() == id) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + id));
}

void PageFixture::chooseInNextMenu(const QString &id)
{
    QTimer::singleShot(0, [id] { chooseInOpenMenu(id); });
}

QStringList PageFixture::takeActions()
{
    const QStringList out = m_actions;
    m_actions.clear();
    return out;
}

QStringList PageFixture::toasts()
{
    return testkit::toastTexts();
}

QList<int> PageFixture::toastKinds()
{
    QList<int> kinds;
    for (ZELToastWid *toast : testkit::findToasts())
        kinds << toast->type();
    return kinds;
}

QStringList PageFixture::confirmTexts()
{
    const QList<ZELConfirmWid *> boxes = testkit::findConfirmBoxes();
    if (boxes.isEmpty())
        return {};
    return {testkit::confirmTitle(boxes.last()), testkit::confirmText(boxes.last())};
}

bool PageFixture::answerConfirm(bool ok)
{
    const QList<ZELConfirmWid *> boxes = testkit::findConfirmBoxes();
    if (boxes.isEmpty() || !testkit::clickConfirm(boxes.last(), ok))
        return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

void PageFixture::discardPopups()
{
    testkit::discardPopups();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace pagetest
