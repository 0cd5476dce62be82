#include "logicstruct.h"

#include "zelhttpdata.h"
#include "zelkepttexts.h"

#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <vector>
#include <QVariant>

namespace LogicStruct {

namespace {

// The conversions every reply parser uses; see the header for what each accepts.
qint32 toInteger(const QJsonValue &v)
{
    return v.toInt();
}

qint32 toFlag(const QJsonValue &v)
{
    return v.toBool() ? 1 : 0;
}

// Ids arrive as JSON numbers or as numeric strings, depending on the endpoint;
// a JSON true reads 1.
qint64 toLong(const QJsonValue &v)
{
    return v.toVariant().toLongLong();
}

QString toText(const QJsonValue &v)
{
    return v.toString();
}

std::string toUtf8(const QJsonValue &v)
{
    return v.toString().toStdString();
}

} // namespace

namespace {

// What a phone object's members become. A phone list holds thousands of
// objects with the same few dozen members, so each object is read in one pass
// over its members instead of one search per field.
struct PhoneMember
{
    enum Conversion { Flag, Integer, Long, Text, Grant };

    const char *name;
    Conversion conversion;
    qint32 device_node::*int32Field;
    qint64 device_node::*int64Field;
    QString device_node::*textField;
    QCborValue key; // `name`, comparable with a member's key without building a QString
};

PhoneMember flag(const char *name, qint32 device_node::*field)
{
    return {name, PhoneMember::Flag, field, nullptr, nullptr, {}};
}

PhoneMember integer(const char *name, qint32 device_node::*field)
{
    return {name, PhoneMember::Integer, field, nullptr, nullptr, {}};
}

PhoneMember number(const char *name, qint64 device_node::*field)
{
    return {name, PhoneMember::Long, nullptr, field, nullptr, {}};
}

PhoneMember text(const char *name, QString device_node::*field)
{
    return {name, PhoneMember::Text, nullptr, nullptr, field, {}};
}

// The members in the order in which a parsed JSON object keeps them (sorted by
// name), so the members of an ordinary phone object meet them one by one.
const std::vector<PhoneMember> &phoneMembers()
{
    static const std::vector<PhoneMember> members = [] {
        std::vector<PhoneMember> table{
            flag("can_renew", &device_node::can_renew),
            integer("category", &device_node::category),
            integer("cloudDeviceStatus", &device_node::cloudDeviceStatus),
            integer("device_type", &device_node::device_type),
            integer("gpStatus", &device_node::gpStatus),
            integer("ram", &device_node::ram),
            integer("rom", &device_node::rom),
            integer("status", &device_node::status),
            integer("dmsstatus", &device_node::dmsstatus),
            number("fileUploadMapperId", &device_node::fileUploadMapperId),
            number("id", &device_node::id),
            number("interfaceId", &device_node::interfaceId),
            number("remain_time", &device_node::remain_time),
            number("service_end_time", &device_node::service_end_time),
            number("service_start_time", &device_node::service_start_time),
            number("user_id", &device_node::user_id),
            number("userDeviceGroupId", &device_node::userDeviceGroupId),
            {"grantInfo", PhoneMember::Grant, nullptr, nullptr, nullptr, {}},
            text("belongMachineRoom", &device_node::belongMachineRoom),
            text("cid", &device_node::cid),
            text("countDown", &device_node::countDown),
            text("dmsmattersNeedAttention", &device_node::dmsmattersNeedAttention),
            text("dmstitle", &device_node::dmstitle),
            text("feeName", &device_node::feeName),
            text("feeNameSmallUrl", &device_node::feeNameSmallUrl),
            text("groupCode", &device_node::groupCode),
            text("logisticsStatus", &device_node::logisticsStatus),
            text("phoneStatus", &device_node::phoneStatus),
            text("providerMachineCode", &device_node::providerMachineCode),
            text("romType", &device_node::romType),
            text("romVersionCode", &device_node::romVersionCode),
            text("romVersionName", &device_node::romVersionName),
            text("screen_image_uri", &device_node::screen_image_uri),
            text("serviceId", &device_node::serviceId),
            text("specName", &device_node::specName),
            text("title", &device_node::title),
        };
        QJsonObject order;
        for (const PhoneMember &member : table)
            order.insert(QLatin1String(member.name), 0);
        const QStringList sorted = order.keys();
        std::sort(table.begin(), table.end(), [&sorted](const PhoneMember &a, const PhoneMember &b) {
            return sorted.indexOf(QLatin1String(a.name)) < sorted.indexOf(QLatin1String(b.name));
        });
        for (PhoneMember &member : table)
            member.key = QCborValue(QLatin1String(member.name));
        return table;
    }();
    return members;
}

// A record whose every field reads as a missing member would: 0 or empty.
device_node emptyPhone()
{
    device_node n;
    for (const PhoneMember &member : phoneMembers()) {
        switch (member.conversion) {
        case PhoneMember::Flag:
        case PhoneMember::Integer:
            n.*member.int32Field = 0;
            break;
        case PhoneMember::Long:
            n.*member.int64Field = 0;
            break;
        case PhoneMember::Grant:
            n.deviceStatus = 0;
            break;
        case PhoneMember::Text:
            break;
        }
    }
    return n;
}

void assignMember(device_node &n, const PhoneMember &member, const QJsonValue &value)
{
    switch (member.conversion) {
    case PhoneMember::Flag:
        n.*member.int32Field = toFlag(value);
        break;
    case PhoneMember::Integer:
        n.*member.int32Field = toInteger(value);
        break;
    case PhoneMember::Long:
        n.*member.int64Field = toLong(value);
        break;
    case PhoneMember::Text:
        n.*member.textField = toText(value);
        break;
    case PhoneMember::Grant: {
        const QJsonObject grant = value.toObject();
        n.deviceStatus = toInteger(grant[QLatin1String("deviceStatus")]);
        n.grantAccount = toText(grant[QLatin1String("grantAccount")]);
        break;
    }
    }
}

// The texts of one member that the last phones carried: as the reply holds
// them, and as built.
struct RecentTexts
{
    static constexpr int kSlots = 4;

    QCborValue raw[kSlots];
    QString text[kSlots];
    bool offered[kSlots] = {}; // to the kept texts, once the text came again
    int next = 0;
    int hits = 0;
    int misses = 0;
    // Whether a text that comes again is kept for the program's life. Not for
    // a member whose texts change as time goes by (the time left), which
    // would fill the store with texts no later reply has.
    bool keepRepeated = true;

    // A member whose texts keep differing (ids, names, addresses) is not
    // looked up any more: the comparisons would cost without sharing anything.
    bool worthLooking() const { return misses < 16 + 4 * hits; }

    // What toText() gives for `value`, shared with an earlier phone when its
    // text was the same. A member that is no string reads as no text.
    QString textOf(const QCborValueRef &value)
    {
        if (!value.isString())
            return QString();
        const QCborValue held = value;
        for (int i = 0; i < kSlots; ++i) {
            if (raw[i] == held) {
                ++hits;
                if (keepRepeated && !offered[i]) {
                    offered[i] = true;
                    text[i] = ZELKeptTexts::keep(text[i]);
                }
                return text[i];
            }
        }
        ++misses;
        raw[next] = held;
        offered[next] = false;
        text[next] = held.toString();
        const QString built = text[next];
        next = (next + 1) % kSlots;
        return built;
    }
};

// One pass over the members of `obj`; texts go through `recent` (one entry per
// member of phoneMembers()) when given.
void readPhone(device_node &n, const QJsonObject &obj, std::vector<RecentTexts> *recent)
{
    const std::vector<PhoneMember> &members = phoneMembers();
    // The same members seen as CBOR: their keys and texts compare without a copy.
    const QCborMap keys = QCborMap::fromJsonObject(obj);
    auto key = keys.constBegin();
    size_t expected = 0;
    for (auto it = obj.constBegin(); it != obj.constEnd(); ++it, ++key) {
        const QCborValue name = key.key();
        size_t found = expected;
        if (found >= members.size() || members[found].key != name) {
            // Another member than the next one known: an unknown one, or a known one out of turn.
            found = 0;
            while (found < members.size() && members[found].key != name)
                ++found;
            if (found == members.size())
                continue;
        }
        const PhoneMember &member = members[found];
        if (recent && member.conversion == PhoneMember::Text && (*recent)[found].worthLooking())
            n.*member.textField = (*recent)[found].textOf(key.value());
        else
            assignMember(n, member, it.value());
        expected = found + 1;
    }
}

const device_node &emptyPhoneRecord()
{
    static const device_node empty = emptyPhone();
    return empty;
}

} // namespace

device_node parseDeviceNode(const QJsonObject &obj)
{
    device_node n = emptyPhoneRecord();
    readPhone(n, obj, nullptr);
    return n;
}

struct DeviceNodeReader::Texts
{
    std::vector<RecentTexts> byMember = [] {
        const std::vector<PhoneMember> &members = phoneMembers();
        std::vector<RecentTexts> recent(members.size());
        for (size_t i = 0; i < members.size(); ++i)
            recent[i].keepRepeated = members[i].textField != &device_node::countDown;
        return recent;
    }();
};

DeviceNodeReader::DeviceNodeReader() : m_texts(new Texts) {}

DeviceNodeReader::~DeviceNodeReader() = default;

device_node DeviceNodeReader::read(const QJsonObject &obj)
{
    device_node n = emptyPhoneRecord();
    readPhone(n, obj, &m_texts->byMember);
    return n;
}

device_group parseDeviceGroup(const QJsonObject &obj)
{
    device_group g;
    g.num = toInteger(obj[QLatin1String("num")]);
    g.sorting = toInteger(obj[QLatin1String("sorting")]);
    g.id = toLong(obj[QLatin1String("id")]);
    g.userId = toLong(obj[QLatin1String("userId")]);
    g.name = toText(obj[QLatin1String("name")]);
    g.updateTime = toText(obj[QLatin1String("updateTime")]);
    g.createTime = toText(obj[QLatin1String("createTime")]);
    return g;
}

namespace {

// The members both app replies name alike.
app_info parseAppTexts(const QJsonObject &obj)
{
    app_info a;
    a.appIcon = toText(obj[QLatin1String("appIcon")]);
    a.cid = toText(obj[QLatin1String("cid")]);
    a.label = toText(obj[QLatin1String("label")]);
    a.pkgName = toText(obj[QLatin1String("pkgName")]);
    a.versionCode = toText(obj[QLatin1String("versionCode")]);
    a.versionName = toText(obj[QLatin1String("versionName")]);
    return a;
}

} // namespace

app_info parseAppInfo(const QJsonObject &obj)
{
    app_info a = parseAppTexts(obj);
    a.monitorStatus = toInteger(obj[QLatin1String("monitorStatus")]);
    a.rootStatus = toInteger(obj[QLatin1String("rootStatus")]);
    return a;
}

app_info parseAppDetail(const QJsonObject &obj)
{
    app_info a = parseAppTexts(obj);
    a.rootStatus = toInteger(obj[QLatin1String("status")]);
    return a;
}

device_app_info parseDeviceAppInfo(const QJsonObject &obj)
{
    device_app_info d;
    d.monitorAppsCount = toInteger(obj[QLatin1String("monitorAppsCount")]);
    d.total = toInteger(obj[QLatin1String("total")]);
    d.cid = toText(obj[QLatin1String("cid")]);
    d.deviceName = toText(obj[QLatin1String("deviceName")]);
    const QJsonArray apps = obj[QLatin1String("appList")].toArray();
    for (const QJsonValue &entry : apps) {
        d.appList.push_back(parseAppInfo(entry.toObject()));
        if (d.appList.back().rootStatus == 1)
            ++d.rootAppsCount;
    }
    return d;
}

baiduyun_play_login_info parseBaiduPlayLoginInfo(const QJsonObject &streamToken,
                                                 const baiduyun_play_login_info &previous)
{
    const QJsonObject result = streamToken[QLatin1String("resultInfo")].toObject();
    baiduyun_play_login_info info;
    info.padCode = toUtf8(streamToken[QLatin1String("padCode")]);
    info.sessionId = toUtf8(result[QLatin1String("sessionId")]);
    info.userId = toInteger(result[QLatin1String("userId")]);
    info.controlIp = previous.controlIp;
    info.controlPort = previous.controlPort;
    const QJsonArray controls = result[QLatin1String("controlList")].toArray();
    if (!controls.isEmpty()) {
        const QJsonArray infos = controls.first().toObject().value(QLatin1String("controlInfoList")).toArray();
        if (!infos.isEmpty()) {
            const QJsonObject first = infos.first().toObject();
            info.controlIp = toUtf8(first[QLatin1String("controlIp")]);
            info.controlPort = toInteger(first[QLatin1String("controlPort")]);
        }
    }
    return info;
}

void registerMetaTypes()
{
    ZELHttpData::registerMetaTypes();
    qRegisterMetaType<ZELHttpData::request_result>("request_result");
    qRegisterMetaType<device_node>("LogicStruct::device_node");
    qRegisterMetaType<device_node>("device_node");
    qRegisterMetaType<device_group>("LogicStruct::device_group");
    qRegisterMetaType<device_group>("device_group");
    qRegisterMetaType<app_info>("LogicStruct::app_info");
    qRegisterMetaType<app_info>("app_info");
    qRegisterMetaType<device_app_info>("LogicStruct::device_app_info");
    qRegisterMetaType<device_app_info>("device_app_info");
    qRegisterMetaType<baiduyun_play_login_info>("LogicStruct::baiduyun_play_login_info");
    qRegisterMetaType<baiduyun_play_login_info>("baiduyun_play_login_info");
    qRegisterMetaType<std::list<device_node>>("std::list<LogicStruct::device_node>");
    qRegisterMetaType<std::list<device_group>>("std::list<LogicStruct::device_group>");
    qRegisterMetaType<std::list<app_info>>("std::list<LogicStruct::app_info>");
    qRegisterMetaType<QList<device_node>>("QList<LogicStruct::device_node>");
}

} // namespace LogicStruct
