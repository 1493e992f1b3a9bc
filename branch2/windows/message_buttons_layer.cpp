#include "branch2/windows/message_buttons_layer.h"

#include "engine/engine_context.h"
#include "engine/host_window.h"

namespace branch2 {

CMessageButtonsLayer::CMessageButtonsLayer(IPanelSurfaces* surfaces) : CPanel(surfaces) {}

CMessageButtonsLayer::~CMessageButtonsLayer() = default;

void CMessageButtonsLayer::SetButtonImageNames(const char* first, const char* second) {
  m_buttonImageNames[0] = first ? first : "";
  m_buttonImageNames[1] = second ? second : "";
}

const std::string& CMessageButtonsLayer::ButtonImageName(int32_t i) const {
  static const std::string kNone;
  return i == 0 || i == 1 ? m_buttonImageNames[static_cast<size_t>(i)] : kNone;
}

void CMessageButtonsLayer::PrepareButtons() {
  if (Open()) OnOpening();
}

void CMessageButtonsLayer::ReleaseButtons() { ReleaseSurfaces(); }

bool CMessageButtonsLayer::Invalidate() {
  if (!m_isDirty) return false;
  const plat::Rect r{m_dirty.left + m_originX, m_dirty.top + m_originY, m_dirty.right + m_originX,
                     m_dirty.bottom + m_originY};
  ResetDirty();
  if (engine::IHostWindow* host = engine::Ctx().host) host->RepaintRect(r.Intersect(plat::kScreenRect));
  return true;
}

}  // namespace branch2
