#include "sound/midi_player.h"

#include "platform/platform.h"

namespace engine {

CMidiPlayer::CMidiPlayer(plat::Platform& platform) : out_(platform.OpenMidiOut()) {
  m_deviceAvailable = out_ ? 1 : 0;
}

CMidiPlayer::~CMidiPlayer() = default;

}  // namespace engine
