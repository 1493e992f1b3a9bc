// The first layer of a message window: it makes the window a panel with six
// system buttons (save, load, skip, automatic reading, options, backlog) and
// the animated skip indicator, drawn into the frame of message window 0.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "windows/panel.h"

namespace engine {

class CMessageButtonsLayer : public CPanel {
 public:
  enum Button : int32_t { kSave = 0, kLoad, kSkip, kAuto, kOptions, kBacklog, kButtons };
  // Where each state's records start in the button records.
  static constexpr int32_t kNormalBase = 0;
  static constexpr int32_t kHighlightBase = 7;
  static constexpr int32_t kPressedBase = 14;  // also the "on" image
  static constexpr int32_t kDisabledBase = 21;
  // The skip indicator's place in the frame and its size.
  static constexpr plat::Point kIndicatorAt{606, 112};
  static constexpr int32_t kIndicatorSize = 22;

  CMessageButtonsLayer();
  ~CMessageButtonsLayer() override;

  bool Open() override;
  void OnStateOpening() override;
  void OnStateActive() override;
  // Active: the skip indicator's next frame while it turns, else input only.
  uint32_t IdleDue(uint32_t time) override;
  void OnStateClosing() override;
  bool Invalidate() override;
  int32_t FilterItem(int32_t item) override;
  void OnLButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnRButtonDown(uint32_t flags, const plat::Point* point) override {}
  // The message window takes the keys itself.
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override {}
  void OnItemClick(int32_t item) override;
  void DrawItemNormal(int32_t item, int32_t flag) override;
  void DrawItemHighlight(int32_t item, int32_t flag) override;
  void DrawItemPressed(int32_t item, int32_t flag) override;
  void RefreshItems() override;
  void RefreshItemsAndPointer() override;

  // The window's text log has two messages with text (the log layer's).
  virtual bool HasLogHistory() { return false; }

  void SetWindowOrigin(int32_t x, int32_t y) {
    m_originX = x;
    m_originY = y;
  }
  // The images the frame layer loaded; a null hit-mask name stores none.
  void SetImages(CSurface* buttons, const char* hit_mask_name, CSurface* indicator);

  // The skip kind now (0 message skip, 1 read-text skip): the save file's,
  // unless a held Ctrl (0) or Shift (1) skip stands for it.
  static uint8_t CurrentSkipKind();
  static bool IsSkipRunning(uint8_t kind);

  std::array<CPanelPart, 28> m_buttonParts{};
  int32_t m_originX = 0;
  int32_t m_originY = 0;
  CSurface* m_buttonsImage = nullptr;
  CSurface* m_indicatorImage = nullptr;
  std::string m_hitMaskName;
  uint8_t m_shownSave = 0;
  uint8_t m_shownLoad = 0;
  uint32_t m_shownSkipKind = 0;
  uint8_t m_shownSkipRunning = 0;
  uint8_t m_shownBacklog = 0;
  int32_t m_lastPointerX = 0;
  int32_t m_lastPointerY = 0;
  int32_t m_indicatorFrame = 1;
  uint32_t m_indicatorNext = 0;
  // A frame of the indicator is on the window: its background goes back
  // once the indicator stops (putting it back every frame would repaint the
  // window every frame for an unchanged picture).
  bool m_indicatorShown = false;

 protected:
  enum Condition { kNormal, kOn, kDisabled };
  Condition ConditionOf(int32_t item);
  void DrawButtonRecord(int32_t base, int32_t item);
  void ReadButtonParts(int32_t button, int32_t first_part);
  void ReadSkipParts(uint8_t kind) { ReadButtonParts(kSkip, kind == 1 ? 9 : 13); }
  void RestoreIndicatorBackground();
};

}  // namespace engine
