// What every embedded web view of one login shares: one off-the-record web
// profile (so no cookie, cache or storage of the pages reaches the disk), the
// login cookie in that profile's store, and the rule of which addresses a view
// may show. Each login gets a profile of its own: nothing a page stored under
// one account (cookies, local and session storage, HTTP cache) reaches the
// pages of the next.
#pragma once

#include <QUrl>

class QWebEngineProfile;

namespace zelweb {

// The profile of the current login's views, made on first use. It lives until
// clearWebSession ends the session and its last page is gone, or until the
// application ends.
QWebEngineProfile *sharedProfile();

// Every page made on a profile holds it while it lives: a profile whose
// session ended is deleted once its last page has gone (the engine takes the
// process down when a profile goes before its pages). ZELWebPage, and the
// page it gives the engine for a new window, do both.
void holdProfile(QWebEngineProfile *profile);
void releaseProfile(QWebEngineProfile *profile);

// Lets the program's network layer use the system's proxy settings. Start-up
// calls it; the first web view does too, and later calls do nothing.
void applySystemProxy();

// Puts the login token into the profile's cookie store as the session cookie
// "auth_info" (path "/", not HttpOnly) of the service's host, or takes that
// cookie out while there is no token fit for a cookie. Every new view and every
// successful login call it.
void putLoginCookie();

// Ends this login's session: its cookies go at once (the login cookie and the
// service's own), so a page still open makes no request as that account; the
// next view gets a fresh profile, and the old one with the pages' storage and
// cache goes after its last page. Logging out calls it.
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
// What a sub-frame of such a page may show besides: any https address.
bool mayShowInFrame(const QUrl &url);

// A token may go into a cookie: not empty, no control characters, ";" or ",".
bool isCookieSafe(const QString &token);

} // namespace zelweb
