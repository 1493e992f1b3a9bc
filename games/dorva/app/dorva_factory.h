// Where DORVA's main window gets its engine objects: TRENK2's, with DORVA's
// sound system (VANTIS's streamed channel manager at 44100 Hz with the
// mutes), VANTIS's mixer form, TRENK2's layer manager making DORVA's
// message windows, DORVA's item popup, its interpreter over its save
// container, no CD-audio player and no system save file (the container is
// opened by each of its readers and writers).
#pragma once
#include <memory>

#include "games/trenk2/app/trenk2_factory.h"

namespace dorva {

class DorvaFactory : public trenk2::Trenk2Factory {
 public:
  explicit DorvaFactory(engine::EngineContext& ctx);
  ~DorvaFactory() override;

  // DORVA's sound system (games/dorva/sound/sound_manager.h).
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override;
  // The mixer lines as VANTIS sets them (SORBE's form: no mute, the music
  // percentage on the synthesizer line).
  std::unique_ptr<engine::IMixerVolume> CreateMixer() override;
  // TRENK2's layer manager with DORVA's window set.
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override;
  // DORVA's item popup on TRENK2's; the text popups stay TRENK2's.
  std::unique_ptr<engine::IItemPopup> CreateItemPopup() override;
  // DORVA's interpreter (games/dorva/script/script_context.h).
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override;
  std::unique_ptr<engine::CCdAudioPlayer> MakeCdAudioPlayer(int32_t, int32_t, int32_t) override { return nullptr; }
  std::unique_ptr<engine::ISaveFile> CreateSaveFile() override { return nullptr; }
};

}  // namespace dorva
