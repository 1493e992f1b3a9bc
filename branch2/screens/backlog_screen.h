// MASTOV's backlog screen (screen 5): the message log five pages at a time
// over its panel, scrolled by two buttons, a knob on its track, the wheel
// and the keys, each voiced line with an icon that plays its voice again
// on channel 40. Looping effects pause while it is open. Scrolling past
// the newest page closes it.
#pragma once
#include <array>
#include <cstdint>

#include "branch2/windows/panel.h"

namespace branch2 {

class CBacklogScreen : public CPanel {
 public:
  enum Item : int32_t { kLines = 5, kUp = 5, kKnob = 6, kDown = 7 };
  static constexpr int32_t kTextX = 116;
  static constexpr int32_t kLineTop = 16;
  static constexpr int32_t kLineStep = 92;
  static constexpr int32_t kIconX = 40;
  static constexpr int32_t kIconTop = 20;
  static constexpr int32_t kIconWidth = 64;
  static constexpr int32_t kIconHeight = 72;
  static constexpr int32_t kKnobX = 608;
  static constexpr int32_t kKnobTop = 26;
  static constexpr int32_t kKnobTravel = 336;
  // Colour references: white text, the name's second colour.
  static constexpr uint32_t kTextColour = 0xFFFFFF;
  static constexpr uint32_t kShadowColour = 0x0E382D;

  explicit CBacklogScreen(IPanelSurfaces* surfaces) : CPanel(surfaces) {}

  bool Open() override;
  bool OnOpening() override;
  void OnFinish() override;
  int32_t FilterItem(int32_t item) override;
  void OnLButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnRButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnMouseMove(uint32_t flags, const plat::Point* point) override;
  void OnMouseWheel(uint32_t flags, int32_t delta, const plat::Point* point) override;
  void OnEscapeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnUpKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnDownKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageUpKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageDownKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnHomeKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnEndKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnClick(int32_t item) override;
  void DrawNormal(int32_t item, int32_t sound) override;
  void DrawHighlighted(int32_t item, int32_t sound) override;
  void DrawPressed(int32_t item, int32_t sound) override;

  // The last page that can be the top one (0 with an empty log).
  int32_t LastTop() const { return m_count > 0 ? m_count - 1 : 0; }
  // At or past the newest page (an empty log counts as there).
  bool AtLastPage() const { return m_top >= m_count - 1; }
  // The top page for a knob at cursor row y.
  int32_t TrackTop(int32_t y) const;
  bool HasVoice(int32_t page) const;

  int32_t m_top = 0;
  int32_t m_count = 0;
  uint8_t m_knobDrag = 0;
  CPanelButtonRecord m_upButton{};
  CPanelButtonRecord m_downButton{};
  CPanelPart m_panel{};
  std::array<CPanelPart, 5> m_icons{};
  // The effect channels 0-31 paused at the open.
  uint32_t m_paused = 0;

 private:
  void DrawLines(int32_t slot, int32_t knob, int32_t up, int32_t down);
  void DrawIcon(int32_t slot, int32_t line, int32_t state);
  void DrawKnob(int32_t slot, int32_t part);
  void ShowTop(int32_t top);
  void PressAndClick(int32_t item);
  void Close();
};

}  // namespace branch2
