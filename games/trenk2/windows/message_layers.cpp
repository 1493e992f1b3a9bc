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

bool CMessageFrameLayer::LoadFrame(const char* name) {
  engine::IPanelHost* host = engine::Ctx().windows.host;
  engine::IImageArchive* images = host ? host->Images() : nullptr;
  std::unique_ptr<engine::CSurface> frame = images && name && *name ? images->LoadImage(name, false) : nullptr;
  return SetFrame(std::move(frame));
}

bool CMessageFrameLayer::SetFrame(std::unique_ptr<engine::CSurface> frame) {
  const plat::Rect old = ScreenRect();
  const bool was_shown = m_configured && m_open && m_shown;
  m_open = m_shown = 0;
  m_configured = 0;
  m_frameImage.reset();
  m_textSurface.reset();
  if (was_shown) Present(plat::Rect{0, 0, old.Width(), old.Height()});
  if (!frame) return false;
  std::unique_ptr<engine::CSurface> text = engine::MakeTextSurface(frame->m_width, frame->m_height);
  if (!text) return false;
  m_width = frame->m_width;
  m_height = frame->m_height;
  m_frameImage = std::move(frame);
  m_textSurface = std::move(text);
  m_configured = 1;
  return true;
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

void CMessageFrameLayer::SetStringSlot(int32_t slot, const char* text, int32_t length) {
  if (slot < 0 || slot >= kStringSlots) return;
  std::string& s = m_strings[static_cast<size_t>(slot)];
  s.clear();
  if (!text) return;
  const size_t n = std::min<size_t>(length > 0 ? static_cast<size_t>(length) : 0, 255);
  s.assign(text, strnlen(text, n));
}

const std::string& CMessageFrameLayer::StringSlot(int32_t slot) const {
  static const std::string kEmpty;
  return slot >= 0 && slot < kStringSlots ? m_strings[static_cast<size_t>(slot)] : kEmpty;
}

void CMessageFrameLayer::DrawWindow(engine::CSurface& target, plat::Point dest, const plat::Rect& src) const {
  if (!m_configured || !m_open || !m_shown) return;
  const plat::Rect area{dest.x, dest.y, dest.x + src.Width(), dest.y + src.Height()};
  const plat::Rect me{dest.x + m_posX - src.left, dest.y + m_posY - src.top, 0, 0};
  const plat::Rect placed{me.left, me.top, me.left + m_width, me.top + m_height};
  const plat::Rect part = placed.Intersect(area);
  if (part.Empty()) return;
  const plat::Rect from{part.left - placed.left, part.top - placed.top, part.right - placed.left,
                        part.bottom - placed.top};
  const plat::Point at{part.left, part.top};
  if (m_frameImage) target.DrawTransparent(at, *m_frameImage, from);
  if (m_textSurface) target.DrawTransparent(at, *m_textSurface, from);
}

void CMessageFrameLayer::Present(const plat::Rect& r) const {
  if (r.Empty()) return;
  const plat::Rect screen{r.left + m_posX, r.top + m_posY, r.right + m_posX, r.bottom + m_posY};
  if (engine::IHostWindow* h = engine::Ctx().host) h->RepaintRect(screen.Intersect(plat::kScreenRect));
}

CMessageLogLayer::CMessageLogLayer()
    : engine::CTextLogRing(kMaxPages, engine::CTextLogRing::LogSettings{kFontHeight, true}) {
  m_font = engine::CreatePanelFont(kFontHeight, true, false);
}

int32_t CMessageLogLayer::HitTestPoint(int32_t x, int32_t y) const {
  if (m_configured && m_open && m_shown && x >= m_posX && y >= m_posY && x < m_posX + m_width &&
      y < m_posY + m_height)
    return 2;
  return x >= 0 && y >= 0 && x < 640 && y < 480 ? 1 : 0;
}

}  // namespace trenk2
