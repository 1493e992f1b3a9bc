// What the demo's extras (demo_extra.cpp) show, for the end-to-end test to
// compute its expected screens and recordings from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo/demo_game.h"

namespace demo {

// The frame animation: kAnimFrames frames, a lantern of kAnimSize pixels at
// y = kAnimY moving right from kAnimFirstX by kAnimStepX a frame.
constexpr int32_t kAnimFrames = 9, kAnimSize = 80, kAnimY = 130, kAnimFirstX = 40, kAnimStepX = 60;
// The movie (made by make_movie.sh) and the rectangle it is shown in.
constexpr const char* kMovieFile = "XMOVIE.AVI";
constexpr int32_t kMovieX = 160, kMovieY = 50, kMovieW = 320, kMovieH = 240;
// The rights notice drawn into the lower left of the saved screen image.
constexpr int32_t kNoticeW = 180, kNoticeH = 24;

// The keys of the MIDI song's tune, in order (channel 0).
std::vector<uint8_t> ExtraSongKeys();

// The screen at the extras' still moments:
//   "extra-animation" the animation's last frame (held until it is stopped)
//   "extra-movie"     the movie scene's background, around the movie
//   "extra-image"     the saved screen image: the last scene with the notice
//   "extra-end"       black, as EXTRA leaves the screen
// False for another name.
bool ExtraScreen(const std::string& moment, fixtures::Picture& out);

}  // namespace demo
