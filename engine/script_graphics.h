// The screen as the script's graphics commands reach it: the layer
// manager's operations on layers, text, transitions, the scroll view, the
// shake and the frame animation. Layer numbers follow the layer manager's
// rules (most taken modulo 128); rectangles are (x, y, width, height) as the
// commands read them unless named otherwise. Each program's layer manager
// implements it; the shared command handlers use nothing else.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/types.h"

namespace engine {

class IScriptGraphics {
 public:
  virtual ~IScriptGraphics() = default;

  // ---- Layers ---------------------------------------------------------------
  // False when the layer cannot be made (or its number is not 0..127).
  virtual bool CreateLayer(int32_t layer, int32_t width, int32_t height) = 0;
  virtual void ShowLayer(int32_t layer, int32_t x, int32_t y) = 0;
  virtual void HideScreen() = 0;
  virtual int32_t VisibleLayer() const = 0;
  virtual void FillLayer(int32_t layer, uint8_t red, uint8_t green, uint8_t blue) = 0;
  virtual void FillLayerRect(int32_t layer, uint8_t red, uint8_t green, uint8_t blue, int32_t x, int32_t y,
                             int32_t width, int32_t height, bool xor_fill) = 0;
  // False when the picture cannot be read (the layer keeps what it had).
  virtual bool LoadLayerImage(int32_t layer, std::string_view name) = 0;
  virtual void CopyLayerRect(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t dst_layer, int32_t dx, int32_t dy) = 0;
  virtual void DrawLayerRectTransparent(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                        int32_t dst_layer, int32_t dx, int32_t dy) = 0;
  virtual void BlendLayerRect(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t dst_layer, int32_t dx, int32_t dy, int32_t weight) = 0;
  virtual void BlendLayerRectMasked(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                    int32_t dst_layer, int32_t dx, int32_t dy, int32_t weight) = 0;
  // Rectangles here are (left, top, right, bottom). False for an unknown
  // mode or an absent layer.
  virtual bool StretchLayerRect(int32_t mode, int32_t src_layer, const plat::Rect& src, int32_t dst_layer,
                                const plat::Rect& dst) = 0;

  // ---- Text -----------------------------------------------------------------
  virtual void SetTextSize(int32_t height) = 0;
  virtual void SetTextStyle(int32_t bold, int32_t italic) = 0;
  // `variables` gives the value of script variable n for the number codes.
  virtual void DrawCodedText(int32_t layer, int32_t x, int32_t y, const uint8_t* codes, int32_t length,
                             const std::function<int32_t(int32_t)>& variables) = 0;

  // ---- Timed pictures ---------------------------------------------------------
  // Each runs to its end before it returns.
  virtual void RunTransition(int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dx,
                             int32_t dy, int32_t duration, int32_t p9, int32_t p10, int32_t p11, int32_t p12,
                             int32_t effect) = 0;
  // Layer >= 0 fades that layer in from the colour; layer < 0 fades the
  // screen out to it.
  virtual void FadeIn(int32_t duration, int32_t layer, uint8_t red, uint8_t green, uint8_t blue) = 0;
  virtual void RuleTransition(int32_t mode, int32_t layer, int32_t p3, int32_t p4, int32_t p5,
                              std::string_view rule_name) = 0;
  // Called with the clock's time at each of its polls while a timed picture
  // runs (the transitions with music keep the music's fade going through
  // it); empty: nothing is called.
  using PollTick = std::function<void(uint32_t now)>;
  virtual void SetPollTick(PollTick tick) = 0;
  // The screen fades out to the colour for the colour fade with music: it
  // keeps the transition-running flag set while it runs, does not end the
  // script's wait, stops before any frame once `stop` answers true, and
  // repaints only when it did not stop. A duration of 0 or less has no frames.
  virtual void FadeInOnThread(int32_t duration, uint8_t red, uint8_t green, uint8_t blue,
                              const std::function<bool()>& stop) = 0;

  // ---- Lasting motions (they end the script's wait when they finish) ----------
  // False when there is nothing to scroll (the wait is the caller's to end).
  virtual bool BeginScrollView(int32_t kind, int32_t layer, const plat::Rect& source, const plat::Rect& viewport,
                               plat::Point start, plat::Point end, int32_t duration) = 0;
  virtual bool BeginShake(int32_t count, int32_t ax, int32_t ay, int32_t duration) = 0;

  // ---- Frame animation ----------------------------------------------------------
  virtual bool LoadAnimation(std::string_view name) = 0;
  virtual void PlayAnimation(int32_t parameter) = 0;
  virtual void FinishAnimation() = 0;
  virtual void CloseAnimation() = 0;
};

}  // namespace engine
