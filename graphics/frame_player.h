// The full-screen frame-animation player as the layer manager and the
// script commands see it. While an animation is loaded and playing, the
// screen shows its frame instead of the visible layer.
#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

class CSurface;

class IFramePlayer {
 public:
  virtual ~IFramePlayer() = default;

  // An animation is loaded and playing.
  virtual bool IsPlaying() const = 0;
  // The 640x480 frame on screen (null when none has been decoded). While an
  // animation plays it is the screen surface the transitions draw into.
  virtual CSurface* ShownFrame() const = 0;
  // The number of the frame on screen.
  virtual int32_t ShownFrameNumber() const = 0;
  // One step of the animation's commands; true when a step was made.
  virtual bool Step(uint32_t now) = 0;

  // The script's operations: load the animation `name` (false, silently, when
  // it cannot be read), start it with a branch parameter, finish it (its last
  // frame stays on the visible layer), free it.
  virtual bool Load(std::string_view name) = 0;
  virtual void Play(int32_t parameter) = 0;
  virtual void Finish() = 0;
  virtual void Close() = 0;

  // An animation is loaded (playing or not).
  virtual bool IsLoaded() const { return IsPlaying(); }
  // Finishes a playing animation and frees it (back to the title, a game
  // loaded from the save sheet).
  virtual void Stop() {
    if (IsPlaying()) Finish();
    Close();
  }
};

}  // namespace engine
