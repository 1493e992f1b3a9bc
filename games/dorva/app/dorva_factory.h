// Where DORVA's main window gets its engine objects: TRENK2's, with DORVA's
// interpreter over its save container, no CD-audio player and no system
// save file (the container is opened by each of its readers and writers).
#pragma once
#include <memory>

#include "games/trenk2/app/trenk2_factory.h"

namespace dorva {

class DorvaFactory : public trenk2::Trenk2Factory {
 public:
  explicit DorvaFactory(engine::EngineContext& ctx);
  ~DorvaFactory() override;

  // STAND-IN: D05 gives DORVA's sound manager here; TRENK2's until then.
  std::unique_ptr<engine::ISoundSystem> CreateSoundSystem(engine::ISoundHost* host) override;
  // STAND-IN: D05 gives DORVA's layer manager (TRENK2's with DORVA's window
  // sets) here; TRENK2's until then.
  std::unique_ptr<engine::ILayerManager> CreateLayerManager() override;
  // DORVA's interpreter (games/dorva/script/script_context.h).
  std::unique_ptr<engine::IScriptContext> CreateScriptContext() override;
  std::unique_ptr<engine::CCdAudioPlayer> MakeCdAudioPlayer(int32_t, int32_t, int32_t) override { return nullptr; }
  std::unique_ptr<engine::ISaveFile> CreateSaveFile() override { return nullptr; }
};

}  // namespace dorva
