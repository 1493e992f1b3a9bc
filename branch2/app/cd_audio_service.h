// What MASTOV's main window asks of its CD-audio player: the fade step of
// the slow update, pausing and resuming with the program's activation, and
// closing the device for the colour fill of op 85. The player itself (CD
// tracks from the game folder) comes with its own item; until then the
// factory gives the stand-in below, which plays nothing.
#pragma once
#include <cstdint>

namespace branch2 {

class ICdAudioService {
 public:
  virtual ~ICdAudioService() = default;
  virtual void FadeStep(uint32_t now) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual bool IsDeviceOpen() const = 0;
  virtual void CloseDevice() = 0;
  // The device reported a successful end of play.
  virtual void OnPlayNotify() {}
};

// A player without tracks: nothing plays, nothing fades.
class SilentCdAudio final : public ICdAudioService {
 public:
  // Its drive (-1 the first) and the two numbers the main window opens it
  // with, as the real player takes them.
  SilentCdAudio(int32_t drive, int32_t a, int32_t b) : m_drive(drive), m_a(a), m_b(b) {}
  void FadeStep(uint32_t) override {}
  void Pause() override {}
  void Resume() override {}
  bool IsDeviceOpen() const override { return false; }
  void CloseDevice() override {}

  int32_t m_drive;
  int32_t m_a;
  int32_t m_b;
};

}  // namespace branch2
