#include "zelupgradesettings.h"

#include "upgradebuildsettings.h"

namespace zelupgrade {

namespace {

QByteArray &keyValue()
{
    static QByteArray key = QByteArray(ZEL_BUILT_IN_PUBLISHER_KEY).trimmed();
    return key;
}

QUrl &siteValue()
{
    static QUrl site(QStringLiteral(ZEL_BUILT_IN_PRODUCT_SITE));
    return site;
}

} // namespace

QByteArray publisherKey()
{
    return keyValue();
}

void setPublisherKey(const QByteArray &pem)
{
    keyValue() = pem;
}

QUrl productSite()
{
    return siteValue();
}

void setProductSite(const QUrl &url)
{
    siteValue() = url;
}

} // namespace zelupgrade
