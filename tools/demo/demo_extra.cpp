// The demo's extras, reached from the story: for now a scenario that goes
// straight back to its caller.
#include "tools/demo/demo_script.h"

namespace demo {

bool AddExtras(ArchiveSets& sets, const std::filesystem::path& /*folder*/, const std::filesystem::path& /*media*/) {
  Script s;
  s.Return();
  sets["ISF"].push_back({"EXTRA.ISF", s.End().Build()});
  return true;
}

}  // namespace demo
