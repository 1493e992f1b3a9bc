// The MIDI sequencer. For now only what start-up and the main window need:
// whether a MIDI output exists, and the stop and pause calls (which have
// nothing to act on until songs can be played).
#pragma once
#include <cstdint>
#include <memory>

#include "engine/engine_objects.h"
#include "platform/audio_devices.h"

namespace plat {
class Platform;
}

namespace engine {

class CMidiPlayer : public IMidiPlayer {
 public:
  explicit CMidiPlayer(plat::Platform& platform);
  ~CMidiPlayer() override;

  bool IsDeviceAvailable() const override { return m_deviceAvailable != 0; }
  bool IsPlaying() override { return m_playing != 0; }
  void Stop() override { m_playing = 0; }
  void ClearCurrentSong() override {}
  void SetPaused(uint8_t paused) override { m_paused = paused; }
  bool IsFading() override { return m_fadeOutPending != 0 || m_fadeInPending != 0; }

  // A MIDI output could be opened at construction.
  uint8_t m_deviceAvailable = 0;
  uint8_t m_playing = 0;
  uint8_t m_paused = 0;
  uint8_t m_fadeOutPending = 0;
  uint8_t m_fadeInPending = 0;

 private:
  std::unique_ptr<plat::MidiOut> out_;
};

}  // namespace engine
