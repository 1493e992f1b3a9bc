// Option pages over variables and header values held in memory.
#pragma once
#include <array>
#include <map>

#include "engine/option_page_model.h"

namespace engine::testing {

class MemoryPages final : public OptionPageSet {
 public:
  // Entries start at -1, so a test can tell one that was never written from a stored 0.
  MemoryPages() { header.fill(-1); }
  int32_t Variable(uint32_t i) const override {
    auto it = vars.find(i);
    // A variable never set reads as 0 and is not added to the map.
    return it == vars.end() ? 0 : it->second;
  }
  void SetVariable(uint32_t i, int32_t v) override { vars[i] = v; }
  // A negative index turns into a huge one, and at() throws.
  int32_t HeaderValue(int32_t i) const override { return header.at(static_cast<size_t>(i)); }
  void SetHeaderValue(int32_t i, int32_t v) override { header.at(static_cast<size_t>(i)) = v; }
  std::map<uint32_t, int32_t> vars;
  std::array<int32_t, kValues> header{};
};

}  // namespace engine::testing
