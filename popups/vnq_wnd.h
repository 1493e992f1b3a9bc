// CVNQWnd: the base of the engine's popup windows. It draws a skin (a plain
// picture, or a small frame picture tiled into a frame) instead of a window
// frame, keeps a back buffer that deriving classes draw into, and shows that
// through the skin's mask over what lies beneath it. The player can drag the
// window by its frame; keys and the wheel go on to the main window after the
// popup has seen them, so that a popup never keeps the keyboard.
//
// The popup gets a window of its own only when CreatePopupWindow is called
// (an overlay window of the host); until then the visible flag stays 0 and
// every drawing operation returns at once: the script's commands only
// prepare the popup.
#pragma once
#include <cstdint>
#include <memory>

#include "graphics/surface.h"
#include "platform/types.h"
#include "popups/skin_frame.h"

namespace plat {
class Font;
}

namespace engine {

class CPopupOverlayHost;

class CVNQWnd {
 public:
  explicit CVNQWnd(CPopupOverlayHost* host);
  virtual ~CVNQWnd();
  CVNQWnd(const CVNQWnd&) = delete;
  CVNQWnd& operator=(const CVNQWnd&) = delete;

  // Gives the popup its overlay window at its current position and size, on
  // top of the other popups; the visible flag is set. False without a host.
  virtual bool CreatePopupWindow();
  virtual void DestroyWindow();

  // Refused (false) while the window is visible. A missing picture leaves
  // kind 2 with no surfaces.
  bool LoadSkin(uint8_t framed, const char* name);
  // The same with the picture already read (null: missing).
  bool LoadSkinFrom(uint8_t framed, std::unique_ptr<CSurface> image);
  virtual bool Resize(int32_t width, int32_t height);
  void SetPosition(int32_t x, int32_t y);
  // To (x, y); a window the player may not drag goes nowhere but its
  // requested position.
  void MoveTo(int32_t x, int32_t y);
  // To (x, y) as the main window moves its child: whatever the drag flag,
  // the requested position kept.
  void PlaceAt(int32_t x, int32_t y);
  void SetDraggable(uint8_t flag);
  void SetBackdropSource(CVNQWnd* window);
  void RestoreBackBuffer();
  int32_t HitFrame(int32_t x, int32_t y) const;
  void RedrawAll();
  void RedrawArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void RedrawFrom(const CSurface* surface);
  void RedrawRect(const CSurface* surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void EndDrag(bool keep_capture);
  int32_t MeasureCharWidth();

  // The item handlers of the deriving classes: the left button went down
  // inside the window away from the frame (client coordinates; 1 gives the
  // focus back to the main window), went up (main-window client
  // coordinates), the pointer moved (client coordinates).
  virtual int32_t OnItemButtonDown(uint32_t flags, int32_t x, int32_t y) { return 1; }
  virtual void OnItemButtonUp(uint32_t flags, int32_t x, int32_t y) {}
  virtual void OnItemMouseMove(uint32_t flags, int32_t x, int32_t y) {}

  // The window's messages (client coordinates of the popup).
  void OnPaint();
  virtual void OnLButtonDown(uint32_t flags, plat::Point point);
  void OnLButtonUp(uint32_t flags, plat::Point point);
  void OnMouseMove(uint32_t flags, plat::Point point);
  virtual void OnRButtonDown(uint32_t flags, plat::Point point) {}
  virtual void OnRButtonUp(uint32_t flags, plat::Point point) {}
  void OnSysKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
  void OnMouseWheel(uint32_t flags, int32_t delta, plat::Point point);
  // The wheel as the main window hands it on: dropped (0) while the left
  // button is held, else passed to the window with the focus (1).
  int32_t OnMsWheelRoll(int32_t delta, plat::Point point);
  void OnActivate(bool active);
  // The window moved to (x, y) (main-window client coordinates).
  void OnMove(int32_t x, int32_t y);

  // What the window shows now: the log window's picture while it owns the
  // window, else the back buffer.
  const CSurface* ShownSurface() const;
  // The window's area in main-window client coordinates.
  plat::Rect WindowRect() const { return plat::Rect{m_x, m_y, m_x + m_width, m_y + m_height}; }
  CPopupOverlayHost* host() const { return m_host; }
  plat::Font* font() const { return m_font.get(); }
  // The log window paints this window's content (`picture`; null: no longer).
  void SetLogOwned(const CSurface* picture);

  // Fields, in the order the engine knows them.
  uint8_t m_painted = 0;
  uint8_t m_pointerReady = 0;
  uint8_t m_draggable = 1;
  uint8_t m_visible = 0;
  int32_t m_fontHeight = 16;
  int32_t m_charWidth = 8;
  uint8_t m_textColor[3] = {255, 255, 255};
  uint8_t m_styleBytes[8] = {};
  uint8_t m_styleFlags[4] = {0, 0, 1, 0};
  int32_t m_x = 0;
  int32_t m_y = 0;
  int32_t m_requestedX = 0;
  int32_t m_requestedY = 0;
  std::unique_ptr<CSurface> m_skin;
  std::unique_ptr<CSurface> m_backBuffer;
  std::unique_ptr<CSurface> m_background;
  std::unique_ptr<CSurface> m_capture;
  uint8_t m_kind = kSkinNone;
  uint8_t m_firstFrame = 0;
  uint8_t m_dragging = 0;
  uint8_t m_frameShown = 0;
  plat::Point m_grab;
  plat::Point m_frameThickness{3, 3};
  plat::Rect m_lastFrame;
  int32_t m_width = 0;
  int32_t m_height = 0;
  CVNQWnd* m_backdropSource = nullptr;
  uint8_t m_logOwned = 0;

 protected:
  // The frame edge of the inner rectangle: 10 for a frame skin, 16 otherwise.
  int32_t Edge() const { return m_kind == kSkinFrame ? kFrameEdge : kFrameCell; }
  void DropSurfaces();
  // A skin was loaded.
  virtual void OnSkinChanged() {}
  // Back buffer and capture of the window size, then RestoreBackBuffer.
  bool MakeBuffers();
  // A program that makes the window's font its own way hands it over here.
  void ReplaceFont(std::unique_ptr<plat::Font> font);

 private:
  CPopupOverlayHost* m_host;
  std::unique_ptr<plat::Font> m_font;
  const CSurface* m_logPicture = nullptr;
};

}  // namespace engine
