// Starts a downloaded installer only when it is the publisher's: the file must
// verify against a detached signature under the publisher's public key, sit in
// a folder only the user can reach, and be the very file that was checked when
// it is started. Nothing is made runnable before it verified.
#pragma once

#include <QByteArray>
#include <QString>

namespace zelplatform {

class InstallGate
{
public:
    // `publisherKeyPem`: the publisher's public key in PEM form. Without one no
    // file ever verifies.
    explicit InstallGate(const QByteArray &publisherKeyPem);

    // True when `signature` (as `openssl dgst -sha256 -sign` writes it) is the
    // publisher's signature of the file's bytes. On false, `error` says why.
    bool verify(const QString &path, const QByteArray &signature, QString *error = nullptr) const;

    // Verifies the file, makes it executable for the user alone and starts it
    // as a process of its own, from its folder. False, with the reason in
    // `error`, when it did not verify, the folder or file is not private to the
    // user, the file changed place in between, or it could not be started.
    bool verifyAndStart(const QString &path, const QByteArray &signature, QString *error = nullptr) const;

    // Makes `folder` (and missing parents) and leaves it reachable by the user
    // alone. False when it cannot be made so.
    static bool makePrivateFolder(const QString &folder, QString *error = nullptr);

private:
    bool verifyOpenFile(int fd, const QByteArray &signature, QString *error) const;

    QByteArray m_keyPem;
};

} // namespace zelplatform
