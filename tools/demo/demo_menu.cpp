// The demo's menus: for now each scenario goes straight back to its caller.
#include "tools/demo/demo_script.h"

namespace demo {

bool AddMenus(ArchiveSets& sets) {
  for (const char* name : {"OPTDEF", "PMENU"}) {
    Script s;
    s.Return();
    sets["ISF"].push_back({std::string(name) + ".ISF", s.End().Build()});
  }
  return true;
}

}  // namespace demo
