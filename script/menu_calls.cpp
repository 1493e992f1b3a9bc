// The script's side of the main window's menu commands: the calls of the
// two scenario-defined menu entries.
#include <algorithm>
#include <cstring>

#include "script/script_context_base.h"

namespace engine {

// A scenario that is not there leaves the stack and the running scenario as
// they were, so the game goes on after the message the window shows.
bool ScriptContextBase::CallMenuScenario(std::string_view name) {
  if (!m_scenarioArchives || !m_scenarioArchives->OpenFile(name, true)) return false;
  m_scenarioArchives->CloseFile();
  if (!PushCall(m_popupReturnName, m_popupReturnOffset)) {
    StackOverflow();
    return true;
  }
  LoadScenario(name);
  return true;
}

}  // namespace engine
