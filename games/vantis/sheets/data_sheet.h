// VANTIS's save/load sheet "データ": SORBE's sheet with three "Load" and
// three "Save" thumbnail pages of ten slots each, the 30 slots of
// "VANTIS.SAV". The pages are the shared image page on template 185 (file
// slot = page index x 10 + slot) over one layout store of VANTIS's file: a
// record is the save time, the 160 x 120 thumbnail bitmap, the save
// information, the flags, the variables and the six windows' places. A
// save keeps the sheet open and shows the slot again; a load reads the
// whole record before it puts anything back, then ends the sheet with 10
// (the main window runs "LOAD"). A failure shows its message, keeps the
// sheet open and leaves the game as it was.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "games/sorbe/screens/child_window_places.h"
#include "games/sorbe/screens/data_sheet.h"
#include "screens/save_load_sheet.h"
#include "screens/save_slot_store.h"
#include "screens/sheet_objects.h"

namespace vantis {

class CScriptContext;

// What the pages work on: the sheet objects (language and font; the layer
// manager for the thumbnail), VANTIS's script and the six child windows.
// Without a script nothing is saved or loaded.
struct DataSheetObjects {
  engine::SheetObjects base;
  CScriptContext* script = nullptr;
  sorbe::IChildWindowPlaces* windows = nullptr;
  // Opens "VANTIS.SAV"; by default the file at the save path, made first
  // (header and 30 empty slots) when a save finds none. Tests give files
  // that cannot be opened so.
  engine::CLayoutSlotStore::Opener open;
};

// The store's layout of VANTIS's file: 30 slots, 32 header entries, 160 x
// 120 thumbnails, a save refused when the slot lies beyond the file.
engine::SlotFileLayout VantisSlotLayout();

// What a record of VANTIS's holds besides the directory's part, taken from
// the game and put back by a load.
class CVantisSlotState final : public engine::ISlotStateSource {
 public:
  explicit CVantisSlotState(const DataSheetObjects& objects) : objects_(objects) {}
  plat::SystemTime Now() override;
  std::array<uint8_t, engine::SaveLayout::kInfoSize> Info() override;
  // The layer manager's 160 x 120 picture of the screen; none without one.
  std::vector<uint8_t> ThumbnailPixels() override;
  // The flags, the variables and the six places, as the script's own slot
  // writer lays them out.
  std::vector<uint8_t> Body() override;
  size_t BodySize() override;
  void Apply(const std::array<uint8_t, engine::SaveLayout::kInfoSize>& info, const std::vector<uint8_t>& body) override;
  void SaveFailed() override;
  void LoadFailed() override;

 private:
  DataSheetObjects objects_;
};

// The state and the store the six pages of one sheet share.
struct VantisSlots {
  explicit VantisSlots(const DataSheetObjects& objects);
  CVantisSlotState state;
  engine::CLayoutSlotStore store;
};

// An image page on template 185 over VANTIS's store (kept alive by the
// page while it lives).
class CPPSaveLoadImg final : public engine::CPPSaveLoadImg {
 public:
  static constexpr int32_t kSlotsPerPage = 10;
  static constexpr int32_t kLoaded = 10;

  CPPSaveLoadImg(const DataSheetObjects& objects, std::shared_ptr<VantisSlots> slots, uint8_t mode,
                 uint32_t page_index);

  // The shared page's start; the slot buttons keep the template's captions
  // "データ１" to "データ10" on every page (page index x 10 + the caption's
  // number is the slot's number).
  bool OnInitDialog() override;

 private:
  std::shared_ptr<VantisSlots> slots_;
};

// The page maker of SORBE's sheet for VANTIS: every page it makes works on
// one store over `objects`.
sorbe::CVNQPSData::PageMaker MakeDataPageMaker(const DataSheetObjects& objects);
// The sheet with its six pages, titled "データ".
std::unique_ptr<sorbe::CVNQPSData> MakeDataSheet(const DataSheetObjects& objects);

}  // namespace vantis
