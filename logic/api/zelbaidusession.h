// The server API call that hands out a Baidu play session for one phone. It is
// an API caller like the others: the request goes through the HTTP library
// with its 30 s time-out, and the one rule of the caller base decides whether
// the reply succeeded.
#pragma once

#include "logicstruct.h"
#include "zellogicbase.h"

class ZELLOGIC_EXPORT ZELBaiduSession : public ZELLogicBase
{
    Q_OBJECT
    Q_DISABLE_COPY(ZELBaiduSession)

public:
    static constexpr int kRequestType = ZELRequest::PlaySession;

    explicit ZELBaiduSession(QObject *parent = nullptr);

    // POST to the play path with the query userItemId and the body
    // {"businessSpace": n}; the outcome arrives as sigPlaySession.
    void requestPlaySession(qint64 deviceId);

    // The session in a successful reply; sessionId stays empty when the reply
    // holds none. The control address of `previous` is kept when the reply
    // lists none.
    static LogicStruct::baiduyun_play_login_info parsePlaySession(const QJsonObject &root,
                                                                  const LogicStruct::baiduyun_play_login_info &previous);

signals:
    // ok false: msg says why (the server's message, or a network failure).
    // ok true: root is the reply object.
    void sigPlaySession(bool ok, QString msg, QJsonObject root);

protected:
    void httpCallBack(int type, int err, const ZELHttpData::request_result &result) override;
};
