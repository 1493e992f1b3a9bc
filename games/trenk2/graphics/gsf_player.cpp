/*
 * Shows finished frames from two alternating buffers and stops the animation.
 */
#include "games/trenk2/graphics/gsf_player.h"

namespace trenk2 {

bool CGsfPlayer::PresentStep() {
  Buffer& back = m_buffers[m_backIndex];
  if (!back.ready || !back.surface) return false;
  m_shownIndex = m_backIndex;
  host_.ShowFrameOnLayer(*back.surface);
  // Flips between 0 and 1; a frame not ready returns earlier and keeps its turn.
  m_backIndex ^= 1;
  return true;
}

void CGsfPlayer::Finish() {
  if (!m_loaded || m_paused || !m_playing) return;
  m_playing = 0;
}

}  // namespace trenk2
