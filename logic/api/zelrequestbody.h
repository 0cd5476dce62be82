// What the API callers put into every request: the business space of the
// service settings, and JSON bodies in compact form.
//
// Qt writes every JSON number as a double, so an id above 2^53 would reach the
// server as a neighbouring number and name another phone or group. Ids go into
// a body through exactId(), and compact() writes their exact digits.
#pragma once

#include "zellogic_global.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QVector>

class ZELLOGIC_EXPORT ZELRequestBody
{
public:
    ZELRequestBody();

    // A stand-in value for `id` that compact() turns into its exact digits.
    QJsonValue exactId(qint64 id);

    // The object as compact JSON text, ids given through exactId() as numbers
    // with all their digits.
    QString compact(const QJsonObject &object) const;

    // The business space of the service settings.
    static int businessSpace();
    // {"businessSpace": n} as a query.
    static QMap<QString, QString> businessSpaceQuery();

private:
    // Unique per body, so no text the user typed can pass for a stand-in.
    const QString m_marker;
    QVector<qint64> m_ids;
};
