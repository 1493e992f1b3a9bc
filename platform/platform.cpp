#include "platform/platform.h"

namespace plat {

bool Platform::TakeMessage(Message& out) {
  if (!queue_.Take(out)) return false;
  switch (out.kind) {
    case MsgKind::kKeyDown:
    case MsgKind::kSysKeyDown:
    case MsgKind::kButtonDown:
      input_.SetSync(static_cast<uint8_t>(out.code), true);
      break;
    case MsgKind::kKeyUp:
    case MsgKind::kSysKeyUp:
    case MsgKind::kButtonUp:
      input_.SetSync(static_cast<uint8_t>(out.code), false);
      break;
    case MsgKind::kAppActivate:
    case MsgKind::kAppDeactivate:
      // Sounds without a focus flag fall silent while another program is active.
      if (audio_) audio_->SetActive(out.kind == MsgKind::kAppActivate);
      break;
    default:
      break;
  }
  return true;
}

bool Platform::AsyncKeyHeld(uint8_t vk) {
  PumpEvents();
  return input_.LiveHeld(vk);
}

Point Platform::PointerPos() {
  PumpEvents();
  return input_.pointer;
}

bool Platform::PointerInClient() {
  PumpEvents();
  return input_.pointer_in_window && kScreenRect.Contains(input_.pointer);
}

}  // namespace plat
