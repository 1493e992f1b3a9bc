// A headless platform that keeps what it mixes, an engine context, and a
// host that records what the sound manager tells the script.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/engine_context.h"
#include "engine/sound_host.h"
#include "platform/headless/headless_platform.h"

namespace engine::testing {

class FakeSoundHost final : public ISoundHost {
 public:
  void SetChannelState(int32_t channel, uint8_t state) override { states.emplace_back(channel, state); }
  bool IsReactivated() override { return reactivated; }
  void ClearReactivated() override { reactivated = false; }
  bool IsSettingsSheetOpen() override { return sheet_open; }

  std::vector<std::pair<int32_t, uint8_t>> states;
  bool reactivated = false;
  bool sheet_open = false;
};

class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override { Make(); }
  void Make() {
    ctx_.reset();
    platform_.reset();
    options_.audio_capture = true;
    options_.log_boxes = false;
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    ctx_->settings.m_effectVolume = 128;
    ctx_->settings.m_voiceVolume = 128;
    ctx_->settings.m_musicVolume = 128;
  }
  plat::HeadlessAudio& audio() { return platform_->haudio(); }
  plat::VirtualClock& clock() { return platform_->vclock(); }
  EngineSettings& settings() { return ctx_->settings; }

  plat::HeadlessOptions options_;
  std::unique_ptr<plat::HeadlessPlatform> platform_;
  std::unique_ptr<EngineContext> ctx_;
  FakeSoundHost host_;
};

// (s * gain) >> 16, the mixer's scaling.
inline int32_t Scaled(int32_t s, int32_t gain) { return gain == 65536 ? s : (s * gain) >> 16; }
inline int16_t Saturate(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace engine::testing
