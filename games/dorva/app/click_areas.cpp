/*
 * Runs the shared poll first, then checks held keys only if that found nothing.
 */
#include "games/dorva/app/click_areas.h"

#include "engine/keyboard_state.h"
#include "platform/keys.h"

namespace dorva {

int32_t CClickAreas::PollButton(bool right_button, bool click_mode) {
  const int32_t b = engine::CClickAreas::PollButton(right_button, click_mode);
  const engine::CKeyboardState* kb = keyboard();
  // A nonzero base result stands, and without a keyboard the base answer is final.
  if (!click_mode || b != 0 || !kb) return b;
  for (uint32_t vk : {plat::kVkReturn, plat::kVkLButton})
    if (kb->IsDown(vk) && kb->WentDown(vk)) return 2;
  return b;
}

}  // namespace dorva
