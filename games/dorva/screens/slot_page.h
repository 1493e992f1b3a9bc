// DORVA's image save/load page: the shared page over the container's slot
// store, its thumbnail button showing the slot's time line instead of the
// shared save-time text.
#pragma once
#include <string>

#include "platform/local_time.h"
#include "screens/save_load_sheet.h"

namespace dorva {

// The time line of a used slot's save time ("作成日　%4s年 %2s月 %2s日　%2s時
// %2s分": the year "%4d"; in language 0 month, day, hour and minute in
// full-width digits, in the others "%2d" and the minute "%02d"), or of an
// unused slot (null: the dashes), in CP932.
std::string SlotTimeLine(const plat::SystemTime* time, uint32_t language);

class CContainerSlotPage final : public engine::CPPSaveLoadImg {
 public:
  // Page `page_index` (ten slots a page) of `mode` on the image template.
  CContainerSlotPage(const engine::SheetObjects& objects, engine::ISaveSlotStore& store, uint8_t mode,
                     int32_t page_index);
  std::string ThumbnailText() const override;

 private:
  engine::EngineContext* ctx_;
};

}  // namespace dorva
