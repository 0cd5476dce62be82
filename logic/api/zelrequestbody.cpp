#include "zelrequestbody.h"

#include "zelconfig.h"

#include <QJsonDocument>
#include <QUuid>

ZELRequestBody::ZELRequestBody()
    : m_marker(QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('#'))
{
}

QJsonValue ZELRequestBody::exactId(qint64 id)
{
    m_ids.append(id);
    return m_marker + QString::number(m_ids.size() - 1);
}

QString ZELRequestBody::compact(const QJsonObject &object) const
{
    QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // The closing quote belongs to the stand-in, so "#1" never matches "#10".
    for (int i = 0; i < m_ids.size(); ++i) {
        const QString standIn = QLatin1Char('"') + m_marker + QString::number(i) + QLatin1Char('"');
        text.replace(standIn, QString::number(m_ids.at(i)));
    }
    return text;
}

int ZELRequestBody::businessSpace()
{
    return ZELConfig::instance()->getBusinessSpace();
}

QMap<QString, QString> ZELRequestBody::businessSpaceQuery()
{
    return {{QStringLiteral("businessSpace"), QString::number(businessSpace())}};
}
