/*
 * Holds a popup menu as a list of items and runs it on screen as a modal view. Edits go mostly by
 * command id through Find, and each successful one raises a revision number. MenuView compares
 * that number with the one it last laid out by before it handles input or paints, so its row
 * rectangles keep matching the items while the program edits an open menu. Rows are stored
 * relative to the menu and shifted by bounds_ for hit tests and drawing. Mouse and keys move
 * highlight_ and finish in Close, which Take calls when an item is chosen.
 */
#include "platform/ui/menu.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/ui/ui_host.h"

namespace plat::ui {

namespace {

constexpr int32_t kBorder = 3;
// Kept free on the left of the labels for the check mark, and again on the right, where the
// submenu arrow is drawn.
constexpr int32_t kCheckColumn = 18;
constexpr int32_t kSeparatorHeight = 8;

// Splits at the first tab: "Open\tCtrl+O" gives "Open" here and "Ctrl+O" in AccelPart. A plain
// byte search works on CP932 because the second byte of a double-byte character is never 0x09. The
// result points into `text` and must not outlive it.
std::string_view LabelPart(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string_view(text) : std::string_view(text).substr(0, tab);
}

std::string_view AccelPart(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string_view() : std::string_view(text).substr(tab + 1);
}

constexpr const char* kCheckMark[7] = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};

}  // namespace

void Menu::Append(int32_t id, std::string_view text, uint32_t flags) {
  MenuItem it;
  it.id = id;
  it.text = std::string(text);
  it.grayed = (flags & kMenuGrayed) != 0;
  it.checked = (flags & kMenuChecked) != 0;
  items_.push_back(std::move(it));
  ++revision_;
}

void Menu::AppendSeparator() {
  MenuItem it;
  it.separator = true;
  items_.push_back(std::move(it));
  ++revision_;
}

// The item owns the submenu; the returned pointer stays good while the vector grows, since only
// the unique_ptr moves, and dies with the item.
Menu* Menu::AppendSubmenu(std::string_view text, std::unique_ptr<Menu> sub) {
  MenuItem it;
  it.text = std::string(text);
  it.submenu = std::move(sub);
  items_.push_back(std::move(it));
  ++revision_;
  return items_.back().submenu.get();
}

// Separators and submenu entries keep the default id 0, so they are passed over; otherwise a
// search for command 0 could hit them. With duplicate ids the first item wins, and so do all the
// calls that go through here.
int32_t Menu::Find(int32_t id) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (!items_[i].separator && !items_[i].submenu && items_[i].id == id) return static_cast<int32_t>(i);
  return -1;
}

bool Menu::InsertBefore(int32_t before, int32_t id, std::string_view text, uint32_t flags) {
  int32_t at = Find(before);
  if (at < 0) return false;
  MenuItem it;
  it.id = id;
  it.text = std::string(text);
  it.grayed = (flags & kMenuGrayed) != 0;
  it.checked = (flags & kMenuChecked) != 0;
  items_.insert(items_.begin() + at, std::move(it));
  ++revision_;
  return true;
}

bool Menu::InsertSeparatorBefore(int32_t before) {
  int32_t at = Find(before);
  if (at < 0) return false;
  MenuItem it;
  it.separator = true;
  items_.insert(items_.begin() + at, std::move(it));
  ++revision_;
  return true;
}

bool Menu::Remove(int32_t id) {
  int32_t at = Find(id);
  if (at < 0) return false;
  items_.erase(items_.begin() + at);
  ++revision_;
  return true;
}

bool Menu::Enable(int32_t id, bool enabled) {
  int32_t at = Find(id);
  if (at < 0) return false;
  items_[static_cast<size_t>(at)].grayed = !enabled;
  ++revision_;
  return true;
}

bool Menu::Check(int32_t id, bool checked) {
  int32_t at = Find(id);
  if (at < 0) return false;
  items_[static_cast<size_t>(at)].checked = checked;
  ++revision_;
  return true;
}

bool Menu::SetText(int32_t id, std::string_view text) {
  int32_t at = Find(id);
  if (at < 0) return false;
  items_[static_cast<size_t>(at)].text = std::string(text);
  ++revision_;
  return true;
}

// Goes by position, so it can also relabel a submenu entry, which Find never returns.
bool Menu::SetTextAt(size_t pos, std::string_view text) {
  if (pos >= items_.size()) return false;
  items_[pos].text = std::string(text);
  ++revision_;
  return true;
}

// False for an unknown id too, so a missing item looks the same as an enabled one.
bool Menu::IsGrayed(int32_t id) const {
  int32_t at = Find(id);
  return at >= 0 && items_[static_cast<size_t>(at)].grayed;
}

bool Menu::IsChecked(int32_t id) const {
  int32_t at = Find(id);
  return at >= 0 && items_[static_cast<size_t>(at)].checked;
}

std::string Menu::Text(int32_t id) const {
  int32_t at = Find(id);
  return at >= 0 ? items_[static_cast<size_t>(at)].text : std::string();
}

Menu* Menu::SubMenu(size_t pos) const { return pos < items_.size() ? items_[pos].submenu.get() : nullptr; }

// ---------------------------------------------------------------------------

MenuView::MenuView(UiHost& host, Menu& menu, Point at) : host_(host), menu_(menu), at_(at) { Layout(); }

Font* MenuView::font() const { return host_.MessageFont(); }

void MenuView::Layout() {
  laid_out_ = menu_.revision();
  Font* f = font();
  const int32_t lh = f ? f->Metrics().height : 12;
  const int32_t item_h = lh + 6;
  int32_t label_w = 0, accel_w = 0;
  rows_.clear();
  int32_t y = kBorder;
  for (size_t i = 0; i < menu_.count(); ++i) {
    const MenuItem& it = menu_.item(i);
    int32_t h = it.separator ? kSeparatorHeight : item_h;
    // The right edge stays 0 until every label has been measured; the loop after the width is
    // known fills it in.
    rows_.push_back(Rect{kBorder, y, 0, y + h});
    y += h;
    if (it.separator || !f) continue;
    label_w = std::max(label_w, TextWidth(*f, ParseMnemonic(LabelPart(it.text)).shown));
    accel_w = std::max(accel_w, TextWidth(*f, AccelPart(it.text)));
  }
  text_left_ = kBorder + kCheckColumn;
  // With a label 60 wide and an accelerator 30 wide: 21 + 60 + 46 + 18 + 3 = 148. accel_right_ is
  // then 127, so the accelerator starts at 97, 16 pixels after the longest label.
  int32_t w = text_left_ + label_w + (accel_w > 0 ? 16 + accel_w : 0) + kCheckColumn + kBorder;
  accel_right_ = w - kBorder - kCheckColumn;
  int32_t h = y + kBorder;
  for (Rect& r : rows_) r.right = w - kBorder;
  // Placed with its top left at the point, moved back where it would leave the screen.
  int32_t x = at_.x + w > kScreenWidth ? std::max(0, at_.x - w) : at_.x;
  // On overflow the menu flips to the other side of the point: 100 high at y 450 goes to 350. A
  // point too near the top for that gives 0.
  int32_t top = at_.y + h > kScreenHeight ? std::max(0, at_.y - h) : at_.y;
  bounds_ = Rect{x, top, x + w, top + h};
  if (highlight_ >= static_cast<int32_t>(menu_.count())) highlight_ = -1;
}

Rect MenuView::Bounds() const { return bounds_; }

Rect MenuView::ItemRect(int32_t pos) const {
  if (pos < 0 || static_cast<size_t>(pos) >= rows_.size()) return Rect{};
  const Rect& r = rows_[static_cast<size_t>(pos)];
  return Rect{r.left + bounds_.left, r.top + bounds_.top, r.right + bounds_.left, r.bottom + bounds_.top};
}

int32_t MenuView::ItemAt(Point p) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (ItemRect(static_cast<int32_t>(i)).Contains(p)) return menu_.item(i).separator ? -1 : static_cast<int32_t>(i);
  return -1;
}

// The first call wins; later ones cannot change the result. 0 stands for closed without a choice,
// so a command with id 0 cannot be told from a dismissal.
void MenuView::Close(int32_t command) {
  if (ended_) return;
  ended_ = true;
  result_ = command;
  host_.Invalidate();
}

void MenuView::Take(int32_t pos) {
  if (pos < 0 || static_cast<size_t>(pos) >= menu_.count()) return;
  const MenuItem& it = menu_.item(static_cast<size_t>(pos));
  if (it.separator || it.grayed || it.submenu) return;
  Close(it.id);
}

// Steps with wrap-around until it meets an item that is not a separator: among 3 items, -1 from 0
// gives (0 - 1 + 3) % 3 = 2. With no highlight it enters at the first item going down, the last
// going up. At most n tries, so a menu of separators alone ends the loop with the highlight
// unchanged.
void MenuView::MoveHighlight(int32_t step) {
  int32_t n = static_cast<int32_t>(menu_.count());
  if (n == 0) return;
  int32_t at = highlight_;
  for (int32_t k = 0; k < n; ++k) {
    at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
    if (!menu_.item(static_cast<size_t>(at)).separator) {
      highlight_ = at;
      host_.Invalidate();
      return;
    }
  }
}

void MenuView::InputModal(const Message& m, const InputInfo& info) {
  // Items changed while open (by the program's filter) are drawn again.
  if (laid_out_ != menu_.revision()) {
    // Must come before any hit test: ItemAt uses row numbers as item positions, and old rows could
    // point past the end of a shortened menu.
    Layout();
    host_.Invalidate();
  }
  const Point p{m.x, m.y};
  switch (m.kind) {
    case MsgKind::kMouseMove: {
      int32_t i = bounds_.Contains(p) ? ItemAt(p) : -1;
      if (i != highlight_) {
        highlight_ = i;
        host_.Invalidate();
      }
      return;
    }
    case MsgKind::kButtonDown:
      if (!bounds_.Contains(p)) {
        Close(0);
        return;
      }
      highlight_ = ItemAt(p);
      host_.Invalidate();
      return;
    case MsgKind::kButtonUp:
      // Needs no earlier press on the same item, so the button may go down on one item and take
      // another on release. Take ignores the -1 that ItemAt gives for a separator.
      if (m.code == kVkLButton && bounds_.Contains(p)) Take(ItemAt(p));
      return;
    case MsgKind::kKeyDown:
    case MsgKind::kSysKeyDown: {
      uint8_t vk = static_cast<uint8_t>(m.code);
      switch (vk) {
        case kVkUp: MoveHighlight(-1); return;
        case kVkDown: MoveHighlight(1); return;
        case kVkHome:
          // Clearing the highlight makes MoveHighlight enter from the end its step implies,
          // skipping separators there.
          highlight_ = -1;
          MoveHighlight(1);
          return;
        case kVkEnd:
          highlight_ = -1;
          MoveHighlight(-1);
          return;
        case kVkReturn: Take(highlight_); return;
        case kVkEscape:
        case kVkMenu: Close(0); return;
        default: break;
      }
      bool letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
      if (!letter) return;
      std::vector<int32_t> matches;
      for (size_t i = 0; i < menu_.count(); ++i) {
        const MenuItem& it = menu_.item(i);
        if (!it.separator && ParseMnemonic(LabelPart(it.text)).key == static_cast<char>(vk))
          matches.push_back(static_cast<int32_t>(i));
      }
      if (matches.size() == 1) {
        highlight_ = matches[0];
        host_.Invalidate();
        // A greyed item or a submenu entry is highlighted but Take leaves the menu open.
        Take(matches[0]);
      } else if (!matches.empty()) {
        // Picks the next match below the highlight, wrapping: with matches 1, 4, 6, highlight 1
        // goes to 4 and 6 goes back to 1. upper_bound relies on the ascending order in which the
        // loop collected them.
        auto next = std::upper_bound(matches.begin(), matches.end(), highlight_);
        highlight_ = next == matches.end() ? matches[0] : *next;
        host_.Invalidate();
      }
      return;
    }
    case MsgKind::kClose:
      Close(0);
      return;
    default:
      return;
  }
}

void MenuView::PaintModal(Canvas& screen) {
  if (laid_out_ != menu_.revision()) Layout();
  Font* f = font();
  screen.Fill(bounds_, colour::kFace);
  screen.DrawEdge(bounds_, Edge::kRaised);
  for (size_t i = 0; i < menu_.count(); ++i) {
    const MenuItem& it = menu_.item(i);
    Rect r = ItemRect(static_cast<int32_t>(i));
    if (it.separator) {
      int32_t y = r.top + r.Height() / 2 - 1;
      screen.HLine(r.left + 1, r.right - 1, y, colour::kShadow);
      screen.HLine(r.left + 1, r.right - 1, y + 1, colour::kHighlight);
      continue;
    }
    const bool lit = static_cast<int32_t>(i) == highlight_;
    uint32_t ink = colour::kText;
    if (lit) {
      screen.Fill(r, colour::kSelection);
      ink = it.grayed ? colour::kGrayText : colour::kSelectionText;
    }
    if (it.checked) {
      int32_t cx = r.left + (kCheckColumn - 7) / 2, cy = r.top + (r.Height() - 7) / 2;
      for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 7; ++x)
          if (kCheckMark[y][x] == 'X') screen.Pixel(cx + x, cy + y, it.grayed ? colour::kGrayText : ink);
    }
    if (!f) continue;
    uint32_t flags = kVCentre | kSingleLine | kPrefix;
    // On the selection bar a greyed label is drawn in plain grey instead of embossed.
    if (it.grayed && !lit) flags |= kEmboss;
    Rect label{bounds_.left + text_left_, r.top, r.right, r.bottom};
    screen.DrawTextBox(*f, LabelPart(it.text), label, flags, ink);
    std::string_view accel = AccelPart(it.text);
    if (!accel.empty()) {
      Rect ar{label.left, r.top, bounds_.left + accel_right_, r.bottom};
      // Drawn without kPrefix because Layout measured the accelerator as raw text, not through
      // ParseMnemonic.
      screen.DrawTextBox(*f, accel, ar, (flags & ~kPrefix) | kAlignRight, ink);
    }
    if (it.submenu) {
      int32_t ax = r.right - 10, ay = r.top + r.Height() / 2;
      // Each line is one pixel shorter at both ends than the one before, which makes a triangle
      // pointing right.
      for (int32_t k = 0; k < 4; ++k) screen.VLine(ax + k, ay - 3 + k, ay + 4 - k, ink);
    }
  }
}

}  // namespace plat::ui
