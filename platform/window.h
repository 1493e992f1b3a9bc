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

// One picture of a cursor: 32-bit ARGB pixels (straight alpha), top row
// first, and the hot spot.
struct CursorPicture {
  int32_t width = 0;
  int32_t height = 0;
  Point hot;
  std::vector<uint32_t> argb;  // width x height
};

// One step of an animated cursor: the frame it shows and for how long.
struct CursorStep {
  int32_t frame = 0;
  uint32_t ms = 0;
};

// True when there is a step, every step names one of `frames` and every
// frame has pixels for its size: what CreateAnimatedCursor takes.
bool IsCursorAnimation(const std::vector<CursorPicture>& frames, const std::vector<CursorStep>& steps);

// The steps of an animated cursor, played over and over from the moment the
// cursor is put on screen.
class CursorTimeline {
 public:
  CursorTimeline() = default;
  explicit CursorTimeline(std::vector<CursorStep> steps);
  // The frame shown `elapsed` ms after the start; `until_next` (optional)
  // gets the ms until the shown frame changes, UINT32_MAX when it never does.
  int32_t FrameAt(uint64_t elapsed, uint32_t* until_next = nullptr) const;
  bool Animates() const { return total_ms_ > 0 && steps_.size() > 1; }

 private:
  std::vector<CursorStep> steps_;
  uint64_t total_ms_ = 0;
};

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
  // An animated cursor: `frames` shown in the order and for the times of
  // `steps`, over and over, from each time it is put on screen. A handle as
  // CreateCursor gives; 0 when a step names no frame or a frame fails. This
  // default shows the first step's frame still.
  virtual uint32_t CreateAnimatedCursor(const std::vector<CursorPicture>& frames,
                                        const std::vector<CursorStep>& steps);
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
