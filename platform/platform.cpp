#include "platform/platform.h"

#include "platform/midi_synth.h"
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

Platform::Platform() {
  mixer_.on_change = [this](int line) { ApplyMixerLine(line); };
}

void Platform::ApplyMixerLine(int line) {
  if (line == SoftMixer::kWaveLine && audio_) {
    audio_->SetBufferGain(static_cast<int32_t>(mixer_.Gain(line) * 65536.0f + 0.5f));
  } else if (line == SoftMixer::kSynthLine) {
    if (MidiSynth* synth = MidiSynth::Existing()) synth->SetLineGain(mixer_.Gain(line));
  }
}

bool Platform::TakeMessage(Message& out) {
  if (!queue_.Take(out)) return false;
  const bool press = out.kind == MsgKind::kKeyDown || out.kind == MsgKind::kSysKeyDown ||
                     out.kind == MsgKind::kButtonDown;
  input_.TakingMessage(press, static_cast<uint8_t>(out.code));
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

bool Platform::SetCurrentThreadPriority(int32_t level) {
  // Niceness of this thread alone (Linux keeps one per thread).
  static constexpr int kNice[5] = {10, 5, 0, -5, -10};
  int nice = level >= 0 && level <= 4 ? kNice[level] : 0;
  pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
  return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}

bool Platform::PointerInClient() {
  PumpEvents();
  return input_.PointerInClient();
}

}  // namespace plat
