// Steps the demo writers share: the sounds the build made copied into a
// game folder's sets, and a MIDI song of one phrase.
#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "fixtures/archive_writer.h"
#include "fixtures/smf_writer.h"
#include "platform/files.h"

namespace demo {

struct MediaCopy {
  const char* from;  // in the sounds folder
  const char* to;    // in the game folder, with its set's folder
};

// False when a file cannot be read or written.
inline bool CopyMedia(const std::filesystem::path& media, const std::filesystem::path& folder,
                      std::initializer_list<MediaCopy> files) {
  for (const MediaCopy& f : files) {
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(media / f.from, bytes) || !fixtures::WriteBytes(folder / f.to, bytes)) return false;
  }
  return true;
}

// A format-0 song at 120 beats a minute on `program`: each key in turn for
// `ticks` (the program loops it).
inline fixtures::Bytes PhraseSong(uint8_t program, std::initializer_list<uint8_t> keys, uint32_t ticks) {
  fixtures::Smf smf;
  smf.format = 0;
  fixtures::SmfTrack& t = smf.Add();
  t.Tempo(0, 500000).Program(0, 0, program);
  for (uint8_t k : keys) t.NoteOn(0, 0, k, 96).NoteOff(ticks, 0, k);
  t.End(0);
  return smf.Bytes();
}

}  // namespace demo
