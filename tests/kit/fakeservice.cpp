#include "fakeservice.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonDocument>

namespace testkit {

namespace {

constexpr int kSuccess = 10000;

QJsonObject parseObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

ScriptedReply imageReply(const QImage &image, const char *format, const QByteArray &contentType)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    ScriptedReply reply;
    reply.headers = {{"Content-Type", contentType}};
    reply.body = data;
    return reply;
}

QStringList splitCids(const QString &joined)
{
    return joined.isEmpty() ? QStringList() : joined.split(QLatin1Char(','));
}

QByteArray cookieValue(const RecordedRequest &req, const QByteArray &name)
{
    for (const QByteArray &part : req.header("Cookie").split(';')) {
        const QByteArray item = part.trimmed();
        if (item.startsWith(name + '='))
            return item.mid(name.size() + 1);
    }
    return {};
}

} // namespace

const QList<FakeService::Route> &FakeService::routes()
{
    static const QList<Route> table = {
        {1, "POST", "/pc/deviceGroup/listGroupsDevices", false},
        {2, "POST", "/cloud_device/batch/app/launch", false},
        {3, "POST", "/cloud_device/batch/app/stop", false},
        {4, "POST", "/cloud_device/batch/app/unInstall", false},
        {5, "POST", "/cloud_device/batch/reset", false},
        {6, "POST", "/cloud_device/batch/reboot", false},
        {7, "POST", "/batch/new/phone/root/updateRoots", true},
        {8, "POST", "/batch/new/phone/root/updateRoots", true},
        {10, "POST", "/cloud_device/batch/rename", false},
        {11, "POST", "/deviceGroup/add", false},
        {12, "POST", "/deviceGroup/modify", false},
        {13, "POST", "/deviceGroup/changeGroup", false},
        {14, "POST", "/deviceGroup/listDevicesByCidOrTitle", false},
        {15, "POST", "/cloud_device/rename", false},
        {16, "POST", "/proxy/monitor/client/app/updateRoots", false},
        {17, "POST", "/api/sensor/runAndStop", true},
        {18, "POST", "/pc_native/version_upgrade/find", true},
        {19, "POST", "/cloud_device/play", false},
        {20, "POST", "/cloud_device/screenshot", false},
        {21, "POST", "/cloud_device/baidu/session/apply", false},
        {101, "GET", "/deviceGroup/list", false},
        {102, "GET", "/proxy/deal/monitor/getAppList", false},
        {103, "GET", "/proxy/monitor/client/app/details", false},
        {104, "GET", "/cloud_device/reboot", false},
        {105, "GET", "/cloud_device/reset", false},
        {106, "GET", "/deviceGroup/delete", false},
        {107, "GET", "/customer_service/info", false},
    };
    return table;
}

FakeService::Route FakeService::route(int type)
{
    for (const Route &r : routes())
        if (r.type == type)
            return r;
    return {0, QByteArray(), QByteArray(), false};
}

FakeService::FakeService(LoopbackServer::Transport transport)
    : m_server(transport)
{
}

bool FakeService::start()
{
    m_server.setHandler([this](const RecordedRequest &req) { return handle(req); });
    return m_server.start();
}

QString FakeService::baseUrl() const
{
    return m_server.baseUrl();
}

// --- the account -------------------------------------------------------------

QJsonObject FakeService::makePhone(qint64 id, const QString &cid, qint64 groupId, Sdk sdk,
                                   const QString &title) const
{
    const bool baidu = sdk == Sdk::Baidu;
    const qint64 start = 1764633600000LL + (id % 97) * 3600000LL;
    QJsonObject grant{{QStringLiteral("deviceStatus"), 0}, {QStringLiteral("grantAccount"), QString()}};
    if (groupId == -3)
        grant = {{QStringLiteral("deviceStatus"), 1}, {QStringLiteral("grantAccount"), QStringLiteral("139****2046")}};
    else if (groupId == -2)
        grant = {{QStringLiteral("deviceStatus"), 2}, {QStringLiteral("grantAccount"), QStringLiteral("186****7311")}};

    return QJsonObject{
        {QStringLiteral("can_renew"), true},
        {QStringLiteral("category"), 1},
        {QStringLiteral("cloudDeviceStatus"), baidu ? 2 : 1},
        {QStringLiteral("device_type"), baidu ? 3 : 1},
        {QStringLiteral("gpStatus"), 0},
        {QStringLiteral("ram"), baidu ? 6 : 4},
        {QStringLiteral("rom"), baidu ? 128 : 64},
        {QStringLiteral("status"), 1},
        {QStringLiteral("dmsstatus"), 0},
        {QStringLiteral("fileUploadMapperId"), 0},
        {QStringLiteral("id"), id},
        {QStringLiteral("interfaceId"), baidu ? 31 : 12},
        {QStringLiteral("remain_time"), 2592000 - (id % 1000) * 60},
        {QStringLiteral("service_end_time"), start + 30LL * 24 * 3600000LL},
        {QStringLiteral("service_start_time"), start},
        {QStringLiteral("user_id"), 100234},
        {QStringLiteral("userDeviceGroupId"), groupId},
        {QStringLiteral("grantInfo"), grant},
        {QStringLiteral("belongMachineRoom"), baidu ? QStringLiteral("华北二区") : QStringLiteral("华东一区")},
        {QStringLiteral("cid"), cid},
        {QStringLiteral("countDown"), QStringLiteral("29天%1小时").arg(23 - id % 24)},
        {QStringLiteral("dmsmattersNeedAttention"), QString()},
        {QStringLiteral("dmstitle"), QString()},
        {QStringLiteral("feeName"), baidu ? QStringLiteral("畅玩版") : QStringLiteral("标准版")},
        {QStringLiteral("feeNameSmallUrl"), QStringLiteral("https://static.example.invalid/fee/%1.png")
                                                .arg(baidu ? QStringLiteral("play") : QStringLiteral("std"))},
        {QStringLiteral("groupCode"), QStringLiteral("G%1").arg(groupId)},
        {QStringLiteral("logisticsStatus"), QString()},
        {QStringLiteral("phoneStatus"), QStringLiteral("running")},
        {QStringLiteral("providerMachineCode"),
         QStringLiteral("%1-%2").arg(baidu ? QStringLiteral("BD") : QStringLiteral("KS")).arg(id)},
        {QStringLiteral("romType"), baidu ? QStringLiteral("BD12-B2-arm64")
                                          : (id % 2 ? QStringLiteral("A11-V4-arm64") : QStringLiteral("A10-V3-arm64"))},
        {QStringLiteral("romVersionCode"), baidu ? QStringLiteral("1200") : QStringLiteral("1100")},
        {QStringLiteral("romVersionName"), baidu ? QStringLiteral("Android 12") : QStringLiteral("Android 11")},
        {QStringLiteral("screen_image_uri"), baseUrl() + QStringLiteral("/screenshot/%1.jpg").arg(cid)},
        {QStringLiteral("serviceId"), QStringLiteral("svc-%1").arg(id)},
        {QStringLiteral("specName"), baidu ? QStringLiteral("8核6G") : QStringLiteral("4核4G")},
        {QStringLiteral("title"), title.isEmpty() ? QStringLiteral("云机-%1").arg(cid.right(4)) : title},
    };
}

QJsonObject FakeService::makeApp(const QString &cid, const QString &pkgName, const QString &label, int rootStatus)
{
    return QJsonObject{
        {QStringLiteral("monitorStatus"), 1},
        {QStringLiteral("rootStatus"), rootStatus},
        // On this service's own host: the base address is added when it answers.
        {QStringLiteral("appIcon"), QStringLiteral("/icon/%1.png").arg(pkgName)},
        {QStringLiteral("cid"), cid},
        {QStringLiteral("label"), label},
        {QStringLiteral("pkgName"), pkgName},
        {QStringLiteral("versionCode"), QStringLiteral("%1").arg(800 + pkgName.size())},
        {QStringLiteral("versionName"), QStringLiteral("8.0.%1").arg(pkgName.size())},
    };
}

void FakeService::loadSampleAccount()
{
    clearAccount();
    addGroup(1, QStringLiteral("默认分组"), 0);
    addGroup(5, QStringLiteral("办公"), 1);
    addGroup(9, QStringLiteral("游戏"), 2);

    struct Seed
    {
        int n;
        qint64 group;
        Sdk sdk;
    };
    const Seed seeds[] = {
        {1, 1, Sdk::Maker}, {2, 1, Sdk::Maker}, {3, 1, Sdk::Baidu},  {4, 5, Sdk::Maker},  {5, 5, Sdk::Baidu},
        {6, 5, Sdk::Maker}, {7, 9, Sdk::Maker}, {8, 9, Sdk::Baidu},  {9, -3, Sdk::Maker}, {10, -2, Sdk::Baidu},
    };
    for (const Seed &s : seeds) {
        const QString cid = QStringLiteral("QR%1%2")
                                .arg(s.sdk == Sdk::Baidu ? QLatin1Char('B') : QLatin1Char('A'))
                                .arg(s.n, 7, 10, QLatin1Char('0'));
        QJsonObject p = makePhone(880000 + s.n, cid, s.group, s.sdk);
        if (s.n == 6) {
            p[QStringLiteral("dmsstatus")] = 1;
            p[QStringLiteral("dmstitle")] = QStringLiteral("维护中");
            p[QStringLiteral("dmsmattersNeedAttention")] = QStringLiteral("预计2小时后恢复");
        }
        addPhone(p);
        if (s.n <= 8 && s.n != 6) {
            setApps(cid, QJsonArray{makeApp(cid, QStringLiteral("com.tencent.mm"), QStringLiteral("微信"), 1),
                                    makeApp(cid, QStringLiteral("com.ss.android.ugc.aweme"), QStringLiteral("抖音"),
                                            s.n % 2),
                                    makeApp(cid, QStringLiteral("com.taobao.taobao"), QStringLiteral("淘宝"), 0)});
        }
    }
}

void FakeService::loadLargeAccount(int groups, int phonesPerGroup)
{
    clearAccount();
    int n = 0;
    for (int g = 1; g <= groups; ++g) {
        addGroup(g, g == 1 ? QStringLiteral("默认分组") : QStringLiteral("分组%1").arg(g), g);
        for (int i = 0; i < phonesPerGroup; ++i, ++n) {
            const Sdk sdk = n % 5 == 4 ? Sdk::Baidu : Sdk::Maker;
            addPhone(makePhone(900000 + n, QStringLiteral("QR%1").arg(n, 8, 10, QLatin1Char('0')), g, sdk));
        }
    }
}

void FakeService::addWideIdPhones(qint64 groupId, int count)
{
    for (int i = 0; i < count; ++i) {
        const qint64 id = kWideIdBase + 2 * i;
        QJsonObject phone = makePhone(id, QStringLiteral("QRW%1").arg(i + 1, 7, 10, QLatin1Char('0')), groupId,
                                      Sdk::Maker);
        phone[QStringLiteral("id")] = QString::number(id);
        phone[QStringLiteral("user_id")] = QString::number(kWideOwnerId);
        addPhone(phone);
    }
}

void FakeService::clearAccount()
{
    QMutexLocker lock(&m_mutex);
    m_groups.clear();
    m_phones.clear();
    m_apps.clear();
    m_nextGroupId = 100;
}

void FakeService::addGroup(qint64 id, const QString &name, int sorting)
{
    QMutexLocker lock(&m_mutex);
    m_groups.append({id, name, sorting});
    m_nextGroupId = qMax(m_nextGroupId, id + 1);
}

void FakeService::addPhone(const QJsonObject &phone)
{
    QMutexLocker lock(&m_mutex);
    m_phones[phone.value(QStringLiteral("userDeviceGroupId")).toVariant().toLongLong()].append(phone);
}

void FakeService::removePhone(const QString &cid)
{
    QMutexLocker lock(&m_mutex);
    for (auto &list : m_phones) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const QJsonObject &p) { return p.value(QStringLiteral("cid")).toString() == cid; }),
                   list.end());
    }
    m_apps.remove(cid);
}

void FakeService::setPhoneValue(const QString &cid, const QString &key, const QJsonValue &value)
{
    QMutexLocker lock(&m_mutex);
    for (auto &list : m_phones)
        for (QJsonObject &p : list)
            if (p.value(QStringLiteral("cid")).toString() == cid)
                p[key] = value;
}

void FakeService::setApps(const QString &cid, const QJsonArray &apps)
{
    QMutexLocker lock(&m_mutex);
    m_apps.insert(cid, apps);
}

QJsonObject FakeService::phone(const QString &cid) const
{
    QMutexLocker lock(&m_mutex);
    for (const auto &list : m_phones)
        for (const QJsonObject &p : list)
            if (p.value(QStringLiteral("cid")).toString() == cid)
                return p;
    return {};
}

QStringList FakeService::phoneCids(qint64 groupId) const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const QJsonObject &p : m_phones.value(groupId))
        out << p.value(QStringLiteral("cid")).toString();
    return out;
}

QList<qint64> FakeService::groupIds() const
{
    QMutexLocker lock(&m_mutex);
    QList<qint64> ids;
    for (const Group &g : m_groups)
        ids << g.id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

QJsonArray FakeService::apps(const QString &cid) const
{
    QMutexLocker lock(&m_mutex);
    return m_apps.value(cid);
}

void FakeService::setUpgradeInfo(int upgradeStatus, const QString &downloadUrl, const QString &versionName)
{
    QMutexLocker lock(&m_mutex);
    m_upgradeStatus = upgradeStatus;
    m_downloadUrl = downloadUrl;
    m_versionName = versionName;
}

void FakeService::setCustomerServiceUrl(const QString &url)
{
    QMutexLocker lock(&m_mutex);
    m_customerServiceUrl = url;
}

void FakeService::setRequiredToken(const QString &token)
{
    QMutexLocker lock(&m_mutex);
    m_requiredToken = token;
}

// --- failures ------------------------------------------------------------------

void FakeService::failPath(const QByteArray &path, Failure failure, const QString &msg)
{
    QMutexLocker lock(&m_mutex);
    if (failure == Failure::None)
        m_failures.remove(path);
    else
        m_failures.insert(path, {failure, msg});
}

void FakeService::failType(int type, Failure failure, const QString &msg)
{
    failPath(route(type).path, failure, msg);
}

void FakeService::clearFailures()
{
    QMutexLocker lock(&m_mutex);
    m_failures.clear();
}

void FakeService::setDelay(const QByteArray &path, int ms)
{
    QMutexLocker lock(&m_mutex);
    if (ms > 0)
        m_delays.insert(path, ms);
    else
        m_delays.remove(path);
}

void FakeService::setDelayRule(DelayRule rule)
{
    QMutexLocker lock(&m_mutex);
    m_delayRule = std::move(rule);
}

QList<RecordedRequest> FakeService::requestsTo(const QByteArray &path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_server.requests())
        if (r.path == path)
            out << r;
    return out;
}

QMap<QString, QString> FakeService::decodeQuery(const QByteArray &raw)
{
    QMap<QString, QString> out;
    if (raw.isEmpty())
        return out;
    for (const QByteArray &pair : raw.split('&')) {
        const int eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        out.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                   QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return out;
}

// --- answering -------------------------------------------------------------------

ScriptedReply FakeService::ok(const QJsonValue &result)
{
    const QJsonObject envelope{{QStringLiteral("code"), kSuccess}, {QStringLiteral("msg"), QStringLiteral("成功")},
                               {QStringLiteral("result"), result}};
    return ScriptedReply::json(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

ScriptedReply FakeService::refused(int code, const QString &msg)
{
    const QJsonObject envelope{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg},
                               {QStringLiteral("result"), QJsonValue::Null}};
    return ScriptedReply::json(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

ScriptedReply FakeService::failureReply(const FailureEntry &entry)
{
    const QByteArray html = "<html><head><title>502 Bad Gateway</title></head>"
                            "<body><center><h1>502 Bad Gateway</h1></center></body></html>";
    switch (entry.failure) {
    case Failure::None:
        break;
    case Failure::NotJson: {
        ScriptedReply r = ScriptedReply::text(html);
        r.headers = {{"Content-Type", "text/html"}};
        return r;
    }
    case Failure::NotAnObject:
        return ScriptedReply::json(R"([{"code":10000,"msg":""}])");
    case Failure::MissingCode:
        return ScriptedReply::json(R"({"msg":"","result":{}})");
    case Failure::CodeWithMsg:
        return refused(500, entry.msg.isEmpty() ? QStringLiteral("服务繁忙，请稍后再试") : entry.msg);
    case Failure::CodeWithoutMsg:
        return ScriptedReply::json(R"({"code":500,"result":null})");
    case Failure::CodeWithEmptyMsg:
        return ScriptedReply::json(R"({"code":500,"msg":"","result":null})");
    case Failure::NotFound:
        return ScriptedReply::json(R"({"status":404,"error":"Not Found"})", 404);
    case Failure::ServerError: {
        ScriptedReply r = ScriptedReply::text(html, 500);
        r.headers = {{"Content-Type", "text/html"}};
        return r;
    }
    case Failure::Never:
        return ScriptedReply::never();
    case Failure::CloseWithoutReply:
        return ScriptedReply::closeWithoutReply();
    }
    return ScriptedReply::text("", 500);
}

ScriptedReply FakeService::handle(const RecordedRequest &req)
{
    ScriptedReply reply = dispatch(req);
    QMutexLocker lock(&m_mutex);
    const DelayRule rule = m_delayRule;
    const int pathDelay = m_delays.value(req.path);
    lock.unlock(); // the rule may ask the service about the account
    const int own = rule ? rule(req) : -1;
    reply.delayMs = own >= 0 ? own : pathDelay;
    return reply;
}

ScriptedReply FakeService::dispatch(const RecordedRequest &req)
{
    ScriptedReply signIn;
    if (answersSignIn(req, signIn))
        return signIn;
    const bool icon = req.path.startsWith("/icon/");
    if (req.method == "GET" && (req.path.startsWith("/screenshot/") || icon)) {
        QMutexLocker lock(&m_mutex);
        const auto failure = m_failures.constFind(req.path);
        if (failure != m_failures.constEnd())
            return failureReply(*failure);
        lock.unlock();
        return icon ? appIcon(req.path) : screenshot(req.path);
    }

    const Route *known = nullptr;
    for (const Route &r : routes())
        if (r.path == req.path) {
            known = &r;
            break;
        }
    if (!known)
        return ScriptedReply::json(R"({"status":404,"error":"Not Found"})", 404);
    if (known->method != req.method)
        return ScriptedReply::json(R"({"status":405,"error":"Method Not Allowed"})", 405);

    {
        QMutexLocker lock(&m_mutex);
        const auto failure = m_failures.constFind(req.path);
        if (failure != m_failures.constEnd())
            return failureReply(*failure);
        if (!m_requiredToken.isEmpty() && cookieValue(req, "auth_info") != m_requiredToken.toUtf8())
            return refused(10004, QStringLiteral("登录已失效，请重新登录"));
    }
    return answer(req);
}

ScriptedReply FakeService::answer(const RecordedRequest &req)
{
    const QByteArray &path = req.path;
    const QMap<QString, QString> query = decodeQuery(req.rawQuery);
    const QJsonObject body = parseObject(req.body);
    QMutexLocker lock(&m_mutex);

    if (path == "/deviceGroup/list")
        return ok(groupListLocked());
    if (path == "/pc/deviceGroup/listGroupsDevices")
        return ok(groupDevicesLocked(body.value(QStringLiteral("id")).toArray()));
    if (path == "/proxy/deal/monitor/getAppList") {
        const QJsonArray list = appListLocked();
        return ok(QJsonObject{{QStringLiteral("deviceList"), list}, {QStringLiteral("total"), list.size()}});
    }
    if (path == "/proxy/monitor/client/app/details") {
        const QString cid = query.value(QStringLiteral("cid"));
        if (!findPhoneLocked(cid))
            return refused(500, QStringLiteral("设备不存在"));
        QJsonArray out;
        for (const QJsonValue &v : m_apps.value(cid)) {
            QJsonObject app = withIconHost(v.toObject());
            app[QStringLiteral("status")] = app.take(QStringLiteral("rootStatus"));
            app.remove(QStringLiteral("monitorStatus"));
            out.append(app);
        }
        return ok(QJsonObject{{QStringLiteral("cid"), cid}, {QStringLiteral("appList"), out}});
    }
    if (path.startsWith("/cloud_device/batch/app/") || path == "/cloud_device/batch/reset" ||
        path == "/cloud_device/batch/reboot") {
        const int n = splitCids(body.value(QStringLiteral("cids")).toString()).size();
        return ok(QJsonObject{{QStringLiteral("successCount"), n}, {QStringLiteral("failCount"), 0}});
    }
    if (path == "/batch/new/phone/root/updateRoots") {
        const QMap<QString, QString> form = decodeQuery(req.body);
        const bool on = form.value(QStringLiteral("optType")) == QLatin1String("1");
        for (const QString &cid : splitCids(form.value(QStringLiteral("cids"))))
            setRootLocked(cid, {}, on, !on);
        return ok(QJsonValue::Null);
    }
    if (path == "/cloud_device/batch/rename") {
        const QJsonArray cids = body.value(QStringLiteral("cidList")).toArray();
        const QString name = body.value(QStringLiteral("name")).toString();
        const bool numbered = body.contains(QStringLiteral("num"));
        const int first = body.value(QStringLiteral("num")).toString().toInt();
        for (int i = 0; i < cids.size(); ++i) {
            if (QJsonObject *p = findPhoneLocked(cids.at(i).toString()))
                renameByIdLocked(p->value(QStringLiteral("id")).toVariant().toLongLong(),
                                 numbered ? name + QString::number(first + i) : name);
        }
        return ok(QJsonValue::Null);
    }
    if (path == "/deviceGroup/add") {
        const qint64 id = m_nextGroupId++;
        m_groups.append({id, body.value(QStringLiteral("name")).toString(), m_groups.size()});
        return ok(QJsonObject{{QStringLiteral("id"), id}});
    }
    if (path == "/deviceGroup/modify") {
        const QJsonObject change = body.value(QStringLiteral("userDeviceGroups")).toArray().at(0).toObject();
        const qint64 id = change.value(QStringLiteral("id")).toVariant().toLongLong();
        for (Group &g : m_groups)
            if (g.id == id) {
                g.name = change.value(QStringLiteral("name")).toString();
                return ok(QJsonValue::Null);
            }
        return refused(500, QStringLiteral("分组不存在"));
    }
    if (path == "/deviceGroup/changeGroup") {
        const qint64 target = body.value(QStringLiteral("id")).toVariant().toLongLong();
        if (std::none_of(m_groups.cbegin(), m_groups.cend(), [&](const Group &g) { return g.id == target; }))
            return refused(500, QStringLiteral("分组不存在"));
        QList<qint64> ids;
        for (const QJsonValue &v : body.value(QStringLiteral("deviceIds")).toArray())
            ids << v.toVariant().toLongLong();
        movePhonesLocked(ids, target);
        return ok(QJsonValue::Null);
    }
    if (path == "/deviceGroup/listDevicesByCidOrTitle") {
        const QJsonArray found = searchLocked(body.value(QStringLiteral("keyword")).toString());
        return ok(QJsonObject{{QStringLiteral("userItems"), found}, {QStringLiteral("total"), found.size()},
                              {QStringLiteral("pageNum"), 1}});
    }
    if (path == "/cloud_device/rename") {
        renameByIdLocked(body.value(QStringLiteral("userItemId")).toVariant().toLongLong(),
                         body.value(QStringLiteral("name")).toString());
        return ok(QJsonValue::Null);
    }
    if (path == "/proxy/monitor/client/app/updateRoots") {
        const QString cid = body.value(QStringLiteral("cid")).toString();
        setRootLocked(cid, splitCids(body.value(QStringLiteral("apps")).toString()), false, false);
        return ok(QJsonValue::Null);
    }
    if (path == "/api/sensor/runAndStop")
        return ok(QJsonValue::Null);
    if (path == "/pc_native/version_upgrade/find") {
        return ok(QJsonObject{{QStringLiteral("upgradeStatus"), m_upgradeStatus},
                              {QStringLiteral("download_url"), m_downloadUrl},
                              {QStringLiteral("version_name"), m_versionName}});
    }
    if (path == "/cloud_device/play") {
        const QString id = query.value(QStringLiteral("userItemId"));
        const QJsonObject token{
            {QStringLiteral("padCode"), QStringLiteral("PAD") + id},
            {QStringLiteral("resultInfo"),
             QJsonObject{{QStringLiteral("sessionId"), QStringLiteral("sess-") + id},
                         {QStringLiteral("userId"), 52001},
                         {QStringLiteral("controlList"),
                          QJsonArray{QJsonObject{{QStringLiteral("controlInfoList"),
                                                  QJsonArray{QJsonObject{{QStringLiteral("controlIp"),
                                                                          QStringLiteral("127.0.0.1")},
                                                                         {QStringLiteral("controlPort"), 9012}}}}}}}}},
        };
        const QString tokenText = QString::fromUtf8(QJsonDocument(token).toJson(QJsonDocument::Compact));
        return ok(QJsonObject{{QStringLiteral("baiduPlayInfo"), QJsonObject{{QStringLiteral("streamToken"), tokenText}}}});
    }
    if (path == "/cloud_device/screenshot" || path == "/cloud_device/baidu/session/apply")
        return ok(QJsonObject());
    if (path == "/cloud_device/reboot" || path == "/cloud_device/reset") {
        if (!findPhoneLocked(query.value(QStringLiteral("cid"))))
            return refused(500, QStringLiteral("设备不存在"));
        return ok(QJsonValue::Null);
    }
    if (path == "/deviceGroup/delete") {
        const qint64 id = query.value(QStringLiteral("id")).toLongLong();
        if (id == 1)
            return refused(500, QStringLiteral("默认分组不能删除"));
        const auto it = std::find_if(m_groups.begin(), m_groups.end(), [&](const Group &g) { return g.id == id; });
        if (it == m_groups.end())
            return refused(500, QStringLiteral("分组不存在"));
        m_groups.erase(it);
        QList<qint64> ids;
        for (const QJsonObject &p : m_phones.value(id))
            ids << p.value(QStringLiteral("id")).toVariant().toLongLong();
        movePhonesLocked(ids, 1);
        m_phones.remove(id);
        return ok(QJsonValue::Null);
    }
    if (path == "/customer_service/info") {
        return ok(QJsonObject{
            {QStringLiteral("customer_service"), QJsonObject{{QStringLiteral("skipAddress"), m_customerServiceUrl}}}});
    }
    return ScriptedReply::json(R"({"status":404,"error":"Not Found"})", 404);
}

QJsonArray FakeService::groupListLocked() const
{
    QJsonArray out;
    for (const Group &g : m_groups) {
        out.append(QJsonObject{{QStringLiteral("id"), g.id},
                               {QStringLiteral("name"), g.name},
                               {QStringLiteral("num"), m_phones.value(g.id).size()},
                               {QStringLiteral("sorting"), g.sorting},
                               {QStringLiteral("userId"), 100234},
                               {QStringLiteral("createTime"), QStringLiteral("2025-06-01 10:00:00")},
                               {QStringLiteral("updateTime"), QStringLiteral("2025-11-20 18:30:00")}});
    }
    return out;
}

QJsonObject FakeService::groupDevicesLocked(const QJsonArray &ids) const
{
    QJsonObject out;
    for (const QJsonValue &v : ids) {
        const qint64 id = v.toVariant().toLongLong();
        QJsonArray list;
        for (const QJsonObject &p : m_phones.value(id))
            list.append(p);
        out.insert(QString::number(id), list);
    }
    return out;
}

QJsonArray FakeService::appListLocked() const
{
    QJsonArray out;
    for (const auto &list : m_phones) {
        for (const QJsonObject &p : list) {
            const QString cid = p.value(QStringLiteral("cid")).toString();
            const auto apps = m_apps.constFind(cid);
            if (apps == m_apps.constEnd())
                continue;
            out.append(QJsonObject{{QStringLiteral("cid"), cid},
                                   {QStringLiteral("deviceName"), p.value(QStringLiteral("title"))},
                                   {QStringLiteral("total"), apps->size()},
                                   {QStringLiteral("monitorAppsCount"), apps->size()},
                                   {QStringLiteral("appList"), withIconHost(*apps)}});
        }
    }
    return out;
}

QJsonArray FakeService::searchLocked(const QString &keyword) const
{
    QJsonArray out;
    for (const auto &list : m_phones)
        for (const QJsonObject &p : list)
            if (p.value(QStringLiteral("cid")).toString().contains(keyword, Qt::CaseInsensitive) ||
                p.value(QStringLiteral("title")).toString().contains(keyword, Qt::CaseInsensitive))
                out.append(p);
    return out;
}

QJsonObject *FakeService::findPhoneLocked(const QString &cid)
{
    for (auto &list : m_phones)
        for (QJsonObject &p : list)
            if (!cid.isEmpty() && p.value(QStringLiteral("cid")).toString() == cid)
                return &p;
    return nullptr;
}

void FakeService::renameByIdLocked(qint64 id, const QString &name)
{
    for (auto &list : m_phones)
        for (QJsonObject &p : list)
            if (p.value(QStringLiteral("id")).toVariant().toLongLong() == id)
                p[QStringLiteral("title")] = name;
}

void FakeService::movePhonesLocked(const QList<qint64> &ids, qint64 groupId)
{
    QList<QJsonObject> moving;
    for (auto it = m_phones.begin(); it != m_phones.end(); ++it) {
        if (it.key() < 0)
            continue; // authorised phones stay where the grant put them
        auto &list = it.value();
        for (auto p = list.begin(); p != list.end();) {
            if (ids.contains(p->value(QStringLiteral("id")).toVariant().toLongLong())) {
                moving << *p;
                p = list.erase(p);
            } else {
                ++p;
            }
        }
    }
    for (QJsonObject &p : moving) {
        p[QStringLiteral("userDeviceGroupId")] = groupId;
        m_phones[groupId].append(p);
    }
}

void FakeService::setRootLocked(const QString &cid, const QStringList &pkgsOff, bool allOn, bool allOff)
{
    auto it = m_apps.find(cid);
    if (it == m_apps.end())
        return;
    QJsonArray updated;
    for (const QJsonValue &v : qAsConst(*it)) {
        QJsonObject app = v.toObject();
        const bool off = allOff || (!allOn && pkgsOff.contains(app.value(QStringLiteral("pkgName")).toString()));
        app[QStringLiteral("rootStatus")] = off ? 0 : 1;
        updated.append(app);
    }
    *it = updated;
}

ScriptedReply FakeService::screenshot(const QByteArray &path) const
{
    const QByteArray cid = path.mid(int(qstrlen("/screenshot/"))).replace(".jpg", "");
    {
        QMutexLocker lock(&m_mutex);
        bool held = false;
        for (const auto &list : m_phones)
            for (const QJsonObject &p : list)
                held = held || p.value(QStringLiteral("cid")).toString() == QString::fromUtf8(cid);
        if (!held)
            return ScriptedReply::text("no such screenshot", 404);
    }
    // A portrait picture with a colour of its own per phone, so a test can
    // tell whose screenshot it got.
    QImage image(72, 128, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int(qHash(cid) % 360), 160, 200));
    return imageReply(image, "JPG", "image/jpeg");
}

QJsonObject FakeService::withIconHost(QJsonObject app) const
{
    const QString icon = app.value(QStringLiteral("appIcon")).toString();
    if (icon.startsWith(QLatin1String("/icon/")))
        app[QStringLiteral("appIcon")] = baseUrl() + icon;
    return app;
}

QJsonArray FakeService::withIconHost(const QJsonArray &apps) const
{
    QJsonArray out;
    for (const QJsonValue &v : apps)
        out.append(withIconHost(v.toObject()));
    return out;
}

ScriptedReply FakeService::appIcon(const QByteArray &path) const
{
    const QString pkgName = QString::fromUtf8(path.mid(int(qstrlen("/icon/")))).remove(QStringLiteral(".png"));
    {
        QMutexLocker lock(&m_mutex);
        bool held = false;
        for (const QJsonArray &apps : m_apps)
            for (const QJsonValue &app : apps)
                held = held || app.toObject().value(QStringLiteral("pkgName")).toString() == pkgName;
        if (!held)
            return ScriptedReply::text("no such icon", 404);
    }
    // A white disc on a colour of the app's own, so a test can tell whose
    // icon it got (the pixel at the corner) and that one arrived at all.
    const int side = 96;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(int(qHash(pkgName) % 360), 180, 210));
    const int r = side / 4;
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r)
                image.setPixel(side / 2 + x, side / 2 + y, qRgb(255, 255, 255));
    return imageReply(image, "PNG", "image/png");
}

} // namespace testkit
