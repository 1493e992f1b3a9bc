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
#include "graphics/frame_log.h"
#include "graphics/frame_player.h"
#include "graphics/gsf_player.h"
#include "graphics/layer_text_rules.h"
#include "graphics/screen_motion.h"
#include "platform/types.h"

namespace engine {
class EngineContext;
class Region;
}

namespace plat {
class Window;
}

namespace branch2 {

class CEffect;
class CImageArchive;
struct EffectParams;

// The message-window holder as the layer manager draws, updates and
// forwards to it (every window number names its one window). Everything
// may be left as the defaults, which draw and answer nothing.
class IMessageWindowHolder {
 public:
  virtual ~IMessageWindowHolder() = default;
  // Draws the window over `target`: `src` of the screen lies at `dest`.
  virtual void DrawOnto(CAlphaSurface& target, plat::Point dest, const plat::Rect& src) = 0;
  // 1 slides the window out, 0 back.
  virtual void SlideMessageWindow(bool out) {}
  // 0 hidden, 1 shown and active, 2 shown and inactive.
  virtual int32_t GetMessageWindowState() { return 0; }
  // Main-window client coordinates.
  virtual void OnLButtonDown(uint32_t flags, plat::Point point) {}
  virtual void OnLButtonUp(uint32_t flags, plat::Point point) {}
  virtual void OnMouseMove(uint32_t flags, plat::Point point) {}
  virtual void CloseMessageWindow() {}
  virtual void ShowMessageText(const uint8_t* stream, int32_t length) {}
  // The per-frame step; a click wait; a slide.
  virtual void Update() {}
  virtual bool IsInClickWait() { return false; }
  virtual bool IsSliding() { return false; }
  // When Update next has something to do without input.
  virtual uint32_t IdleDue() { return engine::kIdleNothingDue; }
  // The rest of the window's operations, as the script reaches them (null: none).
  virtual engine::IMessageWindowService* Service() { return nullptr; }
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

  // ---- Timed pictures (transitions.cpp) ------------------------------------------
  // Brings the rectangle of `layer` (modulo 128) to (dx, dy) of the screen
  // surface by effect `code` over the duration scaled by the effect speed
  // (0 while the script skips), showing each step; then, unless the program
  // quits, the screen is repainted. Codes 0..16 run the pattern
  // routines, 17 cross-fades, 22..25 run the band
  // effects and 26, 27 the scroll effect (p10 strip size, p11 mode, p12
  // stagger), over the whole source layer; others draw nothing. A missing
  // layer, screen surface or shown screen ends the script's wait instead.
  void RunTransition(int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dx, int32_t dy,
                     int32_t duration, int32_t p9, int32_t p10, int32_t p11, int32_t p12, int32_t code) override;
  // Layer >= 0: the whole 640x480 screen fades from the colour to the
  // layer's picture, which ends on the screen surface at (0, 0); layer < 0:
  // the visible screen fades to the colour, which then fills it. Half of the
  // pixels a frame, in a checkerboard; a skip request ends it with the final
  // picture. The script's wait ends.
  void FadeIn(int32_t duration, int32_t layer, uint8_t red, uint8_t green, uint8_t blue) override;
  // Code 17 over the clipped transition rectangle: frames at least 33 ms
  // apart, the message window over both pictures; ends with the source
  // rectangle on the screen surface.
  void CrossFade(plat::Window& target, int32_t duration);
  // The pattern routines of codes 0..16 over the clipped transition
  // rectangle (pattern_effects.cpp); each ends with the source rectangle on
  // the screen surface (10 and 12 with black).
  void RunPatternEffect(plat::Window& target, int32_t code, int32_t duration, int32_t p9, int32_t p10);
  void EffectDissolve8(plat::Window& target, int32_t duration);
  void EffectWipeHorizontal(plat::Window& target, int32_t duration, bool fromLeft);
  void EffectWipeVertical(plat::Window& target, int32_t duration, bool fromTop);
  void EffectSweepColumns(plat::Window& target, int32_t duration, bool fromLeft);
  void EffectSweepRows(plat::Window& target, int32_t duration, bool fromTop);
  void EffectMosaic(plat::Window& target, int32_t duration, bool centre);
  void EffectMosaicOut(plat::Window& target, int32_t duration, bool centre);
  void EffectBlinds(plat::Window& target, int32_t duration, int32_t period, int32_t bandWidth, bool horizontal);
  void EffectBandsBothEnds(plat::Window& target, int32_t duration, int32_t period, int32_t bandWidth,
                           bool horizontal);
  // The drivers of the effect objects (effects.h): the transition's source
  // layer onto the screen surface. `steps` and `flag` are not read.
  void RunSlideEffect(plat::Window& target, int32_t duration, int32_t direction);
  void RunScrollEffect(plat::Window& target, int32_t duration, int32_t steps, int32_t stripSize, int32_t mode,
                       int32_t stagger, int32_t flag);
  // Every clock poll of the effect loops: also runs the poll tick.
  uint32_t PollClock();
  bool EffectSkipRequested() { return MotionSkipRequested(); }
  // `layer_rect` of the screen composed with the message window and shown
  // at its window place (minus the view position).
  void PresentScreenRect(plat::Window& target, const plat::Rect& layer_rect);
  // Whether the program quits (then no repaint follows a transition).
  void SetQuitQuery(std::function<bool()> quitting) { quitting_ = std::move(quitting); }
  // Tests and measuring: every present of a transition step (the virtual
  // time and the window rectangle), each routine the dispatcher runs with
  // its duration, work surfaces made to fail, the frame log.
  using PresentObserver = std::function<void(uint32_t now, const plat::Rect& window_rect)>;
  void SetPresentObserver(PresentObserver o) { present_observer_ = std::move(o); }
  using RoutineObserver = std::function<void(const char* routine, int32_t duration)>;
  void SetRoutineObserver(RoutineObserver o) { routine_observer_ = std::move(o); }
  void SetWorkSurfaceFault(std::function<bool()> fails) { work_fault_ = std::move(fails); }
  void SetFrameLog(std::unique_ptr<engine::FrameLog> log);
  // The rule transition (rule_fades.cpp): modes 0..2 (others nothing) of
  // `layer` over the screen in the order of the rule image `rule_name` (one
  // file name of the "DATA" set, opened quietly) resampled to 640x480; p3
  // and p5 the lengths 1 and 2 (a negative one as 0), p4 the parameter; the
  // message window drawn over both pictures. Frames advance at most 200 ms
  // each; a skip ends it; the layer ends on the screen surface. A missing
  // layer or screen, or a manager not ready, ends the script's wait; every
  // other failure is silent and leaves the screen as it was.
  void RuleTransition(int32_t mode, int32_t layer, int32_t p3, int32_t p4, int32_t p5,
                      std::string_view rule_name) override;
  void SetPollTick(PollTick tick) override { poll_tick_ = std::move(tick); }
  // The colour fade beside the music fade: FadeScreenToColor with the
  // direct-draw flag set.
  void FadeInOnThread(int32_t duration, uint8_t red, uint8_t green, uint8_t blue,
                      const std::function<bool()>& stop) override;
  // FadeIn of the screen (layer < 0) with `stop` tested before the work, at
  // every poll and before each frame: a true answer ends it at once, the
  // screen surface unchanged and unrepainted. It ends no wait; it repaints
  // the screen when it was not stopped.
  void FadeScreenToColor(int32_t duration, uint8_t red, uint8_t green, uint8_t blue,
                         const std::function<bool()>& stop);
  // The part fade of the screens: `width` x `height` of `source` from (x, y)
  // fades in at (destX, destY) of `shown`, the surface the window shows at
  // its origin, over `duration` ms (0 or less: at once), half of the pixels
  // a frame in a checkerboard, no minimum frame time; a skip ends it unless
  // `noSkip`. The source rectangle then lies in `shown` (no message window
  // over it) and that rectangle is repainted. False, with the message, when
  // its work memory cannot be had (nothing changed).
  bool FadePart(CAlphaSurface& shown, const CAlphaSurface& source, int32_t x, int32_t y, int32_t width,
                int32_t height, int32_t destX, int32_t destY, int32_t duration, bool noSkip);
  // The save header's effect speed as stored, -1 without a save file.
  int32_t SaveEffectSpeed() const { return links_.save ? links_.save->EffectSpeed() : -1; }
  // The last rule frame's threshold.
  int32_t m_ruleThreshold = 0;

  // ---- Text on layers (layer_text.cpp) --------------------------------------------
  // The text settings of layer text: a height below 1 is ignored; bold and
  // italic are stored as given (bold above 0 is weight 900).
  void SetTextSize(int32_t height) override { m_text.SetSize(height); }
  void SetTextStyle(int32_t bold, int32_t italic) override { m_text.SetStyle(bold, italic); }
  // The coded text of the number-text command (graphics/layer_text_rules.h)
  // with the second branch's one-byte codes, each character at the running
  // x; the line it covers is repainted when the layer is shown.
  void DrawCodedText(int32_t layer, int32_t x, int32_t y, const uint8_t* codes, int32_t length,
                     const std::function<int32_t(int32_t)>& variables) override;
  // Wrapped text (CP932) by the layout below, lines (height + 2) apart.
  void DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const char* text) override;
  // Wrap width, first indented line, indent width, maximum length, and the
  // smoothing of text on a layer without an alpha plane.
  void SetTextLayout(int32_t wrap, int32_t first_indented, int32_t indent, int32_t max_length,
                     bool antialiased) override {
    m_text.SetLayout(wrap, first_indented, indent, max_length, antialiased);
  }
  // Makes the font of a text operation (the default asks the platform's
  // font service); tests give fonts of known glyphs.
  using FontMaker = std::function<std::unique_ptr<plat::Font>(const plat::FontRequest&)>;
  void SetFontMaker(FontMaker maker) { make_font_ = std::move(maker); }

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
  // The player's host: the image set "GGD" the pictures come from; the frame
  // onto the shown layer over the whole layer (colour only), repainted.
  engine::IDataSet* FrameImages() override;
  void ShowFrameOnLayer(const engine::CSurface& frame) override;
  void RepaintFrame(const plat::Rect& screen_rect) override { Repaint(screen_rect); }

  // ---- The message window (forwarders to the holder; every number names
  // its one window). The script reaches the holder's service directly.
  void SlideMessageWindow(bool out);
  // 0 hidden (or no holder), 1 shown and active, 2 shown and inactive.
  int32_t GetMessageWindowState(int32_t i) override;
  void OnLButtonDown(uint32_t flags, plat::Point point);
  void OnLButtonUp(uint32_t flags, plat::Point point);
  void OnMouseMove(uint32_t flags, plat::Point point);
  void CloseMessageWindow(int32_t i) override;
  void ShowMessageText(int32_t i, const uint8_t* stream, int32_t length) override;
  void HideMessageWindow(int32_t i, bool hide) override { SlideMessageWindow(hide); }
  void MessageWindowsLButtonDown(uint32_t flags, int32_t x, int32_t y) override {
    OnLButtonDown(flags, plat::Point{x, y});
  }
  void MessageWindowsLButtonUp(uint32_t flags, int32_t x, int32_t y) override { OnLButtonUp(flags, plat::Point{x, y}); }
  void MessageWindowsMouseMove(uint32_t flags, int32_t x, int32_t y) override { OnMouseMove(flags, plat::Point{x, y}); }
  // The shared main window's view of the windows.
  void HideAllMessageWindows(bool hide) override { SlideMessageWindow(hide); }
  int32_t GetMessageWindowsState() override { return GetMessageWindowState(0); }
  uint32_t GetMessageWindowStatus() override;
  void SetMessageWindowStatus(uint32_t value) override;
  void SetMessageWindowStyleFlag(int32_t window, int32_t which, bool value, bool recreate) override;
  void SetMessageWindowTextColor(int32_t window, int32_t slot, uint32_t colour) override;
  // The options screen's text speed reaches the one message window.
  void SetMessageWindowTextSpeed(int32_t window, int32_t delay) override {
    if (engine::IMessageWindowService* m = Messages()) m->SetMessageWindowTextSpeed(window, delay);
  }
  void UpdateMessageWindows() override;
  bool IsMessageWindowWaitingForClick() override;
  int32_t MessageWindowCount() override;
  void CancelAllMessageWindowWaits() override;
  bool IsAnyMessageWindowSliding() override;
  bool IsAnyMessageWindowBusy() override;
  bool IsMessageWindowBusy() override;
  void MessageWindowsKeyDown(uint32_t key) override;
  void MessageWindowsKeyUp(uint32_t key) override;
  void SetMessageWindowsPointer(const plat::Point* point) override;
  bool HasLogHistory() override;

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
  // Layer text: colour, height, bold, italic, layout, smoothing.
  engine::LayerTextSettings m_text;
  std::unique_ptr<engine::IFramePlayer> m_gsf;
  // The running transition: the source layer, its rectangle and the
  // destination as given, and after clipping to both surfaces.
  struct TransitionState {
    int32_t layer = -1;
    plat::Rect src;
    plat::Point dest;
    int32_t bytes_per_pixel = 4;
    ptrdiff_t src_stride = 0, dst_stride = 0;
    plat::Rect clipped;
    plat::Point clipped_dest;
    int32_t width = 0, height = 0;
  } m_transition;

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

  // The duration scaled by the effect speed, 0 while the script skips and
  // never below 0.
  int32_t ScaledDuration(int32_t ms) const;
  void ShowRoutine(const char* routine, int32_t duration) {
    if (routine_observer_) routine_observer_(routine, duration);
  }
  bool Quitting() const { return quitting_ && quitting_(); }
  // A work surface of w x h; null (errno ENOMEM) when it cannot be made.
  std::unique_ptr<CAlphaSurface> NewWorkSurface(int32_t w, int32_t h);
  // `src` of `surface` shown at `at` of the window through the work surface.
  void PresentSurface(plat::Window& target, const CAlphaSurface& surface, const plat::Rect& src, plat::Point at);
  void Presented(const plat::Rect& window_rect);
  void DriveEffect(plat::Window& target, CEffect& effect, const EffectParams& params);
  // The pattern routines' steps: rectangles relative to the clipped source.
  void PatternWaitUntil(uint32_t t);
  uint32_t PatternSourcePixel(const CAlphaSurface& source, int32_t x, int32_t y) const;
  void PatternCopy(const plat::Rect& r);
  void PatternPresent(plat::Window& target, const plat::Rect& r);
  void PatternFinalCopy(plat::Window& target);
  void PatternRegionStep(plat::Window& target, const engine::Region& region);
  plat::Rect PatternWindowRect() const;
  plat::Rect PatternLines(int32_t from, int32_t to, bool columns) const;
  void EffectWipe(plat::Window& target, int32_t duration, bool fromStart, bool rows);
  void EffectSweep(plat::Window& target, int32_t duration, bool fromStart, bool rows);
  void FillPatternMosaic(int32_t block, int32_t offset, bool centre);
  // The colour fade of FadeIn and FadeScreenToColor; false when `stop`
  // ended it.
  bool RunColorFade(int32_t duration, int32_t layer, uint8_t red, uint8_t green, uint8_t blue,
                    const std::function<bool()>* stop);

  engine::EngineContext& ctx_;
  engine::LayerLinks links_;
  std::function<bool()> quitting_;
  PresentObserver present_observer_;
  RoutineObserver routine_observer_;
  std::function<bool()> work_fault_;
  std::unique_ptr<engine::FrameLog> frame_log_;
  CImageArchive* images_ = nullptr;
  // The holder's service (null: none).
  engine::IMessageWindowService* Messages() const { return holder_ ? holder_->Service() : nullptr; }

  // Layer text: the font of that height and style (null when none can be
  // made), and one character or line drawn into a layer.
  std::unique_ptr<plat::Font> MakeTextFont(int32_t height, int32_t bold, int32_t italic);
  int32_t DrawLayerString(CAlphaSurface& layer, int32_t x, int32_t y, plat::Font* font, const char* text);
  FontMaker make_font_;

  IMessageWindowHolder* holder_ = nullptr;
  std::string thumbnail_name_;
  PollTick poll_tick_;
};

}  // namespace branch2
