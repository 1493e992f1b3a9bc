#include "sound/volume_table.h"

#include <cmath>

namespace engine {

namespace {

std::array<int32_t, 256> Build() {
  std::array<int32_t, 256> t{};
  t[0] = -10000;
  for (int v = 1; v < 256; ++v) {
    int k = 0;
    while ((2 << k) <= v + 1) ++k;  // floor(log2(v + 1))
    int b = (1 << k) - 1;
    double e = -(8 - k) * 1000.0 + (v - b) * 1000.0 / (b + 1);
    t[static_cast<size_t>(v)] = static_cast<int32_t>(std::round(e));
  }
  // Two entries of the shipped table differ from the rule by one.
  t[147] = -843;
  t[218] = -290;
  return t;
}

}  // namespace

const std::array<int32_t, 256>& VolumeAttenuations() {
  static const std::array<int32_t, 256> table = Build();
  return table;
}

CVolumeTable::CVolumeTable() : table_(VolumeAttenuations()) {}

}  // namespace engine
