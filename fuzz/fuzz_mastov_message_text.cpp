// The second branch's message window fed with any coded text stream (the
// scenario's text instructions): the first bytes choose the language, the
// skip, the text area and a speaker word; the rest is the stream, typed over
// a small frame with a click at every click wait until it ends or the
// updates run out. With bit 4 of the first byte the rest is a line set
// (op 214): a count of lines, each a length byte and its bytes, then the
// header, typed with a click at every line-set wait. With bit 5 it lays out
// choice items (ops 21 and 28), five bytes each, and drives the mouse, the
// arrows and Enter over them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "branch2/windows/message_window.h"
#include "engine/engine_context.h"
#include "platform/keys.h"
#include "window_fuzz_common.h"

namespace {

// Answers of a script without skip unless asked, a main window without input.
class FuzzLinks final : public branch2::IMessageWindowLinks {
 public:
  bool IsSkipping(bool) override { return skip; }
  bool CanSkipMessage() override { return false; }
  uint8_t GetReadSkipFlags() override { return bits; }
  void SetReadSkipFlags(uint8_t b) override { bits = b; }
  int32_t EvalValue(uint32_t operand) override { return static_cast<int32_t>(operand); }
  bool IsMessageRead(int32_t n) override { return (n & 1) != 0; }
  void MarkMessageRead(int32_t) override {}
  // Values across the whole range, the most negative among them.
  int32_t GetVariable(int32_t i) override { return static_cast<int32_t>(static_cast<uint32_t>(i) * 2654435761u); }
  void EndTextWait() override {}
  void SetSaveText(const char*) override {}
  void SetSaveTitle(const char*) override {}
  void SetSlideDone(bool) override {}
  void StopVoice() override {}
  bool LoadVoice(std::string_view) override { return true; }
  void PlayVoice() override {}
  uint8_t VoiceOption(int32_t k) override { return static_cast<uint8_t>(k); }
  bool VoicesOff() override { return false; }
  int32_t EffectSpeed() override { return 100; }
  bool IsSystemScreenOpen() override { return false; }
  bool CtrlHeld() override { return false; }
  bool LeftButtonHeld() override { return false; }
  bool IsVoicePlaying() override { return false; }
  bool IsWaitSoundPlaying() override { return false; }
  void SetMouseCapture(bool) override {}
  bool IsKeyClick() override { return false; }
  void ClickEndedWait() override {}
  void SetOverrideCursor(int32_t) override {}
  void ClearOverrideCursor() override {}
  void ShowCursor(int32_t) override {}
  void RestoreCursor() override {}
  plat::Point ClientOrigin() override { return plat::Point{}; }
  plat::Point CursorPos() override { return plat::Point{}; }
  void SetVariable(int32_t, int32_t) override {}
  bool RightButtonHeld() override { return true; }

  bool skip = false;
  uint8_t bits = 0;
};

// A frame of 320 x 100 and the faces "FW000" and "FW001"; nothing else.
class FuzzSurfaces final : public branch2::IPanelSurfaces {
 public:
  branch2::CAlphaSurface* LayerSurface(int32_t) override { return nullptr; }
  branch2::CAlphaSurface* MessageWindowSurface() override { return nullptr; }
  branch2::CAlphaSurface* CapturedScreen() override { return nullptr; }
  branch2::CAlphaSurface* ThumbnailStrip() override { return nullptr; }
  std::unique_ptr<branch2::CAlphaSurface> CaptureScreen() override { return nullptr; }
  std::unique_ptr<branch2::CAlphaSurface> LoadImage(std::string_view name) override {
    const plat::Point size = name == "FRAME" ? plat::Point{320, 100}
                             : name == "FW000" || name == "FW001" ? plat::Point{24, 24}
                                                                  : plat::Point{};
    if (size.x == 0) return nullptr;
    auto s = std::make_unique<branch2::CAlphaSurface>();
    if (!s->Create(size.x, size.y, 0)) return nullptr;
    return s;
  }
  std::unique_ptr<branch2::CAlphaSurface> LoadPalette(std::string_view) override { return nullptr; }
};

// The line set: lines 1 to n (n below 8), each a length byte and its
// bytes as exact-size copies, then the header.
void LineSet(engine::EngineContext& ctx, branch2::CMessageWindow& win, const uint8_t* data, size_t size) {
  size_t at = 0;
  const int32_t lines = size > 0 ? data[at++] % 8 : 0;
  for (int32_t k = 1; k <= lines && at < size; ++k) {
    const size_t wanted = data[at++];
    const size_t n = std::min(wanted, size - at);
    auto line = std::make_unique<uint8_t[]>(n ? n : 1);
    for (size_t i = 0; i < n; ++i) line[i] = data[at + i];
    at += n;
    win.SetLineStream(k * 5 % 33, line.get(), static_cast<int32_t>(n));  // 32 names no line
  }
  auto header = std::make_unique<uint8_t[]>(size - at + 1);
  for (size_t i = at; i < size; ++i) header[i - at] = data[i];
  win.BeginLineSet(header.get(), static_cast<int32_t>(size - at));
  header.reset();
  for (int i = 0; i < 200 && win.GetMode() != branch2::CMessageWindow::kIdle; ++i) {
    ctx.app.m_idleClock += 16;
    win.Update();
    if (win.GetMode() == branch2::CMessageWindow::kLineWait) {
      win.OnLButtonDown(0, 10, 40);
      win.OnLButtonUp(0, 10, 40);
    }
  }
}

// Choice items and areas from five bytes each (index, x, y, width,
// height), then the input modes, pointer moves, clicks and keys.
void Choices(branch2::CMessageWindow& win, const uint8_t* data, size_t size) {
  size_t at = 0;
  for (; at + 5 <= size && at < 100; at += 5) {
    const uint8_t* b = data + at;
    if (b[0] & 0x80) {
      win.AddChoiceArea("AB", static_cast<int8_t>(b[1]), b[2], b[3], b[4], 0xFFFFFF, 0);
    } else {
      win.SetChoiceItem(b[0] % 40, " ", static_cast<int8_t>(b[1]) * 3, b[2], b[3], b[4]);
    }
  }
  win.SetChoiceColors(0xFFFFFF, 0, 0x102030, 0xFFFF00, 0, 0);
  if (at < size) win.ShuffleChoices();
  win.BeginChoice(at < size ? data[at] : 3, at + 1 < size ? data[at + 1] : 14);
  for (size_t i = at + 2; i < size; ++i) {
    const uint8_t c = data[i];
    switch (c % 8) {
      case 0: win.SetInputMode(1, c >> 3); break;
      case 1: win.OnMouseMove(0, c, c / 2); break;
      case 2: win.OnLButtonDown(0, c, c / 2); break;
      case 3: win.OnLButtonUp(0, c, c / 2); break;
      case 4: win.OnKeyDown(plat::kVkLeft + (c >> 3) % 4, 0, 0); break;
      case 5: win.OnKeyDown(plat::kVkReturn, 0, 0); break;
      case 6: win.OnKeyUp(plat::kVkReturn, 0, 0); break;
      default: win.EndChoice(); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 515) return 0;  // a stream of at most 512 bytes
  engine::EngineContext ctx(fuzzing::WindowPlatform(), engine::ProgramProfile::Mastov());
  ctx.language = data[0] % 4;
  ctx.app.m_fixedPitchMetrics = data[0] & 4 ? 1 : 0;
  ctx.app.m_textLogEnabled = data[0] & 8 ? 1 : 0;
  FuzzLinks links;
  links.skip = (data[1] & 1) != 0;
  links.bits = static_cast<uint8_t>(data[1] >> 1 & 3);
  FuzzSurfaces surfaces;
  branch2::CMessageWindow win(&surfaces);
  win.SetLinks(&links);
  if (!win.LoadFrameImages("FRAME", nullptr, nullptr, nullptr, nullptr)) return 0;
  win.SetCharacterDelay(data[1] >> 3);
  win.SetStringSlot(1, "\x82\x60\x82");
  win.SetStringSlot(2, "AB");
  win.AddSpeakerWord(data[2] % 3, "A");
  if (data[2] & 0x80) win.SetTextArea(8, 8, data[2] & 0x7F, 90);
  win.OpenWindow();
  if (data[0] & 0x10) {
    LineSet(ctx, win, data + 3, size - 3);
    return 0;
  }
  if (data[0] & 0x20) {
    Choices(win, data + 3, size - 3);
    return 0;
  }
  // An exact-size copy, so a read past the stream is seen.
  auto stream = std::make_unique<uint8_t[]>(size - 3);
  for (size_t i = 3; i < size; ++i) stream[i - 3] = data[i];
  win.ShowText(stream.get(), static_cast<int32_t>(size - 3));
  stream.reset();
  fuzzing::TypeWithClicks(ctx, win, 64, [&] { return win.GetMode() != branch2::CMessageWindow::kIdle; });
  return 0;
}
