// Ending the whole program from deep inside it (after the installer started,
// or when the user quits a failed forced upgrade): every window, players
// included, goes and the event loop ends. The application controller serves
// this; until it is set, all top-level windows are closed and the loop quits.
#pragma once

#include <functional>

namespace zelshell {

void setProgramExitHandler(std::function<void()> handler); // an empty handler restores the default
void requestProgramExit();

} // namespace zelshell
