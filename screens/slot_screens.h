// The load screen (screen 2) and the save screen (screen 1): five pages of
// ten save slots, each slot a tile with its thumbnail, save date, newest or
// plain mark and two lines of its save text; page tabs, a return button, the
// mouse wheel and Page Up/Down change pages. Choosing a slot opens a
// confirmation view over the page; yes loads the slot (and the screen
// closes) or saves into it (and the page comes back with the tile redrawn).
//
// Slot numbering: page p (0..4) shows slots 10p..10p + 9; page position i is
// slot 10p + i; positions 0..4 are the left column, 5..9 the right one.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/save_slot_service.h"
#include "windows/panel.h"

namespace engine {

class CSlotScreen : public CPanel {
 public:
  enum Item : int32_t { kFirstTab = 10, kReturn = 15, kYes = 16, kNo = 17 };
  enum Mode : int32_t { kModeClosed = 0, kModePage = 1, kModeConfirm = 2 };
  static constexpr int32_t kSlots = 50;
  static constexpr int32_t kPages = 5;
  static constexpr int32_t kPerPage = 10;
  // Text colours (0xRRGGBB).
  static constexpr uint32_t kWhite = 0xFFFFFF;
  static constexpr uint32_t kShadow = 0x080098;

  ~CSlotScreen() override;

  bool Open() override;
  void OnStateOpening() override;
  void OnStateResuming() override;
  void OnStateClosing() override;
  int32_t FilterItem(int32_t item) override;
  void OnRButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnMouseWheel(uint32_t flags, int32_t delta, const plat::Point* point) override;
  void OnEscKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageUpKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageUpKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageDownKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageDownKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnItemClick(int32_t item) override;
  void DrawItemNormal(int32_t item, int32_t flag) override;
  void DrawItemHighlight(int32_t item, int32_t flag) override;
  void DrawItemPressed(int32_t item, int32_t flag) override;

  bool IsSaveScreen() const { return m_isSave; }
  // The screen position of page position i's tile.
  static plat::Point TilePosition(int32_t i);

  int32_t m_mode = kModeClosed;
  int32_t m_page = 0;
  int32_t m_selectedSlot = -1;
  std::array<uint8_t, kSlots> m_slotUsed{};
  uint8_t m_loadDone = 0;
  int32_t m_newestSlot = -1;
  // Item images by state base (0 normal, 18 highlighted, 36 pressed, 54 a
  // fourth state never drawn) + item.
  std::array<CPanelPart, 72> m_itemParts{};
  std::array<CPanelPart, kPerPage> m_slotFrameParts{};
  std::array<CPanelPart, kPerPage> m_newestMarkParts{};
  std::array<CPanelPart, kPerPage> m_plainMarkParts{};
  std::array<CPanelPart, kSlots> m_thumbParts{};
  // Save screen: the game picture now, reduced to a thumbnail.
  CPanelPart m_currentThumbPart{};

 protected:
  CSlotScreen(bool save, std::shared_ptr<ISaveSlotService> slots);
  // Yes in the confirmation view.
  virtual void OnYes() = 0;
  // The page after the confirmation view: steps 2 to 4 of "no".
  void BackToPage();
  void DrawSlotTile(int32_t slot);
  ISaveSlotService* slots() { return slots_.get(); }

 private:
  void SetupSurfaces();
  void DrawScreen();
  void DrawSlotInfoText(int32_t slot, int32_t surface_slot, plat::Point first, plat::Point second);
  void DrawSlotDate(int32_t slot, int32_t surface_slot, plat::Point at);
  void CloseScreen();
  void OpenConfirmView(int32_t item);
  void ShowPage(int32_t page);
  void ChangePageByKey(bool up);
  void PageKeyReleased();
  // The part record of item `item` in state 0 normal, 1 highlighted, 2 pressed.
  const CPanelPart* ItemPart(int32_t item, int32_t state) const;
  // An item of positions 0..9 whose slot can be chosen, a tab other than
  // the current page's, or return, yes, no.
  bool IsDrawable(int32_t item) const;
  bool IsUsable(int32_t slot) const;

  const bool m_isSave;
  std::shared_ptr<ISaveSlotService> slots_;
};

class CLoadScreen final : public CSlotScreen {
 public:
  explicit CLoadScreen(std::shared_ptr<ISaveSlotService> slots) : CSlotScreen(false, std::move(slots)) {}
  // The chosen slot is loaded; a load that fails leaves the screen on its
  // page (the save file has told the player why).
  void LoadSelectedSlot();

 protected:
  void OnYes() override;
};

class CSaveScreen final : public CSlotScreen {
 public:
  explicit CSaveScreen(std::shared_ptr<ISaveSlotService> slots) : CSlotScreen(true, std::move(slots)) {}
  // The game goes into the chosen slot; only a save that was written marks
  // the slot used and newest and redraws the tiles.
  void SaveSelectedSlot();

 protected:
  void OnYes() override;
};

}  // namespace engine
