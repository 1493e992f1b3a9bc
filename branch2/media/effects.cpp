/*
 * Uncovers a source surface on the screen surface over time, either line by line within strips or
 * as one or two growing bands. After a successful Init, which later calls rely on for their
 * pointers, Advance moves the clock and marks a redraw; Draw then copies pixels, presents them
 * through the layer manager and clears the mark. The band effects share Advance and Draw, and
 * their derived classes supply Place.
 */
#include "branch2/media/effects.h"

#include <algorithm>
#include <cstring>

#include "branch2/media/alpha_surface.h"
#include "branch2/media/layer_manager.h"

namespace branch2 {

namespace {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// ---------------------------------------------------------------------------
// The scroll effect.

bool CScrollEffect::Init(const EffectParams& p) {
  m_layers = p.layers;
  m_source = p.source;
  m_screen = p.screen;
  if (!m_layers || !m_source || !m_screen) return false;
  m_mode = p.mode;
  m_stripSize = p.strip_size;
  m_duration = std::max(p.duration, 0);
  const int32_t span = m_mode >= 2 ? plat::kScreenWidth : plat::kScreenHeight;
  m_strips = m_stripSize > 0 ? span / m_stripSize : 0;
  // The stagger is split among the strips, and the rest of the duration is one strip's filling
  // time. With duration 1000, stagger 400 and 20 strips, the delay is 20 and the strip time 600,
  // so strip 0 runs from 400 to 1000.
  m_stripDelay = m_strips > 0 ? p.stagger / m_strips : 0;
  m_stripTime = Clamp32(int64_t{m_duration} - p.stagger);
  m_startOffset = 0;
  m_current = m_previous = 0;
  m_ascending = (m_mode == 0 || m_mode == 2) ? 1 : 0;
  m_screenWidth = m_screen->m_width;
  m_screenHeight = m_screen->m_height;
  m_finalRect = plat::Rect{0, 0, m_screenWidth, m_screenHeight};
  m_done = 0;
  m_redraw = 0;
  // The composition goes through the work surface, the message window on top.
  m_layers->m_directDraw = 0;
  return true;
}

bool CScrollEffect::Advance(uint32_t elapsedMs) {
  if (elapsedMs == 0) return false;
  // The step is still added after a skip, so the test below marks the effect done and Draw copies
  // the whole picture.
  if (m_layers->EffectSkipRequested()) m_current = m_duration;
  m_previous = m_current;
  m_current += elapsedMs;
  if (m_current >= m_duration) m_done = 1;
  m_redraw = 1;
  return true;
}

// Guards the divisions in DrawStrips; a positive strip count implies a positive strip size. When
// false, the picture appears whole at the end.
bool CScrollEffect::Usable() const {
  return m_mode >= 0 && m_mode <= 3 && m_strips > 0 && m_stripTime > 0;
}

void CScrollEffect::Draw(plat::Window& target) {
  if (!m_redraw) return;
  DrawStrips();
  // Once done the whole new picture is there, also when the 200 ms limit
  // kept the strips short of the end.
  if (m_done) m_screen->Blit(plat::Point{0, 0}, *m_source, m_finalRect);
  const plat::Point view = m_layers->ViewPosition();
  m_layers->PresentScreenRect(
      target, plat::Rect{view.x, view.y, view.x + plat::kScreenWidth, view.y + plat::kScreenHeight});
  m_redraw = 0;
}

void CScrollEffect::DrawStrips() {
  // Changes the clock itself, so the time cut off is not caught up by later steps.
  if (m_current - m_previous > kMaxStepMs) m_current = m_previous + kMaxStepMs;
  if (!Usable()) return;
  const bool columns = m_mode >= 2;
  const int32_t span = columns ? plat::kScreenWidth : plat::kScreenHeight;
  const int64_t size = m_stripSize;
  for (int32_t line = 0; line < span; ++line) {
    // Strips with a higher k start earlier. Ascending, the bottom or right strip begins first and
    // its lines appear in rising order; otherwise p is mirrored and both are reversed.
    const int64_t p = m_ascending ? line : span - line;
    const int64_t k = p / size;
    const int64_t start = (m_strips - k) * int64_t{m_stripDelay} + m_startOffset;
    auto depth = [&](int64_t time) { return time < start ? 0 : (time - start) * size / m_stripTime; };
    const int64_t before = depth(m_previous), now = depth(m_current);
    // Copies just the lines reached in this step. With size 20 and strip time 400, going from 100
    // to 200 after the start moves the depth from 5 to 10, so offsets 5 to 10 are copied. A
    // finished strip already has a depth of at least 20 and matches nothing.
    if (before != now && k * size + before <= p && p <= k * size + now) CopyLine(line, columns);
  }
}

void CScrollEffect::CopyLine(int32_t line, bool columns) {
  const engine::PixelPlane d = m_screen->ColorPlane(), s = m_source->ColorPlane();
  if (!d.Valid() || !s.Valid() || m_screen->m_bitsPerPixel != 32) return;
  const uint8_t* palette = m_source->Palette();
  if (m_source->m_bitsPerPixel == 8 && !palette) return;
  auto pixel = [&](int32_t x, int32_t y) {
    if (palette) return Load32(palette + 4 * size_t{s.Row(y)[x]}) & 0x00FFFFFFu;
    return Load32(s.At32(x, y));
  };
  auto put = [&](int32_t x, int32_t y) {
    const uint32_t v = pixel(x, y);
    if (Load32(d.At32(x, y)) != v) Store32(d.At32(x, y), v);
  };
  if (columns) {
    if (line >= d.width || line >= s.width) return;
    for (int32_t y = 0, n = std::min(d.height, s.height); y < n; ++y) put(line, y);
  } else {
    if (line >= d.height || line >= s.height) return;
    for (int32_t x = 0, n = std::min(d.width, s.width); x < n; ++x) put(x, line);
  }
}

// ---------------------------------------------------------------------------
// The band effects.

bool CSlideEffect::Init(const EffectParams& p) {
  m_layers = p.layers;
  m_duration = std::max(p.duration, 0);
  m_elapsed = 0;
  m_source = p.source;
  m_screen = p.screen;
  m_dirty = 0;
  if (!m_layers || !m_source || !m_screen) return false;
  m_layers->m_directDraw = 0;
  return true;
}

bool CSlideEffect::Advance(uint32_t elapsedMs) {
  if (elapsedMs == 0) return false;
  m_elapsed = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{m_elapsed} + elapsedMs, UINT32_MAX));
  if (m_layers->EffectSkipRequested()) m_elapsed = static_cast<uint32_t>(m_duration);
  const int64_t w = m_source->m_width, h = m_source->m_height;
  // Also catches a duration of 0, so Place never divides by zero.
  if (m_elapsed >= static_cast<uint32_t>(m_duration)) {
    m_band1 = plat::Point{0, 0};
    // An x of -1 tells Draw to leave this band out.
    m_band2 = plat::Point{-1, 0};
    m_bandWidth = static_cast<int32_t>(w);
    m_bandHeight = static_cast<int32_t>(h);
    m_done = 1;
  } else {
    Place(m_elapsed, w, h, m_duration);
  }
  m_dirty = 1;
  return true;
}

void CSlideEffect::Draw(plat::Window& target) {
  if (!m_dirty) return;
  for (const plat::Point& band : {m_band1, m_band2}) {
    if (band.x == -1) continue;
    // Source and destination positions are the same, so the picture is uncovered in place, not
    // moved.
    const plat::Rect r{band.x, band.y, band.x + m_bandWidth, band.y + m_bandHeight};
    const plat::Rect drawn = m_screen->Blit(band, *m_source, r);
    if (!drawn.Empty()) m_layers->PresentScreenRect(target, drawn);
  }
  m_dirty = 0;
}

// One band grows from the middle: w 800, T 1000 and t 250 give d 100, a band at x 300 and 200
// wide.
void COneBandSlide::Place(int64_t t, int64_t w, int64_t h, int64_t T) {
  if (!vertical_) {
    const int64_t half = w / 2, d = t * half / T;
    m_band1 = plat::Point{static_cast<int32_t>(half - d), 0};
    m_bandWidth = static_cast<int32_t>(2 * d);
    m_bandHeight = static_cast<int32_t>(h);
  } else {
    const int64_t half = h / 2, d = t * half / T;
    m_band1 = plat::Point{0, static_cast<int32_t>(half - d)};
    m_bandWidth = static_cast<int32_t>(w);
    m_bandHeight = static_cast<int32_t>(2 * d);
  }
  m_band2 = plat::Point{-1, 0};
}

// Two equal bands grow from opposite edges; with w 800 and d 100 they cover x 0 to 100 and 700 to
// 800.
void CTwoBandSlide::Place(int64_t t, int64_t w, int64_t h, int64_t T) {
  m_band1 = plat::Point{0, 0};
  if (!vertical_) {
    const int64_t d = (w / 2) * t / T;
    m_band2 = plat::Point{static_cast<int32_t>(w - d), 0};
    m_bandWidth = static_cast<int32_t>(d);
    m_bandHeight = static_cast<int32_t>(h);
  } else {
    const int64_t d = (h / 2) * t / T;
    m_band2 = plat::Point{0, static_cast<int32_t>(h - d)};
    m_bandWidth = static_cast<int32_t>(w);
    m_bandHeight = static_cast<int32_t>(d);
  }
}

// Directions 0 and 2 open from the middle, 1 and 3 from the edges. Other values give null, which
// the caller must handle.
std::unique_ptr<CEffect> MakeSlideEffect(int32_t direction) {
  switch (direction) {
    case 0: return std::make_unique<COneBandSlide>(false);
    case 1: return std::make_unique<CTwoBandSlide>(false);
    case 2: return std::make_unique<COneBandSlide>(true);
    case 3: return std::make_unique<CTwoBandSlide>(true);
    default: return nullptr;
  }
}

}  // namespace branch2
