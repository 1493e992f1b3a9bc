/*
 * Gives the main window a CD player over track files: the program folder and the profile's folder
 * and stem name the tracks, a device is built on them, and the player drives that device through a
 * raw pointer.
 */
#include "branch2/app/cd_audio_service.h"

#include "engine/engine_context.h"
#include "engine/private_messages.h"
#include "platform/platform.h"
#include "sound/cd_track_decoder.h"

namespace branch2 {

namespace {

plat::CdTrackFolder TracksOf(const engine::EngineContext& ctx) {
  plat::CdTrackFolder t;
  t.game_folder = ctx.app.m_programFolder;
  t.folder = ctx.profile.cd_track_folder;
  t.stem = ctx.profile.cd_track_stem;
  return t;
}

}  // namespace

// device_ is declared before player_, so it already exists when device_.get() is taken; keep that
// member order.
CdAudioService::CdAudioService(engine::EngineContext& ctx, int32_t drive, int32_t first_track, int32_t last_track)
    : device_(std::make_unique<plat::CdAudioDevice>(*ctx.platform, TracksOf(ctx), engine::OpenCdTrack,
                                                    engine::kMsgMciNotify)),
      player_(std::make_unique<engine::CCdAudioPlayer>(ctx.platform->queue(), device_.get(), nullptr,
                                                       ctx.platform->clock(), drive, first_track, last_track)) {}

// The player closes the drive before the drive goes.
CdAudioService::~CdAudioService() { player_.reset(); }

}  // namespace branch2
