// What the second branch's script asks of MASTOV's screen manager beyond the
// screens every program shares.
#pragma once
#include <cstdint>

namespace branch2 {

class IScriptScreens {
 public:
  virtual ~IScriptScreens() = default;
  // The title screen, writing its choice into script variable `variable`;
  // false when it cannot open.
  virtual bool OpenTitle(int32_t variable) = 0;
};

}  // namespace branch2
