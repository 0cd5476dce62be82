// A stand-in for the cloud-phone service's server API, on top of a
// LoopbackServer: it holds one account (groups, phones of both streaming SDKs,
// apps), answers every request type the client sends with the JSON the real
// service gives, applies the changes that requests make, and can be told to
// fail any path in each of the ways a real server or network fails.
#pragma once

#include "loopbackserver.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

namespace testkit {

class FakeService
{
public:
    // One request type of the client: where it goes and how.
    struct Route
    {
        int type;
        QByteArray method;
        QByteArray path;
        bool form;
    };
    // Every request type that has a path, in ascending type order. Tests keep
    // this copy so that the client's own table is checked against it.
    static const QList<Route> &routes();
    static Route route(int type); // type 0 and an empty path when unknown

    enum class Failure {
        None,
        NotJson,          // 200 with an HTML error page
        NotAnObject,      // 200 with a JSON array
        MissingCode,      // 200, {"msg":"","result":…} without "code"
        CodeWithMsg,      // 200, "code" 500 and the given "msg" (or a default one)
        CodeWithoutMsg,   // 200, "code" 500 and no "msg"
        CodeWithEmptyMsg, // 200, "code" 500 and "msg" ""
        NotFound,         // 404
        ServerError,      // 500 with an HTML page
        Never,            // read the request and never answer: the client times out
        CloseWithoutReply // read the request and hang up
    };

    enum class Sdk { Maker, Baidu };

    explicit FakeService(LoopbackServer::Transport transport = LoopbackServer::Transport::Plain);
    Q_DISABLE_COPY(FakeService)

    bool start();
    QString baseUrl() const;
    LoopbackServer &server() { return m_server; }

    // --- the account ---------------------------------------------------------
    // Three ordinary groups (1 "默认分组", 5 "办公", 9 "游戏"), phones of both
    // SDKs, one under maintenance, one authorised to another account (group -3)
    // and one authorised by another account (group -2), apps on most phones.
    void loadSampleAccount();
    // `groups` ordinary groups (ids 1, 2, …) with `phonesPerGroup` phones each,
    // every fifth phone a Baidu one; no apps. For load tests and benchmarks.
    void loadLargeAccount(int groups, int phonesPerGroup);
    void clearAccount();
    // Phones whose server id and owner id lie above 2^53, where a JSON number
    // drops digits; the service then sends both as decimal text, as the real
    // one does. Maker's SDK, cids "QRW0000001" on, ids kWideIdBase + 2i.
    static constexpr qint64 kWideIdBase = (qint64(1) << 53) + 1;
    static constexpr qint64 kWideOwnerId = kWideIdBase + 2000000;
    void addWideIdPhones(qint64 groupId, int count);

    // A phone record as the service lists it. Its screenshot address points
    // at this service once it has started.
    QJsonObject makePhone(qint64 id, const QString &cid, qint64 groupId, Sdk sdk,
                          const QString &title = QString()) const;
    // An app record; its icon ("/icon/<package>.png") is served by this
    // service, whose address the replies put in front of it.
    static QJsonObject makeApp(const QString &cid, const QString &pkgName, const QString &label,
                               int rootStatus);

    void addGroup(qint64 id, const QString &name, int sorting);
    void addPhone(const QJsonObject &phone); // into its "userDeviceGroupId"
    void removePhone(const QString &cid);
    // Changes one member of a stored phone (every copy of it).
    void setPhoneValue(const QString &cid, const QString &key, const QJsonValue &value);
    void setApps(const QString &cid, const QJsonArray &apps);

    QJsonObject phone(const QString &cid) const; // empty when absent
    QStringList phoneCids(qint64 groupId) const;
    QList<qint64> groupIds() const;              // ordinary groups, ascending
    QJsonArray apps(const QString &cid) const;

    void setUpgradeInfo(int upgradeStatus, const QString &downloadUrl, const QString &versionName);
    void setCustomerServiceUrl(const QString &url);
    // When set, a request whose cookie "auth_info" differs is refused with
    // "code" 10004 and a message.
    void setRequiredToken(const QString &token);

    // --- sign-in ---------------------------------------------------------------
    // The login page's own call, not one of the client's request types: a POST
    // of {"account","password"} to signInPath(), answered before any token
    // check. A known account gets {"account","authInfoStr","uid"} (uid as text)
    // and its token becomes the one setRequiredToken demands; anything else a
    // "code" with a "msg". Pages ask from a local file, so the service also
    // answers the browser's cross-origin preflight.
    static QByteArray signInPath();
    void addAccount(const QString &account, const QString &password, qint64 uid, const QString &token);

    // --- failures --------------------------------------------------------------
    // A path is an API path, a screenshot path ("/screenshot/<cid>.jpg") or
    // an app icon path ("/icon/<package>.png").
    void failPath(const QByteArray &path, Failure failure, const QString &msg = QString());
    void failType(int type, Failure failure, const QString &msg = QString());
    void clearFailures();
    // Answers (or fails) this path only after ms milliseconds; 0 answers at once.
    void setDelay(const QByteArray &path, int ms);
    // Decides the delay of each request on its own, so two requests to one path
    // can answer out of order. A rule's answer of 0 or more replaces the path's
    // delay; a negative one keeps it. Runs on the server's thread.
    using DelayRule = std::function<int(const RecordedRequest &)>;
    void setDelayRule(DelayRule rule);

    // --- the journal -----------------------------------------------------------
    QList<RecordedRequest> requests() const { return m_server.requests(); }
    QList<RecordedRequest> requestsTo(const QByteArray &path) const;
    void clearRequests() { m_server.clearRequests(); }
    bool waitForRequests(int n, int timeoutMs = testkit::kEventWaitMs) const { return m_server.waitForRequests(n, timeoutMs); }

    // Decoded query and form values, as the service reads them.
    static QMap<QString, QString> decodeQuery(const QByteArray &raw);

private:
    struct FailureEntry
    {
        Failure failure = Failure::None;
        QString msg;
    };

    ScriptedReply handle(const RecordedRequest &req);
    ScriptedReply dispatch(const RecordedRequest &req);
    ScriptedReply answer(const RecordedRequest &req);
    static ScriptedReply failureReply(const FailureEntry &entry);
    static ScriptedReply ok(const QJsonValue &result);
    static ScriptedReply refused(int code, const QString &msg);

    QJsonArray groupListLocked() const;
    QJsonObject groupDevicesLocked(const QJsonArray &ids) const;
    QJsonArray appListLocked() const;
    QJsonArray searchLocked(const QString &keyword) const;
    QJsonObject *findPhoneLocked(const QString &cid);
    void renameByIdLocked(qint64 id, const QString &name);
    void movePhonesLocked(const QList<qint64> &ids, qint64 groupId);
    void setRootLocked(const QString &cid, const QStringList &pkgsOff, bool allOn, bool allOff);
    ScriptedReply screenshot(const QByteArray &path) const;
    bool answersSignIn(const RecordedRequest &req, ScriptedReply &reply);
    // App icons: "/icon/<package>.png" for every package some phone holds.
    ScriptedReply appIcon(const QByteArray &path) const;
    QJsonObject withIconHost(QJsonObject app) const;
    QJsonArray withIconHost(const QJsonArray &apps) const;

    mutable QMutex m_mutex;
    struct Group
    {
        qint64 id;
        QString name;
        int sorting;
    };
    QList<Group> m_groups;                        // ordinary groups, in server order
    QMap<qint64, QList<QJsonObject>> m_phones;    // group id -> phones, fixed groups included
    QHash<QString, QJsonArray> m_apps;            // cid -> apps
    QHash<QByteArray, FailureEntry> m_failures;   // path -> failure
    QHash<QByteArray, int> m_delays;              // path -> milliseconds
    DelayRule m_delayRule;                        // per request, before m_delays
    int m_upgradeStatus = 0;
    QString m_downloadUrl;
    QString m_versionName;
    QString m_customerServiceUrl;
    QString m_requiredToken;
    qint64 m_nextGroupId = 100;
    struct Account
    {
        QString password;
        qint64 uid;
        QString token;
    };
    QHash<QString, Account> m_accounts; // account -> credentials and token

    LoopbackServer m_server; // last: its thread stops before the data above goes
};

} // namespace testkit
