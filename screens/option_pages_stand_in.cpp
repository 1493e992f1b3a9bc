// Until the scenario's option pages are built, the settings sheet has none:
// every page is missing and the sheet shows its system page alone.
#include "platform/ui/property_sheet.h"
#include "screens/option_pages.h"

namespace engine {

std::unique_ptr<plat::ui::PropertyPage> MakeScenarioOptionPage(int32_t, IScriptContext*) { return nullptr; }

}  // namespace engine
