// Seals short secrets, such as the login token, so that the settings files
// never hold them in clear text. A sealed value is text with a fixed prefix;
// anything without it is taken as a value stored in clear by an older version.
#pragma once

#include <QString>

namespace zelplatform {

class TokenProtector
{
public:
    // `keyFolder` holds the user's key, created on first use.
    explicit TokenProtector(const QString &keyFolder);

    // Seals `clear` into `sealed`. On failure returns false and leaves `sealed`
    // untouched: callers must then store nothing, never the clear text.
    bool protect(const QString &clear, QString &sealed) const;
    // Opens a sealed value into `clear`; a value without the prefix is copied as
    // it is. Returns false for a sealed value that cannot be opened.
    bool unprotect(const QString &stored, QString &clear) const;

    static bool isProtected(const QString &stored);

private:
    QString m_keyFolder;
};

} // namespace zelplatform
