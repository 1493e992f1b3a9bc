/*
 * Collects the demo's sounds, scenarios, pictures and wait cursor in memory as lists of items
 * under their archive's name, then packs each list into one file of the game folder. WriteGame
 * drives this and stops with false at the first failed step, leaving whatever was already written.
 * Screen stands apart: it builds a still moment's picture from the same drawing functions that
 * fill the archives.
 */
#include "tools/demo/demo_game.h"

#include <vector>

#include "fixtures/archive_writer.h"
#include "fixtures/slot_screen_art.h"
#include "fixtures/system_screen_art.h"
#include "platform/files.h"
#include "platform/text.h"

namespace demo {

namespace {

namespace fs = std::filesystem;
using fixtures::ArchiveItem;
using fixtures::Bytes;
using fixtures::Picture;

// A picture whose alpha is all or nothing drawn over another: full alpha
// blends as (source x 255 + destination) >> 8, as the layers do.
void DrawOver(Picture& under, const Picture& over, int32_t at_x, int32_t at_y) {
  for (int32_t y = 0; y < over.height; ++y)
    for (int32_t x = 0; x < over.width; ++x) {
      const uint32_t s = over.At(x, y);
      if ((s >> 24) != 0xFF) continue;
      uint32_t& d = under.At(at_x + x, at_y + y);
      uint32_t out = 0xFF000000u;
      for (int k = 0; k < 3; ++k) {
        const uint32_t sc = (s >> (8 * k)) & 0xFF, dc = (d >> (8 * k)) & 0xFF;
        // With this rounding white over black gives (255 x 255 + 0) >> 8 = 254, and only white
        // over white stays 255, so a plain copy of the source would differ from the layers'
        // result.
        out |= ((sc * 255 + dc) >> 8) << (8 * k);
      }
      d = out;
    }
}

std::vector<ArchiveItem> Images() {
  std::vector<ArchiveItem> items = {
      {"BG.GGD", fixtures::EncodeFormat2(Background(), false)},
      {"CHARA.GGD", fixtures::EncodeFormat2(Character(), true)},
      {"FRAME.GGD", fixtures::EncodeFull(WindowFrame())},
      {"ENDSEA.GGD", fixtures::EncodeFull(EndCard(0))},
      {"ENDTOWN.GGD", fixtures::EncodeFull(EndCard(1))},
  };
  items.push_back({"TITLE.GGD", fixtures::EncodeFull(Title())});
  // The system screens' pictures: the confirmation (also asked when the
  // window is closed), the save and load screens, the options and the backlog.
  for (auto art : {ConfirmScreenArt, fixtures::SlotScreenArt, OptionsScreenArt, fixtures::BacklogArt})
    for (ArchiveItem& a : art()) items.push_back(std::move(a));
  return items;
}

// Stops at the first file that cannot be read; the lists may then be partly filled, so the caller
// has to drop them.
bool ReadSounds(const fs::path& sounds, std::vector<ArchiveItem>& music, std::vector<ArchiveItem>& effects,
                std::vector<ArchiveItem>& voices) {
  const std::pair<const char*, std::vector<ArchiveItem>*> files[] = {
      {"BGM01.OGG", &music},     {"SE01.OGG", &effects},    {"V001.OGG", &voices},
      {"TITLE01.OGG", &effects}, {"TITLE02.OGG", &effects}, {"TITLE03.OGG", &effects}};
  for (const auto& [name, into] : files) {
    Bytes data;
    if (!plat::ReadWholeFile(sounds / name, data)) return false;
    into->push_back({name, std::move(data)});
  }
  return true;
}

}  // namespace

// For an unknown name `out` is left as it was.
bool Screen(const std::string& moment, Picture& out) {
  if (moment == "background") {
    out = Background();
  } else if (moment == "character") {
    out = Background();
    DrawOver(out, Character(), kCharaX, kCharaY);
  } else if (moment == "title") {
    out = Title();
  } else if (moment == "end-sea" || moment == "end-town") {
    out = EndCard(moment == "end-sea" ? 0 : 1);
  } else {
    return false;
  }
  return true;
}

bool WriteGame(const fs::path& folder, const fs::path& media) {
  ArchiveSets sets;
  // Read before anything touches the disk, so a missing sound leaves the folder unchanged. The
  // three references stay valid together because a std::map does not move its entries when others
  // are added.
  if (!ReadSounds(media, sets["WMSC"], sets["SE"], sets["VOICE"])) return false;
  for (auto& [name, code] : Scenarios()) sets["ISF"].push_back({name + ".ISF", std::move(code)});
  // This assignment replaces the whole list, so it has to come before AddExtras, which appends its
  // own pictures to it.
  sets["GGD"] = Images();
  sets["DATA"].push_back({"WAIT.ANI", WaitCursor()});
  std::error_code ec;
  // Needed before AddExtras, which may write the movie into the folder. The error is not checked
  // here.
  fs::create_directories(folder, ec);
  if (!AddExtras(sets, folder, media) || !AddMenus(sets)) return false;
  // (Earlier builds wrote the image and scenario archives as folders.)
  for (const char* name : {"ISF", "GGD"})
    if (fs::is_directory(folder / name, ec)) fs::remove_all(folder / name, ec);
  for (auto& [name, items] : sets)
    if (!fixtures::WriteBytes(folder / name, fixtures::Sm2Archive(std::move(items)))) return false;

  // Only the title needs converting to CP932; the rest is ASCII, which has the same bytes in both
  // encodings.
  const std::string setup =
      "[StartUpInfo]\r\nTITLE=" + plat::Utf8ToCp932("KOLVEN 体験版") + "\r\nBGMTYPE=2\r\n";
  return plat::WriteWholeFile(folder / "KOLVEN.SUF", setup.data(), setup.size());
}

}  // namespace demo
