// The second branch's save data on the shared slot writer and reader: the
// slot tail (the sound state and the thumbnail image name), the load in its
// two steps, the persistent flag record's room, and the thumbnail image
// commands (opcodes 234, 235).
#include <algorithm>
#include <cstring>

#include "branch2/script/opcode_table.h"
#include "branch2/script/script_context.h"
#include "engine/engine_objects.h"
#include "engine/message_window_service.h"
#include "platform/files.h"
#include "script/script_core.h"

namespace branch2 {

namespace {

using engine::ScriptCore;

constexpr int32_t kMusicChannel = 33;
constexpr uint8_t kStateLooping = 2;
// Channel names, one loop byte per channel, then the image name. Writer and reader share these
// offsets, so a changed size misplaces the later fields of slots already saved.
constexpr size_t kTailSize = CScriptContext::kSoundNamesSize + ScriptCore::kChannelCount + CScriptContext::kThumbnailNameSize;

// Opcode 234: name (28 characters). Opcode 235: no operands.
uint32_t CmdSetThumbnailImage(ScriptCore& s, int32_t) {
  char name[29];
  s.ReadLongName(name);
  if (CScriptContext* c = SecondBranch(s); c && !s.m_stopped) c->SetThumbnailImageName(name);
  return engine::Completed(s);
}

uint32_t CmdClearThumbnailImage(ScriptCore& s, int32_t) {
  if (CScriptContext* c = SecondBranch(s); c && !s.m_stopped) c->SetThumbnailImageName({});
  return engine::Completed(s);
}

}  // namespace

void CScriptContext::SetThumbnailImageName(std::string_view name) {
  // The name finds an image of the image set: one plain file name, or none.
  if (!name.empty() && !plat::IsPlainFileName(name)) name = {};
  name = name.substr(0, kThumbnailNameSize - 1);
  // Zeroed in full because the slot tail copies the whole field; a shorter name would otherwise
  // keep the end of the previous one.
  std::memset(m_thumbnailImageName, 0, sizeof m_thumbnailImageName);
  if (!name.empty()) std::memcpy(m_thumbnailImageName, name.data(), name.size());
  if (m_links.layers) m_links.layers->SetThumbnailImageName(name);
}

// Takes the snapshot that WriteSlotTail copies out, so it must run before the slot is written.
void CScriptContext::PrepareSaveState() {
  engine::ISoundManager* manager = m_links.soundSystem ? m_links.soundSystem->manager() : nullptr;
  if (!manager) return;
  for (int32_t ch = 0; ch < kChannelCount; ++ch) {
    std::memcpy(m_savedChannelNames.data() + static_cast<size_t>(ch) * kNameSize, m_channelFile[ch], kNameSize);
    const bool playing = manager->IsChannelPlaying(ch);
    // The music channel counts as looped whatever its state; a sound playing once elsewhere is
    // saved as 0, with its name.
    const bool looped = ch == kMusicChannel || GetChannelState(ch) == kStateLooping;
    m_savedLoopStates[static_cast<size_t>(ch)] = playing && looped ? 1 : 0;
  }
}

void CScriptContext::WriteSlotTail(uint8_t* tail, size_t n) {
  if (n < kTailSize) return;
  std::memcpy(tail, m_savedChannelNames.data(), kSoundNamesSize);
  std::memcpy(tail + kSoundNamesSize, m_savedLoopStates.data(), kChannelCount);
  std::memcpy(tail + kSoundNamesSize + kChannelCount, m_thumbnailImageName, kThumbnailNameSize);
}

// A tail that is too short changes nothing.
void CScriptContext::ReadSlotTail(const uint8_t* tail, size_t n) {
  if (n < kTailSize) return;
  std::memcpy(m_savedChannelNames.data(), tail, kSoundNamesSize);
  std::memcpy(m_savedLoopStates.data(), tail + kSoundNamesSize, kChannelCount);
  const char* name = reinterpret_cast<const char*>(tail + kSoundNamesSize + kChannelCount);
  // The length is bounded in case the stored name has no terminator; the setter then checks it
  // like a name from opcode 234.
  SetThumbnailImageName(std::string_view(name, strnlen(name, kThumbnailNameSize - 1)));
}

// One bit per flag, padded to a multiple of four with at least one spare byte, plus four. 100
// flags: 13 bytes, padded to 16, give 20. 32 flags: 4 bytes, padded to 8, give 12.
uint64_t CScriptContext::PersistentFlagRoom(uint32_t count) const {
  const uint64_t bytes = (uint64_t{count} + 7) / 8;
  return ((bytes + 4) & ~uint64_t{3}) + 4;
}

bool CScriptContext::LoadSlotData(int32_t slot) {
  if (!ReadSlotState(slot)) return false;
  // A cancel still pending would end the loaded script's first click wait at once.
  m_cancelWait = 0;
  return StartScenario("LOAD");
}

// A failed load returns before the message window is closed here.
bool CScriptContext::LoadSlot(int32_t slot) {
  if (!LoadSlotData(slot)) return false;
  if (m_links.messages) {
    m_links.messages->CloseMessageWindow(0);
    m_links.messages->ShowMessageText(0, nullptr, 0);
  }
  EndClickWait();
  return true;
}

void AddSaveDataCommands(engine::OpcodeTable& t) { t.Set(234, CmdSetThumbnailImage).Set(235, CmdClearThumbnailImage); }

}  // namespace branch2
