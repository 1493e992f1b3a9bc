/*
 * Builds the time line a save page shows for its selected slot. The page turns its selection into
 * a slot number over all pages and passes that slot's time, or null for an unused one, to the
 * formatter, which picks the digit style by language.
 */
#include "games/dorva/screens/slot_page.h"

#include <cstdio>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"

namespace dorva {

namespace {

// A number in full-width digits ("０".."９", two bytes each in CP932).
std::string FullWidth(uint32_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (char d : digits) {
    out.push_back(static_cast<char>(0x82));
    // The second byte counts up from 0x4F, so '7' becomes 0x82 0x56 and 12 becomes four bytes.
    out.push_back(static_cast<char>(0x4F + (d - '0')));
  }
  return out;
}

std::string Printed(const char* format, uint32_t n) {
  // Sixteen bytes hold the ten digits of the largest 32-bit number and the closing zero.
  char b[16];
  std::snprintf(b, sizeof b, format, n);
  return b;
}

}  // namespace

std::string SlotTimeLine(const plat::SystemTime* t, uint32_t language) {
  if (!t) return engine::Sjis("作成日　----年 --月 --日　--時 --分");
  const std::string format = engine::Sjis("作成日　%4s年 %2s月 %2s日　%2s時 %2s分");
  // The %2s fields count bytes, so one full-width digit already fills its field and gets no
  // padding. Minute 5 is a single full-width digit in language 0 and "05" in the others.
  const bool full = language == 0;
  const std::string year = Printed("%4u", t->year);
  const std::string month = full ? FullWidth(t->month) : Printed("%2u", t->month);
  const std::string day = full ? FullWidth(t->day) : Printed("%2u", t->day);
  const std::string hour = full ? FullWidth(t->hour) : Printed("%2u", t->hour);
  const std::string minute = full ? FullWidth(t->minute) : Printed("%02u", t->minute);
  char b[128];
  std::snprintf(b, sizeof b, format.c_str(), year.c_str(), month.c_str(), day.c_str(), hour.c_str(), minute.c_str());
  return b;
}

CContainerSlotPage::CContainerSlotPage(const engine::SheetObjects& objects, engine::ISaveSlotStore& store,
                                       uint8_t mode, int32_t page_index)
    : engine::CPPSaveLoadImg(objects, store, MakeTemplate(kTemplateId), mode, page_index, kSlotsPerPage,
                             kSlotsPerPage),
      ctx_(objects.ctx) {}

std::string CContainerSlotPage::ThumbnailText() const {
  // With ten slots a page, page index 2 and selection 3 give slot 23.
  const int64_t slot = int64_t{m_pageIndex} * kSlotsPerPage + m_selection;
  // Offset 0 marks an unused slot; the bounds are tested before each list is indexed.
  const bool used = m_selection >= 0 && slot < static_cast<int64_t>(m_offsets.size()) &&
                    m_offsets[static_cast<size_t>(slot)] != 0 && slot < static_cast<int64_t>(m_times.size());
  return SlotTimeLine(used ? &m_times[static_cast<size_t>(slot)] : nullptr, ctx_ ? ctx_->language : 0);
}

}  // namespace dorva
