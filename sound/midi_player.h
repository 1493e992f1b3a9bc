// The MIDI sequencer. For now only the part the start-up needs: whether a MIDI
// output exists.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/audio_devices.h"

namespace plat {
class Platform;
}

namespace engine {

class CMidiPlayer {
 public:
  explicit CMidiPlayer(plat::Platform& platform);
  virtual ~CMidiPlayer();

  // A MIDI output could be opened at construction.
  uint8_t m_deviceAvailable = 0;

 private:
  std::unique_ptr<plat::MidiOut> out_;
};

}  // namespace engine
