#include "platform/platform.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include "platform/midi_synth.h"
#include "platform/text.h"
#include "platform/ui/ui_host.h"

namespace plat {

Platform::Platform() {
  mixer_.on_change = [this](int line) { ApplyMixerLine(line); };
}

void Platform::ApplyMixerLine(int line) {
  if (line == SoftMixer::kWaveLine && audio_) {
    audio_->SetBufferGain(static_cast<int32_t>(mixer_.Gain(line) * 65536.0f + 0.5f));
  } else if (line == SoftMixer::kSynthLine) {
    if (MidiSynth* synth = MidiSynth::Existing()) synth->SetLineGain(mixer_.Gain(line));
  } else if (line == SoftMixer::kCdLine) {
    cd_line_gain_.store(static_cast<int32_t>(mixer_.Gain(line) * 65536.0f + 0.5f), std::memory_order_release);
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

namespace {

// The engine's own box in the game window. A window made for the box alone
// goes again once it is answered; a game window that was still hidden stays
// shown (it was about to be). False when no window could be made.
bool DrawMessageBox(Platform& p, std::string_view text, std::string_view caption, uint32_t flags, int32_t& answer) {
  Window& w = p.window();
  const bool made = !w.Exists();
  if (made && !w.Create(caption, false, Point{0, 0})) return false;
  if (!w.IsVisible()) w.Show();
  {
    ui::UiHost host(p);
    answer = host.ShowMessageBox(text, caption, flags);
  }
  if (made) w.Destroy();
  return true;
}

// Nowhere to show the box: the player reads it on standard error and the
// program goes on as Enter would have it.
int32_t ReportMessageBox(std::string_view text, std::string_view caption, uint32_t flags) {
  const int32_t answer = FitAnswer(flags, kAnswerNone);
  const char* taken = answer == kAnswerYes     ? "Yes"
                      : answer == kAnswerRetry ? "Retry"
                      : answer == kAnswerAbort ? "Abort"
                                               : "OK";
  std::string line = "[";
  line.append(Cp932ToUtf8(caption)).append("] ").append(Cp932ToUtf8(text));
  line.append("\n(no window to show this message in: ").append(taken).append(" taken)\n");
  std::fputs(line.c_str(), stderr);
  return answer;
}

}  // namespace

int32_t Platform::ShowMessageBox(std::string_view text, std::string_view caption, uint32_t flags) {
  int32_t answer = kAnswerNone;
  if (ShowSystemMessageBox(text, caption, flags, answer)) return answer;
  if (WindowsSeen() && DrawMessageBox(*this, text, caption, flags, answer)) return answer;
  return ReportMessageBox(text, caption, flags);
}

bool Platform::PointerInClient() {
  PumpEvents();
  return input_.PointerInClient();
}

}  // namespace plat
