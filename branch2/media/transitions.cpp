// The second branch's transitions: the dispatcher, the colour fade, the
// cross-fade and the drivers of the effect objects. Each runs to its end on
// the calling thread, polling the clock without sleeping (the virtual clock
// moves on at each poll, so headless runs take the same steps at no real
// cost); the poll tick runs at every poll, so a music fade goes on beside.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "branch2/media/effects.h"
#include "branch2/media/layer_manager.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace branch2 {

namespace {

constexpr const char* kWorkFailed = "ワークの作成に失敗しました。\nメモリ不足の可能性があります。";
constexpr const char* kBufferFailed = "メモリ不足の為、フェードインの実行ができません。";
constexpr int32_t kW = plat::kScreenWidth, kH = plat::kScreenHeight;
constexpr plat::Rect kScreen = plat::kScreenRect;
// The routines of codes 0..16, as the routine observer names them.
constexpr const char* kPatternNames[17] = {
    "dissolve8", "wipe",   "wipe",       "wipe",       "wipe",   "sweep",  "sweep",  "sweep", "sweep",
    "mosaic",    "mosaic-out", "mosaic", "mosaic-out", "blinds", "blinds", "bands",  "bands"};
// The cross-fade shows a frame at most this often.
constexpr uint32_t kCrossFadeFrameMs = 33;

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The far corner is summed in 64 bits and then saturated: x 2147483000 with width 1000 gives a
// right edge of 2147483647 instead of wrapping negative.
plat::Rect RectOf(int32_t x, int32_t y, int32_t w, int32_t h) {
  return engine::NormalizedRect(plat::Rect{x, y, Clamp32(int64_t{x} + w), Clamp32(int64_t{y} + h)});
}

void ShowFailure(const char* text_utf8, bool with_code) {
  std::string text = engine::Sjis(text_utf8);
  if (with_code) {
    char code[32];
    // Prints errno as it stands, so a failing allocation has to set it before coming here, as
    // NewWorkSurface does.
    std::snprintf(code, sizeof code, "(Code = %d)", errno);
    text += code;
  }
  engine::ShowEngineMessage(text, plat::kBoxOk | plat::kBoxIconExclamation);
}

}  // namespace

// ---------------------------------------------------------------------------
// Clock, presents and the drivers.

void CLayerManager::SetFrameLog(std::unique_ptr<engine::FrameLog> log) { frame_log_ = std::move(log); }

// The effect loops get their time here, which is what keeps the poll tick running between their
// frames. Without a platform the time stays 0.
uint32_t CLayerManager::PollClock() {
  const uint32_t now = ctx_.platform ? ctx_.platform->clock().Poll() : 0;
  if (poll_tick_) poll_tick_(now);
  if (frame_log_) frame_log_->Polled();
  return now;
}

// The effect speed is a percentage taken off the time: 1500 ms at speed 40 becomes 60 * 1500 / 100
// = 900 ms. While the script skips, the result is 0, which callers treat as no frames.
int32_t CLayerManager::ScaledDuration(int32_t ms) const {
  const int64_t speed = links_.save ? links_.save->EffectSpeed() : 0;
  const auto* script = dynamic_cast<const engine::IScriptContext*>(links_.script);
  if (script && (script->IsSkipping(true) || script->CanSkipMessage(true))) return 0;
  // A damaged header's speed above 100 or a negative time: no time at all.
  return Clamp32(std::max<int64_t>((100 - speed) * ms / 100, 0));
}

std::unique_ptr<CAlphaSurface> CLayerManager::NewWorkSurface(int32_t w, int32_t h) {
  auto s = std::make_unique<CAlphaSurface>();
  // The fault hook can force a failure before anything is created; both ways end in the same errno
  // and null, so callers need one check.
  if ((work_fault_ && work_fault_()) || !s->Create(w, h, 0)) {
    errno = ENOMEM;
    return nullptr;
  }
  return s;
}

void CLayerManager::Presented(const plat::Rect& window_rect) {
  if (frame_log_) frame_log_->Presented();
  if (present_observer_) present_observer_(ctx_.platform ? ctx_.platform->clock().Now() : 0, window_rect);
}

void CLayerManager::PresentSurface(plat::Window& target, const CAlphaSurface& surface, const plat::Rect& src,
                                   plat::Point at) {
  // Both the position and the rectangle are cut to m_work before the copy, so the presented area
  // is worked out from the cut values and not from the arguments. The frame passes through m_work
  // because that is the buffer the window reads from.
  plat::Rect r = src;
  m_work.ClipBlit(at, surface, r);
  if (r.Empty()) return;
  m_work.BlitColorOnly(at, surface, r);
  const plat::Rect out{at.x, at.y, at.x + r.Width(), at.y + r.Height()};
  target.Present(reinterpret_cast<const uint32_t*>(m_work.m_bits), kW, out);
  Presented(out);
}

void CLayerManager::PresentScreenRect(plat::Window& target, const plat::Rect& layer_rect) {
  const plat::Rect r = engine::NormalizedRect(layer_rect);
  // Layer coordinates become window coordinates by taking off the view's offset: with the view at
  // 100, a left edge of 140 lands at 40. The rectangle reported afterwards is limited to the
  // screen.
  const plat::Point at{Clamp32(int64_t{r.left} - m_viewX), Clamp32(int64_t{r.top} - m_viewY)};
  ComposeRect(target, r, at);
  Presented(RectOf(at.x, at.y, r.Width(), r.Height()).Intersect(kScreen));
}

void CLayerManager::DriveEffect(plat::Window& target, CEffect& effect, const EffectParams& params) {
  if (!effect.Init(params)) return;
  uint32_t t0 = PollClock();
  while (!effect.m_done) {
    const uint32_t t = PollClock();
    // t0 moves only when the effect accepts the step, so refused time adds up: with polls 5 ms
    // apart, an effect that refuses 5 and 10 is next offered 15. The loop ends only through
    // m_done, which the effect itself has to set.
    if (effect.Advance(t - t0)) {
      effect.Draw(target);
      t0 = t;
    }
  }
}

void CLayerManager::RunSlideEffect(plat::Window& target, int32_t duration, int32_t direction) {
  std::unique_ptr<CEffect> effect = MakeSlideEffect(direction);
  // A direction without an effect object draws nothing; RunTransition still repaints at its end.
  if (!effect) return;
  EffectParams p;
  p.layers = this;
  p.duration = duration;
  p.source = Layer(m_transition.layer);
  p.screen = GetScreenSurface();
  DriveEffect(target, *effect, p);
}

void CLayerManager::RunScrollEffect(plat::Window& target, int32_t duration, int32_t, int32_t stripSize, int32_t mode,
                                    int32_t stagger, int32_t) {
  CScrollEffect effect;
  EffectParams p;
  p.layers = this;
  p.duration = duration;
  p.source = Layer(m_transition.layer);
  p.screen = GetScreenSurface();
  // From the dispatcher, p10 arrives here as the strip size, p11 as the mode and p12 as the
  // stagger. RunTransition has already turned a p10 of 0 into 1.
  p.strip_size = stripSize;
  p.stagger = stagger;
  p.mode = mode;
  DriveEffect(target, effect, p);
}

// ---------------------------------------------------------------------------
// The dispatcher.

void CLayerManager::RunTransition(int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dx,
                                  int32_t dy, int32_t durationMs, int32_t p9, int32_t p10, int32_t p11, int32_t p12,
                                  int32_t code) {
  // Can be 0 for a positive request, while skipping or at full effect speed; code 17 then becomes
  // a plain copy.
  const int32_t duration = ScaledDuration(durationMs);
  if (p9 == 0) p9 = 1;
  if (p10 == 0) p10 = 1;
  const int32_t slot = Slot(layer);
  const CAlphaSurface* source = Layer(slot);
  CAlphaSurface* screen = GetScreenSurface();
  plat::Window* window = ctx_.platform ? &ctx_.platform->window() : nullptr;
  // With nothing to draw on or from, the motion is reported as done so that nobody waits for it;
  // the repaint at the end still happens.
  if (!source || !screen || !m_shown || !window) {
    MotionDone();
  } else {
    engine::FrameLog::Scope timed(frame_log_.get(), "effect", code);
    // The routines below read their rectangles and strides from this shared state, so it has to be
    // complete before the dispatch.
    TransitionState& t = m_transition;
    t.layer = slot;
    t.src = RectOf(x, y, width, height);
    t.dest = plat::Point{dx, dy};
    m_directDraw = 1;
    // src and dest keep the request as given, while ClipBlit cuts the clipped pair in place to
    // what both surfaces hold.
    t.clipped = t.src;
    t.clipped_dest = t.dest;
    screen->ClipBlit(t.clipped_dest, *source, t.clipped);
    t.bytes_per_pixel = source->m_bitsPerPixel == 8 ? 1 : 4;
    t.src_stride = source->ColorPlane().stride;
    t.dst_stride = screen->ColorPlane().stride;
    t.width = t.clipped.Width();
    t.height = t.clipped.Height();
    // An empty rectangle runs none of the rectangle's routines (nothing to
    // fade, nothing to divide by); the effect objects draw whole surfaces.
    const bool empty = t.clipped.Empty();
    // The range also guards the index into kPatternNames. Codes that match no branch, such as 18
    // to 21, draw nothing and only get the final repaint.
    if (code >= 0 && code <= 16) {
      if (!empty) {
        ShowRoutine(kPatternNames[code], duration);
        RunPatternEffect(*window, code, duration, p9, p10);
      }
    } else if (code == 17) {
      // CrossFade divides by the duration, so 0 must not reach it.
      if (!empty && duration > 0) {
        ShowRoutine("cross-fade", duration);
        CrossFade(*window, duration);
      } else if (!empty) {
        ShowRoutine("copy", duration);
        // The copy has no frames of its own, so direct drawing ends before it. It gets the uncut
        // request and the layer number as passed in.
        m_directDraw = 0;
        CopyLayerRect(layer, x, y, width, height, m_shownLayer, dx, dy);
      }
    } else if (code >= 22 && code <= 25) {
      ShowRoutine("slide", duration);
      // Codes 22 to 25 become directions 0 to 3, so 24 is direction 2.
      RunSlideEffect(*window, duration, code - 22);
    } else if (code == 26 || code == 27) {
      ShowRoutine("scroll", duration);
      RunScrollEffect(*window, duration, p9, p10, p11, p12, code == 26 ? 1 : 0);
    }
    m_directDraw = 0;
  }
  if (!Quitting()) Repaint(kScreen);
}

// ---------------------------------------------------------------------------
// The colour fade.

void CLayerManager::FadeIn(int32_t duration, int32_t layer, uint8_t red, uint8_t green, uint8_t blue) {
  // Without a stop test the fade cannot be broken off that way, so the repaint and MotionDone
  // follow even when its buffers could not be made.
  RunColorFade(duration, layer, red, green, blue, nullptr);
  Repaint(kScreen);
  MotionDone();
}

void CLayerManager::FadeScreenToColor(int32_t duration, uint8_t red, uint8_t green, uint8_t blue,
                                      const std::function<bool()>& stop) {
  // The test is asked once more after the fade, since it may have turned true during the last
  // frame; the repaint is then left out.
  if (RunColorFade(duration, -1, red, green, blue, &stop) && !(stop && stop())) Repaint(kScreen);
}

// A negative layer fades the visible screen to the colour; any other fades from the colour to that
// layer's picture. False means only that the stop test ended it: a failed allocation shows its
// message and returns true.
bool CLayerManager::RunColorFade(int32_t duration, int32_t layer, uint8_t red, uint8_t green, uint8_t blue,
                                 const std::function<bool()>* stop) {
  engine::FrameLog::Scope timed(frame_log_.get(), "fade", layer);
  auto stopped = [stop] { return stop && *stop && (*stop)(); };
  if (stopped()) return false;
  // A fade that cannot run draws nothing, but the script is not left waiting.
  std::unique_ptr<CAlphaSurface> work = NewWorkSurface(kW, kH);
  if (!work) {
    ShowFailure(kWorkFailed, true);
    return true;
  }
  const size_t picture_bytes = size_t{kW} * kH * 3;
  std::unique_ptr<uint8_t[]> picture(new (std::nothrow) uint8_t[picture_bytes]);
  if (!picture) {
    errno = ENOMEM;
    ShowFailure(kBufferFailed, true);
    return true;
  }
  CAlphaSurface* screen = GetScreenSurface();
  // The part of the screen surface the window shows, which need not start at 0, 0 when the view
  // has moved.
  const plat::Rect visible = RectOf(m_viewX, m_viewY, kW, kH);
  work->Fill(0, 0, 0, 0);
  if (layer >= 0) {
    // An absent layer leaves the picture black: the fade ends in black.
    if (const CAlphaSurface* from = Layer(layer)) work->Blit(plat::Point{0, 0}, *from, kScreen);
  } else if (screen) {
    work->Blit(plat::Point{0, 0}, *screen, visible);
  }
  const engine::PixelPlane wp = work->ColorPlane();
  // Packs the three colour bytes of each pixel into a separate copy, since work is about to become
  // the frame that is drawn over. Each frame is computed from this copy, so rounding does not
  // build up.
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) std::memcpy(&picture[(size_t(y) * kW + x) * 3], wp.At32(x, y), 3);
  // A frame redraws only one half of the checkerboard, so the other half must already show the
  // starting colour. When fading the screen, work already holds its starting picture.
  if (layer >= 0) work->Fill(red, green, blue, (red | green | blue) != 0 ? 255 : 0);
  plat::Window* window = ctx_.platform ? &ctx_.platform->window() : nullptr;
  // The raw pointer and wp stay valid after the move, because m_fadeSurface then owns the same
  // surface.
  CAlphaSurface* frame = work.get();
  m_fadeSurface = std::move(work);
  m_fadeRect = kScreen;
  // A negative time has no frames, as 0. With a stop test, a confirmed quit
  // ends the fade before its next frame, the screen surface left as it was.
  if (duration > 0 && window) {
    // Blue comes first, matching the byte order of the pixels packed above.
    const uint8_t colour[3] = {blue, green, red};
    uint8_t tables[3][256];
    const uint32_t start = PollClock();
    uint32_t previous = 0;
    int32_t parity = 0;
    for (;;) {
      // The unsigned 32-bit difference survives a wrap of the clock, and the 64-bit product cannot
      // overflow. 600 ms of 1000 gives 153; anything past the end is held at 255.
      const uint32_t raw = static_cast<uint32_t>(
          std::min<uint64_t>(uint64_t{static_cast<uint32_t>(PollClock() - start)} * 255 / uint32_t(duration), 255));
      // Asked after the poll, whose tick may have changed the answer, and before a frame is drawn.
      if (stopped()) {
        m_fadeSurface.reset();
        m_fadeRect = plat::Rect{};
        return false;
      }
      // Waits until the level changes. Level 0 is not drawn, as previous starts at 0; 255 always
      // passes, so the loop can reach its end.
      if (raw == previous && raw != 255) continue;
      previous = raw;
      // The level is the picture's share, so it falls from 255 to 0 when the screen fades out and
      // rises when a layer fades in.
      engine::ColorFadeTables(tables, colour, layer < 0 ? 255 - raw : raw);
      engine::TableCheckerFrame(wp, picture.get(), ptrdiff_t{kW} * 3, tables, parity);
      parity ^= 1;
      PresentSurface(*window, *frame, kScreen, plat::Point{0, 0});
      if (raw == 255 || EffectSkipRequested()) break;
    }
  }
  // Taken back and not freed, because the copy below still uses wp and frame. Clearing the overlay
  // also lets later repaints show the screen itself.
  work = std::move(m_fadeSurface);
  m_fadeRect = plat::Rect{};
  if (screen) {
    if (layer < 0) {
      // The whole visible screen, wherever the view stands.
      screen->FillRectRgb(visible, red, green, blue);
    } else {
      // The last frame covered only one half, and a skip may have stopped at a middle level, so
      // the whole picture is restored from the packed copy.
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) std::memcpy(wp.At32(x, y), &picture[(size_t(y) * kW + x) * 3], 3);
      screen->Blit(plat::Point{0, 0}, *frame, kScreen);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// The cross-fade (code 17).

void CLayerManager::CrossFade(plat::Window& target, int32_t duration) {
  // Works on the clipped rectangle RunTransition left here, so it has to run after that is filled
  // in.
  const TransitionState& t = m_transition;
  const CAlphaSurface* source = Layer(t.layer);
  CAlphaSurface* screen = GetScreenSurface();
  if (!source || !screen || t.width <= 0 || t.height <= 0) return;
  std::unique_ptr<CAlphaSurface> work = NewWorkSurface(t.width, t.height);
  if (!work) {
    ShowFailure(kWorkFailed, false);
    return;
  }
  // Both pictures as whole 32-bit pixels split by the checkerboard, so a
  // frame reads only its half of them, in vector steps.
  const size_t bytes = engine::CheckerSplitBytes(t.width, t.height);
  engine::AlignedBuffer fresh = engine::AllocatePixels(bytes, false);
  engine::AlignedBuffer old = engine::AllocatePixels(bytes, false);
  if (!fresh || !old) {
    ShowFailure(kBufferFailed, false);
    return;
  }
  const plat::Rect at_screen = RectOf(t.clipped_dest.x, t.clipped_dest.y, t.width, t.height);
  const engine::PixelPlane wp = work->ColorPlane();
  // Each picture with the message window over it, so the window stays.
  auto store = [&](uint8_t* out) {
    if (holder_) holder_->DrawOnto(*work, plat::Point{0, 0}, at_screen);
    engine::SplitCheckerboard(wp, out);
  };
  // One surface serves both pictures in turn, so each must be split out before the next is drawn.
  // The old picture comes last on purpose of the loop: work then holds what the window shows, and
  // the first half frame blends in with it.
  work->Blit(plat::Point{0, 0}, *source, t.clipped);
  store(fresh.get());
  work->Blit(plat::Point{0, 0}, *screen, at_screen);
  store(old.get());
  // at_screen is a place on the screen surface, this is the same place in the window; they differ
  // by the view's offset.
  const plat::Point window_at{Clamp32(int64_t{at_screen.left} - m_viewX), Clamp32(int64_t{at_screen.top} - m_viewY)};
  CAlphaSurface* frame = work.get();
  m_fadeSurface = std::move(work);
  m_fadeRect = RectOf(window_at.x, window_at.y, t.width, t.height);

  const engine::PixelKernels& k = m_mmx ? engine::Kernels() : engine::PlainKernels();
  const uint32_t start = PollClock();
  uint32_t frame_began = start, previous = 0;
  int32_t parity = 0;
  for (;;) {
    const uint32_t now = PollClock();
    const uint64_t elapsed = static_cast<uint32_t>(now - start);
    // The end is tested first, so the level never exceeds 255: 500 ms of 2000 gives 63.
    const uint32_t level =
        elapsed >= uint32_t(duration) ? 255 : static_cast<uint32_t>(elapsed * 255 / uint32_t(duration));
    // A frame needs both a new level and the interval to have passed. Level 255 needs no exception
    // here, as the loop ends once it has been drawn.
    if (level == previous || !plat::Elapsed(now, frame_began, kCrossFadeFrameMs - 1)) continue;
    frame_began = now;
    previous = level;
    engine::CrossFadeCheckerFrame(wp, fresh.get(), old.get(), parity, level, k);
    parity ^= 1;
    PresentSurface(target, *frame, plat::Rect{0, 0, t.width, t.height}, window_at);
    if (level == 255 || EffectSkipRequested()) break;
  }
  work = std::move(m_fadeSurface);
  m_fadeRect = plat::Rect{};
  // The flag and the overlay are both cleared before the repaint, so it shows the finished screen
  // and not the last blended frame.
  m_directDraw = 0;
  // Copied from the layer itself, because the stored pictures have the message window drawn into
  // them.
  screen->Blit(t.clipped_dest, *source, t.clipped);
  if (!Quitting()) Repaint(RectOf(window_at.x, window_at.y, t.width, t.height));
}

}  // namespace branch2
