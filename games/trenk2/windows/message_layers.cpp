/*
 * Builds the message window from a frame image, an optional face image and a text surface, and has
 * the host repaint the screen areas that change. A frame must be set first: it gives the window
 * its size and sets m_configured, without which nothing is drawn or moved. Setting a frame also
 * leaves the window closed, so m_open and m_shown have to be set again afterwards. DrawWindow puts
 * the layers together in the order frame, face, text for the part of the screen asked for. The log
 * layer adds the text font and its style, and keeps the old font when a new one cannot be made.
 */
#include "games/trenk2/windows/message_layers.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/host_window.h"
#include "engine/window_services.h"
#include "windows/message_frame_layer.h"
#include "windows/panel_text.h"

namespace trenk2 {

// A missing host, archive, name or image ends as a null frame, and SetFrame then unloads the
// present one and returns false.
bool CMessageFrameLayer::LoadFrame(const char* name) {
  engine::IPanelHost* host = engine::Ctx().windows.host;
  engine::IImageArchive* images = host ? host->Images() : nullptr;
  std::unique_ptr<engine::CSurface> frame = images && name && *name ? images->LoadImage(name, false) : nullptr;
  return SetFrame(std::move(frame));
}

bool CMessageFrameLayer::SetFrame(std::unique_ptr<engine::CSurface> frame) {
  // The old place is read before the state is cleared, and the repaint comes after it, so
  // DrawWindow already skips the window when that area is drawn again.
  const plat::Rect old = ScreenRect();
  const bool was_shown = m_configured && m_open && m_shown;
  m_open = m_shown = 0;
  m_configured = 0;
  m_frameImage.reset();
  m_textSurface.reset();
  m_faceImage.reset();
  if (was_shown) Present(plat::Rect{0, 0, old.Width(), old.Height()});
  if (!frame) return false;
  // The members are set once both surfaces exist; a failure here leaves the window unconfigured
  // and without images.
  std::unique_ptr<engine::CSurface> text = engine::MakeTextSurface(frame->m_width, frame->m_height);
  if (!text) return false;
  m_width = frame->m_width;
  m_height = frame->m_height;
  m_frameImage = std::move(frame);
  m_textSurface = std::move(text);
  m_configured = 1;
  return true;
}

// The frame goes first because SetFrame drops the face image. The frame alone decides the result:
// a face that cannot be loaded still gives true.
bool CMessageFrameLayer::LoadImages(const char* const (&names)[6]) {
  if (!LoadFrame(names[0])) return false;
  engine::IPanelHost* host = engine::Ctx().windows.host;
  engine::IImageArchive* images = host ? host->Images() : nullptr;
  if (images && names[1] && *names[1]) SetFaceImage(images->LoadImage(names[1], false));
  return true;
}

void CMessageFrameLayer::SetFaceImage(std::unique_ptr<engine::CSurface> face) {
  const plat::Rect old = FaceRect();
  m_faceImage = std::move(face);
  if (m_configured && m_open && m_shown) Present(old.Union(FaceRect()));
}

// Old and new place are repainted together: a face 100 wide moved from x 10 to 30 repaints x 10 to
// 130, if the window is that wide.
void CMessageFrameLayer::SetFacePosition(int32_t x, int32_t y) {
  const plat::Rect old = FaceRect();
  m_faceX = x;
  m_faceY = y;
  if (m_configured && m_open && m_shown) Present(old.Union(FaceRect()));
}

// In window coordinates and cut to the window, so a face hanging over the edge is not drawn
// outside the frame.
plat::Rect CMessageFrameLayer::FaceRect() const {
  if (!m_faceImage) return plat::Rect{};
  const plat::Rect face{m_faceX, m_faceY, m_faceX + m_faceImage->m_width, m_faceY + m_faceImage->m_height};
  return face.Intersect(plat::Rect{0, 0, m_width, m_height});
}

void CMessageFrameLayer::RedrawFace() const {
  if (m_configured && m_open && m_shown) Present(FaceRect());
}

void CMessageFrameLayer::MoveTo(int32_t x, int32_t y) {
  if (!m_configured) return;
  const plat::Rect old = ScreenRect();
  m_posX = x;
  m_posY = y;
  if (engine::IHostWindow* h = engine::Ctx().host)
    h->RepaintRect(old.Union(ScreenRect()).Intersect(plat::kScreenRect));
}

void CMessageFrameLayer::SetFrameColor(int32_t slot, uint32_t colour) {
  if (slot >= 0 && slot < 3) m_frameColors[static_cast<size_t>(slot)] = colour;
}

// The length is an upper bound: the copy ends at a NUL byte or after 255 bytes if that comes
// earlier. A null text or a length of 0 or less leaves the slot empty.
void CMessageFrameLayer::SetStringSlot(int32_t slot, const char* text, int32_t length) {
  if (slot < 0 || slot >= kStringSlots) return;
  std::string& s = m_strings[static_cast<size_t>(slot)];
  s.clear();
  if (!text) return;
  const size_t n = std::min<size_t>(length > 0 ? static_cast<size_t>(length) : 0, 255);
  s.assign(text, strnlen(text, n));
}

// A slot out of range gives a shared empty string, so the returned reference is valid for any
// number.
const std::string& CMessageFrameLayer::StringSlot(int32_t slot) const {
  static const std::string kEmpty;
  return slot >= 0 && slot < kStringSlots ? m_strings[static_cast<size_t>(slot)] : kEmpty;
}

void CMessageFrameLayer::DrawWindow(engine::CSurface& target, plat::Point dest, const plat::Rect& src) const {
  if (!m_configured || !m_open || !m_shown) return;
  const plat::Rect area{dest.x, dest.y, dest.x + src.Width(), dest.y + src.Height()};
  // Only left and top of this rect are used. For a window at x 100 and a source starting at 150
  // drawn to 0, left is -50, so the drawing starts at column 50 of the window's images.
  const plat::Rect me{dest.x + m_posX - src.left, dest.y + m_posY - src.top, 0, 0};
  const plat::Rect placed{me.left, me.top, me.left + m_width, me.top + m_height};
  const plat::Rect part = placed.Intersect(area);
  if (part.Empty()) return;
  const plat::Rect from{part.left - placed.left, part.top - placed.top, part.right - placed.left,
                        part.bottom - placed.top};
  const plat::Point at{part.left, part.top};
  if (m_frameImage) target.DrawTransparent(at, *m_frameImage, from);
  // FaceRect and from are both in window coordinates and can be intersected directly; taking off
  // the face's position then gives the part of the face image.
  const plat::Rect face = FaceRect().Intersect(from);
  if (!face.Empty())
    target.DrawTransparent(plat::Point{at.x + face.left - from.left, at.y + face.top - from.top}, *m_faceImage,
                           plat::Rect{face.left - m_faceX, face.top - m_faceY, face.right - m_faceX,
                                      face.bottom - m_faceY});
  if (m_textSurface) target.DrawTransparent(at, *m_textSurface, from);
}

// Takes window coordinates, moves them to the screen and cuts them to it.
void CMessageFrameLayer::Present(const plat::Rect& r) const {
  if (r.Empty()) return;
  const plat::Rect screen{r.left + m_posX, r.top + m_posY, r.right + m_posX, r.bottom + m_posY};
  if (engine::IHostWindow* h = engine::Ctx().host) h->RepaintRect(screen.Intersect(plat::kScreenRect));
}

CMessageLogLayer::CMessageLogLayer()
    : engine::CTextLogRing(kMaxPages, engine::CTextLogRing::LogSettings{kFontHeight, true}) {
  // Made here because SetFontSize and SetFontStyle do nothing until a frame is set.
  m_font = engine::CreatePanelFont(kFontHeight, true, false);
}

void CMessageLogLayer::SetFontSize(int32_t size) {
  // A size no font can be made at (CreatePanelFont's bounds) changes nothing.
  if (!m_configured) return;
  const int32_t old = m_fontHeight;
  // CreateTextFont reads the member, so the new size is stored first and put back on failure; the
  // line height changes only with a font that was made.
  m_fontHeight = size;
  if (!CreateTextFont()) {
    m_fontHeight = old;
    return;
  }
  m_lineHeight = size + 4;
}

// Bits 0 to 2 are bold, italic and shadow: 5 sets bold and shadow.
void CMessageLogLayer::SetFontStyle(uint32_t bits) {
  if (!m_configured) return;
  m_bold = bits & 1;
  m_italic = (bits >> 1) & 1;
  m_shadow = (bits >> 2) & 1;
  CreateTextFont();
}

void CMessageLogLayer::SetStyleFlag(int32_t which, bool value, bool recreate) {
  uint8_t* flag = which == 0 ? &m_bold : which == 1 ? &m_italic : which == 2 ? &m_shadow : nullptr;
  // A value already set returns before any font is made, even with recreate.
  if (!flag || *flag == (value ? 1 : 0)) return;
  *flag = value ? 1 : 0;
  if (recreate) CreateTextFont();
}

bool CMessageLogLayer::CreateTextFont() {
  std::unique_ptr<plat::Font> f = engine::CreatePanelFont(m_fontHeight, m_bold != 0, m_italic != 0);
  if (!f) return false;
  m_font = std::move(f);
  return true;
}

// Gives 2 inside the shown window, 1 elsewhere on the 640 by 480 screen and 0 outside; right and
// bottom edges do not count as inside.
int32_t CMessageLogLayer::HitTestPoint(int32_t x, int32_t y) const {
  if (m_configured && m_open && m_shown && x >= m_posX && y >= m_posY && x < m_posX + m_width &&
      y < m_posY + m_height)
    return 2;
  return x >= 0 && y >= 0 && x < 640 && y < 480 ? 1 : 0;
}

}  // namespace trenk2
