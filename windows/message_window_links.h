// What the message window's parts reach through the engine context: the
// script's side, the main window's side and the cursor set (null when the
// object does not exist), and the held Ctrl key.
#pragma once
#include "engine/engine_context.h"
#include "engine/message_window_host.h"
#include "engine/window_services.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace engine::window_links {

inline IMessageScript* Script() { return Ctx().windows.script; }
inline IMessageWindowHost* Host() { return Ctx().windows.message_host; }
inline CCursorSet* Cursors() {
  IPanelHost* h = Ctx().windows.host;
  return h ? h->Cursors() : nullptr;
}
inline bool CtrlHeld() { return Ctx().platform && Ctx().platform->KeyHeld(plat::kVkControl); }

}  // namespace engine::window_links
