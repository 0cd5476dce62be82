// The main window's sync mode: the sync page lies in the window's panel below
// the title bar in place of the navigation and the device page, and the
// account, logout and upgrade buttons are hidden, until the page has stopped
// sync mode and says so.
#include "zelmainwid.h"

#include "zeldevicewid.h"
#include "zelphonesyncwid.h"

#include <QPushButton>
#include <QVBoxLayout>

void ZELMainWid::showSyncPage()
{
    if (!pSyncWid) {
        pSyncWid = new ZELPhoneSyncWid(this);
        pSyncWid->setObjectName(QStringLiteral("syncPage"));
        connect(pSyncWid, &ZELPhoneSyncWid::sigExit, this, &ZELMainWid::sltSyncExit);
    }
    widget_user->hide();
    pushButton_upgrade->hide();
    widget_content->hide();
    if (verticalLayout->indexOf(pSyncWid) < 0)
        verticalLayout->addWidget(pSyncWid);
    pSyncWid->show();
}

void ZELMainWid::sltSyncExit()
{
    if (!pSyncWid)
        return;
    pSyncWid->hide();
    widget_content->show();
    // The page is still inside its own signal: it goes once control is back
    // in the event loop.
    verticalLayout->removeWidget(pSyncWid);
    pSyncWid->deleteLater();
    pSyncWid = nullptr;
    widget_user->show();
    pushButton_upgrade->show();
    // Leaving switched the model's auto-refresh and sync operation off and
    // left it with the sync page's orientation: the device page's own
    // settings go back into it, so its buttons and the model agree again.
    if (pDeviceWid)
        pDeviceWid->applyViewSettings();
}
