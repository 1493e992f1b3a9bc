// What the options screen asks of the main window through the screen
// manager: the display mode, the settings the save file's header keeps, the
// script's variables, text speed and skip state.
#include "app/main_window_base.h"
#include "script/script_core.h"
#include "storage/save_file.h"

namespace engine {

namespace {

// Gives null both for an empty pointer and for an IScriptContext that is not a ScriptCore, so each
// caller below tests the result before using it.
ScriptCore* CoreOf(IScriptContext* script) { return dynamic_cast<ScriptCore*>(script); }

}  // namespace

void CMainWndBase::SwitchDisplayMode(int32_t full) { SetDisplayMode(full, 0); }

bool CMainWndBase::ReadHeaderSettings(HeaderSettings& out) {
  auto* file = dynamic_cast<CSaveFile*>(m_saveFile.get());
  // An empty m_saveFile and a save object of another class both end here, with `out` left as the
  // caller filled it.
  if (!file) return false;
  out.autoModeWait = file->AutoModeWait();
  out.effectSpeed = file->EffectSpeed();
  out.scenarioSwitch = file->ScenarioSwitch();
  out.skipMode = file->SkipMode();
  out.scenarioSwitchB = file->ScenarioSwitchB();
  out.quickWithoutConfirm = file->QuickWithoutConfirm();
  // The array in the struct sets the bound, so enlarging it makes this loop and the one in
  // WriteHeaderSettings ask the file for higher indexes.
  for (uint32_t i = 0; i < out.voiceSwitches.size(); ++i) out.voiceSwitches[i] = file->VoiceSwitch(i);
  return true;
}

void CMainWndBase::WriteHeaderSettings(const HeaderSettings& in) {
  auto* file = dynamic_cast<CSaveFile*>(m_saveFile.get());
  // Without a CSaveFile the settings are dropped and the caller is not told, unlike the reader's
  // false.
  if (!file) return;
  // The setters mirror the getters of ReadHeaderSettings; a field added to only one side would not
  // survive a round trip.
  file->SetAutoModeWait(in.autoModeWait);
  file->SetEffectSpeed(in.effectSpeed);
  file->SetScenarioSwitch(in.scenarioSwitch);
  file->SetSkipMode(in.skipMode);
  file->SetScenarioSwitchB(in.scenarioSwitchB);
  file->SetQuickWithoutConfirm(in.quickWithoutConfirm);
  for (uint32_t i = 0; i < in.voiceSwitches.size(); ++i) file->SetVoiceSwitch(i, in.voiceSwitches[i]);
}

void CMainWndBase::SetScriptVariable(int32_t index, int32_t value) {
  if (ScriptCore* core = CoreOf(m_script.get())) core->SetVariable(index, value);
}

bool CMainWndBase::UsesUserTextSpeed() {
  ScriptCore* core = CoreOf(m_script.get());
  return core && core->UsesUserTextSpeed();
}

void CMainWndBase::SetMessageWindowTextSpeed(int32_t window, int32_t delay) {
  if (m_layers) m_layers->SetMessageWindowTextSpeed(window, delay);
}

bool CMainWndBase::IsSkipping(bool strict) {
  ScriptCore* core = CoreOf(m_script.get());
  return core && core->IsSkipping(strict);
}

uint8_t CMainWndBase::GetReadSkipFlags() {
  ScriptCore* core = CoreOf(m_script.get());
  // 0 can also mean that there is no script core.
  return core ? core->GetReadSkipFlags() : 0;
}

void CMainWndBase::EndMessageSkip() {
  if (ScriptCore* core = CoreOf(m_script.get())) core->SetSkipping(0);
}

}  // namespace engine
