/*
 * Runs the tabbed window in which a player picks a save slot and saves to it or loads from it. A
 * page reads the slot directory through a store into arrays of offsets, times and information
 * indexed by file slot, and ShowSlot turns a choice into marker, info line and picture. DoOk then
 * passes the chosen slot to the store, whether the request came from Apply or from a double click
 * on the picture. An offset of 0 means a free slot throughout, so the directory must be read
 * before buttons are enabled or a slot is shown. The sheet owns its load and save pages.
 */
#include "screens/save_load_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/text_helpers.h"
#include "platform/byte_order.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui_host.h"
#include "script/script_core.h"

namespace engine {

namespace ui = plat::ui;

namespace {

using Page = CPPSaveLoadImg;

ui::DialogTemplate SaveLoadTemplate(int32_t id) {
  ui::DialogTemplate t;
  t.id = id;
  t.caption = "   Load   ";
  t.font_face = Sjis("ＭＳ ゴシック");
  t.font_points = 8;
  t.cx = 236;
  t.cy = 183;
  static const char* const kCaptions[] = {"データ１", "データ２", "データ３", "データ４", "データ５",
                                          "データ６", "データ７", "データ８", "データ９", "データ10"};
  // Rows are 15 units apart: button 3 sits at y = 8 + 45 = 53 and its marker frame at 5 + 45 = 50.
  // Only the first button carries kGroup, so the ten radio buttons form one group, which the
  // thumbnail button's own kGroup ends.
  for (int16_t i = 0; i < Page::kSlotsPerPage; ++i)
    t.controls.push_back(ui::AutoRadioButton(Page::kIdFirstSlot + i, Sjis(kCaptions[i]), 9,
                                             static_cast<int16_t>(8 + 15 * i), i == 9 ? 46 : 45, 10,
                                             i == 0 ? uint32_t{ui::kGroup} : 0u));
  // Marker 0 alone starts visible; ShowSlot later moves the highlight by showing one frame and
  // hiding the others.
  for (int16_t i = 0; i < Page::kSlotsPerPage; ++i)
    t.controls.push_back(ui::EtchedFrame(Page::kIdFirstMarker + i, 6, static_cast<int16_t>(5 + 15 * i), 51, 16,
                                         i == 0 ? 0u : uint32_t{ui::kHidden}));
  t.controls.push_back(ui::EtchedFrame(Page::kIdFrame, 56, 5, 173, 151));
  t.controls.push_back(ui::OwnerDrawButton(Page::kIdThumbnail, 62, 20, 160, 120, ui::kGroup));
  t.controls.push_back(ui::CText(Page::kIdInfoLine, "", 0, 160, 237, 15));
  return t;
}

plat::SystemTime TimeOf(const uint8_t* b) { return SaveTimeAt(b); }

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

}  // namespace

// Language 0 gives the Japanese order with a 24-hour clock, any other value English names with a
// 12-hour clock. The time may come straight from file bytes, so month and weekday are
// range-checked before they index the name tables; a bad value prints as an empty name.
std::string CPPSaveLoadImg::FormatSaveTime(const plat::SystemTime& t, uint32_t language) {
  char text[96];
  if (language == 0) {
    std::snprintf(text, sizeof text, "%u%s%u%s%u%s %u:%02u ", t.year, Sjis("年").c_str(), t.month, Sjis("月").c_str(),
                  t.day, Sjis("日").c_str(), t.hour, t.minute);
  } else {
    const char* month = t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "";
    const char* day = t.day_of_week <= 6 ? kDays[t.day_of_week] : "";
    // Hours 0 and 12 both show as 12, and 15 shows as 3 with PM.
    const unsigned h12 = t.hour % 12 == 0 ? 12u : t.hour % 12u;
    std::snprintf(text, sizeof text, "%s, %s %02u, %u %u:%02u %s ", day, month, t.day, t.year, h12, t.minute,
                  t.hour < 12 ? "AM" : "PM");
  }
  return text;
}

ui::DialogTemplate CPPSaveLoadImg::MakeTemplate(int32_t id) { return SaveLoadTemplate(id); }

CPPSaveLoadImg::CPPSaveLoadImg(const SheetObjects& objects, uint8_t mode, int32_t page_index)
    : PropertyPage(SaveLoadTemplate(kTemplateId)), m_mode(mode), m_pageIndex(page_index), objects_(objects) {
  // The page's own store exists even without a script, so the directory and pictures can still be
  // shown. store_ stays null in that case, which makes DoOk neither save nor load.
  own_store_ = std::make_unique<CDirectorySlotStore>(objects);
  if (objects.script) store_ = own_store_.get();
  m_offsets.assign(own_store_->SlotCount(), 0);
  m_times.assign(own_store_->SlotCount(), plat::SystemTime{});
  m_infos.assign(own_store_->SlotCount(), {});
}

// The page keeps only a pointer to the caller's store, so the store must outlive the page.
// selectable_ is clamped against slots_per_page_, which works because that member is declared
// first: 12 slots a page with 15 selectable become 10 and 10.
CPPSaveLoadImg::CPPSaveLoadImg(const SheetObjects& objects, ISaveSlotStore& store, ui::DialogTemplate dialog,
                               uint8_t mode, int32_t page_index, int32_t slots_per_page, int32_t selectable)
    : PropertyPage(std::move(dialog)),
      m_mode(mode),
      m_pageIndex(page_index),
      objects_(objects),
      store_(&store),
      slots_per_page_(std::clamp(slots_per_page, 1, int32_t{kSlotsPerPage})),
      selectable_(std::clamp(selectable, 1, slots_per_page_)) {
  m_offsets.assign(store.SlotCount(), 0);
  m_times.assign(store.SlotCount(), plat::SystemTime{});
  m_infos.assign(store.SlotCount(), {});
}

CPPSaveLoadImg::~CPPSaveLoadImg() = default;

// Takes a file slot, not a button position. Any number outside the directory counts as free, so
// callers may index the arrays once this returns true.
bool CPPSaveLoadImg::SlotInUse(int32_t slot) const {
  return slot >= 0 && static_cast<size_t>(slot) < m_offsets.size() && m_offsets[static_cast<size_t>(slot)] != 0;
}

bool CPPSaveLoadImg::IsShownPage() const { return sheet() && sheet()->GetActivePage() == this; }

bool CPPSaveLoadImg::OnInitDialog() {
  if (plat::Font* f = SheetPageFont(objects_, *host())) SetFont(f);
  // The thumbnail button at 4:3 inside the frame, centred.
  ui::Control* frame = GetControl(kIdFrame);
  ui::Control* button = GetControl(kIdThumbnail);
  if (frame && button) {
    const plat::Rect fr = frame->rect(), br = button->rect();
    // The button's width is kept and the height derived from it if that fits the frame; otherwise
    // the height is kept and the width derived. If that width does not fit either, the button
    // keeps both of its own sizes.
    int32_t w = br.right - br.left, h = w * 3 / 4;
    const int32_t fw = fr.right - fr.left, fh = fr.bottom - fr.top;
    if (h >= fh) {
      h = br.bottom - br.top;
      w = h * 4 / 3;
      if (w >= fw) w = br.right - br.left;
    }
    // With the template's numbers as an example, left is 56 + (173 - 160) / 2 = 62 and top is 5 +
    // (151 - 120) / 2 = 20.
    const int32_t left = fr.left + (fw - w) / 2, top = fr.top + (fh - h) / 2;
    button->Move(plat::Rect{left, top, left + w, top + h});
  }
  for (int32_t i = 0; i < selectable_; ++i) {
    char caption[32];
    // Captions count from 1 across the pages: with ten slots a page, button 3 of page index 2 is
    // file slot 23 and reads 24.
    std::snprintf(caption, sizeof caption, "%s%2d", Sjis("データ").c_str(), SlotOf(i) + 1);
    SetItemText(kIdFirstSlot + i, caption);
  }
  // This must come before the choice below, since SlotInUse looks at the offsets it fills.
  ReadSaveDirectory();
  if (m_mode == kLoad) {
    // A load page starts on its first used slot. With none, no button is checked and the page
    // shows its no-data state.
    for (int32_t i = 0; i < selectable_; ++i) {
      if (SlotInUse(SlotOf(i))) {
        ShowSlot(i);
        CheckButton(kIdFirstSlot + i, true);
        break;
      }
    }
    if (m_selection < 0) ShowSlot(-1);
  } else {
    // A save page may write to a free slot, so it starts on the first button whatever the
    // directory holds.
    ShowSlot(0);
    CheckButton(kIdFirstSlot, true);
  }
  return true;
}

void ReadSlotDirectory(ISaveFile* f, const SaveLayout& layout, std::vector<uint32_t>& offsets,
                       std::vector<plat::SystemTime>& times, std::vector<std::array<uint8_t, 160>>& infos) {
  // Everything is cleared first, so a missing or too short file leaves all slots free instead of
  // showing stale entries. The vectors keep the size the caller gave them.
  std::fill(offsets.begin(), offsets.end(), 0);
  std::fill(times.begin(), times.end(), plat::SystemTime{});
  for (auto& info : infos) info.fill(0);
  if (!f) return;
  const uint64_t length = f->Length();
  if (length < f->HeaderFirstField()) return;
  const uint32_t dib = SaveLayout::kBitmapHeaderSize + layout.ThumbnailBytes();
  const size_t n = std::min({offsets.size(), times.size(), infos.size(), static_cast<size_t>(layout.slots)});
  for (uint32_t slot = 0; slot < n; ++slot) {
    const uint32_t at = f->EntryOffset(slot);
    if (at == 0) continue;
    // A record that does not lie in the file counts as free; the other
    // slots are still shown.
    if (static_cast<uint64_t>(at) + dib > length) continue;
    // Time and information go into locals and are stored only after both reads succeed, so a
    // failed read leaves the slot free with nothing half filled.
    uint8_t time[SaveLayout::kTimeSize];
    std::array<uint8_t, 160> info{};
    if (!f->Seek(at) || !f->Read(time, sizeof time)) continue;
    if (!f->Seek(static_cast<uint64_t>(at) + layout.InfoAt()) || !f->Read(info.data(), info.size())) continue;
    offsets[slot] = at;
    times[slot] = TimeOf(time);
    infos[slot] = info;
  }
}

void CPPSaveLoadImg::ReadSaveDirectory() {
  if (store_) {
    store_->ReadDirectory(m_offsets, m_times, m_infos);
  } else if (own_store_) {
    own_store_->ReadDirectory(m_offsets, m_times, m_infos);
  }
}

void CPPSaveLoadImg::SetInfoLine(int32_t i) {
  const int32_t slot = SlotOf(i);
  std::string text;
  if (!SlotInUse(slot)) {
    text = " --- No Data --- ";
  } else {
    const auto& info = m_infos[static_cast<size_t>(slot)];
    const char* title = reinterpret_cast<const char*>(info.data());
    // The title is at most the first 80 bytes of the information block and need not end in a zero
    // byte, hence the bounded length and append.
    const size_t n = ::strnlen(title, 80);
    if (n == 0) {
      text = " *** No Info *** ";
    } else {
      text = " ";
      text.append(title, n).append(" ");
    }
  }
  SetItemText(kIdInfoLine, text);
}

void CPPSaveLoadImg::ShowSlot(int32_t i) {
  if (i == -1 && m_selection == -1) {
    // Nothing selected: the info line and the button say so.
    SetItemText(kIdInfoLine, " --- No Data --- ");
    m_thumbDib.clear();
    return;
  }
  // Choosing the current slot again does nothing. Callers that need a refresh after the directory
  // changed set m_selection to -1 first.
  if (i < 0 || i >= selectable_ || i == m_selection) return;
  m_selection = i;
  for (int32_t k = 0; k < kSlotsPerPage; ++k) ShowControl(kIdFirstMarker + k, k == i);
  SetInfoLine(i);
  if (!LoadThumbnail(i)) {
    const int32_t slot = SlotOf(i);
    // A slot whose picture cannot be read counts as free until the next directory read: DoOk will
    // not load it, and the button draws the no-data text.
    if (slot >= 0 && static_cast<size_t>(slot) < m_offsets.size()) m_offsets[static_cast<size_t>(slot)] = 0;
  }
  if (ui::Control* b = GetControl(kIdThumbnail)) b->Show(true);
  Invalidate();
}

void CPPSaveLoadImg::SelectSlot(int32_t i, bool modified) {
  if (i < 0 || i >= selectable_) return;
  ShowSlot(i);
  // The page is marked modified even when the slot was already the chosen one.
  if (modified) SetModified(true);
}

void CPPSaveLoadImg::EnableSlotButton(int32_t i, bool enable) { EnableControl(kIdFirstSlot + i, enable); }

bool CPPSaveLoadImg::LoadThumbnail(int32_t i) {
  m_thumbDib.clear();
  const int32_t slot = SlotOf(i);
  // Pictures can be read without a script through own_store_, just as ReadSaveDirectory does.
  ISaveSlotStore* store = store_ ? store_ : own_store_.get();
  if (!store || !SlotInUse(slot)) return false;
  return store->LoadThumbnail(slot, m_offsets[static_cast<size_t>(slot)], m_thumbDib);
}

std::string CPPSaveLoadImg::ThumbnailText() const {
  const int32_t slot = SlotOf(m_selection);
  // The selection is tested by itself because SlotOf(-1) can name a real slot: on page index 1
  // with ten slots a page it is 9, the last slot of the page before.
  if (!m_thumbDib.empty() && m_selection >= 0 && SlotInUse(slot))
    return FormatSaveTime(m_times[static_cast<size_t>(slot)], objects_.ctx ? objects_.ctx->language : 0);
  return Sjis("セーブデータがありません。");
}

void CPPSaveLoadImg::OnDrawItem(const ui::DrawItem& item) {
  if (item.id != kIdThumbnail || !item.canvas) return;
  ui::Canvas& c = *item.canvas;
  const plat::Rect r = item.rect;
  const int32_t slot = SlotOf(m_selection);
  // This is the same test as in ThumbnailText, so the black ground and white text go with a save
  // time and the plain face with the no-data text.
  const bool picture = !m_thumbDib.empty() && m_selection >= 0 && SlotInUse(slot);
  c.Fill(r, picture ? 0x000000 : ui::colour::kFace);
  if (picture) {
    const ISaveSlotStore* store = store_ ? store_ : own_store_.get();
    const int32_t w = store->ThumbnailWidth(), h = store->ThumbnailHeight();
    std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Pixels follow the bitmap header as blue, green, red with no padding between rows. Bytes 10
    // 20 30 (hex) become 0x302010.
    const uint8_t* bgr = m_thumbDib.data() + SaveLayout::kBitmapHeaderSize;
    for (size_t k = 0; k < px.size(); ++k)
      px[k] = static_cast<uint32_t>(bgr[3 * k + 2]) << 16 | static_cast<uint32_t>(bgr[3 * k + 1]) << 8 | bgr[3 * k];
    c.StretchCopy(px.data(), w, h, w, r);
  } else {
    c.DrawEdge(r, ui::Edge::kSunken);
  }
  plat::Font* f = font();
  if (!f) return;
  if (picture) {
    const plat::Rect text{r.left, r.top, r.right - 2, r.bottom - 2};
    c.DrawTextBox(*f, ThumbnailText(), text, ui::kSingleLine | ui::kVBottom | ui::kAlignRight, 0xFFFFFF);
  } else {
    c.DrawTextBox(*f, ThumbnailText(), r, ui::kSingleLine | ui::kVCentre | ui::kAlignCentre, ui::colour::kText);
  }
}

bool CPPSaveLoadImg::OnSetActive() {
  // Another page may have saved while this one was hidden, so the directory is read again.
  ReadSaveDirectory();
  for (int32_t i = 0; i < kSlotsPerPage; ++i) {
    // A load page enables only used slots, a save page all selectable ones. Buttons past
    // selectable_ are disabled in both modes.
    EnableSlotButton(i, i < selectable_ && (m_mode == kSave || SlotInUse(SlotOf(i))));
    SetInfoLine(i);
  }
  if (m_selection >= 0) {
    const int32_t old = m_selection;
    // Forgetting the selection gets past the early return in ShowSlot, so marker, info line and
    // picture are rebuilt from the new directory. It also replaces the info text the loop above
    // left behind.
    m_selection = -1;
    ShowSlot(old);
  } else {
    ShowSlot(-1);
  }
  if (m_mode == kLoad) SetModified(false);
  return PropertyPage::OnSetActive();
}

bool CPPSaveLoadImg::OnKillActive() {
  SetModified(false);
  return PropertyPage::OnKillActive();
}

bool CPPSaveLoadImg::OnCommand(int32_t id, uint32_t code) {
  if (id >= kIdFirstSlot && id < kIdFirstSlot + kSlotsPerPage && code == ui::kBnClicked) {
    // Buttons past the page's slots select nothing.
    SelectSlot(id - kIdFirstSlot, true);
    return true;
  }
  if (id == kIdThumbnail && code == ui::kBnDoubleClicked) {
    // DoOk ends the sheet itself after a successful load, so its result is not needed here.
    DoOk();
    return true;
  }
  return PropertyPage::OnCommand(id, code);
}

bool CPPSaveLoadImg::OnApply() {
  // Hidden pages agree at once, which leaves the decision to the shown page.
  if (!IsShownPage()) return true;
  return DoOk();
}

bool CPPSaveLoadImg::DoOk() {
  // With nothing to act on, a load page lets the sheet close and a save page keeps it open.
  if (!IsShownPage() || m_selection < 0 || !store_) return m_mode == kLoad;
  const int32_t slot = SlotOf(m_selection);
  if (m_mode == kSave) {
    store_->SaveSlot(slot);
    // The directory is read back from the file, so the page shows what was really stored, also
    // after a save that failed.
    ReadSaveDirectory();
    for (int32_t i = 0; i < kSlotsPerPage; ++i) {
      EnableSlotButton(i, i < selectable_);
      SetInfoLine(i);
    }
    const int32_t old = m_selection;
    m_selection = -1;
    ShowSlot(old);
    return false;
  }
  if (!SlotInUse(slot)) return false;
  // The whole record is read before any of it is applied; a record that
  // cannot be read is reported and the sheet stays open on the game as it is.
  if (!store_->LoadSlot(slot)) return false;
  // The sheet ends only after the slot's state has been loaded.
  EndDialog(10);
  return true;
}

CVNQPSData::CVNQPSData(const SheetObjects& objects)
    : PropertySheet(Sjis("プロパティシート"), 0), objects_(objects) {
  SetId(kSheetId);
  m_loadPresent.fill(1);
  m_savePresent.fill(1);
  // Load pages are added before save pages, so in the full sheet indexes 0 to 4 are load pages and
  // 5 to 9 save pages.
  for (int32_t p = 0; p < kGroupPages; ++p) {
    m_loadPages[static_cast<size_t>(p)] = std::make_unique<CPPSaveLoadImg>(objects, CPPSaveLoadImg::kLoad, p);
    AddPage(m_loadPages[static_cast<size_t>(p)].get());
  }
  for (int32_t p = 0; p < kGroupPages; ++p) {
    m_savePages[static_cast<size_t>(p)] = std::make_unique<CPPSaveLoadImg>(objects, CPPSaveLoadImg::kSave, p);
    AddPage(m_savePages[static_cast<size_t>(p)].get());
  }
}

CVNQPSData::~CVNQPSData() {
  // The pages leave the sheet before they go.
  for (int32_t i = GetPageCount() - 1; i >= 0; --i) PropertySheet::RemovePage(i);
}

// The page object stays in its array after removal, so LoadPage and SavePage still return it; only
// the flag and the sheet's list change.
bool CVNQPSData::RemovePage(CPPSaveLoadImg* page) {
  for (int32_t p = 0; p < kGroupPages; ++p) {
    if (m_loadPages[static_cast<size_t>(p)].get() == page) m_loadPresent[static_cast<size_t>(p)] = 0;
    if (m_savePages[static_cast<size_t>(p)].get() == page) m_savePresent[static_cast<size_t>(p)] = 0;
  }
  return PropertySheet::RemovePage(GetPageIndex(page));
}

bool CVNQPSData::OnInitDialog() {
  const bool focus = PropertySheet::OnInitDialog();
  if (ui::TabStripControl* tabs = GetTabControl()) {
    for (int32_t i = 0; i < GetPageCount(); ++i) {
      // The cast relies on the sheet holding nothing but CPPSaveLoadImg pages, as the constructor
      // adds them.
      auto* page = static_cast<CPPSaveLoadImg*>(GetPage(i));
      tabs->SetTabText(i, page->m_mode == CPPSaveLoadImg::kSave ? "   Save   " : "   Load   ");
    }
  }
  // False is returned once a first slot was chosen, because SelectInitialSlot has already put the
  // focus on its button.
  return SelectStoreInitialSlot(*this) ? false : focus;
}

bool SelectStoreInitialSlot(plat::ui::PropertySheet& sheet) {
  auto* active = dynamic_cast<CPPSaveLoadImg*>(sheet.GetActivePage());
  ISaveSlotStore* store = active ? active->store() : nullptr;
  return store && SelectInitialSlot(sheet, store->InitialSlot(active->m_mode == CPPSaveLoadImg::kSave));
}

bool SelectInitialSlot(plat::ui::PropertySheet& sheet, int32_t slot) {
  auto* active = dynamic_cast<CPPSaveLoadImg*>(sheet.GetActivePage());
  if (!active || slot < 0) return false;
  // The page of the shown page's group that holds the chosen slot (when it
  // is in the sheet).
  CPPSaveLoadImg* target = nullptr;
  for (int32_t i = 0; i < sheet.GetPageCount(); ++i) {
    auto* page = dynamic_cast<CPPSaveLoadImg*>(sheet.GetPage(i));
    // Slot 23 belongs to page index 2 at position 3, and only a page of the same mode as the shown
    // one matches.
    if (page && page->m_mode == active->m_mode && page->m_pageIndex == slot / CPPSaveLoadImg::kSlotsPerPage)
      target = page;
  }
  if (!target || !sheet.SetActivePage(target)) return false;
  // The page may already have a slot chosen, for instance by its OnInitDialog. That button is
  // unchecked first so that two are not checked together.
  if (target->m_selection >= 0) target->CheckButton(CPPSaveLoadImg::kIdFirstSlot + target->m_selection, false);
  const int32_t position = slot % CPPSaveLoadImg::kSlotsPerPage;
  target->SelectSlot(position, true);
  target->CheckButton(CPPSaveLoadImg::kIdFirstSlot + position, true);
  sheet.GotoControl(target->GetControl(CPPSaveLoadImg::kIdFirstSlot + position));
  return true;
}

}  // namespace engine
