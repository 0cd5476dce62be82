// A publisher key pair made for one test run with the openssl command-line
// tool, and signatures made the way the publisher makes them
// (openssl dgst -sha256 -sign KEY -out FILE.sig FILE).
#pragma once

#include <QByteArray>
#include <QString>

namespace testkit {

class SigningKey
{
public:
    // "rsa" or "ec"; the key files go into `folder`.
    static SigningKey make(const QString &folder, const QString &kind = QStringLiteral("rsa"));

    bool isValid() const { return !m_publicPem.isEmpty(); }
    QByteArray publicPem() const { return m_publicPem; }
    // The detached signature of the file at `path`; empty on failure.
    QByteArray sign(const QString &path) const;
    QByteArray signBytes(const QByteArray &data) const;

private:
    QString m_privateKeyPath;
    QByteArray m_publicPem;
};

} // namespace testkit
