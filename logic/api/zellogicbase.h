// The base of the server API callers. It owns what every request shares: the
// path of each request type (from the table in zelrequesttypes.h), GET or POST by type, the sorted percent-encoded
// query, the base URL and the login cookie, the hand-over to the HTTP library,
// and the delivery of each result to the one caller that sent it. It also holds
// the one rule that decides whether a reply succeeded.
#pragma once

#include "zelhttpdata.h"
#include "zellogic_global.h"
#include "zelrequesttypes.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

#include <atomic>

class ZELLOGIC_EXPORT ZELLogicBase : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELLogicBase)

public:
    // What a reply came to. bSucc is true exactly when strMsg is empty.
    struct Reply
    {
        bool bSucc = false;
        QString strMsg;     // the failure message shown to the user; empty on success
        QJsonObject root;   // the reply object; empty unless the reply was a JSON object
    };

    static constexpr int kSuccessCode = 10000;
    // Types up to this one are sent as POST, the others as GET.
    static constexpr int kLastPostType = ZELRequest::kLastPostType;

    // Moves the new caller to the API-caller thread; the logic threads must run.
    explicit ZELLogicBase(QObject *parent = nullptr);
    ~ZELLogicBase() override;

    // The path of a request type; empty for a type that has none.
    static QString getRequestPath(int type);
    // The configured base URL followed directly by the path of the type.
    static QString getRequestUrl(int type);
    // Keys in ascending order, keys and values percent-encoded, joined by "&".
    static QString encodeQuery(const QMap<QString, QString> &query);
    // UTF-8, every byte except A-Z a-z 0-9 - . _ ~ as "%XX".
    static QString percentEncode(const QString &text);

    // Success means the reply is a JSON object whose "code" is 10000. Any other
    // outcome fails: with the reply's "msg" when it has a non-empty one, else
    // with networkText.
    static Reply readReply(int err, const ZELHttpData::request_result &result, const QString &networkText);

    // The number that marks this caller's requests; unique in the process, so a
    // result never reaches a caller that was made after its sender went away.
    qint64 ownerId() const { return m_nOwnerId; }

    // Deletes this caller once every request it sent has been answered and
    // parsed; at once when none is out. For an owner that goes before the
    // answers come: parsing does more than report to the owner (a group change
    // or a batch rename that succeeded has the lists loaded again), so a
    // caller deleted with its request out left the service's change unshown.
    // Call it instead of deleteLater, from the thread that sends, and send
    // nothing afterwards.
    void releaseWhenAnswered();

protected:
    // Builds one request and hands it to the HTTP library. The calling thread
    // must run an event loop; the result comes back through httpCallBack.
    void sendRequest(int type, const QString &body, const QMap<QString, QString> &query, bool form);

    // Called on the API-caller thread with this caller's own results only.
    virtual void httpCallBack(int type, int err, const ZELHttpData::request_result &result) = 0;

private slots:
    void sltGetCallBack(ZELHttpData::request_result result);

private:
    const qint64 m_nOwnerId;
    // Requests handed to the HTTP library and not yet answered. Sent from the
    // owner's thread (a refresh chain also from this caller's), answered here.
    std::atomic<int> m_nPending{0};
    bool m_bReleased = false; // only on this caller's thread
};
