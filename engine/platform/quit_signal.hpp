#pragma once

namespace engine {

// SIGTERM and SIGINT (a logout, a shutdown, Ctrl+C in a terminal) ask the program to quit the
// way it does when the player closes it: the main loop sees the request, the quit-time writers
// run and the store makes its last commit. A second signal of the same kind ends the program at
// once, so a hung quit can still be interrupted.
void InstallQuitSignals();
// The signal that asked to quit, 0 while none has.
int QuitSignalReceived();
// Forgets a received signal (tests).
void ClearQuitSignal();

}  // namespace engine
