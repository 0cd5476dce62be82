#include "signingkey.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QUuid>

namespace testkit {

namespace {

bool runOpenssl(const QStringList &args, QByteArray *out = nullptr)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), args);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return false;
    if (out)
        *out = openssl.readAllStandardOutput();
    return true;
}

} // namespace

SigningKey SigningKey::make(const QString &folder, const QString &kind)
{
    SigningKey key;
    const QString path = folder + QStringLiteral("/key-%1.pem").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QStringList algorithm = kind == QLatin1String("ec")
                                      ? QStringList{QStringLiteral("-algorithm"), QStringLiteral("EC"),
                                                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256")}
                                      : QStringList{QStringLiteral("-algorithm"), QStringLiteral("RSA"),
                                                    QStringLiteral("-pkeyopt"), QStringLiteral("rsa_keygen_bits:2048")};
    QByteArray pem;
    if (runOpenssl(QStringList{QStringLiteral("genpkey")} + algorithm + QStringList{QStringLiteral("-out"), path}) &&
        runOpenssl({QStringLiteral("pkey"), QStringLiteral("-in"), path, QStringLiteral("-pubout")}, &pem)) {
        key.m_privateKeyPath = path;
        key.m_publicPem = pem;
    }
    return key;
}

QByteArray SigningKey::sign(const QString &path) const
{
    const QString sigPath = path + QStringLiteral(".sig");
    if (!runOpenssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"), m_privateKeyPath,
                     QStringLiteral("-out"), sigPath, path}))
        return {};
    QFile file(sigPath);
    const QByteArray signature = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.remove();
    return signature;
}

QByteArray SigningKey::signBytes(const QByteArray &data) const
{
    QTemporaryFile file;
    if (!file.open() || file.write(data) != data.size() || !file.flush())
        return {};
    return sign(file.fileName());
}

} // namespace testkit
