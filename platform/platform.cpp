#include "platform/platform.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

bool Platform::SetCurrentThreadPriority(int32_t level) {
  // Niceness of this thread alone (Linux keeps one per thread).
  static constexpr int kNice[5] = {10, 5, 0, -5, -10};
  int nice = level >= 0 && level <= 4 ? kNice[level] : 0;
  pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
  return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}

bool Platform::PointerInClient() {
  PumpEvents();
  return input_.pointer_in_window && kScreenRect.Contains(input_.pointer);
}

}  // namespace plat
