/*
 * Holds a message window's pictures, text surface, font and placement, and draws the window onto
 * the composed screen. LoadImages has to succeed first, because it sets m_configured, without
 * which the calls for moving, showing, strings and font size return early. Show and Hide take the
 * panel underneath through opening and closing, while SetHiddenFlag takes the window off the
 * screen and leaves it open. Changes reach the screen through RepaintScreen, and DrawWindow lays
 * frame and text over the area asked for.
 */
#include "windows/message_frame_layer.h"

#include <cstdio>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/host_window.h"
#include "windows/panel_text.h"

namespace engine {

namespace {

IImageArchive* Images() {
  IPanelHost* host = Ctx().windows.host;
  return host ? host->Images() : nullptr;
}

std::unique_ptr<CSurface> LoadNamedImage(const char* name, bool quiet) {
  IImageArchive* images = Images();
  return images && name ? images->LoadImage(name, quiet) : nullptr;
}

bool Given(const char* name) { return name && *name; }

}  // namespace

// Returns null if either the surface or its alpha plane cannot be made; LoadImages then fails.
std::unique_ptr<CSurface> MakeTextSurface(int32_t width, int32_t height) {
  auto s = std::make_unique<CSurface>();
  if (!s->Create(width, height, 1) || !s->AllocAlphaPlane(width, height, true)) return nullptr;
  s->Fill(0, 0, 0);
  return s;
}

// Matches the initial m_fontSize, m_bold and m_italic, so the font fits the fields before the
// script picks one.
CMessageFrameLayer::CMessageFrameLayer() { m_font = CreatePanelFont(16, true, false); }

CMessageFrameLayer::~CMessageFrameLayer() = default;

void CMessageFrameLayer::RepaintScreen(const plat::Rect& area) {
  if (IHostWindow* h = Ctx().host) h->RepaintRect(area.Intersect(plat::kScreenRect));
}

void CMessageFrameLayer::DeleteImages() {
  // Slots 1 and 2 show the buttons and indicator images; the panel is
  // closed with them, so nothing is drawn from or onto a freed image.
  UnbindSlot(1);
  UnbindSlot(2);
  // With m_open cleared, the next Open does not try to restore the indicator background first.
  m_open = 0;
  m_state = kClosed;
  m_frameImage.reset();
  m_textSurface.reset();
  m_buttonsSurface.reset();
  m_indicatorSurface.reset();
}

bool CMessageFrameLayer::LoadImages(const char* frame, const char* buttons, const char* hit_mask,
                                    const char* indicator) {
  // Taken before the flags, position and size are reset below, as the old rectangle still has to
  // be repainted.
  const bool was_shown = m_configured && m_windowOpen && m_windowShown;
  const plat::Rect old = ScreenRect();
  DeleteImages();
  std::unique_ptr<CSurface> f = LoadNamedImage(frame, false);
  if (!f) return false;
  // Images are loaded into locals, and the members are set only once all loads have succeeded.
  std::unique_ptr<CSurface> b, ind;
  if (Given(buttons) && !(b = LoadNamedImage(buttons, false))) return false;
  if (Given(indicator) && !(ind = LoadNamedImage(indicator, false))) return false;
  m_windowOpen = 0;
  m_windowShown = 0;
  m_posX = m_posY = m_homeX = m_homeY = 0;
  m_width = f->m_width;
  m_height = f->m_height;
  std::unique_ptr<CSurface> text = MakeTextSurface(m_width, m_height);
  if (!text) return false;
  m_frameImage = std::move(f);
  m_buttonsSurface = std::move(b);
  m_indicatorSurface = std::move(ind);
  m_textSurface = std::move(text);
  // The open flag is already 0 here, so DrawWindow leaves the window out of this repaint.
  if (was_shown) RepaintScreen(old);
  // The panel only borrows these pointers; this layer keeps owning the surfaces.
  SetImages(m_buttonsSurface.get(), hit_mask, m_indicatorSurface.get());
  m_configured = 1;
  return true;
}

void CMessageFrameLayer::MoveTo(int32_t x, int32_t y) {
  if (!m_configured) return;
  const plat::Rect old = ScreenRect();
  const plat::Rect now{x, y, x + m_width, y + m_height};
  RepaintScreen(old.Union(now));
  m_posX = m_homeX = x;
  m_posY = m_homeY = y;
  // Invalidate in the buttons layer adds this origin, so it must follow the position for button
  // repaints to land on the window.
  SetWindowOrigin(x, y);
}

void CMessageFrameLayer::SetStringSlot(int32_t slot, const char* text) {
  if (!m_configured || slot < 0 || slot >= kStringSlots || !text) return;
  std::unique_ptr<std::string>& s = m_windowStrings[static_cast<size_t>(slot)];
  if (s && *s == text) return;
  // The new string is complete before the old one is freed, so text may point into this slot's old
  // string. Pointers from an earlier WindowString call for the slot end here.
  s = std::make_unique<std::string>(text);
}

const char* CMessageFrameLayer::WindowString(int32_t slot) const {
  if (slot < 0 || slot >= kStringSlots) return nullptr;
  const std::unique_ptr<std::string>& s = m_windowStrings[static_cast<size_t>(slot)];
  return s ? s->c_str() : nullptr;
}

void CMessageFrameLayer::SetFontSize(int32_t size) {
  if (!m_configured) return;
  m_fontSize = size;
  CreateTextFont();
}

void CMessageFrameLayer::SetFontStyle(uint32_t bits) {
  if (!m_configured) return;
  m_bold = bits & 1;
  m_italic = (bits >> 1) & 1;
  m_shadow = (bits >> 2) & 1;
  CreateTextFont();
}

void CMessageFrameLayer::SetStyleFlag(int32_t which, int32_t value, int32_t recreate) {
  uint8_t* flag = which == 0 ? &m_bold : which == 1 ? &m_italic : which == 2 ? &m_shadow : nullptr;
  if (!flag) return;
  const uint8_t v = static_cast<uint8_t>(value);
  if (v == *flag) return;
  *flag = v;
  // Only bold and italic go into the font; a new shadow flag works from the next DrawTextAt on
  // without one.
  if (recreate == 1) CreateTextFont();
}

void CMessageFrameLayer::SetTextColor(int32_t slot, uint32_t color) {
  if (slot == 0) m_textColor = color;
  else if (slot == 1) m_shadowColor = color;
  else if (slot == 2) m_thirdColor = color;
}

void CMessageFrameLayer::SetTextColorRGB(int32_t slot, uint8_t red, uint8_t green, uint8_t blue) {
  SetTextColor(slot, MakeColorRef(red, green, blue));
}

bool CMessageFrameLayer::CreateTextFont() {
  std::unique_ptr<plat::Font> f = CreatePanelFont(m_fontSize, m_bold != 0, m_italic != 0);
  if (!f) return false;
  m_font = std::move(f);
  return true;
}

int32_t CMessageFrameLayer::DrawTextAt(int32_t x, int32_t y, const char* text) {
  if (!m_textSurface) return 0;
  return m_textSurface->DrawStringAlpha(x, y, m_textColor, m_shadowColor, m_font.get(), m_fontSize, text,
                                        m_shadow != 0);
}

void CMessageFrameLayer::Show() {
  if (!m_configured || m_windowOpen) return;
  // The flags come before the repaint because DrawWindow tests them, and Open before
  // OnStateOpening because the buttons are drawn from the parts it reads.
  m_windowOpen = 1;
  m_windowShown = 1;
  Open();
  OnStateOpening();
  InvalidateWindow();
}

void CMessageFrameLayer::Hide() {
  if (!m_configured || !m_windowOpen) return;
  m_windowOpen = 0;
  m_windowShown = 0;
  OnStateClosing();
  InvalidateWindow();
}

// Returns 0 for a request that changes nothing, and for hide values other than 0 and 1.
int32_t CMessageFrameLayer::SetHiddenFlag(int32_t hide, int32_t repaint) {
  if (!m_configured || !m_windowOpen) return 0;
  if (hide == 1 && m_windowShown) {
    m_windowShown = 0;
  } else if (hide == 0 && !m_windowShown) {
    m_windowShown = 1;
  } else {
    return 0;
  }
  if (repaint) InvalidateWindow();
  return 1;
}

void CMessageFrameLayer::InvalidateWindow() { InvalidateArea(0, 0, m_width, m_height); }

void CMessageFrameLayer::InvalidateArea(int32_t x, int32_t y, int32_t w, int32_t h) {
  InvalidateRect(x, y, x + w, y + h);
}

void CMessageFrameLayer::InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  RepaintScreen(plat::Rect{left + m_posX, top + m_posY, right + m_posX, bottom + m_posY});
}

bool CMessageFrameLayer::DrawFace(int32_t n, int32_t x, int32_t y, CSurface* target, bool repaint) {
  if (!target) return false;
  // A number out of range becomes face 0. Number 7 gives FW007, and 4095 simply takes four digits,
  // which the buffer holds.
  if (n < 0 || n > kMaxFace) n = 0;
  char name[24];
  std::snprintf(name, sizeof name, Settings().m_frameImageVariant == 1 ? "FW%03dB.GG2" : "FW%03d.GG2", n);
  std::unique_ptr<CSurface> face = LoadNamedImage(name, true);
  if (!face) return false;
  // The blank face clears the face window and gives its size; without it the
  // face's own size is used.
  int32_t w = face->m_width, h = face->m_height;
  if (std::unique_ptr<CSurface> blank = LoadNamedImage("FW000.GG2", true)) {
    w = blank->m_width;
    h = blank->m_height;
    target->BlitWithAlpha(plat::Point{x, y}, *blank, plat::Rect{0, 0, w, h});
  }
  // The blank face's size rules when there is one, so a larger face is cut to it.
  target->BlitWithAlpha(plat::Point{x, y}, *face, plat::Rect{0, 0, w, h});
  if (repaint) InvalidateArea(x, y, w, h);
  return true;
}

void CMessageFrameLayer::DrawWindow(CSurface* target, plat::Point dest, const plat::Rect& src) {
  // A sliding window is drawn even when its shown flag is off.
  if (!target || !m_configured || !m_windowOpen || !(m_windowShown || m_sliding)) return;
  const plat::Rect area{dest.x, dest.y, dest.x + src.Width(), dest.y + src.Height()};
  const plat::Rect part = ScreenRect().Intersect(area);
  if (part.Empty()) return;
  const plat::Point at{part.left, part.top};
  // Moves the overlap back into window coordinates. A 600 by 130 window at (20, 340) and an area
  // from (0, 400) of 640 by 80 overlap at 20..620 by 400..470, so rows 60 to 130 of the images are
  // copied.
  const plat::Rect from{part.left - m_posX, part.top - m_posY, part.right - m_posX, part.bottom - m_posY};
  if (m_frameImage) target->DrawTransparent(at, *m_frameImage, from);
  if (m_textSurface) target->DrawTransparent(at, *m_textSurface, from);
}

}  // namespace engine
