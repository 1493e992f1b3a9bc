// What the popups read from the engine context: the image archive and the
// cursor set of the main window, and the language (all absent without a
// context or a main window).
#pragma once
#include <cstdint>

#include "engine/engine_context.h"
#include "engine/window_services.h"

namespace engine {

inline IPanelHost* PopupPanelHost() {
  EngineContext* ctx = EngineContext::Current();
  return ctx ? ctx->windows.host : nullptr;
}
inline IImageArchive* PopupImages() {
  IPanelHost* host = PopupPanelHost();
  return host ? host->Images() : nullptr;
}
inline CCursorSet* PopupCursors() {
  IPanelHost* host = PopupPanelHost();
  return host ? host->Cursors() : nullptr;
}
inline uint32_t PopupLanguage() {
  EngineContext* ctx = EngineContext::Current();
  return ctx ? ctx->language : 0;
}

}  // namespace engine
