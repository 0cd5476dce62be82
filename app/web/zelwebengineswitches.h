// The web engine's own switches that the program needs, given to the engine
// before it starts. One today: the engine's older cookie rules, under which a
// cookie without a SameSite attribute goes with every request to its host.
// The login cookie has none (Qt 5's cookies cannot carry one), and the
// program's local pages count as another site than the service, so under the
// newer rules (such a cookie is SameSite=Lax) their requests would go without
// it, over http and https alike.
#pragma once

#include <QStringList>

namespace zelweb {

// `arguments` with the program's switches added; a "--disable-features=" list
// already there is extended (the engine reads only the last one).
QStringList withEngineSwitches(QStringList arguments);

// Adds the switches where the engine reads its switches: to the variable
// QTWEBENGINE_CHROMIUM_FLAGS when that is set (the engine then ignores the
// program's arguments), else to the arguments, in which case argv is pointed at
// a copy that lives until the process ends. Before the application object exists.
void addEngineSwitches(int &argc, char **&argv);

} // namespace zelweb
