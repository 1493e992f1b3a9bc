// MASTOV's system menu (screen 4): four entries (save, load, options,
// backlog) slide in from the right edge one after another beside a fifth
// that stands still (close). A chosen entry opens its screen and the menu
// finishes under it; closing slides the entries out again. Save and load
// follow the main window's quick-save and quick-load permissions, the
// backlog whether the log holds history.
#pragma once
#include <array>
#include <cstdint>

#include "branch2/windows/panel.h"

namespace branch2 {

class CSystemMenuScreen : public CPanel {
 public:
  static constexpr int32_t kItems = 5;
  static constexpr int32_t kClose = 4;
  static constexpr uint32_t kSlideMs = 150;
  enum Slide : uint8_t { kNotSlid = 0, kSlidIn = 1, kSlidingOut = 2 };

  explicit CSystemMenuScreen(IPanelSurfaces* surfaces);

  bool Open() override;
  bool OnOpening() override;
  void OnAnimating() override;
  void OnFinish() override;
  int32_t FilterItem(int32_t item) override;
  void OnLButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnRButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnMouseMove(uint32_t flags, const plat::Point* point) override;
  void OnEscapeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnClick(int32_t item) override;
  void DrawNormal(int32_t item, int32_t sound) override;
  void DrawHighlighted(int32_t item, int32_t sound) override;
  void DrawPressed(int32_t item, int32_t sound) override;

  // Whether entry `item` can be chosen now (the permissions, the log).
  bool IsEnabled(int32_t item) const;

  CPanelPart m_restore{};
  std::array<CPanelButtonRecord, kItems> m_buttons{};
  uint8_t m_slide = kNotSlid;

 private:
  // The four entries' pictures moving from `out` (true: into the edge).
  bool Slide(bool out);
  void DrawState(int32_t item, int32_t state, int32_t sound);
};

}  // namespace branch2
