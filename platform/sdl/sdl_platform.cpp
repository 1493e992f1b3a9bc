#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/keys.h"
#include "platform/midi_synth.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/text.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
static int ConnectionNumberOf(Display* d) { return ConnectionNumber(d); }
#endif

namespace plat {

namespace {

uint8_t ScancodeToVk(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<uint8_t>('A' + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<uint8_t>('1' + (sc - SDL_SCANCODE_1));
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return static_cast<uint8_t>(kVkF1 + (sc - SDL_SCANCODE_F1));
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return static_cast<uint8_t>(kVkNumpad0 + 1 + (sc - SDL_SCANCODE_KP_1));
  switch (sc) {
    case SDL_SCANCODE_KP_0: return kVkNumpad0;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return kVkReturn;
    case SDL_SCANCODE_ESCAPE: return kVkEscape;
    case SDL_SCANCODE_SPACE: return kVkSpace;
    case SDL_SCANCODE_TAB: return kVkTab;
    case SDL_SCANCODE_BACKSPACE: return kVkBack;
    case SDL_SCANCODE_INSERT: return kVkInsert;
    case SDL_SCANCODE_DELETE: return kVkDelete;
    case SDL_SCANCODE_HOME: return kVkHome;
    case SDL_SCANCODE_END: return kVkEnd;
    case SDL_SCANCODE_PAGEUP: return kVkPrior;
    case SDL_SCANCODE_PAGEDOWN: return kVkNext;
    case SDL_SCANCODE_LEFT: return kVkLeft;
    case SDL_SCANCODE_RIGHT: return kVkRight;
    case SDL_SCANCODE_UP: return kVkUp;
    case SDL_SCANCODE_DOWN: return kVkDown;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return kVkShift;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return kVkControl;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return kVkMenu;
    case SDL_SCANCODE_PAUSE: return kVkPause;
    case SDL_SCANCODE_KP_MULTIPLY: return kVkMultiply;
    case SDL_SCANCODE_KP_PLUS: return kVkAdd;
    case SDL_SCANCODE_KP_MINUS: return kVkSubtract;
    case SDL_SCANCODE_KP_PERIOD: return kVkDecimal;
    case SDL_SCANCODE_KP_DIVIDE: return kVkDivide;
    default: return 0;
  }
}

// A GPU shows itself as a device node under /dev/dri (card0, renderD128, ...).
bool HasGpuDevice() {
  DIR* d = ::opendir("/dev/dri");
  if (!d) return false;
  bool found = false;
  while (dirent* e = ::readdir(d)) {
    if (std::strncmp(e->d_name, "card", 4) == 0 || std::strncmp(e->d_name, "renderD", 7) == 0) {
      found = true;
      break;
    }
  }
  ::closedir(d);
  return found;
}

uint8_t SdlButtonToVk(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return kVkLButton;
    case SDL_BUTTON_RIGHT: return kVkRButton;
    case SDL_BUTTON_MIDDLE: return kVkMButton;
    default: return 0;
  }
}

class SdlWindow final : public Window {
 public:
  ~SdlWindow() override { Destroy(); }

  bool Create(std::string_view title_cp932, bool full_screen, Point position) override {
    Destroy();
    full_ = placed_ = false;
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Without a GPU, OpenGL is drawn by a software rasteriser that brings a
    // shader compiler of some 60 MB and a thread per core, and costs the
    // start a good part of a second; SDL's own renderer puts the same
    // picture into the window's shared-memory image. Defaults only: the
    // SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION variables still decide.
    if (!HasGpuDevice()) {
      SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
      SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    std::string title = Cp932ToUtf8(title_cp932);
    window_pos_ = position;
    win_ = SDL_CreateWindow(title.c_str(), position.x, position.y, kScreenWidth, kScreenHeight, SDL_WINDOW_HIDDEN);
    if (!win_) return false;
    ren_ = SDL_CreateRenderer(win_, -1, 0);
    if (!ren_) ren_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_SOFTWARE);
    if (!ren_) {
      Destroy();
      return false;
    }
    SDL_RenderSetLogicalSize(ren_, kScreenWidth, kScreenHeight);
    SDL_RendererInfo info{};
    software_renderer_ = SDL_GetRendererInfo(ren_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (!tex_) {
      Destroy();
      return false;
    }
    if (full_screen) SetFullScreen(true);
    return true;
  }

  void Destroy() override {
    for (auto& [h, c] : cursors_) SDL_FreeCursor(c);
    cursors_.clear();
    for (auto& [h, a] : animations_)
      for (SDL_Cursor* c : a.frames) SDL_FreeCursor(c);
    animations_.clear();
    shown_animation_ = 0;
    if (tex_) SDL_DestroyTexture(tex_);
    if (ren_) SDL_DestroyRenderer(ren_);
    if (win_) SDL_DestroyWindow(win_);
    tex_ = nullptr;
    ren_ = nullptr;
    win_ = nullptr;
  }

  bool Exists() const override { return win_ != nullptr; }
  void Show() override { if (win_) { SDL_ShowWindow(win_); Redraw(); } }
  void Hide() override { if (win_) SDL_HideWindow(win_); }
  void Minimize() override { if (win_) SDL_MinimizeWindow(win_); }
  void Restore() override { if (win_) SDL_RestoreWindow(win_); }
  void Raise() override { if (win_) SDL_RaiseWindow(win_); }
  // Full screen is the desktop's own mode with the picture scaled. The window
  // is also made borderless over the whole display, so the same holds where
  // no window manager honours the full-screen request.
  void SetFullScreen(bool full) override {
    if (!win_) return;
    // Placing the window again in the state it has changes nothing.
    if (full == full_ && placed_) return;
    placed_ = true;
    full_ = full;
    if (full) {
      SDL_Rect b{0, 0, kScreenWidth, kScreenHeight};
      SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(win_), &b);
      SDL_SetWindowBordered(win_, SDL_FALSE);
      SDL_SetWindowPosition(win_, b.x, b.y);
      SDL_SetWindowSize(win_, b.w, b.h);
      SDL_SetWindowFullscreen(win_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_SetWindowFullscreen(win_, 0);
      SDL_SetWindowBordered(win_, SDL_TRUE);
      SDL_SetWindowSize(win_, kScreenWidth, kScreenHeight);
      SDL_SetWindowPosition(win_, window_pos_.x, window_pos_.y);
    }
    Redraw();
  }
  void SetTopmost(bool t) override { if (win_) SDL_SetWindowAlwaysOnTop(win_, t ? SDL_TRUE : SDL_FALSE); }
  void Move(Point p) override {
    window_pos_ = p;
    if (win_ && !full_) SDL_SetWindowPosition(win_, p.x, p.y);
  }
  void SetTitle(std::string_view t) override {
    if (win_) SDL_SetWindowTitle(win_, Cp932ToUtf8(t).c_str());
  }
  void SetIcon(const uint32_t* argb, int32_t w, int32_t h) override {
    if (!win_ || !argb) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), w, h, 32, w * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_SetWindowIcon(win_, s);
    SDL_FreeSurface(s);
  }
  bool IsVisible() const override { return win_ && (SDL_GetWindowFlags(win_) & SDL_WINDOW_SHOWN); }
  bool IsMinimized() const override { return win_ && (SDL_GetWindowFlags(win_) & SDL_WINDOW_MINIMIZED); }
  bool IsFullScreen() const override { return full_; }
  bool IsTopmost() const override { return win_ && (SDL_GetWindowFlags(win_) & SDL_WINDOW_ALWAYS_ON_TOP); }
  bool HasFocus() const override { return win_ && (SDL_GetWindowFlags(win_) & SDL_WINDOW_INPUT_FOCUS); }

  void Present(const uint32_t* pixels, int32_t pitch, const Rect& area) override {
    if (!win_) return;
    CopyIntoFrame(pixels, pitch, area);
    ShowFrameArea(area);
  }

  void ShowFrameArea(const Rect& area) override {
    if (!win_) return;
    Rect r = area.Intersect(kScreenRect);
    if (r.Empty()) return;
    SDL_Rect sr{r.left, r.top, r.Width(), r.Height()};
    SDL_UpdateTexture(tex_, &sr, &frame_[static_cast<size_t>(r.top) * kScreenWidth + r.left],
                      kScreenWidth * 4);
    if (!ShowAreaOnWindowSurface(sr)) Render();
  }

  void Redraw() {
    if (!win_) return;
    SDL_UpdateTexture(tex_, nullptr, frame_.data(), kScreenWidth * 4);
    Render();
  }

  void SetSystemCursor(SystemCursor c) override {
    shown_animation_ = 0;
    if (c == SystemCursor::kNone) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    SDL_Cursor*& sc = system_[static_cast<int>(c)];
    if (!sc) sc = MakeSystemCursor(c);
    if (!sc) return;
    SDL_ShowCursor(SDL_ENABLE);
    SDL_SetCursor(sc);
  }

  uint32_t CreateSystemCursor(SystemCursor c) override {
    if (c == SystemCursor::kNone) return 0;
    SDL_Cursor* sc = MakeSystemCursor(c);
    if (!sc) return 0;
    uint32_t handle = next_cursor_++;
    cursors_[handle] = sc;
    return handle;
  }

  uint32_t CreateCursor(const uint32_t* argb, int32_t w, int32_t h, Point hot) override {
    SDL_Cursor* c = MakeColorCursor(argb, w, h, hot);
    if (!c) return 0;
    uint32_t handle = next_cursor_++;
    cursors_[handle] = c;
    return handle;
  }

  uint32_t CreateAnimatedCursor(const std::vector<CursorPicture>& frames,
                                const std::vector<CursorStep>& steps) override {
    if (!IsCursorAnimation(frames, steps)) return 0;
    Animation a;
    a.timeline = CursorTimeline(steps);
    for (const CursorPicture& f : frames) {
      SDL_Cursor* c = MakeColorCursor(f.argb.data(), f.width, f.height, f.hot);
      if (!c) {
        for (SDL_Cursor* made : a.frames) SDL_FreeCursor(made);
        return 0;
      }
      a.frames.push_back(c);
    }
    uint32_t handle = next_cursor_++;
    animations_[handle] = std::move(a);
    return handle;
  }

  void SetCursor(uint32_t handle) override {
    auto anim = animations_.find(handle);
    if (anim != animations_.end()) {
      shown_animation_ = handle;
      animation_start_ = SDL_GetTicks64();
      shown_frame_ = anim->second.timeline.FrameAt(0);
      SDL_ShowCursor(SDL_ENABLE);
      SDL_SetCursor(anim->second.frames[static_cast<size_t>(shown_frame_)]);
      return;
    }
    auto it = cursors_.find(handle);
    if (it == cursors_.end()) return;
    shown_animation_ = 0;
    SDL_ShowCursor(SDL_ENABLE);
    SDL_SetCursor(it->second);
  }

  void DestroyCursor(uint32_t handle) override {
    auto anim = animations_.find(handle);
    if (anim != animations_.end()) {
      // SDL puts its default cursor back when the one on screen is freed.
      for (SDL_Cursor* c : anim->second.frames) SDL_FreeCursor(c);
      animations_.erase(anim);
      if (shown_animation_ == handle) shown_animation_ = 0;
      return;
    }
    auto it = cursors_.find(handle);
    if (it == cursors_.end()) return;
    SDL_FreeCursor(it->second);
    cursors_.erase(it);
  }

  // Moves the animated cursor on screen to its frame of the moment; answers
  // the ms until its next change (UINT32_MAX: none animates).
  uint32_t AnimateCursor() {
    auto anim = animations_.find(shown_animation_);
    if (anim == animations_.end() || !anim->second.timeline.Animates()) return UINT32_MAX;
    uint32_t until_next = UINT32_MAX;
    int32_t frame = anim->second.timeline.FrameAt(SDL_GetTicks64() - animation_start_, &until_next);
    if (frame != shown_frame_) {
      shown_frame_ = frame;
      SDL_SetCursor(anim->second.frames[static_cast<size_t>(frame)]);
    }
    return until_next;
  }

  void ClipCursor(const Rect& area) override {
    if (!win_) return;
    if (area.Empty()) {
      SDL_SetWindowMouseRect(win_, nullptr);
      return;
    }
    int wx0, wy0, wx1, wy1;
    LogicalToWindow(area.left, area.top, wx0, wy0);
    LogicalToWindow(area.right, area.bottom, wx1, wy1);
    SDL_Rect r{wx0, wy0, wx1 - wx0, wy1 - wy0};
    SDL_SetWindowMouseRect(win_, &r);
  }

  void WarpCursor(Point client) override {
    if (!win_) return;
    int wx, wy;
    LogicalToWindow(client.x, client.y, wx, wy);
    SDL_WarpMouseInWindow(win_, wx, wy);
  }

  void LogicalToWindow(int lx, int ly, int& wx, int& wy) const {
    SDL_Rect vp;
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(ren_, &vp);
    SDL_RenderGetScale(ren_, &sx, &sy);
    wx = static_cast<int>((lx + vp.x) * sx);
    wy = static_cast<int>((ly + vp.y) * sy);
  }

  Point WindowToLogical(int wx, int wy) const {
    if (!ren_) return Point{wx, wy};
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(ren_, wx, wy, &lx, &ly);
    return Point{static_cast<int32_t>(lx < 0 ? lx - 1 : lx), static_cast<int32_t>(ly < 0 ? ly - 1 : ly)};
  }

  SDL_Window* sdl() const { return win_; }

  uint32_t NativeId() const override {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!win_) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(win_, &info) && info.subsystem == SDL_SYSWM_X11)
      return static_cast<uint32_t>(info.info.x11.window);
#endif
    return 0;
  }

  // The display connection's file descriptor on X11, -1 elsewhere.
  int DisplayFd() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (Display* d = X11Display()) return ConnectionNumberOf(d);
#endif
    return -1;
  }

  // Events the X library has read from the connection already and holds
  // (the descriptor no longer shows them); false elsewhere.
  bool DisplayHoldsEvents() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (Display* d = X11Display()) return XEventsQueued(d, QueuedAlready) > 0;
#endif
    return false;
  }

 private:
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* X11Display() const {
    if (!win_) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(win_, &info) && info.subsystem == SDL_SYSWM_X11) return info.info.x11.display;
    return nullptr;
  }
#endif

  static SDL_Cursor* MakeColorCursor(const uint32_t* argb, int32_t w, int32_t h, Point hot) {
    if (!argb || w <= 0 || h <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), w, h, 32, w * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_Cursor* c = SDL_CreateColorCursor(s, hot.x, hot.y);
    SDL_FreeSurface(s);
    return c;
  }

  static SDL_Cursor* MakeSystemCursor(SystemCursor c) {
    if (c == SystemCursor::kUpArrow) {
      std::vector<uint32_t> argb(static_cast<size_t>(kUpArrowSize) * kUpArrowSize);
      UpArrowCursorImage(argb.data());
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), kUpArrowSize, kUpArrowSize, 32,
                                                          kUpArrowSize * 4, SDL_PIXELFORMAT_ARGB8888);
      if (!s) return nullptr;
      SDL_Cursor* cur = SDL_CreateColorCursor(s, kUpArrowHotSpot.x, kUpArrowHotSpot.y);
      SDL_FreeSurface(s);
      return cur;
    }
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (c) {
      case SystemCursor::kWait: id = SDL_SYSTEM_CURSOR_WAIT; break;
      case SystemCursor::kHand: id = SDL_SYSTEM_CURSOR_HAND; break;
      case SystemCursor::kSizeWE: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
      case SystemCursor::kSizeNWSE: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
      case SystemCursor::kSizeNS: id = SDL_SYSTEM_CURSOR_SIZENS; break;
      case SystemCursor::kSizeNESW: id = SDL_SYSTEM_CURSOR_SIZENESW; break;
      case SystemCursor::kSizeAll: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
      case SystemCursor::kNo: id = SDL_SYSTEM_CURSOR_NO; break;
      case SystemCursor::kIBeam: id = SDL_SYSTEM_CURSOR_IBEAM; break;
      case SystemCursor::kCross: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
      case SystemCursor::kAppStarting: id = SDL_SYSTEM_CURSOR_WAITARROW; break;
      default: break;
    }
    return SDL_CreateSystemCursor(id);
  }

  // SDL's software renderer draws into the window's own surface and puts all
  // of it on the display at each present, however small the change (a wait
  // icon's 16x16 step cost a full 640x480 copy and put). Where that surface
  // is the picture one to one (the window at its own size), the changed area
  // is copied there and only that area is put on the display. The texture
  // stays up to date for the full renders (expose, full screen).
  bool ShowAreaOnWindowSurface(const SDL_Rect& area) {
    if (!software_renderer_ || full_) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(win_, &w, &h);
    if (w != kScreenWidth || h != kScreenHeight) return false;
    SDL_Surface* dst = SDL_GetWindowSurface(win_);
    if (!dst || dst->w != kScreenWidth || dst->h != kScreenHeight) return false;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(frame_.data(), kScreenWidth, kScreenHeight, 32,
                                                          kScreenWidth * 4, SDL_PIXELFORMAT_RGB888);
    if (!src) return false;
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_Rect from = area;
    SDL_Rect to = area;
    const bool copied = SDL_BlitSurface(src, &from, dst, &to) == 0;
    SDL_FreeSurface(src);
    return copied && SDL_UpdateWindowSurfaceRects(win_, &area, 1) == 0;
  }

  void Render() {
    SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
    SDL_RenderClear(ren_);
    SDL_RenderCopy(ren_, tex_, nullptr, nullptr);
    SDL_RenderPresent(ren_);
  }

  SDL_Window* win_ = nullptr;
  SDL_Renderer* ren_ = nullptr;
  SDL_Texture* tex_ = nullptr;
  bool full_ = false;
  bool placed_ = false;
  bool software_renderer_ = false;  // SDL's own renderer, drawing into the window surface
  Point window_pos_;
  std::map<uint32_t, SDL_Cursor*> cursors_;
  std::map<int, SDL_Cursor*> system_;
  struct Animation {
    std::vector<SDL_Cursor*> frames;
    CursorTimeline timeline;
  };
  std::map<uint32_t, Animation> animations_;
  uint32_t shown_animation_ = 0;  // the animated cursor on screen, 0 none
  uint64_t animation_start_ = 0;  // when it was put there
  int32_t shown_frame_ = 0;
  uint32_t next_cursor_ = 1;
};

// An eventfd that every post to the queue signals, so that a sleep on the
// display connection also ends for a message another thread posts (a
// movie's event, another copy's raise).
class QueueWake {
 public:
  explicit QueueWake(MessageQueue& queue) : queue_(queue), fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (fd_ < 0) return;
    queue_.SetWakeHook([fd = fd_] {
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
    });
  }
  ~QueueWake() {
    queue_.SetWakeHook(nullptr);
    if (fd_ >= 0) ::close(fd_);
  }
  QueueWake(const QueueWake&) = delete;
  QueueWake& operator=(const QueueWake&) = delete;
  int fd() const { return fd_; }
  // Takes the signals given so far: a post after this wakes the next sleep.
  void Drain() {
    if (fd_ < 0) return;
    uint64_t n = 0;
    [[maybe_unused]] ssize_t r = ::read(fd_, &n, sizeof n);
  }

 private:
  MessageQueue& queue_;
  int fd_;
};

class SdlPlatform final : public Platform {
 public:
  ~SdlPlatform() override {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (MidiSynth* synth = MidiSynth::Existing()) synth->Attach(nullptr);
    audio_ = nullptr;
    sdl_audio_.reset();
    window_.Destroy();
    SDL_Quit();
  }

  AudioDevice* OpenAudio() override {
    if (!sdl_audio_ && !audio_tried_) {
      audio_tried_ = true;
      std::string err;
      sdl_audio_ = OpenSdlAudio(&err);
      if (!sdl_audio_) std::fprintf(stderr, "no sound output: %s\n", err.c_str());
      audio_ = sdl_audio_.get();
      ApplyMixerLine(SoftMixer::kWaveLine);
      if (MidiSynth* synth = MidiSynth::Existing(); synth && audio_) synth->Attach(audio_);
    }
    return sdl_audio_.get();
  }

  bool JoystickAvailable() override { return OpenJoystick() != nullptr; }

  // A stick pushed three quarters of the way (or the hat) counts as the end
  // of the range in that direction; anything less is the middle.
  bool ReadJoystick(JoystickReading& out) override {
    out = JoystickReading{};
    SDL_Joystick* j = OpenJoystick();
    if (!j) return false;
    SDL_JoystickUpdate();
    const int buttons = std::min(SDL_JoystickNumButtons(j), 8);
    out.buttons_ok = buttons > 0;
    for (int i = 0; i < buttons; ++i)
      if (SDL_JoystickGetButton(j, i)) out.buttons |= static_cast<uint8_t>(1u << i);
    out.position_ok = SDL_JoystickNumAxes(j) >= 2 || SDL_JoystickNumHats(j) >= 1;
    out.x_min = out.y_min = kJoystickMin;
    out.x_max = out.y_max = kJoystickMax;
    int dx = 0, dy = 0;
    if (SDL_JoystickNumAxes(j) >= 2) {
      constexpr int kFar = 24576;
      const int ax = SDL_JoystickGetAxis(j, 0), ay = SDL_JoystickGetAxis(j, 1);
      dx = ax <= -kFar ? -1 : ax >= kFar ? 1 : 0;
      dy = ay <= -kFar ? -1 : ay >= kFar ? 1 : 0;
    }
    if (SDL_JoystickNumHats(j) >= 1) {
      const Uint8 hat = SDL_JoystickGetHat(j, 0);
      if (hat & SDL_HAT_LEFT) dx = -1;
      if (hat & SDL_HAT_RIGHT) dx = 1;
      if (hat & SDL_HAT_UP) dy = -1;
      if (hat & SDL_HAT_DOWN) dy = 1;
    }
    auto place = [](int d) { return d < 0 ? kJoystickMin : d > 0 ? kJoystickMax : kJoystickCentre; };
    out.x = place(dx);
    out.y = place(dy);
    return true;
  }

  bool IsHeadless() const override { return false; }
  Clock& clock() override { return clock_; }
  Window& window() override { return window_; }

  DisplayInfo Display() override {
    DisplayInfo info;
    SDL_DisplayMode dm{};
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
      int bpp = SDL_BITSPERPIXEL(dm.format);
      info.desktop = DisplayMode{dm.w, dm.h, bpp >= 24 ? 32 : bpp, dm.refresh_rate};
    }
    // Full screen shows the 640x480 picture scaled on the desktop's own mode, so a
    // 640x480 mode at the desktop's depth and rate is always at hand.
    info.modes.push_back(DisplayMode{640, 480, info.desktop.depth, info.desktop.refresh});
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      if (SDL_GetDisplayMode(0, i, &dm) != 0) continue;
      int bpp = SDL_BITSPERPIXEL(dm.format);
      info.modes.push_back(DisplayMode{dm.w, dm.h, bpp >= 24 ? 32 : bpp, dm.refresh_rate});
    }
    return info;
  }

  // FluidSynth, rendered into our sound output once that is open (asking
  // whether MIDI works opens no sound output).
  std::unique_ptr<MidiOut> OpenMidiOut() override {
    MidiSynth* synth = MidiSynth::Get();
    if (!synth) return nullptr;
    if (audio_) synth->Attach(audio_);
    synth->SetLineGain(mixer_.Gain(SoftMixer::kSynthLine));
    return synth->Open();
  }

  // Asking the display server for events costs system calls: the waits
  // below see every event that arrives (on the connection or held by the X
  // library), so the round without one is only a fallback, every 10 ms.
  void PumpEvents() override {
    window_.FlushOverlay();
    window_.AnimateCursor();
    uint64_t now = SDL_GetTicks64();
    if (!events_waiting_ && now - last_pump_ < 10) return;
    events_waiting_ = false;
    last_pump_ = now;
    // The synthesizer loads once the window is up, so start-up does not wait for it.
    if (!synth_preloaded_ && window_.IsVisible()) {
      synth_preloaded_ = true;
      if (MidiSynth* synth = MidiSynth::Existing()) synth->Preload();
    }
    SDL_PumpEvents();
    SDL_Event ev;
    while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Translate(ev);
    UpdatePointer();
  }

  void WaitForEvents(uint32_t ms) override {
    // Drained before the queue is looked at: a message posted from now on
    // ends the sleep below at once.
    wake_.Drain();
    if (!queue_.Empty()) return;
    // On X11 the wait is a plain poll of the display connection (and of the
    // queue's wake): SDL's own timed wait asks the server for events many
    // times a millisecond.
    int fd = window_.DisplayFd();
    if (fd >= 0 && window_.DisplayHoldsEvents()) {
      events_waiting_ = true;
      return;
    }
    if (fd >= 0 && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
      PollDisplay(fd, ms);
      return;
    }
    // An animated cursor's next frame ends the wait: the next pump shows it.
    ms = std::min(ms, window_.AnimateCursor());
    // Elsewhere SDL's own wait, which a posted message does not end: kept
    // short, so such a message waits no longer than that.
    ms = std::min<uint32_t>(ms, kLongestSdlWaitMs);
    // The next turn of the loop pumps what arrived.
    if (SDL_WaitEventTimeout(nullptr, static_cast<int>(ms))) events_waiting_ = true;
  }

  // Sleeps on the display connection and the queue's wake for `ms`
  // (kWaitForever: no limit). An animated cursor turns meanwhile: each of its
  // frames is shown as it comes and the sleep goes on, so the loop wakes only
  // for its own work, an event or a posted message (or a signal).
  void PollDisplay(int fd, uint32_t ms) {
    pollfd p[2] = {{fd, POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
    const nfds_t n = wake_.fd() >= 0 ? 2 : 1;
    const uint64_t start = SDL_GetTicks64();
    for (;;) {
      uint32_t left = ms;
      if (ms != kWaitForever) {
        const uint64_t spent = SDL_GetTicks64() - start;
        left = spent >= ms ? 0 : static_cast<uint32_t>(ms - spent);
      }
      const uint32_t frame = window_.AnimateCursor();
      // (A wait of 0 still looks at the connection once.)
      const uint32_t step = left == 0 ? 0 : std::max<uint32_t>(std::min(left, frame), 1);
      const int timeout = step > static_cast<uint32_t>(INT32_MAX) ? -1 : static_cast<int>(step);
      const int r = ::poll(p, n, timeout);
      if (r != 0) {
        if (r > 0 && (p[0].revents & POLLIN)) events_waiting_ = true;
        return;
      }
      if (step >= left) return;
    }
  }

  // SDL reports text and the input method's composition only while text
  // input is on; the field's place goes to the input method in window pixels.
  void StartTextInput(const Rect& area) override {
    Platform::StartTextInput(area);
    SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
    SDL_EventState(SDL_TEXTEDITING, SDL_ENABLE);
    if (window_.sdl()) {
      int x0 = area.left, y0 = area.top, x1 = area.right, y1 = area.bottom;
      window_.LogicalToWindow(area.left, area.top, x0, y0);
      window_.LogicalToWindow(area.right, area.bottom, x1, y1);
      SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
      SDL_SetTextInputRect(&r);
    }
    SDL_StartTextInput();
  }

  void StopTextInput() override {
    Platform::StopTextInput();
    SDL_StopTextInput();
    SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
    SDL_EventState(SDL_TEXTEDITING, SDL_DISABLE);
  }

  // SDL's box is a window of its own (on X11 it may need a helper program);
  // it is not shown where that is missing, on a video driver without a
  // screen, or where the desktop refuses it.
  bool ShowSystemMessageBox(std::string_view text_cp932, std::string_view caption_cp932, uint32_t flags,
                            int32_t& answer) override {
    std::string text = Cp932ToUtf8(text_cp932);
    std::string caption = Cp932ToUtf8(caption_cp932);
    std::vector<SDL_MessageBoxButtonData> buttons;
    auto add = [&](int32_t id, const char* label, uint32_t f) {
      buttons.push_back(SDL_MessageBoxButtonData{f, id, label});
    };
    const uint32_t kEnter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const uint32_t kEsc = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (flags & kBoxButtonMask) {
      case kBoxOkCancel: add(kAnswerOk, "OK", kEnter); add(kAnswerCancel, "Cancel", kEsc); break;
      case kBoxYesNo: add(kAnswerYes, "Yes", kEnter); add(kAnswerNo, "No", kEsc); break;
      case kBoxYesNoCancel:
        add(kAnswerYes, "Yes", kEnter); add(kAnswerNo, "No", 0); add(kAnswerCancel, "Cancel", kEsc); break;
      case kBoxRetryCancel: add(kAnswerRetry, "Retry", kEnter); add(kAnswerCancel, "Cancel", kEsc); break;
      case kBoxAbortRetryIgnore:
        add(kAnswerAbort, "Abort", kEnter); add(kAnswerRetry, "Retry", 0); add(kAnswerIgnore, "Ignore", 0); break;
      default: add(kAnswerOk, "OK", kEnter | kEsc); break;
    }
    uint32_t icon = flags & kBoxIconMask;
    SDL_MessageBoxData data{};
    data.flags = icon == kBoxIconStop ? SDL_MESSAGEBOX_ERROR
                 : icon == kBoxIconExclamation ? SDL_MESSAGEBOX_WARNING
                                               : SDL_MESSAGEBOX_INFORMATION;
    data.window = window_.sdl();
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int hit = 0;
    if (SDL_ShowMessageBox(&data, &hit) != 0) return false;
    if (window_.sdl() && window_.IsVisible()) {
      // The box is a window of its own: the focus it took from the game
      // window and gave back is the window's activation only, not the
      // program's, as with a box that belongs to the window.
      SDL_PumpEvents();
      std::vector<SDL_Event> keep;
      SDL_Event ev;
      while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) {
        if (ev.window.event != SDL_WINDOWEVENT_FOCUS_GAINED && ev.window.event != SDL_WINDOWEVENT_FOCUS_LOST)
          keep.push_back(ev);
      }
      for (SDL_Event& k : keep) SDL_PushEvent(&k);
      queue_.Post(Message{MsgKind::kWindowActivate, 0, 0, 0, 0});
      queue_.Post(Message{MsgKind::kWindowActivate, 0, 0, 0, 1});
    }
    // Closed without a button: as Escape.
    answer = hit > 0 ? hit : FitAnswer(flags, kAnswerCancel);
    // The box took the input; what was held when it opened is not held any more.
    input_.ReleaseAllLive();
    return true;
  }

  // The dummy and offscreen drivers make windows that no screen shows.
  bool WindowsSeen() const override {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
  }

 private:
  void Translate(const SDL_Event& ev) {
    Message m;
    switch (ev.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        uint8_t vk = ScancodeToVk(ev.key.keysym.scancode);
        if (!vk) return;
        bool down = ev.type == SDL_KEYDOWN;
        bool alt = input_.LiveHeld(kVkMenu) || vk == kVkMenu;
        input_.SetLive(vk, down);
        if (down) input_.NotePress(vk);
        m.kind = down ? (alt ? MsgKind::kSysKeyDown : MsgKind::kKeyDown)
                      : (alt ? MsgKind::kSysKeyUp : MsgKind::kKeyUp);
        m.code = vk;
        m.param = ev.key.repeat ? 1 : 0;
        queue_.Post(m);
        return;
      }
      case SDL_MOUSEMOTION: {
        Point p{ev.motion.x, ev.motion.y};
        input_.pointer = p;
        input_.pointer_in_window = true;
        if (!kScreenRect.Contains(p)) return;
        m.kind = MsgKind::kMouseMove;
        m.x = p.x;
        m.y = p.y;
        queue_.Post(m);
        return;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        uint8_t vk = SdlButtonToVk(ev.button.button);
        if (!vk) return;
        bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        input_.SetLive(vk, down);
        Point p{ev.button.x, ev.button.y};
        if (!kScreenRect.Contains(p)) return;
        if (down) input_.NotePress(vk);
        m.kind = down ? MsgKind::kButtonDown : MsgKind::kButtonUp;
        m.code = vk;
        m.x = p.x;
        m.y = p.y;
        queue_.Post(m);
        return;
      }
      case SDL_MOUSEWHEEL: {
        int y = ev.wheel.y;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        if (!y) return;
        m.kind = MsgKind::kWheel;
        m.param = y * 120;
        m.x = input_.pointer.x;
        m.y = input_.pointer.y;
        queue_.Post(m);
        return;
      }
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            queue_.Post(Message{MsgKind::kAppActivate});
            queue_.Post(Message{MsgKind::kWindowActivate, 0, 0, 0, 1});
            return;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            input_.ReleaseAllLive();
            queue_.Post(Message{MsgKind::kAppDeactivate});
            queue_.Post(Message{MsgKind::kWindowActivate, 0, 0, 0, 0});
            return;
          case SDL_WINDOWEVENT_MINIMIZED:
            queue_.Post(Message{MsgKind::kMinimized});
            return;
          case SDL_WINDOWEVENT_RESTORED:
            queue_.Post(Message{MsgKind::kRestored});
            return;
          case SDL_WINDOWEVENT_MOVED:
            queue_.Post(Message{MsgKind::kMoved, 0, ev.window.data1, ev.window.data2});
            return;
          case SDL_WINDOWEVENT_CLOSE:
            queue_.Post(Message{MsgKind::kClose});
            return;
          case SDL_WINDOWEVENT_LEAVE:
            input_.pointer_in_window = false;
            return;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            window_.Redraw();
            return;
          default:
            return;
        }
      case SDL_TEXTINPUT:
        m.kind = MsgKind::kTextInput;
        m.text = ev.text.text;
        queue_.Post(m);
        return;
      case SDL_TEXTEDITING:
        m.kind = MsgKind::kTextEditing;
        m.text = ev.edit.text;
        m.param = ev.edit.start;
        m.x = ev.edit.length;
        queue_.Post(m);
        return;
      case SDL_QUIT:
        queue_.Post(Message{MsgKind::kClose});
        return;
      default:
        return;
    }
  }

  void UpdatePointer() {
    if (!window_.sdl()) return;
    int wx = 0, wy = 0;
    uint32_t buttons = SDL_GetMouseState(&wx, &wy);
    input_.pointer_in_window = SDL_GetMouseFocus() == window_.sdl();
    input_.pointer = window_.WindowToLogical(wx, wy);
    input_.SetLive(kVkLButton, buttons & SDL_BUTTON_LMASK);
    input_.SetLive(kVkRButton, buttons & SDL_BUTTON_RMASK);
    input_.SetLive(kVkMButton, buttons & SDL_BUTTON_MMASK);
  }

  RealClock clock_;
  SdlWindow window_;
  std::unique_ptr<AudioDevice> sdl_audio_;
  bool audio_tried_ = false;
  bool synth_preloaded_ = false;
  // The first controller, opened at the first question about it.
  SDL_Joystick* OpenJoystick() {
    if (joystick_ || joystick_tried_) return joystick_;
    joystick_tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0 || SDL_NumJoysticks() < 1) return nullptr;
    joystick_ = SDL_JoystickOpen(0);
    return joystick_;
  }
  SDL_Joystick* joystick_ = nullptr;
  bool joystick_tried_ = false;
  uint64_t last_pump_ = 0;
  bool events_waiting_ = false;
  static constexpr uint32_t kLongestSdlWaitMs = 10;
  QueueWake wake_{queue_};
};

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(std::string* error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
  SDL_StopTextInput();
  return std::make_unique<SdlPlatform>();
}

}  // namespace plat
