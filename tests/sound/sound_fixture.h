// A headless platform that keeps what it mixes, an engine context, and a
// host that records what the sound manager tells the script.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_context.h"
#include "engine/sound_host.h"
#include "platform/headless/headless_platform.h"

namespace engine::testing {

// An entry held in memory, readable from any thread.
class MemoryEntry final : public IEntryStream {
 public:
  // The bytes are shared and constant, so an open entry stays valid after its MusicFiles is gone,
  // and readers on several threads need no lock.
  explicit MemoryEntry(std::shared_ptr<const std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}
  uint32_t Size() const override { return static_cast<uint32_t>(bytes_->size()); }
  // Keeps no position: each call names its own offset. At or past the end it returns 0, and a read
  // over the end is cut short, so offset 8 and n 5 on 10 bytes give 2. The offset must be tested
  // first, because the unsigned subtraction would wrap.
  size_t ReadAt(uint32_t offset, void* out, size_t n) const override {
    if (offset >= bytes_->size()) return 0;
    n = std::min(n, bytes_->size() - offset);
    std::memcpy(out, bytes_->data() + offset, n);
    return n;
  }

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

// Music files by exact name.
class MusicFiles {
 public:
  void Add(const std::string& name, std::vector<uint8_t> bytes) {
    // Adding a name again replaces its bytes, but entries opened earlier keep the old ones through
    // their shared pointer.
    files_[name] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  }
  std::unique_ptr<IEntryStream> Open(std::string_view name) {
    // The name is noted before the search, so asked also lists files that were not found.
    asked.emplace_back(name);
    auto it = files_.find(std::string(name));
    if (it == files_.end()) return nullptr;
    return std::make_unique<MemoryEntry>(it->second);
  }
  std::vector<std::string> asked;

 private:
  std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> files_;
};

// Stands in for the script side. Channel states are kept in the order they arrive, so a test can
// look at the last one or at the whole list; the two flags are set by the test.
class FakeSoundHost final : public ISoundHost {
 public:
  void SetChannelState(int32_t channel, uint8_t state) override { states.emplace_back(channel, state); }
  bool IsReactivated() override { return reactivated; }
  void ClearReactivated() override { reactivated = false; }
  bool IsSettingsSheetOpen() override { return sheet_open; }
  std::unique_ptr<IEntryStream> OpenBgmStreamFile(std::string_view name) override { return music.Open(name); }

  std::vector<std::pair<int32_t, uint8_t>> states;
  bool reactivated = false;
  bool sheet_open = false;
  MusicFiles music;
};

class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override { Make(); }
  // Can be called again after a change to options_, which the platform takes at construction. The
  // context goes first because it holds a raw pointer to the platform.
  void Make() {
    ctx_.reset();
    platform_.reset();
    options_.audio_capture = true;
    options_.log_boxes = false;
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    // The group volumes are fixed at 128 so that tests can tell a level that fell back to its
    // group from one they set.
    ctx_->settings.m_effectVolume = 128;
    ctx_->settings.m_voiceVolume = 128;
    ctx_->settings.m_musicVolume = 128;
  }
  plat::HeadlessAudio& audio() { return platform_->haudio(); }
  plat::VirtualClock& clock() { return platform_->vclock(); }
  EngineSettings& settings() { return ctx_->settings; }

  plat::HeadlessOptions options_;
  std::unique_ptr<plat::HeadlessPlatform> platform_;
  // Declared after platform_, so it is also destroyed before it at the end of a test.
  std::unique_ptr<EngineContext> ctx_;
  FakeSoundHost host_;
};

// The start-ups a test platform can refuse, with what a manager on SORBE's
// options (no codec probe) answers.
struct StartUpCase {
  const char* what;
  // Changes the platform in place, so it has to run before the manager starts up.
  void (*setup)(plat::HeadlessPlatform&);
  uint8_t status;
};
inline std::vector<StartUpCase> SorbeStartUpCases() {
  return {
      {"ready", [](plat::HeadlessPlatform&) {}, 0},
      {"no device", [](plat::HeadlessPlatform& p) { p.options().audio_available = false; }, 1},
      {"no cooperative level", [](plat::HeadlessPlatform& p) { p.haudio().faults.refuse_cooperative = true; }, 2},
      {"no primary buffer", [](plat::HeadlessPlatform& p) { p.haudio().faults.refuse_primary = true; }, 3},
      {"no codec", [](plat::HeadlessPlatform& p) { p.codecs().drivers.clear(); }, 0},
  };
}

// (s * gain) >> 16, the mixer's scaling.
inline int32_t Scaled(int32_t s, int32_t gain) { return gain == 65536 ? s : (s * gain) >> 16; }
// Clamps a sum of channels that was formed in 32 bits. 40000 becomes 32767, where a plain cast
// would wrap to -25536.
inline int16_t Saturate(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace engine::testing
