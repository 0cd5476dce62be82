// The program loads its skins by paths relative to its working folder. Test
// programs start in a folder that links the build's copy of source/; a test
// that moves elsewhere (a TempAppFolder) links it into its new folder.
#pragma once

#include <QString>

namespace testkit {

// The build's copy of source/.
QString resourcesDir();

// Makes "<dir>/source" point at the build's copy; true when it does.
bool linkResourcesInto(const QString &dir);

} // namespace testkit
