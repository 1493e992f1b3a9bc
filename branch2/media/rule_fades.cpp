// The effects that mix whole pictures in work buffers and show each frame
// straight on the window: the rule transition (a layer replaces the screen
// in the order an 8-bit rule image gives), the colour fade of the screen
// that goes with a music fade, and the part fade of the screens. While one
// runs, the direct-draw flag is set and its work surface is the fade
// overlay, so a repaint in between shows the effect's current picture.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "branch2/media/layer_manager.h"
#include "engine/data_sets.h"
#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "graphics/rule_bands.h"
#include "graphics/rule_image.h"
#include "graphics/rule_weights.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace branch2 {

namespace {

constexpr int32_t kW = plat::kScreenWidth, kH = plat::kScreenHeight;
constexpr plat::Rect kScreen = plat::kScreenRect;
// However long a frame took, a rule transition moves on by at most this.
constexpr int64_t kMaxRuleStepMs = 200;

}  // namespace

// ---------------------------------------------------------------------------
// The rule transition.

void CLayerManager::RuleTransition(int32_t mode, int32_t layer, int32_t p3, int32_t p4, int32_t p5,
                                   std::string_view rule_name) {
  const CAlphaSurface* source = Layer(layer);
  CAlphaSurface* screen = GetScreenSurface();
  plat::Window* window = ctx_.platform ? &ctx_.platform->window() : nullptr;
  if (!source || !screen || !m_shown || !m_work.m_bits || !window) {
    MotionDone();
    return;
  }
  if (mode < 0 || mode > 2) return;
  engine::FrameLog::Scope timed(frame_log_.get(), "rule", mode);
  ShowRoutine("rule", mode);
  m_fadeSurface.reset();
  m_fadeRect = plat::Rect{};
  // Every failure from here on is silent and leaves the screen as it was.
  std::unique_ptr<CAlphaSurface> work = NewWorkSurface(kW, kH);
  std::unique_ptr<CAlphaSurface> fresh = NewWorkSurface(kW, kH), old = NewWorkSurface(kW, kH);
  if (!work || !fresh || !old) return;
  fresh->Blit(plat::Point{0, 0}, *source, kScreen);
  old->Blit(plat::Point{0, 0}, *screen, kScreen);
  // The message window stays on top throughout.
  if (holder_ && holder_->GetMessageWindowState() != 0) {
    holder_->DrawOnto(*fresh, plat::Point{0, 0}, kScreen);
    holder_->DrawOnto(*old, plat::Point{0, 0}, kScreen);
  }
  work->Blit(plat::Point{0, 0}, *old, kScreen);
  std::vector<uint8_t> file, mask;
  if (!plat::IsPlainFileName(rule_name) || !links_.data || !links_.data->LoadFile(rule_name, true, file) ||
      !engine::ReadRuleImage(file.data(), file.size(), mask))
    return;
  // The script's lengths are signed; a negative one counts as 0, and a total
  // of 0 or less has no frames (the layer goes straight onto the screen).
  const int64_t length1 = std::max(p3, 0), length2 = std::max(p5, 0);
  const int64_t total = mode == 2 ? length1 + 255 * length2 : length1;
  CAlphaSurface* frame = work.get();
  m_fadeSurface = std::move(work);
  m_fadeRect = kScreen;
  m_directDraw = 1;
  if (total > 0) {
    const engine::PixelKernels& k = m_mmx ? engine::Kernels() : engine::PlainKernels();
    engine::RuleBands bands;
    bands.Build(mask.data(), kW * kH);
    std::array<uint32_t, 256> weights;
    int64_t elapsed = 0;
    uint32_t previous = PollClock();
    do {
      const uint32_t now = PollClock();
      elapsed += std::min<int64_t>(static_cast<uint32_t>(now - previous), kMaxRuleStepMs);
      previous = now;
      m_ruleThreshold = engine::RuleWeights(mode, elapsed, length1, p4, length2,
                                            engine::RuleMode2Sense::kInvertedAtZero, weights);
      bands.Step(k, frame->ColorPlane().bits, fresh->ColorPlane().bits, old->ColorPlane().bits, weights.data());
      if (EffectSkipRequested()) break;
      PresentSurface(*window, *frame, kScreen, plat::Point{0, 0});
    } while (elapsed < total);
  }
  m_directDraw = 0;
  m_fadeSurface.reset();
  m_fadeRect = plat::Rect{};
  screen->Blit(plat::Point{0, 0}, *source, kScreen);
  if (!Quitting()) Repaint(kScreen);
}

// ---------------------------------------------------------------------------
// The colour fade beside the music fade: the screen's fade to the colour,
// run on the calling thread (the poll tick keeps the music's fade and the
// channel ends going between its frames).

void CLayerManager::FadeInOnThread(int32_t duration, uint8_t red, uint8_t green, uint8_t blue,
                                   const std::function<bool()>& stop) {
  m_directDraw = 1;
  FadeScreenToColor(duration, red, green, blue, stop);
  m_directDraw = 0;
}

// ---------------------------------------------------------------------------
// The part fade.

bool CLayerManager::FadePart(CAlphaSurface& shown, const CAlphaSurface& source, int32_t x, int32_t y, int32_t width,
                             int32_t height, int32_t destX, int32_t destY, int32_t duration, bool noSkip) {
  plat::Point dest{destX, destY};
  plat::Rect r = engine::NormalizedRect(
      plat::Rect{x, y, static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + width, INT32_MIN, INT32_MAX)),
                 static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + height, INT32_MIN, INT32_MAX))});
  shown.ClipBlit(dest, source, r);
  if (r.Empty()) return true;
  const int32_t w = r.Width(), h = r.Height();
  const plat::Rect at{dest.x, dest.y, dest.x + w, dest.y + h};
  plat::Window* window = ctx_.platform ? &ctx_.platform->window() : nullptr;
  if (duration > 0 && window) {
    std::unique_ptr<CAlphaSurface> work = NewWorkSurface(w, h);
    if (!work) {
      engine::ShowEngineMessage(engine::Sjis("ワークの作成に失敗しました。\nメモリ不足の可能性があります。"),
                                plat::kBoxOk | plat::kBoxIconExclamation);
      return false;
    }
    engine::AlignedBuffer fresh = engine::AllocatePixels(engine::CheckerSplitBytes(w, h), false);
    engine::AlignedBuffer old = engine::AllocatePixels(engine::CheckerSplitBytes(w, h), false);
    if (!fresh || !old) {
      engine::ShowEngineMessage(engine::Sjis("メモリ不足の為、フェードインの実行ができません。"),
                                plat::kBoxOk | plat::kBoxIconExclamation);
      return false;
    }
    const engine::PixelPlane wp = work->ColorPlane();
    work->Blit(plat::Point{0, 0}, source, r);
    engine::SplitCheckerboard(wp, fresh.get());
    work->Blit(plat::Point{0, 0}, shown, at);
    engine::SplitCheckerboard(wp, old.get());
    CAlphaSurface* frame = work.get();
    m_fadeSurface = std::move(work);
    m_fadeRect = at;
    m_directDraw = 1;
    const engine::PixelKernels& k = m_mmx ? engine::Kernels() : engine::PlainKernels();
    const uint32_t start = PollClock();
    uint32_t previous = 0;
    int32_t parity = 0;
    for (;;) {
      const uint64_t elapsed = static_cast<uint32_t>(PollClock() - start);
      const uint32_t level = static_cast<uint32_t>(std::min<uint64_t>(elapsed * 255 / uint32_t(duration), 255));
      if (level == previous && level != 255) continue;
      previous = level;
      engine::CrossFadeCheckerFrame(wp, fresh.get(), old.get(), parity, level, k);
      parity ^= 1;
      PresentSurface(*window, *frame, plat::Rect{0, 0, w, h}, dest);
      if (level == 255 || (!noSkip && EffectSkipRequested())) break;
    }
    m_directDraw = 0;
    m_fadeSurface.reset();
    m_fadeRect = plat::Rect{};
  }
  // The new picture without the message window over it.
  shown.Blit(dest, source, r);
  if (!Quitting()) Repaint(at);
  return true;
}

}  // namespace branch2
