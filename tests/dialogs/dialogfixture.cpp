#include "dialogfixture.h"

#include "screens.h"
#include "skinresources.h"
#include "widgetfinders.h"
#include "zelbasepopupwid.h"
#include "zelconfig.h"
#include "zeldevicemodel.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QTest>
#include <QWidget>

namespace dialogtest {

DialogEnv::DialogEnv() = default;

DialogEnv::~DialogEnv()
{
    testkit::discardPopups();
    delete m_main;
}

bool DialogEnv::start()
{
    if (!m_api.start())
        return false;
    if (!testkit::linkResourcesInto(m_api.folder.workingDir()))
        return false;
    ZELConfig::instance()->initUserConfig(QLatin1String(apitest::kAccount));
    m_main = new QWidget;
    m_main->setObjectName(QStringLiteral("mainWindow"));
    m_main->resize(1280, 720);
    m_main->setStyleSheet(QStringLiteral("QWidget#mainWindow{background-color:#F0F2F5;}"));
    m_main->show();
    setMainWidget(m_main);
    testkit::useProgramStyle();
    return true;
}

bool DialogEnv::reset()
{
    testkit::discardPopups();
    m_api.fake.loadSampleAccount();
    m_api.fake.clearFailures();
    m_api.fake.clearRequests();
    apitest::Environment::clearModels();
    if (!m_api.refresh())
        return false;
    m_api.fake.clearRequests();
    return true;
}

bool DialogEnv::waitForRequests(const QByteArray &path, int n, int timeoutMs) const
{
    return apitest::waitUntil([&] { return m_api.fake.requestsTo(path).size() >= n; }, timeoutMs);
}

QJsonObject DialogEnv::lastBody(const QByteArray &path) const
{
    const QList<testkit::RecordedRequest> list = m_api.fake.requestsTo(path);
    return list.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(list.last().body).object();
}

QMap<QString, QString> DialogEnv::lastQuery(const QByteArray &path) const
{
    const QList<testkit::RecordedRequest> list = m_api.fake.requestsTo(path);
    return list.isEmpty() ? QMap<QString, QString>() : testkit::FakeService::decodeQuery(list.last().rawQuery);
}

ZELBasePopupWid *showInPopup(const QString &title, QWidget *content)
{
    auto *frame = new ZELBasePopupWid(title, nullptr);
    frame->setContent(content);
    return frame;
}

bool waitForToast(const QString &text, int timeoutMs)
{
    return apitest::waitUntil([&] { return testkit::toastTexts().contains(text); }, timeoutMs);
}

void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QCoreApplication::sendEvent(w, &commit);
        }
    }
}

void settle(int ms)
{
    QTest::qWait(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace dialogtest
