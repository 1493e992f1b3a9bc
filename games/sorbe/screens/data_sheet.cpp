/*
 * Lists the slots of the save file on radio-button pages and moves one record between the file and
 * the running script. ReadSaveDirectory fills each page's own SaveDirectory, from which SlotUsed
 * and ShowSlotInfo decide what can be chosen and what is shown. OnApply leads through DoOk to Save
 * or Load for the page in view. Load reads a whole record before ApplySlotRecord touches the
 * script, then ends the dialog with kLoaded. The sheet class owns the pages, load pages before
 * save pages, and lends plain pointers to its base.
 */
#include "games/sorbe/screens/data_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "games/sorbe/script/script_context.h"
#include "platform/message_box.h"
#include "platform/ui/control.h"
#include "platform/ui/list_controls.h"
#include "screens/save_slot_store.h"
#include "script/flag_set.h"
#include "script/variable_set.h"

namespace sorbe {

namespace ui = plat::ui;
using engine::Sjis;

namespace {

using Page = CPPSaveLoadStr;

constexpr const char* kSaveFailed = "セーブに失敗しました。";
constexpr const char* kLoadFailed = "セーブデータの読み込みに失敗しました。";

void ShowStop(const char* utf8) { engine::ShowEngineMessage(Sjis(utf8), plat::kBoxIconStop); }

}  // namespace

// --- The directory ---------------------------------------------------------------

bool ReadSaveDirectory(engine::SaveFileBackend* f, uint64_t record_size, SaveDirectory& out) {
  // Cleared before the null test, so a missing file leaves an empty directory and not the one from
  // the last read.
  out.Clear();
  if (!f) return false;
  SaveDirectory d;
  const uint64_t length = f->Length();
  // A caller without a script passes 0, so the size is raised to the date and the text, the least
  // that is read below.
  const uint64_t size = std::max<uint64_t>(record_size, kSlotTimeSize + kSlotInfoSize);
  if (d.header.Read(*f)) {
    for (int32_t s = 0; s < kSaveSlots; ++s) {
      // A reference into the local copy: zeroing it below frees the slot in this listing only, and
      // the file keeps its entry.
      uint32_t& at = d.header.entries[static_cast<size_t>(s)];
      if (at == 0) continue;
      // A record that does not lie in the file makes its slot free, and that
      // slot alone: the others are still listed (and can be loaded).
      uint8_t time[kSlotTimeSize]{};
      // The test at > length must come first, as the subtraction is unsigned. With length 1000 and
      // at 1200, length - at would wrap to a huge number and pass the size test.
      if (at > length || length - at < size || !f->ReadAt(at, time, sizeof time) ||
          !f->ReadAt(at + kSlotTimeSize, d.infos[static_cast<size_t>(s)].data(), kSlotInfoSize)) {
        // The text is wiped too, because a read that failed partway may have left some bytes in
        // it.
        at = 0;
        d.infos[static_cast<size_t>(s)].fill(0);
        continue;
      }
      d.times[static_cast<size_t>(s)] = engine::SaveTimeAt(time);
    }
  }
  // True says only that there was a file. When its header cannot be read the loop is skipped, so
  // no times or texts are filled in.
  out = d;
  return true;
}

std::string SlotInfoText(const SaveDirectory& d, int32_t slot) {
  // The range is tested before the entry is looked up, so a slot of -1 or 27 gives the free-slot
  // line and no access outside the array.
  if (slot < 0 || slot >= kSaveSlots || d.header.entries[static_cast<size_t>(slot)] == 0) return " --- No Data --- ";
  const auto& info = d.infos[static_cast<size_t>(slot)];
  if (info[0] == 0) return " *** No Info *** ";
  // A text without its zero ends with its 160 bytes.
  const char* text = reinterpret_cast<const char*>(info.data());
  // "ABC" becomes " ABC ", and a text that fills all 160 bytes becomes 162 characters.
  std::string shown = " ";
  shown.append(text, ::strnlen(text, info.size())).append(" ");
  return shown;
}

void ApplySlotRecord(CScriptContext& c, IChildWindowPlaces* windows, const SlotRecord& r) {
  c.SetSaveInfo(r.info.data());
  // Copies as many bytes as the record holds, so r.flags must not be longer than m_bits. Load
  // keeps to this by reading the record with the live set's own byte count.
  if (c.m_flags) std::copy(r.flags.begin(), r.flags.end(), c.m_flags->m_bits.begin());
  if (c.m_variables)
    for (size_t i = 0; i < r.variables.size(); ++i) c.m_variables->Set(static_cast<int32_t>(i), r.variables[i]);
  if (IChildWindowPlaces* w = windows) {
    if (w->Exists(IChildWindowPlaces::kItemPopup)) {
      if (w->IsShown(IChildWindowPlaces::kItemPopup)) w->HideItemPopup();
      w->MoveTo(IChildWindowPlaces::kItemPopup, r.positions[IChildWindowPlaces::kItemPopup]);
    }
    for (int32_t n = 0; n < 5; ++n) {
      const int32_t i = IChildWindowPlaces::TextPopup(n);
      if (!w->Exists(i)) continue;
      // Comes before the move: the back buffer holds the picture under the popup where it stands
      // now, not at its saved place.
      if (w->IsShown(i)) w->RestoreTextPopup(n);
      w->MoveTo(i, r.positions[static_cast<size_t>(i)]);
    }
  }
}

// --- The text page --------------------------------------------------------------

ui::DialogTemplate CPPSaveLoadStr::Template() {
  ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "   Load   ";
  t.font_face = Sjis("ＭＳ ゴシック");
  t.font_points = 9;
  t.cx = 236;
  t.cy = 183;
  static const char* const kCaptions[] = {"データ１", "データ２", "データ３", "データ４", "データ５",
                                          "データ６", "データ７", "データ８", "データ９"};
  // A placeholder that stays only until OnSetActive writes the real information line.
  const std::string empty = Sjis("作成日　----年 --月 --日　--時 --分");
  for (int16_t i = 0; i < kSlotsPerPage; ++i) {
    // Rows are 19 units apart. The last, i = 8, has y = 159, and its frame runs from 156 to 173,
    // inside the height of 183.
    const int16_t y = static_cast<int16_t>(7 + 19 * i);
    t.controls.push_back(ui::EtchedFrame(ui::kIdStatic, 5, static_cast<int16_t>(y - 3), 226, 17));
    // Only the first button opens a group, so the nine exclude one another.
    t.controls.push_back(ui::AutoRadioButton(kIdFirstSlot + i, Sjis(kCaptions[i]), 10, y, 48, 10,
                                             i == 0 ? uint32_t{ui::kGroup} : 0u));
    t.controls.push_back(ui::LText(kIdFirstInfo + i, empty, 62, static_cast<int16_t>(y + 1), 166, 9));
  }
  return t;
}

CPPSaveLoadStr::CPPSaveLoadStr(const DataSheetObjects& objects, uint8_t mode, uint32_t page_index)
    : PropertyPage(Template()), m_mode(mode), m_pageIndex(page_index), objects_(objects) {}

CPPSaveLoadStr::~CPPSaveLoadStr() = default;

// The tests run from left to right and guard the lookup at the end, so a negative or too large i
// is simply not used. On page 2, i = 8 is file slot 26, the last.
bool CPPSaveLoadStr::SlotUsed(int32_t i) const {
  const int32_t s = FileSlot(i);
  return i >= 0 && i < kSlotsPerPage && s < kSaveSlots && m_directory.header.entries[static_cast<size_t>(s)] != 0;
}

bool CPPSaveLoadStr::IsShownPage() const { return sheet() && sheet()->GetActivePage() == this; }

std::unique_ptr<engine::SaveFileBackend> CPPSaveLoadStr::Open(engine::SaveFileOpen mode) const {
  return objects_.open ? objects_.open(mode) : engine::OpenSaveFileBackend(GetSaveFilePath(), mode);
}

bool CPPSaveLoadStr::OnInitDialog() {
  if (host()) m_font = engine::SheetPageFont(objects_.base, *host());
  if (m_font) SetFont(m_font);
  for (int32_t i = 0; i < kSlotsPerPage; ++i) {
    char caption[32];
    // Numbers run on over the pages and are padded to two places: page 0 starts with " 1", page 1
    // with "10".
    std::snprintf(caption, sizeof caption, "%s%2d", Sjis("データ").c_str(), FileSlot(i) + 1);
    SetItemText(kIdFirstSlot + i, caption);
  }
  ReadDirectory();
  // Saving may use a free slot, so the first is chosen at once. Loading looks for the first used
  // slot. If there is none the selection stays -1 and DoOk does nothing.
  int32_t first = m_mode == kSave ? 0 : -1;
  for (int32_t i = 0; first < 0 && i < kSlotsPerPage; ++i)
    if (SlotUsed(i)) first = i;
  if (first >= 0) {
    SetSelectedSlot(first);
    CheckButton(kIdFirstSlot + first, true);
  }
  return true;
}

bool CPPSaveLoadStr::OnSetActive() {
  // Read again at each activation, so the page also shows what was saved after it was made.
  ReadDirectory();
  for (int32_t i = 0; i < kSlotsPerPage; ++i) {
    EnableSlot(i, m_mode == kSave || SlotUsed(i));
    ShowSlotInfo(i);
  }
  if (m_selectedSlot >= 0) SetSelectedSlot(m_selectedSlot);
  SetModified(false);
  return PropertyPage::OnSetActive();
}

bool CPPSaveLoadStr::OnKillActive() {
  SetModified(false);
  return PropertyPage::OnKillActive();
}

bool CPPSaveLoadStr::OnCommand(int32_t id, uint32_t code) {
  // The range takes in 1019, which gives slot 9; SetSelectedSlot turns that down and the earlier
  // choice stands.
  if (id >= kIdFirstSlot && id <= kIdLastRouted && code == ui::kBnClicked) {
    SelectSlot(id - kIdFirstSlot, true);
    return true;
  }
  return PropertyPage::OnCommand(id, code);
}

void CPPSaveLoadStr::SelectSlot(int32_t i, bool modified) {
  SetSelectedSlot(i);
  if (modified) SetModified(true);
}

void CPPSaveLoadStr::SetSelectedSlot(int32_t i) {
  if (i < 0 || i >= kSlotsPerPage) return;
  m_selectedSlot = i;
}

void CPPSaveLoadStr::EnableSlot(int32_t i, bool enable) {
  EnableControl(kIdFirstSlot + i, enable);
  EnableControl(kIdFirstInfo + i, enable);
}

bool CPPSaveLoadStr::ShowSlotInfo(int32_t i) {
  const int32_t s = FileSlot(i);
  const std::string text = SlotInfoText(m_directory, s);
  SetItemText(kIdFirstInfo + i, text);
  // SlotUsed comes first because it also proves that s is a valid index.
  return SlotUsed(i) && m_directory.infos[static_cast<size_t>(s)][0] != 0;
}

bool CPPSaveLoadStr::ReadDirectory() {
  std::unique_ptr<engine::SaveFileBackend> f = Open(engine::SaveFileOpen::kRead);
  return ReadSaveDirectory(f.get(), objects_.script ? objects_.script->SlotSize() : 0, m_directory);
}

bool CPPSaveLoadStr::OnApply() { return DoOk(); }

bool CPPSaveLoadStr::DoOk() {
  // Each page keeps its own selection, so a page that is not in view must do nothing here, or one
  // OK could act on several slots.
  if (!IsShownPage() || m_selectedSlot < 0 || !objects_.script) return true;
  const int32_t s = FileSlot(m_selectedSlot);
  if (s >= kSaveSlots) return true;
  if (m_mode == kSave) {
    // The result is not passed on: after a failed save the message has been shown and the page
    // still answers true.
    Save(s);
    return true;
  }
  // A free slot has nothing to load, so this counts as success and not as a failed load.
  if (!SlotUsed(m_selectedSlot)) return true;
  return Load(s);
}

bool CPPSaveLoadStr::Save(int32_t s) {
  CScriptContext& c = *objects_.script;
  const uint64_t size = c.SlotSize();
  // The file is made only when there is none: an existing file that cannot
  // be opened keeps its slots and sections.
  const fs::path path = GetSaveFilePath();
  if (!SaveFileExists() && !CreateSaveFile(path, size)) {
    ShowStop(kSaveFailed);
    return false;
  }
  std::unique_ptr<engine::SaveFileBackend> f = Open(engine::SaveFileOpen::kReadWrite);
  // The file must reach the place where s records of this size would end after the header. For s =
  // 10 and size 1000 that is 10000 bytes past the header.
  if (!f || 4 * static_cast<uint64_t>(s) > f->Length() || kSaveHeaderSize + s * size > f->Length()) {
    ShowStop(kSaveFailed);
    return false;
  }
  // All places start at (0, 0), which is also what is saved when there is no window service.
  std::array<plat::Point, kSlotWindowCount> positions{};
  if (IChildWindowPlaces* w = objects_.windows)
    for (int32_t i = 0; i < IChildWindowPlaces::kWindows; ++i)
      positions[static_cast<size_t>(i)] = w->Exists(i) ? w->Position(i) : plat::Point{0, 0};
  // The record first, its header entry after it, where the placement rule
  // puts it (past the sections when it has outgrown its room).
  if (!WriteSlot(*f, s, c.MakeSlotRecord(positions))) {
    ShowStop(kSaveFailed);
    return false;
  }
  // Closed before ReadDirectory opens the file again, so the new listing is read from a finished
  // file.
  f.reset();
  ReadDirectory();
  return true;
}

bool CPPSaveLoadStr::Load(int32_t s) {
  CScriptContext& c = *objects_.script;
  std::unique_ptr<engine::SaveFileBackend> f = Open(engine::SaveFileOpen::kRead);
  SlotRecord r;
  // The whole record is read before any of it is applied.
  const size_t flag_bytes = c.m_flags ? static_cast<size_t>(c.m_flags->m_byteCount) : 0;
  // The counts come from the live script, so the record read has just the sizes ApplySlotRecord
  // copies into it. A missing set counts 0.
  const size_t variables = c.m_variables ? static_cast<size_t>(c.m_variables->m_count) : 0;
  if (!f || !ReadSlot(*f, s, flag_bytes, variables, r)) {
    ShowStop(kLoadFailed);
    return false;
  }
  // Uses the file that is still open, so it must stay before the reset.
  m_directory.header.Read(*f);
  f.reset();
  m_directory.infos[static_cast<size_t>(s)] = r.info;
  ApplySlotRecord(c, objects_.windows, r);
  // Comes last: whoever receives the result 10 finds the script and the windows already restored.
  EndDialog(kLoaded);
  return true;
}

// --- The sheet ---------------------------------------------------------------------

CVNQPSData::CVNQPSData(const DataSheetObjects& objects)
    : CVNQPSData(PageMaker([objects](uint8_t mode, uint32_t index) -> std::unique_ptr<ui::PropertyPage> {
        // The objects are captured by copy and each page gets its own. The script and window
        // pointers inside are not owned and must outlive the pages.
        return std::make_unique<CPPSaveLoadStr>(objects, mode, index);
      })) {}

CVNQPSData::CVNQPSData(const PageMaker& make) : PropertySheet(Sjis("プロパティシート"), 0) {
  SetId(kSheetId);
  for (uint32_t p = 0; p < kGroupPages; ++p) m_loadPages[p] = make(Page::kLoad, p);
  for (uint32_t p = 0; p < kGroupPages; ++p) m_savePages[p] = make(Page::kSave, p);
  // AddPage gets plain pointers while the arrays keep ownership. The order gives tabs 0 to 2 to
  // loading and 3 to 5 to saving, which OnInitDialog relies on.
  for (auto& page : m_loadPages) AddPage(page.get());
  for (auto& page : m_savePages) AddPage(page.get());
  m_loadPresent.fill(1);
  m_savePresent.fill(1);
}

CVNQPSData::~CVNQPSData() {
  // The pages leave the sheet before they go.
  for (int32_t i = GetPageCount() - 1; i >= 0; --i) PropertySheet::RemovePage(i);
}

// Takes the page out of the sheet without destroying it; the array still owns it. The cleared flag
// keeps the tab captions in step.
bool CVNQPSData::RemovePage(ui::PropertyPage* page) {
  for (size_t p = 0; p < kGroupPages; ++p) {
    if (m_loadPages[p].get() == page) m_loadPresent[p] = 0;
    if (m_savePages[p].get() == page) m_savePresent[p] = 0;
  }
  return PropertySheet::RemovePage(GetPageIndex(page));
}

bool CVNQPSData::OnInitDialog() {
  const bool focus = PropertySheet::OnInitDialog();
  if (ui::TabStripControl* tabs = GetTabControl()) {
    int32_t tab = 0;
    // Only present pages advance the tab number. With one load page removed, tabs 0 and 1 read
    // Load and 2 to 4 read Save.
    for (size_t p = 0; p < kGroupPages; ++p)
      if (m_loadPresent[p]) tabs->SetTabText(tab++, "   Load   ");
    for (size_t p = 0; p < kGroupPages; ++p)
      if (m_savePresent[p]) tabs->SetTabText(tab++, "   Save   ");
  }
  // The sheet is the top modal of our overlay already: its place in the
  // order needs nothing more.
  return focus;
}

}  // namespace sorbe
