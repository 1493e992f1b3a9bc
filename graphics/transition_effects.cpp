// The transition effects: a rectangle of a layer brought onto the screen
// surface step by step, each step shown on the window at once. Every effect
// runs to its end on the calling thread, pacing itself by polling the clock
// (the virtual clock moves on at each poll, so headless runs take the same
// steps at no real cost), and only effects 0 and 17 can be cut short by a
// skip. At the end the screen surface holds the new picture and the screen
// is repainted the normal way, message windows on top. The panels' timed
// drawing runs effect 17's frames onto the screen manager's copy of the
// screen instead.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "engine/keyboard_state.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "graphics/layer_manager.h"
#include "platform/message_box.h"
#include "platform/platform.h"

namespace engine {

namespace {

constexpr const char* kWorkFailed = "ワークの作成に失敗しました。\nメモリ不足の可能性があります。";
constexpr const char* kBufferFailed = "メモリ不足の為、フェードインの実行ができません。";

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// a / b rounded up for positive values (the effects' "rounded up"); 0 for b = 0.
int32_t CeilDiv(int32_t a, int32_t b) {
  if (b > 0 && a > 0) return static_cast<int32_t>((int64_t{a} + b - 1) / b);
  return b != 0 && !(a == INT32_MIN && b == -1) ? a / b : 0;
}

inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Clock, skip and the step helpers.

uint32_t CLayerManager::ClockNow() { return ctx_.platform ? ctx_.platform->clock().Now() : 0; }

uint32_t CLayerManager::PollClock() {
  const uint32_t now = ctx_.platform ? ctx_.platform->clock().Poll() : 0;
  if (poll_tick_) poll_tick_(now);
  if (frame_log_) frame_log_->Polled();
  return now;
}

void CLayerManager::WaitUntil(uint32_t t) {
  if (!ctx_.platform) return;
  while (plat::TimeDiff(PollClock(), t) < 0) {
  }
}

bool CLayerManager::SkipRequested() { return ctx_.keyboard && ctx_.keyboard->IsSkipRequested(); }

uint32_t CLayerManager::SourcePixel(int32_t x, int32_t y) const {
  const TransitionWork& t = m_transition;
  PixelPlane p = t.source->ColorPlane();
  if (t.bytes_per_pixel == 1) return Load32(t.source->ColorTable() + 4 * p.Row(t.src.top + y)[t.src.left + x]);
  return Load32(p.At32(t.src.left + x, t.src.top + y));
}

void CLayerManager::CopyToScreen(const plat::Rect& r) {
  const TransitionWork& t = m_transition;
  plat::Rect c = r.Intersect(plat::Rect{0, 0, t.width, t.height});
  if (c.Empty()) return;
  t.screen->Blit(plat::Point{t.dst.x + c.left, t.dst.y + c.top}, *t.source,
                 plat::Rect{t.src.left + c.left, t.src.top + c.top, t.src.left + c.right, t.src.top + c.bottom});
}

void CLayerManager::CopyToScreen(const Region& region) {
  for (const plat::Rect& r : region.rects()) CopyToScreen(r);
}

void CLayerManager::CopyPixelToScreen(int32_t x, int32_t y) {
  const TransitionWork& t = m_transition;
  Store32(t.screen->ColorPlane().At32(t.dst.x + x, t.dst.y + y), SourcePixel(x, y));
}

plat::Rect CLayerManager::WindowRectOfTransition() const {
  const TransitionWork& t = m_transition;
  return plat::Rect{t.dst.x - m_visibleX, t.dst.y - m_visibleY, t.dst.x - m_visibleX + t.width,
                    t.dst.y - m_visibleY + t.height};
}

void CLayerManager::PresentStep(const Region& region) {
  const TransitionWork& t = m_transition;
  plat::Window* window = ctx_.platform ? &ctx_.platform->window() : nullptr;
  std::vector<plat::Rect> shown;
  for (const plat::Rect& rr : region.rects()) {
    plat::Rect r = rr.Intersect(plat::Rect{0, 0, t.width, t.height});
    if (r.Empty()) continue;
    plat::Rect on_screen{t.dst.x + r.left, t.dst.y + r.top, t.dst.x + r.right, t.dst.y + r.bottom};
    plat::Point at{on_screen.left - m_visibleX, on_screen.top - m_visibleY};
    if (window) PresentRect(*window, on_screen, at, true);
    shown.push_back(plat::Rect{at.x, at.y, at.x + r.Width(), at.y + r.Height()});
  }
  if (frame_log_) frame_log_->Presented();
  if (step_observer_) step_observer_(ClockNow(), shown);
}

void CLayerManager::PresentStep(const plat::Rect& r) {
  Region one;
  one.Add(r);
  PresentStep(one);
}

void CLayerManager::PresentSurface(const CSurface& surface, const plat::Rect& src, plat::Point window_point) {
  plat::Point p = window_point;
  plat::Rect r = src;
  m_work.ClipBlit(p, surface, r);
  if (!r.Empty()) {
    m_work.BlitColorOnly(p, surface, r);
    if (ctx_.platform) PresentWork(ctx_.platform->window(), plat::Rect{p.x, p.y, p.x + r.Width(), p.y + r.Height()}, true);
  }
  if (frame_log_) frame_log_->Presented();
  if (step_observer_)
    step_observer_(ClockNow(), {plat::Rect{window_point.x, window_point.y, window_point.x + src.Width(),
                                           window_point.y + src.Height()}});
}

void CLayerManager::FinalCopy() { CopyToScreen(plat::Rect{0, 0, m_transition.width, m_transition.height}); }

plat::Rect CLayerManager::Strip(int32_t from, int32_t to, bool columns) const {
  const TransitionWork& t = m_transition;
  const int32_t limit = columns ? t.width : t.height;
  from = std::max(from, 0);
  to = std::min(to, limit);
  if (from >= to) return plat::Rect{};
  return columns ? plat::Rect{from, 0, to, t.height} : plat::Rect{0, from, t.width, to};
}

// ---------------------------------------------------------------------------
// Dispatch.

void CLayerManager::RunTransition(int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dx,
                                  int32_t dy, int32_t duration, int32_t p9, int32_t p10, int32_t p11, int32_t p12,
                                  int32_t effect) {
  const CSurface* source = Layer(layer);
  CSurface* screen = GetScreenSurface();
  if (!source || !screen || !m_visible) {
    EndScriptWait();
    Repaint(plat::kScreenRect);
    return;
  }
  if (effect == 17 && duration <= 0) {
    // With the values as passed, into layer 0, whatever is shown.
    CopyLayerRect(layer, x, y, width, height, 0, dx, dy);
    Repaint(plat::kScreenRect);
    return;
  }
  m_transitionRunning = 1;
  if (p9 == 0) p9 = 1;
  if (p10 == 0) p10 = 1;
  TransitionWork& t = m_transition;
  t.layer = Slot(layer);
  t.source = source;
  t.screen = screen;
  t.bytes_per_pixel = source->m_bitsPerPixel == 8 ? 1 : 4;
  t.dst = plat::Point{dx, dy};
  t.src = plat::Rect{x, y, Clamp32(int64_t{x} + width), Clamp32(int64_t{y} + height)};
  screen->ClipBlit(t.dst, *source, t.src);
  t.width = t.src.Width();
  t.height = t.src.Height();
  // Nothing to bring in: no routine, only the repaint.
  if (!t.src.Empty()) {
    FrameLog::Scope timed(frame_log_.get(), "effect", effect);
    RunEffect(effect, duration, p9, p10, p11, p12);
  }
  m_transitionRunning = 0;
  t.source = nullptr;
  t.screen = nullptr;
  Repaint(plat::kScreenRect);
}

void CLayerManager::RunEffect(int32_t effect, int32_t duration, int32_t p9, int32_t p10, int32_t p11, int32_t p12) {
  switch (effect) {
    case 0: DissolveCells(duration); break;
    case 1: Wipe(duration, false, false); break;
    case 2: Wipe(duration, false, true); break;
    case 3: Wipe(duration, true, false); break;
    case 4: Wipe(duration, true, true); break;
    case 5: DissolveBands(duration, false, false); break;
    case 6: DissolveBands(duration, false, true); break;
    case 7: DissolveBands(duration, true, false); break;
    case 8: DissolveBands(duration, true, true); break;
    case 9:
    case 11:
      MosaicResolve(duration, effect == 11);
      FinalCopy();
      Repaint(WindowRectOfTransition());
      break;
    case 10:
    case 12: MosaicDissolve(duration, effect == 12); break;
    case 13:
    case 14: BlindsGrow(duration, p9, p10, effect == 14); break;
    case 15:
    case 16: BlindsSweep(duration, p9, p10, effect == 16); break;
    case 17: CrossFadeRect(duration); break;
    case 22:
    case 23:
    case 24:
    case 25: RevealTransition(duration, effect - 22); break;
    case 26:
    case 27: StaggeredBands(duration, p9, p10, p11 % 4, p12, effect == 27); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Effect 0: the 64 classes of an 8 x 8 grid in random order.

void CLayerManager::DissolveCells(int32_t duration) {
  const TransitionWork& t = m_transition;
  std::array<int32_t, 64> picks;
  for (int32_t k = 0; k < 64; ++k) picks[static_cast<size_t>(k)] = ctx_.random.Next() % (64 - k) + 1;
  std::array<bool, 64> shown{};
  const uint32_t start = ClockNow();
  const plat::Rect whole{0, 0, t.width, t.height};
  const PixelKernels& k = EffectKernels();
  for (int32_t s = 0; s < 63; ++s) {
    WaitUntil(start + static_cast<uint32_t>(int64_t{s} * duration / 64));
    int32_t r = picks[static_cast<size_t>(s)], cls = 0;
    for (; cls < 64; ++cls)
      if (!shown[static_cast<size_t>(cls)] && --r == 0) break;
    shown[static_cast<size_t>(cls)] = true;
    const int32_t cx = cls % 8, cy = cls / 8;
    if (cx < t.width && cy < t.height) {
      const int32_t nx = (t.width - cx + 7) / 8, ny = (t.height - cy + 7) / 8;
      PixelPlane d = t.screen->ColorPlane();
      if (t.bytes_per_pixel == 4) {
        PixelPlane sp = t.source->ColorPlane();
        k.copy_grid(d.At32(t.dst.x + cx, t.dst.y + cy), d.stride * 8, sp.At32(t.src.left + cx, t.src.top + cy),
                    sp.stride * 8, 8, nx, ny);
      } else {
        for (int32_t y = cy; y < t.height; y += 8)
          for (int32_t x = cx; x < t.width; x += 8) CopyPixelToScreen(x, y);
      }
    }
    PresentStep(whole);
    if (SkipRequested()) break;
  }
  WaitUntil(start + static_cast<uint32_t>(int64_t{63} * duration / 64));
  FinalCopy();
  PresentStep(whole);
}

// ---------------------------------------------------------------------------
// Effects 1 to 4: at most 8 lines a step, however late the step runs.

void CLayerManager::Wipe(int32_t duration, bool rows, bool reverse) {
  const TransitionWork& t = m_transition;
  const int32_t lines = rows ? t.height : t.width;
  const uint64_t d = duration <= 0 ? 1 : static_cast<uint64_t>(duration);
  const uint32_t start = ClockNow();
  int32_t done = 0;
  while (done < lines) {
    const uint64_t elapsed = static_cast<uint32_t>(PollClock() - start);
    const uint64_t due = elapsed * static_cast<uint64_t>(lines) / d;
    int64_t next = int64_t{done} + 8 < static_cast<int64_t>(std::min<uint64_t>(due, INT32_MAX))
                       ? done + 8
                       : static_cast<int64_t>(std::min<uint64_t>(due, INT32_MAX));
    next = std::min<int64_t>(next, lines);
    if (next > done) {
      const int32_t n = static_cast<int32_t>(next);
      plat::Rect strip = reverse ? Strip(lines - n, lines - done, !rows) : Strip(done, n, !rows);
      CopyToScreen(strip);
      PresentStep(strip);
      done = n;
    }
  }
  Repaint(WindowRectOfTransition());
}

// ---------------------------------------------------------------------------
// Effects 5 to 8: a 16-line band moving one line a step; inside it each line
// gets its 16 classes of pixels in random order.

void CLayerManager::DissolveBands(int32_t duration, bool rows, bool reverse) {
  const TransitionWork& t = m_transition;
  const int32_t lines = rows ? t.height : t.width;
  const int32_t across = rows ? t.width : t.height;
  std::array<int32_t, 16> count{};
  std::array<std::array<bool, 16>, 16> used{};
  const uint32_t start = ClockNow();
  const PixelKernels& k = EffectKernels();
  PixelPlane d = t.screen->ColorPlane();
  PixelPlane sp = t.source->ColorPlane();
  // Columns of 32-bit pixels in different planes are gathered, each with the
  // row classes it has taken, and copied in one pass over the rows when a
  // frame is shown: a step stores one pixel into nearly every row, and the
  // display shows one frame for many steps (656 of them over the duration).
  // A frame is shown once a display frame's time has passed since the last
  // and at the end; each shows the very pixels the steps up to it give.
  // Rows, and a source that is the screen itself, keep the copies line by
  // line and show every step.
  const bool band_kernel = !rows && t.bytes_per_pixel == 4 && t.source != t.screen;
  constexpr uint32_t kShownFrameMs = 16;
  std::vector<uint16_t> taken(band_kernel ? static_cast<size_t>(lines) : 0);
  int32_t taken_lo = lines, taken_hi = 0;
  uint32_t shown_at = start - kShownFrameMs;  // the first step is shown at once
  auto show_taken = [&] {
    if (taken_lo >= taken_hi) return;
    k.copy_band_rows(d.At32(t.dst.x + taken_lo, t.dst.y), d.stride, sp.At32(t.src.left + taken_lo, t.src.top),
                     sp.stride, taken.data() + taken_lo, taken_hi - taken_lo, across);
    std::fill(taken.begin() + taken_lo, taken.begin() + taken_hi, uint16_t{0});
    PresentStep(Strip(taken_lo, taken_hi, !rows));
    taken_lo = lines;
    taken_hi = 0;
    shown_at = ClockNow();
  };
  int64_t steps = 0;
  for (int32_t i = -16; i <= lines - 1; ++i) {
    const int32_t lo = reverse ? std::max(lines - i - 16, 0) : std::max(i, 0);
    const int32_t hi = reverse ? std::min(lines - i, lines) : std::min(i + 16, lines);
    for (int32_t line = lo; line < hi; ++line) {
      const size_t c = static_cast<size_t>(line % 16);
      int32_t pick = ctx_.random.Next() % (16 - count[c]);
      int32_t r = 0;
      for (; r < 16; ++r)
        if (!used[c][static_cast<size_t>(r)] && pick-- == 0) break;
      used[c][static_cast<size_t>(r)] = true;
      // The pixels of this line at offsets r, r + 16, ... across it.
      if (band_kernel) {
        taken[static_cast<size_t>(line)] = static_cast<uint16_t>(taken[static_cast<size_t>(line)] | (1u << r));
      } else if (r < across) {
        const int32_t n = (across - r + 15) / 16;
        const int32_t x = rows ? r : line, y = rows ? line : r;
        if (t.bytes_per_pixel == 4) {
          const ptrdiff_t dstep = rows ? 16 * 4 : d.stride * 16, sstep = rows ? 16 * 4 : sp.stride * 16;
          k.copy_grid(d.At32(t.dst.x + x, t.dst.y + y), dstep, sp.At32(t.src.left + x, t.src.top + y), sstep, 0, 1, n);
        } else {
          for (int32_t j = 0; j < n; ++j) CopyPixelToScreen(rows ? x + 16 * j : x, rows ? y : y + 16 * j);
        }
      }
      if (++count[c] == 16) {
        count[c] = 0;
        used[c] = {};
      }
    }
    if (band_kernel) {
      if (lo < hi) {
        taken_lo = std::min(taken_lo, lo);
        taken_hi = std::max(taken_hi, hi);
      }
      if (i == lines - 1 || plat::TimeDiff(ClockNow(), shown_at) >= static_cast<int32_t>(kShownFrameMs)) show_taken();
    } else if (lo < hi) {
      PresentStep(Strip(lo, hi, !rows));
    }
    WaitUntil(start + static_cast<uint32_t>(steps * duration / (lines + 32)));
    ++steps;
  }
  FinalCopy();
  Repaint(WindowRectOfTransition());
}

// ---------------------------------------------------------------------------
// Effects 9 to 12: mosaics of blocks of one colour.

namespace {

// 1 + the halvings that bring max(w, h) - 1 down to 1 or less.
int32_t MosaicPasses(int32_t w, int32_t h) {
  int32_t n = 1;
  for (int32_t v = std::max(w, h) - 1; v > 1; v /= 2) ++n;
  return n;
}

}  // namespace

// Blocks of size b from the rectangle's top left, each of one source pixel:
// the block centre's (clamped) or, for the magnifying form, the one at the
// block's column and row numbers.
void CLayerManager::FillMosaic(int32_t b, bool centre) {
  const TransitionWork& t = m_transition;
  const PixelKernels& k = EffectKernels();
  PixelPlane d = t.screen->ColorPlane();
  for (int32_t y = 0, j = 0; y < t.height; y += b, ++j)
    for (int32_t x = 0, i = 0; x < t.width; x += b, ++i) {
      const int32_t sx = centre ? std::min(x + b / 2, t.width - 1) : std::min(i, t.width - 1);
      const int32_t sy = centre ? std::min(y + b / 2, t.height - 1) : std::min(j, t.height - 1);
      k.fill(d.At32(t.dst.x + x, t.dst.y + y), d.stride, SourcePixel(sx, sy), std::min(b, t.width - x),
             std::min(b, t.height - y));
    }
}

void CLayerManager::MosaicResolve(int32_t duration, bool centre) {
  const TransitionWork& t = m_transition;
  const int32_t n = MosaicPasses(t.width, t.height);
  const int32_t step = duration / n;
  const uint32_t start = ClockNow();
  int32_t pass = 0;
  for (int64_t b = int64_t{1} << std::min(n, 30); b > 1;) {
    FillMosaic(static_cast<int32_t>(b), centre);
    b /= 2;
    PresentStep(plat::Rect{0, 0, t.width, t.height});
    ++pass;
    WaitUntil(start + static_cast<uint32_t>(int64_t{pass} * step));
  }
}

void CLayerManager::MosaicDissolve(int32_t duration, bool centre) {
  const TransitionWork& t = m_transition;
  const int32_t step = duration / MosaicPasses(t.width, t.height);
  const uint32_t start = ClockNow();
  int64_t b = 1;
  for (int32_t pass = 1;; ++pass) {
    WaitUntil(start + static_cast<uint32_t>(int64_t{pass} * step));
    b *= 2;
    FillMosaic(static_cast<int32_t>(std::min<int64_t>(b, INT32_MAX)), centre);
    PresentStep(plat::Rect{0, 0, t.width, t.height});
    if (b >= t.width && b >= t.height) break;
  }
  t.screen->FillRectRgb(plat::Rect{t.dst.x, t.dst.y, t.dst.x + t.width, t.dst.y + t.height}, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Effects 13 to 16: blinds of slats.

void CLayerManager::BlindsGrow(int32_t duration, int32_t period, int32_t growth, bool columns) {
  const TransitionWork& t = m_transition;
  const int32_t lines = columns ? t.width : t.height;
  const int32_t p = period;
  const int32_t g = p < growth ? 1 : growth;
  // A period or growth below 1 gives no strips; the final copy shows the picture.
  const int32_t steps = p >= 1 && g >= 1 ? CeilDiv(p, g) : 0;
  const int32_t step_time = steps > 0 ? duration / steps : 0;
  const uint32_t start = ClockNow();
  for (int32_t k = 0; k < steps; ++k) {
    const int32_t off = k * g;
    const int32_t size = (k + 1) * g > p ? p - off : g;
    Region strips;
    for (int64_t slat = 0; slat < lines; slat += p)
      strips.Add(Strip(Clamp32(slat + off), Clamp32(slat + off + size), columns));
    CopyToScreen(strips);
    PresentStep(strips);
    WaitUntil(start + static_cast<uint32_t>(int64_t{k + 1} * step_time));
  }
  FinalCopy();
}

void CLayerManager::BlindsSweep(int32_t duration, int32_t period, int32_t strip, bool columns) {
  const TransitionWork& t = m_transition;
  const int32_t lines = columns ? t.width : t.height;
  const int32_t p = period;
  const int32_t g = strip > p ? 1 : strip;
  // A period or strip below 1 would leave no slats or divide by zero: no
  // strips then, only the final copy.
  if (p >= 1 && g >= 1) {
    const int32_t v = CeilDiv(p, g);
    const int32_t slats = CeilDiv(lines, p);
    const int32_t passes = (v + 1) / 2;
    const int64_t total = int64_t{slats} * passes;
    const int64_t step_time = total > 0 ? duration / total : 0;
    const uint32_t start = ClockNow();
    int64_t done = 0;
    for (int32_t j = 0; j < passes; ++j)
      for (int32_t m = 0; m < slats; ++m) {
        const int64_t a = int64_t{m} * p + int64_t{j} * g;
        const int64_t b = int64_t{slats - 1 - m} * p + p - int64_t{j + 1} * g;
        Region strips;
        strips.Add(Strip(Clamp32(a), Clamp32(a + g), columns));
        strips.Add(Strip(Clamp32(b), Clamp32(b + g), columns));
        CopyToScreen(strips);
        PresentStep(strips);
        ++done;
        WaitUntil(start + static_cast<uint32_t>(done * step_time));
      }
  }
  FinalCopy();
}

// ---------------------------------------------------------------------------
// Effect 17: the cross-fade, half of the pixels a frame in a checkerboard.

void CLayerManager::CrossFadeRect(int32_t duration) {
  const plat::Rect window_rect = WindowRectOfTransition();
  // Without a duration there is nothing to fade over (the level would divide
  // by it): the final picture at once.
  if (duration >= 1 && !RunCrossFade(static_cast<uint32_t>(duration), window_rect, true, true,
                                     forms_.cross_fade_frame_spacing_ms))
    return;
  m_transitionRunning = 0;
  FinalCopy();
  if (forms_.cross_fade_no_repaint_closing && ctx_.host && ctx_.host->IsClosing()) return;
  Repaint(window_rect);
}

// The frames from the old picture (the destination rectangle of the
// transition's target) to the source rectangle, shown at `window_rect`; the
// target itself is left as it was, for the caller's final copy.
bool CLayerManager::RunCrossFade(uint32_t duration, const plat::Rect& window_rect, bool message_windows,
                                 bool skippable, uint32_t spacing) {
  const TransitionWork& t = m_transition;
  auto work = std::make_unique<CSurface>();
  if (!work->Create(t.width, t.height, 0)) {
    ShowEngineMessage(Sjis(kWorkFailed), plat::kBoxOk | plat::kBoxIconExclamation);
    return false;
  }
  // Both pictures as whole 32-bit pixels split by the checkerboard, so a
  // frame reads only its half of them, in vector steps.
  AlignedBuffer fresh = AllocatePixels(CheckerSplitBytes(t.width, t.height), false);
  AlignedBuffer old = AllocatePixels(CheckerSplitBytes(t.width, t.height), false);
  if (!fresh || !old) {
    ShowEngineMessage(Sjis(kBufferFailed), plat::kBoxOk | plat::kBoxIconExclamation);
    return false;
  }
  const plat::Rect whole{0, 0, t.width, t.height};
  // On the screen both pictures get the message windows, so the windows fade along.
  auto store = [&](uint8_t* out) {
    if (message_windows && m_messageWindows) m_messageWindows->DrawAll(*work, plat::Point{0, 0}, window_rect);
    const PixelPlane p = work->ColorPlane();
    SplitCheckerboard(PixelPlane{p.bits, t.width, t.height, p.stride}, out);
  };
  work->Blit(plat::Point{0, 0}, *t.source, t.src);
  store(fresh.get());
  work->Blit(plat::Point{0, 0}, *t.screen, plat::Rect{t.dst.x, t.dst.y, t.dst.x + t.width, t.dst.y + t.height});
  store(old.get());
  CSurface* frame = work.get();
  m_transitionPicture = std::move(work);
  m_transitionRect = window_rect;

  const uint32_t start = ClockNow();
  uint32_t previous = 0;
  uint32_t shown_at = start;  // the first frame is spaced from the start
  int parity = 0;
  const PixelKernels& k = EffectKernels();
  PixelPlane fp = frame->ColorPlane();
  for (;;) {
    const uint32_t now = PollClock();
    const uint64_t elapsed = static_cast<uint32_t>(now - start);
    if (static_cast<uint32_t>(now - shown_at) < spacing) continue;
    uint32_t a = 255;
    if (elapsed <= duration && duration > 0) {
      a = static_cast<uint32_t>(std::min<uint64_t>(elapsed * 255 / duration, 255));
      if (a == previous) continue;
    }
    previous = a;
    shown_at = now;
    CrossFadeCheckerFrame(PixelPlane{fp.bits, t.width, t.height, fp.stride}, fresh.get(), old.get(), parity, a, k);
    parity ^= 1;
    PresentSurface(*frame, whole, plat::Point{window_rect.left, window_rect.top});
    const bool skip = skippable && SkipRequested();
    if (skip || a == 255) break;
  }
  m_transitionPicture.reset();
  return true;
}

// The panels' timed drawing: the cross-fade onto the screen manager's copy
// of the screen, which is what the window shows while a screen is open. That
// copy is in window coordinates, so the frames go to the destination
// rectangle as it stands, and no message windows are drawn on either picture.
void CLayerManager::CrossFadeToBackBuffer(const CSurface& source, const plat::Rect& area, plat::Point dest,
                                          uint32_t ms, int32_t no_skip) {
  IPanelScreens* screens = ctx_.windows.screens;
  CSurface* back = screens ? screens->BackBuffer() : nullptr;
  if (!back) return;
  TransitionWork& t = m_transition;
  t.layer = -1;
  t.source = &source;
  t.screen = back;
  t.bytes_per_pixel = source.m_bitsPerPixel == 8 ? 1 : 4;
  t.dst = dest;
  t.src = area;
  m_transitionRunning = 1;
  back->ClipBlit(t.dst, source, t.src);
  t.width = t.src.Width();
  t.height = t.src.Height();
  if (!t.src.Empty()) {
    const plat::Rect window_rect{t.dst.x, t.dst.y, t.dst.x + t.width, t.dst.y + t.height};
    // With the screen hidden nothing fades, but the screen's picture still
    // has to reach the copy the player sees.
    if (!m_visible || RunCrossFade(ms, window_rect, false, no_skip == 0, 0)) {
      FinalCopy();
      Repaint(window_rect);
    }
  }
  m_transitionRunning = 0;
  t.source = nullptr;
  t.screen = nullptr;
}

// ---------------------------------------------------------------------------
// Effects 26 and 27: bands of p9 lines, each growing over the duration,
// started p12 ms apart; without a delay they grow by frames.

void CLayerManager::StaggeredBands(int32_t duration, int32_t thickness, int32_t growth, int32_t mode, int32_t delay,
                                   bool columns) {
  const TransitionWork& t = m_transition;
  const int64_t lines = columns ? t.width : t.height;
  const int64_t s = thickness;
  const int64_t bands = s > 0 ? CeilDiv(static_cast<int32_t>(lines), thickness) : -1;
  const int64_t tt = duration, dd = delay, g = growth;
  const uint32_t start = ClockNow();
  int64_t first = 0, frames = 0, extent = g;
  for (;;) {
    const int64_t elapsed = static_cast<uint32_t>(PollClock() - start);
    bool done = true;
    Region strips;
    for (int64_t k = first; k <= bands; ++k) {
      const int64_t tk = k * dd;
      if (elapsed < tk) {
        done = false;
        continue;
      }
      if (elapsed < tk + tt) {
        if (dd != 0) extent = (((elapsed - tk) * 100) / tt * s) / 100;
        done = false;
      } else if (dd != 0) {
        extent = s;
        if (k == first) ++first;
      } else if (g == 0 || frames > s / g) {
        continue;
      } else {
        extent = frames * g;
        done = false;
      }
      const int64_t e = extent < 0 ? -extent : extent, pos = k * s;
      int64_t from = 0, to = 0;
      switch (mode) {
        case 0: from = pos, to = pos + e; break;
        case 1: from = pos - e, to = pos; break;
        case 2:
          if (columns)
            from = lines - pos - e, to = lines - pos;
          else
            from = lines - pos, to = lines - pos + e;
          break;
        case 3:
          if (columns)
            from = lines - pos, to = lines - pos + e;
          else
            from = lines - pos - e, to = lines - pos;
          break;
        default: continue;  // a negative mode adds no strips
      }
      strips.Add(Strip(Clamp32(from), Clamp32(to), columns));
    }
    CopyToScreen(strips);
    PresentStep(strips);
    ++frames;
    if (done) break;
  }
  FinalCopy();
}

}  // namespace engine
