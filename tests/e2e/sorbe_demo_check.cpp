// Checks the shots of SORBE's demo game against the pictures the demo is
// made from (tools/demo/sorbe_demo.h):
//   sorbe_demo_check screen N SHOT.bmp [X0,Y0,X1,Y1...]
//       the shot equals background N (-1 black), the rectangles given left
//       out (a popup, the sprite)
//   sorbe_demo_check between A B SHOT.bmp
//       a step of a transition from background A to B: every pixel between
//       the two in each channel (within 1), and most of the pixels where
//       they differ neither the one nor the other
//   sorbe_demo_check rule A B SHOT.bmp
//       a step of the rule transition from A to B: every pixel between
//       the two, where the rule image is bright further on its way than
//       where it is dark (the sprite's corner left out)
//   sorbe_demo_check shaken N AX SHOT.bmp
//       background N moved across by an offset other than 0 of at most AX
//   sorbe_demo_check text SHOT.bmp 1|2|3
//       text popup 0 over the story: its skin, the speaker's name in the
//       speaker's colour, at the full page (2) the white lines under it,
//       on the next page (3) the last character alone, and the wait icon
//       on one of its frames (printed)
//   sorbe_demo_check items SHOT.bmp
//       the item popup in its place: its skin and the four items' cells
//   sorbe_demo_check near SHOT.bmp X Y RRGGBB TOLERANCE
//       the pixel at X, Y is the colour within TOLERANCE a channel (the
//       movie's compressed picture)
//   sorbe_demo_check sprite SHOT.bmp
//       the sprite's overlay definition on one of its frames (printed)
//   sorbe_demo_check slot SORBE.SAV N VARIABLE=VALUE...
//       file slot N alone is used and its record holds the variables at
//       those values
//   sorbe_demo_check flags SORBE.SAV
//       the persistent flag section holds flag kSeenFlag alone
//   sorbe_demo_check savefile SORBE.SAV SLOT MS
//       the whole file byte for byte: file slot SLOT alone saved at MS ms
//       of virtual time (the headless clock) with the first play's state
//       (SavedState), the text popup at its place, and the persistent
//       sections after the first play
//   sorbe_demo_check page SHOT N wait|pass
//       text popup 0 shows page N of LOAD's pages (0: the end's page, whose
//       first line is white), waiting for a click with its wait icon or
//       passing without
//   sorbe_demo_check end SHOT
//       text popup 0 shows the demo's end: its skin, a white line of text in
//       each of its three lines' rows, as wide as the line's characters,
//       nothing under the third, and the wait icon on one of its frames
//   sorbe_demo_check hidden SHOT N
//       no text popup: background N where the popup stands
//   sorbe_demo_check menudiff A.bmp B.bmp
//       two shots of the popup menu opened at the same place: where they
//       differ inside the menu (its face's bounding box in A), printed as
//       "X0 Y0 X1 Y1" from the menu's top left corner; status 1 when they
//       do not differ there
// and the story scenes' verbs (sorbe_demo_scene_check.cpp).
//   sorbe_demo_check batch FILE
//       the checks of FILE, one a line (demo_compare.h's RunBatch)
// Prints what differs; exit status 0 when the shot is such a frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/gad_writer.h"
#include "engine/program_profile.h"
#include "engine/text_helpers.h"
#include "tests/e2e/demo_compare.h"
#include "tests/e2e/demo_shot.h"
#include "tests/e2e/popup_demo_check.h"
#include "tools/demo/sorbe_demo.h"

namespace {

using namespace sorbe_demo;

using demo_shot::At;
using demo_shot::Load;
using popup_demo_check::Put32;
using popup_demo_check::Read;
using popup_demo_check::U32;

// How many pixels of the rectangle (screen coordinates) are near `colour`.
int Count(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int tolerance) {
  return popup_demo_check::Count({x0, y0, x1, y1}, colour, tolerance);
}

// The sprite's corner, which the transitions leave alone, and the rows
// beside it, which the rule's progress leaves out.
bool InSpriteCorner(int32_t x, int32_t y) { return x < 64 && y < 32; }
bool InSpriteRows(int32_t, int32_t y) { return y < 32; }

int Screen(int32_t n, char** rects, int count) { return popup_demo_check::Screen(Background(n), rects, count); }

int Between(int32_t a, int32_t b) { return popup_demo_check::Between(Background(a), Background(b), InSpriteCorner); }

// A rule step from A to B: every pixel between the two, and the part of
// the picture where the rule image is bright (mode 0 brings it first)
// well further on its way to B than the part where it is dark.
int Rule(int32_t a, int32_t b) {
  return popup_demo_check::Rule(Background(a), Background(b), InSpriteCorner, InSpriteRows, RuleValue);
}

// Background N moved across by some offset other than 0 of at most AX
// (the edges the move uncovers and the sprite's corner left out).
int Shaken(int32_t n, int32_t ax) {
  const fixtures::Picture want = Background(n);
  for (int32_t dx = -ax; dx <= ax; ++dx) {
    if (dx == 0) continue;
    bool same = true;
    for (int32_t y = 32; y < 480 && same; ++y)
      for (int32_t x = ax; x < 640 - ax && same; ++x) same = At(x, y) == (want.At(x - dx, y) & 0xFFFFFF);
    if (same) {
      std::printf("moved by %d\n", dx);
      return 0;
    }
  }
  std::printf("not background %d moved by at most %d across\n", n, ax);
  return 1;
}

// The wait icon's frame at its place, or -1.
int IconFrame() {
  const uint32_t got = At(kTextX + kIconX + 8, kTextY + kIconY + 8);
  for (int32_t f = 0; f < kIconFrames; ++f)
    if (got == IconColour(f)) return f;
  return -1;
}

int Text(int stage) {
  bool ok = true;
  auto expect = [&ok](bool good, const char* what) {
    if (!good) {
      std::printf("%s\n", what);
      ok = false;
    }
  };
  expect(At(kTextX + 4, kTextY + 4) == kTextSkin && At(kTextX + kTextW - 4, kTextY + kTextH - 4) == kTextSkin,
         "no text popup skin at its place");
  const int32_t line = kTextY + kFirstLine;
  if (stage == 3) {
    // The next page: the last character alone, white at the left margin.
    expect(Count(kTextX + kNameLeft, line, kTextX + kNameLeft + 16, line + 16, 0xFFFFFF, 40) > 20,
           "no last character on the next page");
    expect(Count(kTextX, line, kTextX + kTextW, line + 16, kSpeakerColour, 40) == 0, "the speaker's line still shown");
    expect(Count(kTextX + kNameLeft + 16, line, kTextX + kTextW, kTextY + kTextH - 8, 0xFFFFFF, 40) == 0,
           "more than the last character on the next page");
    const int frame = IconFrame();
    expect(frame >= 0, "the wait icon is on none of its frames");
    if (ok) std::printf("frame %d\n", frame);
    return ok ? 0 : 1;
  }
  // The name (two characters at the left margin) and the first line's rest.
  expect(Count(kTextX + kNameLeft, line, kTextX + kHangLeft, line + 16, kSpeakerColour, 40) > 20,
         "no speaker's name in its colour");
  expect(Count(kTextX + kHangLeft, line, kTextX + kHangLeft + 64, line + 16, kSpeakerColour, 40) > 20,
         "no coloured text and number after the name");
  const int white = Count(kTextX + kHangLeft, line + kLinePitch, kTextX + kHangLeft + 40, line + 2 * kLinePitch + 16,
                          0xFFFFFF, 40);
  expect(stage == 2 ? white > 20 : white == 0, stage == 2 ? "no white lines at the full page" : "white lines too early");
  const int frame = IconFrame();
  expect(frame >= 0, "the wait icon is on none of its frames");
  if (ok) std::printf("frame %d\n", frame);
  return ok ? 0 : 1;
}

int Items() {
  const fixtures::Picture skin = ItemSkin();
  bool ok = At(kItemX + 2, kItemY + 2) == (skin.At(2, 2) & 0xFFFFFF);
  if (!ok) std::printf("no item popup skin at its place: %06x\n", At(kItemX + 2, kItemY + 2));
  const bool icons = popup_demo_check::ItemIcons(kItemX, kItemY, kItems, kCell, ItemCell, ItemIconColour);
  return ok && icons ? 0 : 1;
}

// The overlay definition's cells as the sheet's 256-colour table has them.
int Sprite() {
  const fixtures::GadSample sample = fixtures::SampleGad();
  const fixtures::IndexedPicture q = fixtures::QuantizedPicture(sample.sheet);
  const uint32_t got = At(8 + 4, 8 + 3);
  for (int32_t f = 0; f < 3; ++f) {
    const uint8_t i = q.indices[static_cast<size_t>(3) * q.width + f * 8 + 4];
    const uint32_t c = static_cast<uint32_t>(q.palette[4 * i + 2]) << 16 | q.palette[4 * i + 1] << 8 | q.palette[4 * i];
    if (got == c) {
      std::printf("frame %d\n", f);
      return 0;
    }
  }
  std::printf("the sprite's place is %06x, no frame of it\n", got);
  return 1;
}

int Flags(const char* path) {
  std::vector<uint8_t> file;
  if (!Read(path, file)) return 1;
  const uint32_t at = U32(file, 108);
  if (at == 0 || at + 6 > file.size()) {
    std::printf("no flag section\n");
    return 1;
  }
  return popup_demo_check::SeenFlagAlone(file, at, kSeenFlag);
}

// The stores a SORBE context starts with, which the demo never resizes:
// the flags' bytes and the variables of every slot record.
const engine::ProgramProfile kProfile = engine::ProgramProfile::Sorbe();
const size_t kFlagBytes = (static_cast<size_t>(kProfile.flag_count) + 7) / 8;
const size_t kVariableCount = static_cast<size_t>(kProfile.variable_count);
// S: 16 bytes of head, 160 of information text, the flags, the variables
// and the six windows' places.
const size_t kSlotSize = 16 + 160 + kFlagBytes + 4 * kVariableCount + 48;

// Slot `slot`'s record holds the variables at those values; every other
// slot is free.
int Slot(const char* path, int32_t slot, char** pairs, int count) {
  return popup_demo_check::Slot(path, {116, 27, kSlotSize, 16 + 160 + kFlagBytes}, slot, pairs, count);
}

// The expected "SORBE.SAV" after the first play, built field by field as
// the file's layout has it, and compared whole.
int SaveFile(const char* path, int32_t slot, uint32_t ms) {
  constexpr size_t kHeader = 116, kSlots = 27;
  // The sections were reserved for kPersistentFlags and kPersistentVariables.
  const size_t kFlagSection = kHeader + kSlots * kSlotSize;
  const size_t kFlagRoom = (4 + (kPersistentFlags + 7) / 8 + 3) / 4 * 4;
  const size_t kVariableSection = kFlagSection + kFlagRoom;
  if (slot < 0 || static_cast<size_t>(slot) >= kSlots) return 2;
  std::vector<uint8_t> want(kVariableSection + 4 + 4 * kPersistentVariables, 0);
  const size_t record = kHeader + static_cast<size_t>(slot) * kSlotSize;
  Put32(want, 4 * static_cast<size_t>(slot), static_cast<uint32_t>(record));
  Put32(want, 108, kFlagSection);
  Put32(want, 112, kVariableSection);
  // The slot: the time of saving, the save information, the flags,
  // the variables, the windows' places (the item popup, text popups 0-4).
  popup_demo_check::PutTime(want, record, ms);
  // The save title the scenario set (op 247), in the information's first
  // 80 bytes.
  const std::string title = engine::Sjis(kSaveTitle);
  std::copy(title.begin(), title.end(), want.begin() + static_cast<ptrdiff_t>(record + 16));
  const PlayState state = SavedState();
  for (uint16_t f : state.flags) want[record + 176 + f / 8] |= static_cast<uint8_t>(1u << (f % 8));
  for (const auto& [v, value] : state.variables)
    Put32(want, record + 176 + kFlagBytes + 4 * size_t{v}, static_cast<uint32_t>(value));
  const size_t places = record + 176 + kFlagBytes + 4 * kVariableCount;
  Put32(want, places + 8, kTextX);
  Put32(want, places + 12, kTextY);
  // The flag section: op 56's count and bits; the variable section: its
  // count and the option page's two variables at the first places.
  Put32(want, kFlagSection, kStoredFlagCount);
  for (uint16_t f : state.flags)
    if (f < kStoredFlagCount) want[kFlagSection + 4 + f / 8] |= static_cast<uint8_t>(1u << (f % 8));
  Put32(want, kVariableSection, kPersistentVariables);
  Put32(want, kVariableSection + 4, kOptionChecked);
  Put32(want, kVariableSection + 8, kSliderValue);
  return popup_demo_check::SameFile(path, want, record, kFlagSection, kVariableSection);
}

// Background N where text popup 0 stands: the popup hidden.
int Hidden(int32_t n) {
  const fixtures::Picture want = Background(n);
  for (int32_t y = kTextY; y < kTextY + kTextH; ++y)
    for (int32_t x = kTextX; x < kTextX + kTextW; ++x)
      if (At(x, y) != (want.At(x, y) & 0xFFFFFF)) {
        std::printf("pixel %d,%d is %06x, not the background's %06x\n", x, y, At(x, y), want.At(x, y) & 0xFFFFFF);
        return 1;
      }
  return 0;
}

// The menu's face colour (the layer under platform/ui draws it).
constexpr uint32_t kMenuFace = 0xC0C0C0;

int MenuDiff(const char* a, const char* b) {
  if (!Load(a)) return 2;
  const std::vector<uint32_t> first = demo_shot::shot;
  int32_t left = 640, top = 480, right = -1, bottom = -1;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x)
      if (At(x, y) == kMenuFace) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
      }
  if (right < 0) {
    std::printf("no menu in %s\n", a);
    return 1;
  }
  if (!Load(b)) return 2;
  int32_t x0 = 640, y0 = 480, x1 = -1, y1 = -1;
  for (int32_t y = top; y <= bottom; ++y)
    for (int32_t x = left; x <= right; ++x)
      if ((first[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF) != At(x, y)) {
        x0 = std::min(x0, x - left), y0 = std::min(y0, y - top);
        x1 = std::max(x1, x - left), y1 = std::max(y1, y - top);
      }
  if (x1 < 0) {
    std::printf("the menus do not differ\n");
    return 1;
  }
  std::printf("%d %d %d %d\n", x0, y0, x1, y1);
  return 0;
}

// The page of LOAD's pages text popup 0 shows (its colour in the first
// line), and whether it waits for a click (the wait icon on a frame).
int Page(int32_t page, bool waiting) {
  const int32_t line = kTextY + kFirstLine;
  if (At(kTextX + 4, kTextY + 4) != kTextSkin) {
    std::printf("no text popup at its place\n");
    return 1;
  }
  int shown = -1;
  for (int32_t p = 0; p <= kSkipPages && shown < 0; ++p)
    if (Count(kTextX + kNameLeft, line, kTextX + kNameLeft + 48, line + 16, PageColour(p), 8) > 20) shown = p;
  const bool icon = IconFrame() >= 0;
  if (shown != page || icon != waiting) {
    std::printf("page %d %s, not page %d %s\n", shown, icon ? "waiting" : "passing", page,
                waiting ? "waiting" : "passing");
    return 1;
  }
  return 0;
}

// The end's page: each line's white pixels between the popup's margins,
// from the left margin to its last character (full-width, 16 pixels each)
// and none after it; nothing white below the last line; the wait icon.
int End() {
  bool ok = At(kTextX + 4, kTextY + 4) == kTextSkin && At(kTextX + kTextW - 4, kTextY + kTextH - 4) == kTextSkin;
  if (!ok) std::printf("no text popup skin at its place\n");
  for (int32_t line = 0; line < kEndLineCount; ++line) {
    const int32_t top = kTextY + kFirstLine - 2 + kLinePitch * line, bottom = top + kLinePitch;
    const int32_t right = kTextX + kNameLeft + 16 * static_cast<int32_t>(engine::Sjis(kEndLines[line]).size() / 2);
    const int in = Count(kTextX + kNameLeft, top, right, bottom, 0xFFFFFF, 40);
    const int after = Count(right, top, kTextX + kIconX, bottom, 0xFFFFFF, 40);
    if (in < 20 * (right - kTextX - kNameLeft) / 16 || after > 0) {
      std::printf("line %d: %d white pixels in its characters' place, %d after it\n", line, in, after);
      ok = false;
    }
  }
  const int32_t below = kTextY + kFirstLine - 2 + kLinePitch * kEndLineCount;
  if (const int n = Count(kTextX, below, kTextX + kTextW, kTextY + kTextH, 0xFFFFFF, 40); n > 0) {
    std::printf("%d white pixels under the last line\n", n);
    ok = false;
  }
  if (IconFrame() < 0) {
    std::printf("the wait icon is on none of its frames\n");
    ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace

// The story scenes' verbs (sorbe_demo_scene_check.cpp); -1 for others.
int SceneCheck(int argc, char** argv);

int Run(int argc, char** argv) {
  if (const int scene = SceneCheck(argc, argv); scene >= 0) return scene;
  const std::string kind = argc > 1 ? argv[1] : "";
  if (kind == "flags" && argc == 3) return Flags(argv[2]);
  if (kind == "slot" && argc >= 4) return Slot(argv[2], std::atoi(argv[3]), argv + 4, argc - 4);
  if (kind == "screen" && argc >= 4) return Load(argv[3]) ? Screen(std::atoi(argv[2]), argv + 4, argc - 4) : 2;
  if (kind == "between" && argc == 5) return Load(argv[4]) ? Between(std::atoi(argv[2]), std::atoi(argv[3])) : 2;
  if (kind == "rule" && argc == 5) return Load(argv[4]) ? Rule(std::atoi(argv[2]), std::atoi(argv[3])) : 2;
  if (kind == "shaken" && argc == 5) return Load(argv[4]) ? Shaken(std::atoi(argv[2]), std::atoi(argv[3])) : 2;
  if (kind == "text" && argc == 4) return Load(argv[2]) ? Text(std::atoi(argv[3])) : 2;
  if (kind == "near" && argc == 7 && Load(argv[2])) return popup_demo_check::NearPixel(argv);
  if (kind == "savefile" && argc == 5)
    return SaveFile(argv[2], std::atoi(argv[3]), static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)));
  if (kind == "page" && argc == 5) return Load(argv[2]) ? Page(std::atoi(argv[3]), std::strcmp(argv[4], "wait") == 0) : 2;
  if (kind == "end" && argc == 3) return Load(argv[2]) ? End() : 2;
  if (kind == "hidden" && argc == 4) return Load(argv[2]) ? Hidden(std::atoi(argv[3])) : 2;
  if (kind == "menudiff" && argc == 4) return MenuDiff(argv[2], argv[3]);
  if (kind == "items" && argc == 3) return Load(argv[2]) ? Items() : 2;
  if (kind == "sprite" && argc == 3) return Load(argv[2]) ? Sprite() : 2;
  std::printf("usage: %s screen|between|rule|shaken|text|items|sprite|slot|flags|savefile|page|end|hidden|menudiff ...\n", argv[0]);
  return 2;
}

int main(int argc, char** argv) { return demo_compare::Main(argc, argv, Run); }
