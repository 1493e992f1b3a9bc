// The name a benchmark gives each form of the pixel kernels.
#pragma once
#include "graphics/pixel_kernels.h"

inline const char* SimdLevelName(engine::SimdLevel l) {
  switch (l) {
    case engine::SimdLevel::kPlain: return "plain";
    case engine::SimdLevel::kSse2: return "sse2";
    case engine::SimdLevel::kAvx2: return "avx2";
  }
  return "?";
}
