// The one door from the program to the system browser. Only web addresses
// pass: a page or a server must not make the desktop open local files, run
// handlers of other schemes or start programs.
#pragma once

#include <QString>
#include <QUrl>

namespace zelweb {

bool isWebAddress(const QUrl &url); // a valid http or https address with a host

// Opens a web address with the desktop's default handler; anything else is
// dropped. True when it was handed on.
bool openExternalUrl(const QUrl &url);

// What the user is told when a good web address could not be handed to a
// browser (none is set up, or it would not start).
QString noBrowserText();

} // namespace zelweb
