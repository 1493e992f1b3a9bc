/*
 * Draws and drives a list box, a drop-down box and a strip of tabs. The first two build on
 * ItemList, which holds the strings, the selected index (-1 for none) and the first row shown, and
 * which finds key targets and paints rows without itself repainting the control or notifying. The
 * list box selects at once, while an open drop-down moves a separate hover_ row and changes sel_
 * only when the choice is confirmed. The tab strip keeps its own strings and hands a switch to
 * on_select when that is set.
 */
#include "platform/ui/list_controls.h"

#include "platform/keys.h"
#include "platform/ui/dialog.h"

namespace plat::ui {

namespace {

constexpr int32_t kScrollBar = 16;

// A small black triangle pointing up or down, centred in `r`.
void Arrow(Canvas& c, const Rect& r, bool down, uint32_t ink) {
  int32_t cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
  for (int32_t i = 0; i < 4; ++i) {
    // Each pass is one pixel shorter at both ends, so the last line is the tip: lowest for a down
    // arrow, highest for an up arrow.
    int32_t y = down ? cy - 2 + i : cy + 1 - i;
    c.HLine(cx - 3 + i, cx + 4 - i, y, ink);
  }
}

// The first item after `from` (wrapping) whose text starts with the letter.
int32_t FindByLetter(const std::vector<std::string>& items, int32_t from, uint8_t vk) {
  int32_t n = static_cast<int32_t>(items.size());
  for (int32_t k = 1; k <= n; ++k) {
    // k runs up to n, so `from` itself is tried last: with 5 items and `from` 3 the order is 4, 0,
    // 1, 2, 3. A `from` of -1 starts at item 0.
    int32_t i = ((from < 0 ? -1 : from) + k) % n;
    const std::string& s = items[static_cast<size_t>(i)];
    if (s.empty()) continue;
    char c = s[0];
    // Letter key codes equal the upper-case ASCII codes, so only lower-case letters need folding.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (static_cast<uint8_t>(c) == vk) return i;
  }
  return -1;
}

bool IsLetterKey(uint8_t vk) { return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'); }

}  // namespace

// ---------------------------------------------------------------------------

int32_t ItemList::AddString(std::string_view s) {
  items_.emplace_back(s);
  return GetCount() - 1;
}

int32_t ItemList::InsertString(int32_t at, std::string_view s) {
  // A position out of range, -1 included, means the end of the list.
  if (at < 0 || at > GetCount()) at = GetCount();
  items_.insert(items_.begin() + at, std::string(s));
  // Keeps the same item selected: with sel_ 2, an insertion at 2 moves it to 3. A sel_ of -1 is
  // never moved, as `at` is not negative here.
  if (sel_ >= at) ++sel_;
  return at;
}

bool ItemList::DeleteString(int32_t i) {
  if (i < 0 || i >= GetCount()) return false;
  items_.erase(items_.begin() + i);
  // Deleting the selected item leaves nothing selected; deleting one above it moves the index down
  // with its item.
  if (sel_ == i) sel_ = -1;
  else if (sel_ > i) --sel_;
  if (top_ >= GetCount()) top_ = GetCount() > 0 ? GetCount() - 1 : 0;
  return true;
}

void ItemList::ResetContent() {
  items_.clear();
  sel_ = -1;
  top_ = 0;
}

std::string ItemList::GetText(int32_t i) const {
  return i >= 0 && i < GetCount() ? items_[static_cast<size_t>(i)] : std::string();
}

bool ItemList::SetCurSel(int32_t i) {
  // -1 is accepted and clears the selection. Nothing is scrolled into view.
  if (i < -1 || i >= GetCount()) return false;
  sel_ = i;
  return true;
}

// Clamps to an existing item, or to 0 in an empty list. It does not know the row count, so callers
// that want the last page full must limit `i` themselves.
void ItemList::SetTopIndex(int32_t i) { top_ = i < 0 ? 0 : i >= GetCount() ? (GetCount() > 0 ? GetCount() - 1 : 0) : i; }

// Scrolls no further than needed: with 5 rows and top_ 0, item 7 gives top_ 3 and becomes the
// bottom row.
void ItemList::Reveal(int32_t i, int32_t rows) {
  if (i < 0 || rows <= 0) return;
  if (i < top_) top_ = i;
  if (i >= top_ + rows) top_ = i - rows + 1;
  if (top_ < 0) top_ = 0;
}

// Works out where a key would move the selection without moving it; -1 means the key has no target
// or the list is empty.
int32_t ItemList::KeyTarget(uint8_t vk, int32_t rows) const {
  int32_t n = GetCount();
  if (n == 0) return -1;
  // A page is one row less than fits, so one row of the old page stays in sight: 8 rows give steps
  // of 7.
  int32_t page = rows > 1 ? rows - 1 : 1;
  int32_t t;
  switch (vk) {
    case kVkUp: t = sel_ - 1; break;
    case kVkDown: t = sel_ + 1; break;
    case kVkPrior: t = sel_ - page; break;
    case kVkNext: t = sel_ + page; break;
    case kVkHome: t = 0; break;
    case kVkEnd: t = n - 1; break;
    default: return IsLetterKey(vk) ? FindByLetter(items_, sel_, vk) : -1;
  }
  // With nothing selected there is no place to step from, so End picks the last item and the other
  // movement keys the first.
  if (sel_ < 0) t = vk == kVkEnd ? n - 1 : 0;
  // Movement stops at the ends: Up on item 0 gives 0 again, not -1, so it still counts as handled.
  return t < 0 ? 0 : t >= n ? n - 1 : t;
}

void ItemList::PaintItems(Canvas& c, Font& f, const Rect& area, int32_t item_h, int32_t highlight, bool focus_mark,
                          bool enabled) {
  Canvas::State s = c.Save();
  c.ClipTo(area);
  int32_t y = area.top;
  // Begins at the first row shown and goes on until a row would start below the area; a partly
  // fitting last row is cut by the clip.
  for (int32_t i = top_; i < GetCount() && y < area.bottom; ++i, y += item_h) {
    Rect row{area.left, y, area.right, y + item_h};
    uint32_t ink = enabled ? colour::kText : colour::kGrayText;
    if (i == highlight) {
      c.Fill(row, colour::kSelection);
      ink = colour::kSelectionText;
    }
    c.DrawString(f, row.left + 2, y, items_[static_cast<size_t>(i)], ink);
    if (i == highlight && focus_mark) c.DottedFrame(row, colour::kSelectionText);
  }
  c.Restore(s);
}

// ---------------------------------------------------------------------------

int32_t ListBoxControl::ItemHeight() const {
  int32_t h = font() ? font()->Metrics().height : 12;
  // At least 1, because row counts and hit tests divide by it.
  return h > 0 ? h : 1;
}

int32_t ListBoxControl::VisibleRows() const {
  // The 4 pixels are the two-pixel edge above and below: a height of 100 with 12-pixel items gives
  // 8 rows. At least one row is reported, so paging and scrolling always have a step.
  int32_t rows = (rect_.Height() - 4) / ItemHeight();
  return rows > 0 ? rows : 1;
}

Rect ListBoxControl::ItemArea() const {
  Rect a{rect_.left + 2, rect_.top + 2, rect_.right - 2, rect_.bottom - 2};
  if (HasScrollBar()) a.right -= kScrollBar;
  return a;
}

int32_t ListBoxControl::ItemAt(Point p) const {
  Rect a = ItemArea();
  if (!a.Contains(p)) return -1;
  int32_t i = top_ + (p.y - a.top) / ItemHeight();
  // Blank space below the last item gives -1.
  return i < GetCount() ? i : -1;
}

void ListBoxControl::Select(int32_t i) {
  if (i < 0 || i >= GetCount()) return;
  // Comes before the test for an unchanged selection, so choosing the selected item again still
  // scrolls it into view, but sends no notice.
  Reveal(i, VisibleRows());
  Invalidate();
  if (i == sel_) return;
  sel_ = i;
  Notify(kLbnSelChange);
}

void ListBoxControl::OnMouseDown(Point p, bool twice, Mods m) {
  Rect a = ItemArea();
  // A press on the scroll bar never selects or captures. The end buttons step one row; between
  // them, the upper half pages up and the lower half pages down, wherever the thumb is.
  if (HasScrollBar() && p.x >= a.right) {
    int32_t rows = VisibleRows();
    if (p.y < rect_.top + 2 + kScrollBar) SetTopIndex(top_ - 1);
    else if (p.y >= rect_.bottom - 2 - kScrollBar) SetTopIndex(top_ + 1 > GetCount() - rows ? GetCount() - rows : top_ + 1);
    else if (p.y < a.top + a.Height() / 2) SetTopIndex(top_ - rows);
    else SetTopIndex(top_ + rows > GetCount() - rows ? GetCount() - rows : top_ + rows);
    Invalidate();
    return;
  }
  int32_t i = ItemAt(p);
  if (i < 0) return;
  Select(i);
  // The first press has already selected the item; a double click reports it and starts no drag.
  if (twice) {
    Notify(kLbnDblClk);
    return;
  }
  tracking_ = true;
  TakeCapture();
}

void ListBoxControl::OnMouseMove(Point p, bool left_held) {
  if (!tracking_) return;
  int32_t i = ItemAt(p);
  // Dragging off the items keeps the last one selected.
  if (i >= 0) Select(i);
}

void ListBoxControl::OnMouseUp(Point p) {
  tracking_ = false;
  ReleaseCapture();
}

void ListBoxControl::OnWheel(int32_t delta) {
  // One notch of 120 scrolls three rows, and a positive delta moves towards the start of the list.
  int32_t lines = -delta / 120 * 3;
  // Negative when the items do not fill the rows; SetTopIndex then turns it into 0.
  int32_t max_top = GetCount() - VisibleRows();
  int32_t t = top_ + lines;
  if (t > max_top) t = max_top;
  SetTopIndex(t);
  Invalidate();
}

bool ListBoxControl::OnKeyDown(uint8_t vk, Mods m) {
  int32_t t = KeyTarget(vk, VisibleRows());
  // Left and Right do nothing here but are still reported as handled.
  if (t < 0) return vk == kVkLeft || vk == kVkRight;
  Select(t);
  return true;
}

void ListBoxControl::Paint(Canvas& c) {
  c.DrawEdge(rect_, Edge::kSunken);
  Rect in{rect_.left + 2, rect_.top + 2, rect_.right - 2, rect_.bottom - 2};
  c.Fill(in, IsEnabled() ? colour::kWindow : colour::kFace);
  Rect a = ItemArea();
  if (font()) PaintItems(c, *font(), a, ItemHeight(), sel_, HasFocus(), IsEnabled());
  if (!HasScrollBar()) return;
  Rect bar{a.right, in.top, in.right, in.bottom};
  c.Fill(bar, colour::kLight);
  Rect up{bar.left, bar.top, bar.right, bar.top + kScrollBar};
  Rect down{bar.left, bar.bottom - kScrollBar, bar.right, bar.bottom};
  for (const Rect& b : {up, down}) {
    c.Fill(b, colour::kFace);
    c.DrawEdge(b, Edge::kRaised);
  }
  Arrow(c, up, false, colour::kText);
  Arrow(c, down, true, colour::kText);
  int32_t track = down.top - up.bottom;
  int32_t rows = VisibleRows(), n = GetCount();
  // The thumb's share of the track is the share of items in view: 5 rows of 20 on a track of 100
  // give 25, never under 8.
  int32_t th = track * rows / n;
  if (th < 8) th = 8;
  int32_t span = n - rows;
  // Spreads top_ over the free part of the track: in that example top_ 15 gives an offset of 75,
  // so the thumb ends exactly at the lower button.
  int32_t ty = up.bottom + (span > 0 ? (track - th) * top_ / span : 0);
  Rect thumb{bar.left, ty, bar.right, ty + th};
  c.Fill(thumb, colour::kFace);
  c.DrawEdge(thumb, Edge::kRaised);
}

// ---------------------------------------------------------------------------

int32_t ComboBoxControl::ItemHeight() const {
  int32_t h = font() ? font()->Metrics().height : 12;
  return h > 0 ? h : 1;
}

Rect ComboBoxControl::BoxRect() const {
  int32_t h = ItemHeight() + 8;
  return Rect{rect_.left, rect_.top, rect_.right, rect_.top + h};
}

Rect ComboBoxControl::ListRect() const {
  Rect box = BoxRect();
  int32_t ih = ItemHeight();
  // rect_ includes the dropped list, so its height less the box and a 2-pixel frame holds the
  // rows: 120 high with 12-pixel items gives a box of 20 and (120 - 20 - 2) / 12 = 8.
  int32_t room = (rect_.Height() - box.Height() - 2) / ih;
  if (room < 1) room = 1;
  int32_t rows = GetCount() < room ? GetCount() : room;
  // An empty list still opens one blank row high.
  if (rows < 1) rows = 1;
  return Rect{rect_.left, box.bottom, rect_.right, box.bottom + rows * ih + 2};
}

uint32_t ComboBoxControl::Wants() const {
  // Enter and Escape are claimed only while the list is open, when they confirm or cancel.
  return kWantArrows | kWantChars | (dropped_ ? kWantEnter | kWantEscape : 0);
}

// rect_ also covers the space of the dropped list, so while closed only the box may take the
// mouse.
bool ComboBoxControl::HitTest(Point p) const {
  if (!IsVisible()) return false;
  return BoxRect().Contains(p) || (dropped_ && ListRect().Contains(p));
}

void ComboBoxControl::ShowDropDown(bool show) {
  // Asking for the present state does nothing, so each opening and closing is notified once.
  if (show == dropped_) return;
  dropped_ = show;
  if (show) {
    // Browsing starts from the current choice and leaves sel_ alone.
    hover_ = sel_;
    Reveal(hover_, ListRect().Height() / ItemHeight());
    owner_.SetDropped(this);
    Notify(kCbnDropDown);
  } else {
    // The owner's record is cleared only if it still names this box.
    if (owner_.dropped() == this) owner_.SetDropped(nullptr);
    ReleaseCapture();
    Notify(kCbnCloseUp);
  }
  Invalidate();
}

void ComboBoxControl::Choose(int32_t i) {
  // Closes first, so kCbnCloseUp is sent before kCbnSelChange. An index out of range, such as -1,
  // or the present one merely closes the list.
  ShowDropDown(false);
  if (i < 0 || i >= GetCount() || i == sel_) return;
  sel_ = i;
  Invalidate();
  Notify(kCbnSelChange);
}

void ComboBoxControl::OnMouseDown(Point p, bool twice, Mods m) {
  if (BoxRect().Contains(p)) {
    if (dropped_) {
      ShowDropDown(false);
      return;
    }
    ShowDropDown(true);
    pressed_in_box_ = true;
    TakeCapture();
    return;
  }
  if (dropped_ && ListRect().Contains(p)) {
    hover_ = top_ + (p.y - ListRect().top - 1) / ItemHeight();
    TakeCapture();
    Invalidate();
  }
}

void ComboBoxControl::OnMouseMove(Point p, bool left_held) {
  if (!dropped_) return;
  Rect l = ListRect();
  if (!l.Contains(p)) return;
  // The 1 is the list's top frame line.
  int32_t i = top_ + (p.y - l.top - 1) / ItemHeight();
  if (i >= GetCount()) i = GetCount() - 1;
  if (i != hover_) {
    hover_ = i;
    Invalidate();
  }
}

void ComboBoxControl::OnMouseUp(Point p) {
  // Remembers whether this ends the click that opened the list. Released over the box, that click
  // leaves the list open; released over an item it chooses it, so one press, drag and release is
  // enough; released elsewhere it closes the list.
  bool from_box = pressed_in_box_;
  pressed_in_box_ = false;
  ReleaseCapture();
  if (!dropped_) return;
  Rect l = ListRect();
  if (l.Contains(p)) {
    int32_t i = top_ + (p.y - l.top - 1) / ItemHeight();
    Choose(i < GetCount() ? i : -1);
  } else if (!from_box || !BoxRect().Contains(p)) {
    ShowDropDown(false);
  }
}

void ComboBoxControl::OnCaptureLost() { pressed_in_box_ = false; }

bool ComboBoxControl::OnKeyDown(uint8_t vk, Mods m) {
  int32_t rows = ListRect().Height() / ItemHeight();
  if (dropped_) {
    // kVkF1 + 3 is F4.
    if (vk == kVkReturn || vk == plat::kVkF1 + 3 || (m.alt && (vk == kVkUp || vk == kVkDown))) {
      Choose(hover_);
      return true;
    }
    if (vk == kVkEscape) {
      ShowDropDown(false);
      return true;
    }
    int32_t saved = sel_;
    // KeyTarget counts from sel_, so hover_ stands in for it during the call and sel_ is put back
    // at once. No notice goes out until Choose.
    sel_ = hover_;
    int32_t t = KeyTarget(vk, rows);
    sel_ = saved;
    if (t >= 0) {
      hover_ = t;
      Reveal(t, rows);
      Invalidate();
    }
    // The open list swallows every other key, whether it moved the row or not.
    return true;
  }
  if (vk == plat::kVkF1 + 3 || (m.alt && (vk == kVkDown || vk == kVkUp))) {
    ShowDropDown(true);
    return true;
  }
  // Closed, the box shows a single row, so Page Up and Page Down move by one item.
  int32_t t = KeyTarget(vk, 1);
  if (t < 0) return vk == kVkLeft || vk == kVkRight;
  if (t != sel_) {
    sel_ = t;
    Invalidate();
    Notify(kCbnSelChange);
  }
  return true;
}

void ComboBoxControl::OnFocus(bool gained, bool by_key) {
  // Leaving closes the list without taking the hovered row.
  if (!gained && dropped_) ShowDropDown(false);
  Invalidate();
}

void ComboBoxControl::Paint(Canvas& c) {
  Rect box = BoxRect();
  c.DrawEdge(box, Edge::kSunken);
  Rect in{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
  c.Fill(in, IsEnabled() ? colour::kWindow : colour::kFace);
  Rect button{in.right - kScrollBar, in.top, in.right, in.bottom};
  c.Fill(button, colour::kFace);
  c.DrawEdge(button, dropped_ ? Edge::kPressed : Edge::kRaised);
  Arrow(c, button, true, IsEnabled() ? colour::kText : colour::kGrayText);
  Font* f = font();
  if (!f || sel_ < 0) {
    if (HasFocus() && !dropped_) c.DottedFrame(Rect{in.left + 1, in.top + 1, button.left - 1, in.bottom - 1}, colour::kText);
    return;
  }
  Rect text{in.left + 1, in.top + 1, button.left - 1, in.bottom - 1};
  uint32_t ink = IsEnabled() ? colour::kText : colour::kGrayText;
  // While the list is open the highlight belongs to the hovered row there, so the box is drawn
  // plain.
  if (HasFocus() && !dropped_) {
    c.Fill(text, colour::kSelection);
    ink = colour::kSelectionText;
  }
  Canvas::State s = c.Save();
  c.ClipTo(text);
  c.DrawString(*f, text.left + 1, text.top + (text.Height() - f->Metrics().height) / 2,
               items_[static_cast<size_t>(sel_)], ink);
  c.Restore(s);
  if (HasFocus() && !dropped_) c.DottedFrame(text, colour::kSelectionText);
}

void ComboBoxControl::PaintDropped(Canvas& c) {
  if (!dropped_) return;
  Rect l = ListRect();
  c.Fill(l, colour::kWindow);
  c.Frame(l, colour::kText);
  // Highlights hover_ and not sel_, and needs no focus mark.
  if (font()) PaintItems(c, *font(), Rect{l.left + 1, l.top + 1, l.right - 1, l.bottom - 1}, ItemHeight(), hover_, false, true);
}

// ---------------------------------------------------------------------------

int32_t TabStripControl::AddTab(std::string_view s) {
  tabs_.emplace_back(s);
  // The first tab added becomes the selected one, without a call to on_select.
  if (sel_ < 0) sel_ = 0;
  Invalidate();
  return count() - 1;
}

void TabStripControl::RemoveTab(int32_t i) {
  if (i < 0 || i >= count()) return;
  tabs_.erase(tabs_.begin() + i);
  // Removing the only tab leaves sel_ at -1.
  if (sel_ >= count()) sel_ = count() - 1;
  Invalidate();
}

void TabStripControl::SetTabText(int32_t i, std::string_view s) {
  if (i < 0 || i >= count()) return;
  tabs_[static_cast<size_t>(i)] = std::string(s);
  Invalidate();
}

std::string TabStripControl::TabText(int32_t i) const {
  return i >= 0 && i < count() ? tabs_[static_cast<size_t>(i)] : std::string();
}

void TabStripControl::SetSelected(int32_t i) {
  if (i < -1 || i >= count()) return;
  sel_ = i;
  Invalidate();
}

int32_t TabStripControl::TabHeight() const {
  int32_t h = (font() ? font()->Metrics().height : 12) + 6;
  return h < 14 ? 14 : h;
}

Rect TabStripControl::TabRect(int32_t i) const {
  int32_t x = rect_.left + 2;
  const int32_t th = TabHeight();
  for (int32_t k = 0; k < count(); ++k) {
    // Measures the text as shown, after ParseMnemonic, plus 12 pixels of padding; without a font a
    // fixed 24 stands in.
    int32_t w = (font() ? TextWidth(*font(), ParseMnemonic(tabs_[static_cast<size_t>(k)]).shown) : 24) + 12;
    if (k == i) {
      Rect r{x, rect_.top + 2, x + w, rect_.top + th};
      // The selected tab grows two pixels to the left, right and top and one downwards, so it
      // overlaps its neighbours and the top edge of the page.
      if (k == sel_) r = Rect{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
      return r;
    }
    x += w;
  }
  return Rect{};
}

Rect TabStripControl::PageArea() const {
  const int32_t th = TabHeight();
  return Rect{rect_.left + 4, rect_.top + th + 4, rect_.right - 4, rect_.bottom - 4};
}

bool TabStripControl::HitTest(Point p) const {
  // Only the strip takes the mouse; the page area below is left to whatever lies there.
  return IsVisible() && Rect{rect_.left, rect_.top, rect_.right, rect_.top + TabHeight()}.Contains(p);
}

void TabStripControl::OnMouseDown(Point p, bool twice, Mods m) {
  for (int32_t i = 0; i < count(); ++i) {
    if (!TabRect(i).Contains(p)) continue;
    if (i != sel_) {
      // With on_select set, sel_ does not change here: the callback has to call SetSelected for
      // the switch to show.
      if (on_select) on_select(i);
      else SetSelected(i);
    }
    return;
  }
}

bool TabStripControl::OnKeyDown(uint8_t vk, Mods m) {
  // -2 marks a key that is not an arrow, since -1 is what stepping left from the first tab gives.
  int32_t t = vk == kVkLeft || vk == kVkUp ? sel_ - 1 : vk == kVkRight || vk == kVkDown ? sel_ + 1 : -2;
  if (t == -2) return false;
  // At either end the key is consumed without effect; the selection does not wrap.
  if (t >= 0 && t < count()) {
    if (on_select) on_select(t);
    else SetSelected(t);
  }
  return true;
}

void TabStripControl::Paint(Canvas& c) {
  const int32_t th = TabHeight();
  Rect body{rect_.left, rect_.top + th, rect_.right, rect_.bottom};
  c.DrawEdge(body, Edge::kRaised);
  Font* f = font();
  auto draw_tab = [&](int32_t i) {
    Rect r = TabRect(i);
    bool sel = i == sel_;
    // Under the selected tab the fill goes one row further, wiping out the page's edge so that tab
    // and page join.
    c.Fill(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom + (sel ? 1 : 0)}, colour::kFace);
    c.VLine(r.left, r.top + 2, r.bottom, colour::kHighlight);
    c.Pixel(r.left + 1, r.top + 1, colour::kHighlight);
    c.HLine(r.left + 2, r.right - 2, r.top, colour::kHighlight);
    c.VLine(r.right - 2, r.top + 1, r.bottom, colour::kShadow);
    c.VLine(r.right - 1, r.top + 2, r.bottom, colour::kDarkShadow);
    c.Pixel(r.right - 2, r.top + 1, colour::kDarkShadow);
    if (f) {
      Mnemonic mn = ParseMnemonic(tabs_[static_cast<size_t>(i)]);
      int32_t w = TextWidth(*f, mn.shown);
      int32_t h = f->Metrics().height;
      int32_t x = r.left + (r.Width() - w) / 2, y = r.top + (r.Height() - h) / 2 + (sel ? 0 : 1);
      c.DrawString(*f, x, y, mn.shown, colour::kText, mn.underline);
      if (sel && HasFocus()) c.DottedFrame(Rect{x - 2, y - 1, x + w + 2, y + h + 1}, colour::kText);
    }
  };
  for (int32_t i = 0; i < count(); ++i)
    if (i != sel_) draw_tab(i);
  // Drawn last, so that it covers the edges of the tabs beside it.
  if (sel_ >= 0) draw_tab(sel_);
}

}  // namespace plat::ui
