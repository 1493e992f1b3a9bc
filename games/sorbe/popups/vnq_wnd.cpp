/*
 * Takes a skinned popup through its life: showing makes the missing surfaces and then the overlay
 * window, SetHidden takes it off the screen while m_shown stays set, and hiding destroys it.
 * Repaint requests pass only while m_shown, m_enabled and m_visible are all set. Text goes into
 * the back buffer first and its rectangle is redrawn afterwards, so drawing does nothing until
 * that buffer exists. Mouse and key input is partly handled here and partly passed to the host's
 * parent, with points shifted to its coordinates.
 */
#include "games/sorbe/popups/vnq_wnd.h"

#include <algorithm>
#include <string_view>

#include "engine/engine_context.h"
#include "engine/keyboard_state.h"
#include "graphics/pixel_kernels.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "popups/popup_overlays.h"
#include "windows/panel_text.h"

namespace sorbe {

namespace {

engine::CKeyboardState* Keyboard() {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  return ctx ? ctx->keyboard : nullptr;
}

uint32_t Ref(const uint8_t (&c)[3]) { return engine::MakeColorRef(c[0], c[1], c[2]); }

// The bytes of the CP932 character at `p`: a lead byte with a second byte
// makes two, anything else one (never past the terminator).
size_t CharBytes(const char* p) {
  const auto b = static_cast<uint8_t>(p[0]);
  // The bytes 0x82 0xA0 count as one two-byte character, while 0xB1 lies between the two lead
  // ranges and stands alone. A lead byte right before the terminator counts as one, so a caller
  // stepping by this size still lands on the terminator.
  const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return lead && p[1] != '\0' ? 2 : 1;
}

}  // namespace

CVNQWnd::CVNQWnd(engine::CPopupOverlayHost* host) : engine::CVNQWnd(host) {}

bool CVNQWnd::Show(bool restore_background) {
  if (m_kind != engine::kSkinPlain && m_kind != engine::kSkinFrame) return false;
  if (m_shown) return true;
  if (!m_backBuffer) {
    auto back = std::make_unique<engine::CSurface>();
    if (!back->Create(m_width, m_height, 0)) return false;
    m_backBuffer = std::move(back);
  }
  if (restore_background) RestoreBackBuffer();
  // A failure here or below leaves m_shown at 0 but keeps the surfaces already made, so a later
  // call reuses them.
  if (!m_capture) {
    auto capture = std::make_unique<engine::CSurface>();
    if (!capture->Create(m_width, m_height, 0)) return false;
    m_capture = std::move(capture);
  }
  // A draggable window keeps its current position, so a place the player chose is not overwritten.
  if (!m_draggable) MoveTo(m_requestedX, m_requestedY);
  if (!CreatePopupWindow()) return false;
  m_shown = 1;
  m_hidden = 0;
  m_dragging = 0;
  return true;
}

void CVNQWnd::DestroyWindow() {
  m_shown = 0;
  m_hidden = 0;
  engine::CVNQWnd::DestroyWindow();
}

bool CVNQWnd::Hide() {
  if (!m_shown) return false;
  if (m_dragging) EndDrag(false);
  // The host composes the area again: what lay beneath and the popups above.
  DestroyWindow();
  // Whatever was drawn over the skin is dropped here, so a later Show(false) does not bring old
  // text back.
  RestoreBackBuffer();
  m_dragging = 0;
  return true;
}

bool CVNQWnd::SetHidden(bool hide) {
  if (!m_shown) return false;
  if (!IsHideable()) {
    RedrawAll();
    return false;
  }
  if (hide) {
    m_hidden = 1;
    // Only a visible window is taken off the host, so hiding twice is harmless and still returns
    // true.
    if (m_visible && host()) host()->Hide(*this);
    m_visible = 0;
  } else {
    m_hidden = 0;
    if (!m_visible) {
      m_visible = 1;
      OnPaint();
    }
  }
  return true;
}

void CVNQWnd::Reposition() {
  if (m_shown) SetPosition(m_requestedX, m_requestedY);
}

void CVNQWnd::RepaintRect(int32_t mode, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!m_shown || !m_enabled || !m_visible) return;
  m_paintMode = mode;
  RedrawArea(left, top, right, bottom);
}

bool CVNQWnd::CreateFont() {
  if (!engine::EngineContext::Current() || !engine::CurrentFontSlot()) return false;
  std::unique_ptr<plat::Font> f = engine::CreatePanelFont(m_fontHeight, m_bold != 0, m_italic != 0);
  if (!f) return false;
  // The old font is replaced only once the new one exists; a failed creation leaves the window
  // with the font it had.
  ReplaceFont(std::move(f));
  m_charWidth = MeasureCharWidth();
  return true;
}

void CVNQWnd::SetFontSize(int32_t size) {
  if (size < 1 || size == m_fontHeight) return;
  m_fontHeight = size;
  CreateFont();
}

void CVNQWnd::SetFontFlag(int32_t which, int32_t value, bool recreate) {
  uint8_t* flag = which == 0 ? &m_bold : which == 1 ? &m_italic : which == 2 ? &m_spacing : nullptr;
  if (!flag) return;
  if (*flag != static_cast<uint8_t>(value)) *flag = static_cast<uint8_t>(value);
  // Passing false lets a caller set several flags and make the font once. Flag 2 is no input to
  // the font: DrawText reads it on its next call.
  if (recreate) CreateFont();
}

void CVNQWnd::SetColor(int32_t kind, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* c = kind == 0 ? m_textColour : kind == 1 ? m_shadowColour : kind == 2 ? m_thirdColour : nullptr;
  if (!c) return;
  c[0] = r;
  c[1] = g;
  c[2] = b;
}

int32_t CVNQWnd::DrawText(int32_t x, int32_t y, const char* text) {
  if (!m_backBuffer || !text) return 0;
  // The window's third style byte is what the string drawer takes last:
  // its shadow switch. A window draws its shadow only with that byte set.
  const int32_t advance = m_backBuffer->DrawString(x, y, Ref(m_textColour), Ref(m_shadowColour), font(),
                                                   m_fontHeight, text, m_spacing != 0);
  // The rectangle is one pixel wider on each side and clipped to the window: x 0, y 10, advance 50
  // and font height 16 in a 200 x 100 window give 0, 9, 51, 27.
  RedrawArea(std::max(0, x - 1), std::max(0, y - 1), std::min(m_width, x + advance + 1),
             std::min(m_height, y + m_fontHeight + 1));
  return advance;
}

int32_t CVNQWnd::MeasureText(const char* text) {
  if (!text) return 0;
  int32_t total = 0;
  for (const char* p = text; *p;) {
    const size_t n = CharBytes(p);
    // Without a font each character still counts 1; with one, characters 8 and 16 pixels wide add
    // up to 9 + 17 = 26.
    if (font()) total += font()->TextExtent(std::string_view(p, n));
    total += 1;
    p += n;
  }
  return total;
}

void CVNQWnd::OnRButtonDown(uint32_t flags, plat::Point point) {
  // With the window at 100, 50, a press at 5, 7 arrives as 105, 57.
  if (host()) host()->parent().OnRButtonDown(flags, ToMain(point));
}

void CVNQWnd::OnRButtonUp(uint32_t flags, plat::Point point) {
  if (host()) host()->parent().OnRButtonUp(flags, ToMain(point));
}

void CVNQWnd::OnLButtonDown(uint32_t flags, plat::Point point) {
  // An earlier capture is dropped before the base handler runs, because that handler may start a
  // frame drag and a later release could undo a capture taken for it.
  if (host() && host()->Capture() == this) host()->ReleaseCapture(this);
  engine::CVNQWnd::OnLButtonDown(flags, point);
  if (engine::CKeyboardState* k = Keyboard()) k->KeyDown(plat::kVkLButton);
}

void CVNQWnd::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (key == plat::kVkReturn)
    if (engine::CKeyboardState* k = Keyboard()) k->KeyDown(plat::kVkReturn);
  if (key == plat::kVkF1) {
    engine::EngineContext* ctx = engine::EngineContext::Current();
    if (ctx && !ctx->app.m_helpFileName.empty() && host()) host()->parent().ShowHelp();
    // F1 stops here even when no help file is set, so it is not forwarded.
    return;
  }
  // These keys end the drag and then still go on to the forwarding below.
  if (key == plat::kVkControl || key == plat::kVkMenu || key == plat::kVkEscape) EndDrag(true);
  // The backlog opens on the key's release in SORBE, never here.
  if (host() && m_forwardKeys) {
    host()->parent().OnKeyDown(key, repeat, flags);
    host()->SetFocus(nullptr);
  }
}

void CVNQWnd::OnKeyUp(uint32_t key, uint32_t, uint32_t) {
  if (key == plat::kVkReturn)
    if (engine::CKeyboardState* k = Keyboard()) k->KeyUp(plat::kVkReturn);
}

}  // namespace sorbe
