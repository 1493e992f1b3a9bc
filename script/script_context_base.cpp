/*
 * Stores a scenario call for later, stops the CD music and checks the scenario set when a derived
 * context is constructed. SetPendingJump only keeps the name and raises a flag; the derived
 * context's step makes the call.
 */
#include "script/script_context_base.h"

#include <algorithm>
#include <cstring>

#include "engine/user_messages.h"
#include "platform/message_box.h"
#include "sound/cd_audio_player.h"

namespace engine {

void ScriptContextBase::SetPendingJump(std::string_view name) {
  const size_t n = std::min(name.size(), kScenarioNameBytes - 1);
  // Cleared whole, so a short name keeps no tail of a longer one.
  std::memset(m_pendingJumpName, 0, sizeof m_pendingJumpName);
  std::memcpy(m_pendingJumpName, name.data(), n);
  m_pendingJump = 1;
}

void ScriptContextBase::StopCdMusic(int32_t ms) {
  if (m_cdAudio) {
    if (ms <= 0)
      m_cdAudio->Close();
    else
      m_cdAudio->FadeOut(static_cast<uint32_t>(ms));
  }
  m_musicPlaying = 0;
}

void ScriptContextBase::CheckScenarioSet(std::string_view base) {
  if (m_scenarioArchives && !m_scenarioArchives->IsEmpty()) return;
  ShowEngineMessage(FormatResourceString(kStrLinkedFileUnusable, base), plat::kBoxIconStop);
  m_stopped = 1;
}

}  // namespace engine
