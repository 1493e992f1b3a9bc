// The second branch's effect objects: a transition that is made, fed the
// milliseconds that pass and drawn until it says it is done (the drivers are
// CLayerManager::RunSlideEffect and RunScrollEffect). The band effects open
// or close the new picture in one or two bands; the scroll effect uncovers
// it in staggered strips, line by line.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/types.h"

namespace plat {
class Window;
}

namespace branch2 {

class CAlphaSurface;
class CLayerManager;

// What a driver hands an effect's Init. The band effects read the layer
// manager, the duration and the two surfaces; the scroll effect also the
// strip size, the stagger and the mode.
struct EffectParams {
  CLayerManager* layers = nullptr;
  int32_t duration = 0;
  const CAlphaSurface* source = nullptr;  // the transition's source layer
  CAlphaSurface* screen = nullptr;        // the screen surface
  int32_t strip_size = 0;
  int32_t stagger = 0;
  int32_t mode = 0;
};

class CEffect {
 public:
  virtual ~CEffect() = default;
  // False ends the effect before its first step.
  virtual bool Init(const EffectParams& params) = 0;
  // No driver calls it; every effect leaves it empty.
  virtual void Hook() {}
  // Adds the milliseconds since the last drawn frame; true when there is
  // something new to draw.
  virtual bool Advance(uint32_t elapsedMs) = 0;
  // Draws the new state into the screen surface and shows it on `target`.
  virtual void Draw(plat::Window& target) = 0;

  uint8_t m_done = 0;
};

// Codes 26 and 27: the screen cut into strips across one axis (rows of 480
// lines for modes 0 and 1, columns of 640 for 2 and 3); strip k starts
// (strips - k) x the per-strip delay into the effect and uncovers its lines
// over the strip time. A frame never advances the picture by more than
// 200 ms. Unusable values (a strip size below 1 or above the span, a strip
// time of 0 or less, another mode) draw no strips: the effect ends with the
// final copy of the whole source.
class CScrollEffect : public CEffect {
 public:
  static constexpr int32_t kMaxStepMs = 200;

  bool Init(const EffectParams& params) override;
  bool Advance(uint32_t elapsedMs) override;
  void Draw(plat::Window& target) override;

  CLayerManager* m_layers = nullptr;
  const CAlphaSurface* m_source = nullptr;
  CAlphaSurface* m_screen = nullptr;
  int32_t m_stripSize = 0;
  int32_t m_stripTime = 0;
  int32_t m_stripDelay = 0;
  int32_t m_startOffset = 0;
  int64_t m_current = 0;
  int64_t m_previous = 0;
  int32_t m_duration = 0;
  int32_t m_mode = 0;
  uint8_t m_ascending = 0;
  plat::Rect m_finalRect;
  int32_t m_screenWidth = 0;
  int32_t m_screenHeight = 0;
  int32_t m_strips = 0;
  uint8_t m_redraw = 0;

 private:
  bool Usable() const;
  void DrawStrips();
  // Line `line` (a row, or a column for modes 2 and 3) from the source onto
  // the screen, within both surfaces, only the pixels that differ.
  void CopyLine(int32_t line, bool columns);
};

// The band effects of codes 22 to 25 over the whole source surface (w x h)
// in duration T: with t the elapsed time, 22 opens a band of 2 t (w / 2) / T
// from the centre across the width, 24 the same in height; 23 closes from
// the left and right edges with bands of (w / 2) t / T, 25 from the top and
// bottom. At t >= T (or on a skip request) one band covers the surface.
class CSlideEffect : public CEffect {
 public:
  bool Init(const EffectParams& params) override;
  bool Advance(uint32_t elapsedMs) override;
  void Draw(plat::Window& target) override;

  CLayerManager* m_layers = nullptr;
  int32_t m_duration = 0;
  uint32_t m_elapsed = 0;
  const CAlphaSurface* m_source = nullptr;
  CAlphaSurface* m_screen = nullptr;
  // The bands: source and destination point (the same place), one size; a
  // band whose x is -1 is not drawn.
  plat::Point m_band1, m_band2{-1, 0};
  int32_t m_bandWidth = 0;
  int32_t m_bandHeight = 0;
  uint8_t m_dirty = 0;

 protected:
  // The bands at elapsed time t < T.
  virtual void Place(int64_t t, int64_t w, int64_t h, int64_t T) = 0;
};

// One band from the centre: across the width (code 22) or in height (24).
class COneBandSlide final : public CSlideEffect {
 public:
  explicit COneBandSlide(bool vertical) : vertical_(vertical) {}

 protected:
  void Place(int64_t t, int64_t w, int64_t h, int64_t T) override;

 private:
  bool vertical_;
};

// Two bands from the edges: left and right (code 23) or top and bottom (25).
class CTwoBandSlide final : public CSlideEffect {
 public:
  explicit CTwoBandSlide(bool vertical) : vertical_(vertical) {}

 protected:
  void Place(int64_t t, int64_t w, int64_t h, int64_t T) override;

 private:
  bool vertical_;
};

// The band effect of direction 0..3 (code - 22); null for another.
std::unique_ptr<CEffect> MakeSlideEffect(int32_t direction);

}  // namespace branch2
