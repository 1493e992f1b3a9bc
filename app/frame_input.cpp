#include "app/frame_input.h"

#include "app/main_window.h"

namespace engine {

namespace {

// The read skip's bit of the script's read-skip flags.
constexpr uint8_t kReadSkipBit = 2;
// The wait state of a choice taking input (op 24).
constexpr int32_t kChoiceWait = 24;

}  // namespace

bool KeepsSkipThroughMenu(const IScriptContext* script) {
  return script && (script->IsSkipping(false) || script->CanSkipMessage(false));
}

void LeftReleaseWithoutAreaWait(CMainWnd& w, bool child_click_target, uint8_t& press_in_client) {
  IScriptContext* script = w.script();
  if (!child_click_target && !(script && script->GetWaitState() == kChoiceWait)) w.CancelMediaWait();
  if (press_in_client) {
    w.StopSkipOnKeyUp();
    press_in_client = 0;
  }
}

bool CancelSkipIfActive(IScriptContext* script) {
  if (!script || !(script->IsSkipping(false) || (script->GetReadSkipFlags() & kReadSkipBit))) return false;
  script->CancelSkip();
  return true;
}

}  // namespace engine
