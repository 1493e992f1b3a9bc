// Steps the demo writers share: a game folder begun afresh with its sets,
// setup file and scenarios, the sounds the build made copied into its sets,
// a MIDI song of one phrase, a background drawn by a colour function.
#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "fixtures/archive_writer.h"
#include "fixtures/image_writer.h"
#include "fixtures/smf_writer.h"
#include "engine/text_helpers.h"
#include "platform/files.h"

namespace demo {

// `folder` emptied and made again with the sets' folders `sets`, the setup
// file `setup` with the game's title (UTF-8 here, CP932 in the file), and
// the scenarios as "ISF/<name>.ISF". False on any failure.
inline bool BeginGameFolder(const std::filesystem::path& folder, std::initializer_list<const char*> sets,
                            const std::string& setup, const char* title,
                            const std::map<std::string, fixtures::Bytes>& scenarios) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  for (const char* set : sets) {
    std::filesystem::create_directories(folder / set, ec);
    if (ec) return false;
  }
  const std::string text = "[StartUpInfo]\r\nTITLE=" + engine::Sjis(title) + "\r\n[GameInfo]\r\n";
  if (!fixtures::WriteBytes(folder / setup, fixtures::Bytes(text.begin(), text.end()))) return false;
  for (const auto& [name, bytes] : scenarios)
    if (!fixtures::WriteBytes(folder / "ISF" / (name + ".ISF"), bytes)) return false;
  return true;
}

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
