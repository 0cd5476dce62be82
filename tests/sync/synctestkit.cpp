#include "synctestkit.h"

#include "modelfixture.h"
#include "zeldevicemodel.h"
#include "zelphonesyncwid.h"
#include "zelsyncphonewid.h"

#include <QPainter>
#include <QtTest>

namespace synctest {

QStringList phoneIds(int n)
{
    QStringList ids;
    for (int i = 1; i <= n; ++i)
        ids << QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0'));
    return ids;
}

void operatePhones(const QStringList &cids)
{
    std::list<LogicStruct::device_node> nodes;
    for (const QString &cid : cids) {
        apitest::PhoneSpec spec;
        spec.cid = cid;
        nodes.push_back(apitest::makePhone(spec));
    }
    apitest::storePhones(nodes);
    ZELDeviceModel *model = ZELDeviceModel::instance();
    for (const QString &cid : cids)
        model->selectDevice(1, cid, true);
}

void startSyncAsController()
{
    ZELDeviceModel *model = ZELDeviceModel::instance();
    model->setHortial(false, QString());
    model->startSync();
}

ZELPhoneSyncWid *openPage(const QSize &size, int refreshMs)
{
    auto *page = new ZELPhoneSyncWid(nullptr);
    page->followerGrid()->setRefreshIntervalMs(refreshMs);
    page->resize(size);
    page->show();
    page->activateWindow();
    if (!QTest::qWaitForWindowExposed(page) || !QTest::qWaitForWindowActive(page))
        qWarning("the sync page did not become the active window");
    return page;
}

bool waitForPasses(ZELPhoneSyncWid *page, int passes)
{
    // Passes already under way may have read the phones before the caller
    // changed them: only passes that start from now on count.
    ZELSyncPhoneWid *grid = page->followerGrid();
    const int target = grid->passesStarted() + passes;
    grid->refreshSoon();
    return QTest::qWaitFor([&] { return grid->lastAppliedPass() >= target; }, 10000);
}

QImage marked(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter(&image).fillRect(0, 0, 8, 8, Qt::white);
    return image;
}

} // namespace synctest
