// The movie player: a movie file played over a rectangle of the game
// screen in the main window, with its sound through the program's audio
// output. The main window makes one at its creation and keeps it; the movie
// command opens and plays a movie and waits; the main window's handlers end
// the wait when the movie completes or the player clicks, pause and resume it
// with the program's activation and stop it on the way back to the title.
//
// The playback is our platform's (FFmpeg behind it): its video is the
// window's overlay, its events arrive as the private message 0x713. Event
// codes: 1 complete, 13 the clock changed; the others are only logged.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_objects.h"
#include "platform/types.h"

namespace plat {
class MoviePlayback;
class Window;
}  // namespace plat

namespace engine {

class EngineContext;

class CMoviePlayer : public IMoviePlayer {
 public:
  CMoviePlayer(EngineContext& ctx, plat::Window& owner);
  ~CMoviePlayer() override;
  CMoviePlayer(const CMoviePlayer&) = delete;
  CMoviePlayer& operator=(const CMoviePlayer&) = delete;

  int32_t State() const override { return m_state; }
  void SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  bool Open(const std::filesystem::path& path) override;
  void SetVolume(uint8_t volume) override { m_volume = volume; }
  bool Play() override;
  bool Pause() override;
  bool Resume() override;
  bool Stop() override;
  int32_t HandleEvents() override;
  void Release();

  void LogCreateError(const std::string& reason);
  void LogRenderError(int32_t result);
  // An event code drained from the movie, as a debug line.
  virtual void LogEvent(int32_t code, int32_t result);
  // The debug lines written so far (they also go to standard error when
  // VN_DEBUG_OUTPUT is set).
  const std::vector<std::string>& debug_lines() const { return debug_; }
  plat::MoviePlayback* playback() { return m_graph.get(); }

  // Fields, in the order the engine knows them.
  plat::Window& m_owner;
  plat::Rect m_videoRect;
  std::unique_ptr<plat::MoviePlayback> m_graph;
  uint8_t m_volume = 127;
  int32_t m_state = 255;

  static constexpr uint32_t kNotifyMessage = 0x713;

 protected:
  void Debug(std::string line);

 private:
  EngineContext& ctx_;
  std::vector<std::string> debug_;
  static bool s_stopping;
  static bool s_releasing;
};

// The name of an event code as the debug lines give it ("" for unknown codes).
std::string_view MovieEventName(int32_t code);

}  // namespace engine
