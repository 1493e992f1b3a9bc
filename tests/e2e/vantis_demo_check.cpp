// Checks the shots and files of VANTIS's demo game against what the demo is
// made from (tools/demo/vantis_demo.h):
//   vantis_demo_check screen N SHOT.bmp [X0,Y0,X1,Y1...]
//       the shot equals background N (-1 black), the rectangles given left
//       out (a popup, the animation)
//   vantis_demo_check between A B SHOT.bmp
//       a step of a transition from background A to B (-2 op 85's colour):
//       every pixel between the two in each channel (within 1), most of the
//       pixels where they differ neither the one nor the other
//   vantis_demo_check rule A B SHOT.bmp
//       a step of the rule transition: between the two, the part where the
//       rule image is bright further on its way than the dark part
//   vantis_demo_check count SHOT.bmp X0,Y0,X1,Y1 RRGGBB
//       prints how many pixels of the rectangle are near the colour
//   vantis_demo_check popup N SHOT.bmp X Y
//       text popup N's skin (0 or 1) with its top left corner at X, Y
//   vantis_demo_check items SHOT.bmp
//       the item popup in its place: its skin and the four items' cells
//   vantis_demo_check anim SHOT.bmp
//       the animation on one of its frames (printed)
//   vantis_demo_check icon SHOT.bmp
//       text popup 0's wait icon on one of its frames (printed)
//   vantis_demo_check near SHOT.bmp X Y RRGGBB TOLERANCE
//       the pixel at X, Y is the colour within TOLERANCE a channel
//   vantis_demo_check slot VANTIS.SAV N VARIABLE=VALUE...
//       file slot N alone is used and its record holds the variables
//   vantis_demo_check savefile VANTIS.SAV SLOT MS N
//       the whole file byte for byte: file slot SLOT alone saved at MS ms
//       of the headless clock with the first play's state (SavedState)
//       over background N, and the persistent sections after the play
//   vantis_demo_check flags VANTIS.SAV
//       the persistent flag section holds flag kSeenFlag alone in 0-15
//   vantis_demo_check batch FILE
//       the checks of FILE, one a line (demo_compare.h's RunBatch)
// Prints what differs; exit status 0 when the shot or file is such.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/program_profile.h"
#include "engine/text_helpers.h"
#include "tests/e2e/demo_compare.h"
#include "tests/e2e/demo_shot.h"
#include "tests/e2e/popup_demo_check.h"
#include "tools/demo/vantis_demo.h"

namespace {

using namespace vantis_demo;
using demo_shot::At;
using demo_shot::Load;
using popup_demo_check::Channel;
using popup_demo_check::Put32;
using popup_demo_check::Read;
using popup_demo_check::Rect;

// The animation's last frame stays on the picture it was drawn over until
// the next picture replaces it: the transitions from there leave it out.
bool InAnimation(int32_t x, int32_t y) {
  return x >= kAnimX && x < kAnimX + kAnimSize && y >= kAnimY && y < kAnimY + kAnimSize;
}

fixtures::Picture Picture(int32_t n) {
  return n == -2 ? fixtures::FlatPicture(640, 480, 0xFF000000u | kFadeColour) : Background(n);
}

int Screen(int32_t n, char** rects, int count) { return popup_demo_check::Screen(Picture(n), rects, count); }

int Between(int32_t a, int32_t b) { return popup_demo_check::Between(Picture(a), Picture(b), InAnimation); }

int Rule(int32_t a, int32_t b) {
  return popup_demo_check::Rule(Picture(a), Picture(b), InAnimation, InAnimation, RuleValue);
}

int Popup(int32_t n, int32_t x, int32_t y) {
  const int32_t w = n == 0 ? kTextW : kSecondW, h = n == 0 ? kTextH : kSecondH;
  const uint32_t skin = n == 0 ? kTextSkin : kSecondSkin;
  // The corners, inside, carry the skin; just outside them it is not.
  const bool in = At(x + 2, y + 2) == skin && At(x + w - 3, y + h - 3) == skin;
  const bool edge = (x == 0 || At(x - 1, y + 2) != skin) && (y + h >= 480 || At(x + 2, y + h) != skin);
  if (!in || !edge) {
    std::printf("text popup %d's skin is not at %d,%d (%06x, %06x)\n", n, x, y, At(x + 2, y + 2),
                At(x + w - 3, y + h - 3));
    return 1;
  }
  return 0;
}

int Items() { return popup_demo_check::ItemIcons(kItemX, kItemY, kItems, kCell, ItemCell, ItemIconColour) ? 0 : 1; }

int Anim() {
  const uint32_t got = At(kAnimX + kAnimSize / 2, kAnimY + kAnimSize / 2);
  for (int32_t f = 0; f < kAnimFrames; ++f)
    if (got == AnimColour(f)) {
      std::printf("frame %d\n", f);
      return 0;
    }
  std::printf("the animation's place is %06x, no frame of it\n", got);
  return 1;
}

int Icon() {
  const uint32_t got = At(kTextX + kIconX + 8, kTextY + kIconY + 8);
  for (int32_t f = 0; f < kIconFrames; ++f)
    if (got == IconColour(f)) {
      std::printf("frame %d\n", f);
      return 0;
    }
  std::printf("the wait icon's place is %06x\n", got);
  return 1;
}

// The save file's layout: the header's 32 offsets, then the slots of S
// bytes: 16 of time, the thumbnail (its 40-byte header, the pixels), 160
// of information, the flags, the variables and the six windows' places.
const engine::ProgramProfile kProfile = engine::ProgramProfile::Vantis();
constexpr size_t kHeader = 128, kThumb = 16;
const size_t kFlagBytes = (static_cast<size_t>(kProfile.flag_count) + 7) / 8;
const size_t kVariables = kThumb + static_cast<size_t>(kProfile.slot_thumbnail_bytes) + 160 + kFlagBytes;
const size_t kSlotSize = kVariables + 4 * static_cast<size_t>(kProfile.variable_count) + 48;

int Slot(const char* path, int32_t slot, char** pairs, int count) {
  return popup_demo_check::Slot(path, {kHeader, static_cast<size_t>(kProfile.slot_count), kSlotSize, kVariables}, slot,
                                pairs, count);
}

// The expected "VANTIS.SAV" after the first play, built field by field as
// the file's layout has it, and compared whole: file slot SLOT alone, saved
// at MS ms of the headless clock with the first play's state over
// background N (the thumbnail), text popup 0 at its place; the persistent
// sections as the story left them.
int SaveFile(const char* path, int32_t slot, uint32_t ms, int32_t n) {
  const auto slots = static_cast<size_t>(kProfile.slot_count);
  const size_t flag_section = kHeader + slots * kSlotSize;
  const size_t flag_room = (4 + (kPersistentFlags + 7) / 8 + 3) / 4 * 4;
  const size_t variable_section = flag_section + flag_room;
  if (slot < 0 || static_cast<size_t>(slot) >= slots) return 2;
  std::vector<uint8_t> want(variable_section + 4 + 4 * kPersistentVariables, 0);
  const size_t record = kHeader + static_cast<size_t>(slot) * kSlotSize;
  Put32(want, 4 * static_cast<size_t>(slot), static_cast<uint32_t>(record));
  Put32(want, 4 * slots, static_cast<uint32_t>(flag_section));
  Put32(want, 4 * slots + 4, static_cast<uint32_t>(variable_section));
  popup_demo_check::PutTime(want, record, ms);
  // The thumbnail: its header (top-down rows of 24 bits), the averages.
  const size_t thumb = record + kThumb;
  const int32_t w = kProfile.thumb_width, h = kProfile.thumb_height;
  Put32(want, thumb, 40);
  Put32(want, thumb + 4, static_cast<uint32_t>(w));
  Put32(want, thumb + 8, static_cast<uint32_t>(-h));
  want[thumb + 12] = 1;
  want[thumb + 14] = 24;
  const fixtures::Picture picture = Picture(n);
  for (int32_t ty = 0; ty < h; ++ty)
    for (int32_t tx = 0; tx < w; ++tx)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int32_t y = 0; y < 4; ++y)
          for (int32_t x = 0; x < 4; ++x) sum += Channel(picture.At(tx * 4 + x, ty * 4 + y), 8 * c);
        want[thumb + 40 + (static_cast<size_t>(ty) * w + tx) * 3 + static_cast<size_t>(c)] = static_cast<uint8_t>(sum / 16);
      }
  // The save title (op 247) at the information's start.
  const std::string title = engine::Sjis(kSaveTitle);
  const size_t info = record + kThumb + static_cast<size_t>(kProfile.slot_thumbnail_bytes);
  std::copy(title.begin(), title.end(), want.begin() + static_cast<ptrdiff_t>(info));
  const PlayState state = SavedState();
  for (uint16_t f : state.flags) want[info + 160 + f / 8] |= static_cast<uint8_t>(1u << (f % 8));
  for (const auto& [v, value] : state.variables)
    Put32(want, record + kVariables + 4 * size_t{v}, static_cast<uint32_t>(value));
  // The windows' places: the item popup, then text popups 0-4.
  const size_t places = record + kVariables + 4 * static_cast<size_t>(kProfile.variable_count);
  Put32(want, places + 8, kTextX);
  Put32(want, places + 12, kTextY);
  // The flag section: op 56's count and bits; the variable section: its
  // reserved count, nothing stored.
  Put32(want, flag_section, kStoredFlagCount);
  for (uint16_t f : state.flags)
    if (f < kStoredFlagCount) want[flag_section + 4 + f / 8] |= static_cast<uint8_t>(1u << (f % 8));
  Put32(want, variable_section, kPersistentVariables);
  return popup_demo_check::SameFile(path, want, record, flag_section, variable_section);
}

int Flags(const char* path) {
  std::vector<uint8_t> file;
  if (!Read(path, file)) return 1;
  const size_t section = kHeader + static_cast<size_t>(kProfile.slot_count) * kSlotSize;
  if (file.size() < section + 6) {
    std::printf("no flag section after the slots\n");
    return 1;
  }
  return popup_demo_check::SeenFlagAlone(file, section, kSeenFlag);
}

}  // namespace

int Run(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (kind == "screen" && argc >= 4) return Load(argv[3]) ? Screen(std::atoi(argv[2]), argv + 4, argc - 4) : 2;
  if (kind == "between" && argc == 5) return Load(argv[4]) ? Between(std::atoi(argv[2]), std::atoi(argv[3])) : 2;
  if (kind == "rule" && argc == 5) return Load(argv[4]) ? Rule(std::atoi(argv[2]), std::atoi(argv[3])) : 2;
  if (kind == "count" && argc == 5 && Load(argv[2])) {
    Rect r{};
    if (!popup_demo_check::ParseRect(argv[3], r)) return 2;
    std::printf("%d\n", popup_demo_check::Count(r, static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 16)), 40));
    return 0;
  }
  if (kind == "popup" && argc == 6)
    return Load(argv[3]) ? Popup(std::atoi(argv[2]), std::atoi(argv[4]), std::atoi(argv[5])) : 2;
  if (kind == "items" && argc == 3) return Load(argv[2]) ? Items() : 2;
  if (kind == "anim" && argc == 3) return Load(argv[2]) ? Anim() : 2;
  if (kind == "icon" && argc == 3) return Load(argv[2]) ? Icon() : 2;
  if (kind == "near" && argc == 7 && Load(argv[2])) return popup_demo_check::NearPixel(argv);
  if (kind == "slot" && argc >= 4) return Slot(argv[2], std::atoi(argv[3]), argv + 4, argc - 4);
  if (kind == "flags" && argc == 3) return Flags(argv[2]);
  if (kind == "savefile" && argc == 6)
    return SaveFile(argv[2], std::atoi(argv[3]), static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)),
                    std::atoi(argv[5]));
  std::printf("usage: %s screen|between|rule|count|popup|items|anim|icon|near|slot|savefile|flags ...\n", argv[0]);
  return 2;
}

int main(int argc, char** argv) { return demo_compare::Main(argc, argv, Run); }
