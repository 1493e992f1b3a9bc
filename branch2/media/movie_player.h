// MASTOV's movie player: the engine's, except that playing while a movie
// runs starts it over, and an event code without a name writes an empty
// debug line.
#pragma once
#include <cstdint>
#include <filesystem>

#include "graphics/movie_player.h"

namespace branch2 {

class CMoviePlayer : public engine::CMoviePlayer {
 public:
  using engine::CMoviePlayer::CMoviePlayer;

  bool Open(const std::filesystem::path& path) override;
  // A running movie is stopped first; the stop releases its playback, so
  // the movie is opened again and starts over.
  bool Play() override;
  // The event's name and a line break; an empty line for a code without one.
  void LogEvent(int32_t code, int32_t result) override { ReportEvent(code, result); }
  void ReportEvent(int32_t code, int32_t parameter);

 private:
  std::filesystem::path m_opened;
};

}  // namespace branch2
