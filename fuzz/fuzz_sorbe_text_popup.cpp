// Any bytes as a coded text block on SORBE's text popup: the first bytes
// choose the language, Shift and the skip, the window's size, the item
// table's width, an item line's bytes and the wait icon's sheet; the rest
// is the block, typed step by step with a click at every click wait until
// it ends or the steps run out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine_context.h"
#include "games/sorbe/graphics/sprite_animations.h"
#include "games/sorbe/popups/popup_set.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "graphics/surface.h"
#include "window_fuzz_common.h"

namespace {

struct Host final : sorbe::ITextPopupHost {
  bool IsSkipping() override { return skipping; }
  bool CanSkipMessage() override { return false; }
  bool ShiftHeld() override { return shift; }
  bool CtrlHeld() override { return false; }
  int32_t GetVariable(int32_t i) override { return i * 7919 - 40000 + (i == 3 ? INT32_MIN + 40000 : 0); }
  void EndWait() override { ++ended; }
  sorbe::ISpriteAnimations* Sprites() override { return nullptr; }
  bool IsWaitSoundPlaying() override { return false; }
  bool IsVoicePlaying() override { return false; }
  void CancelSkipAndAutoMode() override {}
  bool LogEnabled() override { return false; }
  bool skipping = false, shift = false;
  int ended = 0;
};

std::unique_ptr<engine::CSurface> Flat(int32_t w, int32_t h) {
  auto s = std::make_unique<engine::CSurface>();
  if (!s->Create(w, h, 0)) return nullptr;
  s->Fill(40, 60, 80);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 5;
  if (size < kHeader || size > 1024) return 0;
  engine::EngineContext ctx(fuzzing::WindowPlatform(), engine::ProgramProfile::Sorbe());
  ctx.language = data[0] % 4;
  ctx.app.m_fixedPitchMetrics = (data[0] >> 2) & 1;
  Host host;
  host.shift = (data[0] >> 7) & 1;
  host.skipping = (data[0] >> 6) & 1;
  sorbe::CPopupSet set(fuzzing::WindowPlatform());
  std::unique_ptr<sorbe::CTextPopupWnd> popup = set.MakeTextPopup(0);
  popup->SetTextHost(&host);
  if (!popup->LoadSkinFrom(0, Flat(24 + data[1], 24 + data[2] % 200))) return 0;
  popup->SetDraggable(0);
  popup->m_fixedIndent = (data[0] >> 3) & 1 ? data[1] % 64 : -1;
  popup->SetTypingDelay((data[0] >> 4) & 1);
  // 0 to 510 bytes a line, as op 36 allows.
  popup->SetItemTextWidth(2 * data[3]);
  const size_t line_bytes = std::min<size_t>(data[4], size - kHeader);
  const std::string line(reinterpret_cast<const char*>(data + kHeader), line_bytes);
  for (int32_t i = 0; i < 4; ++i) popup->SetItemText(i * 85, line.c_str(), static_cast<uint8_t>(line_bytes));
  popup->SetWaitIconSheet(Flat((data[0] >> 5) & 1 ? 64 : 8, 16));
  popup->SetWaitIcon(data[1], data[2], data[3] % 4);
  if (!popup->EnterTextMode()) return 0;
  // An exact-size copy, so a read past the block is seen.
  const size_t length = size - kHeader - line_bytes;
  auto block = std::make_unique<uint8_t[]>(length);
  std::copy(data + kHeader + line_bytes, data + size, block.get());
  popup->StartText(block.get(), static_cast<int32_t>(length));
  for (int step = 0; step < 400 && popup->m_state != sorbe::CTextPopupWnd::kIdle; ++step) {
    popup->Tick();
    if (popup->m_state == sorbe::CTextPopupWnd::kClickWait) popup->EndClickWait();
  }
  return 0;
}
