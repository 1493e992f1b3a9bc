// The message window's text interpreter fed with any coded text stream (the
// scenario's text instructions): the first bytes choose the language, the
// font size and the text area; the rest is the stream, typed at once with a
// click at every click wait until it ends or the updates run out. The
// window has no surfaces, so only the reading and the pen's moves run.
// A first byte of 5 to 9 feeds TRENK2's window instead, on a real frame
// and text surface, with its string slots and inserted strings, at a font
// size and style of its own; 10 to 14 feeds PELIM's window on TRENK2's
// chain the same way, its backslash without the escape.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/engine_context.h"
#include "graphics/layer_manager.h"
#include "games/pelim/windows/message_window.h"
#include "games/trenk2/windows/message_window.h"
#include "windows/message_window.h"
#include "window_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 259) return 0;  // a stream of at most 256 bytes
  engine::EngineContext ctx(fuzzing::WindowPlatform(), engine::ProgramProfile::Kolven());
  engine::CLayerManager layers(ctx);
  ctx.language = data[0] % 5;  // 4: a language without widths
  if (data[0] / 5 == 1 || data[0] / 5 == 2) {
    ctx.profile.backslash_escapes = data[0] / 5 == 1;
    std::unique_ptr<trenk2::CMessageWindow> owned;
    if (data[0] / 5 == 1) owned = std::make_unique<trenk2::CMessageWindow>();
    else owned = std::make_unique<pelim::CMessageWindow>();
    trenk2::CMessageWindow& t = *owned;
    auto frame = std::make_unique<engine::CSurface>();
    if (!frame->Create(40 + data[1] % 600, 40 + data[2] % 100, 0) || !t.SetFrame(std::move(frame))) return 0;
    t.SetTextSpeed(data[1] & 1);
    // Ops 39 and 40: the line layout and the shadow follow the font.
    t.SetFontSize(8 + data[2] % 40);
    t.SetFontStyle(data[1] >> 1);
    t.SetStringSlot(1, "\x82\x60\x82", 3);
    t.SetStringSlot(2, "ABC", 3);
    t.Open();
    auto stream = std::make_unique<uint8_t[]>(size - 3);
    for (size_t i = 3; i < size; ++i) stream[i - 3] = data[i];
    t.BeginRun(stream.get(), static_cast<int32_t>(size - 3));
    stream.reset();
    for (int i = 0; i < 64 && t.m_mode != trenk2::CMessageWindow::kNone; ++i) {
      t.Update();
      if (t.IsInClickWait()) {
        t.OnLButtonDown(10, 400);
        t.OnLButtonUp(10, 400);
      }
    }
    return 0;
  }
  engine::CMessageWindow win;
  win.m_width = 640;
  win.m_height = 140;
  // No surfaces: the stream's reading is what is under test, and the window
  // draws nothing without them.
  win.m_configured = 1;
  win.SetDefaultTextArea();
  win.SetFontSize(4 + data[1] % 40);
  win.SetTextSpeed(0);
  win.SetStringSlot(1, "\x82\x60\x82");
  win.OpenForText();
  if (data[2] & 1) win.SetTextArea(0, 0, data[2], 140);
  // An exact-size copy, so a read past the stream is seen.
  auto stream = std::make_unique<uint8_t[]>(size - 3);
  for (size_t i = 3; i < size; ++i) stream[i - 3] = data[i];
  win.ShowText(stream.get(), static_cast<int32_t>(size - 3));
  stream.reset();
  fuzzing::TypeWithClicks(ctx, win, 32, [&] { return win.m_waitState != engine::CMessageWindow::kIdle; });
  return 0;
}
