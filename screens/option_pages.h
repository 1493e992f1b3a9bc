// The scenario's own option pages (0..4) of the settings sheet. The sheet
// asks for them by number; each page builds its controls from the model the
// script context holds.
#pragma once
#include <cstdint>
#include <memory>

namespace plat::ui {
class PropertyPage;
}

namespace engine {

class IScriptContext;

// Option page n of the settings sheet over `script`'s model; null when the
// page cannot be made.
std::unique_ptr<plat::ui::PropertyPage> MakeScenarioOptionPage(int32_t n, IScriptContext* script);

}  // namespace engine
