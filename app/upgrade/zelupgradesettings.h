// The upgrade's settings: the publisher key installers must be signed with and
// the product's web site. Both come from the build; tests and a later
// configuration may replace them.
#pragma once

#include <QByteArray>
#include <QUrl>

namespace zelupgrade {

QByteArray publisherKey(); // PEM; empty when the build names none
void setPublisherKey(const QByteArray &pem);

QUrl productSite();
void setProductSite(const QUrl &url);

} // namespace zelupgrade
