/*
 * Ties the shared image pages to VANTIS's save file. A page maker builds one state and one store,
 * and its pages share both. The state supplies a record's time, information, picture and body, the
 * body being cut from the script's own encoded record. For a load, Apply joins information and
 * body into a full record again, decodes it and only then changes the game. The script and the
 * windows are held as raw pointers, so they must outlive the sheet's pages.
 */
#include "games/vantis/sheets/data_sheet.h"

#include <algorithm>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "games/sorbe/script/save_file.h"
#include "games/vantis/script/script_context.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "script/flag_set.h"
#include "script/variable_set.h"

namespace vantis {

namespace {

using engine::Sjis;

constexpr const char* kSaveFailed = "セーブに失敗しました。";
constexpr const char* kLoadFailed = "セーブデータの読み込みに失敗しました。";

void ShowStop(const char* utf8) { engine::ShowEngineMessage(Sjis(utf8), plat::kBoxIconStop); }

// "VANTIS.SAV" at the save path; a save makes it first when there is none
// (an existing file that cannot be opened for writing is left as it is).
engine::CLayoutSlotStore::Opener FileOpener(CScriptContext* script) {
  // The opener keeps the bare script pointer and uses it at each call, not just while the store is
  // being made.
  return [script](engine::SaveFileOpen mode) -> std::unique_ptr<engine::SaveFileBackend> {
    const sorbe::fs::path path = sorbe::GetSaveFilePath();
    // Reading never creates the file. Creating it needs the script, whose flags and variables
    // decide the slot size, so without one a first save gets null here.
    if (mode != engine::SaveFileOpen::kRead && !sorbe::SaveFileExists() &&
        (!script || !sorbe::CreateSaveFile(path, script->SlotSize(), VantisSaveLayout())))
      return nullptr;
    return engine::OpenSaveFileBackend(path, mode);
  };
}

// The six places in the record's order (0, 0 for a window that does not exist).
std::array<plat::Point, sorbe::kSlotWindowCount> Places(sorbe::IChildWindowPlaces* w) {
  std::array<plat::Point, sorbe::kSlotWindowCount> p{};
  if (w)
    for (int32_t i = 0; i < sorbe::IChildWindowPlaces::kWindows; ++i)
      p[static_cast<size_t>(i)] = w->Exists(i) ? w->Position(i) : plat::Point{0, 0};
  return p;
}

}  // namespace

engine::SlotFileLayout VantisSlotLayout() {
  const sorbe::OffsetFileLayout& file = VantisSaveLayout();
  engine::SlotFileLayout l;
  l.slots = static_cast<uint32_t>(file.slots);
  l.header_entries = static_cast<uint32_t>(file.header_entries);
  l.thumb_width = 160;
  l.thumb_height = 120;
  l.refuse_beyond_file = true;
  return l;
}

// --- The record's state -----------------------------------------------------------

plat::SystemTime CVantisSlotState::Now() {
  // The sheet's own context comes first, then the current one; the system clock serves when
  // neither has a platform.
  engine::EngineContext* ctx = objects_.base.ctx ? objects_.base.ctx : engine::EngineContext::Current();
  return ctx && ctx->platform ? ctx->platform->LocalTime() : plat::LocalTimeNow();
}

std::array<uint8_t, engine::SaveLayout::kInfoSize> CVantisSlotState::Info() {
  std::array<uint8_t, engine::SaveLayout::kInfoSize> info{};
  if (objects_.script) objects_.script->GetSaveInfo(info.data());
  return info;
}

std::vector<uint8_t> CVantisSlotState::ThumbnailPixels() {
  const engine::SlotFileLayout l = VantisSlotLayout();
  // Three bytes a pixel: 160 x 120 x 3 = 57600, which leaves 40 of the record's 57640 thumbnail
  // bytes for the bitmap header.
  std::vector<uint8_t> bgr(static_cast<size_t>(l.thumb_width) * static_cast<size_t>(l.thumb_height) * 3, 0);
  // The screen as it shows (the visible layer); no picture without a layer
  // manager, and the record then holds zero pixels after its header.
  engine::ILayerManager* layers = objects_.base.layers;
  if (!layers || !layers->MakeThumbnail(-1, l.thumb_width, l.thumb_height, bgr.data())) return {};
  return bgr;
}

std::vector<uint8_t> CVantisSlotState::Body() {
  if (!objects_.script) return {};
  const sorbe::OffsetFileLayout& file = VantisSaveLayout();
  // The script's own record, from its flags on: the same bytes its slot
  // writer puts there.
  const std::vector<uint8_t> record = objects_.script->MakeSlotRecord(Places(objects_.windows)).Encode(file);
  // Skips the time, the thumbnail and the information, which reach the store through the other
  // methods; keeping them would put them in the record twice.
  const size_t body_at = file.InfoAt() + sorbe::kSlotInfoSize;
  return std::vector<uint8_t>(record.begin() + static_cast<ptrdiff_t>(body_at), record.end());
}

size_t CVantisSlotState::BodySize() {
  if (!objects_.script) return sorbe::kSlotPositionsSize;
  const sorbe::OffsetFileLayout& file = VantisSaveLayout();
  // The slot size less the same leading parts that Body cuts off, so the two must change together.
  // Without a script the answer is the size of the places alone, though Body is then empty.
  return static_cast<size_t>(objects_.script->SlotSize()) - file.InfoAt() - sorbe::kSlotInfoSize;
}

void CVantisSlotState::Apply(const std::array<uint8_t, engine::SaveLayout::kInfoSize>& info,
                             const std::vector<uint8_t>& body) {
  CScriptContext* c = objects_.script;
  if (!c) return;
  const sorbe::OffsetFileLayout& file = VantisSaveLayout();
  // The record as the script's reader decodes it: its time and picture are
  // the directory's, not the game's.
  std::vector<uint8_t> record(file.InfoAt(), 0);
  // The zero bytes before this stand in for the time and the thumbnail, so that information and
  // body land at the offsets Decode expects.
  record.insert(record.end(), info.begin(), info.end());
  record.insert(record.end(), body.begin(), body.end());
  sorbe::SlotRecord r;
  // The live stores give the sizes to decode by, and a missing store counts as 0; the record
  // itself is not asked.
  const size_t flag_bytes = c->m_flags ? static_cast<size_t>(c->m_flags->m_byteCount) : 0;
  const size_t variables = c->m_variables ? static_cast<size_t>(c->m_variables->m_count) : 0;
  // Nothing in the game has been touched yet, so a record that does not decode leaves it as it
  // was.
  if (!r.Decode(record, flag_bytes, variables, file)) return;
  sorbe::ApplySlotRecord(*c, objects_.windows, r);
}

void CVantisSlotState::SaveFailed() { ShowStop(kSaveFailed); }

void CVantisSlotState::LoadFailed() { ShowStop(kLoadFailed); }

// The store is given the state, so the state must be declared, and thus built, before it. An
// opener supplied by the caller replaces the default one.
VantisSlots::VantisSlots(const DataSheetObjects& objects)
    : state(objects), store(objects.open ? objects.open : FileOpener(objects.script), VantisSlotLayout(), state) {}

// --- The pages and the sheet --------------------------------------------------------

CPPSaveLoadImg::CPPSaveLoadImg(const DataSheetObjects& objects, std::shared_ptr<VantisSlots> slots, uint8_t mode,
                               uint32_t page_index)
    : engine::CPPSaveLoadImg(objects.base, slots->store, MakeTemplate(kTemplateId), mode,
                             static_cast<int32_t>(page_index), kSlotsPerPage, kSlotsPerPage),
      slots_(std::move(slots)) {}

bool CPPSaveLoadImg::OnInitDialog() {
  const bool focus = engine::CPPSaveLoadImg::OnInitDialog();
  // Runs after the shared page's start so that the template's captions replace what that start put
  // on the slot buttons. On the page with index 2, the third caption therefore stands for slot 2 x
  // 10 + 3 = 23.
  for (const plat::ui::ControlTemplate& c : MakeTemplate(kTemplateId).controls)
    if (c.id >= kIdFirstSlot && c.id < kIdFirstSlot + kSlotsPerPage) SetItemText(c.id, c.text);
  return focus;
}

sorbe::CVNQPSData::PageMaker MakeDataPageMaker(const DataSheetObjects& objects) {
  auto slots = std::make_shared<VantisSlots>(objects);
  // The maker and each page hold a share of the slots, so the store lives until the last of them
  // is gone, even if the maker goes first.
  return [objects, slots](uint8_t mode, uint32_t index) -> std::unique_ptr<plat::ui::PropertyPage> {
    return std::make_unique<CPPSaveLoadImg>(objects, slots, mode, index);
  };
}

std::unique_ptr<sorbe::CVNQPSData> MakeDataSheet(const DataSheetObjects& objects) {
  // Each call makes a new maker and with it a new store; two sheets share only the objects passed
  // in.
  auto sheet = std::make_unique<sorbe::CVNQPSData>(MakeDataPageMaker(objects));
  sheet->SetTitle(Sjis("データ"));
  return sheet;
}

}  // namespace vantis
