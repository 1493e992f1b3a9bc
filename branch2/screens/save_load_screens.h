// MASTOV's load (screen 2) and save (screen 1) screens: pages of ten slot
// tiles (thumbnail, save date, up to three text lines, the newest manual
// save's badge), page tabs, back, and a question box over the page for the
// chosen slot. The load screen shows all 60 slots on six pages (the sixth
// the quick slots 50-59), the save screen the 50 manual slots on five.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "branch2/windows/panel.h"
#include "platform/local_time.h"

namespace branch2 {

class IScreensGame;

// What both screens share; the load and save screens fill in their slots,
// pictures and the yes of their question.
class CSlotScreen : public CPanel {
 public:
  enum View : int32_t { kViewClosed = 0, kViewList = 1, kViewQuestion = 2 };
  enum Item : int32_t { kTiles = 10, kFirstTab = 10, kBack = 15, kLastTab = 16, kYes = 17, kNo = 18, kItems = 19 };
  static constexpr int32_t kTileStep = 84;
  static constexpr int32_t kLineStep = 18;
  static constexpr int32_t kLineBytes = 26;
  static constexpr int32_t kTextSize = 14;
  // Colour references (red in the low byte).
  static constexpr uint32_t kShadow = 0x2D380E;
  static constexpr uint32_t kWhite = 0xFFFFFF;
  // The save screen's text layout with a heading (any other mode: three lines).
  static constexpr int32_t kHeadingMode = 6;

  CSlotScreen(IPanelSurfaces* surfaces, int32_t slots, const char* background, const char* box);

  bool Open() override;
  bool OnOpening() override;
  void OnAnimating() override;
  void OnFinish() override;
  int32_t FilterItem(int32_t item) override;
  void OnRButtonDown(uint32_t flags, const plat::Point* point) override;
  void OnMouseWheel(uint32_t flags, int32_t delta, const plat::Point* point) override;
  void OnEscapeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageUpKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageUpKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageDownKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnPageDownKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void OnClick(int32_t item) override;
  void DrawNormal(int32_t item, int32_t sound) override;
  void DrawHighlighted(int32_t item, int32_t sound) override;
  void DrawPressed(int32_t item, int32_t sound) override;

  int32_t Pages() const { return m_slots / 10; }
  // The tab item of page p (page 5's is item 16).
  static int32_t TabOf(int32_t page) { return page < 5 ? kFirstTab + page : kLastTab; }
  bool IsTab(int32_t item) const { return (item >= kFirstTab && item < kBack) || (item == kLastTab && Pages() > 5); }
  static int32_t PageOfTab(int32_t item) { return item == kLastTab ? 5 : item - kFirstTab; }
  bool SlotUsed(int32_t slot) const {
    return slot >= 0 && slot < m_slots && m_used[static_cast<size_t>(slot)] != 0;
  }
  // The lines a slot's texts show in the screen's mode: a heading from the
  // first field and two lines of the second in mode 6, else three lines of
  // the second; a line is at most 26 bytes, ending on a whole character.
  std::vector<std::string> TextLines(const std::string& title, const std::string& text) const;

  const int32_t m_slots;
  int32_t m_view = kViewClosed;
  int32_t m_page = 0;
  int32_t m_chosen = -1;
  std::vector<uint8_t> m_used;
  int32_t m_newest = -1;
  // Per item its four states (normal, highlighted, pressed or selected, not used).
  std::array<CPanelButtonRecord, kItems> m_items{};
  std::array<CPanelPart, 10> m_tiles{};
  std::array<CPanelPart, 10> m_badges{};
  std::array<CPanelPart, 60> m_thumbnails{};

 protected:
  enum Slot : int32_t {
    kCanvas = 0, kBackground = 1, kParts = 2, kStrip = 3, kWork = 4, kBefore = 5, kPage = 6, kLayer0 = 7,
    kBox = 8, kUsedBox = 9, kUnder = 10,
  };
  IScreensGame* Game() const;
  // The box slot the question of `slot` draws.
  virtual int32_t BoxSlot(int32_t slot) const { return kBox; }
  virtual bool LoadBoxes();
  // Yes in the question view.
  virtual void Answer() = 0;
  // Tiles of empty slots can be chosen.
  virtual bool EmptyTilesChosen() const = 0;
  // The question's picture, date and texts of an empty slot (the save
  // screen's: the current game's).
  virtual void DrawEmptyQuestion() {}
  // The slot's texts and date at (x, y) of `dest`, each line below the last.
  void DrawSlotTexts(int32_t dest, int32_t slot, int32_t date_x, int32_t date_y, int32_t text_x, int32_t text_y);
  void DrawDate(int32_t dest, int32_t x, int32_t y, const plat::SystemTime& t);
  void DrawLines(int32_t dest, int32_t x, int32_t y, const std::vector<std::string>& lines);
  void DrawShadowed(int32_t dest, int32_t x, int32_t y, const std::string& text);
  // The tile of page item i built in the work surface at row i.
  void BuildTile(int32_t i);
  void BuildPage();
  // The page background with the tiles, tabs and back into slot 6.
  void DrawPage();
  // Back to the list view: slot 10 again, the list's hit plane, the hover
  // from the cursor; `sound` "SE001" (after a save) or "SE002".
  void BackToList(bool after_save);
  // The item under the cursor, taken again and highlighted.
  void TakeHover();
  plat::Point Cursor() const;
  // Page `page`'s tab clicked from a key or the wheel.
  void TurnTo(int32_t page, bool from_wheel);

  std::string m_backgroundName;
  std::string m_boxName;
};

class CLoadScreen : public CSlotScreen {
 public:
  explicit CLoadScreen(IPanelSurfaces* surfaces) : CSlotScreen(surfaces, 60, "LOAD_b.ggp", "LOAD_k.ggp") {}
  bool Open() override;
  void OnFinish() override;
  // Set once a slot was loaded; the screen manager clears it when the last
  // screen has closed.
  uint8_t m_slotLoaded = 0;

 protected:
  void Answer() override;
  bool EmptyTilesChosen() const override { return false; }
};

class CSaveScreen : public CSlotScreen {
 public:
  explicit CSaveScreen(IPanelSurfaces* surfaces) : CSlotScreen(surfaces, 50, "save_b.ggp", "save_k.ggp") {}

 protected:
  int32_t BoxSlot(int32_t slot) const override { return SlotUsed(slot) ? kUsedBox : kBox; }
  bool LoadBoxes() override;
  void Answer() override;
  bool EmptyTilesChosen() const override { return true; }
  void DrawEmptyQuestion() override;
};

}  // namespace branch2
