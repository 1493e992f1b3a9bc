// The steps SORBE's and VANTIS's demo checkers share: their shots are
// compared with the demo's pictures exactly (demo_shot.h), and their save
// files have one layout (a header of slot offsets, slot records of the
// time, information, flags and variables, then the persistent sections).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fixtures/image_writer.h"
#include "platform/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/local_time.h"
#include "platform/types.h"
#include "tests/e2e/demo_shot.h"

namespace popup_demo_check {

using demo_shot::At;
using demo_shot::Near;

inline int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

struct Rect {
  int32_t x0, y0, x1, y1;
  bool Holds(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

inline bool ParseRect(const char* s, Rect& r) { return std::sscanf(s, "%d,%d,%d,%d", &r.x0, &r.y0, &r.x1, &r.y1) == 4; }

// How many pixels of the rectangle (on the screen) are near `colour`.
inline int Count(const Rect& r, uint32_t colour, int tolerance) {
  int n = 0;
  for (int32_t y = std::max(r.y0, 0); y < std::min(r.y1, 480); ++y)
    for (int32_t x = std::max(r.x0, 0); x < std::min(r.x1, 640); ++x) n += Near(At(x, y), colour, tolerance);
  return n;
}

// The `count` rectangles `rects` into `out`; false on a bad one.
inline bool ParseRects(char** rects, int count, std::vector<Rect>& out) {
  for (int i = 0; i < count; ++i) {
    Rect r{};
    if (!ParseRect(rects[i], r)) return false;
    out.push_back(r);
  }
  return true;
}

// The shot is `want` but in the `count` rectangles `rects` (a popup, an
// animation): 0, else 1 with the first difference printed; 2 for a bad
// rectangle.
inline int Screen(const fixtures::Picture& want, char** rects, int count) {
  std::vector<Rect> out;
  if (!ParseRects(rects, count, out)) return 2;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      bool skipped = false;
      for (const Rect& r : out) skipped |= r.Holds(x, y);
      if (!skipped && At(x, y) != (want.At(x, y) & 0xFFFFFF)) {
        std::printf("pixel %d,%d is %06x, not %06x\n", x, y, At(x, y), want.At(x, y) & 0xFFFFFF);
        return 1;
      }
    }
  return 0;
}

// Where a demo's transitions leave the shot alone (its sprite, its
// animation).
using Skip = bool (*)(int32_t x, int32_t y);

// A step of a transition from `from` to `to`: every pixel but those
// skipped between the two in each channel (within 1) and, `on_the_way`,
// most of those where they differ neither the one nor the other.
inline int Between(const fixtures::Picture& from, const fixtures::Picture& to, Skip skip, bool on_the_way = true) {
  int differing = 0, neither = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      if (skip(x, y)) continue;
      const uint32_t p = from.At(x, y) & 0xFFFFFF, q = to.At(x, y) & 0xFFFFFF, got = At(x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        const int lo = std::min(Channel(p, shift), Channel(q, shift)) - 1;
        const int hi = std::max(Channel(p, shift), Channel(q, shift)) + 1;
        if (Channel(got, shift) < lo || Channel(got, shift) > hi) {
          std::printf("pixel %d,%d is %06x, not between %06x and %06x\n", x, y, got, p, q);
          return 1;
        }
      }
      if (p == q) continue;
      ++differing;
      neither += got != p && got != q;
    }
  if (on_the_way && neither * 2 < differing) {
    std::printf("only %d of %d changing pixels are on their way\n", neither, differing);
    return 1;
  }
  return 0;
}

// A rule step from `from` to `to`: a step between them (Between, `skip`
// left out), and where the rule image (`rule`) is bright (mode 0 brings
// it first) well further on its way than where it is dark, the pixels
// `rule_skip` names left out of that.
inline int Rule(const fixtures::Picture& from, const fixtures::Picture& to, Skip skip, Skip rule_skip,
                uint8_t (*rule)(int32_t x, int32_t y)) {
  if (Between(from, to, skip, false) != 0) return 1;
  double early = 0, late = 0;
  int early_n = 0, late_n = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      if (rule_skip(x, y)) continue;
      const uint32_t p = from.At(x, y) & 0xFFFFFF, q = to.At(x, y) & 0xFFFFFF;
      int span = 0, gone = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        span += std::abs(Channel(q, shift) - Channel(p, shift));
        gone += std::abs(Channel(At(x, y), shift) - Channel(p, shift));
      }
      if (span < 24) continue;
      const double progress = static_cast<double>(gone) / span;
      const uint8_t v = rule(x, y);
      if (v < 64) early += progress, ++early_n;
      else if (v > 192) late += progress, ++late_n;
    }
  early /= std::max(early_n, 1);
  late /= std::max(late_n, 1);
  if (late < early + 0.3) {
    std::printf("the rule's bright part is %.2f on its way, its dark part %.2f\n", late, early);
    return 1;
  }
  return 0;
}

// argv: CHECK near SHOT.bmp X Y RRGGBB TOLERANCE, the shot loaded: the
// pixel there within TOLERANCE a channel of the colour.
inline int NearPixel(char** argv) {
  const int32_t x = std::atoi(argv[3]), y = std::atoi(argv[4]);
  const auto want = static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 16));
  const bool inside = x >= 0 && x < 640 && y >= 0 && y < 480;
  if (inside && Near(At(x, y), want, std::atoi(argv[6]))) return 0;
  std::printf("the pixel at %d,%d is %06x, not near %06x\n", x, y, inside ? At(x, y) : 0, want);
  return 1;
}

// The item popup at (x, y): each of its `count` items' icons (the third
// column of the icon sheet, the row by the item) in the middle of its cell
// (`cell` from the popup's corner, `size` wide); false with the items that
// are not printed.
inline bool ItemIcons(int32_t x, int32_t y, int32_t count, int32_t size, plat::Point (*cell)(int32_t),
                      uint32_t (*colour)(int32_t column, int32_t row)) {
  bool ok = true;
  for (int32_t i = 0; i < count; ++i) {
    const plat::Point c = cell(i);
    const uint32_t got = At(x + c.x + size / 2, y + c.y + size / 2);
    if (got != colour(2, i % 2)) {
      std::printf("item %d is %06x, not %06x\n", i, got, colour(2, i % 2));
      ok = false;
    }
  }
  return ok;
}

inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 <= b.size() ? static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24) : 0;
}

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

inline bool Read(const char* path, std::vector<uint8_t>& file) {
  if (plat::ReadWholeFile(path, file)) return true;
  std::printf("cannot read %s\n", path);
  return false;
}

// The save file's slots: where the first record starts, how many there
// are, each record's size and where its variables start in it.
struct Slots {
  size_t first, count, size, variables;
};

// Slot `slot` alone is used (the header's offsets) and its record holds
// the variables at the values `pairs` give ("VARIABLE=VALUE").
inline int Slot(const char* path, const Slots& slots, int32_t slot, char** pairs, int count) {
  std::vector<uint8_t> file;
  if (!Read(path, file)) return 1;
  bool ok = true;
  for (size_t s = 0; s < slots.count; ++s) {
    const uint32_t at = U32(file, 4 * s);
    const uint32_t want = static_cast<int32_t>(s) == slot ? static_cast<uint32_t>(slots.first + s * slots.size) : 0;
    if (at != want) {
      std::printf("slot %zu's entry is %u, not %u\n", s, at, want);
      ok = false;
    }
  }
  const size_t record = slots.first + static_cast<size_t>(slot) * slots.size;
  for (int i = 0; i < count; ++i) {
    int32_t variable = 0, value = 0;
    if (std::sscanf(pairs[i], "%d=%d", &variable, &value) != 2) return 2;
    const auto got = static_cast<int32_t>(U32(file, record + slots.variables + 4 * static_cast<size_t>(variable)));
    if (got != value) {
      std::printf("slot %d: variable %d is %d, not %d\n", slot, variable, got, value);
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

// A slot record's time of saving at `ms` of the headless clock: the eight
// 16-bit fields of the local time.
inline void PutTime(std::vector<uint8_t>& want, size_t record, uint32_t ms) {
  const plat::SystemTime t = plat::AddMilliseconds(plat::HeadlessOptions{}.local_time_start, ms);
  const uint16_t fields[8] = {t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.milliseconds};
  for (size_t i = 0; i < 8; ++i) {
    want[record + 2 * i] = static_cast<uint8_t>(fields[i]);
    want[record + 2 * i + 1] = static_cast<uint8_t>(fields[i] >> 8);
  }
}

// The file at `path` is `want` byte for byte (the slot record and the
// sections' places named where they differ).
inline int SameFile(const char* path, const std::vector<uint8_t>& want, size_t record, size_t flag_section,
                    size_t variable_section) {
  std::vector<uint8_t> got;
  if (!Read(path, got)) return 1;
  if (got.size() != want.size()) {
    std::printf("the file has %zu bytes, not %zu\n", got.size(), want.size());
    return 1;
  }
  for (size_t i = 0; i < want.size(); ++i)
    if (got[i] != want[i]) {
      std::printf("byte %zu is %02x, not %02x (slot record at %zu, sections at %zu and %zu)\n", i, got[i], want[i],
                  record, flag_section, variable_section);
      return 1;
    }
  return 0;
}

// The persistent flag section at `at` holds flag `seen` alone in 0-15.
inline int SeenFlagAlone(const std::vector<uint8_t>& file, size_t at, int seen) {
  const auto want0 = static_cast<uint8_t>(1u << seen);
  if (file[at + 4] != want0 || file[at + 5] != 0) {
    std::printf("flags 0-15 are %02x %02x, not %02x 00\n", file[at + 4], file[at + 5], want0);
    return 1;
  }
  return 0;
}

}  // namespace popup_demo_check
