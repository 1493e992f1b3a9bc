// Desktop backend on SDL2: a real window (640x480, or the desktop's full screen
// with the picture scaled and the aspect kept), the steady clock, SDL's input.
#pragma once
#include <memory>
#include <string>

#include "platform/platform.h"

namespace plat {

// Null with a reason in `error` when SDL's video cannot start.
std::unique_ptr<Platform> CreateSdlPlatform(std::string* error);

}  // namespace plat
