// The data of the views' actions: a compact JSON object handed upward with
// sigFunction. Server ids are 64-bit, but a JSON number is a double and keeps
// only 53 bits, so ids beyond that travel as decimal text; readers take both.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace ZELActionData {

// A number while the double holds it exactly, else its decimal text.
QJsonValue idValue(qint64 id);
// A JSON number or a decimal text; anything else gives fallback.
qint64 readId(const QJsonValue &value, qint64 fallback = -1);
// The compact JSON text of obj.
QString compact(const QJsonObject &obj);
// The object of a compact JSON text; empty when the text is not an object.
QJsonObject parse(const QString &data);

} // namespace ZELActionData
