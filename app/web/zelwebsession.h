// What every embedded web view shares: one off-the-record web profile (so no
// cookie, cache or storage of the pages reaches the disk), the login token on
// the pages' requests to the service and to nothing else, and the rule of
// which addresses a view may show.
#pragma once

#include <QUrl>

class QWebEngineProfile;

namespace zelweb {

// The profile of every view, made on first use; it lives until the application ends.
QWebEngineProfile *sharedProfile();

// Lets the program's network layer use the system's proxy settings. Start-up
// calls it; the first web view does too, and later calls do nothing.
void applySystemProxy();

// Forgets the cookies the pages or the service stored in this session. The
// token itself is read from the user model for each request, so a cleared
// user model already stops it; logging out calls this as well.
void clearWebSession();

// The folder of the local pages ("<working directory>/source/H5").
QString pagesFolder();
// The local-file URL of a page in that folder, in text form.
QString localPageUrl(const QString &fileName);

// The service's origin: the API base URL of the configuration.
QUrl serviceOrigin();
bool isSameOrigin(const QUrl &a, const QUrl &b); // scheme, host and port
// A file inside the pages' folder (after resolving links and "..").
bool isOwnPage(const QUrl &url);
// What a view that hosts a bridge may show: its own pages and the service.
bool mayShow(const QUrl &url);

// The value of the login cookie for a request to `url`: the token when `url`
// is on the service's origin and the token is fit for a cookie header, else empty.
QByteArray authCookieFor(const QUrl &url);
// A token may go into a cookie header: not empty, no control characters, ";" or ",".
bool isCookieSafe(const QString &token);

} // namespace zelweb
