// KOLVEN's script context: the script core with the fields of its own
// commands and waits, the scenario archives of the game folder, and the
// slice of the idle loop it serves (engine::IScriptIdle).
#pragma once
#include <cstdint>
#include <memory>

#include "engine/idle_services.h"
#include "script/script_core.h"

namespace engine {

class CScriptContext : public ScriptCore, public IScriptIdle {
 public:
  // Opens the scenario archives ("ISF" by default, entry extension "ISF")
  // in the application's first data folder. A set with no archive shows
  // "連結ファイル %s が使用できません。" with the base name and leaves the
  // context stopped.
  CScriptContext();
  // Over a set of the caller's (tests, other programs); a missing or empty
  // set stops the context the same way.
  explicit CScriptContext(std::unique_ptr<IDataSet> scenarios, const ScriptCoreSetup& setup = {});
  ~CScriptContext() override;

  // The element counts of the save file's persistent flag and variable
  // records (0 when the save file has none), given by the save file's owner.
  void SetPersistentCounts(uint32_t flags, uint32_t variables) {
    m_persistentFlagCount = flags;
    m_persistentVariableCount = variables;
  }
  // True when either voice name is empty or both are the same.
  bool IsSameVoice() const;

  // IScriptIdle. ResumeWait and Step are the first, small forms: the start
  // scenario is loaded on the first resumption and its first instruction runs
  // in the same idle call; the timer wait ends at its time; an instruction
  // completes at once and the pc moves by its length; opcode 0 ends the
  // script. The command dispatch replaces them.
  uint32_t ResumeWait(uint32_t now) override;
  uint32_t Step() override;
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

  // KOLVEN's own fields (their commands come with the command handlers).
  char m_popupReturnName[kNameSize] = {};
  uint32_t m_popupReturnOffset = 0;
  uint32_t m_markedMessage = 0;
  uint8_t m_markPending = 0;
  uint32_t m_autoWaitStart = 0;
  uint8_t m_waitInputArmed = 0;
  uint32_t m_persistentFlagCount = 0;
  uint32_t m_persistentVariableCount = 0;
  char m_voiceName[260] = {};
  char m_savedVoiceName[260] = {};
  uint32_t m_confirmResultVariable = 0;
  int32_t m_choiceWindow = -1;
  uint32_t m_cursorWait = 0;
  uint32_t m_cursorAuto = 0;
  uint32_t m_cursorSkip = 0;
  uint16_t m_inputButtonSeen = 0;
  uint16_t m_inputKeyState = 0;
  uint16_t m_inputPrevBit = 0;
  uint8_t m_cancelWait = 0;

 private:
  void CheckScenarioSet(std::string_view base);
};

}  // namespace engine
