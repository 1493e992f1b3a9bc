// Checks the shots of MASTOV's demo game against the pictures the demo is
// made from (tools/demo/mastov_demo.h) and the screens' art:
//   mastov_demo_check screen MOMENT SHOT.bmp [TOP BOTTOM]
//       the shot equals the demo's screen at MOMENT ("first", "second",
//       "black"), in rows TOP to BOTTOM - 1 when given (the rows the
//       message window leaves alone)
//   mastov_demo_check menu SHOT.bmp STATES
//       the system menu's entries 0-4 over the shot in their states, one
//       letter each: n normal, d disabled (a point of each entry clear of
//       its label, within 1 a channel: the entries slide in by the part
//       fade's blends)
//   mastov_demo_check shaken SHOT.bmp AX AY
//       the second background moved by some offset other than (0, 0) of at
//       most AX across and AY down or up (above the message window's rows;
//       the edges the move uncovers left out)
//   mastov_demo_check window SHOT.bmp face|blank
//       the message window's frame in its place with the speaker's face or
//       the blank face square (probes away from the text, within 1 a
//       channel: the face is drawn through its alpha)
//   mastov_demo_check near SHOT.bmp X Y RRGGBB TOLERANCE
//       the pixel at X, Y is the colour within TOLERANCE a channel (the
//       movie's compressed picture)
//   mastov_demo_check box SHOT.bmp [words]
//       the confirmation's box over the shot (within 1 a channel: the
//       part fade's last step); with "words", its question and both
//       buttons show their words
//   mastov_demo_check slot MASTOV.SAV N VARIABLE=VALUE...
//       slot N is used and holds the variables at those values
//   mastov_demo_check slothas MASTOV.SAV N TEXT...
//       slot N's record holds each TEXT (given in UTF-8, looked for in CP932)
//   mastov_demo_check count|more|fewer|exactly SHOT.bmp ...
//       demo_compare.h's counts of a colour in a rectangle
//   mastov_demo_check batch FILE
//       the checks of FILE, one a line (demo_compare.h's RunBatch)
// Prints what differs; exit status 0 when the shot is such a frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/system_screen_art.h"
#include "tests/e2e/demo_compare.h"
#include "tests/e2e/demo_shot.h"
#include "platform/bmp.h"
#include "engine/program_profile.h"
#include "engine/text_helpers.h"
#include "platform/files.h"
#include "storage/save_file.h"
#include "tools/demo/mastov_demo.h"

namespace {

using M = fixtures::MastovScreenArtLayout;

using demo_shot::At;
using demo_shot::Load;
using demo_shot::Near;

bool Rows(const fixtures::Picture& want, int32_t top, int32_t bottom) {
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = 0; x < 640; ++x)
      if (At(x, y) != (want.At(x, y) & 0xFFFFFF)) {
        std::printf("pixel %d,%d is %06x, not %06x\n", x, y, At(x, y), want.At(x, y) & 0xFFFFFF);
        return false;
      }
  return true;
}

}  // namespace

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size() ? static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24) : 0;
}

// Slot `slot`'s record in `file` (its entry: offset, size, tag), false
// when the slot is not used.
bool SlotRecord(const char* path, int32_t slot, std::vector<uint8_t>& file, uint32_t& offset, uint32_t& size) {
  if (!plat::ReadWholeFile(path, file)) {
    std::printf("cannot read %s\n", path);
    return false;
  }
  const engine::SaveLayout l = engine::SaveLayout::Of(engine::ProgramProfile::Mastov());
  const size_t entry = l.kHeaderBlock + l.kEntrySize * static_cast<size_t>(slot);
  offset = U32(file, entry);
  size = U32(file, entry + 4);
  const uint32_t tag = U32(file, entry + 8);
  if (size == 0 || tag == 0 || offset + static_cast<uint64_t>(size) > file.size()) {
    std::printf("slot %d is not used: entry %u %u %u\n", slot, offset, size, tag);
    return false;
  }
  return true;
}

// Slot `slot`'s variables after its flags: MASTOV's 2048 flags take 256
// bytes.
int CheckSlot(const char* path, int32_t slot, char** pairs, int count) {
  constexpr uint32_t kFlagBytes = 256;
  std::vector<uint8_t> file;
  uint32_t offset = 0, size = 0;
  if (!SlotRecord(path, slot, file, offset, size)) return 1;
  const engine::SaveLayout l = engine::SaveLayout::Of(engine::ProgramProfile::Mastov());
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    int32_t variable = 0, value = 0;
    if (std::sscanf(pairs[i], "%d=%d", &variable, &value) != 2) return 2;
    const int32_t got = static_cast<int32_t>(U32(file, offset + l.FlagsAt() + kFlagBytes + 4 * static_cast<size_t>(variable)));
    if (got != value) {
      std::printf("slot %d: variable %d is %d, not %d\n", slot, variable, got, value);
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

int CheckSlotTexts(const char* path, int32_t slot, char** texts, int count) {
  std::vector<uint8_t> file;
  uint32_t offset = 0, size = 0;
  if (!SlotRecord(path, slot, file, offset, size)) return 1;
  const auto begin = file.begin() + offset, end = begin + size;
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    const std::string sjis = engine::Sjis(texts[i]);
    const std::vector<uint8_t> want(sjis.begin(), sjis.end());
    if (std::search(begin, end, want.begin(), want.end()) == end) {
      std::printf("slot %d does not hold %s\n", slot, texts[i]);
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

int Run(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "slothas") == 0) return CheckSlotTexts(argv[2], std::atoi(argv[3]), argv + 4, argc - 4);
  if (argc >= 4 && std::strcmp(argv[1], "slot") == 0) return CheckSlot(argv[2], std::atoi(argv[3]), argv + 4, argc - 4);
  if (argc > 1 && std::string(argv[1]) != "screen")
    if (const int shared = demo_compare::RunSharedVerb(argc, argv, mastov_demo::Background); shared >= 0) return shared;
  if (argc < 3 || !Load(argv[2 + (std::strcmp(argv[1], "screen") == 0)])) {
    if (argc < 3) std::printf("usage: %s screen|title|menu|box ...\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  if (kind == "screen" && (argc == 4 || argc == 6)) {
    fixtures::Picture want;
    if (!mastov_demo::Screen(argv[2], want)) {
      std::printf("no moment %s\n", argv[2]);
      return 2;
    }
    const int32_t top = argc == 6 ? std::atoi(argv[4]) : 0, bottom = argc == 6 ? std::atoi(argv[5]) : 480;
    return Rows(want, top, bottom) ? 0 : 1;
  }
  if (kind == "menu" && argc == 4 && std::strlen(argv[3]) == 5) {
    bool ok = true;
    for (int32_t i = 0; i < 5; ++i) {
      const plat::Point at = mastov_demo::MenuProbe(i);
      const int32_t part = 4 * i + (argv[3][i] == 'd' ? 4 : 1);
      const uint32_t got = At(at.x, at.y);
      if (!Near(got, fixtures::SystemScreenPartColour(part))) {
        std::printf("entry %d is %06x, not part %d's %06x\n", i, got, part, fixtures::SystemScreenPartColour(part));
        ok = false;
      }
    }
    return ok ? 0 : 1;
  }
  if (kind == "shaken" && argc == 5) {
    const int32_t ax = std::atoi(argv[3]), ay = std::atoi(argv[4]);
    const fixtures::Picture want = mastov_demo::Background(1);
    for (int32_t dy = -ay; dy <= ay; ++dy)
      for (int32_t dx = -ax; dx <= ax; ++dx) {
        if (dx == 0 && dy == 0) continue;
        bool same = true;
        for (int32_t y = ay; y < 340 - ay && same; ++y)
          for (int32_t x = ax; x < 640 - ax && same; ++x) same = At(x, y) == (want.At(x - dx, y - dy) & 0xFFFFFF);
        if (same) {
          std::printf("moved by %d, %d\n", dx, dy);
          return 0;
        }
      }
    std::printf("not the second background moved by at most %d, %d\n", ax, ay);
    return 1;
  }
  if (kind == "window" && argc == 4) {
    using namespace mastov_demo;
    const int32_t fx = kFrameX + kFaceX, fy = kFrameY + kFaceY;
    const uint32_t centre = std::strcmp(argv[3], "face") == 0 ? kFaceSkin : kFaceBack;
    const struct {
      const char* what;
      int32_t x, y;
      uint32_t want;
    } probes[] = {{"the frame", kFrameX + 10, kFrameY + kFrameH - 10, kFrameColour & 0xFFFFFF},
                  {"the face's corner", fx + 2, fy + 2, kFaceBack},
                  {"the face's middle", fx + kFaceSize / 2, fy + kFaceSize / 2, centre}};
    bool ok = true;
    for (const auto& p : probes)
      if (!Near(At(p.x, p.y), p.want)) {
        std::printf("%s at %d,%d is %06x, not %06x\n", p.what, p.x, p.y, At(p.x, p.y), p.want);
        ok = false;
      }
    return ok ? 0 : 1;
  }
  if (kind == "near" && argc == 7) {
    const int32_t x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    const uint32_t want = static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 16));
    if (x >= 0 && x < 640 && y >= 0 && y < 480 && Near(At(x, y), want, std::atoi(argv[6]))) return 0;
    std::printf("pixel %d,%d is %06x, not near %06x\n", x, y, x >= 0 && x < 640 && y >= 0 && y < 480 ? At(x, y) : 0, want);
    return 1;
  }
  if (kind == "box" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "words"))) {
    const uint32_t want = fixtures::SystemScreenPartColour(M::kSecondParts + 1);
    const uint32_t got = At(M::kBox.left + 10, M::kBox.top + 10);
    bool ok = Near(got, want);
    if (!ok) std::printf("the box is %06x, not %06x\n", got, want);
    // The words are the demo's art: white pixels in the question's line
    // and on each button.
    const struct {
      const char* what;
      plat::Rect area;
      int32_t least;
    } words[] = {{"the question", plat::Rect{M::kBox.left, M::kBox.top + 20, M::kBox.right, M::kBox.top + 60}, 200},
                 {"yes", M::kYes, 30},
                 {"no", M::kNo, 30}};
    for (const auto& w : words) {
      if (argc == 3) break;
      int32_t white = 0;
      for (int32_t y = w.area.top; y < w.area.bottom; ++y)
        for (int32_t x = w.area.left; x < w.area.right; ++x) white += Near(At(x, y), 0xFFFFFF) ? 1 : 0;
      if (white < w.least) ok = false, std::printf("%s shows no words (%d white pixels)\n", w.what, white);
    }
    return ok ? 0 : 1;
  }
  std::printf("unknown check %s\n", kind.c_str());
  return 2;
}

int main(int argc, char** argv) { return demo_compare::Main(argc, argv, Run); }
