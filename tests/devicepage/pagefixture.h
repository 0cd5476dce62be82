// What a device page test needs: the logic library against the fake service
// with the sample account loaded, both SDK stand-ins, a main window stand-in
// holding one device page, the action codes the page sends up, and ways to
// read and answer the toasts and confirm boxes it shows as a user would.
#pragma once

#include "apifixture.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class ZELDeviceWid;

namespace pagetest {

// The sample account's phones that "select all" selects: every group but -3,
// without the phone under maintenance (QRA0000006).
extern const QStringList kSelectable;

class PageFixture
{
public:
    // Once per test program: settings folder, logic threads, fake service, SDKs.
    bool start();
    // Once per test program, after the last page is gone: SDKs down.
    void stop();
    // A fresh page over a fresh main window, on the sample account.
    bool newPage();
    // Closes popups, deletes the page and its window, empties the models.
    void dropPage();

    // The page's own child of that name: the group rows and phone rows inside
    // it reuse some names (label_cal).
    template <typename T>
    T *child(const char *name) const
    {
        return qobject_cast<T *>(ownChild(m_page, name));
    }
    static QWidget *ownChild(QWidget *page, const char *name);
    ZELDeviceWid *page() const;
    QWidget *mainWindow() const { return m_main; }

    void click(const char *buttonName) const;
    void click(QAbstractButton *button) const;

    // Requests to the service's API (screenshot downloads left out).
    QList<testkit::RecordedRequest> apiRequests() const;
    // Waits for the first request to path and returns it (empty when none came).
    testkit::RecordedRequest waitForRequest(const QByteArray &path) const;

    // Picks the entry whose property "id" reads as id in the menu that is open
    // now, or in the one that opens next (a menu run with exec), as a user would.
    static void chooseInOpenMenu(const QString &id);
    static void chooseInNextMenu(const QString &id);

    // "code data" for every sigFunction of the page since the last take.
    QStringList takeActions();

    // Texts and kinds of the toasts on screen, oldest first.
    static QStringList toasts();
    static QList<int> toastKinds();
    // The title and text of the confirm box on screen; empty when none.
    static QStringList confirmTexts();
    static bool hasConfirm() { return !confirmTexts().isEmpty(); }
    // Presses OK (or Cancel) of the confirm box on screen.
    static bool answerConfirm(bool ok);
    // Toasts and popups gone.
    static void discardPopups();

    apitest::Environment env;

private:
    QPointer<QWidget> m_main;
    QPointer<QWidget> m_page; // the ZELDeviceWid
    QStringList m_actions;
};

} // namespace pagetest
