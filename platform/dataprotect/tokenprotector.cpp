#include "tokenprotector.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace zelplatform {

namespace {

const QLatin1String kPrefix("zelp1:");
const char kKeyFileName[] = "token.key";
// Binds a sealed value to its purpose, so a blob sealed for something else does not open here.
const QByteArray kAssociatedData = QByteArrayLiteral("pelmora login token v1");
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

// Key files are made and replaced by several protectors in one process, one at a time.
QMutex &keyFileMutex()
{
    static QMutex mutex;
    return mutex;
}

struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Reads the key; a key file others may read is made private first.
bool readKey(const QByteArray &path, QByteArray &key)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077))
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    QByteArray buffer(kKeyBytes + 1, '\0');
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    if (got != kKeyBytes)
        return false;
    buffer.truncate(kKeyBytes);
    key = buffer;
    return true;
}

// Writes a fresh key beside the final name with mode 0600 from the start, then
// moves it into place: readers never see a partly written key.
bool writeNewKey(const QByteArray &path, QByteArray &key)
{
    QByteArray fresh(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), kKeyBytes) != 1)
        return false;
    const QByteArray tmp = path + ".new";
    ::unlink(tmp.constData());
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, fresh.constData(), fresh.size()) == fresh.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(tmp.constData(), path.constData()) != 0) {
        ::unlink(tmp.constData());
        return false;
    }
    key = fresh;
    return true;
}

bool loadKey(const QString &folder, bool createIfMissing, QByteArray &key)
{
    QMutexLocker lock(&keyFileMutex());
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QLatin1String(kKeyFileName)));
    if (readKey(path, key))
        return true;
    if (!createIfMissing || !QDir().mkpath(folder))
        return false;
    // A missing or damaged key: whatever it sealed is lost either way.
    return writeNewKey(path, key);
}

bool sealBlob(const QByteArray &key, const QByteArray &plain, QByteArray &out)
{
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), kNonceBytes) != 1)
        return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return false;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce.constData());
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, iv) != 1)
        return false;
    int len = 0;
    if (EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(kAssociatedData.constData()),
                          kAssociatedData.size()) != 1)
        return false;
    QByteArray cipher(plain.size() + kTagBytes, '\0');
    auto *c = reinterpret_cast<unsigned char *>(cipher.data());
    int total = 0;
    if (!plain.isEmpty()) {
        if (EVP_EncryptUpdate(ctx.get(), c, &len, reinterpret_cast<const unsigned char *>(plain.constData()),
                              plain.size()) != 1)
            return false;
        total = len;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), c + total, &len) != 1)
        return false;
    total += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, c + total) != 1)
        return false;
    cipher.truncate(total + kTagBytes);
    out = nonce + cipher;
    return true;
}

bool openBlob(const QByteArray &key, const QByteArray &blob, QByteArray &plain)
{
    if (blob.size() < kNonceBytes + kTagBytes)
        return false;
    const QByteArray nonce = blob.left(kNonceBytes);
    const QByteArray cipher = blob.mid(kNonceBytes, blob.size() - kNonceBytes - kTagBytes);
    QByteArray tag = blob.right(kTagBytes);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return false;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce.constData());
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k, iv) != 1)
        return false;
    int len = 0;
    if (EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(kAssociatedData.constData()),
                          kAssociatedData.size()) != 1)
        return false;
    QByteArray out(cipher.size() + kTagBytes, '\0');
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    int total = 0;
    if (!cipher.isEmpty()) {
        if (EVP_DecryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char *>(cipher.constData()),
                              cipher.size()) != 1)
            return false;
        total = len;
    }
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), o + total, &len) != 1)
        return false;
    out.truncate(total + len);
    plain = out;
    return true;
}

} // namespace

TokenProtector::TokenProtector(const QString &keyFolder)
    : m_keyFolder(keyFolder)
{
}

bool TokenProtector::protect(const QString &clear, QString &sealed) const
{
    QByteArray key;
    QByteArray blob;
    if (!loadKey(m_keyFolder, true, key) || !sealBlob(key, clear.toUtf8(), blob))
        return false;
    sealed = kPrefix + QString::fromLatin1(blob.toBase64());
    return true;
}

bool TokenProtector::unprotect(const QString &stored, QString &clear) const
{
    if (!isProtected(stored)) {
        clear = stored;
        return true;
    }
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QByteArray key;
    QByteArray plain;
    if (!decoded || !loadKey(m_keyFolder, false, key) || !openBlob(key, *decoded, plain))
        return false;
    clear = QString::fromUtf8(plain);
    return true;
}

bool TokenProtector::isProtected(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

} // namespace zelplatform
