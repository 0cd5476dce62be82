#include "zelactiondata.h"

#include <QJsonDocument>

#include <cmath>

namespace ZELActionData {

namespace {

// Every integer up to 2^53 has an exact double.
constexpr qint64 kExactDoubleLimit = qint64(1) << 53;

} // namespace

QJsonValue idValue(qint64 id)
{
    if (id >= -kExactDoubleLimit && id <= kExactDoubleLimit)
        return QJsonValue(double(id));
    return QJsonValue(QString::number(id));
}

qint64 readId(const QJsonValue &value, qint64 fallback)
{
    if (value.isString()) {
        bool ok = false;
        const qint64 id = value.toString().trimmed().toLongLong(&ok);
        return ok ? id : fallback;
    }
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.2e18)
            return fallback;
        return qint64(d);
    }
    return fallback;
}

QString compact(const QJsonObject &obj)
{
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

QJsonObject parse(const QString &data)
{
    return QJsonDocument::fromJson(data.toUtf8()).object();
}

} // namespace ZELActionData
