/*
 * Reports 0 as its return value and through the optional result pointer.
 */
#include "app/stand_ins.h"

namespace engine {

uint8_t StandInSoundSystem::Init(uint32_t* result) {
  if (result) *result = 0;
  return 0;
}

}  // namespace engine
