// The backlog (screen 5 of the screen manager): message window 0's text log
// over the game picture, five messages at a time with the newest at the top
// when it opens, a scroll track with its thumb and two arrow buttons, and the
// voice of a message played again when the player clicks its row. Looping
// sound effects pause while it is open.
#pragma once
#include <array>
#include <cstdint>

#include "windows/panel.h"

namespace engine {

class CBacklogScreen : public CPanel {
 public:
  enum Item : int32_t { kFirstRow = 0, kLastRow = 4, kUpButton = 5, kTrack = 6, kDownButton = 7 };
  static constexpr int32_t kRows = 5;

  ~CBacklogScreen() override = default;

  bool Open() override;
  void OnStateOpening() override;
  void OnStateClosing() override;
  int32_t FilterItem(int32_t item) override;
  void OnLButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnRButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnMouseMove(uint32_t flags, const plat::Point* point) override;
  void OnMouseWheel(uint32_t flags, int32_t delta, const plat::Point* point) override;
  void OnEscKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnUpKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnDownKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageUpKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageDownKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnHomeKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnEndKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnItemClick(int32_t item) override;
  void DrawItemNormal(int32_t item, int32_t flag) override;
  void DrawItemHighlight(int32_t item, int32_t flag) override;
  void DrawItemPressed(int32_t item, int32_t flag) override;

  // The page from the first shown one down into `slot`, with the thumb part
  // and the arrow buttons' states (0 normal, 1 highlighted, 2 pressed).
  void DrawPage(int32_t slot, int32_t thumb_part, int32_t up_state, int32_t down_state);
  bool HasVoice(int32_t page);
  void CloseWithSound();
  // The first shown page for a point at height `y` on the track.
  int32_t TrackPosition(int32_t y) const;
  int32_t LastPage() const { return m_pageCount > 1 ? m_pageCount - 1 : 0; }

  int32_t m_firstPage = 0;
  int32_t m_pageCount = 0;
  uint8_t m_thumbDrag = 0;
  CPanelButtonRecord m_upButton{};
  CPanelButtonRecord m_downButton{};
  CPanelPart m_textArea{};
  std::array<CPanelPart, kRows> m_iconCells{};
  // The looping effect channels (bits 0..31) paused at opening.
  uint32_t m_pausedChannels = 0;

 private:
  // The row's page, or -1 when the row shows none.
  int32_t RowPage(int32_t row) const;
  // The speaker style of the page (speaker mod 6).
  int32_t SpeakerStyle(int32_t page) const;
  void DrawRowIcon(int32_t slot, int32_t row, int32_t state);
  void DrawThumb(int32_t slot, int32_t part);
  // Pressed, clicked and drawn normal, as the wheel and the arrow keys do.
  void PressAndClick(int32_t item);
  void ShowPage(int32_t first);
  plat::Point m_areaOrigin;  // where the clean copy of slot 4 lies on the screen
};

}  // namespace engine
