/*
 * Plays one movie at a time in a rectangle of the game window and posts a notice to the main
 * window's queue when it plays, pauses or stops. Open has to succeed before Play can, and Stop
 * also closes, so playing again needs a new Open. A movie that ends by itself or fails is only
 * reported by DrainEvents; closing it is left to the receiver.
 */
#include "games/vantis/app/movie_wnd.h"

#include <cmath>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "games/vantis/app/main_window.h"
#include "platform/movie.h"
#include "platform/platform.h"

namespace vantis {

namespace {

// Ids are never reused while the program runs.
uintptr_t g_nextId = 1;

}  // namespace

CMovieWnd::CMovieWnd(engine::EngineContext& ctx, plat::Window& parent) : ctx_(ctx), parent_(parent) {}

CMovieWnd::~CMovieWnd() { Close(); }

int32_t CMovieWnd::State() const {
  if (!playback_) return 255;
  if (playing_) return paused_ ? 2 : 1;
  return 0;
}

void CMovieWnd::SetWindowRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  rect_ = plat::Rect{x, y, x + width, y + height};
  if (playback_) playback_->SetVideoRect(rect_);
}

// Closing an open movie also resets rect_, while a rectangle set when nothing is open is kept.
// After a failure the window stays closed with id 0.
bool CMovieWnd::Open(const std::filesystem::path& path) {
  Close();
  auto playback = std::make_unique<plat::MoviePlayback>(ctx_.platform->clock(), parent_, ctx_.platform->audio());
  std::string reason;
  if (!playback->Open(path, &reason)) return false;
  playback_ = std::move(playback);
  id_ = g_nextId++;
  playback_->SetNotify(&ctx_.platform->queue(), kMsgMovieWndEvent);
  return true;
}

int32_t CMovieWnd::LevelToHundredthsDb(int32_t level) {
  if (level <= 0) return -10000;
  // Volume 255 gives level 1000 and 0, full level; volume 128 gives level 501 and -600, about 6 dB
  // down.
  return static_cast<int32_t>(2000.0 * std::log10(level / 1000.0));
}

void CMovieWnd::SetVolume(uint8_t volume) {
  if (playback_) playback_->SetVolume(LevelToHundredthsDb(LevelOf(volume)));
}

bool CMovieWnd::Play() {
  if (!playback_) return false;
  playback_->SetVideoRect(rect_);
  if (!playback_->Run()) return false;
  parent_.Raise();
  playing_ = 1;
  paused_ = false;
  Notify(kModePlay);
  if (ctx_.host) ctx_.host->RepaintRect(rect_);
  return true;
}

bool CMovieWnd::Pause() {
  if (!playback_ || !playing_ || paused_ || !playback_->Pause()) return false;
  paused_ = true;
  Notify(kModePause);
  return true;
}

bool CMovieWnd::Resume() {
  if (!playback_ || !playing_ || !paused_ || !playback_->Run()) return false;
  paused_ = false;
  Notify(kModePlay);
  return true;
}

bool CMovieWnd::Stop() {
  if (!playback_) return false;
  Close();
  return true;
}

void CMovieWnd::Close() {
  if (!playback_) return;
  // Posted while id_ still names this movie, since Notify reads it.
  if (playing_) Notify(kModeStop);
  playing_ = 0;
  paused_ = false;
  // Unhooked before Stop, so that stopping posts no further events.
  playback_->SetNotify(nullptr, kMsgMovieWndEvent);
  playback_->Stop();
  playback_.reset();
  id_ = 0;
  // The movie's place shows the game again.
  if (ctx_.host) ctx_.host->RepaintRect(rect_);
  rect_ = plat::Rect{0, 0, 0, 0};
  parent_.Raise();
}

void CMovieWnd::DrainEvents() {
  if (!playback_) return;
  int32_t code = 0;
  while (playback_ && playback_->GetEvent(&code))
    if (code == plat::kMovieEventComplete || code == plat::kMovieEventErrorAbort) Notify(kModeStop);
}

void CMovieWnd::Notify(intptr_t mode) {
  plat::Message m;
  m.kind = plat::MsgKind::kPrivate;
  m.code = kMsgMciWndNotifyMode;
  m.wparam = id_;
  m.lparam = mode;
  ctx_.platform->queue().Post(m);
}

}  // namespace vantis
