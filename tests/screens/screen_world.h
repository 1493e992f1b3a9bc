// The panels' test world with a screen manager on it: the main window's side
// of the manager recorded, sound channels that play while a test says so, and
// repaints that show the manager's copy of the screen.
#pragma once
#include <set>
#include <vector>

#include "../windows/window_world.h"
#include "engine/screen_host.h"
#include "screens/screen_manager.h"

namespace engine::testing {

class FakeChannels final : public ISoundManager {
 public:
  void UpdateFades(uint32_t) override {}
  bool IsChannelPlaying(int32_t channel) override { return playing.count(channel) != 0; }
  void StopChannel(int32_t channel, bool release) override {
    if (release) released.push_back(channel);
  }
  void SetEffectMute(bool) override {}
  void SetOutputPaused(bool) override {}
  std::set<int32_t> playing;
  std::vector<int32_t> released;
};

class FakeScreenHost : public IScreenManagerHost {
 public:
  void CancelMediaWait() override { ++media_cancels; }
  void ClearScriptInputState() override { ++input_clears; }
  void ScreenStackOverflow() override { ++overflows; }
  void SetMessageWindowsPointer(const plat::Point* p) override { pointers.push_back(p ? *p : plat::Point{-1, -1}); }
  ISoundManager* SoundChannels() override { return with_sound ? &channels : nullptr; }
  void ReadSlotThumbnails(CSurface&) override { ++thumbnail_reads; }
  int media_cancels = 0;
  int input_clears = 0;
  int overflows = 0;
  int thumbnail_reads = 0;
  bool with_sound = true;
  std::vector<plat::Point> pointers;
  FakeChannels channels;
};

// World and Host may be the fakes above or what derives from them.
template <class World = WindowWorld, class Host = FakeScreenHost>
struct BasicScreenWorld {
  explicit BasicScreenWorld(CScreenManager::ScreenMaker maker = {}) : manager(world.ctx(), std::move(maker)) {
    manager.ConnectHost(&host);
    world.compose = [this](CSurface& work, const plat::Rect& r) {
      if (CSurface* back = manager.BackBuffer()) work.Blit(plat::Point{r.left, r.top}, *back, r);
    };
  }
  ~BasicScreenWorld() { world.compose = nullptr; }
  // The messages posted to the main window since the last call.
  std::vector<plat::Message> Posted() {
    std::vector<plat::Message> out;
    plat::Message m;
    while (world.platform()->queue().Take(m)) out.push_back(m);
    return out;
  }

  World world;
  Host host;
  CScreenManager manager;
};
using ScreenWorld = BasicScreenWorld<>;

}  // namespace engine::testing
