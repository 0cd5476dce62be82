#include "phonescript.h"

#include <QJsonArray>
#include <QJsonValue>

namespace standin {

namespace {

ScriptEvent make(ScriptEvent::Kind kind)
{
    ScriptEvent e;
    e.kind = kind;
    return e;
}

const struct
{
    const char *name;
    ScriptEvent::Kind kind;
} kKinds[] = {
    {"disconnect", ScriptEvent::Kind::Disconnect},     {"fail", ScriptEvent::Kind::Fail},
    {"reconnect", ScriptEvent::Kind::Reconnect},       {"orientation", ScriptEvent::Kind::Orientation},
    {"clipboard", ScriptEvent::Kind::Clipboard},       {"imeStart", ScriptEvent::Kind::ImeStart},
    {"imeStop", ScriptEvent::Kind::ImeStop},           {"capture", ScriptEvent::Kind::Capture},
    {"tokenRefresh", ScriptEvent::Kind::TokenRefresh}, {"transparent", ScriptEvent::Kind::Transparent},
};

// Codes may be written as JSON numbers or texts.
QString codeText(const QJsonValue &v)
{
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return v.toString();
}

bool readInt(const QJsonObject &json, const char *key, int *out, QString *error)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isDouble()) {
        if (error)
            *error = QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key));
        return false;
    }
    *out = v.toInt();
    return true;
}

} // namespace

ScriptEvent ScriptEvent::disconnect(const QString &code, const QString &reason)
{
    ScriptEvent e = make(Kind::Disconnect);
    e.code = code;
    e.text = reason;
    return e;
}

ScriptEvent ScriptEvent::fail(const QString &code, const QString &reason)
{
    ScriptEvent e = make(Kind::Fail);
    e.code = code;
    e.text = reason;
    return e;
}

ScriptEvent ScriptEvent::reconnect() { return make(Kind::Reconnect); }

ScriptEvent ScriptEvent::orientation(bool landscape)
{
    ScriptEvent e = make(Kind::Orientation);
    e.landscape = landscape;
    return e;
}

ScriptEvent ScriptEvent::clipboard(const QString &text)
{
    ScriptEvent e = make(Kind::Clipboard);
    e.text = text;
    return e;
}

ScriptEvent ScriptEvent::imeStart() { return make(Kind::ImeStart); }
ScriptEvent ScriptEvent::imeStop() { return make(Kind::ImeStop); }

ScriptEvent ScriptEvent::capture(bool jpeg)
{
    ScriptEvent e = make(Kind::Capture);
    e.jpeg = jpeg;
    return e;
}

ScriptEvent ScriptEvent::tokenRefresh() { return make(Kind::TokenRefresh); }

ScriptEvent ScriptEvent::transparent(const QString &message)
{
    ScriptEvent e = make(Kind::Transparent);
    e.text = message;
    return e;
}

ScriptEvent &ScriptEvent::at(int ms)
{
    atMs = ms;
    atFrame = 0;
    return *this;
}

ScriptEvent &ScriptEvent::afterFrame(int frame)
{
    atFrame = frame;
    return *this;
}

ScriptEvent &ScriptEvent::onAttempt(int n)
{
    attempt = n;
    return *this;
}

bool ScriptEvent::fromJson(const QJsonObject &json, ScriptEvent *out, QString *error)
{
    const QString name = json.value(QLatin1String("do")).toString();
    ScriptEvent e;
    bool known = false;
    for (const auto &k : kKinds) {
        if (name == QLatin1String(k.name)) {
            e.kind = k.kind;
            known = true;
        }
    }
    if (!known) {
        if (error)
            *error = QStringLiteral("unknown event \"%1\"").arg(name);
        return false;
    }
    if (!readInt(json, "atMs", &e.atMs, error) || !readInt(json, "atFrame", &e.atFrame, error)
        || !readInt(json, "attempt", &e.attempt, error))
        return false;
    e.code = codeText(json.value(QLatin1String("code")));
    e.text = json.value(QLatin1String("text")).toString(json.value(QLatin1String("reason")).toString());
    e.landscape = json.value(QLatin1String("landscape")).toBool();
    const QString format = json.value(QLatin1String("format")).toString(QStringLiteral("png")).toLower();
    e.jpeg = format == QLatin1String("jpg") || format == QLatin1String("jpeg");
    *out = e;
    return true;
}

bool PhoneScript::failsOnAttempt(int attempt) const
{
    return !failCode.isEmpty() && (failAttempts < 0 || attempt <= failAttempts);
}

bool PhoneScript::fromJson(const QJsonObject &json, const PhoneScript &base, PhoneScript *out, QString *error)
{
    PhoneScript s = base;
    if (!readInt(json, "connectDelayMs", &s.connectDelayMs, error)
        || !readInt(json, "firstFrameDelayMs", &s.firstFrameDelayMs, error)
        || !readInt(json, "failAttempts", &s.failAttempts, error)
        || !readInt(json, "reconnectDelayMs", &s.reconnectDelayMs, error) || !readInt(json, "fps", &s.fps, error))
        return false;
    if (json.contains(QLatin1String("frameBeforeConnected")))
        s.frameBeforeConnected = json.value(QLatin1String("frameBeforeConnected")).toBool();
    if (json.contains(QLatin1String("failCode")))
        s.failCode = codeText(json.value(QLatin1String("failCode")));
    if (json.contains(QLatin1String("failReason")))
        s.failReason = json.value(QLatin1String("failReason")).toString();
    if (json.contains(QLatin1String("screen"))) {
        const QStringList wh = json.value(QLatin1String("screen")).toString().split(QLatin1Char('x'));
        const int w = wh.value(0).toInt();
        const int h = wh.size() == 2 ? wh.at(1).toInt() : 0;
        if (w <= 0 || h <= 0) {
            if (error)
                *error = QStringLiteral("\"screen\" must read like \"720x1280\"");
            return false;
        }
        s.screen = QSize(w, h);
    }
    if (s.fps < 1 || s.fps > 120) {
        if (error)
            *error = QStringLiteral("\"fps\" must lie between 1 and 120");
        return false;
    }
    if (json.contains(QLatin1String("events"))) {
        s.events.clear();
        for (const QJsonValue &v : json.value(QLatin1String("events")).toArray()) {
            ScriptEvent e;
            if (!ScriptEvent::fromJson(v.toObject(), &e, error))
                return false;
            s.events.append(e);
        }
    }
    *out = s;
    return true;
}

} // namespace standin
