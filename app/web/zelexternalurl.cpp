#include "zelexternalurl.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDebug>

namespace zelweb {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool openExternalUrl(const QUrl &url)
{
    if (!isWebAddress(url)) {
        qWarning() << "Not opened in the browser, not a web address:" << url.scheme();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

QString noBrowserText()
{
    return QCoreApplication::translate("zelweb", "无法打开浏览器，请检查系统默认浏览器后重试");
}

} // namespace zelweb
