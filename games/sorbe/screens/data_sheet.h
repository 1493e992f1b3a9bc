// SORBE's save/load property sheet: three "Load" pages and three "Save"
// pages of nine slots each, the 27 slots of "SORBE.SAV". A page is a text
// page (template 180): one radio button "データnn" and one information line
// a slot. A page's OK saves the game into the chosen slot (the sheet then
// closes as usual) or loads it: the whole record is read first, then the
// script's information, flags and variables and the six windows' places
// are put back and the sheet ends with 10, after which the main window runs
// "LOAD". A load that cannot be read applies nothing and keeps the sheet open.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "games/sorbe/screens/child_window_places.h"
#include "games/sorbe/script/save_file.h"
#include "platform/local_time.h"
#include "platform/ui/property_sheet.h"
#include "screens/sheet_objects.h"

namespace sorbe {

class CScriptContext;

// What a page works on: the sheet objects (font, language), SORBE's script
// and the child windows; any may be null (then nothing is saved or loaded).
struct DataSheetObjects {
  engine::SheetObjects base;
  CScriptContext* script = nullptr;
  IChildWindowPlaces* windows = nullptr;
  // Opens "SORBE.SAV" (by default the file at GetSaveFilePath()); tests
  // give files that cannot be opened so.
  std::function<std::unique_ptr<engine::SaveFileBackend>(engine::SaveFileOpen)> open;
};

// A page's copy of the save directory: the file's header and, for every
// slot, its save time and information text.
struct SaveDirectory {
  SaveHeader header;
  std::array<plat::SystemTime, kSaveSlots> times{};
  std::array<std::array<uint8_t, kSlotInfoSize>, kSaveSlots> infos{};

  void Clear() { *this = SaveDirectory{}; }
};

// The directory of the file `f` (null: none), its slots' records
// `record_size` bytes long (at least the date and the text). A slot whose
// offset lies past the file's end, or whose record would run past it,
// counts as free (its entry 0 in the copy); the other slots are listed as
// they are. False when there is no file.
bool ReadSaveDirectory(engine::SaveFileBackend* f, uint64_t record_size, SaveDirectory& out);
// Slot `slot`'s information line: " --- No Data --- " for a free slot, the
// text (at most its 160 bytes) between two spaces, or " *** No Info *** ".
std::string SlotInfoText(const SaveDirectory& d, int32_t slot);

// A record read whole put back: the script's information, flags and
// variables, then the six windows (the item popup closed when shown, each
// shown text popup put back, its wait cancelled and its mode left; each
// window that exists moved to its saved place). Every page of the family
// that loads a slot takes this one step.
void ApplySlotRecord(CScriptContext& c, IChildWindowPlaces* windows, const SlotRecord& r);

class CPPSaveLoadStr : public plat::ui::PropertyPage {
 public:
  enum : int32_t {
    kTemplateId = 180,
    kIdFirstInfo = 1000,  // statics 1000..1008
    kIdFirstSlot = 1010,  // radio buttons 1010..1018
    kIdLastRouted = 1019,  // the map routes 1010..1019; the dialog has no 1019
  };
  static constexpr int32_t kSlotsPerPage = 9;
  static constexpr uint8_t kLoad = 1, kSave = 2;
  // The end result of a load.
  static constexpr int32_t kLoaded = 10;

  CPPSaveLoadStr(const DataSheetObjects& objects, uint8_t mode, uint32_t page_index);
  ~CPPSaveLoadStr() override;

  // Template 180 as data.
  static plat::ui::DialogTemplate Template();

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  // Buttons 1010..1019 select slots 0..9 (OnSlot0..OnSlot8; 9 is ignored).
  bool OnCommand(int32_t id, uint32_t code) override;
  // The sheet's OK: the page's OnOK; false keeps the sheet open (a load
  // that failed).
  bool OnApply() override;
  bool DoOk();

  void SelectSlot(int32_t i, bool modified);
  void SetSelectedSlot(int32_t i);
  void EnableSlot(int32_t i, bool enable);
  bool ShowSlotInfo(int32_t i);
  bool ReadDirectory();

  int32_t FileSlot(int32_t i) const { return static_cast<int32_t>(m_pageIndex) * kSlotsPerPage + i; }
  bool SlotUsed(int32_t i) const;

  plat::Font* m_font = nullptr;
  int32_t m_selectedSlot = -1;
  uint8_t m_mode;
  uint32_t m_pageIndex;
  SaveDirectory m_directory;

 private:
  bool IsShownPage() const;
  std::unique_ptr<engine::SaveFileBackend> Open(engine::SaveFileOpen mode) const;
  bool Save(int32_t slot);
  bool Load(int32_t slot);

  DataSheetObjects objects_;
};

class CVNQPSData : public plat::ui::PropertySheet {
 public:
  static constexpr int32_t kGroupPages = 3;
  enum : int32_t { kSheetId = 1800 };
  // Makes the page of `mode` (1 load, 2 save) and index 0..2.
  using PageMaker = std::function<std::unique_ptr<plat::ui::PropertyPage>(uint8_t mode, uint32_t index)>;

  // SORBE's text pages.
  explicit CVNQPSData(const DataSheetObjects& objects);
  // The pages of `make` (another program's, or image pages).
  explicit CVNQPSData(const PageMaker& make);
  ~CVNQPSData() override;

  using plat::ui::PropertySheet::RemovePage;
  // Clears the page's present flag and takes it out of the sheet.
  bool RemovePage(plat::ui::PropertyPage* page);
  // The tabs of the present pages read "   Load   " or "   Save   ".
  bool OnInitDialog() override;

  plat::ui::PropertyPage* LoadPage(int32_t p) { return m_loadPages[static_cast<size_t>(p)].get(); }
  plat::ui::PropertyPage* SavePage(int32_t p) { return m_savePages[static_cast<size_t>(p)].get(); }

  std::array<uint8_t, kGroupPages> m_loadPresent{};
  std::array<uint8_t, kGroupPages> m_savePresent{};
  std::array<std::unique_ptr<plat::ui::PropertyPage>, kGroupPages> m_loadPages;
  std::array<std::unique_ptr<plat::ui::PropertyPage>, kGroupPages> m_savePages;
};

}  // namespace sorbe
