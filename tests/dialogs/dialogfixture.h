// What a dialog test needs: the sample account on the fake service, loaded
// into the models by the real refresh, the logged-in account's settings, the
// program's skins in the working folder, and a main window for the popups to
// cover; plus short ways to wait for requests and toasts.
#pragma once

#include "apifixture.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

class QWidget;
class ZELBasePopupWid;

namespace dialogtest {

class DialogEnv
{
public:
    DialogEnv();
    ~DialogEnv();
    Q_DISABLE_COPY(DialogEnv)

    // Once per test program.
    bool start();
    // Before each test: the sample account afresh, no failures or delays, an
    // empty journal, the models refreshed, nothing selected.
    bool reset();

    testkit::FakeService &fake() { return m_api.fake; }
    QWidget *mainWindow() const { return m_main; }

    // Requests that reached path, and a wait for the n-th of them.
    QList<testkit::RecordedRequest> requestsTo(const QByteArray &path) const { return m_api.fake.requestsTo(path); }
    bool waitForRequests(const QByteArray &path, int n, int timeoutMs = 5000) const;
    // The JSON body of the last request to path.
    QJsonObject lastBody(const QByteArray &path) const;
    QMap<QString, QString> lastQuery(const QByteArray &path) const;

    // The cids of the sample phones of one group, in server order.
    QStringList phonesOf(qint64 groupId) const { return m_api.fake.phoneCids(groupId); }

private:
    apitest::Environment m_api;
    QWidget *m_main = nullptr;
};

// Hosts content in a popup frame over the main window, as the controller does.
ZELBasePopupWid *showInPopup(const QString &title, QWidget *content);

// Waits until a visible toast shows text.
bool waitForToast(const QString &text, int timeoutMs = 5000);
// Types text into w as a user does: ASCII by keys, anything else committed by
// the input method (as CJK text arrives).
void typeText(QWidget *w, const QString &text);
// Lets queued results and deferred deletions run for a while.
void settle(int ms = 100);

} // namespace dialogtest
