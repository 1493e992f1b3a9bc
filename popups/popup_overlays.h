// The overlay host of the skinned popups: our stand-in for top-level popup
// windows over a capture of what lies beneath them. The popups are overlay
// windows inside the main window's 640x480 picture, in a Z order of their
// own above the game picture; what lies beneath one is the game picture and
// the popups below it, composed afresh whenever something under it changes.
// The host keeps a copy of the game picture as the game last painted it,
// composes the visible popups over it and presents the result. Input over a
// popup (or for the popup holding the mouse capture, or the keyboard focus)
// goes to the popup first; the popups hand keys and the wheel on to the main
// window's side (IPopupParent).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/surface.h"
#include "platform/messages.h"
#include "platform/types.h"

namespace plat {
class Platform;
}

namespace engine {

class CVNQWnd;

// Mouse key flags of the popups' handlers.
constexpr uint32_t kMkLButton = 0x0001;
constexpr uint32_t kMkRButton = 0x0002;
constexpr uint32_t kMkShift = 0x0004;
constexpr uint32_t kMkControl = 0x0008;

// What the popups ask of the main window (nothing happens by default).
class IPopupParent {
 public:
  virtual ~IPopupParent() = default;
  virtual void OnKeyOpenHistory(uint32_t key) {}
  virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {}
  virtual void OnWheelOpenHistory(int32_t delta) {}
  virtual void CancelMediaWait() {}
  // A right press over the main window's client area that a popup holding
  // the capture passes on (client coordinates).
  virtual void OnRButtonDown(uint32_t flags, plat::Point point) {}
  // The same for the right button's release.
  virtual void OnRButtonUp(uint32_t flags, plat::Point point) {}
  // F1 with a help file set.
  virtual void ShowHelp() {}
  // A popup was activated while the media are paused.
  virtual void ResumeMedia() {}
  // The window is enabled (a popup passes input on only then).
  virtual bool IsEnabled() { return true; }
};

class CPopupOverlayHost {
 public:
  explicit CPopupOverlayHost(plat::Platform* platform);
  ~CPopupOverlayHost();
  CPopupOverlayHost(const CPopupOverlayHost&) = delete;
  CPopupOverlayHost& operator=(const CPopupOverlayHost&) = delete;

  plat::Platform* platform() const { return platform_; }
  void SetParent(IPopupParent* parent) { parent_ = parent; }
  IPopupParent& parent() { return parent_ ? *parent_ : default_parent_; }

  // Popups join at the top of the Z order; a leaving one takes its picture away.
  void Add(CVNQWnd* w);
  void Remove(CVNQWnd* w);

  // The window operations: Show gives the popup its overlay window on top
  // (the visible flag is set); Hide takes it away.
  bool Show(CVNQWnd& w);
  void Hide(CVNQWnd& w);
  void BringToTop(CVNQWnd& w);
  // The popup moved or changed size: `old_area` and its new area are composed again.
  void Moved(CVNQWnd& w, const plat::Rect& old_area);

  // The game repainted `area` of the window (main-window client coordinates):
  // the popups are drawn over it again.
  void GamePainted(const plat::Rect& area);
  // The game's picture for `area` handed over before it reaches the window
  // (0x00RRGGBB pixels of a 640-wide picture, `pitch` in pixels): kept as
  // the picture beneath the popups and presented with them over it, once.
  void PresentGamePicture(const uint32_t* pixels, int32_t pitch, const plat::Rect& area);
  // Composes `area` afresh and presents it. With `who` and `surface`, that
  // popup shows `src` of `surface` at its own `src` place this time instead
  // of its usual content.
  void Recompose(const plat::Rect& area, const CVNQWnd* who = nullptr, const CSurface* surface = nullptr,
                 plat::Rect src = {});
  // What lies beneath `w` within `area`: the game picture and the visible
  // popups below it, drawn into `out` at `at`.
  void ComposeBeneath(const CVNQWnd& w, const plat::Rect& area, CSurface& out, plat::Point at) const;
  // The picture as presented (the game picture with the popups over it).
  const CSurface& Screen() const { return screen_; }

  // The dotted drag frame of a popup being dragged (empty: none).
  void ShowDragFrame(const plat::Rect& r);
  void HideDragFrame();
  const plat::Rect& DragFrame() const { return drag_frame_; }

  // An owner that takes the keys and the wheel before any popup (the log
  // window while open); null: none.
  using InputOwner = std::function<bool(const plat::Message&)>;
  void SetInputOwner(InputOwner owner) { input_owner_ = std::move(owner); }
  // While set, the pointer's presses, releases and moves reach no popup: the
  // main window takes them (a log window that gets them from there).
  void SetPointerToMainWindow(bool on) { pointer_to_main_ = on; }

  // Input: true when a popup took the message.
  bool HandleInput(const plat::Message& m);
  void SetCapture(CVNQWnd* w) { capture_ = w; }
  void ReleaseCapture(CVNQWnd* w) {
    if (capture_ == w) capture_ = nullptr;
  }
  CVNQWnd* Capture() const { return capture_; }
  // The popup with the keyboard focus (null: the main window has it).
  void SetFocus(CVNQWnd* w) { focus_ = w; }
  CVNQWnd* Focus() const { return focus_; }
  // The mouse key flags now.
  uint32_t KeyFlags() const;
  bool LeftHeld() const;

  // The visible popup at the top of the Z order under `p` (client coordinates).
  CVNQWnd* PopupAt(plat::Point p) const;
  // The popups above `w` (bottom first).
  std::vector<CVNQWnd*> Above(const CVNQWnd& w) const;

 private:
  void DrawPopup(const CVNQWnd& w, const plat::Rect& area, CSurface& out, plat::Point at, const CVNQWnd* who,
                 const CSurface* surface, const plat::Rect& src) const;
  void DrawDragFrame(const plat::Rect& area);
  void Present(const plat::Rect& area);
  void TakeGamePicture(const plat::Rect& area);
  // `area` of a 640-wide picture (`pitch` in pixels) as the game picture.
  void KeepGamePicture(const uint32_t* pixels, int32_t pitch, const plat::Rect& area);

  plat::Platform* platform_;
  IPopupParent* parent_ = nullptr;
  IPopupParent default_parent_;
  std::vector<CVNQWnd*> z_;  // bottom first
  CSurface game_;
  CSurface screen_;
  bool game_taken_ = false;
  plat::Rect drag_frame_;
  CVNQWnd* capture_ = nullptr;
  CVNQWnd* focus_ = nullptr;
  InputOwner input_owner_;
  bool pointer_to_main_ = false;
};

}  // namespace engine
