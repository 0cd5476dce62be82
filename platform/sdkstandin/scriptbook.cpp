#include "scriptbook.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace standin {

void ScriptBook::setDefaults(const PhoneScript &script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaults = script;
}

PhoneScript ScriptBook::defaults() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_defaults;
}

void ScriptBook::set(const QString &phone, const PhoneScript &script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_phones.insert(phone, script);
}

PhoneScript ScriptBook::scriptFor(const QString &phone) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_phones.value(phone, m_defaults);
}

void ScriptBook::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaults = PhoneScript();
    m_phones.clear();
}

bool ScriptBook::load(const QByteArray &json, int *detachWaitLimitMs, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("the script is not a JSON object");
        return false;
    }
    const QJsonObject root = doc.object();
    PhoneScript defaults;
    if (!PhoneScript::fromJson(root.value(QLatin1String("defaults")).toObject(), PhoneScript(), &defaults, error))
        return false;
    QHash<QString, PhoneScript> phones;
    const QJsonObject list = root.value(QLatin1String("phones")).toObject();
    for (auto it = list.begin(); it != list.end(); ++it) {
        PhoneScript s;
        if (!PhoneScript::fromJson(it.value().toObject(), defaults, &s, error)) {
            if (error)
                *error = QStringLiteral("phone %1: %2").arg(it.key(), *error);
            return false;
        }
        phones.insert(it.key(), s);
    }
    *detachWaitLimitMs = root.value(QLatin1String("detachWaitLimitMs")).toInt(-1);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaults = defaults;
    m_phones = phones;
    return true;
}

} // namespace standin
