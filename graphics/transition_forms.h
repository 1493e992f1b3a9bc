// The forms of the shared cross-fade and rule loop a program runs. The
// loops themselves are one code for every layer manager; the few points
// where the programs part ways are settings here, chosen by the program's
// factory when it makes its layer manager. The defaults are KOLVEN's.
#pragma once
#include <cstdint>

namespace engine {

struct TransitionForms {
  // How op 96's duration (p3) and per-value delay (p5) give a rule
  // transition's length.
  enum class RuleDuration : uint8_t {
    // Mode 0 takes p3 unsigned, mode 1 its size (0: nothing at all), mode 2
    // fades each value over p3 and ends at p3 + 255 x p5 (so it still runs
    // 255 x p5 when p3 is 0).
    kByMode,
    // Every mode takes the size of p3; 0 does nothing at all (no frame, no
    // final copy, no repaint), mode 2 ends at |p3| + 255 x p5.
    kAbsolute,
  };

  // The cross-fade's least time between two frames, from the start for the
  // first: a frame needs this many ms since the one before and a new level.
  // 0: a frame as soon as the level changes.
  uint32_t cross_fade_frame_spacing_ms = 0;
  // The cross-fade leaves its final rectangle unpainted while the main
  // window is closing.
  bool cross_fade_no_repaint_closing = false;
  RuleDuration rule_duration = RuleDuration::kByMode;
  // A rule image that is not in the data set goes unreported (the
  // transition then ends without a message).
  bool rule_lookup_quiet = false;
  // A rule transition without a length shows the new picture at once (the
  // final copy and the repaint) instead of doing nothing.
  bool rule_zero_shows_picture = false;

  static TransitionForms Kolven() { return TransitionForms{}; }
  // SORBE's (VANTIS and TRENK2 take them too): frames at least 33 ms apart,
  // no final repaint while closing, every duration by its size, and a quiet
  // lookup of the rule image.
  static TransitionForms Sorbe() {
    TransitionForms f;
    f.cross_fade_frame_spacing_ms = 33;
    f.cross_fade_no_repaint_closing = true;
    f.rule_duration = RuleDuration::kAbsolute;
    f.rule_lookup_quiet = true;
    return f;
  }

  // TRENK2's: SORBE's, but a rule transition of 0 ms shows the new picture.
  static TransitionForms Trenk2() {
    TransitionForms f = Sorbe();
    f.rule_zero_shows_picture = true;
    return f;
  }

  bool operator==(const TransitionForms&) const = default;
};

}  // namespace engine
