// The screen compositor. It owns 128 layer surfaces, shows one of them (the
// visible layer, from the visible position) in the 640x480 screen, composes
// the message windows over it in one fixed work surface, and carries the
// state of everything that changes the screen over time: the frame-animation
// player, the scroll view, the shake and the transition work areas.
//
// Layer numbers: most operations reduce a number modulo 128 and take a
// negative one as no layer; the ones marked "0..127" accept only those and do
// nothing for others. Every operation that changes the visible layer while
// the screen is shown repaints the changed rectangle at once, through the
// main window (layer coordinates minus the visible position).
//
// The message windows are the set the program's maker builds at Init (see
// engine/message_window_set.h); without one the forwarders do nothing.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/engine_objects.h"
#include "engine/message_window_set.h"
#include "engine/script_graphics.h"
#include "engine/window_services.h"
#include "graphics/frame_log.h"
#include "graphics/frame_player.h"
#include "graphics/gsf_player.h"
#include "graphics/layer_text_rules.h"
#include "graphics/region.h"
#include "graphics/screen_motion.h"
#include "graphics/surface.h"
#include "graphics/transition_forms.h"
#include "platform/fonts.h"
#include "platform/types.h"

namespace engine {

class EngineContext;

// The clipped rectangle a transition brings from its source layer onto the
// screen surface (the panels' fade: from a panel's surface onto the screen
// manager's copy of the screen, layer -1).
struct TransitionWork {
  int32_t layer = 0;
  plat::Rect src;   // in the source layer
  plat::Point dst;  // in the screen surface
  int32_t width = 0;
  int32_t height = 0;
  uint8_t bytes_per_pixel = 4;  // 1 for an 8-bit source layer
  const CSurface* source = nullptr;
  CSurface* screen = nullptr;
};

// It also serves the panels (engine/window_services.h): while it exists it is
// the engine context's IPanelLayers.
class CLayerManager : public ILayerManager,
                      public IScriptGraphics,
                      public IPanelLayers,
                      public IFramePlayerHost,
                      private IScreenMotionHost {
 public:
  static constexpr int32_t kLayerCount = 128;

  // Builds the program's message-window set for this layer manager.
  using WindowSetMaker = std::function<std::unique_ptr<IMessageWindowSet>(CLayerManager&)>;
  // Makes the font of a text operation (the default asks the platform's
  // font service); tests give fonts of known glyphs.
  using FontMaker = std::function<std::unique_ptr<plat::Font>(const plat::FontRequest&)>;
  // The value of script variable n (the coded text's numbers).
  using VariableReader = std::function<int32_t(int32_t)>;

  explicit CLayerManager(EngineContext& ctx, WindowSetMaker make_windows = {});
  ~CLayerManager() override;
  CLayerManager(const CLayerManager&) = delete;
  CLayerManager& operator=(const CLayerManager&) = delete;

  // Layers 0 and 1 and the work surface, black; then the message windows (a
  // set that cannot be made is dropped, and Init still succeeds).
  bool Init() override;
  void Connect(const LayerLinks& links) override { links_ = links; }
  IScriptGraphics* graphics() override { return this; }
  const LayerLinks& links() const { return links_; }
  void SetFontMaker(FontMaker maker) { make_font_ = std::move(maker); }
  // The frame-animation player (none: nothing ever plays).
  void SetFramePlayer(std::unique_ptr<IFramePlayer> player) { m_gsf = std::move(player); }
  // The program's forms of the cross-fade and the rule loop (KOLVEN's until set).
  void SetTransitionForms(const TransitionForms& forms) { forms_ = forms; }
  const TransitionForms& transition_forms() const { return forms_; }
  IFramePlayer* frame_player() { return m_gsf.get(); }
  IMessageWindowSet* message_windows() { return m_messageWindows.get(); }
  EngineContext& ctx() { return ctx_; }

  // ---- Layers -------------------------------------------------------------
  // The surface of layer n (modulo 128), null when absent or n < 0.
  CSurface* Layer(int32_t n) const override;
  CSurface* LayerSurface(int32_t n) const override { return Layer(n); }
  // Replaces layer n (0..127) by `surface` (may be null); no repaint.
  void SetLayer(int32_t n, std::unique_ptr<CSurface> surface);
  // 0..127. Deletes the layer, then makes a black mask-mode one of that size
  // when both are above 0. False when the number is out of range or the
  // surface cannot be made.
  bool CreateLayer(int32_t layer, int32_t width, int32_t height) override;
  // The picture `name` of the image archive into the layer (see the .cpp).
  bool LoadLayerImage(int32_t layer, std::string_view name) override;
  // 0..127. Shows a 32-bit layer from (x, y); an absent or 8-bit one is not shown.
  void ShowLayer(int32_t layer, int32_t x, int32_t y) override;
  // The screen paints black until the next ShowLayer.
  void HideScreen() override;
  // 0..127.
  void FillLayer(int32_t layer, uint8_t red, uint8_t green, uint8_t blue) override;
  void FillLayerRect(int32_t layer, uint8_t red, uint8_t green, uint8_t blue, int32_t x, int32_t y, int32_t width,
                     int32_t height, bool xor_fill) override;
  // Copies `src` of `source` onto the layer at `point`: the written rectangle
  // when the layer is the one shown, empty when not, (-1, -1, -1, -1) when
  // the layer is absent. No repaint.
  plat::Rect BlitToLayer(int32_t layer, plat::Point point, const CSurface& source, const plat::Rect& src);
  void BlitToLayerWithAlpha(int32_t layer, plat::Point point, const CSurface& source, const plat::Rect& src);
  void CopyLayerRect(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dst_layer,
                     int32_t dx, int32_t dy) override;
  void DrawLayerRectTransparent(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t dst_layer, int32_t dx, int32_t dy) override;
  // Mode 0 scales masked, mode 1 scales and draws transparently; others false.
  bool StretchLayerRect(int32_t mode, int32_t src_layer, const plat::Rect& src, int32_t dst_layer,
                        const plat::Rect& dst) override;
  // Constant-weight blends of a 32-bit layer onto another (both 0..127),
  // weight 1..254.
  void BlendLayerRect(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dst_layer,
                      int32_t dx, int32_t dy, int32_t weight) override;
  void BlendLayerRectMasked(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dst_layer,
                            int32_t dx, int32_t dy, int32_t weight) override;

  // ---- Screen ---------------------------------------------------------------
  bool IsScreenVisible() const { return m_visible != 0; }
  int32_t VisibleLayer() const override { return m_visibleLayer; }
  plat::Point VisiblePosition() const { return plat::Point{m_visibleX, m_visibleY}; }
  // The animation's frame while one plays, else the visible layer (may be null).
  CSurface* GetScreenSurface() const;
  int32_t GetGsfFrameNumber() const;
  void Paint(plat::Window& window, const plat::Rect* area) override;
  // Composes `src` of the screen surface (its own coordinates) with the
  // message windows at `dest` of the window. `frame`: a transition's frame
  // (see PresentWork).
  void PresentRect(plat::Window& window, const plat::Rect& src, plat::Point dest, bool frame = false);
  // What the screen shows in the screen rectangle (l, t, r, b), without the
  // message windows, into `dc` at (dx, dy).
  void DrawScreenRect(int32_t left, int32_t top, int32_t right, int32_t bottom, DrawContext& dc, int32_t dx,
                      int32_t dy);
  // A copy of the screen with the message windows; null when it cannot be made.
  std::unique_ptr<CSurface> CaptureScreen() override;
  // Repaints `layer_rect` (visible-layer coordinates) when the screen shows
  // that layer.
  void RepaintLayerRect(int32_t layer, const plat::Rect& layer_rect);
  // Repaints a screen rectangle through the main window.
  void Repaint(const plat::Rect& screen_rect);
  CSurface& work_surface() { return m_work; }

  // ---- Periodic work ----------------------------------------------------------
  bool RunGsf(uint32_t now) override;
  bool IsGsfPlaying() override { return m_gsf && m_gsf->IsPlaying(); }
  void UpdateScrollAndShake(uint32_t now) override;
  // Every call while the frame animation plays or the scroll view or shake
  // runs, else the message windows' own time.
  uint32_t IdleDue(uint32_t game_clock) override;
  // 1 clears the mode, 2 also the scroll view, 3 also the shake, 255 all three.
  void ResetMode(uint8_t what) override;
  // The running motion's mode (2 the timed scroll view, 3 the shake), put
  // aside and taken up again around a menu (engine::ScreenMotion::Suspend).
  bool IsMode(uint8_t mode) override { return m_mode == mode; }
  void SuspendMode(uint8_t mode, bool suspend) override { m_motion.Suspend(mode, suspend); }

  // ---- Timed pictures (transitions, fades, rule transitions) -------------------
  void RunTransition(int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dx, int32_t dy,
                     int32_t duration, int32_t p9, int32_t p10, int32_t p11, int32_t p12, int32_t effect) override;
  void FadeIn(int32_t duration, int32_t layer, uint8_t red, uint8_t green, uint8_t blue) override;
  void RuleTransition(int32_t mode, int32_t layer, int32_t p3, int32_t p4, int32_t p5,
                      std::string_view rule_name) override;
  void SetPollTick(PollTick tick) override { poll_tick_ = std::move(tick); }
  void FadeInOnThread(int32_t duration, uint8_t red, uint8_t green, uint8_t blue,
                      const std::function<bool()>& stop) override;
  bool BeginScrollView(int32_t kind, int32_t layer, const plat::Rect& source, const plat::Rect& viewport,
                       plat::Point start, plat::Point end, int32_t duration) override;
  bool BeginShake(int32_t count, int32_t ax, int32_t ay, int32_t duration) override;

  // ---- Frame animation ----------------------------------------------------------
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

  // The frame animation's host: the image set, the end picture onto the
  // visible layer, the repaint.
  IDataSet* FrameImages() override { return links_.images; }
  void ShowFrameOnLayer(const CSurface& frame) override;
  void RepaintFrame(const plat::Rect& screen_rect) override { Repaint(screen_rect); }

  // Ends the script's wait (lasting work done).
  void EndScriptWait();
  // Told of every step an effect shows: the time and the window rectangles.
  using StepObserver = std::function<void(uint32_t now, const std::vector<plat::Rect>& window_rects)>;
  void SetStepObserver(StepObserver observer) { step_observer_ = std::move(observer); }
  // The transitions' frame times go to `log` (null: none are taken); see frame_log.h.
  void SetFrameLog(std::unique_ptr<FrameLog> log) { frame_log_ = std::move(log); }

  // ---- Scroll view and shake (scroll_shake.cpp) --------------------------------
  void StepScrollView(uint32_t now);
  // Moves the view by (dx, dy): without commit the screen is repainted from
  // the scroll view's layer, with commit the view is copied into the screen
  // surface.
  void MoveScrollView(int32_t dx, int32_t dy, bool commit);
  // The right button while the scroll view is on.
  void OnScrollClick() override;
  // The left button went down at `point` (client coordinates).
  void HitScrollView(plat::Point point) override;
  // The pointer moved to `point` with the buttons `flags` held (bit 0 left).
  void OnScrollDrag(uint32_t flags, plat::Point point) override;
  void StepShake(uint32_t now);

  // ---- Thumbnails -------------------------------------------------------------
  // Bytes of one save thumbnail (the program's size, 3 bytes a pixel).
  size_t ThumbnailBytes() const;
  // Fills `buffer` (ThumbnailBytes long) with the reduced screen, top row
  // first, blue, green, red; layer -1 means the visible one. Black when the
  // screen is hidden or the source is absent.
  void MakeThumbnail(uint8_t* buffer, int32_t layer);
  // The stored thumbnail of save slot 0..49 drawn into a layer at (x, y); no
  // repaint. False when the layer is absent or a surface cannot be made.
  bool DrawSaveThumbnail(int32_t slot, int32_t layer, int32_t x, int32_t y) override;
  // The script's form: a thumbnail of the program's size only.
  bool MakeThumbnail(int32_t layer, int32_t width, int32_t height, uint8_t* bgr) override;

  // ---- Scroll view ------------------------------------------------------------
  bool IsScrollViewSetUp() override { return m_scroll.kind != 0; }
  bool ScrollViewRightButtonUsed() override { return m_scroll.clicked != 0; }

  // ---- Message windows ------------------------------------------------------
  void HideAllMessageWindows(bool hide) override;
  int32_t GetMessageWindowsState() override;
  // Each passes the operation on to the set (nothing, 0 or false without one).
  void HideMessageWindow(int32_t i, bool hide) override;
  int32_t GetMessageWindowState(int32_t i) override;
  void MoveMessageWindow(int32_t i, int32_t x, int32_t y) override;
  bool LoadMessageWindowImages(int32_t i, const char* frame, const char* buttons, const char* hit_mask, const char* indicator) override;
  void SetMessageWindowString(int32_t i, int32_t slot, const char* text, int32_t length) override;
  void SetMessageWindowTextSpeed(int32_t i, int32_t delay) override;
  void SetMessageWindowFontSize(int32_t i, int32_t size) override;
  void SetMessageWindowFontStyle(int32_t i, uint32_t bits) override;
  void OpenMessageWindow(int32_t i) override;
  void OpenMessageWindowWithSlide(int32_t i, int32_t duration) override;
  void CloseMessageWindow(int32_t i) override;
  void CloseMessageWindowWithSlide(int32_t i, int32_t duration) override;
  void ShowMessageText(int32_t i, const uint8_t* stream, int32_t length) override;
  void SetMessageTextArea(int32_t i, int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void SetMessageWindowFacePosition(int32_t i, int32_t x, int32_t y) override;
  void CloseAllMessageWindows() override;
  void CancelAllMessageWindowWaits() override;
  void RefreshMessageWindowFaces() override;
  bool IsAnyMessageWindowSliding() override;
  void MessageWindowsLButtonDown(uint32_t flags, int32_t x, int32_t y) override;
  void MessageWindowsLButtonUp(uint32_t flags, int32_t x, int32_t y) override;
  void MessageWindowsMouseMove(uint32_t flags, int32_t x, int32_t y) override;
  void MessageWindowsKeyDown(uint32_t key) override;
  void MessageWindowsKeyUp(uint32_t key) override;
  void SetMessageWindowsPointer(const plat::Point* point) override;
  void AddMessageWindowVoicePrefix(int32_t list, const char* name) override;
  void SetLogSpeakerDefault(uint8_t speaker) override;
  bool HasLogHistory() override;
  void ClearTextLog() override;
  void RelayoutLog() override;
  int32_t GetLogPageCount() override;
  bool GetLogVoiceName(int32_t page, std::string& out) override;
  bool GetLogRecord(int32_t page, LogPageRecord& out) override;
  uint32_t GetMessageWindowStatus() override;
  void SetMessageWindowStatus(uint32_t value) override;
  void SetMessageWindowStyleFlag(int32_t window, int32_t which, bool value, bool recreate) override;
  void SetMessageWindowTextColor(int32_t window, int32_t slot, uint32_t colour) override;
  void UpdateMessageWindows() override;
  bool IsMessageWindowWaitingForClick() override;
  CSurface* GetMessageWindowFrameImage(int32_t i) override;
  bool DrawLogMessage(int32_t n, int32_t x, int32_t y, CSurface* target, plat::Rect* bounds, int32_t size,
                      uint32_t color, uint32_t shadow_color, int32_t bold, int32_t spacing) override;
  // Choices and item texts.
  void EndAllChoices() override;
  void SetChoiceColors(int32_t i, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                       uint32_t c6) override;
  void SetChoiceItem(int32_t i, int32_t item, const char* text, int32_t x, int32_t y, int32_t w, int32_t h) override;
  void ClearChoiceItems(int32_t i) override;
  void ShuffleChoiceItems(int32_t i) override;
  void AddChoiceLabel(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour1,
                      uint32_t colour2) override;
  void BeginChoice(int32_t i, int32_t count, uint32_t flags) override;
  void EndChoice(int32_t i) override;
  void SetChoiceInput(int32_t i, uint32_t variable, int32_t mode) override;
  void SetMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length, int32_t n) override;
  void StartMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length) override;

  // ---- The panels' timed fade --------------------------------------------------
  // The cross-fade of `area` of `source` onto the screen manager's copy of
  // the screen at `dest` (window coordinates) over `ms`, cut short by a skip
  // unless `no_skip`; the area then holds the picture and is repainted.
  // Nothing without that copy; with the screen hidden the picture is copied
  // at once.
  void CrossFadeToBackBuffer(const CSurface& source, const plat::Rect& area, plat::Point dest, uint32_t ms,
                             int32_t no_skip) override;

  // ---- Text on layers (layer_text.cpp) ------------------------------------------
  void SetTextSize(int32_t height) override;
  void SetTextStyle(int32_t bold, int32_t italic) override;
  void SetTextLayout(int32_t wrap, int32_t first_indented, int32_t indent, int32_t max_length,
                     bool antialiased) override;
  // Wrapped text (CP932, zero-terminated) into a layer.
  void DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const char* text) override;
  // The coded text of the number-text command: `length` bytes of codes.
  void DrawCodedText(int32_t layer, int32_t x, int32_t y, const uint8_t* codes, int32_t length,
                     const VariableReader& variables) override;
  // Strings for the panels and the text log: false when a pointer is null,
  // else `out` = (x, y, x + bytes x height, y + height + extra).
  bool DrawPanelText(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias, plat::Rect* out,
                     int32_t height) override;
  bool DrawPanelTextEx(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias, plat::Rect* out,
                       int32_t height, int32_t spacing, int32_t extra_height);
  // `color`: red in bits 16..23, green 8..15, blue 0..7.
  bool DrawPanelTextColored(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias, plat::Rect* out,
                            int32_t height, uint32_t color, int32_t bold) override;
  int32_t MeasurePanelText(CSurface* surface, const char* text, int32_t height, int32_t spacing,
                           int32_t bold) override;
  // The font of a text operation, null when none can be made.
  std::unique_ptr<plat::Font> MakeTextFont(int32_t height, int32_t bold, int32_t italic);

  // ---- Fields, in the order the engine knows them ------------------------------
  // The scroll view and the shake; the fields below name its state.
  ScreenMotion m_motion{*this};
  uint8_t m_mmx = 0;
  uint8_t& m_mode = m_motion.mode;  // 0 none, 2 timed scroll view, 3 shake
  int32_t m_visible = 0;
  int32_t m_visibleLayer = 0;
  int32_t m_visibleX = 0;
  int32_t m_visibleY = 0;
  TransitionWork m_transition;
  std::array<std::unique_ptr<CSurface>, kLayerCount> m_layers;
  CSurface m_work;
  std::unique_ptr<IMessageWindowSet> m_messageWindows;
  // Layer text: colour, height, bold, italic, layout, smoothing.
  LayerTextSettings m_text;
  ShakeState& m_shake = m_motion.shake;
  ScrollViewState& m_scroll = m_motion.scroll;
  plat::Rect m_transitionRect;  // window coordinates
  std::unique_ptr<CSurface> m_transitionPicture;
  uint8_t& m_scrollViewOn = m_motion.scroll_view_on;
  std::unique_ptr<IFramePlayer> m_gsf;
  uint8_t m_transitionRunning = 0;
  int32_t m_ruleLevel = 0;  // the running rule transition's level

 private:
  // Index 0..127 of a reduced layer number, -1 for none.
  static int32_t Slot(int32_t n) { return n < 0 ? -1 : n % kLayerCount; }
  static bool InRange(int32_t n) { return n >= 0 && n < kLayerCount; }
  bool ShowsLayer(int32_t slot) const { return m_visible && m_visibleLayer == slot; }
  // The composing steps into the work surface at `dest` (no message windows).
  void ComposeInto(const plat::Rect& src, plat::Point dest);
  // `area` of the work surface onto the window. A transition's `frame` the
  // host may show itself (IHostWindow::PresentFrame), with what it keeps
  // above the game picture.
  void PresentWork(plat::Window& window, const plat::Rect& area, bool frame = false);
  void PaintBlack(plat::Window& window, const plat::Rect& area);
  // Blends through the weights `table` (e = table[alpha]) or, for a
  // mask-mode source, only its opaque pixels.
  void BlendRect(int32_t src_layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dst_layer, int32_t dx,
                 int32_t dy, int32_t weight, bool masked);

  // The motions' questions (scroll_shake.cpp).
  bool MotionLayerSize(int32_t slot, plat::Point& size) const override;
  void MotionDrawView(const ScrollViewState& view) override;
  void MotionRepaint(const plat::Rect& screen_rect) override { Repaint(screen_rect); }
  uint32_t MotionClock() override { return ClockNow(); }
  bool MotionSkipRequested() override { return SkipRequested(); }
  plat::Point MotionPointer() override;
  void MotionDone() override { EndScriptWait(); }

  // ---- The effects (transition_effects.cpp) ---------------------------------------
  // Protected from here on: a program's layer manager builds its own forms of
  // effects from these steps.
 protected:
  // One effect of RunTransition's switch over the clipped rectangle of
  // m_transition (never empty here); a program's layer manager answers the
  // effect numbers whose routine it has in its own form and leaves the rest
  // to this one.
  virtual void RunEffect(int32_t effect, int32_t duration, int32_t p9, int32_t p10, int32_t p11, int32_t p12);
  uint32_t ClockNow();
  uint32_t PollClock();
  // Polls the clock until `t` has come.
  void WaitUntil(uint32_t t);
  bool SkipRequested();
  const PixelKernels& EffectKernels() const { return m_mmx ? Kernels() : PlainKernels(); }
  // Rectangles relative to the transition's clipped rectangle.
  void CopyToScreen(const plat::Rect& r);
  void CopyToScreen(const Region& region);
  void CopyPixelToScreen(int32_t x, int32_t y);
  // The source pixel (x, y) of the clipped rectangle as a 32-bit pixel.
  uint32_t SourcePixel(int32_t x, int32_t y) const;
  // Shows the screen surface's parts under the region on the window: one step.
  void PresentStep(const Region& region);
  void PresentStep(const plat::Rect& r);
  // Shows `src` of `surface` at `window_point` of the window: one step.
  void PresentSurface(const CSurface& surface, const plat::Rect& src, plat::Point window_point);
  // The destination rectangle in window coordinates.
  plat::Rect WindowRectOfTransition() const;
  void FinalCopy();
  void DissolveCells(int32_t duration);
  void Wipe(int32_t duration, bool rows, bool reverse);
  void DissolveBands(int32_t duration, bool rows, bool reverse);
  void MosaicResolve(int32_t duration, bool centre);
  void MosaicDissolve(int32_t duration, bool centre);
  void FillMosaic(int32_t b, bool centre);
  void BlindsGrow(int32_t duration, int32_t period, int32_t growth, bool columns);
  void BlindsSweep(int32_t duration, int32_t period, int32_t strip, bool columns);
  void CrossFadeRect(int32_t duration);
  // Effect 17's frames onto the transition's target (see the .cpp), at least
  // `spacing` ms apart; false, after the failure message, when its work
  // objects cannot be made.
  bool RunCrossFade(uint32_t duration, const plat::Rect& window_rect, bool message_windows, bool skippable,
                    uint32_t spacing);
  void StaggeredBands(int32_t duration, int32_t thickness, int32_t growth, int32_t mode, int32_t delay,
                      bool columns);
  void RevealTransition(int32_t duration, int32_t kind);
  // ---- Rule transitions and fades (rule_transitions.cpp) ---------------------------
  void RunRuleTransition(CSurface& screen, int32_t mode, const CSurface& source, int32_t p3, bool order, int32_t p5,
                         std::string_view rule_name);
  void RuleWeights(int32_t mode, int64_t t, int64_t length, bool order, int32_t p5,
                   std::array<uint32_t, 256>& weights);
  // The fade's frames and final picture, without the repaint and the wait.
  // False when `stop` (if given) answered true before a frame: the screen
  // surface then keeps what it had.
  bool RunColorFade(int32_t duration, int32_t layer, uint8_t red, uint8_t green, uint8_t blue,
                    const std::function<bool()>* stop = nullptr);
  void ShowFadeFailure(const char* text_utf8);
  // A strip of lines [from, to) across the clipped rectangle (columns or rows).
  plat::Rect Strip(int32_t from, int32_t to, bool columns) const;

 private:
  EngineContext& ctx_;
  WindowSetMaker make_windows_;
  StepObserver step_observer_;
  PollTick poll_tick_;
  std::unique_ptr<FrameLog> frame_log_;
  FontMaker make_font_;
  LayerLinks links_;
  TransitionForms forms_;
};

}  // namespace engine
