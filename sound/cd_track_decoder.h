// The track files of the CD drive: Ogg Vorbis through libvorbisfile, and
// RIFF WAVE files of 8- or 16-bit PCM through the engine's WAVE reader.
#pragma once
#include <filesystem>
#include <memory>

#include "platform/cd_audio.h"

namespace engine {

// A decoder of the file at `path` by its first bytes ("OggS" or "RIFF");
// null when it is neither or does not open.
std::unique_ptr<plat::CdTrackDecoder> OpenCdTrack(const std::filesystem::path& path);

}  // namespace engine
