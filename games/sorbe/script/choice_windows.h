// What SORBE's choice commands ask of the child windows beyond the message
// windows' service: the selection's mode, with the answer whether the
// window ends the script's wait itself.
#pragma once
#include <cstdint>

namespace sorbe {

class IChoiceWindows {
 public:
  virtual ~IChoiceWindows() = default;
  // Window n (0..4 a text window, 5 or more the item window) runs its
  // selection in `mode` into `variable`; true when it ends the wait itself.
  virtual bool SelectChoice(int32_t window, int32_t variable, int32_t mode) = 0;
};

}  // namespace sorbe
