/*
 * Keeps a message window's pictures, font, colours, strings and screen position, and turns window
 * rectangles into repaints of the main window. Setters that change the font end in CreateTextFont,
 * and DrawText uses that font on the text surface. The Invalidate calls add the window's position
 * and go through RepaintScreen, which clips to the screen. Several setters do nothing until
 * m_frameLoaded is set; this code only reads that flag, so the images have to be loaded first.
 */
#include "branch2/windows/message_frame_layer.h"

#include <cstring>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "windows/panel_text.h"

namespace branch2 {

CMessageFrameLayer::CMessageFrameLayer(IPanelSurfaces* surfaces) : CMessageButtonsLayer(surfaces) {
  // The member defaults are already in place here, so the first font has height 16, bold and not
  // italic.
  CreateTextFont();
}

CMessageFrameLayer::~CMessageFrameLayer() = default;

void CMessageFrameLayer::RepaintScreen(const plat::Rect& area) {
  // Clipping comes first: a window at y 400 and 120 high asks for 400 to 520 but repaints 400 to
  // 480, and one wholly off the screen asks the host for nothing.
  const plat::Rect r = area.Intersect(plat::kScreenRect);
  if (r.Empty()) return;
  if (engine::IHostWindow* host = engine::Ctx().host) host->RepaintRect(r);
}

// Take `old_rect` before changing the position, because WindowRect() gives the new place by the
// time the two are joined.
void CMessageFrameLayer::RepaintMoved(const plat::Rect& old_rect) { RepaintScreen(old_rect.Union(WindowRect())); }

void CMessageFrameLayer::DeleteFrameImages() {
  m_frameSurface.reset();
  m_textSurface.reset();
  m_secondImage.reset();
  m_thirdImage.reset();
}

void CMessageFrameLayer::ComposeFrame(std::string_view name, std::unique_ptr<CAlphaSurface> frame, int32_t width,
                                      int32_t height, std::unique_ptr<CAlphaSurface> second,
                                      std::string_view second_name, std::unique_ptr<CAlphaSurface> third) {
  m_frameName.assign(name);
  m_frameSurface = std::move(frame);
  m_width = width;
  m_height = height;
  m_secondImage = std::move(second);
  m_secondName.assign(second_name);
  m_thirdImage = std::move(third);
}

// A successful call frees the old font, so a pointer taken earlier from TextFont() is dead
// afterwards.
bool CMessageFrameLayer::CreateTextFont() {
  std::unique_ptr<plat::Font> f = engine::CreatePanelFont(m_fontHeight, m_bold != 0, m_italic != 0);
  if (!f) return false;
  m_font = std::move(f);
  return true;
}

int32_t CMessageFrameLayer::DrawText(int32_t x, int32_t y, const char* text) {
  if (!m_textSurface || !text) return 0;
  // The text surface is drawn through its alpha plane, so the glyphs go
  // into both the colour and the plane.
  return m_textSurface->DrawStringAntialiased(x, y, m_colors[0], m_colors[1], m_font.get(), m_fontHeight, text,
                                              m_textDrawing != 0);
}

void CMessageFrameLayer::InvalidateArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  InvalidateRect(x, y, x + width, y + height);
}

void CMessageFrameLayer::InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  RepaintScreen(plat::Rect{left + m_posX, top + m_posY, right + m_posX, bottom + m_posY});
}

void CMessageFrameLayer::InvalidateWindow() { InvalidateRect(0, 0, m_width, m_height); }

void CMessageFrameLayer::InvalidateRegion(const engine::Region& region) {
  if (region.Empty()) return;
  // front() needs at least one rectangle, hence the test for an empty region above.
  plat::Rect box = region.rects().front();
  for (const plat::Rect& r : region.rects()) box = box.Union(r);
  InvalidateRect(box.left, box.top, box.right, box.bottom);
}

void CMessageFrameLayer::MoveWindow(int32_t x, int32_t y) {
  if (!m_frameLoaded) return;
  const plat::Rect old = WindowRect();
  m_posX = m_homeX = x;
  m_posY = m_homeY = y;
  RepaintMoved(old);
  SetWindowOrigin(x, y);
}

int32_t CMessageFrameLayer::SetActive(int32_t active, int32_t invalidate) {
  if (!m_frameLoaded || !m_shown) return 0;
  const uint8_t want = active ? 1 : 0;
  if (want == m_active) return 0;
  m_active = want;
  if (invalidate) InvalidateWindow();
  return 1;
}

void CMessageFrameLayer::SetFrameColor(int32_t slot, uint32_t colour) {
  if (slot < 0 || slot >= kColorSlots) return;
  m_colors[static_cast<size_t>(slot)] = colour;
}

uint32_t CMessageFrameLayer::FrameColor(int32_t slot) const {
  return slot >= 0 && slot < kColorSlots ? m_colors[static_cast<size_t>(slot)] : 0;
}

// For example 5 (binary 101) turns bold and text drawing on and italic off.
void CMessageFrameLayer::SetFrameFlags(uint32_t value) {
  if (!m_frameLoaded) return;
  m_bold = value & 1;
  m_italic = (value >> 1) & 1;
  m_textDrawing = (value >> 2) & 1;
  CreateTextFont();
}

void CMessageFrameLayer::SetFrameFlag(int32_t which, int32_t value, bool recreate) {
  uint8_t* flag = which == 0 ? &m_bold : which == 1 ? &m_italic : which == 2 ? &m_textDrawing : nullptr;
  if (!flag) return;
  // Reduced to 0 or 1 before the comparison, so 2 over a set flag is no change and makes no new
  // font.
  const uint8_t v = value ? 1 : 0;
  if (v == *flag) return;
  *flag = v;
  if (recreate) CreateTextFont();
}

void CMessageFrameLayer::SetFontHeight(int32_t height) {
  if (!m_frameLoaded) return;
  m_fontHeight = height;
  CreateTextFont();
}

void CMessageFrameLayer::SetStringSlot(int32_t slot, const char* text) {
  if (!m_frameLoaded || slot < 0 || slot >= kStringSlots || !text) return;
  std::unique_ptr<std::string>& s = m_stringSlots[static_cast<size_t>(slot)];
  if (s && *s == text) return;
  // A changed text gets a new string, which ends pointers WindowString gave out for this slot.
  s = std::make_unique<std::string>(text);
}

const char* CMessageFrameLayer::WindowString(int32_t slot) const {
  if (slot < 0 || slot >= kStringSlots) return nullptr;
  const std::unique_ptr<std::string>& s = m_stringSlots[static_cast<size_t>(slot)];
  return s ? s->c_str() : nullptr;
}

void CMessageFrameLayer::Show() {
  if (!m_frameLoaded || m_shown) return;
  m_shown = 1;
  m_active = 1;
  // The buttons go into the frame before the repaint, so the window's first picture already has
  // them.
  PrepareButtons();
  InvalidateWindow();
}

}  // namespace branch2
