// What the sync tests share: phones stored, selected and operated as the
// device page leaves them, sync started as the controller starts it, and a
// sync page shown at a given size with a quick refresh of its follower grid.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class ZELPhoneSyncWid;

namespace synctest {

// Phone ids "s0001", "s0002", ... in group 1; the smallest id is the main phone.
QStringList phoneIds(int n);
// Stores the phones in the group-device model, selects and operates them.
void operatePhones(const QStringList &cids);
// Portrait as default orientation, then sync mode in the device model.
void startSyncAsController();
// A page of the given size, shown, with its grid refreshed every `refreshMs`.
ZELPhoneSyncWid *openPage(const QSize &size = QSize(1280, 800), int refreshMs = 20);
// Waits until the results of `passes` refresh passes that start after this
// call have reached the grid's tiles.
bool waitForPasses(ZELPhoneSyncWid *page, int passes = 1);
// A picture of the given size in one colour with a white 8x8 mark at its top left.
QImage marked(const QSize &size, const QColor &colour);

} // namespace synctest
