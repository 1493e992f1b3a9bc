// The skinned window and the button window of the second branch, kept as
// objects that never get a window of their own: the script loads their
// images and sets their positions, size and items (windows 5 and above),
// but nothing is shown and no input reaches them. A failed image load
// still answers false, and the script stops on it.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "branch2/media/alpha_surface.h"
#include "engine/script_popups.h"
#include "popups/skin_frame.h"
#include "windows/choice_records.h"

namespace branch2 {

// An image by name, with the loader's own failure message; null when missing.
using ImageLoader = std::function<std::unique_ptr<CAlphaSurface>(std::string_view)>;

class CVNQWnd {
 public:
  explicit CVNQWnd(ImageLoader loader);
  virtual ~CVNQWnd();
  CVNQWnd(const CVNQWnd&) = delete;
  CVNQWnd& operator=(const CVNQWnd&) = delete;

  // The lock flag (set: the player could drag the window by its frame).
  // Clearing it moves the window to the requested position.
  void SetLocked(uint8_t flag);
  // The requested position; also the current one while not locked.
  void SetPosition(int32_t x, int32_t y);
  // The current position, when locked or when (x, y) is the requested one.
  void MoveTo(int32_t x, int32_t y);
  // Kind 0 keeps its picture's size; kind 1 takes the largest multiples of
  // 16 and 20 not above the request (at least 48x40) and its background is
  // tiled anew; kind 2 stores the size. False when the surfaces cannot be made.
  bool Resize(int32_t width, int32_t height);
  // Kind 0: the image is the background and gives the size. Any other kind:
  // the image is a 48x40 skin of nine tiles, the size fitted to the tile
  // grid and the background tiled from it (8-bit with the skin's colours
  // for an 8-bit skin), kind 1. Then the back buffer and the picture behind
  // are made and the background copied into the back buffer. Any failure
  // (a missing image, a skin smaller than its tiles) leaves kind 2 with no
  // images: false. Refused (false) while shown.
  bool LoadSkin(uint8_t kind, const char* name);

  uint8_t Kind() const { return m_kind; }
  uint8_t Locked() const { return m_locked; }
  bool IsShown() const { return m_shown != 0; }
  plat::Point Position() const { return plat::Point{m_x, m_y}; }
  plat::Point RequestedPosition() const { return plat::Point{m_requestedX, m_requestedY}; }
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  const CAlphaSurface* Skin() const { return m_skin.get(); }
  const CAlphaSurface* Background() const { return m_background.get(); }
  const CAlphaSurface* BackBuffer() const { return m_backBuffer.get(); }
  const CAlphaSurface* Behind() const { return m_behind.get(); }

 protected:
  std::unique_ptr<CAlphaSurface> Load(const char* name) const;
  // The skin's tiles over a new background of the current size.
  bool BuildTiledBackground();
  // The back buffer and the picture behind at the current size; the
  // background copied into the back buffer.
  bool CreateBuffers();
  void ReleaseImages();

  ImageLoader m_loader;
  uint8_t m_locked = 1;
  uint8_t m_shown = 0;
  int32_t m_fontHeight = 16;
  int32_t m_x = 0;
  int32_t m_y = 0;
  int32_t m_requestedX = 0;
  int32_t m_requestedY = 0;
  std::unique_ptr<CAlphaSurface> m_skin;
  std::unique_ptr<CAlphaSurface> m_backBuffer;
  std::unique_ptr<CAlphaSurface> m_background;
  std::unique_ptr<CAlphaSurface> m_behind;
  uint8_t m_kind = engine::kSkinNone;
  int32_t m_width = 0;
  int32_t m_height = 0;
};

class CButtonWnd : public CVNQWnd {
 public:
  static constexpr int32_t kItems = 32;

  explicit CButtonWnd(ImageLoader loader);
  ~CButtonWnd() override;

  // The icon image and its cell size; on failure the cell size is 0: false.
  bool LoadIcons(const char* name, uint8_t cell_size);
  // Item k (below 32) used, with its icon row and position; others ignored.
  // The window has no picture to rebuild.
  void SetItem(int32_t k, int32_t row, int32_t x, int32_t y);

  const engine::CItemRecord& Item(int32_t k) const { return m_items[static_cast<size_t>(k & (kItems - 1))]; }
  uint8_t CellSize() const { return m_cellSize; }
  const CAlphaSurface* Icons() const { return m_icons.get(); }

 private:
  uint8_t m_cellSize = 0;
  std::unique_ptr<CAlphaSurface> m_icons;
  std::array<engine::CItemRecord, kItems> m_items{};
  std::array<engine::CTextRecord, kItems> m_labels{};
};

// The script's windows 5 and above, all the one button window; windows
// below 5 have nothing here (their loads answer false, so the script stops).
class CButtonWindowHolder : public engine::IScriptPopups {
 public:
  static constexpr int32_t kFirstWindow = 5;

  explicit CButtonWindowHolder(ImageLoader loader) : m_window(std::move(loader)) {}

  CButtonWnd& window() { return m_window; }

  void SetDraggable(int32_t popup, bool draggable) override;
  void SetPosition(int32_t popup, int32_t x, int32_t y) override;
  void MoveTo(int32_t popup, int32_t x, int32_t y) override;
  void Resize(int32_t popup, int32_t width, int32_t height) override;
  bool LoadSkin(int32_t popup, uint8_t framed, const char* name) override;
  bool SetItemImage(int32_t popup, const char* name, uint8_t cell_size) override;
  void SetItem(int32_t popup, int32_t item, int32_t row, int32_t x, int32_t y) override;
  // The text popups' commands have no window here.
  bool SetWaitMarkImage(int32_t popup, const char* name) override { return true; }
  void SetWaitMarkPosition(int32_t popup, int32_t x, int32_t y, uint8_t flag) override {}
  void ClearWaitMark(int32_t popup) override {}
  bool SetStringSlots(int32_t popup, int32_t count) override { return true; }

 private:
  CButtonWnd* Window(int32_t popup) { return popup >= kFirstWindow ? &m_window : nullptr; }

  CButtonWnd m_window;
};

}  // namespace branch2
