#include "pagefixture.h"

#include "kscloudplay.h"
#include "standincontrol.h"
#include "swplay_u.h"
#include "zelbasepopupwid.h"
#include "zelconfirmwid.h"
#include "zeldevicemodel.h"
#include "zeldevicewid.h"
#include "zeltoastwid.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace pagetest {

const QStringList kSelectable{"QRA0000001", "QRA0000002", "QRA0000004", "QRA0000007",
                              "QRB0000003", "QRB0000005", "QRB0000008", "QRB0000010"};

namespace {

QStringList labelTexts(const QWidget *w)
{
    QStringList out;
    QList<const QLabel *> labels;
    if (auto *self = qobject_cast<const QLabel *>(w))
        labels << self;
    for (const QLabel *l : w->findChildren<QLabel *>())
        labels << l;
    for (const QLabel *l : labels)
        if (!l->text().isEmpty())
            out << l->text();
    return out;
}

QList<ZELToastWid *> liveToasts()
{
    QList<ZELToastWid *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<ZELToastWid *>(w))
            if (t->isVisible())
                out << t;
    return out;
}

QList<ZELConfirmWid *> liveConfirms()
{
    QList<ZELConfirmWid *> out;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *box = qobject_cast<ZELConfirmWid *>(w))
            if (box->isVisible())
                out << box;
    return out;
}

} // namespace

bool PageFixture::start()
{
    if (!env.start())
        return false;
    KSCLOUD_ENV_Init("log");
    SWRuntime::getInstance()->init(2, (QDir::currentPath() + QStringLiteral("/baiduyun")).toLocal8Bit().constData());
    return true;
}

void PageFixture::stop()
{
    ZELDeviceModel::instance()->destory();
    KSCLOUD_ENV_Deinit();
    SWRuntime::getInstance()->deinit();
}

bool PageFixture::newPage()
{
    standin::reset();
    standin::PhoneScript calm;
    calm.connectDelayMs = 20;
    calm.fps = 5;
    standin::setDefaultScript(calm);
    env.fake.clearFailures();
    env.fake.setDelayRule(nullptr);
    env.fake.loadSampleAccount();
    apitest::Environment::clearModels();
    if (!env.refresh())
        return false;
    env.fake.clearRequests();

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
    return QTest::qWaitForWindowExposed(m_main);
}

void PageFixture::dropPage()
{
    closeConfirms();
    closeToasts();
    delete m_main;
    ZELDeviceModel::instance()->destory();
    apitest::Environment::clearModels();
    m_actions.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    QStringList out;
    for (ZELToastWid *t : liveToasts())
        out << labelTexts(t).join(QLatin1Char(' '));
    return out;
}

QList<QPair<int, int>> PageFixture::toastKindsAndSeconds()
{
    QList<QPair<int, int>> out;
    for (ZELToastWid *t : liveToasts())
        out << qMakePair(t->property("type").toInt(), t->property("seconds").toInt());
    return out;
}

void PageFixture::closeToasts()
{
    for (ZELToastWid *t : liveToasts()) {
        t->hide();
        t->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList PageFixture::confirmTexts()
{
    const QList<ZELConfirmWid *> boxes = liveConfirms();
    return boxes.isEmpty() ? QStringList() : labelTexts(boxes.last());
}

bool PageFixture::answerConfirm(bool ok)
{
    const QList<ZELConfirmWid *> boxes = liveConfirms();
    if (boxes.isEmpty())
        return false;
    const QString wanted = ok ? QStringLiteral("确定") : QStringLiteral("取消");
    for (QPushButton *button : boxes.last()->findChildren<QPushButton *>()) {
        if (button->text() == wanted && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return true;
        }
    }
    return false;
}

void PageFixture::closeConfirms()
{
    while (answerConfirm(false)) {
    }
}

} // namespace pagetest
