// TRENK2's frame-animation player: KOLVEN's reader and command list, but a
// present draws the frame over the whole 640x480 screen surface (the
// visible layer) and repaints that area before the double buffer flips, so
// the layer always holds what is shown; finishing then only stops the
// animation (no copy, no repaint).
#pragma once
#include "graphics/gsf_player.h"

namespace trenk2 {

class CGsfPlayer : public engine::CGsfPlayer {
 public:
  CGsfPlayer(engine::EngineContext& ctx, engine::IFramePlayerHost& layers, engine::IGsfSoundCues* cues = nullptr,
             plat::Clock* clock = nullptr)
      : engine::CGsfPlayer(ctx, layers, cues, clock), host_(layers) {}

  bool PresentStep() override;
  // While it plays unpaused: it stops where it stands.
  void Finish() override;

 private:
  engine::IFramePlayerHost& host_;
};

}  // namespace trenk2
