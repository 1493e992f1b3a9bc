// KOLVEN's script context: the script core with the fields of its own
// commands, the scenario archives of the game folder, the step that
// dispatches one instruction through KOLVEN's opcode table, the resumption
// of the waits, and the interface the main window holds it by.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/engine_objects.h"
#include "script/message_script_link.h"
#include "script/script_context_base.h"
#include "script/script_option_pages.h"

namespace engine {

class CScriptContext : public ScriptContextBase {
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

  // True when either voice name is empty or both are the same.
  bool IsSameVoice() const;

  // Once per idle call, before Step: 0 while the MIDI player fades or a
  // system screen is open, or while an instruction is pending; the timer
  // wait ends at its time and the click waits take their step; the first
  // call loads the start scenario (its first instruction runs in the same
  // idle call).
  uint32_t ResumeWait(uint32_t now) override;
  // The timer wait's end, the click waits' own times; every call while the
  // MIDI fade runs (its end is polled) or an instruction is ready; nothing
  // for the waits other parts end, nor while a system screen holds the script.
  uint32_t IdleDue(uint32_t now) override;
  // Executes at most one instruction; 0 once the script has ended or was
  // stopped. An instruction whose length does not fit the code stops the
  // script with "このシナリオは実行できません。".
  uint32_t Step() override;

  // IScriptContext.
  // Also gives the message windows their side of the script.
  void Connect(const ScriptLinks& links) override;
  bool HasOptionPage(int32_t n) const override { return m_optionPages.HasPage(n); }
  OptionPageSet* OptionPages() override { return &m_optionPages; }
  void ApplyOptionValuesToVariables() override { m_optionPages.ApplyValuesToVariables(); }

  // The scenario's option pages (m_optionPages of the settings sheet).
  ScriptOptionPages m_optionPages{*this};

 private:
  ScriptMessageLink m_messageLink{*this};
};

}  // namespace engine
