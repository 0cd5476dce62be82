#include "zelconfig.h"

#include "tokenprotector.h"
#include "zellogging.h"
#include "zelusermodel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace {


const QLatin1String kServiceFile("config.ini");
const QLatin1String kLoginFile("xxx.ini");
const QLatin1String kResetMarker("config.ini");

const QLatin1String kKeyAccessKey("accessKey");
const QLatin1String kKeyAccessKeyId("accessKeyId");
const QLatin1String kKeyDoMain("doMain");
const QLatin1String kKeyBusinessSpace("businessSpace");
const QLatin1String kKeySyncMain("syncMain");
const QLatin1String kKeyAppName("appName");
const QLatin1String kKeyNeedTip("isNeedTipForChangeRoot");
const QLatin1String kKeyAccount("account");
const QLatin1String kKeyId("id");
const QLatin1String kKeyOpenId("openId");
const QLatin1String kKeyToken("xxx");

constexpr int kMaxAppNames = 5;
const QChar kAppNameSeparator = QLatin1Char('#');
// Longer names would break the file system's limit once encoded.
constexpr int kMaxPlainAccountLength = 100;

QString servicePath()
{
    return ZELConfig::settingsFolder() + QLatin1Char('/') + kServiceFile;
}

QString loginPath()
{
    return ZELConfig::settingsFolder() + QLatin1Char('/') + kLoginFile;
}

void createEmptyIfAbsent(const QString &path)
{
    if (QFile::exists(path))
        return;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// Windows takes these names, with any extension, for devices, not files: the
// settings of an account so named would be written to a device and be lost.
bool isDeviceName(const QString &account)
{
    const QString base = account.section(QLatin1Char('.'), 0, 0).toUpper();
    if (base == QLatin1String("CON") || base == QLatin1String("PRN") || base == QLatin1String("AUX")
        || base == QLatin1String("NUL"))
        return true;
    return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT")))
        && base.at(3).isDigit();
}

// Accounts made only of these characters keep their name as the file name.
bool isPlainAccount(const QString &account)
{
    if (account.size() > kMaxPlainAccountLength || account.contains(QLatin1String("..")))
        return false;
    for (const QChar c : account) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '@'
            || u == '.' || u == '_' || u == '-';
        if (!plain)
            return false;
    }
    if (isDeviceName(account))
        return false;
    // Names of the other settings files, also as a case-insensitive file system sees them.
    return account.compare(QLatin1String("xxx"), Qt::CaseInsensitive) != 0
        && account.compare(QLatin1String("config"), Qt::CaseInsensitive) != 0;
}

// "~" never occurs in a plain account, so an encoded name cannot meet one.
QString encodedAccountName(const QString &account)
{
    const QByteArray utf8 = account.toUtf8();
    if (utf8.size() <= kMaxPlainAccountLength)
        return QLatin1Char('~') + QString::fromLatin1(utf8.toHex());
    return QLatin1String("~h") + QString::fromLatin1(QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex());
}

// The build's own defaults; the repository holds none.
QString builtIn(const char *value)
{
    return QString::fromUtf8(value);
}

} // namespace

ZELConfig *ZELConfig::instance()
{
    // Never destroyed: logic threads may still read it while the process ends.
    static ZELConfig *const config = new ZELConfig;
    return config;
}

ZELConfig::ZELConfig() = default;

QString ZELConfig::settingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1String("/zel");
}

QString ZELConfig::accountFilePath(const QString &account)
{
    const QString name = isPlainAccount(account) ? account : encodedAccountName(account);
    return settingsFolder() + QLatin1Char('/') + name + QLatin1String(".ini");
}

void ZELConfig::initConfig()
{
    QDir().mkpath(settingsFolder());
    createEmptyIfAbsent(servicePath());
    QSettings settings(servicePath(), QSettings::IniFormat);
    m_accessKey = settings.value(kKeyAccessKey, builtIn(ZEL_DEFAULT_ACCESS_KEY)).toString();
    m_accessKeyId = settings.value(kKeyAccessKeyId, builtIn(ZEL_DEFAULT_ACCESS_KEY_ID)).toString();
    m_doMain = settings.value(kKeyDoMain, builtIn(ZEL_DEFAULT_DOMAIN)).toString();
    m_businessSpace = settings.value(kKeyBusinessSpace, 0).toInt();
}

void ZELConfig::initUserConfig(QString account)
{
    const QString path = accountFilePath(account);
    createEmptyIfAbsent(path);
    QSettings settings(path, QSettings::IniFormat);
    const QString needTip = settings.value(kKeyNeedTip).toString();
    m_account = account;
    m_syncMain = settings.value(kKeySyncMain).toString();
    // Split as stored, empty parts kept: an account with no names yet has one
    // empty name, which the app chooser offers as an empty row.
    m_appNames = settings.value(kKeyAppName).toString().split(kAppNameSeparator);
    m_needTip = needTip.isEmpty() ? true : QVariant(needTip).toBool();
}

void ZELConfig::initAutoLogin()
{
    const QString folder = settingsFolder();
    if (QFile::exists(kResetMarker)) {
        QFile::remove(kResetMarker);
        QFile::remove(loginPath());
    }
    QDir().mkpath(folder);
    createEmptyIfAbsent(loginPath());
    QSettings settings(loginPath(), QSettings::IniFormat);
    const QString account = settings.value(kKeyAccount).toString();
    const qint64 id = settings.value(kKeyId).toLongLong();
    const QString openId = settings.value(kKeyOpenId).toString();
    const zelplatform::TokenProtector protector(folder);
    const QString stored = settings.value(kKeyToken).toString();
    QString token;
    if (!protector.unprotect(stored, token)) {
        qCWarning(lcZelConfig) << "the saved login token cannot be opened; a new login is needed";
        token.clear();
    } else if (!token.isEmpty() && !zelplatform::TokenProtector::isProtected(stored)) {
        // Saved in clear by an older version. A saved login is used again and
        // again without being saved anew, so it is sealed here or it would
        // stay readable in the file for good.
        QString sealed;
        if (protector.protect(token, sealed))
            settings.setValue(kKeyToken, sealed);
        else
            qCWarning(lcZelConfig) << "the saved login token is stored in clear and cannot be protected";
    }
    ZELUserModel::Instance()->setAutoInfo(id, account, openId, token);
}

void ZELConfig::setLoginInfo(const qint64 &id, const QString &account, const QString &token, const QString &openId)
{
    QString stored;
    const bool protectedOk = token.isEmpty() || zelplatform::TokenProtector(settingsFolder()).protect(token, stored);
    QSettings settings(loginPath(), QSettings::IniFormat);
    settings.setValue(kKeyId, id);
    settings.setValue(kKeyAccount, account);
    // An unprotected token is never written; dropping the old one forces a fresh login.
    if (protectedOk) {
        settings.setValue(kKeyToken, stored);
    } else {
        qCWarning(lcZelConfig) << "the login token cannot be protected and is not saved";
        settings.remove(kKeyToken);
    }
    settings.setValue(kKeyOpenId, openId);
}

void ZELConfig::setMainSyncPhoneId(const QString &cid)
{
    m_syncMain = cid;
    QSettings settings(accountFilePath(m_account), QSettings::IniFormat);
    settings.setValue(kKeySyncMain, cid);
}

void ZELConfig::setNeedTipForRoot(bool need)
{
    m_needTip = need;
    QSettings settings(accountFilePath(m_account), QSettings::IniFormat);
    settings.setValue(kKeyNeedTip, need);
}

bool ZELConfig::insertAppName(QString name)
{
    // Kept as given, spaces included. A name holding the separator would come
    // back as two names.
    if (name.contains(kAppNameSeparator))
        return false;
    const int at = m_appNames.indexOf(name);
    if (at >= 0)
        m_appNames.removeAt(at);
    m_appNames.prepend(name);
    if (m_appNames.size() > kMaxAppNames)
        m_appNames.erase(m_appNames.begin() + kMaxAppNames, m_appNames.end());
    QSettings settings(accountFilePath(m_account), QSettings::IniFormat);
    settings.setValue(kKeyAppName, m_appNames.join(kAppNameSeparator));
    return true;
}

QString ZELConfig::getAccessKey() const
{
    return m_accessKey;
}

QString ZELConfig::getAccessKeyId() const
{
    return m_accessKeyId;
}

QString ZELConfig::getDoMain() const
{
    return m_doMain;
}

int ZELConfig::getBusinessSpace() const
{
    return m_businessSpace;
}

QString ZELConfig::getSyncMainId() const
{
    return m_syncMain;
}

QStringList ZELConfig::getAppList() const
{
    return m_appNames;
}

bool ZELConfig::isNeedTipsForRootChange() const
{
    return m_needTip;
}
