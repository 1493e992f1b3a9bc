// The second branch's screen compositor: 128 layers, each a CAlphaSurface
// (transparent until painted: filling black clears a layer, pictures keep
// their alpha), one of them shown from the view position, a 640x480 work
// surface through which every window rectangle is composed so the message
// window is drawn over whatever is shown, the scroll view and the shake
// (the shared motions of graphics/screen_motion.h), save thumbnails and the
// screen capture.
//
// Layer numbers: a number is reduced modulo 128 and a negative one names no
// layer; CreateLayer accepts only 0..127. Every change to the shown layer
// while the screen is shown repaints the changed rectangle through the main
// window (layer coordinates minus the view position).
//
// It serves the shared script commands (engine::IScriptGraphics) and the
// main window (engine::ILayerManager, whose CSurface-typed LayerSurface
// stays null: the panels reach a layer through Layer()).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "branch2/media/alpha_surface.h"
#include "engine/engine_objects.h"
#include "engine/script_graphics.h"
#include "graphics/frame_player.h"
#include "graphics/gsf_player.h"
#include "graphics/screen_motion.h"
#include "platform/types.h"

namespace engine {
class EngineContext;
}

namespace plat {
class Window;
}

namespace branch2 {

class CImageArchive;

// The message-window holder as the layer manager draws and forwards to it
// (window 0); its own item gives the real one. Everything may be left as
// the defaults, which draw and answer nothing.
class IMessageWindowHolder {
 public:
  virtual ~IMessageWindowHolder() = default;
  // Draws the window over `target`: `src` of the screen lies at `dest`.
  virtual void DrawOnto(CAlphaSurface& target, plat::Point dest, const plat::Rect& src) = 0;
  // 1 slides the window out, 0 back.
  virtual void SlideMessageWindow(bool out) {}
  // 0 hidden, 1 shown and active, 2 shown and inactive.
  virtual int32_t GetMessageWindowState() { return 0; }
  virtual void OnLButtonUp(uint32_t flags, plat::Point point) {}
  virtual void OnMouseMove(uint32_t flags, plat::Point point) {}
  virtual void CloseMessageWindow() {}
  virtual void ShowMessageText(const uint8_t* stream, int32_t length) {}
};

class CLayerManager : public engine::ILayerManager,
                      public engine::IScriptGraphics,
                      public engine::IFramePlayerHost,
                      private engine::IScreenMotionHost {
 public:
  static constexpr int32_t kLayerCount = 128;
  static constexpr int32_t kThumbWidth = 96;
  static constexpr int32_t kThumbHeight = 72;
  static constexpr size_t kThumbBytes = static_cast<size_t>(kThumbWidth) * kThumbHeight * 3;

  explicit CLayerManager(engine::EngineContext& ctx);
  ~CLayerManager() override;
  CLayerManager(const CLayerManager&) = delete;
  CLayerManager& operator=(const CLayerManager&) = delete;

  // Layers 0 and 1 (640x480, black and transparent) and the work surface.
  bool Init() override;
  void Connect(const engine::LayerLinks& links) override { links_ = links; }
  engine::IScriptGraphics* graphics() override { return this; }
  // The image loader of the layers' pictures (the main window's).
  void SetImages(CImageArchive* images) { images_ = images; }
  // The message-window holder (null: none is drawn).
  void SetMessageWindows(IMessageWindowHolder* holder) { holder_ = holder; }
  // The save-thumbnail image name of the main window (empty: none).
  void SetThumbnailImageName(std::string_view name) override { thumbnail_name_ = std::string(name); }

  // ---- Layers -------------------------------------------------------------
  // Layer n (modulo 128), null when absent or n < 0.
  CAlphaSurface* Layer(int32_t n) const;
  // Replaces layer n (0..127) by `surface` (may be null); no repaint.
  void SetLayer(int32_t n, std::unique_ptr<CAlphaSurface> surface);
  // 0..127: the old layer deleted; for a size above 0 a black, fully
  // transparent layer with an alpha plane. False when out of range or the
  // surface cannot be made (the layer is then empty).
  bool CreateLayer(int32_t layer, int32_t width, int32_t height) override;
  // Colour with alpha 255, or black as alpha 0 (transparent).
  void FillLayer(int32_t layer, uint8_t red, uint8_t green, uint8_t blue) override;
  // A plain or pattern fill of the colour; the alpha plane is untouched.
  void FillLayerRect(int32_t layer, uint8_t red, uint8_t green, uint8_t blue, int32_t x, int32_t y, int32_t width,
                     int32_t height, bool pattern) override;
  // See the .cpp: a layer never shrinks.
  bool LoadLayerImage(int32_t layer, std::string_view name) override;
  // The opaque copy of `src` of `source` into the layer at `point`: the
  // destination rectangle when the layer is shown, else empty.
  plat::Rect BlitToLayer(int32_t layer, plat::Point point, const CAlphaSurface& source, const plat::Rect& src);
  void CopyLayerRect(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dst_layer,
                     int32_t dx, int32_t dy) override;
  // Blended through the source's alpha plane, the planes ORed.
  void DrawLayerRectTransparent(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t dst_layer, int32_t dx, int32_t dy) override;
  // Constant opacity: each of blue, green, red := min(255, s o / 256 +
  // d (255 - o) / 256), each product floored; the fourth byte and the alpha
  // planes kept. Both layers 32-bit.
  void BlendLayerRect(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dst_layer,
                      int32_t dx, int32_t dy, int32_t opacity) override;
  // Through the source's alpha plane scaled by the opacity (T[i] = i o / 255):
  // a pixel whose weight is 0 is left, the others take (s a + d (255 - a)) /
  // 256 in all three colours and a fourth byte 0.
  void BlendLayerRectAlpha(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t dst_layer, int32_t dx, int32_t dy, int32_t opacity);
  void BlendLayerRectMasked(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dst_layer,
                            int32_t dx, int32_t dy, int32_t opacity) override {
    BlendLayerRectAlpha(src_layer, x, y, width, height, dst_layer, dx, dy, opacity);
  }
  // Mode 0 stretches straight into the destination; mode 1 through a
  // temporary of the destination's size (so source and destination may be
  // one layer; nothing, false, when that surface cannot be made). Others false.
  bool StretchLayerRect(int32_t mode, int32_t src_layer, const plat::Rect& src, int32_t dst_layer,
                        const plat::Rect& dst) override;

  // ---- Screen ---------------------------------------------------------------
  // 0..127: shows a 32-bit layer from (x, y).
  void ShowLayer(int32_t layer, int32_t x, int32_t y) override;
  void HideScreen() override;
  int32_t VisibleLayer() const override { return m_shownLayer; }
  bool IsScreenShown() const { return m_shown != 0; }
  plat::Point ViewPosition() const { return plat::Point{m_viewX, m_viewY}; }
  // The shown layer while the screen is shown (may be null).
  CAlphaSurface* GetScreenSurface() const;
  // The main window's paint: the update rectangle (null: all) with the
  // shake's offsets and strips, black when nothing is shown.
  void Paint(plat::Window& window, const plat::Rect* area) override;
  // `sourceRect` of the screen (layer coordinates) composed with the
  // message window in the work surface and shown at `destPoint` of the window.
  void ComposeRect(plat::Window& window, const plat::Rect& sourceRect, plat::Point destPoint);
  // What lies behind a window: the screen rectangle `rect` into `dc` at
  // `destPoint`, without the message window.
  void DrawScreenRect(engine::DrawContext& dc, const plat::Rect& rect, plat::Point destPoint);
  // A new surface of what the player sees, message window included; null
  // when no surface can be made.
  std::unique_ptr<CAlphaSurface> CaptureScreen();
  CAlphaSurface& work_surface() { return m_work; }

  // ---- Thumbnails -------------------------------------------------------------
  // 96 x 72 x 3 bytes (blue, green, red, top row first) of `layer` (-1 the
  // shown one); all 0 when the screen is hidden or there is no source.
  void MakeThumbnail(uint8_t* buffer, int32_t layer);
  bool MakeThumbnail(int32_t layer, int32_t width, int32_t height, uint8_t* bgr) override;
  bool DrawSaveThumbnail(int32_t slot, int32_t layer, int32_t x, int32_t y) override;

  // ---- Scroll view and shake -------------------------------------------------
  bool BeginScrollView(int32_t kind, int32_t layer, const plat::Rect& source, const plat::Rect& viewport,
                       plat::Point start, plat::Point end, int32_t duration) override {
    return m_motion.BeginScrollView(kind, layer, source, viewport, start, end, duration);
  }
  void MoveScrollView(int32_t dx, int32_t dy, bool draw) { m_motion.MoveScrollView(dx, dy, draw); }
  bool BeginShake(int32_t count, int32_t ax, int32_t ay, int32_t duration) override {
    return m_motion.BeginShake(count, ax, ay, duration);
  }
  void UpdateScrollAndShake(uint32_t now) override { m_motion.Update(now); }
  void OnScrollClick() override { m_motion.OnScrollClick(); }
  void HitScrollView(plat::Point point) override { m_motion.HitScrollView(point); }
  void OnScrollDrag(uint32_t flags, plat::Point point) override { m_motion.OnScrollDrag(flags, point); }
  void ResetMode(uint8_t what) override;
  bool IsScrollViewSetUp() override { return m_motion.scroll.kind != 0; }
  bool ScrollViewRightButtonUsed() override { return m_motion.scroll.clicked != 0; }
  engine::ScreenMotion& motion() { return m_motion; }
  uint32_t IdleDue(uint32_t game_clock) override;

  // ---- Timed pictures (their own item gives the effects) -----------------------
  // The rectangle of `layer` copied at once onto the shown layer at (dx, dy).
  void RunTransition(int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dx, int32_t dy,
                     int32_t duration, int32_t p9, int32_t p10, int32_t p11, int32_t p12, int32_t effect) override;
  // The end picture at once: layer >= 0 shown, else the shown layer filled.
  void FadeIn(int32_t duration, int32_t layer, uint8_t red, uint8_t green, uint8_t blue) override;
  void RuleTransition(int32_t mode, int32_t layer, int32_t p3, int32_t p4, int32_t p5,
                      std::string_view rule_name) override;
  void SetPollTick(PollTick tick) override { poll_tick_ = std::move(tick); }
  void FadeInOnThread(int32_t duration, uint8_t red, uint8_t green, uint8_t blue,
                      const std::function<bool()>& stop) override;

  // ---- Text on layers (its own item) -------------------------------------------
  void SetTextSize(int32_t height) override {}
  void SetTextStyle(int32_t bold, int32_t italic) override {}
  void DrawCodedText(int32_t layer, int32_t x, int32_t y, const uint8_t* codes, int32_t length,
                     const std::function<int32_t(int32_t)>& variables) override {}
  void DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const char* text) override {}
  void SetTextLayout(int32_t wrap, int32_t first_indented, int32_t indent, int32_t max_length,
                     bool antialiased) override {}

  // ---- The frame animation ---------------------------------------------------------
  // The player (none: nothing ever plays); its frames are the shared
  // player's surfaces, read through their pixel planes.
  void SetFramePlayer(std::unique_ptr<engine::IFramePlayer> player) { m_gsf = std::move(player); }
  engine::IFramePlayer* frame_player() { return m_gsf.get(); }
  bool LoadAnimation(std::string_view name) override { return m_gsf && m_gsf->Load(name); }
  void PlayAnimation(int32_t parameter) override {
    if (m_gsf) m_gsf->Play(parameter);
  }
  void FinishAnimation() override {
    if (m_gsf) m_gsf->Finish();
  }
  void CloseAnimation() override {
    if (m_gsf) m_gsf->Close();
  }
  void StopAnimation() override {
    if (m_gsf) m_gsf->Stop();
  }
  bool IsGsfPlaying() override { return m_gsf && m_gsf->IsPlaying(); }
  bool RunGsf(uint32_t now) override { return m_gsf && m_gsf->Step(now); }
  // The frame shown while an animation plays, else null.
  const engine::CSurface* PlayingFrame() const;
  // The player's host: the image set "GGD"; the frame onto the shown layer
  // over the whole layer (colour only), repainted.
  engine::IImageArchive* FrameImages() override { return links_.images; }
  void ShowFrameOnLayer(const engine::CSurface& frame) override;
  void RepaintFrame(const plat::Rect& screen_rect) override { Repaint(screen_rect); }

  // ---- The message window (forwarders to the holder, window 0) -------------------
  void SlideMessageWindow(bool out);
  // 0 hidden (or no holder), 1 shown and active, 2 shown and inactive.
  int32_t GetMessageWindowState(int32_t i) override;
  void OnLButtonUp(uint32_t flags, plat::Point point);
  void OnMouseMove(uint32_t flags, plat::Point point);
  void CloseMessageWindow(int32_t i) override;
  void ShowMessageText(int32_t i, const uint8_t* stream, int32_t length) override;
  void HideMessageWindow(int32_t i, bool hide) override {
    if (i == 0) SlideMessageWindow(hide);
  }
  void MessageWindowsLButtonUp(uint32_t flags, int32_t x, int32_t y) override { OnLButtonUp(flags, plat::Point{x, y}); }
  void MessageWindowsMouseMove(uint32_t flags, int32_t x, int32_t y) override { OnMouseMove(flags, plat::Point{x, y}); }
  // The shared main window's view of the windows.
  void HideAllMessageWindows(bool hide) override { SlideMessageWindow(hide); }
  int32_t GetMessageWindowsState() override { return GetMessageWindowState(0); }
  uint32_t GetMessageWindowStatus() override { return 0; }
  void SetMessageWindowStatus(uint32_t) override {}
  void SetMessageWindowStyleFlag(int32_t, int32_t, bool, bool) override {}
  void SetMessageWindowTextColor(int32_t, int32_t, uint32_t) override {}
  void UpdateMessageWindows() override {}
  bool IsMessageWindowWaitingForClick() override { return false; }

  // Repaints a screen rectangle through the main window.
  void Repaint(const plat::Rect& screen_rect);
  // Repaints `layer_rect` of layer `layer` when it is the one shown.
  void RepaintLayerRect(int32_t layer, const plat::Rect& layer_rect);

  // ---- Fields, in the order the engine knows them ------------------------------
  engine::ScreenMotion m_motion{*this};
  uint8_t m_mmx = 0;
  uint8_t m_shown = 0;
  int32_t m_shownLayer = 0;
  int32_t m_viewX = 0;
  int32_t m_viewY = 0;
  std::array<std::unique_ptr<CAlphaSurface>, kLayerCount> m_layers;
  CAlphaSurface m_work;
  // The fade overlay (window coordinates) while a fade shows one.
  plat::Rect m_fadeRect;
  std::unique_ptr<CAlphaSurface> m_fadeSurface;
  uint8_t m_directDraw = 0;
  std::unique_ptr<engine::IFramePlayer> m_gsf;

 private:
  static int32_t Slot(int32_t n) { return n < 0 ? -1 : n % kLayerCount; }
  static bool InRange(int32_t n) { return n >= 0 && n < kLayerCount; }
  bool Shows(int32_t slot) const { return m_shown && slot >= 0 && m_shownLayer == slot; }
  // Composes `src` of the screen into the work surface at `dest`, the
  // message window over it.
  void ComposeIntoWork(const plat::Rect& src, plat::Point dest);
  void PresentWork(plat::Window& window, const plat::Rect& area);
  void PaintBlack(plat::Window& window, const plat::Rect& area);
  // The blends' two 32-bit layers and the clipped rectangle; false for none.
  bool BlendOperands(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dst_layer,
                     int32_t dx, int32_t dy, CAlphaSurface*& src, CAlphaSurface*& dst, plat::Point& at,
                     plat::Rect& from);

  bool MotionLayerSize(int32_t slot, plat::Point& size) const override;
  void MotionDrawView(const engine::ScrollViewState& view) override;
  void MotionRepaint(const plat::Rect& screen_rect) override { Repaint(screen_rect); }
  uint32_t MotionClock() override;
  bool MotionSkipRequested() override;
  plat::Point MotionPointer() override;
  void MotionDone() override;

  engine::EngineContext& ctx_;
  engine::LayerLinks links_;
  CImageArchive* images_ = nullptr;
  IMessageWindowHolder* holder_ = nullptr;
  std::string thumbnail_name_;
  PollTick poll_tick_;
};

}  // namespace branch2
