// The plain records the logic library and the program exchange: phones,
// groups, apps and one Baidu play session. They travel by value, also inside
// queued signals, so each one is a member-wise copyable aggregate, and each
// comes with the one parser that fills it from the server's JSON.
#pragma once

#include "zellogic_global.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <list>
#include <memory>
#include <string>

namespace LogicStruct {

// One cloud phone as the server lists it. The -1 defaults mark a record that no
// reply filled (a phone the models do not hold); a parsed record never has them.
struct device_node
{
    qint32 can_renew = -1;
    qint32 category = -1;
    qint32 cloudDeviceStatus = -1;   // 2: streamed through Baidu's SDK
    qint32 device_type = -1;
    qint32 gpStatus = -1;
    qint32 ram = -1;
    qint32 rom = -1;
    qint32 status = -1;
    qint32 dmsstatus = -1;           // 1: under maintenance
    qint64 fileUploadMapperId = -1;
    qint64 id = -1;                  // the phone's server id
    qint64 interfaceId = -1;
    qint64 remain_time = -1;
    qint64 service_end_time = -1;
    qint64 service_start_time = -1;
    qint64 user_id = -1;
    qint64 userDeviceGroupId = -1;
    qint32 deviceStatus = -1;        // from "grantInfo": 1 authorised to another account, 2 by another account
    QString belongMachineRoom;
    QString cid;                     // the phone id, key of every per-phone map
    QString countDown;
    QString dmsmattersNeedAttention;
    QString dmstitle;
    QString feeName;
    QString feeNameSmallUrl;
    QString grantAccount;            // from "grantInfo"
    QString groupCode;
    QString logisticsStatus;
    QString phoneStatus;
    QString providerMachineCode;
    QString romType;
    QString romVersionCode;
    QString romVersionName;
    QString screen_image_uri;
    QString serviceId;
    QString specName;
    QString title;                   // the name shown
};

// One group of phones; lists of groups are shown in ascending `sorting`.
struct device_group
{
    qint32 num = 0;
    qint32 sorting = 0;
    qint64 id = 0;
    qint64 userId = 0;
    QString name;
    QString updateTime;
    QString createTime;

    bool operator<(const device_group &other) const { return sorting < other.sorting; }
};

// One app installed on a phone.
struct app_info
{
    qint32 monitorStatus = 0;
    qint32 rootStatus = 0;           // developer mode: 1 on
    QString appIcon;
    QString cid;
    QString label;
    QString pkgName;
    QString versionCode;
    QString versionName;
};

// The monitored apps of one phone.
struct device_app_info
{
    qint32 monitorAppsCount = 0;
    qint32 total = 0;
    qint32 rootAppsCount = 0;        // entries of appList whose rootStatus is 1
    QString cid;
    QString deviceName;
    std::list<app_info> appList;
};

// The connection values of one Baidu play session, in the 8-bit UTF-8 form
// that Baidu's SDK takes.
struct baiduyun_play_login_info
{
    qint32 userId = 0;
    std::string sessionId;
    std::string padCode;
    std::string controlIp;
    qint32 controlPort = 0;
};

// Parsers. Each starts from a zeroed record (not the defaults above), so a key
// missing from the reply leaves 0 or an empty text. Ids are read as JSON
// numbers, as numeric strings or as a JSON true (1); other integers only as
// JSON numbers.

// An element of a phone list (group devices reply, search reply).
ZELLOGIC_EXPORT device_node parseDeviceNode(const QJsonObject &obj);

// Reads the phones of one list as parseDeviceNode does. The phones of an
// account repeat most of their short texts (machine room, fee, spec, ROM,
// status): the reader keeps the last few texts of each member and hands out
// the string already built when the next phone repeats one, so a list of
// thousands holds one shared string per distinct text. A text that comes
// again is handed out, from then on, as the program's kept copy (see
// zelkepttexts.h), but for the time left, which changes with time. Use one
// reader per reply, on one thread.
class ZELLOGIC_EXPORT DeviceNodeReader
{
public:
    DeviceNodeReader();
    ~DeviceNodeReader();
    DeviceNodeReader(const DeviceNodeReader &) = delete;
    DeviceNodeReader &operator=(const DeviceNodeReader &) = delete;

    device_node read(const QJsonObject &obj);

private:
    struct Texts;
    std::unique_ptr<Texts> m_texts;
};
// An element of the group list reply.
ZELLOGIC_EXPORT device_group parseDeviceGroup(const QJsonObject &obj);
// An element of "appList" in the app list reply.
ZELLOGIC_EXPORT app_info parseAppInfo(const QJsonObject &obj);
// An element of the app detail reply: developer mode under "status", no monitor state.
ZELLOGIC_EXPORT app_info parseAppDetail(const QJsonObject &obj);
// One phone of the app list reply, with its "appList".
ZELLOGIC_EXPORT device_app_info parseDeviceAppInfo(const QJsonObject &obj);
// The JSON held by a play session's stream token. The control address is read
// from the first entry of the first control list only; without one, the
// address of `previous` is kept.
ZELLOGIC_EXPORT baiduyun_play_login_info parseBaiduPlayLoginInfo(const QJsonObject &streamToken,
                                                                 const baiduyun_play_login_info &previous = {});

// Registers the records, the lists of them and the HTTP result for queued
// signals under their full and short names. Safe to call more than once; call
// it before the first logic object or request exists.
ZELLOGIC_EXPORT void registerMetaTypes();

} // namespace LogicStruct

Q_DECLARE_METATYPE(LogicStruct::device_node)
Q_DECLARE_METATYPE(LogicStruct::device_group)
Q_DECLARE_METATYPE(LogicStruct::app_info)
Q_DECLARE_METATYPE(LogicStruct::device_app_info)
Q_DECLARE_METATYPE(LogicStruct::baiduyun_play_login_info)
Q_DECLARE_METATYPE(std::list<LogicStruct::device_node>)
Q_DECLARE_METATYPE(std::list<LogicStruct::device_group>)
Q_DECLARE_METATYPE(std::list<LogicStruct::app_info>)
