// The option pages as the script context holds them: bound to its variables
// and to the save file's header it is connected to.
#pragma once
#include <cstdint>

#include "engine/option_page_model.h"

namespace engine {

class ScriptCore;

class ScriptOptionPages final : public OptionPageSet {
 public:
  explicit ScriptOptionPages(ScriptCore& script) : script_(script) {}
  int32_t Variable(uint32_t i) const override;
  void SetVariable(uint32_t i, int32_t v) override;
  int32_t HeaderValue(int32_t index) const override;
  void SetHeaderValue(int32_t index, int32_t v) override;

 private:
  ScriptCore& script_;
};

// The script's variables as the pages without stored values reach them.
VariableOptionPages::Binding ScriptVariables(ScriptCore& script);

}  // namespace engine
