// Where the device page meets views and popups that are built beside it and
// may not be in the tree yet. Each switch turns on by itself when the piece's
// header is present; until then the page builds and runs without that piece
// (a plain placeholder widget, or a control that does nothing more than emit
// its action code). Once every piece is in, this file goes away.
#pragma once

#include <QWidget>

#if __has_include("zeldevicelistwid.h")
#include "zeldevicelistwid.h"
#define ZEL_PAGE_HAS_GROUP_LIST 1
using DevicePageGroupList = ZELDeviceListWid;
#else
#define ZEL_PAGE_HAS_GROUP_LIST 0
using DevicePageGroupList = QWidget;
#endif

#if __has_include("zelphonegroupwid.h")
#include "zelphonegroupwid.h"
#define ZEL_PAGE_HAS_CARD_GRID 1
using DevicePageCardGrid = ZELPhoneGroupWid;
#else
#define ZEL_PAGE_HAS_CARD_GRID 0
using DevicePageCardGrid = QWidget;
#endif

#if __has_include("zelflowlayout.h")
#include "zelflowlayout.h"
#define ZEL_PAGE_HAS_FLOW_LAYOUT 1
#else
#define ZEL_PAGE_HAS_FLOW_LAYOUT 0
#endif

#if __has_include("cgroupmenuwid.h")
#include "cgroupmenuwid.h"
#define ZEL_PAGE_HAS_GROUP_MENU 1
#else
#define ZEL_PAGE_HAS_GROUP_MENU 0
#endif

#if __has_include("zeltipswid.h")
#include "zeltipswid.h"
#define ZEL_PAGE_HAS_TIPS 1
#else
#define ZEL_PAGE_HAS_TIPS 0
#endif

#if __has_include("zelnewgroupwid.h")
#include "zelnewgroupwid.h"
#define ZEL_PAGE_HAS_NEW_GROUP 1
#else
#define ZEL_PAGE_HAS_NEW_GROUP 0
#endif

#if __has_include("zelapplistwid.h")
#include "zelapplistwid.h"
#define ZEL_PAGE_HAS_APP_CHOOSER 1
#else
#define ZEL_PAGE_HAS_APP_CHOOSER 0
#endif

#if __has_include("zelwebpopup.h")
#include "zelwebpopup.h"
#define ZEL_PAGE_HAS_WEB_POPUP 1
#else
#define ZEL_PAGE_HAS_WEB_POPUP 0
#endif
