#include "installgate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace zelplatform {

namespace {

struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct KeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxDeleter
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

// Closes the descriptor however the caller leaves.
class FileHandle
{
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY(FileHandle)
    int fd() const { return m_fd; }

private:
    int m_fd;
};

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString systemError(const QString &what)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

// The folder must be a real folder of this user that nobody else may enter,
// else another account could swap the file between the check and the start.
bool isPrivateFolder(const QString &folder, QString *error)
{
    struct stat st;
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0) {
        setError(error, systemError(QStringLiteral("cannot inspect the download folder")));
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077)) {
        setError(error, QStringLiteral("the download folder is not private to the user"));
        return false;
    }
    return true;
}

int openForCheck(const QString &path, struct stat *st, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        setError(error, systemError(QStringLiteral("cannot open the installer")));
        return -1;
    }
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || st->st_uid != ::geteuid() || st->st_nlink != 1) {
        setError(error, QStringLiteral("the installer is not a plain file of the user"));
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

InstallGate::InstallGate(const QByteArray &publisherKeyPem)
    : m_keyPem(publisherKeyPem)
{
}

bool InstallGate::verify(const QString &path, const QByteArray &signature, QString *error) const
{
    struct stat st;
    const FileHandle file(openForCheck(path, &st, error));
    return file.fd() >= 0 && verifyOpenFile(file.fd(), signature, error);
}

bool InstallGate::verifyAndStart(const QString &path, const QByteArray &signature, QString *error) const
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!isPrivateFolder(folder, error))
        return false;

    struct stat checked;
    const FileHandle file(openForCheck(info.absoluteFilePath(), &checked, error));
    if (file.fd() < 0 || !verifyOpenFile(file.fd(), signature, error))
        return false;
    if (::fchmod(file.fd(), S_IRWXU) != 0) {
        setError(error, systemError(QStringLiteral("cannot make the installer executable")));
        return false;
    }
    // Started by name, so the name must still lead to the bytes just checked.
    struct stat now;
    if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &now) != 0 ||
        now.st_dev != checked.st_dev || now.st_ino != checked.st_ino) {
        setError(error, QStringLiteral("the installer was replaced after it was checked"));
        return false;
    }
    QProcess starter;
    starter.setProgram(info.absoluteFilePath());
    starter.setWorkingDirectory(folder);
    if (!starter.startDetached()) {
        setError(error, QStringLiteral("cannot start the installer: %1").arg(starter.errorString()));
        return false;
    }
    return true;
}

bool InstallGate::makePrivateFolder(const QString &folder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    const QByteArray name = QFile::encodeName(folder);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        setError(error, QStringLiteral("%1 is not a folder of the user").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    if ((st.st_mode & 077) && ::chmod(name.constData(), S_IRWXU) != 0) {
        setError(error, systemError(QStringLiteral("cannot make the download folder private")));
        return false;
    }
    return true;
}

bool InstallGate::verifyOpenFile(int fd, const QByteArray &signature, QString *error) const
{
    if (m_keyPem.isEmpty()) {
        setError(error, QStringLiteral("no publisher key is configured"));
        return false;
    }
    if (signature.isEmpty()) {
        setError(error, QStringLiteral("the installer has no signature"));
        return false;
    }
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(m_keyPem.constData(), m_keyPem.size()));
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr)
                                                 : nullptr);
    if (!key) {
        setError(error, QStringLiteral("the publisher key cannot be read"));
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        setError(error, QStringLiteral("the signature check cannot be prepared"));
        return false;
    }
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, chunk.data(), size_t(chunk.size()), offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            setError(error, systemError(QStringLiteral("cannot read the installer")));
            return false;
        }
        if (got == 0)
            break;
        if (EVP_DigestVerifyUpdate(ctx.get(), chunk.constData(), size_t(got)) != 1) {
            setError(error, QStringLiteral("the signature check failed"));
            return false;
        }
        offset += got;
    }
    if (EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                              size_t(signature.size())) != 1) {
        setError(error, QStringLiteral("the signature does not match the publisher key"));
        return false;
    }
    return true;
}

} // namespace zelplatform
