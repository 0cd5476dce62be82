// The server API call that hands out a Baidu play session for one phone. It is
// an API caller like the others: the request goes through the HTTP library
// with its 30 s time-out, so a request that is never answered still ends. Its
// reply is judged by the session it holds, whatever its code: the caller hands
// the reply object on even when the caller base's rule refuses it.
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
    // ok false: the caller base's rule refused the reply, msg says why (the
    // server's message, or a network failure). root is the reply object
    // whenever the reply was one, refused or not; empty when the request failed.
    void sigPlaySession(bool ok, QString msg, QJsonObject root);

protected:
    void httpCallBack(int type, int err, const ZELHttpData::request_result &result) override;
};
