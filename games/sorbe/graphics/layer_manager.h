// SORBE's layer manager: the engine's 128 layers, their operations, the
// scroll view, the shake and the transition dispatcher, but nothing composed
// over the picture (the text lives in child windows) and no frame animation:
// the window shows the surface of the current screen layer, updated in
// place. What differs here: the start values of the layer text (white, 16,
// bold), the thumbnail, the coded layer text, the masked blend (a source
// without a mask is refused), the two mode bytes of the right-click menu
// and the paint of a pending transition picture. Its ".GAD" sprite
// animations (sprite_anim_set.h) draw their frames into the visible layer
// in place, on sheets kept as layers. The cross-fade and the rule
// transitions are the shared routines in SORBE's forms, which its factory
// sets (engine::TransitionForms::Sorbe()).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "games/sorbe/graphics/sprite_anim_set.h"
#include "games/sorbe/graphics/sprite_animations.h"
#include "graphics/layer_manager.h"

namespace sorbe {

// It answers the script's and the text popups' sprite-animation calls with
// its CSpriteAnimSet.
class CLayerManager : public engine::CLayerManager, public ISpriteAnimations {
 public:
  static constexpr int32_t kFrameAnimationNames = 16;
  static constexpr int32_t kThumbWidth = 160;
  static constexpr int32_t kThumbHeight = 120;
  static constexpr size_t kThumbBytes = size_t{kThumbWidth} * kThumbHeight * 3;

  // Without a maker the layer manager holds a CChildWindowSet.
  explicit CLayerManager(engine::EngineContext& ctx, WindowSetMaker make_windows = {});
  ~CLayerManager() override;

  // The screen surface, or the pending transition picture while one is set.
  void Paint(plat::Window& window, const plat::Rect* area) override;
  // The screen surface's `src` into `dc` at `dest`.
  void DrawScreen(engine::DrawContext& dc, const plat::Rect& src, plat::Point dest);

  // 160 x 120 pixels (blue, green, red; rows packed) of `layer` (-1 the
  // screen layer) from the screen position: each the mean of a 4 x 4 block,
  // at most width / 4 by height / 4 of them; pixels outside the surface
  // count as 0 and the rest of the buffer stays 0. All zero while hidden or
  // without a 32-bit surface.
  void MakeThumbnail(uint8_t* buffer, int32_t layer);
  bool MakeThumbnail(int32_t layer, int32_t width, int32_t height, uint8_t* bgr) override;

  // The coded text of op 91 (see the .cpp), `length` bytes at most.
  using engine::CLayerManager::DrawTextOnLayer;
  void DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const uint8_t* text, int32_t length,
                       const VariableReader& variables);
  void DrawCodedText(int32_t layer, int32_t x, int32_t y, const uint8_t* codes, int32_t length,
                     const VariableReader& variables) override {
    DrawTextOnLayer(layer, x, y, codes, length, variables);
  }

  // Both layers 0..127 with 32-bit surfaces, the source with a mask; else nothing.
  void BlendLayerRectMasked(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dst_layer,
                            int32_t dx, int32_t dy, int32_t weight) override;

  // 1: both mode bytes; 2: the scroll view's flags; 3: the shake's bytes;
  // from 255 on: all of them.
  void ResetMode(uint8_t what) override;

  // The picture a transition shows in place of the screen (null: none):
  // the shared transition picture, here over the screen from its top left.
  // The cross-fade and the rule loop set it themselves (the shared routines,
  // in the forms the factory chose: engine::TransitionForms::Sorbe()).
  void SetPendingTransition(std::unique_ptr<engine::CSurface> picture);
  engine::CSurface* pending_transition() const { return m_transitionPicture.get(); }
  // The sprite animations (made with the layer manager; tests put their own).
  void SetAnimations(std::unique_ptr<CSpriteAnimSet> animations) { m_animations = std::move(animations); }
  CSpriteAnimSet& animations() { return *m_animations; }
  ISpriteAnimations* sprite_animations() { return this; }

  // ---- Sprite-animation layers -------------------------------------------------
  // Layer AND 127 loses its surface, then gets the sheet of the set's Load
  // (or none); true when it has one.
  bool LoadAnimationLayer(int32_t layer, std::string_view name) override;
  // The running slots on layer AND 127 reset, then its surface deleted.
  void FreeAnimationLayer(int32_t layer) override;
  // For layers 0 to 127: the surface deleted when a slot in use names the
  // layer, then every slot naming it reset.
  void FreeAllAnimationLayers();
  // The set's Tick; false.
  bool TickAnimations(uint32_t frames);

  // ISpriteAnimations: the set's operations.
  void Play(int32_t first, int32_t last) override { m_animations->Play(first, last); }
  void Resume(int32_t first, int32_t last) override { m_animations->Resume(first, last); }
  void Stop(int32_t keep, int32_t first, int32_t last) override { m_animations->Stop(keep, first, last); }
  bool Assign(int32_t slot, int32_t definition, int32_t start_frame, int32_t variable) override {
    return m_animations->Assign(slot, definition, start_frame, variable);
  }
  void CloseDefinitions() override { m_animations->CloseDefinitions(); }
  void SetLoop(int32_t slot, int32_t flag) override { m_animations->SetLoop(slot, flag); }
  void Move(int32_t slot, int32_t x, int32_t y) override { m_animations->Move(slot, x, y); }

  uint8_t& m_suspendedMode = m_motion.suspended_mode;
  uint8_t& m_suspendedScrollOn = m_motion.suspended_scroll_on;
  uint8_t& m_suspendedShakeOn = m_motion.suspended_shake_on;
  std::unique_ptr<CSpriteAnimSet> m_animations;
  std::array<std::string, kFrameAnimationNames> m_frameAnimationNames;
};

}  // namespace sorbe
