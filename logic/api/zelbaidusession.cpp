#include "zelbaidusession.h"

#include "zelrequestbody.h"

#include <QJsonDocument>

ZELBaiduSession::ZELBaiduSession(QObject *parent) : ZELLogicBase(parent) {}

void ZELBaiduSession::requestPlaySession(qint64 deviceId)
{
    const QJsonObject body{{QStringLiteral("businessSpace"), ZELRequestBody::businessSpace()}};
    sendRequest(kRequestType, ZELRequestBody().compact(body),
                {{QStringLiteral("userItemId"), QString::number(deviceId)}}, false);
}

LogicStruct::baiduyun_play_login_info
ZELBaiduSession::parsePlaySession(const QJsonObject &root, const LogicStruct::baiduyun_play_login_info &previous)
{
    // The stream token is a text that holds JSON of its own.
    const QString token = root.value(QLatin1String("result"))
                              .toObject()
                              .value(QLatin1String("baiduPlayInfo"))
                              .toObject()
                              .value(QLatin1String("streamToken"))
                              .toString();
    const QJsonObject tokenObject = QJsonDocument::fromJson(token.toUtf8()).object();
    return LogicStruct::parseBaiduPlayLoginInfo(tokenObject, previous);
}

void ZELBaiduSession::httpCallBack(int type, int err, const ZELHttpData::request_result &result)
{
    if (type != kRequestType)
        return;
    const Reply reply = readReply(err, result, tr("请求会话失败"));
    emit sigPlaySession(reply.bSucc, reply.strMsg, reply.root);
}
