// The demo checkers' shared verbs on a shot (demo_shot.h) against pictures
// a demo computes:
//   CHECK screen N SHOT.bmp [X0,Y0,X1,Y1...]
//       the shot equals background N (within 1 a channel), the rectangles
//       given left out (the message window, text)
//   CHECK between A B SHOT.bmp [X0,Y0,X1,Y1...]
//       a step of a transition from background A to B: every pixel one of
//       the two or between them, both seen (the rectangles left out)
//   CHECK count SHOT.bmp X0,Y0,X1,Y1 RRGGBB
//       prints how many pixels of the rectangle are that colour (within 24)
//   CHECK more|fewer|exactly SHOT.bmp X0,Y0,X1,Y1 RRGGBB N
//       that count is above, below or equal to N
//   CHECK alike SHOT.bmp X0,Y0,X1,Y1 DX,DY
//       the rectangle shows what the rectangle DX right and DY down of it
//       shows (within 1 a channel): the same text drawn twice
//   CHECK window SHOT.bmp
//       a message window's frame in its place (RunWindowedVerb)
// and the batch of a demo's checker (RunBatch, Main).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/image_writer.h"
#include "tests/e2e/demo_shot.h"

namespace demo_compare {

using demo_shot::At;
using demo_shot::Near;

struct Rect {
  int32_t x0, y0, x1, y1;
  bool Holds(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

inline bool ParseRect(const char* s, Rect& r) { return std::sscanf(s, "%d,%d,%d,%d", &r.x0, &r.y0, &r.x1, &r.y1) == 4; }

// The rectangles argv[from..]; false (with a message) on a bad one.
inline bool ParseRects(int argc, char** argv, int from, std::vector<Rect>& out) {
  for (int i = from; i < argc; ++i) {
    Rect r{};
    if (!ParseRect(argv[i], r)) return std::printf("bad rectangle %s\n", argv[i]), false;
    out.push_back(r);
  }
  return true;
}

// 0 when the shot is `want` outside the rectangles, else 1 with the first
// differences printed.
inline int Equal(const fixtures::Picture& want, const std::vector<Rect>& out, const char* what) {
  int bad = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      bool skip = false;
      for (const Rect& r : out) skip = skip || r.Holds(x, y);
      if (skip || Near(At(x, y), want.At(x, y) & 0xFFFFFF)) continue;
      if (bad++ < 3) std::printf("%s: (%d, %d) is %06X, not %06X\n", what, x, y, At(x, y), want.At(x, y) & 0xFFFFFF);
    }
  if (bad) std::printf("%s: %d pixels differ\n", what, bad);
  return bad ? 1 : 0;
}

inline bool Between(uint32_t got, uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int g = (got >> shift) & 0xFF, x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    if (g < std::min(x, y) - 1 || g > std::max(x, y) + 1) return false;
  }
  return true;
}

inline int BetweenPictures(const fixtures::Picture& a, const fixtures::Picture& b, const std::vector<Rect>& out) {
  int outside = 0, as_a = 0, as_b = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      const uint32_t pa = a.At(x, y) & 0xFFFFFF, pb = b.At(x, y) & 0xFFFFFF, got = At(x, y);
      bool skip = pa == pb;
      for (const Rect& r : out) skip = skip || r.Holds(x, y);
      if (skip) continue;
      if (!Between(got, pa, pb)) ++outside;
      as_a += Near(got, pa) && !Near(got, pb);
      as_b += Near(got, pb) && !Near(got, pa);
    }
  if (outside) std::printf("%d pixels are neither picture nor between them\n", outside);
  if (!outside && as_a + as_b > 0 && (as_a == 0 || as_b == 0) && as_a + as_b > 200000)
    std::printf("the shot is one picture alone (%d of the first, %d of the second)\n", as_a, as_b);
  return outside || ((as_a == 0 || as_b == 0) && as_a + as_b > 200000) ? 1 : 0;
}

// 0 when a message window's frame of `colour` is in its place: its
// corners and its bottom row, below any line of text.
inline int WindowFrame(int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t colour) {
  int bad = 0;
  for (int32_t x = x0; x < x0 + w; x += 8) bad += !Near(At(x, y0 + h - 2), colour);
  bad += !Near(At(x0 + 1, y0 + 1), colour) + !Near(At(x0 + w - 2, y0 + 1), colour);
  if (bad) std::printf("%d probes of the window's frame are not its colour\n", bad);
  return bad ? 1 : 0;
}

// The verbs above with the demo's backgrounds; -1 when argv[1] is none of
// them (or its arguments do not fit it).
inline int RunSharedVerb(int argc, char** argv, fixtures::Picture (*background)(int32_t)) {
  const std::string verb = argc > 1 ? argv[1] : "";
  std::vector<Rect> out;
  if (verb == "screen" && argc >= 4) {
    if (!demo_shot::Load(argv[3]) || !ParseRects(argc, argv, 4, out)) return 1;
    return Equal(background(std::atoi(argv[2])), out, "screen");
  }
  if (verb == "between" && argc >= 5) {
    if (!demo_shot::Load(argv[4]) || !ParseRects(argc, argv, 5, out)) return 1;
    return BetweenPictures(background(std::atoi(argv[2])), background(std::atoi(argv[3])), out);
  }
  const bool compare = (verb == "more" || verb == "fewer" || verb == "exactly") && argc == 6;
  if ((verb == "count" && argc == 5) || compare) {
    Rect r{};
    if (!demo_shot::Load(argv[2]) || !ParseRect(argv[3], r)) return 1;
    const uint32_t colour = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 16));
    int n = 0;
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) n += Near(At(x, y), colour, 24);
    if (!compare) return std::printf("%d\n", n), 0;
    const int want = std::atoi(argv[5]);
    const bool holds = verb == "more" ? n > want : verb == "fewer" ? n < want : n == want;
    if (!holds) std::printf("%d pixels of %s in %s, not %s %d\n", n, argv[4], argv[3], verb.c_str(), want);
    return holds ? 0 : 1;
  }
  if (verb == "alike" && argc == 5) {
    Rect r{};
    int32_t dx = 0, dy = 0;
    if (!demo_shot::Load(argv[2]) || !ParseRect(argv[3], r) || std::sscanf(argv[4], "%d,%d", &dx, &dy) != 2) return 1;
    const auto inside = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
      return x0 >= 0 && y0 >= 0 && x1 <= 640 && y1 <= 480 && x0 <= x1 && y0 <= y1;
    };
    if (!inside(r.x0, r.y0, r.x1, r.y1) || !inside(r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy))
      return std::printf("%s moved by %s leaves the screen\n", argv[3], argv[4]), 1;
    int bad = 0;
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x)
        if (!Near(At(x, y), At(x + dx, y + dy)) && bad++ < 3)
          std::printf("(%d, %d) is %06X, (%d, %d) %06X\n", x, y, At(x, y), x + dx, y + dy, At(x + dx, y + dy));
    if (bad) std::printf("%d pixels of %s differ from those %s away\n", bad, argv[3], argv[4]);
    return bad ? 1 : 0;
  }
  return -1;
}

// A message window's frame: its place and its colour.
struct Frame {
  int32_t x, y, w, h;
  uint32_t colour;
};

// RunSharedVerb's verbs and "window SHOT.bmp", the message window's frame
// in its place; -1 when argv[1] is none of them.
inline int RunWindowedVerb(int argc, char** argv, fixtures::Picture (*background)(int32_t), const Frame& frame) {
  if (const int shared = RunSharedVerb(argc, argv, background); shared >= 0) return shared;
  if (argc != 3 || std::string(argv[1]) != "window") return -1;
  if (!demo_shot::Load(argv[2])) return 1;
  return WindowFrame(frame.x, frame.y, frame.w, frame.h, frame.colour);
}

// CHECK batch FILE: each line "WHAT<tab>VERB ARGS..." (words split at
// spaces) run by `run` as a command line of its own, its messages and then
// "FAIL: WHAT" printed for each that does not hold; 0 when all hold. One
// process for a run's many checks.
template <class Run>
int RunBatch(const char* path, Run run) {
  std::ifstream in(path);
  if (!in) return std::printf("cannot read %s\n", path), 2;
  int failed = 0;
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (line.empty() || tab == std::string::npos) continue;
    std::istringstream words(line.substr(tab + 1));
    std::vector<std::string> args = {"check"};
    for (std::string w; words >> w;) args.push_back(w);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::fflush(stdout);
    if (run(static_cast<int>(argv.size()), argv.data()) != 0) {
      std::printf("FAIL: %s\n", line.substr(0, tab).c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}

// A checker's main: "CHECK batch FILE" runs FILE's checks by `run`
// (RunBatch), any other command line is run's own.
template <class Run>
int Main(int argc, char** argv, Run run) {
  if (argc == 3 && std::string(argv[1]) == "batch") return RunBatch(argv[2], run);
  return run(argc, argv);
}

}  // namespace demo_compare
