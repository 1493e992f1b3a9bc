// Compares the movie a demo showed with FFmpeg's own decode of the file:
//   movie_frame_check match SHOT.bmp X,Y,W,H FRAME.ppm [FRAME.ppm...]
//       the shot's rectangle (where the movie was shown, scaled to it)
//       shows one of the frames (binary PPMs FFmpeg wrote): at most
//       kMatchShare of the frame's pixels are off by more than
//       kFarChannel in a channel, sampled at the middle of the shot's
//       pixels that each frame pixel covers. The codec and the scaling
//       blur the edges; a frame from another moment differs in far more.
//   movie_frame_check differ A.bmp B.bmp X,Y,W,H
//       the two shots' rectangles differ in at least kMovedShare of their
//       pixels: the movie moved between them.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/demo_shot.h"

namespace {

constexpr int kFarChannel = 40;
constexpr double kMatchShare = 0.015, kMovedShare = 0.05;

struct Rect {
  int32_t x, y, w, h;
};

bool ParseRect(const char* s, Rect& r) {
  return std::sscanf(s, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) == 4 && r.x >= 0 && r.y >= 0 && r.w > 0 &&
         r.h > 0 && r.x + r.w <= 640 && r.y + r.h <= 480;
}

struct Frame {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
};

// A binary PPM of 8-bit channels ("P6", no comments, as FFmpeg writes it).
bool ReadPpm(const char* path, Frame& f) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  if (!(in >> magic >> f.w >> f.h >> maximum) || magic != "P6" || maximum != 255 || f.w <= 0 || f.h <= 0 ||
      f.w > 4096 || f.h > 4096)
    return false;
  in.get();
  std::vector<unsigned char> bytes(static_cast<size_t>(f.w) * f.h * 3);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return false;
  f.pixels.resize(static_cast<size_t>(f.w) * f.h);
  for (size_t i = 0; i < f.pixels.size(); ++i)
    f.pixels[i] = static_cast<uint32_t>(bytes[3 * i]) << 16 | static_cast<uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  return true;
}

// How many of the frame's pixels the shot's rectangle shows otherwise.
int64_t FarPixels(const Frame& f, const Rect& r) {
  int64_t far = 0;
  for (int32_t y = 0; y < f.h; ++y)
    for (int32_t x = 0; x < f.w; ++x) {
      const int32_t sx = r.x + static_cast<int32_t>((2 * int64_t{x} + 1) * r.w / (2 * int64_t{f.w}));
      const int32_t sy = r.y + static_cast<int32_t>((2 * int64_t{y} + 1) * r.h / (2 * int64_t{f.h}));
      far += !demo_shot::Near(demo_shot::At(sx, sy), f.pixels[static_cast<size_t>(y) * f.w + x], kFarChannel);
    }
  return far;
}

int Match(int argc, char** argv) {
  Rect r{};
  if (!demo_shot::Load(argv[2])) return 2;
  if (!ParseRect(argv[3], r)) return std::printf("bad rectangle %s\n", argv[3]), 2;
  std::string seen;
  for (int i = 4; i < argc; ++i) {
    Frame f;
    if (!ReadPpm(argv[i], f)) return std::printf("cannot read %s as a binary PPM\n", argv[i]), 2;
    const int64_t far = FarPixels(f, r);
    if (far <= static_cast<int64_t>(kMatchShare * f.w * f.h)) return 0;
    seen += " " + std::to_string(far);
  }
  std::printf("%s shows none of the movie's frames in %s (pixels off:%s)\n", argv[2], argv[3], seen.c_str());
  return 1;
}

int Differ(char** argv) {
  Rect r{};
  if (!ParseRect(argv[4], r)) return std::printf("bad rectangle %s\n", argv[4]), 2;
  if (!demo_shot::Load(argv[2])) return 2;
  const std::vector<uint32_t> first = demo_shot::shot;
  if (!demo_shot::Load(argv[3])) return 2;
  int64_t moved = 0;
  for (int32_t y = r.y; y < r.y + r.h; ++y)
    for (int32_t x = r.x; x < r.x + r.w; ++x)
      moved += !demo_shot::Near(first[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF, demo_shot::At(x, y), kFarChannel);
  if (moved >= static_cast<int64_t>(kMovedShare * r.w * r.h)) return 0;
  std::printf("the movie did not move from %s to %s: %lld pixels of %s differ\n", argv[2], argv[3],
              static_cast<long long>(moved), argv[4]);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  if (verb == "match" && argc >= 5) return Match(argc, argv);
  if (verb == "differ" && argc == 5) return Differ(argv);
  std::fprintf(stderr, "usage: movie_frame_check match SHOT.bmp X,Y,W,H FRAME.ppm...\n"
                       "       movie_frame_check differ A.bmp B.bmp X,Y,W,H\n");
  return 2;
}
