// TRENK2's layer manager: KOLVEN's compositor (128 layers, the visible
// layer, the work surface, the frame animation, the message windows, the
// scroll view and shake, the transitions) with TRENK2's forms of a few
// operations: the save thumbnail (nearest pixels at the program's thumbnail
// size), the three display groups hidden around the popup menu, the coded
// text of op 91 (code 2 switches a shadow), the wrapped text of op 239
// (lines until the text is used up), and the mosaic and stripe transitions.
//
// What it keeps as KOLVEN's: composing (while a transition runs the screen
// surface goes straight to the window without the message windows; else
// the screen, the scroll view's viewport over it, then the windows), the
// rectangle query (BlitToLayer), the destruction order, and the scroll view
// and shake (engine::ScreenMotion). The cross-fade and the rule transitions
// are the shared routines in TRENK2's forms (engine::TransitionForms::Trenk2(),
// which the constructor sets).
#pragma once
#include <array>
#include <cstdint>

#include "graphics/layer_manager.h"

namespace trenk2 {

class CLayerManager : public engine::CLayerManager {
 public:
  static constexpr int32_t kGroups = 3;

  explicit CLayerManager(engine::EngineContext& ctx, WindowSetMaker make_windows = {});
  ~CLayerManager() override;

  // ---- Save thumbnail ---------------------------------------------------------
  // The program's thumbnail size W x H (3 bytes a pixel, blue, green, red,
  // rows top-down): zeroed, then pixel (x, y) takes the source's pixel at
  // (visible x + x * width / W, visible y + y * height / H), width and height
  // the source's. Samples outside the source stay 0; no source, or an 8-bit
  // one: all black.
  void MakeThumbnail(uint8_t* buffer, const engine::CSurface* source);
  // The script's form: the program's size only; layer -1 is the screen
  // surface (the animation's frame while one plays).
  bool MakeThumbnail(int32_t layer, int32_t width, int32_t height, uint8_t* bgr) override;

  // ---- Display groups ----------------------------------------------------------
  // Hiding moves each group's current byte into its saved byte and clears
  // it: group 1 always, group 2 for kind 2 or -1, group 3 for kind 3 or -1.
  // Showing moves the saved bytes back the same way. Nothing draws by them;
  // they are kept for what asks.
  void HideLayerGroups(int32_t kind, bool hide);
  uint8_t GroupShown(int32_t group) const { return m_groups[Group(group)]; }
  uint8_t GroupSaved(int32_t group) const { return m_groupsSaved[Group(group)]; }
  void SetGroupShown(int32_t group, uint8_t value) { m_groups[Group(group)] = value; }

  // ---- Layer text -----------------------------------------------------------------
  // Op 91: the codes of the shared reader, each character drawn at the
  // running x with the surface's string drawing, its black shadow while
  // code 2 has switched it on; the text's line, 2 pixels larger on every
  // side, repainted when the layer is shown.
  void DrawCodedText(int32_t layer, int32_t x, int32_t y, const uint8_t* codes, int32_t length,
                     const VariableReader& variables) override;
  // Op 239 sub-command 5: the text cut at the layout's maximum, then lines
  // of the layout's wrap (from the first indented line on, the indent's
  // spaces and the rest of the wrap) until it is used up, line i at
  // y + i x (size + 2); the covered area repainted when the layer is shown.
  void DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const char* text) override;

  // One mosaic step's picture into the screen surface: every `block` x
  // `block` block of the running transition's rectangle (m_transition)
  // filled with one pixel of the new picture, the block's centre (clamped)
  // or its top left.
  void FillMosaicBlocks(int32_t block, bool centre);

  // Fields TRENK2 adds: the display groups (current, saved), shown at start.
  std::array<uint8_t, kGroups> m_groups{1, 1, 1};
  std::array<uint8_t, kGroups> m_groupsSaved{};

 protected:
  // Effects 10 and 12 are TRENK2's mosaic (10 the blocks' top-left pixel,
  // 12 their centre), 13 and 14 its stripes (rows, columns; p9 the stripe
  // width); the others are KOLVEN's.
  void RunEffect(int32_t effect, int32_t duration, int32_t p9, int32_t p10, int32_t p11, int32_t p12) override;

 private:
  static size_t Group(int32_t group) { return static_cast<size_t>(group < 1 ? 0 : group > kGroups ? kGroups - 1 : group - 1); }
  // Blocks doubling from 2, each filled with one source pixel, one step
  // each of duration / (1 + log2 of the larger side), until a block covers
  // both sides; then the new picture.
  void Mosaic(int32_t duration, bool centre);
  // Stripes of `width` lines (1 when the length is smaller) shown one more
  // a step, duration / stripes each; then the new picture.
  void Stripes(int32_t duration, int32_t width, bool columns);
};

}  // namespace trenk2
