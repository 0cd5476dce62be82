// Opens the program's local pages: in a popup over the main window, or as the
// shop page the main window places in its content area.
#pragma once

#include <QString>

class ZELBasePopupWid;
class ZELWebViewBase;

// Kinds: 0 cloud disk, 1 batch transfer, 2 one-click new phone (these three
// get `cids`, comma-separated phone ids), 3 developer-mode details, 4 shop.
// Another kind opens nothing and gives null; otherwise the shown frame.
ZELBasePopupWid *openWebPopup(int kind, QString cids);

// A new shop page without parent, for the main window to size and place.
ZELWebViewBase *createShopPage();
