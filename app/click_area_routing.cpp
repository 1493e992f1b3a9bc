// The main window's click areas, made with the other engine objects (the
// mouse and key handlers tell them of the input, app/input_routing.cpp).
#include "app/main_window_base.h"
#include "engine/engine_context.h"
#include "graphics/layer_manager.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "script/script_core.h"
#include "windows/cursor_set.h"

namespace engine {

void CMainWndBase::CreateClickAreas() {
  if (!m_areaInput)
    m_areaInput = std::make_unique<PlatformClickAreaInput>(
        *ctx_.platform, this, m_cancelKey, [this](const std::optional<plat::Rect>& r) { SetCursorClip(r); });
  if (!m_clickAreas) m_clickAreas = std::make_unique<CClickAreas>(*m_areaInput);
  m_clickAreas->Connect(dynamic_cast<ScriptCore*>(m_script.get()), dynamic_cast<CLayerManager*>(m_layers.get()),
                        m_imageArchive.get(), m_cursorSet.get(), ctx_.keyboard);
}

}  // namespace engine
