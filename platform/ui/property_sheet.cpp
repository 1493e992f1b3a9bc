/*
 * Runs a tabbed dialog whose pages are themselves dialogs, embedded one at a time. The sheet keeps
 * plain pointers to pages it does not own, and each page points back through sheet_, so both
 * destructors undo the link. A page's place in pages_ is also its tab number, and changes to one
 * must be made to the other. Page changes on a created sheet go through ShowPage, which creates a
 * page when it is first shown. OK and Apply send OnApply to the created pages; Cancel sends them
 * OnReset.
 */
#include "platform/ui/property_sheet.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui_host.h"

namespace plat::ui {

PropertyPage::~PropertyPage() {
  // Unlinks the page before its memory goes, or the sheet would keep a dangling pointer.
  if (sheet_) sheet_->RemovePage(this);
}

void PropertyPage::SetModified(bool changed) {
  modified_ = changed;
  if (sheet_) sheet_->UpdateApply();
}

PropertySheet::PropertySheet(std::string_view caption, int32_t start_page) : start_(start_page) {
  caption_ = std::string(caption);
}

PropertySheet::~PropertySheet() {
  // Pages may outlive the sheet, and their destructors would otherwise call into it. One that has
  // since joined another sheet keeps its newer link.
  for (PropertyPage* p : pages_)
    if (p->sheet_ == this) p->sheet_ = nullptr;
}

void PropertySheet::AddPage(PropertyPage* page) {
  // Null and already added pages are ignored, so a page has one tab at most.
  if (!page || GetPageIndex(page) >= 0) return;
  page->sheet_ = this;
  pages_.push_back(page);
  if (IsCreated()) {
    if (TabStripControl* t = GetTabControl()) t->AddTab(page->template_.caption);
    if (active_ < 0) ShowPage(0, false);
  }
}

PropertyPage* PropertySheet::GetPage(int32_t index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int32_t PropertySheet::GetPageIndex(const PropertyPage* page) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == page) return static_cast<int32_t>(i);
  return -1;
}

PropertyPage* PropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

TabStripControl* PropertySheet::GetTabControl() {
  Control* c = GetControl(kIdSheetTabs);
  return c && c->kind() == ControlKind::kTabStrip ? static_cast<TabStripControl*>(c) : nullptr;
}

bool PropertySheet::RemovePage(PropertyPage* page) { return RemovePage(GetPageIndex(page)); }

bool PropertySheet::RemovePage(int32_t index) {
  PropertyPage* p = GetPage(index);
  if (!p) return false;
  if (!IsCreated()) {
    pages_.erase(pages_.begin() + index);
    p->sheet_ = nullptr;
    // Keeps start_ on the same page: with start_ 2, removing page 0 makes it 1.
    if (start_ > index) --start_;
    return true;
  }
  bool was_active = index == active_;
  if (was_active) Unembed(p);
  if (p->IsCreated()) p->Destroy();
  p->sheet_ = nullptr;
  pages_.erase(pages_.begin() + index);
  if (TabStripControl* t = GetTabControl()) t->RemoveTab(index);
  if (was_active) {
    // Needed before ShowPage: after removing page 1 of three, its successor also has index 1, and
    // ShowPage would return early as if it were already shown. Removing the last page shows the
    // one before it.
    active_ = -1;
    if (!pages_.empty()) ShowPage(std::min(index, GetPageCount() - 1), false);
  } else if (active_ > index) {
    --active_;
    if (TabStripControl* t = GetTabControl()) t->SetSelected(active_);
  }
  UpdateApply();
  return true;
}

bool PropertySheet::SetActivePage(PropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

bool PropertySheet::SetActivePage(int32_t index) {
  if (index < 0 || index >= GetPageCount()) return false;
  if (!IsCreated()) {
    start_ = index;
    return true;
  }
  return ShowPage(index, true);
}

bool PropertySheet::ShowPage(int32_t index, bool leave_current) {
  PropertyPage* next = GetPage(index);
  if (!next) return false;
  if (index == active_) return true;
  PropertyPage* current = GetPage(active_);
  // The current page can refuse before anything has changed. Callers pass false when there is no
  // page to ask or it is being removed.
  if (current && leave_current && !current->OnKillActive()) return false;
  if (current) Unembed(current);
  // Set before the strip is told, so a selection of the same index coming back through on_select
  // would end at the early return.
  active_ = index;
  TabStripControl* tabs = GetTabControl();
  if (!next->IsCreated()) {
    next->sheet_ = this;
    next->Create(*host_, this);
  }
  if (tabs) {
    next->PlaceInParent(tabs->PageArea());
    tabs->SetSelected(index);
  }
  Embed(next, 1);
  next->OnSetActive();
  UpdateApply();
  Invalidate();
  return true;
}

void PropertySheet::FocusFirstOfPage() {
  PropertyPage* page = GetActivePage();
  if (!page) return;
  std::vector<Control*> in_page;
  page->CollectControls(in_page);
  for (Control* c : in_page) {
    if (c->HasTabStop() && c->CanFocus() && c->kind() != ControlKind::kStatic && c->kind() != ControlKind::kGroupBox) {
      GotoControl(c);
      return;
    }
  }
  GotoControl(GetTabControl());
}

bool PropertySheet::ApplyEnabled() {
  Control* a = GetControl(kIdApply);
  return a && a->IsEnabled();
}

void PropertySheet::UpdateApply() {
  // Apply is enabled exactly while some page is marked as modified.
  bool any = std::any_of(pages_.begin(), pages_.end(), [](const PropertyPage* p) { return p->modified_; });
  if (Control* a = GetControl(kIdApply)) a->Enable(any);
}

bool PropertySheet::Apply(bool closing) {
  PropertyPage* current = GetActivePage();
  if (current && !current->OnKillActive()) return false;
  // A page's handler may remove pages: go by a copy.
  std::vector<PropertyPage*> made = pages_;
  for (PropertyPage* p : made) {
    // The index test must come first: it only compares the pointer, so a page that was removed and
    // destroyed by an earlier handler is not touched.
    if (GetPageIndex(p) < 0 || !p->IsCreated()) continue;
    // A refusal keeps every modified_ mark and the sheet open, though pages before this one have
    // already applied.
    if (!p->OnApply()) return false;
  }
  for (PropertyPage* p : pages_) p->modified_ = false;
  UpdateApply();
  if (!closing && !Ended()) {
    // Pairs with the OnKillActive above, since the page stays in view.
    if (PropertyPage* shown = GetActivePage()) shown->OnSetActive();
  }
  return true;
}

void PropertySheet::PressOk() {
  // Unlike PressApply, this does not look at the modified marks: OK reaches the created pages even
  // when nothing changed.
  if (!Apply(true)) return;
  EndDialog(kIdOk);
}

void PropertySheet::PressApply() {
  if (!ApplyEnabled()) return;
  Apply(false);
}

void PropertySheet::PressCancel() {
  // Only the active page can stop the cancel; after that each created page still in the sheet is
  // told to reset.
  if (PropertyPage* current = GetActivePage(); current && !current->OnQueryCancel()) return;
  std::vector<PropertyPage*> made = pages_;
  for (PropertyPage* p : made)
    if (GetPageIndex(p) >= 0 && p->IsCreated()) p->OnReset();
  EndDialog(kIdCancel);
}

bool PropertySheet::OnCommand(int32_t id, uint32_t code) {
  if (code != kBnClicked) return false;
  switch (id) {
    case kIdOk: PressOk(); return true;
    case kIdCancel: PressCancel(); return true;
    case kIdApply: PressApply(); return true;
    default: return false;
  }
}

void PropertySheet::BuildControls() {
  const UiLabels& labels = host_->labels();
  // Each page at its own template's size in its own font; the page area
  // holds the largest.
  int32_t pw = 0, ph = 0;
  for (PropertyPage* p : pages_) {
    // A page not yet created may have no font, so the one its template asks for is fetched to
    // measure with.
    Font* pf = p->font_ ? p->font_
                        : host_->fonts().Get(DialogFontRequest(
                              p->template_.font_face.empty() ? labels.message_font_face : p->template_.font_face,
                              p->template_.font_points));
    BaseUnits u = pf ? MeasureBaseUnits(*pf) : BaseUnits{};
    Rect size = ui::MapDialogRect(Rect{0, 0, p->template_.cx, p->template_.cy}, u);
    pw = std::max(pw, size.right);
    ph = std::max(ph, size.bottom);
  }
  // Dialog units are quarters of the base width and eighths of the base height: with base units 8
  // by 16, both margins are 14 and a button is 100 by 28.
  const int32_t mx = ui::MulDiv(7, units_.x, 4), my = ui::MulDiv(7, units_.y, 8);
  const int32_t bw = ui::MulDiv(50, units_.x, 4), bh = ui::MulDiv(14, units_.y, 8);
  const int32_t gap = ui::MulDiv(4, units_.x, 4);

  ControlTemplate tabs;
  tabs.kind = ControlKind::kTabStrip;
  tabs.id = kIdSheetTabs;
  tabs.style = kTabStop;
  Control* strip = CreateControl(tabs, true);
  auto* t = static_cast<TabStripControl*>(strip);
  const int32_t th = t->TabHeight();
  strip->Move(Rect{mx, my, mx + pw + 8, my + th + ph + 8});
  for (PropertyPage* p : pages_) t->AddTab(p->template_.caption);
  // ShowPage moves the strip's selection itself, and only once the current page has agreed to be
  // left.
  t->on_select = [this](int32_t i) { ShowPage(i, true); };

  const int32_t by = strip->rect().bottom + my;
  // Lines the three buttons up with the strip's right edge: for an edge at 422, width 100 and gap
  // 8, they start at 106, 214 and 322.
  int32_t x = strip->rect().right - 3 * bw - 2 * gap;
  auto button = [&](int32_t id, const std::string& text, uint32_t style) {
    ControlTemplate b = PushButton(id, text, 0, 0, 0, 0, style);
    Control* c = CreateControl(b, true);
    c->Move(Rect{x, by, x + bw, by + bh});
    x += bw + gap;
  };
  button(kIdOk, labels.ok, kDefault);
  button(kIdCancel, labels.cancel, 0);
  button(kIdApply, labels.apply, kDisabled);
  client_w_ = strip->rect().right + mx;
  client_h_ = by + bh + my;
}

bool PropertySheet::OnInitDialog() {
  // Also guards the clamp below, whose upper bound would be -1 with no pages.
  if (pages_.empty()) return true;
  start_ = std::clamp(start_, 0, GetPageCount() - 1);
  ShowPage(start_, false);
  FocusFirstOfPage();
  return false;
}

bool PropertySheet::PreviewKey(uint8_t vk, const Mods& m) {
  if (!m.ctrl || pages_.empty()) return false;
  int32_t step;
  if (vk == kVkTab) step = m.shift ? -1 : 1;
  else if (vk == kVkNext) step = 1;
  else if (vk == kVkPrior) step = -1;
  else return false;
  int32_t n = GetPageCount();
  // Adding n keeps the sum from going negative: from page 0 of 3, a step of -1 gives 2.
  int32_t target = ((active_ < 0 ? 0 : active_) + step + n) % n;
  // Read before the page changes, so a user moving along the tabs keeps the focus there.
  bool focus_on_tabs = Focus() == GetTabControl();
  if (ShowPage(target, true) && !focus_on_tabs) FocusFirstOfPage();
  return true;
}

void PropertySheet::OnDestroy() {
  // As in RemovePage, the shown page is unembedded before it is destroyed. The pages stay in the
  // list, ready for the sheet to be created again.
  if (PropertyPage* shown = GetPage(active_)) Unembed(shown);
  for (PropertyPage* p : pages_)
    if (p->IsCreated()) p->Destroy();
  active_ = -1;
}

}  // namespace plat::ui
