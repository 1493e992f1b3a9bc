// The pattern transitions (codes 0 to 16): dissolves, wipes, sweeping
// dissolves, mosaics and bands, each bringing the clipped transition
// rectangle of the source layer onto the screen surface step by step and
// showing each step at once. They pace themselves by polling the clock (the
// poll tick runs at each poll). The wipes and the mosaics stop on a skip
// request, the dissolve's steps too (its wait to 63/64 still runs); the
// sweeps and bands run to their end, which a duration of 0 makes immediate.
// Pixels go through the shared kernels; 8-bit sources are read through
// their palette.
#include <algorithm>
#include <array>
#include <cstring>

#include "branch2/media/layer_manager.h"
#include "engine/engine_context.h"
#include "graphics/pixel_kernels.h"
#include "graphics/region.h"
#include "platform/platform.h"

namespace branch2 {

namespace {

// Saturates rather than wraps, so an edge computed in 64 bits that leaves the 32-bit range stays
// on its own side of the rectangle.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// a / b rounded up, for a, b >= 1.
int32_t CeilDiv(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b - 1) / b); }

// 1 + the halvings (integer division) that bring max(w, h) - 1 to 1 or less.
int32_t MosaicSteps(int32_t w, int32_t h) {
  // For 640 x 480, 639 takes nine halvings to reach 1, giving 10. Two to the power of the result
  // is at least the longer side (1024 here), and the result is at least 1, so callers can divide
  // by it.
  int32_t n = 1;
  for (int32_t v = std::max(w, h) - 1; v > 1; v /= 2) ++n;
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// The step helpers; rectangles are relative to the clipped source rectangle.

void CLayerManager::PatternWaitUntil(uint32_t t) {
  // With no platform the wait returns at once instead of spinning. Otherwise a time already past
  // still costs one poll.
  if (!ctx_.platform) return;
  while (plat::TimeDiff(PollClock(), t) < 0) {
  }
}

// Takes coordinates relative to the clipped rectangle and checks no bounds, so callers must stay
// within its width and height. An 8-bit pixel is an index into palette entries of four bytes.
uint32_t CLayerManager::PatternSourcePixel(const CAlphaSurface& source, int32_t x, int32_t y) const {
  const TransitionState& t = m_transition;
  const engine::PixelPlane p = source.ColorPlane();
  uint32_t v;
  if (t.bytes_per_pixel == 1)
    std::memcpy(&v, source.m_palette.data() + 4 * p.Row(t.clipped.top + y)[t.clipped.left + x], 4);
  else
    std::memcpy(&v, p.At32(t.clipped.left + x, t.clipped.top + y), 4);
  // Clears the top byte, so 8-bit and 32-bit sources both yield plain colour bits.
  return v & 0xFFFFFF;
}

void CLayerManager::PatternCopy(const plat::Rect& r) {
  const TransitionState& t = m_transition;
  const CAlphaSurface* source = Layer(t.layer);
  CAlphaSurface* screen = GetScreenSurface();
  // Clipping comes before the two offsets are added, so callers may pass edges beyond the
  // transition area. An empty result copies nothing.
  const plat::Rect c = r.Intersect(plat::Rect{0, 0, t.width, t.height});
  if (!source || !screen || c.Empty()) return;
  screen->Blit(plat::Point{t.clipped_dest.x + c.left, t.clipped_dest.y + c.top}, *source,
               plat::Rect{t.clipped.left + c.left, t.clipped.top + c.top, t.clipped.left + c.right,
                          t.clipped.top + c.bottom});
}

// Shows what PatternCopy has already put on the screen surface; it must be given the same relative
// rectangle after the copy.
void CLayerManager::PatternPresent(plat::Window& target, const plat::Rect& r) {
  const TransitionState& t = m_transition;
  const plat::Rect c = r.Intersect(plat::Rect{0, 0, t.width, t.height});
  if (c.Empty()) return;
  PresentScreenRect(target, plat::Rect{t.clipped_dest.x + c.left, t.clipped_dest.y + c.top,
                                       t.clipped_dest.x + c.right, t.clipped_dest.y + c.bottom});
}

void CLayerManager::PatternFinalCopy(plat::Window& target) {
  const plat::Rect whole{0, 0, m_transition.width, m_transition.height};
  PatternCopy(whole);
  PatternPresent(target, whole);
}

plat::Rect CLayerManager::PatternWindowRect() const {
  // Screen surface coordinates less the view origin: a destination at x 100 with the view at 30
  // and a width of 200 gives 70 to 270. Repaint takes this form, while PatternPresent works with
  // surface coordinates.
  const TransitionState& t = m_transition;
  return plat::Rect{Clamp32(int64_t{t.clipped_dest.x} - m_viewX), Clamp32(int64_t{t.clipped_dest.y} - m_viewY),
                    Clamp32(int64_t{t.clipped_dest.x} - m_viewX + t.width),
                    Clamp32(int64_t{t.clipped_dest.y} - m_viewY + t.height)};
}

// Turns a range of lines, end excluded, into a full-length strip: x positions for columns, y
// positions for rows. A range wholly outside gives an empty rectangle, which the copy and present
// helpers ignore.
plat::Rect CLayerManager::PatternLines(int32_t from, int32_t to, bool columns) const {
  const TransitionState& t = m_transition;
  from = std::max(from, 0);
  to = std::min(to, columns ? t.width : t.height);
  if (from >= to) return plat::Rect{};
  return columns ? plat::Rect{from, 0, to, t.height} : plat::Rect{0, from, t.width, to};
}

// ---------------------------------------------------------------------------
// Code 0: the 64 positions of an 8 x 8 cell in random order.

void CLayerManager::EffectDissolve8(plat::Window& target, int32_t duration) {
  const TransitionState& t = m_transition;
  const CAlphaSurface* source = Layer(t.layer);
  CAlphaSurface* screen = GetScreenSurface();
  std::array<int32_t, 64> picks;
  // Pick i is a rank from 1 to 64 - i among the positions still free at step i. All are drawn
  // before the clock starts, so a skip does not change how many random numbers are consumed.
  for (int32_t i = 0; i < 64; ++i) picks[size_t(i)] = ctx_.random.Next() % (64 - i) + 1;
  std::array<bool, 64> used{};
  const uint32_t start = PollClock();
  const plat::Rect whole{0, 0, t.width, t.height};
  const engine::PixelKernels& k = m_mmx ? engine::Kernels() : engine::PlainKernels();
  const engine::PixelPlane d = screen->ColorPlane();
  for (int32_t s = 0; s < 63; ++s) {
    PatternWaitUntil(start + static_cast<uint32_t>(int64_t{s} * duration / 64));
    // Walks the free positions until the rank is used up. With 0 and 2 taken and a rank of 3,
    // positions 1, 3 and 4 are counted and 4 is chosen.
    int32_t r = picks[size_t(s)], pos = 0;
    for (; pos < 64; ++pos)
      if (!used[size_t(pos)] && --r == 0) break;
    used[size_t(pos)] = true;
    const int32_t cx = pos % 8, cy = pos / 8;
    // In an area narrower or lower than 8 pixels some cell positions have no pixel at all; such a
    // step still takes its time.
    if (cx < t.width && cy < t.height) {
      // Rounded up to count the cells that contain this position: for a width of 20, column 3
      // occurs three times (3, 11, 19) but column 4 only twice (4, 12).
      const int32_t nx = (t.width - cx + 7) / 8, ny = (t.height - cy + 7) / 8;
      if (t.bytes_per_pixel == 4) {
        const engine::PixelPlane sp = source->ColorPlane();
        // Both strides are multiplied by 8 and the pixel step is 8, so one call copies the same
        // position of all the cells.
        k.copy_grid(d.At32(t.clipped_dest.x + cx, t.clipped_dest.y + cy), d.stride * 8,
                    sp.At32(t.clipped.left + cx, t.clipped.top + cy), sp.stride * 8, 8, nx, ny);
      } else {
        for (int32_t y = cy; y < t.height; y += 8)
          for (int32_t x = cx; x < t.width; x += 8) {
            const uint32_t v = PatternSourcePixel(*source, x, y);
            std::memcpy(d.At32(t.clipped_dest.x + x, t.clipped_dest.y + y), &v, 4);
          }
      }
    }
    PatternPresent(target, whole);
    if (EffectSkipRequested()) break;
  }
  PatternWaitUntil(start + static_cast<uint32_t>(int64_t{63} * duration / 64));
  // Only 63 positions are copied in the loop; this fills in the last one, and whatever a skip left
  // out.
  PatternFinalCopy(target);
}

// ---------------------------------------------------------------------------
// Codes 1 to 4: at most 8 lines a step, from the named edge.

void CLayerManager::EffectWipe(plat::Window& target, int32_t duration, bool fromStart, bool rows) {
  const TransitionState& t = m_transition;
  const int32_t size = rows ? t.height : t.width;
  // Zero or a negative duration becomes 1, which keeps the division below valid and makes the wipe
  // due almost at once.
  const uint64_t d = duration <= 0 ? 1 : static_cast<uint64_t>(duration);
  const uint32_t start = PollClock();
  int32_t position = 0;
  while (position < size) {
    // The unsigned 32-bit difference stays right when the clock wraps around between start and
    // now.
    const uint64_t elapsed = static_cast<uint32_t>(PollClock() - start);
    const int64_t due = static_cast<int64_t>(std::min<uint64_t>(elapsed * uint64_t(size) / d, INT32_MAX));
    // The clock says how many lines are due, but a turn advances by 8 at most. With 480 lines, a
    // duration of 1000 and 100 elapsed, 48 are due, so a wipe still at 0 moves to 8 and catches up
    // over later turns.
    const int64_t next = std::min<int64_t>(std::min<int64_t>(due, int64_t{position} + 8), size);
    if (next > position) {
      const int32_t n = static_cast<int32_t>(next);
      const plat::Rect band =
          fromStart ? PatternLines(position, n, !rows) : PatternLines(size - n, size - position, !rows);
      PatternCopy(band);
      PatternPresent(target, band);
      position = n;
    }
    if (EffectSkipRequested()) break;
  }
  // Completes the picture after a skip, which may have left lines uncopied; the repaint then shows
  // the whole area unless the program is quitting.
  PatternCopy(plat::Rect{0, 0, t.width, t.height});
  if (!Quitting()) Repaint(PatternWindowRect());
}

void CLayerManager::EffectWipeHorizontal(plat::Window& target, int32_t duration, bool fromLeft) {
  EffectWipe(target, duration, fromLeft, false);
}

void CLayerManager::EffectWipeVertical(plat::Window& target, int32_t duration, bool fromTop) {
  EffectWipe(target, duration, fromTop, true);
}

// ---------------------------------------------------------------------------
// Codes 5 to 8: a 16-line band moving one line a step; inside it each line
// takes its 16 phases of pixels in random order, per class line mod 16.

void CLayerManager::EffectSweep(plat::Window& target, int32_t duration, bool fromStart, bool rows) {
  const TransitionState& t = m_transition;
  const CAlphaSurface* source = Layer(t.layer);
  CAlphaSurface* screen = GetScreenSurface();
  const int32_t size = rows ? t.height : t.width;
  const int32_t across = rows ? t.width : t.height;
  std::array<int32_t, 16> count{};
  std::array<std::array<bool, 16>, 16> used{};
  const engine::PixelKernels& k = m_mmx ? engine::Kernels() : engine::PlainKernels();
  const engine::PixelPlane d = screen->ColorPlane();
  const engine::PixelPlane sp = source->ColorPlane();
  const uint32_t start = PollClock();
  int64_t steps = 0;
  // The band starts just outside the area and runs until it has only the last line left, so each
  // line is inside for exactly 16 steps, one for each phase.
  for (int32_t i = -16; i <= size - 1; ++i) {
    const int32_t lo = fromStart ? std::max(i, 0) : std::max(size - i - 16, 0);
    const int32_t hi = fromStart ? std::min(i + 16, size) : std::min(size - i, size);
    for (int32_t line = lo; line < hi; ++line) {
      const size_t c = size_t(line % 16);
      // Here the rank counts from 0 among the unused phases, unlike the dissolve's, which counts
      // from 1.
      int32_t pick = ctx_.random.Next() % (16 - count[c]);
      int32_t phase = 0;
      for (; phase < 16; ++phase)
        if (!used[c][size_t(phase)] && pick-- == 0) break;
      // Marked even when the phase lies beyond a short line, so that the 16 visits still use up
      // the 16 phases.
      used[c][size_t(phase)] = true;
      if (phase < across) {
        // Pixels of this phase on the line, rounded up: 40 across with phase 9 gives 2, at 9 and
        // 25.
        const int32_t n = (across - phase + 15) / 16;
        const int32_t x = rows ? phase : line, y = rows ? line : phase;
        if (t.bytes_per_pixel == 4) {
          // The line is handed to the kernel as a grid one pixel wide and n high, so the row
          // stride is what steps along it: 16 pixels of 4 bytes for a row, 16 surface rows for a
          // column.
          const ptrdiff_t dstep = rows ? 16 * 4 : d.stride * 16, sstep = rows ? 16 * 4 : sp.stride * 16;
          k.copy_grid(d.At32(t.clipped_dest.x + x, t.clipped_dest.y + y), dstep,
                      sp.At32(t.clipped.left + x, t.clipped.top + y), sstep, 0, 1, n);
        } else {
          for (int32_t j = 0; j < n; ++j) {
            const int32_t px = rows ? x + 16 * j : x, py = rows ? y : y + 16 * j;
            const uint32_t v = PatternSourcePixel(*source, px, py);
            std::memcpy(d.At32(t.clipped_dest.x + px, t.clipped_dest.y + py), &v, 4);
          }
        }
      }
      // After its sixteenth visit the line is complete and the class is cleared for the line that
      // enters next.
      if (++count[c] == 16) {
        count[c] = 0;
        used[c] = {};
      }
    }
    if (lo < hi) PatternPresent(target, PatternLines(lo, hi, !rows));
    // The loop makes size + 16 turns against a divisor of size + 32, so it ends a little early:
    // 480 lines and a duration of 1024 give 2 per step and a last wait until 990.
    PatternWaitUntil(start + static_cast<uint32_t>(steps * duration / (int64_t{size} + 32)));
    ++steps;
  }
  PatternCopy(plat::Rect{0, 0, t.width, t.height});
  if (!Quitting()) Repaint(PatternWindowRect());
}

void CLayerManager::EffectSweepColumns(plat::Window& target, int32_t duration, bool fromLeft) {
  EffectSweep(target, duration, fromLeft, false);
}

void CLayerManager::EffectSweepRows(plat::Window& target, int32_t duration, bool fromTop) {
  EffectSweep(target, duration, fromTop, true);
}

// ---------------------------------------------------------------------------
// Codes 9 to 12: mosaics of blocks of one source pixel.

void CLayerManager::FillPatternMosaic(int32_t block, int32_t offset, bool centre) {
  const TransitionState& t = m_transition;
  const CAlphaSurface* source = Layer(t.layer);
  const engine::PixelKernels& k = m_mmx ? engine::Kernels() : engine::PlainKernels();
  const engine::PixelPlane d = GetScreenSurface()->ColorPlane();
  // The counters are 64-bit because a block can be as large as INT32_MAX, and adding it to a
  // 32-bit position would overflow.
  for (int64_t y = 0, j = 0; y < t.height; y += block, ++j)
    for (int64_t x = 0, i = 0; x < t.width; x += block, ++i) {
      // With centre, a block takes the pixel at its own offset, held to the last one: width 90,
      // block 64 and offset 32 read x 32 and 89. Without it, block i, j takes source pixel i, j,
      // so the blocks enlarge the source's top left corner.
      const int32_t sx = centre ? Clamp32(std::min<int64_t>(x + offset, t.width - 1)) : Clamp32(i);
      const int32_t sy = centre ? Clamp32(std::min<int64_t>(y + offset, t.height - 1)) : Clamp32(j);
      k.fill(d.At32(t.clipped_dest.x + int32_t(x), t.clipped_dest.y + int32_t(y)), d.stride,
             PatternSourcePixel(*source, sx, sy), Clamp32(std::min<int64_t>(block, t.width - x)),
             Clamp32(std::min<int64_t>(block, t.height - y)));
    }
}

void CLayerManager::EffectMosaic(plat::Window& target, int32_t duration, bool centre) {
  const TransitionState& t = m_transition;
  const int32_t n = MosaicSteps(t.width, t.height);
  const int32_t interval = duration / n;
  const uint32_t start = PollClock();
  int64_t steps = 0;
  // The first block covers the whole area in one colour (1024 for 640 x 480) and the last is 2
  // pixels wide, which makes n steps. The cap of 30 keeps the block within 32 bits. The sharp
  // picture is left to RunPatternEffect.
  for (int64_t block = int64_t{1} << std::min(n, 30); block > 1 && !EffectSkipRequested();) {
    FillPatternMosaic(Clamp32(block), Clamp32(block / 2), centre);
    PatternPresent(target, plat::Rect{0, 0, t.width, t.height});
    block /= 2;
    ++steps;
    PatternWaitUntil(start + static_cast<uint32_t>(steps * interval));
  }
}

void CLayerManager::EffectMosaicOut(plat::Window& target, int32_t duration, bool centre) {
  const TransitionState& t = m_transition;
  const int32_t interval = duration / MosaicSteps(t.width, t.height);
  const uint32_t start = PollClock();
  int64_t half = 1;
  // Blocks grow 2, 4, 8 and so on until one covers both sides, each using half its size as the
  // offset. The wait comes first, so even the finest mosaic appears one interval after the start.
  for (int64_t step = 1; !EffectSkipRequested(); ++step) {
    PatternWaitUntil(start + static_cast<uint32_t>(step * interval));
    const int64_t block = std::min<int64_t>(half * 2, INT32_MAX);
    FillPatternMosaic(Clamp32(block), Clamp32(half), centre);
    PatternPresent(target, plat::Rect{0, 0, t.width, t.height});
    if (block >= t.width && block >= t.height) break;
    half = block;
  }
  // Leaves the area black on the screen surface, after a skip too; the fill is not presented here.
  GetScreenSurface()->FillRectRgb(plat::Rect{t.clipped_dest.x, t.clipped_dest.y, t.clipped_dest.x + t.width,
                                             t.clipped_dest.y + t.height},
                                  0, 0, 0);
}

// ---------------------------------------------------------------------------
// Codes 13 to 16: bands through clip regions (lists of rectangles, each
// copied and presented). A period or band width below 1 would never pass
// the length or divide by zero: such values give only the final copy.

void CLayerManager::PatternRegionStep(plat::Window& target, const engine::Region& region) {
  // Copies all the rectangles before presenting the first, so the bands of one step are ready
  // together.
  for (const plat::Rect& r : region.rects()) PatternCopy(r);
  for (const plat::Rect& r : region.rects()) PatternPresent(target, r);
}

void CLayerManager::EffectBlinds(plat::Window& target, int32_t duration, int32_t period, int32_t bandWidth,
                                 bool horizontal) {
  const TransitionState& t = m_transition;
  const int32_t length = horizontal ? t.height : t.width;
  const int32_t band = period < bandWidth ? 1 : bandWidth;
  if (period >= 1 && band >= 1) {
    // A period of 20 and a band of 6 make 4 steps; with a duration of 1000, each lasts 250.
    const int32_t steps = CeilDiv(period, band);
    const int32_t interval = duration / steps;
    const uint32_t start = PollClock();
    for (int32_t s = 0; s < steps; ++s) {
      const int64_t offset = int64_t{s} * band;
      // The last band is cut to what is left of the period: at step 3 the offset is 18 and the
      // width 2, not 6.
      const int64_t width = (int64_t{s} + 1) * band > period ? period - offset : band;
      engine::Region region;
      // Paints the band at the same offset in each period, for example 6 to 12, 26 to 32 and so
      // on; PatternLines trims the one that crosses the end.
      for (int64_t from = offset; from < length; from += period)
        region.Add(PatternLines(Clamp32(from), Clamp32(from + width), !horizontal));
      PatternRegionStep(target, region);
      PatternWaitUntil(start + static_cast<uint32_t>((int64_t{s} + 1) * interval));
    }
  }
  PatternFinalCopy(target);
}

void CLayerManager::EffectBandsBothEnds(plat::Window& target, int32_t duration, int32_t period, int32_t bandWidth,
                                        bool horizontal) {
  const TransitionState& t = m_transition;
  const int32_t length = horizontal ? t.height : t.width;
  const int32_t band = bandWidth > period ? 1 : bandWidth;
  if (period >= 1 && band >= 1 && length >= 1) {
    const int32_t per = CeilDiv(period, band);
    const int32_t periods = CeilDiv(length, period);
    // Each round paints two bands in a period, one from its front and one from its back, so half
    // the bands, rounded up, are enough.
    const int32_t rounds = (per + 1) / 2;
    const int64_t interval = duration / (int64_t{periods} * rounds);
    // The end of the last whole period, which may lie past the area: length 100 and period 40 give
    // 120.
    const int64_t end = int64_t{periods} * period;
    const uint32_t start = PollClock();
    int64_t done = 0;
    for (int32_t i = 0; i < rounds; ++i) {
      const int64_t o = int64_t{i} * band;
      for (int32_t m = 0; m < periods; ++m) {
        // One band moves forward from the start while the other moves back from the end. With
        // length 100, period 40 and band 10, the first round pairs 0 with 110 (outside, so empty),
        // 40 with 70 and 80 with 30.
        const int64_t a = o + int64_t{m} * period;
        const int64_t b = end - o - band - int64_t{m} * period;
        engine::Region region;
        region.Add(PatternLines(Clamp32(a), Clamp32(a + band), !horizontal));
        region.Add(PatternLines(Clamp32(b), Clamp32(b + band), !horizontal));
        PatternRegionStep(target, region);
        ++done;
        PatternWaitUntil(start + static_cast<uint32_t>(done * interval));
      }
    }
  }
  PatternFinalCopy(target);
}

// ---------------------------------------------------------------------------
// The dispatcher's codes 0 to 16.

void CLayerManager::RunPatternEffect(plat::Window& target, int32_t code, int32_t duration, int32_t p9, int32_t p10) {
  // In each pair of direction codes the lower starts from the left or top. Only codes 13 to 16 use
  // p9, as the period, and p10, as the band width.
  switch (code) {
    case 0: EffectDissolve8(target, duration); break;
    case 1:
    case 2: EffectWipeHorizontal(target, duration, code == 1); break;
    case 3:
    case 4: EffectWipeVertical(target, duration, code == 3); break;
    case 5:
    case 6: EffectSweepColumns(target, duration, code == 5); break;
    case 7:
    case 8: EffectSweepRows(target, duration, code == 7); break;
    case 9:
    case 11:
      EffectMosaic(target, duration, code == 11);
      // The mosaic stops at 2-pixel blocks or at a skip, so the true picture is copied here. Codes
      // 10 and 12 get no such copy, as they end in black.
      PatternCopy(plat::Rect{0, 0, m_transition.width, m_transition.height});
      if (!Quitting()) Repaint(PatternWindowRect());
      break;
    case 10:
    case 12: EffectMosaicOut(target, duration, code == 12); break;
    case 13:
    case 14: EffectBlinds(target, duration, p9, p10, code == 13); break;
    case 15:
    case 16: EffectBandsBothEnds(target, duration, p9, p10, code == 15); break;
    default: break;
  }
}

}  // namespace branch2
