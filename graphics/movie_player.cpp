/*
 * Plays one movie at a time in the owner's window. Open creates the playback, Play connects it to
 * the message queue and starts it, HandleEvents drains its events, and Stop frees it and has the
 * game repainted. m_state is 1 while playing and 2 while paused; Pause, Resume and Stop check it
 * and refuse when it does not fit.
 */
#include "graphics/movie_player.h"

#include <cstdio>
#include <cstdlib>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "platform/movie.h"
#include "platform/platform.h"
#include "sound/volume_table.h"

namespace engine {

namespace {

// The failure code of a file that cannot be played.
constexpr uint32_t kCannotRender = 0x80004005u;

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%x", v);
  return buf;
}

}  // namespace

// Both flags are static and so shared by all players. They make a Stop or Release reached from
// within another one return at once instead of tearing down twice.
bool CMoviePlayer::s_stopping = false;
bool CMoviePlayer::s_releasing = false;

// The event code is the index, so the order and the empty places must stay. Codes 0, 14 and 15 and
// those outside the table give an empty name, which makes LogEvent print numbers instead.
std::string_view MovieEventName(int32_t code) {
  static constexpr std::string_view kNames[] = {
      "",
      "EC_COMPLETE",
      "EC_USERABORT",
      "EC_ERRORABORT",
      "EC_TIME",
      "EC_REPAINT",
      "EC_STREAM_ERROR_STOPPED",
      "EC_STREAM_ERROR_STILLPLAYING",
      "EC_ERROR_STILLPLAYING",
      "EC_PALETTE_CHANGED",
      "EC_VIDEO_SIZE_CHANGED",
      "EC_QUALITY_CHANGE",
      "EC_SHUTTING_DOWN",
      "EC_CLOCK_CHANGED",
      "",
      "",
      "EC_OPENING_FILE",
      "EC_BUFFERING_DATA",
      "EC_FULLSCREEN_LOST",
      "EC_ACTIVATE",
      "EC_NEED_RESTART",
      "EC_WINDOW_DESTROYED",
      "EC_DISPLAY_CHANGED",
      "EC_STARVATION",
      "EC_OLE_EVENT",
      "EC_NOTIFY_WINDOW",
      "EC_STREAM_CONTROL_STOPPED",
      "EC_STREAM_CONTROL_STARTED",
      "EC_END_OF_SEGMENT",
      "EC_SEGMENT_STARTED",
  };
  if (code < 0 || code >= static_cast<int32_t>(std::size(kNames))) return "";
  return kNames[code];
}

CMoviePlayer::CMoviePlayer(EngineContext& ctx, plat::Window& owner)
    : m_owner(owner), m_videoRect(plat::kScreenRect), ctx_(ctx) {}

CMoviePlayer::~CMoviePlayer() { Release(); }

void CMoviePlayer::Debug(std::string line) {
  // The environment variable decides only about stderr; debug_ receives each line either way.
  // Printing comes first because the string is moved away afterwards.
  if (std::getenv("VN_DEBUG_OUTPUT")) std::fputs(line.c_str(), stderr);
  debug_.push_back(std::move(line));
}

void CMoviePlayer::LogCreateError(const std::string& reason) { Debug("default : " + reason + "\n"); }

void CMoviePlayer::LogRenderError(int32_t result) { Debug("default : " + Hex(static_cast<uint32_t>(result)) + "\n"); }

void CMoviePlayer::LogEvent(int32_t code, int32_t result) {
  std::string_view name = MovieEventName(code);
  if (!name.empty()) {
    Debug(std::string(name) + "\n");
    return;
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "Other Event = %x ( %d ) : hResult = %x ( %d )\n", static_cast<uint32_t>(code), code,
                static_cast<uint32_t>(result), result);
  Debug(buf);
}

void CMoviePlayer::SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  m_videoRect = plat::Rect{x, y, x + width, y + height};
  // Without a playback or an overlay the rectangle is just kept, and Play hands it over later.
  if (m_graph && m_owner.HasOverlay()) m_graph->SetVideoRect(m_videoRect);
}

bool CMoviePlayer::Open(const std::filesystem::path& path) {
  Release();
  // Held locally until it has opened, so m_graph does not receive a playback that failed. The
  // previous movie is already released by then.
  auto graph = std::make_unique<plat::MoviePlayback>(ctx_.platform->clock(), m_owner, ctx_.platform->audio());
  std::string reason;
  if (!graph->Open(path, &reason)) {
    LogRenderError(static_cast<int32_t>(kCannotRender));
    if (!reason.empty()) Debug(reason + "\n");
    return false;
  }
  m_graph = std::move(graph);
  m_state = 0;
  return true;
}

bool CMoviePlayer::Play() {
  if (!m_graph) return false;
  m_owner.Raise();
  // Notification, volume and rectangle are set before Run, so they are in force from the start.
  m_graph->SetNotify(&ctx_.platform->queue(), kNotifyMessage);
  m_graph->SetVolume(CVolumeTable().Lookup(m_volume));
  m_graph->SetVideoRect(m_videoRect);
  if (ctx_.host) ctx_.host->RepaintRect(m_videoRect);
  if (!m_graph->Run()) return false;
  m_state = 1;
  return true;
}

bool CMoviePlayer::Pause() {
  // The state changes only after the playback has accepted the pause; Resume follows the same
  // rule.
  if (m_state != 1 || !m_graph || !m_graph->Pause()) return false;
  m_state = 2;
  return true;
}

bool CMoviePlayer::Resume() {
  if (m_state != 2 || !m_graph || !m_graph->Run()) return false;
  m_state = 1;
  return true;
}

bool CMoviePlayer::Stop() {
  if (s_stopping) return true;
  if (m_state != 1 && m_state != 2) return false;
  s_stopping = true;
  if (m_graph) {
    // The queue is disconnected before the playback is stopped, so that it is not notified of the
    // stopping itself.
    m_graph->SetNotify(nullptr, kNotifyMessage);
    m_graph->Stop();
  }
  Release();
  m_state = 0;
  // The video's place shows the game again.
  if (ctx_.host) ctx_.host->RepaintRect(m_videoRect);
  s_stopping = false;
  return true;
}

// Returns 2 for completion, 1 if the clock changed, else 0. Completion returns at once, even after
// a clock change, and leaves m_state as it is; freeing the movie is left to Stop.
int32_t CMoviePlayer::HandleEvents() {
  if (!m_graph) return 0;
  int32_t result = 0;
  int32_t code = 0;
  // Only what is pending is drained: nothing here waits for the next event.
  while (m_graph->GetEvent(&code)) {
    if (code == plat::kMovieEventComplete) return 2;
    LogEvent(code, 0);
    if (code == plat::kMovieEventClockChanged) result = 1;
  }
  return result;
}

void CMoviePlayer::Release() {
  if (s_releasing) return;
  s_releasing = true;
  // Destroying the playback happens under the flag, so a nested Release does not reset the pointer
  // a second time.
  m_graph.reset();
  s_releasing = false;
}

}  // namespace engine
