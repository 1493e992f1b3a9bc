/*
 * Builds the engine objects in which TRENK2 differs from the KOLVEN factory, all on the shared
 * engine context. Layer managers come from one helper that takes the maker of the message windows,
 * so a derived program can swap the windows and keep the rest. Popups are made through the popup
 * set.
 */
#include "games/trenk2/app/trenk2_factory.h"

#include "engine/engine_context.h"
#include "games/trenk2/graphics/gsf_player.h"
#include "games/trenk2/graphics/layer_manager.h"
#include "games/trenk2/popups/popups.h"
#include "games/trenk2/script/script_context.h"
#include "games/trenk2/sound/sound_manager.h"
#include "games/trenk2/windows/message_window_set.h"
#include "graphics/gsf_player.h"
#include "popups/popup_set.h"

namespace trenk2 {

Trenk2Factory::Trenk2Factory(engine::EngineContext& ctx) : engine::KolvenFactory(ctx) {}

Trenk2Factory::~Trenk2Factory() = default;

std::unique_ptr<engine::ISoundSystem> Trenk2Factory::CreateSoundSystem(engine::ISoundHost* host) {
  return MakeSoundSystem(ctx_, host);
}

namespace {

// TRENK2's layer manager owns its frame-animation player and the cues' link.
class Trenk2LayerManager final : public CLayerManager {
 public:
  Trenk2LayerManager(engine::EngineContext& ctx, WindowSetMaker make)
      : CLayerManager(ctx, std::move(make)), cues_(engine::MakeMainWindowCues(ctx)) {
    // The player keeps a reference to this manager and gets a plain pointer to the cues, so it is
    // made here, once the base and cues_ exist.
    SetFramePlayer(std::make_unique<CGsfPlayer>(ctx, *this, cues_.get()));
  }
  // cues_ is destroyed before the base, which holds the player; dropping the player first keeps it
  // from outliving its cues.
  ~Trenk2LayerManager() override { SetFramePlayer(nullptr); }

 private:
  std::unique_ptr<engine::IGsfSoundCues> cues_;
};

}  // namespace

std::unique_ptr<engine::ILayerManager> Trenk2Factory::MakeLayerManager(engine::CLayerManager::WindowSetMaker make) {
  // The transitions' forms are TRENK2's from the layer manager's constructor.
  return std::make_unique<Trenk2LayerManager>(ctx_, std::move(make));
}

std::unique_ptr<engine::ILayerManager> Trenk2Factory::CreateLayerManager() {
  return MakeLayerManager([](engine::CLayerManager&) -> std::unique_ptr<engine::IMessageWindowSet> {
    return std::make_unique<trenk2::CMessageWindowSet>();
  });
}

std::unique_ptr<engine::IScriptContext> Trenk2Factory::CreateScriptContext() {
  return std::make_unique<CScriptContext>();
}

std::unique_ptr<engine::IItemPopup> Trenk2Factory::CreateItemPopup() {
  // popups_ is dereferenced on the next line, so this call has to come first.
  Popups();
  return popups_->MakeItemPopup<CItemPopupWnd>();
}

std::unique_ptr<engine::IPopupWindow> Trenk2Factory::CreateTextPopup(int32_t n) {
  Popups();
  return popups_->MakeTextPopup<CTextPopupWnd>(n);
}

}  // namespace trenk2
