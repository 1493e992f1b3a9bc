// Steps the demo writers share: the sounds the build made copied into a
// game folder's sets, a MIDI song of one phrase, a background drawn by a
// colour function.
#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "fixtures/archive_writer.h"
#include "fixtures/image_writer.h"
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

struct Box {
  int32_t x, y, w, h;
};

// Background n of 640 x 480: black for n below 0, else colour(x, y, n)
// (opaque) with the boxes filled with `box_colour` over it.
inline fixtures::Picture DrawnBackground(int32_t n, uint32_t (*colour)(int32_t x, int32_t y, int32_t n),
                                         std::initializer_list<Box> boxes = {}, uint32_t box_colour = 0) {
  if (n < 0) return fixtures::FlatPicture(640, 480, 0xFF000000u);
  fixtures::Picture p = fixtures::FlatPicture(640, 480, 0);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) p.At(x, y) = 0xFF000000u | colour(x, y, n);
  for (const Box& b : boxes)
    for (int32_t y = b.y; y < b.y + b.h; ++y)
      for (int32_t x = b.x; x < b.x + b.w; ++x) p.At(x, y) = 0xFF000000u | box_colour;
  return p;
}

}  // namespace demo
