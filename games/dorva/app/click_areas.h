// DORVA's click areas: TRENK2's, except that in op 133's click form a press
// the key-state records hold both as current and as remembered (a button or
// Enter still held across the poll) counts as button 2.
#pragma once
#include "app/click_areas.h"

namespace dorva {

class CClickAreas final : public engine::CClickAreas {
 public:
  using engine::CClickAreas::CClickAreas;

 protected:
  int32_t PollButton(bool right_button, bool click_mode) override;
};

}  // namespace dorva
