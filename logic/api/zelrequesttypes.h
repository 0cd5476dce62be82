// Every server request the library knows, one row each: its type number (the
// number the HTTP library carries back with the result), its name in the code
// and its path under the configured base URL. The verb follows from the
// number: types up to 100 are sent as POST, the others as GET; each row says
// which, and the build fails if a row says otherwise. Adding a request is one
// row here plus its sender and parser.
//
// Numbers without a row (9, 22 to 100, 0 and below, above 107) have no path:
// a request of such a type goes to the base URL alone.
#pragma once

#include "zellogic_global.h"

#include <QString>

//      name                 type  verb  path
#define ZEL_REQUEST_TYPES(ROW)                                                  \
    ROW(GroupDevices,         1,   Post, "/pc/deviceGroup/listGroupsDevices")    \
    ROW(BatchLaunchApp,       2,   Post, "/cloud_device/batch/app/launch")       \
    ROW(BatchStopApp,         3,   Post, "/cloud_device/batch/app/stop")         \
    ROW(BatchUninstallApp,    4,   Post, "/cloud_device/batch/app/unInstall")    \
    ROW(BatchReset,           5,   Post, "/cloud_device/batch/reset")            \
    ROW(BatchReboot,          6,   Post, "/cloud_device/batch/reboot")           \
    ROW(BatchOpenDev,         7,   Post, "/batch/new/phone/root/updateRoots")    \
    ROW(BatchCloseDev,        8,   Post, "/batch/new/phone/root/updateRoots")    \
    ROW(BatchRename,         10,   Post, "/cloud_device/batch/rename")           \
    ROW(AddGroup,            11,   Post, "/deviceGroup/add")                     \
    ROW(ModifyGroup,         12,   Post, "/deviceGroup/modify")                  \
    ROW(MoveToGroup,         13,   Post, "/deviceGroup/changeGroup")             \
    ROW(SerchDevice,         14,   Post, "/deviceGroup/listDevicesByCidOrTitle") \
    ROW(RenameDevice,        15,   Post, "/cloud_device/rename")                 \
    ROW(ChangeAppRoot,       16,   Post, "/proxy/monitor/client/app/updateRoots") \
    ROW(Shake,               17,   Post, "/api/sensor/runAndStop")               \
    ROW(UpgradeInfo,         18,   Post, "/pc_native/version_upgrade/find")      \
    ROW(PlaySession,         19,   Post, "/cloud_device/play")                   \
    ROW(Screenshot,          20,   Post, "/cloud_device/screenshot")             \
    ROW(BaiduSessionApply,   21,   Post, "/cloud_device/baidu/session/apply")    \
    ROW(GroupList,          101,   Get,  "/deviceGroup/list")                    \
    ROW(AppList,            102,   Get,  "/proxy/deal/monitor/getAppList")       \
    ROW(AppDetail,          103,   Get,  "/proxy/monitor/client/app/details")    \
    ROW(Reboot,             104,   Get,  "/cloud_device/reboot")                 \
    ROW(Reset,              105,   Get,  "/cloud_device/reset")                  \
    ROW(DeleteGroup,        106,   Get,  "/deviceGroup/delete")                  \
    ROW(CustomerService,    107,   Get,  "/customer_service/info")

namespace ZELRequest {

enum class Verb { Post = 0, Get = 1 }; // the HTTP library's method numbers

// Types up to this one are sent as POST, the others as GET.
constexpr int kLastPostType = 100;

constexpr Verb verbOf(int type) { return type <= kLastPostType ? Verb::Post : Verb::Get; }

enum Type : int {
#define ZEL_REQUEST_ENUM(name, number, verb, path) name = number,
    ZEL_REQUEST_TYPES(ZEL_REQUEST_ENUM)
#undef ZEL_REQUEST_ENUM
};

#define ZEL_REQUEST_VERB_CHECK(name, number, verb, path)                                   \
    static_assert(verbOf(number) == Verb::verb, #name ": the verb follows from the number");
ZEL_REQUEST_TYPES(ZEL_REQUEST_VERB_CHECK)
#undef ZEL_REQUEST_VERB_CHECK

// The path of a type; empty for a type without a row.
ZELLOGIC_EXPORT QString path(int type);
// The name of a type's row ("Reboot"); empty for a type without a row.
ZELLOGIC_EXPORT QString name(int type);

} // namespace ZELRequest
