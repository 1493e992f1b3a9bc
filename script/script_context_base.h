// The script core as a program's main window holds it: the operations of
// IScriptContext that the core answers alike for every program. Each
// program's script context derives from it and gives its own step, its
// resumption of the waits and what only it has.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/engine_objects.h"
#include "script/script_core.h"

namespace engine {

class CCdAudioPlayer;

class ScriptContextBase : public ScriptCore, public IScriptContext {
 public:
  using ScriptCore::ScriptCore;

  void EndWait() override { ScriptCore::EndWait(); }
  void ClearCtrlHeldSkip() override { m_ctrlHeldSkip = 0; }
  void SetShiftHeldSkip(uint8_t on) override { ScriptCore::SetShiftHeldSkip(on); }
  int32_t GetWaitedSeChannel() override { return ScriptCore::GetWaitedSeChannel(); }
  void ClearWaitedSeChannel() override { m_waitedSeChannel = -1; }
  uint8_t GetMusicKind() override { return ScriptCore::GetMusicKind(); }
  uint8_t GetChannelState(int32_t channel) override { return ScriptCore::GetChannelState(channel); }
  void SetChannelState(int32_t channel, uint8_t state) override { ScriptCore::SetChannelState(channel, state); }
  uint8_t GetVoiceState() override { return ScriptCore::GetVoiceState(); }
  void SetVoiceState(uint8_t state) override { ScriptCore::SetVoiceState(state); }

  bool HasCodeBlock() const override { return HasScenarioBuffer(); }
  void WritePersistentData() override { SaveSystemData(); }
  void PausePlayTimer(bool pause) override { ScriptCore::PausePlayTimer(pause); }
  uint32_t FlagCount() const override { return static_cast<uint32_t>(m_flags ? m_flags->m_bitCount : 0); }
  uint32_t VariableCount() const override { return static_cast<uint32_t>(m_variables ? m_variables->m_count : 0); }
  int32_t GetWaitState() const override { return ScriptCore::GetWaitState(); }
  bool HasEnded() const override { return m_ended != 0; }
  void ClearInputState() override { ScriptCore::ClearInputState(); }
  void ArmWaitInput() override { m_waitInputArmed = 1; }
  void StopOnStackOverflow() override { StackOverflow(); }
  // The core's and the main window's question are one.
  OptionPageSet* OptionPages() override { return nullptr; }

  bool IsSkipping(bool strict) const override { return ScriptCore::IsSkipping(strict); }
  void SetSkipping(uint8_t on) override { ScriptCore::SetSkipping(on); }
  bool IsCtrlHeldSkip() const override { return m_ctrlHeldSkip != 0; }
  void SetCtrlHeldSkip(uint8_t on) override { ScriptCore::SetCtrlHeldSkip(on); }
  bool CanSkipMessage(bool strict) const override { return ScriptCore::CanSkipMessage(strict); }
  void CancelSkip() override { ScriptCore::CancelSkip(); }
  uint8_t GetReadSkipFlags() const override { return ScriptCore::GetReadSkipFlags(); }
  void SetReadSkipFlags(uint8_t bits) override { ScriptCore::SetReadSkipFlags(bits); }
  bool IsAutoMode() const override { return ScriptCore::IsAutoMode(); }
  void SetAutoMode(uint8_t on) override { ScriptCore::SetAutoMode(on); }
  void CancelWait() override { ScriptCore::CancelWait(); }
  // The name (at most 8 characters kept) is called before the next
  // instruction.
  void SetPendingJump(std::string_view name) override;
  void ClearCancelRequest() override { m_cancelWait = 0; }
  void ResetStacks() override { ScriptCore::ResetStacks(); }
  bool LoadScenario(std::string_view name) override { return ScriptCore::LoadScenario(name); }
  bool StartScenario(std::string_view name) override { return ScriptCore::StartScenario(name); }
  void SetYield(bool on) override { ScriptCore::SetYield(on); }

  // The main window's CD-audio player, given when it connects the script
  // (may be absent; not owned).
  void SetCdAudio(CCdAudioPlayer* cd) { m_cdAudio = cd; }
  CCdAudioPlayer* cdAudio() const { return m_cdAudio; }
  CCdAudioPlayer* m_cdAudio = nullptr;
  // The script's CD stop: the player closed (ms 0 or less) or faded out
  // over `ms`, when there is one; the music no longer playing either way.
  void StopCdMusic(int32_t ms);
  // --- The voice names (script/sound_commands.cpp) -----------------------
  // Op 127: the loaded voice name (op 120's) into the saved one.
  void KeepVoiceName() override;

  // --- The popup menu's sub-scenarios (script/menu_commands.cpp) ----------
  // Remembers the current scenario and the pc, or the instruction start
  // while the instruction is pending with the pc not placed by it.
  void RememberPopupReturn() override;
  // A scenario item of the popup menu was chosen (0 or 1): the remembered
  // return point goes on the stack (the second item first empties both
  // stacks), "PPMENU1" or "PPMENU2" is loaded, the step yields and the wait
  // ends. Nothing once the script has ended.
  void RunPopupEntry(int32_t item) override;
  bool CallMenuScenario(std::string_view name) override;

  // Every program's context keeps these for the shared commands.
  char m_popupReturnName[kScenarioNameSize] = {};
  uint32_t m_popupReturnOffset = 0;
  char m_voiceName[260] = {};
  char m_savedVoiceName[260] = {};

 protected:
  // A missing or empty scenario set shows "連結ファイル %s が使用できません。"
  // with `base` and leaves the context stopped.
  void CheckScenarioSet(std::string_view base);
};

}  // namespace engine
