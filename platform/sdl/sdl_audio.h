// SDL2 sound output: SDL's audio callback pulls frames from our mixer at the
// primary buffer's format; a change of that format reopens the stream.
#pragma once
#include <memory>
#include <string>

#include "platform/audio_device.h"

namespace plat {

// Null (with SDL's reason in `error`) when SDL has no audio output.
std::unique_ptr<AudioDevice> OpenSdlAudio(std::string* error);

}  // namespace plat
