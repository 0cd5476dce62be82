#include "kscloudenv.h"

#include "engine.h"

#include <QMessageAuthenticationCode>

#include <cstring>

using standin::Engine;
using standin::Sdk;

int KSCLOUD_ENV_Init(const char *logDir)
{
    Engine &engine = Engine::instance();
    engine.call(Sdk::Kscp, "KSCLOUD_ENV_Init", QString(), nullptr, {QString::fromUtf8(logDir)});
    engine.setInitialised(Sdk::Kscp, true);
    return 0;
}

int KSCLOUD_ENV_Deinit()
{
    Engine &engine = Engine::instance();
    engine.call(Sdk::Kscp, "KSCLOUD_ENV_Deinit", QString(), nullptr);
    const int players = engine.objects().count(QStringLiteral("IKSCloudPlayer"));
    const int sources = engine.objects().count(QStringLiteral("IKSCloudDataSource"));
    if (players + sources > 0)
        engine.violation(QStringLiteral("KSCLOUD_ENV_Deinit while %1 players and %2 data sources live")
                             .arg(players)
                             .arg(sources));
    engine.setInitialised(Sdk::Kscp, false);
    return 0;
}

// The stand-in's tokens are the hexadecimal HMAC-SHA256 of the text under the key.
int KSCLOUD_ENV_GenerateToken(const char *text, const char *key, char out[256])
{
    const QByteArray message = text ? QByteArray(text) : QByteArray();
    const QByteArray secret = key ? QByteArray(key) : QByteArray();
    int result = 0;
    QByteArray token;
    if (!text || !key || !out || secret.isEmpty())
        result = -1;
    else
        token = QMessageAuthenticationCode::hash(message, secret, QCryptographicHash::Sha256).toHex();
    if (out) {
        std::memset(out, 0, 256);
        std::memcpy(out, token.constData(), size_t(token.size()));
    }
    Engine::instance().call(Sdk::Kscp, "KSCLOUD_ENV_GenerateToken", QString(), nullptr,
                            {QString::fromUtf8(message), QString::fromUtf8(secret), result, QString::fromLatin1(token)});
    return result;
}
