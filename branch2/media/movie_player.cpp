/*
 * Keeps the path last given to Open, because Play in state 1 stops and must hand that path to the
 * base class again before starting; a failed reopen returns false.
 */
#include "branch2/media/movie_player.h"

#include <string>

#include "platform/movie.h"

namespace branch2 {

bool CMoviePlayer::Open(const std::filesystem::path& path) {
  m_opened = path;
  return engine::CMoviePlayer::Open(path);
}

bool CMoviePlayer::Play() {
  if (m_state == 1) {
    Stop();
    if (!engine::CMoviePlayer::Open(m_opened)) return false;
  }
  return engine::CMoviePlayer::Play();
}

void CMoviePlayer::ReportEvent(int32_t code, int32_t) {
  const std::string_view name = engine::MovieEventName(code);
  Debug(name.empty() ? std::string() : std::string(name) + "\n");
}

}  // namespace branch2
