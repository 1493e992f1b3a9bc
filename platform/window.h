// The program's one window: a 640x480 picture, in a window or scaled to the
// whole desktop with the aspect kept (bars count as outside the client area).
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat {

// The desktop's own cursor shapes. SDL has no up arrow: the backends draw it
// from UpArrowCursorImage.
enum class SystemCursor {
  kArrow, kWait, kHand, kUpArrow, kSizeWE, kSizeNWSE, kSizeNS, kSizeNESW, kSizeAll, kNo, kIBeam, kCross,
  kAppStarting, kNone,
};

// A 32x32 up arrow in 32-bit ARGB (white with a black outline, the rest
// transparent); its hot spot is the tip.
constexpr int32_t kUpArrowSize = 32;
constexpr Point kUpArrowHotSpot{15, 1};
void UpArrowCursorImage(uint32_t* argb);

class Window {
 public:
  virtual ~Window() = default;

  // Creates the window hidden; `title` is CP932 text. False on failure.
  virtual bool Create(std::string_view title_cp932, bool full_screen, Point position) = 0;
  virtual void Destroy() = 0;
  virtual bool Exists() const = 0;

  virtual void Show() = 0;
  // Takes the window off the screen until the next Show.
  virtual void Hide() = 0;
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  virtual void Raise() = 0;
  // Full screen: borderless over the whole desktop, the picture scaled with
  // its aspect kept. Window mode: a captioned 640x480 window.
  virtual void SetFullScreen(bool full) = 0;
  virtual void SetTopmost(bool topmost) = 0;
  virtual void Move(Point position) = 0;
  virtual void SetTitle(std::string_view title_cp932) = 0;
  // The window's icon, 32-bit ARGB pixels, top row first.
  virtual void SetIcon(const uint32_t* argb, int32_t w, int32_t h) = 0;

  virtual bool IsVisible() const = 0;
  virtual bool IsMinimized() const = 0;
  virtual bool IsFullScreen() const = 0;
  virtual bool IsTopmost() const = 0;
  virtual bool HasFocus() const = 0;
  // The desktop's number for the window (the X11 window id), 0 when there is
  // none: what a companion program is told about its parent.
  virtual uint32_t NativeId() const { return 0; }

  // Copies `area` of a 640x480 picture (0x00RRGGBB pixels, `pitch` in pixels)
  // into the window's frame and shows it. Never waits for a vertical blank.
  virtual void Present(const uint32_t* pixels, int32_t pitch, const Rect& area) = 0;

  virtual void SetSystemCursor(SystemCursor c) = 0;
  // A cursor from 32-bit ARGB pixels with its hot spot; returns a handle > 0, 0 on failure.
  virtual uint32_t CreateCursor(const uint32_t* argb, int32_t w, int32_t h, Point hot) = 0;
  // A handle for one of the desktop's shapes (0 on failure); SetCursor shows it.
  virtual uint32_t CreateSystemCursor(SystemCursor c) = 0;
  virtual void SetCursor(uint32_t handle) = 0;
  virtual void DestroyCursor(uint32_t handle) = 0;
  // Keeps the pointer inside `area` (client coordinates); an empty rect frees it.
  virtual void ClipCursor(const Rect& area) = 0;
  // Puts the pointer at `client` (client coordinates of the 640x480 picture).
  virtual void WarpCursor(Point client) = 0;

  // The last frame shown, 640x480 0x00RRGGBB.
  const std::vector<uint32_t>& Frame() const { return frame_; }

  // A picture shown over the frame in `area` (a movie's video, where a child
  // window would lie over the game screen): presents of the game picture do
  // not reach under it. Any thread may post the next picture
  // (area.Width() x area.Height() pixels, 0x00RRGGBB); the window shows it at
  // its next FlushOverlay. ClearOverlay (main thread) takes the overlay away
  // at once; what lay under it is then the owner's to repaint.
  void PostOverlay(const Rect& area, std::vector<uint32_t> pixels);
  void ClearOverlay();
  // Main thread (the platform's event pump): shows what was posted.
  void FlushOverlay();
  bool HasOverlay() const;

 protected:
  void CopyIntoFrame(const uint32_t* pixels, int32_t pitch, const Rect& area);
  // Shows `area` of the frame as it is now.
  virtual void ShowFrameArea(const Rect& area) {}
  std::vector<uint32_t> frame_ = std::vector<uint32_t>(kScreenWidth * kScreenHeight, 0);

 private:
  void DrawOverlay(const Rect& clip);
  struct Overlay {
    Rect area;
    std::vector<uint32_t> pixels;
  };
  mutable std::mutex overlay_mu_;
  bool overlay_posted_ = false;  // a change waits for FlushOverlay
  Overlay posted_;               // empty area: take the overlay away
  Overlay shown_;                // main thread only
};

}  // namespace plat
