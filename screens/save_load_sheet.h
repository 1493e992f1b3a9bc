// The save/load property sheet "データ": up to five load pages and five save
// pages of ten slots each. A page shows the chosen slot's thumbnail, save
// time and title, and saves or loads through the script's own slot writer
// and reader, so a slot saved here holds the same bytes as one the script
// saves. Saving leaves the sheet open; a slot loaded ends it with 10 (the
// main window then runs "LOAD"); a load that fails keeps it open.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/local_time.h"
#include "platform/ui/property_sheet.h"
#include "screens/save_slot_store.h"
#include "screens/sheet_objects.h"
#include "storage/save_file.h"

namespace engine {

class CVNQPSData;

// The save slots as a page shows them, read from the save file's directory:
// each slot's record offset (0: free), save time and save information. A
// slot whose record does not lie in the file counts as free.
void ReadSlotDirectory(ISaveFile* f, const SaveLayout& layout, std::vector<uint32_t>& offsets,
                       std::vector<plat::SystemTime>& times, std::vector<std::array<uint8_t, 160>>& infos);

// The image page: slot buttons, the chosen slot's thumbnail with its save
// time, and its information line. KOLVEN's pages (template 185, ten slots)
// work on its directory file; other programs give their template, their
// slots a page and a store of their own.
class CPPSaveLoadImg : public plat::ui::PropertyPage {
 public:
  enum : int32_t {
    kTemplateId = 185,
    kIdFirstSlot = 1010,    // radio buttons 1010..1019
    kIdFirstMarker = 1021,  // etched frames 1021..1030
    kIdThumbnail = 1031,    // the owner-drawn thumbnail button
    kIdInfoLine = 1032,
    kIdFrame = 1067,
  };
  // KOLVEN's slots a page; a page of another program has its own.
  static constexpr int32_t kSlotsPerPage = 10;
  static constexpr uint8_t kLoad = 1, kSave = 2;

  // KOLVEN's page over its directory file.
  CPPSaveLoadImg(const SheetObjects& objects, uint8_t mode, int32_t page_index);
  // A page on `dialog` whose file slot is page index x `slots_per_page` +
  // slot; only slots 0 to `selectable` - 1 can be chosen (the template may
  // hold more buttons).
  CPPSaveLoadImg(const SheetObjects& objects, ISaveSlotStore& store, plat::ui::DialogTemplate dialog, uint8_t mode,
                 int32_t page_index, int32_t slots_per_page, int32_t selectable);
  // The image page's template (KOLVEN's layout) under dialog id `id`.
  static plat::ui::DialogTemplate MakeTemplate(int32_t id);
  ~CPPSaveLoadImg() override;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  // The sheet's OK and Apply: the page's OnOK; a save keeps the sheet open,
  // and so does a load that failed.
  bool OnApply() override;
  bool OnCommand(int32_t id, uint32_t code) override;
  void OnDrawItem(const plat::ui::DrawItem& item) override;

  // Saves or loads the selected slot when this page is the sheet's shown one.
  // True when the sheet may close (a load that succeeded, or nothing to do
  // on a load page).
  bool DoOk();
  void ReadSaveDirectory();
  void SetInfoLine(int32_t i);
  void ShowSlot(int32_t i);
  void SelectSlot(int32_t i, bool modified);
  void EnableSlotButton(int32_t i, bool enable);
  bool LoadThumbnail(int32_t i);
  // The slots the page works on (null without any).
  ISaveSlotStore* store() const { return store_; }
  // The text drawn on the thumbnail button: the save time, or the no-data text.
  virtual std::string ThumbnailText() const;
  // The save time as the button shows it (the language's long date, the
  // time without seconds, a space after each).
  static std::string FormatSaveTime(const plat::SystemTime& t, uint32_t language);

  int32_t m_selection = -1;
  uint8_t m_mode;
  int32_t m_pageIndex;
  std::vector<uint32_t> m_offsets;
  std::vector<plat::SystemTime> m_times;
  std::vector<std::array<uint8_t, 160>> m_infos;
  // The selected slot's bitmap header and pixels as read from the file; empty when none.
  std::vector<uint8_t> m_thumbDib;

 private:
  int32_t SlotOf(int32_t i) const { return slots_per_page_ * m_pageIndex + i; }
  bool SlotInUse(int32_t slot) const;
  bool IsShownPage() const;

  SheetObjects objects_;
  std::unique_ptr<ISaveSlotStore> own_store_;
  ISaveSlotStore* store_ = nullptr;
  int32_t slots_per_page_ = kSlotsPerPage;
  int32_t selectable_ = kSlotsPerPage;
};

// An image sheet's first selection: the page of the shown page's group
// (load or save) that holds `slot` shown, the slot chosen and focused
// there. False, nothing changed, for a negative slot or one on no page.
bool SelectInitialSlot(plat::ui::PropertySheet& sheet, int32_t slot);
// The sheet's first selection as its shown page's store has it: the newest
// slot, on a save page the first unused one (ISaveSlotStore::InitialSlot),
// through SelectInitialSlot. False when nothing was selected.
bool SelectStoreInitialSlot(plat::ui::PropertySheet& sheet);

class CVNQPSData final : public plat::ui::PropertySheet {
 public:
  static constexpr int32_t kGroupPages = 5;
  enum : int32_t { kSheetId = 1850 };

  explicit CVNQPSData(const SheetObjects& objects);
  ~CVNQPSData() override;

  using plat::ui::PropertySheet::RemovePage;
  // Clears the page's present flag, then takes it out of the sheet.
  bool RemovePage(CPPSaveLoadImg* page);
  bool OnInitDialog() override;

  CPPSaveLoadImg* LoadPage(int32_t p) { return m_loadPages[static_cast<size_t>(p)].get(); }
  CPPSaveLoadImg* SavePage(int32_t p) { return m_savePages[static_cast<size_t>(p)].get(); }

  std::array<uint8_t, kGroupPages> m_loadPresent{};
  std::array<uint8_t, kGroupPages> m_savePresent{};
  std::array<std::unique_ptr<CPPSaveLoadImg>, kGroupPages> m_loadPages;
  std::array<std::unique_ptr<CPPSaveLoadImg>, kGroupPages> m_savePages;

 private:
  SheetObjects objects_;
};

}  // namespace engine
