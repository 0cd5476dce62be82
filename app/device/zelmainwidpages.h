// The pages and popups the main window hosts that other parts of the program
// build: the device page and the upgrade popup. The main window reaches them
// only through these few calls, so it builds and runs while they are still
// being written: until the device page exists, the group list and the card
// grid stand in for it; until the upgrade popup exists, accepting an upgrade
// says that it is not available.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zelmainpages {

// The device page, a child of parent; its actions go to forward unchanged.
QWidget *createDevicePage(QWidget *parent, std::function<void(int, QString)> forward);
// Asks the device page to refresh the lists without the refresh toast.
void refreshDevicePage(QWidget *page);

// Opens the upgrade popup over the main window and starts the download; the
// popup ends the program itself once the installer runs or the user quits.
void showUpgrade(const QString &downloadUrl, int upgradeStatus);

} // namespace zelmainpages
