// The main window's click areas: made with the other engine objects, and
// told of the pointer moves, the button releases and the arrow keys while
// no system screen is open.
#include "app/main_window.h"
#include "engine/engine_context.h"
#include "graphics/layer_manager.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "script/script_core.h"
#include "windows/cursor_set.h"

namespace engine {

void CMainWnd::CreateClickAreas() {
  if (!m_areaInput)
    m_areaInput = std::make_unique<PlatformClickAreaInput>(
        *ctx_.platform, this, m_cancelKey, [this](const std::optional<plat::Rect>& r) { SetCursorClip(r); });
  if (!m_clickAreas) m_clickAreas = std::make_unique<CClickAreas>(*m_areaInput);
  m_clickAreas->Connect(dynamic_cast<ScriptCore*>(m_script.get()), dynamic_cast<CLayerManager*>(m_layers.get()),
                        m_imageArchive.get(), m_cursorSet.get(), ctx_.keyboard);
}

void CMainWnd::RouteToClickAreas(const plat::Message& m) {
  using K = plat::MsgKind;
  if (!m_clickAreas || IsSystemScreenOpen()) return;
  switch (m.kind) {
    case K::kMouseMove:
      if (!m_quitting) m_clickAreas->OnPointerMove(m.x, m.y);
      break;
    case K::kButtonUp:
      if (m.code == plat::kVkLButton)
        m_clickAreas->OnLeftRelease(m.x, m.y, false);
      else if (m.code == plat::kVkRButton)
        m_clickAreas->OnRightRelease(m.x, m.y);
      break;
    case K::kKeyDown:
      if (m.code >= plat::kVkLeft && m.code <= plat::kVkDown) m_clickAreas->OnArrowKey(m.code);
      break;
    case K::kKeyUp:
      // Enter's release acts as a left release off the screen; Escape's is
      // the cancel key the next poll reads.
      if (m.code == plat::kVkReturn) {
        m_keyClick = 1;
        m_clickAreas->OnLeftRelease(-1, -1, true);
        m_keyClick = 0;
      } else if (m.code == plat::kVkEscape) {
        m_cancelKey = 1;
      }
      break;
    default:
      break;
  }
}

}  // namespace engine
