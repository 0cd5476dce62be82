// The request handed to the HTTP library and the result it broadcasts.
// Both are plain values: copy them freely, they share their texts and maps.
#pragma once

#include "zelhttpmanage_global.h"

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>

namespace ZELHttpData {

struct ZELHTTPMANAGE_EXPORT request_param
{
    qint32 method = 0;            // 0: POST with the body; anything else: GET without body
    bool form = false;            // true: form body, false: JSON body
    qint32 type = 0;              // the caller's request type, echoed in the result
    qint64 owner = 0;             // identity of the requesting object, echoed in the result
    QString url;                  // the full URL, query included
    QString authInfo;             // value of the cookie "auth_info"
    QString body;                 // sent as UTF-8 with POST
    QMap<QString, QString> query; // the query parameters already in url, echoed
};

struct ZELHTTPMANAGE_EXPORT request_result
{
    qint32 type = 0;
    qint64 owner = 0;
    qint32 err = 0;               // 0 on success, else a QNetworkReply::NetworkError value
    QString errMsg;               // set when err is not 0
    QString response;             // the reply body as UTF-8 when err is 0, else empty
    QString url;
    QMap<QString, QString> query;
    QString body;
    QByteArray responseData;      // the bytes `response` was decoded from, so a parser need not encode it again
};

// Registers the request and result types for queued signals, and the types
// Qt Network registers lazily on the pool threads; safe to call more than
// once. The manager calls it when it is made.
ZELHTTPMANAGE_EXPORT void registerMetaTypes();

} // namespace ZELHttpData

Q_DECLARE_METATYPE(ZELHttpData::request_param)
Q_DECLARE_METATYPE(ZELHttpData::request_result)
