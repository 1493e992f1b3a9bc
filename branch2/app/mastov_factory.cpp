// MASTOV's engine objects.
#include "branch2/app/mastov_factory.h"
#include "branch2/media/layer_manager.h"
#include "branch2/media/mixer_volume.h"
#include "branch2/media/sound_manager.h"
#include "branch2/media/movie_player.h"

#include "branch2/script/script_context.h"
#include "engine/engine_context.h"
#include "graphics/gsf_player.h"
#include "graphics/movie_player.h"
#include "platform/platform.h"
#include "sound/mixer_volume.h"
#include "sound/panel_sound.h"
#include "sound/sound_system.h"
#include "storage/save_file.h"
#include "windows/cursor_set.h"

namespace branch2 {

MastovFactory::MastovFactory(engine::EngineContext& ctx) : ctx_(ctx) {}

MastovFactory::~MastovFactory() = default;

std::unique_ptr<engine::IMoviePlayer> MastovFactory::CreateMoviePlayer(plat::Window& window) {
  return std::make_unique<CMoviePlayer>(ctx_, window);
}

std::unique_ptr<engine::IMixerVolume> MastovFactory::CreateMixer() {
  return std::make_unique<CMixerVolume>(ctx_.platform->mixer(), &ctx_);
}

// The lambda captures nothing and gets the context and host as arguments, so it does not depend on
// this factory. CSoundManager without a prefix is this namespace's class, handed back as the
// engine's class of the same name.
std::unique_ptr<engine::ISoundSystem> MastovFactory::CreateSoundSystem(engine::ISoundHost* host) {
  // The shared sound system over the second branch's channel manager.
  return std::make_unique<engine::CSoundSystem>(ctx_, host, [](engine::EngineContext& ctx, engine::ISoundHost* h) {
    return std::unique_ptr<engine::CSoundManager>(std::make_unique<CSoundManager>(ctx, h));
  });
}

std::unique_ptr<engine::IPanelSound> MastovFactory::CreatePanelSound(engine::ISoundSystem* sound,
                                                                    engine::IDataSet* effects,
                                                                    engine::IDataSet* voices) {
  // The panel sound needs the concrete engine class. The cast gives null both for a null argument
  // and for a sound system of another kind, and the caller then gets no panel sound.
  auto* system = dynamic_cast<engine::CSoundSystem*>(sound);
  if (!system) return nullptr;
  return std::make_unique<engine::CPanelSound>(*system, effects, voices, ctx_.profile.wav_names_as_ogg);
}

std::unique_ptr<engine::ILayerManager> MastovFactory::CreateLayerManager() {
  auto layers = std::make_unique<CLayerManager>(ctx_);
  // The layer manager must exist first, because the frame player is built with a reference to it.
  // That reference stays good after the return, since only the owning pointer moves and not the
  // object.
  layers->SetFramePlayer(std::make_unique<engine::CGsfPlayer>(ctx_, *layers));
  return layers;
}

std::unique_ptr<engine::ISaveFile> MastovFactory::CreateSaveFile() {
  // The layout comes from the profile, as it does in the quick save code, so both count the same
  // slots.
  return std::make_unique<engine::CSaveFile>(engine::SaveLayout::Of(ctx_.profile));
}

std::unique_ptr<engine::IScriptContext> MastovFactory::CreateScriptContext() {
  return std::make_unique<CScriptContext>();
}

std::unique_ptr<engine::CCursorSet> MastovFactory::CreateCursorSet(plat::Window& window, engine::IDataSet* data) {
  return std::make_unique<engine::CCursorSet>(window, data);
}

std::unique_ptr<ICdAudioService> MastovFactory::CreateCdAudioPlayer(int32_t drive, int32_t a, int32_t b) {
  return std::make_unique<CdAudioService>(ctx_, drive, a, b);
}

std::unique_ptr<CPlainSet> MastovFactory::CreateDataSet(const std::filesystem::path& folder, std::string_view base,
                                                       uint32_t cache, bool sequential) {
  auto set = std::make_unique<CPlainSet>();
  // The result of Build is not passed on: the caller gets a set in either case and has to look at
  // the set itself to learn of a failure.
  set->Build(folder, base, cache, sequential);
  return set;
}

std::unique_ptr<CMessageWindowSet> MastovFactory::CreateMessageWindowSet(IPanelSurfaces* surfaces) {
  auto set = std::make_unique<CMessageWindowSet>(surfaces);
  // A set whose window cannot be made is destroyed here and null returned. The move is needed
  // because a unique_ptr cannot be copied out of the conditional.
  return set->Create() ? std::move(set) : nullptr;
}

}  // namespace branch2
