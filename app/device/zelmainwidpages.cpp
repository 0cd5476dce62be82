#include "zelmainwidpages.h"

#include "zelactioncode.h"
#include "zelactiondata.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QWidget>

#if __has_include("zeldevicewid.h")
#include "zeldevicewid.h"
#define ZEL_HAS_DEVICE_PAGE 1
#else
#include "zeldevicelistwid.h"
#include "zelphonegroupwid.h"
#include <QScrollArea>
#define ZEL_HAS_DEVICE_PAGE 0
#endif

#if __has_include("cupgradewid.h")
#include "cupgradewid.h"
#include "zelprogramexit.h"
#define ZEL_HAS_UPGRADE_POPUP 1
#else
#include "zelbasepopupwid.h"
#include "zeltoastwid.h"
#define ZEL_HAS_UPGRADE_POPUP 0
#endif

namespace zelmainpages {

#if ZEL_HAS_DEVICE_PAGE

QWidget *createDevicePage(QWidget *parent, std::function<void(int, QString)> forward)
{
    auto *page = new ZELDeviceWid(parent);
    QObject::connect(page, &ZELDeviceWid::sigFunction, page, std::move(forward));
    return page;
}

void refreshDevicePage(QWidget *page)
{
    static_cast<ZELDeviceWid *>(page)->refreshList();
}

#else

namespace {

// Holds the page's way upward, so the refresh can send through it.
class ForwardHolder : public QObject
{
public:
    ForwardHolder(QObject *parent, std::function<void(int, QString)> f)
        : QObject(parent)
        , forward(std::move(f))
    {
        setObjectName(QStringLiteral("devicePageForward"));
    }
    std::function<void(int, QString)> forward;
};

} // namespace

QWidget *createDevicePage(QWidget *parent, std::function<void(int, QString)> forward)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("devicePageStandIn"));
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(300);
    auto *list = new ZELDeviceListWid(scroll);
    scroll->setWidget(list);
    auto *grid = new ZELPhoneGroupWid(page);
    layout->addWidget(scroll);
    layout->addWidget(grid, 1);
    QObject::connect(list, &ZELDeviceListWid::sigFunction, page, forward);
    QObject::connect(grid, &ZELPhoneGroupWid::sigFunction, page, [forward](int action, QString data) {
        // The device page adds the view's orientation to a play action.
        if (action == ActionPlay) {
            QJsonObject obj = ZELActionData::parse(data);
            obj.insert(QStringLiteral("isHortail"), false);
            data = ZELActionData::compact(obj);
        }
        forward(action, data);
    });
    new ForwardHolder(page, forward);
    return page;
}

void refreshDevicePage(QWidget *page)
{
    auto *holder = dynamic_cast<ForwardHolder *>(page->findChild<QObject *>(QStringLiteral("devicePageForward")));
    if (holder)
        holder->forward(ActionRefreshList, QStringLiteral("{\"bNeedTip\":false}"));
}

#endif

#if ZEL_HAS_UPGRADE_POPUP

void showUpgrade(const QString &downloadUrl, int upgradeStatus)
{
    CUpgradeWid::showUpgrade(downloadUrl, upgradeStatus);
}

#else

void showUpgrade(const QString &, int)
{
    ZELToastWid::showToast(getMainWidget(), 1, QObject::tr("升级暂不可用，请稍后重试"), 3);
}

#endif

} // namespace zelmainpages
