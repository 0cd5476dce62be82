#include "zelwebsession.h"

#include "zelconfig.h"
#include "zelexternalurl.h"
#include "zelusermodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QNetworkCookie>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <mutex>
#include <utility>

namespace zelweb {

namespace {

int defaultPort(const QUrl &url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// The session's profile and how many pages each profile still has.
QPointer<QWebEngineProfile> &currentProfile()
{
    static QPointer<QWebEngineProfile> profile;
    return profile;
}

QHash<QWebEngineProfile *, int> &pagesOf()
{
    static QHash<QWebEngineProfile *, int> pages;
    return pages;
}

// Later, not now: the page that let go last is still inside its destructor,
// and the engine's base part of it still uses the profile.
void dropIfLeft(QWebEngineProfile *profile)
{
    if (profile && profile != currentProfile() && !pagesOf().contains(profile))
        profile->deleteLater();
}

} // namespace

QWebEngineProfile *sharedProfile()
{
    QPointer<QWebEngineProfile> &profile = currentProfile();
    if (!profile) {
        // A profile without a storage name is off the record: kept in memory only.
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    }
    return profile;
}

void holdProfile(QWebEngineProfile *profile)
{
    if (profile)
        ++pagesOf()[profile];
}

void releaseProfile(QWebEngineProfile *profile)
{
    auto held = pagesOf().find(profile);
    if (held == pagesOf().end())
        return;
    if (--held.value() > 0)
        return;
    pagesOf().erase(held);
    dropIfLeft(profile);
}

void applySystemProxy()
{
    static std::once_flag once;
    std::call_once(once, [] { QNetworkProxyFactory::setUseSystemConfiguration(true); });
}

void putLoginCookie()
{
    const QUrl origin = serviceOrigin();
    if (!isWebAddress(origin))
        return;
    const QString token = ZELUserModel::Instance()->getAuthInfo();
    QNetworkCookie cookie(QByteArrayLiteral("auth_info"), isCookieSafe(token) ? token.toUtf8() : QByteArray());
    cookie.setPath(QStringLiteral("/"));
    // No domain: the cookie belongs to the service's host alone, not to its subdomains.
    QWebEngineCookieStore *store = sharedProfile()->cookieStore();
    if (cookie.value().isEmpty())
        store->deleteCookie(cookie, origin);
    else
        store->setCookie(cookie, origin);
}

void clearWebSession()
{
    QWebEngineProfile *old = std::exchange(currentProfile(), nullptr);
    if (!old)
        return;
    // Pages of the old login may still be up until their windows go.
    old->cookieStore()->deleteAllCookies();
    dropIfLeft(old);
}

QString pagesFolder()
{
    return QDir::currentPath() + QLatin1String("/source/H5");
}

QString localPageUrl(const QString &fileName)
{
    return QUrl::fromLocalFile(pagesFolder() + QLatin1Char('/') + fileName).toString();
}

QUrl serviceOrigin()
{
    return QUrl(ZELConfig::instance()->getDoMain());
}

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return isWebAddress(a) && isWebAddress(b) && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

bool isOwnPage(const QUrl &url)
{
    if (!url.isLocalFile() || !url.host().isEmpty())
        return false;
    const QString folder = QFileInfo(pagesFolder()).canonicalFilePath();
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

bool mayShow(const QUrl &url)
{
    return isOwnPage(url) || isSameOrigin(url, serviceOrigin());
}

bool mayShowInFrame(const QUrl &url)
{
    return isWebAddress(url) && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool isCookieSafe(const QString &token)
{
    if (token.isEmpty())
        return false;
    for (const QChar c : token) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char(';') || c == QLatin1Char(','))
            return false;
    }
    return true;
}

} // namespace zelweb
