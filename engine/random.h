// The engine's random numbers: the C runtime's generator of the original
// program, x = x * 214013 + 2531011, result (x >> 16) & 0x7FFF. Scenario
// value operands, transitions and shuffles all draw from the one instance.
#pragma once
#include <cstdint>

namespace engine {

class RuntimeRandom {
 public:
  void SetState(uint32_t state) { state_ = state; }
  int32_t Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
  }
  uint32_t state() const { return state_; }

 private:
  uint32_t state_ = 1;
};

}  // namespace engine
