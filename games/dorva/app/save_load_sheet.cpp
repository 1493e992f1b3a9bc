// DORVA's save/load sheet: SORBE's sheet of three load and three save
// pages, each an image page of ten slots over the save container's slot
// store, the thumbnail the visible screen at 160 x 120. The script takes
// no step while it is open.
#include <vector>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "games/dorva/app/main_window.h"
#include "games/dorva/screens/container_slot_store.h"
#include "games/dorva/screens/slot_page.h"
#include "games/dorva/script/script_context.h"
#include "games/sorbe/screens/data_sheet.h"

namespace dorva {

namespace {

// The sheet owns the store its pages work on.
class ContainerSheet final : public sorbe::CVNQPSData {
 public:
  ContainerSheet(const engine::SheetObjects& objects, std::unique_ptr<CContainerSlotStore> store)
      : CVNQPSData(PageMaker([objects, s = store.get()](uint8_t mode, uint32_t index) {
          return std::make_unique<CContainerSlotPage>(objects, *s, mode, static_cast<int32_t>(index));
        })),
        store_(std::move(store)) {}

  // The tabs, then the shown group's first slot: the first free one to
  // save into, else the newest save.
  bool OnInitDialog() override {
    const bool focus = CVNQPSData::OnInitDialog();
    return engine::SelectStoreInitialSlot(*this) ? false : focus;
  }

 private:
  std::unique_ptr<CContainerSlotStore> store_;
};

}  // namespace

std::unique_ptr<sorbe::CVNQPSData> CMainWnd::MakeSaveLoadSheet() {
  // Any context over a save container (DORVA's, and PELIM's on this
  // window) has its slots shown here.
  auto* script = dynamic_cast<engine::ScriptCore*>(m_script.get());
  auto* container = dynamic_cast<IContainerScript*>(m_script.get());
  if (!script || !container) return nullptr;
  engine::SheetObjects o;
  o.ctx = &ctx_;
  o.script_context = m_script.get();
  o.script = script;
  o.sound = sound();
  o.host = this;
  o.layers = layers();
  o.window = this;
  engine::ILayerManager* shown = layers();
  auto thumbnail = [shown]() -> std::vector<uint8_t> {
    std::vector<uint8_t> pixels(kSlotPixelBytes);
    if (!shown || !shown->MakeThumbnail(-1, kSlotThumbWidth, kSlotThumbHeight, pixels.data())) return {};
    return pixels;
  };
  auto store = std::make_unique<CContainerSlotStore>(container->Container(), *script, thumbnail);
  auto sheet = std::make_unique<ContainerSheet>(o, std::move(store));
  sheet->SetTitle(engine::Sjis("データ"));
  return sheet;
}

}  // namespace dorva
