// The first layer of the second branch's message window, just above the
// panel: the window's own buttons on its frame. This is the layer's shared
// part: the image names given with the frame images, the window's origin
// (the buttons are drawn in window coordinates into the frame, and the
// dirty rectangle reaches the screen moved by it), preparing and releasing
// the buttons, and the keys, which the window takes itself. The buttons'
// pictures and actions come as overrides of the panel's operations.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "branch2/windows/panel.h"

namespace branch2 {

class CMessageButtonsLayer : public CPanel {
 public:
  explicit CMessageButtonsLayer(IPanelSurfaces* surfaces = nullptr);
  ~CMessageButtonsLayer() override;

  // The buttons' two image names given with the frame images (null or
  // empty: none); kept until the next frame images.
  void SetButtonImageNames(const char* first, const char* second);
  // Name 0 or 1 (empty when none or out of range).
  const std::string& ButtonImageName(int32_t i) const;

  // Where the window's top left lies on the screen.
  void SetWindowOrigin(int32_t x, int32_t y) {
    m_originX = x;
    m_originY = y;
  }
  plat::Point WindowOrigin() const { return plat::Point{m_originX, m_originY}; }

  // The panel opened and its opening state run: the buttons are drawn.
  void PrepareButtons();
  // The panel's surfaces and items let go.
  void ReleaseButtons();

  // The dirty rectangle (window coordinates) repainted on the screen.
  bool Invalidate() override;
  // The message window takes the keys itself.
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override {}

 protected:
  std::array<std::string, 2> m_buttonImageNames;
  int32_t m_originX = 0;
  int32_t m_originY = 0;
};

}  // namespace branch2
