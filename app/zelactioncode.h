// The actions the views report upward as sigFunction(int action, QString data)
// and the application controller dispatches. The payload is empty or a compact
// JSON object; the numbers are shared with every view that emits them.
#pragma once

enum ActionCode {
    ActionClose = 0,
    ActionMinimize = 1,
    ActionRestore = 2,
    ActionMaximize = 3,
    ActionLogout = 5,
    ActionDeviceInfo = 6,      // {"cid"}
    ActionSelectDevice = 8,    // {"cid": ids joined by ",", "checked"}
    ActionAppDetail = 9,       // {"cid", "title", "user_id"}
    ActionPlay = 10,           // {"id", "cid", "title", "playing", "isHortail"}
    ActionPortrait = 11,
    ActionLandscape = 12,
    ActionRefreshList = 22,    // {"bNeedTip"}
    ActionStartSync = 24,
    ActionBatchStartApp = 27,
    ActionBatchStopApp = 28,
    ActionBatchUninstallApp = 29,
    ActionCopyIds = 30,
    ActionOneKeyNewPhone = 31, // {"cid"}
    ActionBatchRename = 32,    // {"cid"}
    ActionBatchTransfer = 33,  // {"cid"}
    ActionGoDevicePage = 34,   // the shop page's own; handled by the main window
};
