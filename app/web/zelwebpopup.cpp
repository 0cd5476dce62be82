#include "zelwebpopup.h"

#include "zelbasepopupwid.h"
#include "zeldpitool.h"
#include "zelwebchanneldisk.h"
#include "zelwebchannelshop.h"
#include "zelwebsession.h"
#include "zelwebviewbase.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

struct PopupPage
{
    const char *page;
    const char *query;
    const char *title;
    bool disk; // a cloud-disk bridge with the phone ids
};

// Indexed by kind.
const PopupPage kPopupPages[] = {
    {"upload.html", "?isManage=1", QT_TRANSLATE_NOOP("ZELWebPopup", "资源云盘"), true},
    {"upload.html", "?isManage=0", QT_TRANSLATE_NOOP("ZELWebPopup", "批量传送"), true},
    {"exchange.html", "", QT_TRANSLATE_NOOP("ZELWebPopup", "一键新机"), true},
    {"developer.html", "", QT_TRANSLATE_NOOP("ZELWebPopup", "开发者模式明细"), false},
    {"buy.html", "", "", false},
};

} // namespace

ZELBasePopupWid *openWebPopup(int kind, QString cids)
{
    if (kind < 0 || kind >= int(std::size(kPopupPages))) {
        qWarning() << "openWebPopup: no page of kind" << kind;
        return nullptr;
    }
    const PopupPage &entry = kPopupPages[kind];

    ZELWebChannel *bridge = nullptr;
    if (entry.disk) {
        auto *disk = new ZELWebChannelDisk;
        disk->setCids(std::move(cids));
        bridge = disk;
    } else {
        bridge = new ZELWebChannel;
    }
    const QString url = zelweb::localPageUrl(QLatin1String(entry.page)) + QLatin1String(entry.query);
    qWarning() << "openWebPopup:" << url;

    const QString title = *entry.title ? QCoreApplication::translate("ZELWebPopup", entry.title) : QString();
    auto *frame = new ZELBasePopupWid(title, nullptr);
    auto *view = new ZELWebViewBase;
    view->setStyleSheet(QString());
    view->setFixedSize(scaled(690), scaled(480));
    view->setChannel(bridge); // the view owns the bridge from here on
    view->loadUrl(url);
    frame->setWebContent(view);
    return frame;
}

ZELWebViewBase *createShopPage()
{
    auto *view = new ZELWebViewBase;
    view->setChannel(new ZELWebChannelShop);
    view->loadUrl(zelweb::localPageUrl(QStringLiteral("buy.html")));
    return view;
}
