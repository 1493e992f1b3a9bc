// The whole-screen blends of the layer manager: rule transitions (a layer
// replaces the screen in the order a rule image gives, in three modes) and
// the colour fades. Like the transition effects they run to their end on the
// calling thread, paced by polling the clock, show each frame at once and
// leave the final picture in the screen surface.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "graphics/layer_manager.h"
#include "graphics/rule_bands.h"
#include "graphics/rule_image.h"
#include "graphics/rule_weights.h"
#include "platform/message_box.h"

namespace engine {

namespace {

constexpr int32_t kW = plat::kScreenWidth;
constexpr int32_t kH = plat::kScreenHeight;
constexpr plat::Rect kFull{0, 0, kW, kH};

std::unique_ptr<CSurface> NewScreenSurface() {
  auto s = std::make_unique<CSurface>();
  if (!s->Create(kW, kH, 0)) return nullptr;
  return s;
}

}  // namespace

void CLayerManager::EndScriptWait() {
  if (links_.script) links_.script->EndWait();
}

// ---------------------------------------------------------------------------
// Rule transitions.

void CLayerManager::RuleTransition(int32_t mode, int32_t layer, int32_t p3, int32_t p4, int32_t p5,
                                   std::string_view rule_name) {
  const CSurface* source = Layer(layer);
  CSurface* screen = GetScreenSurface();
  if (!source || !screen || !m_visible) {
    EndScriptWait();
    return;
  }
  if (mode < 0 || mode > 2) return;
  if (p3 == 0 && forms_.rule_zero_shows_picture) {
    screen->Blit(plat::Point{0, 0}, *source, kFull);
    Repaint(kFull);
    return;
  }
  // Mode 1 without a duration does nothing at all.
  if (mode == 1 && p3 == 0) return;
  m_transitionRunning = 1;
  RunRuleTransition(*screen, mode, *source, p3, p4 != 0, p5, rule_name);
  m_transitionRunning = 0;
}

void CLayerManager::RunRuleTransition(CSurface& screen, int32_t mode, const CSurface& source, int32_t p3, bool order,
                                      int32_t p5, std::string_view rule_name) {
  // The transition's length by the program's rule: mode 0 and 1 fade over
  // `length`, mode 2 fades each value over it; all end at `end`.
  const bool by_size = forms_.rule_duration == TransitionForms::RuleDuration::kAbsolute;
  const int64_t size = p3 < 0 ? -int64_t{p3} : p3;
  // Without a length nothing happens at all: no frame, no final copy, no repaint.
  if (by_size && size == 0) return;
  int64_t length = size, end = size;
  if (!by_size && mode == 0) length = end = static_cast<uint32_t>(p3);
  if (mode == 2) {
    length = by_size ? size : p3;
    end = length + 255 * int64_t{p5};
  }
  FrameLog::Scope timed(frame_log_.get(), "rule", mode);
  // The frame surface, then the two pictures, each with the message windows.
  m_transitionPicture.reset();
  std::unique_ptr<CSurface> frame = NewScreenSurface();
  if (!frame) return;
  frame->Blit(plat::Point{0, 0}, screen, kFull);
  std::unique_ptr<CSurface> fresh = NewScreenSurface(), old = NewScreenSurface();
  if (!fresh || !old) return;
  fresh->Blit(plat::Point{0, 0}, source, kFull);
  old->Blit(plat::Point{0, 0}, screen, kFull);
  if (m_messageWindows) {
    m_messageWindows->DrawAll(*fresh, plat::Point{0, 0}, kFull);
    m_messageWindows->DrawAll(*old, plat::Point{0, 0}, kFull);
  }
  CSurface* work = frame.get();
  m_transitionPicture = std::move(frame);
  m_transitionRect = kFull;
  // The rule image: a missing one is reported by the data set (unless the
  // program looks it up quietly); a malformed one is refused. Either way the
  // screen stays as it was.
  std::vector<uint8_t> file, mask;
  if (!links_.data || !links_.data->LoadFile(rule_name, forms_.rule_lookup_quiet, file) ||
      !ReadRuleImage(file.data(), file.size(), mask)) {
    m_transitionPicture.reset();
    return;
  }
  std::array<uint32_t, 256> weights;
  const PixelKernels& k = EffectKernels();
  if (end != 0) {
    RuleBands bands;
    // Mode 1 moves a hard edge through the values: a few change each frame.
    bands.Build(mask.data(), kW * kH, mode == 1);
    int64_t t = 0;
    uint32_t previous = ClockNow();
    do {
      const uint32_t now = PollClock();
      t += std::min<uint32_t>(now - previous, 200);
      previous = now;
      RuleWeights(mode, t, length, order, p5, weights);
      bands.Step(k, work->ColorPlane().bits, fresh->ColorPlane().bits, old->ColorPlane().bits, weights.data());
      if (SkipRequested()) break;
      PresentSurface(*work, kFull, plat::Point{0, 0});
    } while (t < end);
  }
  m_transitionRunning = 0;
  screen.Blit(plat::Point{0, 0}, source, kFull);
  // The pending picture goes before the repaint, so a layer manager that
  // paints it in place of the screen shows the new picture, not the last
  // frame (a skipped transition's last frame is not the end picture).
  m_transitionPicture.reset();
  Repaint(kFull);
}

// The weights of each mask value at accumulated time t, by the shared rules
// in their plain sense: modes 0 and 1 over `length`, mode 2 fading each
// value over `length` and starting the values p5 apart.
void CLayerManager::RuleWeights(int32_t mode, int64_t t, int64_t length, bool order, int32_t p5,
                                std::array<uint32_t, 256>& weights) {
  m_ruleLevel = engine::RuleWeights(mode, t, length, order ? 1 : 0, p5, RuleMode2Sense::kPlain, weights);
}

// ---------------------------------------------------------------------------
// Colour fades: layer >= 0 fades that layer in from the colour, layer < 0
// fades the screen out to it. Half of the pixels are written each frame, in
// a checkerboard, from a copy of the picture through three tables.

void CLayerManager::FadeIn(int32_t duration, int32_t layer, uint8_t red, uint8_t green, uint8_t blue) {
  RunColorFade(duration, layer, red, green, blue);
  Repaint(kFull);
  EndScriptWait();
}

void CLayerManager::FadeInOnThread(int32_t duration, uint8_t red, uint8_t green, uint8_t blue,
                                   const std::function<bool()>& stop) {
  m_transitionRunning = 1;
  const bool done = RunColorFade(duration, -1, red, green, blue, &stop);
  m_transitionRunning = 0;
  if (done) Repaint(kFull);
}

bool CLayerManager::RunColorFade(int32_t duration, int32_t layer, uint8_t red, uint8_t green, uint8_t blue,
                                 const std::function<bool()>* stop) {
  FrameLog::Scope timed(frame_log_.get(), "fade", layer);
  auto stopped = [stop] { return stop && *stop && (*stop)(); };
  std::unique_ptr<CSurface> work = NewScreenSurface();
  if (!work) {
    ShowFadeFailure("ワークの作成に失敗しました。\nメモリ不足の可能性があります。");
    return true;
  }
  std::unique_ptr<uint8_t[]> picture(new (std::nothrow) uint8_t[static_cast<size_t>(kW) * kH * 3]);
  if (!picture) {
    ShowFadeFailure("メモリ不足の為、フェードインの実行ができません。");
    return true;
  }
  if (stopped()) return false;
  CSurface* screen = GetScreenSurface();
  const plat::Rect visible{m_visibleX, m_visibleY, m_visibleX + kW, m_visibleY + kH};
  work->Fill(0, 0, 0);
  if (layer < 0) {
    if (screen) work->Blit(plat::Point{0, 0}, *screen, visible);
  } else if (const CSurface* from = Layer(layer)) {
    // An absent layer leaves the picture black: the fade ends in black.
    work->Blit(plat::Point{0, 0}, *from, kFull);
  }
  PixelPlane wp = work->ColorPlane();
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) std::memcpy(&picture[(static_cast<size_t>(y) * kW + x) * 3], wp.At32(x, y), 3);
  if (layer >= 0) work->Fill(red, green, blue);
  CSurface* frame = work.get();
  m_transitionPicture = std::move(work);
  m_transitionRect = kFull;
  // A negative duration has no frames, as 0 (it would otherwise take some 49 days).
  if (duration > 0) {
    const uint8_t colour[3] = {blue, green, red};
    uint8_t tables[3][256];
    const uint32_t start = ClockNow();
    uint32_t previous = 0;
    int parity = 0;
    for (;;) {
      const uint32_t raw = static_cast<uint32_t>(
          std::min<uint64_t>(static_cast<uint64_t>(PollClock() - start) * 255 / static_cast<uint32_t>(duration), 255));
      if (raw == previous) continue;
      previous = raw;
      if (stopped()) {
        m_transitionPicture.reset();
        return false;
      }
      const uint32_t a = layer < 0 ? 255 - raw : raw;
      ColorFadeTables(tables, colour, a);
      TableCheckerFrame(PixelPlane{wp.bits, kW, kH, wp.stride}, picture.get(), ptrdiff_t{kW} * 3,
                        tables, parity);
      parity ^= 1;
      PresentSurface(*frame, kFull, plat::Point{0, 0});
      if (raw == 255 || SkipRequested()) break;
    }
  }
  work = std::move(m_transitionPicture);
  if (!screen) return true;
  if (layer >= 0) {
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) std::memcpy(wp.At32(x, y), &picture[(static_cast<size_t>(y) * kW + x) * 3], 3);
    screen->Blit(plat::Point{visible.left, visible.top}, *frame, kFull);
  } else {
    screen->FillRectRgb(visible, red, green, blue);
  }
  return true;
}

void CLayerManager::ShowFadeFailure(const char* text_utf8) {
  char code[32];
  std::snprintf(code, sizeof code, "(Code = %d)", errno);
  ShowEngineMessage(Sjis(text_utf8) + code, plat::kBoxOk | plat::kBoxIconExclamation);
}

}  // namespace engine
