// Movie playback on FFmpeg's libraries: a file opened into a playback that
// shows its video over a rectangle of the window (the window's overlay),
// mixes its sound into the audio device as one more source, runs, pauses,
// resumes and stops, and reports its events (completion) through a private
// message posted to the queue.
//
// Pacing: a periodic timer of the platform clock decodes what is due. Under
// the real clock it runs on a thread of its own; under the virtual clock at
// each virtual moment on the thread that moves the clock, so a headless run
// shows the same frames at the same times run after run. The video frame on
// screen is the latest whose time has come; the sound plays from the start
// of the run at the output's own rate, converted to it.
//
// Only local files are read (no other protocol), and only the container
// formats of movie files (AVI and the common ones beside it).
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/types.h"

namespace plat {

class Clock;
class MessageQueue;
class PeriodicTimer;
class Window;
class MovieDecoder;

// Event codes a playback reports.
constexpr int32_t kMovieEventComplete = 1;
constexpr int32_t kMovieEventErrorAbort = 3;
constexpr int32_t kMovieEventClockChanged = 13;

class MoviePlayback {
 public:
  MoviePlayback(Clock& clock, Window& window, AudioDevice* audio);
  ~MoviePlayback();
  MoviePlayback(const MoviePlayback&) = delete;
  MoviePlayback& operator=(const MoviePlayback&) = delete;

  // Opens the file; false (with the reason in `error`) when it cannot be
  // played: missing, not a movie, no stream we can decode.
  bool Open(const std::filesystem::path& path, std::string* error);
  // Where the video is shown (window client coordinates); the picture is
  // scaled to it.
  void SetVideoRect(const Rect& area);
  // The sound's volume in hundredths of a decibel (0 full, -10000 silent).
  void SetVolume(int32_t hundredths_db);
  // Events are announced by posting a private message `code` to `queue`
  // (null: none).
  void SetNotify(MessageQueue* queue, uint32_t code);
  // Starts or resumes; false when nothing is open.
  bool Run();
  bool Pause();
  // Ends the playback: the timer stops, the sound leaves the mixer and the
  // overlay goes.
  void Stop();
  // The next pending event, false when none is pending.
  bool GetEvent(int32_t* code);
  bool running() const;
  // Milliseconds of the movie played so far.
  uint32_t Position() const;

 private:
  class Sound;
  void Tick();
  void TickLocked(uint32_t now);
  void PostEvent(int32_t code);
  uint32_t PositionLocked(uint32_t now) const;

  Clock& clock_;
  Window& window_;
  AudioDevice* audio_;
  std::unique_ptr<Sound> sound_;
  mutable std::mutex mu_;
  std::unique_ptr<MovieDecoder> decoder_;
  std::unique_ptr<PeriodicTimer> timer_;
  Rect area_;
  bool running_ = false;
  bool started_ = false;
  bool ended_ = false;
  uint32_t start_ = 0;        // clock time of position 0
  uint32_t paused_at_ = 0;
  int64_t last_shown_ = -1;   // time of the frame on screen
  uint64_t sound_ms_ = 0;     // sound decoded so far
  MessageQueue* queue_ = nullptr;
  uint32_t notify_code_ = 0;
  std::deque<int32_t> events_;
};

}  // namespace plat
