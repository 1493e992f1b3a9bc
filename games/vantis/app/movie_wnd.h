// VANTIS's movie window: one movie at a time over a rectangle of the game
// screen, on our platform's movie playback (its video in the window's
// overlay, its sound straight into the audio device). Every window opened
// gets an id of its own, never used again, so a stop notice that arrives
// late (after a close, or from an earlier movie) is recognised and ignored.
// The playback's events come back as a private message the main window hands
// to `DrainEvents`, which posts the mode notice (kMsgMciWndNotifyMode, the
// id in wParam, the mode in lParam) to the main window's queue.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/engine_objects.h"
#include "platform/types.h"

namespace plat {
class MoviePlayback;
class Window;
}  // namespace plat

namespace engine {
class EngineContext;
}

namespace vantis {

// The playback's events, posted by the playback to the main window.
constexpr uint32_t kMsgMovieWndEvent = 0x4C9;

class CMovieWnd final : public engine::IMoviePlayer {
 public:
  static constexpr intptr_t kModeStop = 525, kModePlay = 526, kModePause = 529;

  CMovieWnd(engine::EngineContext& ctx, plat::Window& parent);
  ~CMovieWnd() override;
  CMovieWnd(const CMovieWnd&) = delete;
  CMovieWnd& operator=(const CMovieWnd&) = delete;

  // 255 closed, 0 open, 1 playing, 2 paused.
  int32_t State() const override;
  void SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool Open(const std::filesystem::path& path) override;
  // 0-255; the playback's level is volume x 1000 / 255 of full.
  void SetVolume(uint8_t volume) override;
  bool Play() override;
  bool Pause() override;
  bool Resume() override;
  // Stops and closes.
  bool Stop() override;
  int32_t HandleEvents() override { return 0; }
  // The pending events turned into mode notices.
  void DrainEvents();
  // The open window's id, 0 while closed.
  uintptr_t id() const { return id_; }
  // 2000 x log10(level / 1000) hundredths of a decibel, -10000 for 0.
  static int32_t LevelToHundredthsDb(int32_t level);
  static int32_t LevelOf(uint8_t volume) { return volume * 1000 / 255; }

 private:
  void Close();
  void Notify(intptr_t mode);

  engine::EngineContext& ctx_;
  plat::Window& parent_;
  std::unique_ptr<plat::MoviePlayback> playback_;
  plat::Rect rect_{0, 0, 0, 0};
  uintptr_t id_ = 0;
  uint8_t playing_ = 0;
  bool paused_ = false;
};

}  // namespace vantis
