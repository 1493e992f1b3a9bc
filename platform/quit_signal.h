// The interrupt and terminate signals as a request to quit: the handler only
// sets a flag, and the program's loops read it and end the program the way
// a confirmed quit does (settings written, objects deleted in their order).
#pragma once

namespace plat {

// Installs the handler for SIGINT and SIGTERM (once per process).
void InstallQuitSignals();
// A quit signal arrived since the start or the last ClearQuitSignal.
bool QuitSignalled();
void ClearQuitSignal();

}  // namespace plat
