// The message window's item texts and choices fed with any bytes (the
// scenario's op 214 streams and the choice records of ops 21 and 28): the
// first bytes choose the language, the font size and the text area, the
// next one the number of items; then come the item streams and the header,
// each a length byte and its bytes. Whatever is left lays out choice
// records and drives the arrow keys, Enter and clicks over them. The window
// has a small text surface, so drawing runs too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/engine_context.h"
#include "graphics/layer_manager.h"
#include "graphics/surface.h"
#include "platform/keys.h"
#include "windows/message_frame_layer.h"
#include "windows/message_window.h"
#include "window_fuzz_common.h"

namespace {

// The next `n` bytes as an exact-size copy, so a read past them is seen.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::unique_ptr<uint8_t[]> Take(size_t n, size_t& got) {
    got = std::min(n, size - at);
    auto out = std::make_unique<uint8_t[]>(got ? got : 1);
    for (size_t i = 0; i < got; ++i) out[i] = data[at + i];
    at += got;
    return out;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 1024) return 0;
  engine::EngineContext ctx(fuzzing::WindowPlatform(), engine::ProgramProfile::Kolven());
  engine::CLayerManager layers(ctx);
  Reader in{data, size};
  ctx.language = in.Byte() % 5;
  engine::CMessageWindow win;
  win.m_width = 160;
  win.m_height = 60;
  win.m_configured = 1;
  win.m_textSurface = engine::MakeTextSurface(160, 60);
  win.SetDefaultTextArea();
  win.SetFontSize(4 + in.Byte() % 28);
  win.CreateTextFont();
  win.SetTextSpeed(0);
  win.SetStringSlot(1, "\x82\x60\x82");
  win.OpenForText();
  const uint8_t area = in.Byte();
  if (area & 1) win.SetTextArea(static_cast<int8_t>(area) / 4, 0, area, 60);

  const int32_t items = in.Byte() % 6;
  for (int32_t n = 1; n <= items; ++n) {
    size_t got = 0;
    auto stream = in.Take(in.Byte(), got);
    win.SetItemText(stream.get(), static_cast<int32_t>(got), n);
  }
  size_t got = 0;
  auto header = in.Take(in.Byte(), got);
  win.StartItemText(header.get(), static_cast<int32_t>(got));
  for (int i = 0; i < 64 && win.m_waitState != engine::CMessageWindow::kIdle; ++i) {
    ctx.app.m_idleClock += 16;
    win.Update();
    if (win.m_waitState == engine::CMessageWindow::kItemWait) {
      win.OnLButtonDown(0, 10, 400);
      win.OnLButtonUp(0, 10, 400);
    }
  }

  // Choices: records from 5 bytes each (signed places and sizes), then keys.
  const int32_t records = in.Byte() % 40;
  for (int32_t i = 0; i < records; ++i) {
    const int32_t index = in.Byte() % 36;
    const int32_t x = static_cast<int8_t>(in.Byte()) * 4, y = static_cast<int8_t>(in.Byte());
    const int32_t w = in.Byte(), h = in.Byte() % 64;
    win.SetChoiceItem(index, "\x82\x60", x, y, w, h);
  }
  if (in.Byte() & 1) win.ShuffleChoiceItems();
  win.BeginChoice(in.Byte(), in.Byte());
  win.SetChoiceInput(7, 0);
  static constexpr uint8_t kKeys[] = {plat::kVkLeft, plat::kVkUp, plat::kVkRight, plat::kVkDown, plat::kVkReturn};
  while (in.at < in.size) {
    const uint8_t b = in.Byte();
    if (b & 0x80) {
      const int32_t x = (b & 0x3F) * 3, y = in.Byte() % 80;
      win.OnMouseMove(0, x, y);
      win.OnLButtonDown(1, x, y);
      win.OnLButtonUp(0, x, y);
    } else {
      win.OnKeyDown(kKeys[b % 5]);
      win.OnKeyUp(kKeys[b % 5]);
    }
  }
  win.SetChoiceInput(8, 3);
  win.EndChoice();
  return 0;
}
