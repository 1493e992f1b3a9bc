/*
 * Runs a modal dialog from creation to teardown: it builds controls, routes input, moves the focus
 * and paints the frame and its contents. Create has to come first, since it sets the host, font
 * and base units that later steps use. InputModal sends messages to the caption logic, to the
 * focused or captured control, or to HandleKeyDown; notifications come back through the Dispatch
 * methods to the virtual handlers. Focus, capture and the dropped list are shared state kept on
 * the dialog that Top finds, so embedded pages and their parent act as one.
 */
#include "platform/ui/dialog.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/ui_host.h"

namespace plat::ui {

namespace {

// Letter and digit key codes equal their upper-case ASCII characters, which is why HandleKeyDown
// can cast such a code straight to the char that Mnemonic compares.
bool IsLetterOrDigit(uint8_t vk) { return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'); }

// Labels and group boxes are left out by kind, whatever CanFocus says, so Tab and the arrows pass
// over them.
bool Navigable(const Control* c) {
  return c->CanFocus() && c->kind() != ControlKind::kStatic && c->kind() != ControlKind::kGroupBox;
}

}  // namespace

// caption_ copies from template_ and not from t, which has been moved from by then; this depends
// on template_ being declared before caption_.
Dialog::Dialog(DialogTemplate t) : template_(std::move(t)), caption_(template_.caption) {}
Dialog::Dialog() = default;
Dialog::~Dialog() = default;

// A dialog without a parent is its own top. Methods that may be called on a page reach focus_,
// capture_ and dropped_ through here, because the page's own copies are not the ones in use.
Dialog& Dialog::Top() {
  Dialog* d = this;
  while (d->parent_) d = d->parent_;
  return *d;
}

const Dialog& Dialog::Top() const {
  const Dialog* d = this;
  while (d->parent_) d = d->parent_;
  return *d;
}

// A page adds its place to its parent's origin, recursively: a parent client at (100, 80) and
// placed_ at (10, 30) give (110, 110). client_origin_ counts for a top-level dialog only.
Point Dialog::client_origin() const {
  if (!parent_) return client_origin_;
  Point o = parent_->client_origin();
  return Point{o.x + placed_.left, o.y + placed_.top};
}

bool Dialog::OnCommand(int32_t id, uint32_t code) {
  // The code is tested before the id, so a notification other than a click from a control that
  // carries kIdOk cannot run OnOK.
  if (code != kBnClicked) return false;
  if (id == kIdOk) {
    OnOK();
    return true;
  }
  if (id == kIdCancel) {
    OnCancel();
    return true;
  }
  return false;
}

void Dialog::EndDialog(int32_t result) {
  Dialog& t = Top();
  if (&t != this) {
    // A virtual call, so an override in the top dialog also runs when a page ends it. Nothing is
    // taken down here: ending sets ended_ and result_, and ModalEnded reports it.
    t.EndDialog(result);
    return;
  }
  // The first end decides: a page that ends its sheet with its own result
  // keeps it through the sheet's closing.
  if (ended_) return;
  ended_ = true;
  result_ = result;
  Invalidate();
}

void Dialog::SetCaption(std::string_view cp932) {
  caption_ = std::string(cp932);
  Invalidate();
}

void Dialog::SetClientSize(int32_t w, int32_t h) {
  client_w_ = w;
  client_h_ = h;
  Invalidate();
}

Rect Dialog::frame_rect() const {
  Point o = client_origin();
  return Rect{o.x - kFrameBorder, o.y - kFrameBorder - kCaptionHeight, o.x + client_w_ + kFrameBorder,
              o.y + client_h_ + kFrameBorder};
}

void Dialog::SetFramePosition(Point p) {
  int32_t w = client_w_ + 2 * kFrameBorder, h = client_h_ + 2 * kFrameBorder + kCaptionHeight;
  // The upper limit is applied before the zero limit, so a frame larger than the screen lands at 0
  // with its top left corner in view.
  p.x = std::min(p.x, kScreenWidth - w);
  p.y = std::min(p.y, kScreenHeight - h);
  p.x = std::max(p.x, 0);
  p.y = std::max(p.y, 0);
  // The inverse of frame_rect: a frame at (0, 0) puts the client origin at (3, 21), the border of
  // 3 plus, downwards, the caption of 18.
  client_origin_ = Point{p.x + kFrameBorder, p.y + kFrameBorder + kCaptionHeight};
  // Keeps Create from centring the dialog over a position that was already chosen.
  positioned_ = true;
  Invalidate();
}

void Dialog::PlaceInParent(const Rect& r) {
  placed_ = r;
  client_w_ = r.Width();
  client_h_ = r.Height();
  Invalidate();
}

void Dialog::SetCloseBox(bool shown, bool enabled) {
  close_shown_ = shown;
  close_enabled_ = enabled;
  Invalidate();
}

void Dialog::Invalidate() {
  if (host_) host_->Invalidate();
}

// ---------------------------------------------------------------------------
// Making and taking down.

std::unique_ptr<Control> Dialog::MakeControl(const ControlTemplate& t, const Rect& px) {
  // The typed getters cast by kind, so a kind that moves to another class here must move in their
  // AsKind lists too. A kind without a case gives null, and CreateControl then adds nothing.
  switch (t.kind) {
    case ControlKind::kStatic:
    case ControlKind::kGroupBox: return std::make_unique<StaticControl>(*this, t, px);
    case ControlKind::kPushButton:
    case ControlKind::kOwnerDrawButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton: return std::make_unique<ButtonControl>(*this, t, px);
    case ControlKind::kTrackBar: return std::make_unique<TrackBarControl>(*this, t, px);
    case ControlKind::kEdit: return std::make_unique<EditControl>(*this, t, px);
    case ControlKind::kListBox: return std::make_unique<ListBoxControl>(*this, t, px);
    case ControlKind::kComboBox: return std::make_unique<ComboBoxControl>(*this, t, px);
    case ControlKind::kTabStrip: return std::make_unique<TabStripControl>(*this, t, px);
  }
  return nullptr;
}

Control* Dialog::CreateControl(const ControlTemplate& t, bool pixels) {
  Rect r{t.x, t.y, t.x + t.cx, t.y + t.cy};
  // Maps corners, not sizes: with a base width of 6, x 7 and cx 50 give 11 and 86, from 10.5 and
  // 85.5 rounded away from zero.
  if (!pixels) r = MapDialogRect(r);
  std::unique_ptr<Control> c = MakeControl(t, r);
  if (!c) return nullptr;
  c->SetFont(font_);
  controls_.push_back(std::move(c));
  Invalidate();
  // The pointer stays good while controls_ grows, since the vector holds unique_ptrs; it ends when
  // Create clears the list or the dialog is destroyed.
  return controls_.back().get();
}

void Dialog::BuildControls() {
  for (const ControlTemplate& t : template_.controls) CreateControl(t);
}

// Resets the state of an earlier run, so one object can be created again; font_ and positioned_
// survive. The order matters: the font gives the base units, the units give the client size and
// control rectangles, and OnInitDialog needs the controls in place.
bool Dialog::Create(UiHost& host, Dialog* parent) {
  host_ = &host;
  parent_ = parent;
  ended_ = false;
  result_ = 0;
  focus_ = capture_ = dropped_ = nullptr;
  dragging_ = close_pressed_ = close_down_ = false;
  controls_.clear();
  children_.clear();
  if (!font_) {
    std::string face = template_.font_face.empty() ? host.labels().message_font_face : template_.font_face;
    font_ = host.fonts().Get(DialogFontRequest(face, template_.font_points));
  }
  if (font_) units_ = MeasureBaseUnits(*font_);
  // With both template sizes zero, the size set before by SetClientSize or PlaceInParent stays.
  if (template_.cx > 0 || template_.cy > 0) {
    Rect size = MapDialogRect(Rect{0, 0, template_.cx, template_.cy});
    client_w_ = size.right;
    client_h_ = size.bottom;
  }
  BuildControls();
  created_ = true;
  if (!parent_ && !positioned_) {
    // The whole frame is centred, not the client area: a 300 by 200 client makes a frame of 306 by
    // 224.
    int32_t w = client_w_ + 2 * kFrameBorder, h = client_h_ + 2 * kFrameBorder + kCaptionHeight;
    SetFramePosition(Point{(kScreenWidth - w) / 2, (kScreenHeight - h) / 2});
  }
  bool default_focus = OnInitDialog();
  // A page leaves the first focus to its top dialog, and a handler that has set a focus or ended
  // the dialog is not overruled.
  if (default_focus && !parent_ && !focus_ && !ended_) NextControl();
  Invalidate();
  return true;
}

void Dialog::Destroy() {
  // Makes a second call do nothing, so OnDestroy runs once for a Create. controls_ is left filled
  // afterwards and is cleared by the next Create.
  if (!created_) return;
  OnDestroy();
  if (host_ && !parent_) host_->EndTextInput(nullptr);
  if (!parent_) focus_ = capture_ = dropped_ = nullptr;
  created_ = false;
}

// ---------------------------------------------------------------------------
// Controls.

Control* Dialog::GetControl(int32_t id) {
  // When an id occurs more than once the first match wins: an own control hides a page's, and a
  // page embedded earlier hides a later one.
  for (auto& c : controls_)
    if (c->id() == id) return c.get();
  for (const Child& ch : children_)
    if (Control* c = ch.dialog->GetControl(id)) return c;
  return nullptr;
}

// Gives null for a missing control and for one of another kind alike, so callers need a single
// test before using the result.
template <class T>
static T* AsKind(Control* c, std::initializer_list<ControlKind> kinds) {
  if (!c) return nullptr;
  for (ControlKind k : kinds)
    if (c->kind() == k) return static_cast<T*>(c);
  return nullptr;
}

ButtonControl* Dialog::Button(int32_t id) {
  return AsKind<ButtonControl>(GetControl(id), {ControlKind::kPushButton, ControlKind::kOwnerDrawButton,
                                                ControlKind::kCheckBox, ControlKind::kRadioButton});
}
TrackBarControl* Dialog::TrackBar(int32_t id) { return AsKind<TrackBarControl>(GetControl(id), {ControlKind::kTrackBar}); }
EditControl* Dialog::Edit(int32_t id) { return AsKind<EditControl>(GetControl(id), {ControlKind::kEdit}); }
ListBoxControl* Dialog::List(int32_t id) { return AsKind<ListBoxControl>(GetControl(id), {ControlKind::kListBox}); }
ComboBoxControl* Dialog::Combo(int32_t id) { return AsKind<ComboBoxControl>(GetControl(id), {ControlKind::kComboBox}); }

// An unknown id reads as empty text, which a caller cannot tell from an empty control. The setters
// below ignore unknown ids.
std::string Dialog::GetItemText(int32_t id) {
  Control* c = GetControl(id);
  return c ? c->text() : std::string();
}

void Dialog::SetItemText(int32_t id, std::string_view cp932) {
  if (Control* c = GetControl(id)) c->SetText(cp932);
}

void Dialog::CheckButton(int32_t id, bool on) {
  if (ButtonControl* b = Button(id)) b->SetCheck(on);
}

bool Dialog::IsButtonChecked(int32_t id) {
  ButtonControl* b = Button(id);
  return b && b->IsChecked();
}

void Dialog::CheckRadioButton(int32_t first, int32_t last, int32_t id) {
  // Walks the ids, not the group: 10 to 12 with id 11 sets off, on, off. Ids without a button are
  // skipped, and an id outside the range leaves the whole range cleared.
  for (int32_t i = first; i <= last; ++i)
    if (ButtonControl* b = Button(i)) b->SetCheck(i == id);
}

void Dialog::EnableControl(int32_t id, bool enable) {
  if (Control* c = GetControl(id)) c->Enable(enable);
}

void Dialog::ShowControl(int32_t id, bool show) {
  if (Control* c = GetControl(id)) c->Show(show);
}

void Dialog::MoveControl(int32_t id, const Rect& pixels) {
  if (Control* c = GetControl(id)) c->Move(pixels);
}

void Dialog::Embed(Dialog* child, size_t after) {
  // Keeps a child from being listed twice, so embedding it again just changes its place; a focus
  // inside it is dropped on the way.
  Unembed(child);
  children_.push_back(Child{child, after});
  Invalidate();
}

void Dialog::Unembed(Dialog* child) {
  Dialog& t = Top();
  // Focus, capture and dropped list must not stay on a control of the removed child, or input
  // would still go to it. The focused control is told; the other two are cleared silently.
  auto owned = [&](Control* c) { return c && &c->owner() == child; };
  if (owned(t.focus_)) {
    Control* f = t.focus_;
    // Cleared before the notice, so a handler that asks for the focus already finds none.
    t.focus_ = nullptr;
    f->OnFocus(false, true);
  }
  if (owned(t.capture_)) t.capture_ = nullptr;
  if (owned(t.dropped_)) t.dropped_ = nullptr;
  children_.erase(std::remove_if(children_.begin(), children_.end(), [&](const Child& c) { return c.dialog == child; }),
                  children_.end());
  Invalidate();
}

void Dialog::CollectControls(std::vector<Control*>& out) const {
  // Runs one step past the last own control, so a child whose after equals their count comes last.
  // With three own controls and after 2 the order is 0, 1, child, 2. An after above the count is
  // not visited.
  for (size_t i = 0; i <= controls_.size(); ++i) {
    for (const Child& ch : children_)
      if (ch.after == i) ch.dialog->CollectControls(out);
    if (i < controls_.size()) out.push_back(controls_[i].get());
  }
}

// Takes the run from the nearest group start at or before the control up to the next start: with
// starts at 1 and 4, control 2 gives 1, 2 and 3. Nothing is filtered, so callers test for
// focusable controls themselves.
std::vector<Control*> Dialog::GroupOf(Control* c) const {
  const Dialog& d = c->owner();
  const auto& list = d.controls_;
  size_t at = 0;
  while (at < list.size() && list[at].get() != c) ++at;
  // A control missing from its owner's list counts as a group of its own.
  if (at == list.size()) return {c};
  size_t start = at;
  while (start > 0 && !list[start]->StartsGroup()) --start;
  size_t end = at + 1;
  while (end < list.size() && !list[end]->StartsGroup()) ++end;
  std::vector<Control*> out;
  for (size_t i = start; i < end; ++i) out.push_back(list[i].get());
  return out;
}

// Searches the top dialog and its pages in navigation order. A disabled button is returned too;
// PressDefault relies on that to swallow Enter.
ButtonControl* Dialog::DefaultButton() {
  std::vector<Control*> all;
  Top().CollectControls(all);
  for (Control* c : all)
    if (c->kind() == ControlKind::kPushButton && (c->style() & kDefault) && c->IsVisible())
      return static_cast<ButtonControl*>(c);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Focus.

Control* Dialog::Focus() const { return Top().focus_; }

void Dialog::SetFocusTo(Control* c, bool by_key) {
  Dialog& t = Top();
  if (t.focus_ == c) return;
  Control* old = t.focus_;
  // Switched before either handler runs, so the old control's handler already sees the new focus
  // and may redirect it.
  t.focus_ = c;
  if (old) old->OnFocus(false, by_key);
  // A handler of the old control may have moved the focus on.
  if (c && t.focus_ == c) c->OnFocus(true, by_key);
  Invalidate();
}

// A null or unfocusable control leaves the focus where it is.
void Dialog::GotoControl(Control* c) {
  if (c && c->CanFocus()) SetFocusTo(c, true);
}

void Dialog::GotoControl(int32_t id) { GotoControl(GetControl(id)); }

void Dialog::NextControl(bool previous) {
  Dialog& t = Top();
  std::vector<Control*> all;
  t.CollectControls(all);
  std::vector<Control*> stops;
  for (Control* c : all)
    if (c->HasTabStop() && Navigable(c)) stops.push_back(c);
  if (stops.empty()) {
    // Nothing to move to: a focus that can no longer be held is dropped.
    if (t.focus_ && !t.focus_->CanFocus()) SetFocusTo(nullptr, true);
    return;
  }
  // From the focus's place in the whole order, so a focus on a control
  // without a tab stop still moves to its neighbour.
  size_t n = all.size();
  size_t from = n;
  for (size_t i = 0; i < n; ++i)
    if (all[i] == t.focus_) from = i;
  Control* target = nullptr;
  for (size_t k = 1; k <= n && !target; ++k) {
    // k counts steps away from the focus, wrapping round: with n 5 and the focus at 4, the first
    // step forward is index 0 and the first step back is 3. Without a focus, from equals n and the
    // scan starts at the first or last control.
    size_t i = from == n ? (previous ? n - k : k - 1) : (previous ? (from + n - k) % n : (from + k) % n);
    Control* c = all[i];
    // At k equal to n the scan is back at the focus itself, which must not count as a target.
    if (c->HasTabStop() && Navigable(c) && c != t.focus_) target = c;
  }
  if (!target) {
    if (t.focus_ && !t.focus_->CanFocus()) SetFocusTo(nullptr, true);
    return;
  }
  // Into a group of radio buttons: its checked one.
  if (target->kind() == ControlKind::kRadioButton) {
    // When no button of the group is checked, the radio button found by the scan keeps the role of
    // target.
    for (Control* g : GroupOf(target)) {
      if (g->kind() == ControlKind::kRadioButton && Navigable(g) && static_cast<ButtonControl*>(g)->IsChecked()) {
        target = g;
        break;
      }
    }
  }
  SetFocusTo(target, true);
}

void Dialog::SetCapture(Control* c) {
  Dialog& t = Top();
  // The old holder is told only when another control takes over; a release with null sends no
  // notice.
  if (t.capture_ && t.capture_ != c && c) t.capture_->OnCaptureLost();
  t.capture_ = c;
}

void Dialog::SetDropped(Control* c) { Top().dropped_ = c; }

// ---------------------------------------------------------------------------
// Notifications.

void Dialog::DispatchCommand(int32_t id, uint32_t code) { OnCommand(id, code); }
void Dialog::DispatchScroll(int32_t id, int32_t code, int32_t pos) { OnHScroll(id, code, pos); }

// The canvas must arrive with its origin at the owner's client area, because button.rect() is in
// those pixels. The restore at the end keeps this clip from affecting controls painted later.
void Dialog::DispatchDrawItem(Canvas& c, Control& button, uint32_t state) {
  Canvas::State s = c.Save();
  c.ClipTo(button.rect());
  DrawItem item;
  item.id = button.id();
  item.canvas = &c;
  item.rect = button.rect();
  item.state = state;
  OnDrawItem(item);
  c.Restore(s);
}

// ---------------------------------------------------------------------------
// Input.

Control* Dialog::ControlAt(Point screen, Point& local) const {
  const Dialog& t = Top();
  // Hit tests run in the client pixels of the control's owner, so a page's controls need that
  // page's origin. local is written only on a hit.
  auto try_control = [&](Control* c) {
    Point o = c->owner().client_origin();
    Point p{screen.x - o.x, screen.y - o.y};
    if (!c->HitTest(p)) return false;
    local = p;
    return true;
  };
  // The open list is painted over the other controls, so it is asked first. Among the rest, the
  // first hit in navigation order wins.
  if (t.dropped_ && try_control(t.dropped_)) return t.dropped_;
  std::vector<Control*> all;
  t.CollectControls(all);
  for (Control* c : all)
    if (try_control(c)) return c;
  return nullptr;
}

void Dialog::PressDefault() {
  Dialog& t = Top();
  Control* f = t.focus_;
  // A focused push button takes Enter ahead of the default button.
  if (f && f->kind() == ControlKind::kPushButton && f->IsEnabled() && f->IsVisible()) {
    f->owner().DispatchCommand(f->id(), kBnClicked);
    return;
  }
  if (ButtonControl* d = DefaultButton()) {
    // A disabled default button uses up Enter; kIdOk is sent only when no visible default button
    // exists.
    if (d->IsEnabled()) d->owner().DispatchCommand(d->id(), kBnClicked);
    return;
  }
  t.DispatchCommand(kIdOk, kBnClicked);
}

bool Dialog::Mnemonic(char key) {
  Dialog& t = Top();
  std::vector<Control*> all;
  t.CollectControls(all);
  size_t n = all.size(), from = n;
  for (size_t i = 0; i < n; ++i)
    if (all[i] == t.focus_) from = i;
  for (size_t k = 1; k <= n; ++k) {
    // Starts behind the focus and reaches the focus last: of four controls with the focus at 1 the
    // order is 2, 3, 0, 1. A letter shared by two controls thus finds the other one first.
    Control* c = all[(from == n ? k - 1 : from + k) % n];
    if (!c->IsVisible() || !c->IsEnabled() || c->MnemonicKey() != key) continue;
    c->OnMnemonic();
    return true;
  }
  return false;
}

void Dialog::HandleKeyDown(uint8_t vk, const InputInfo& info, bool sys) {
  Dialog& t = Top();
  // InputModal has already moved to the top dialog, so this asks the sheet, not the page, and does
  // so before the focused control sees the key.
  if (PreviewKey(vk, info.mods)) return;
  Control* f = t.focus_;
  uint32_t wants = f ? f->Wants() : 0;
  switch (vk) {
    case kVkTab:
      if (f && (wants & kWantTab)) f->OnKeyDown(vk, info.mods);
      else NextControl(info.mods.shift);
      return;
    case kVkLeft:
    case kVkRight:
    case kVkUp:
    case kVkDown: {
      if (f && (wants & kWantArrows)) {
        f->OnKeyDown(vk, info.mods);
        return;
      }
      if (!f) return;
      std::vector<Control*> group;
      // The focused control stays in even when it is not navigable; the search for its place below
      // depends on finding it.
      for (Control* g : GroupOf(f))
        if (Navigable(g) || g == f) group.push_back(g);
      if (group.size() < 2) return;
      size_t at = 0;
      while (group[at] != f) ++at;
      bool back = vk == kVkLeft || vk == kVkUp;
      // Adding size minus one steps back without going negative: in a group of three, back from 0
      // gives 2 and forward from 2 gives 0.
      Control* target = group[(at + (back ? group.size() - 1 : 1)) % group.size()];
      // The click below needs the focus to have stayed on the target, since a focus handler may
      // have sent it elsewhere.
      SetFocusTo(target, true);
      // A radio button reached by the arrows is checked, as a click would.
      if (target->kind() == ControlKind::kRadioButton && t.focus_ == target)
        static_cast<ButtonControl*>(target)->Click();
      return;
    }
    case kVkReturn:
      if (f && (wants & kWantEnter)) f->OnKeyDown(vk, info.mods);
      else PressDefault();
      return;
    case kVkEscape: {
      if (f && (wants & kWantEscape)) {
        f->OnKeyDown(vk, info.mods);
        return;
      }
      Control* cancel = t.GetControl(kIdCancel);
      // A disabled Cancel button blocks Escape as well. With no such control, the top dialog gets
      // the command itself.
      if (cancel && !cancel->IsEnabled()) return;
      (cancel ? cancel->owner() : t).DispatchCommand(kIdCancel, kBnClicked);
      return;
    }
    default:
      break;
  }
  if (IsLetterOrDigit(vk)) {
    // With Alt the key is used up even if no mnemonic matches, so it does not reach the focused
    // control.
    if (sys || info.mods.alt) {
      Mnemonic(static_cast<char>(vk));
      return;
    }
    // A bare letter works as a mnemonic when the focused control takes no characters; without a
    // match it goes on to that control.
    if (!(wants & kWantChars) && !info.mods.ctrl && Mnemonic(static_cast<char>(vk))) return;
  }
  if (f) f->OnKeyDown(vk, info.mods);
}

void Dialog::InputModal(const Message& m, const InputInfo& info) {
  Dialog& t = Top();
  if (&t != this) {
    t.InputModal(m, info);
    return;
  }
  const Point p{m.x, m.y};
  auto local_of = [&](Control* c) {
    Point o = c->owner().client_origin();
    return Point{p.x - o.x, p.y - o.y};
  };
  const Rect frame = frame_rect();
  // PaintModal computes the same caption and close box, and both must change together. For a frame
  // 306 wide at (0, 0) the caption spans 3 to 303 and the box 285 to 301, with its top at 5 and
  // bottom at 19.
  const Rect caption{frame.left + kFrameBorder, frame.top + kFrameBorder, frame.right - kFrameBorder,
                     frame.top + kFrameBorder + kCaptionHeight - 1};
  const Rect close_box{caption.right - 2 - 16, caption.top + 2, caption.right - 2, caption.top + 2 + 14};
  switch (m.kind) {
    case MsgKind::kButtonDown: {
      if (m.code != kVkLButton) return;
      if (dropped_) {
        Point local;
        // A press outside the open list closes it and goes no further, so it does not also work
        // the control below. The cast needs dropped_ to be a combo box.
        if (ControlAt(p, local) != dropped_) {
          static_cast<ComboBoxControl*>(dropped_)->ShowDropDown(false);
          return;
        }
      }
      if (caption.Contains(p)) {
        if (close_shown_ && close_box.Contains(p)) {
          // With the box disabled both flags stay false: the press is used up and starts no drag.
          close_pressed_ = close_down_ = close_enabled_;
        } else {
          dragging_ = true;
          // Keeps the grabbed spot under the pointer: a press at x 130 on a frame at 100 stores
          // 30, and a move to 150 puts the frame at 120.
          drag_grab_ = Point{p.x - frame.left, p.y - frame.top};
        }
        Invalidate();
        return;
      }
      Point local;
      Control* c = ControlAt(p, local);
      if (!c || !c->IsEnabled()) return;
      if (c->CanFocus()) SetFocusTo(c, false);
      c->OnMouseDown(local, info.twice, info.mods);
      return;
    }
    case MsgKind::kMouseMove: {
      if (dragging_) {
        SetFramePosition(Point{p.x - drag_grab_.x, p.y - drag_grab_.y});
        return;
      }
      if (close_pressed_) {
        bool in = close_box.Contains(p);
        if (in != close_down_) {
          // The press goes on while the pointer is off the box; the button just looks raised until
          // the pointer returns.
          close_down_ = in;
          Invalidate();
        }
        return;
      }
      // Controls get moves only while one holds the capture or a list is open, with the capture
      // going first.
      Control* target = capture_ ? capture_ : dropped_;
      if (target) target->OnMouseMove(local_of(target), host_ && host_->LeftHeld());
      return;
    }
    case MsgKind::kButtonUp: {
      if (m.code != kVkLButton) return;
      if (dragging_) {
        dragging_ = false;
        return;
      }
      if (close_pressed_) {
        close_pressed_ = false;
        // The press state is cleared before OnFrameClose runs, so the handler finds it finished. A
        // release off the box cancels the close.
        bool in = close_down_;
        close_down_ = false;
        Invalidate();
        if (in) OnFrameClose();
        return;
      }
      // Goes to the capture holder wherever the pointer is, so a control can finish a press that
      // was dragged off it.
      if (capture_) capture_->OnMouseUp(local_of(capture_));
      return;
    }
    case MsgKind::kWheel:
      if (focus_) focus_->OnWheel(m.param);
      return;
    case MsgKind::kKeyDown:
    case MsgKind::kSysKeyDown:
      HandleKeyDown(static_cast<uint8_t>(m.code), info, m.kind == MsgKind::kSysKeyDown);
      return;
    case MsgKind::kKeyUp:
    case MsgKind::kSysKeyUp:
      if (focus_) focus_->OnKeyUp(static_cast<uint8_t>(m.code), info.mods);
      return;
    case MsgKind::kTextInput:
      if (focus_) focus_->OnText(m.text);
      return;
    case MsgKind::kTextEditing:
      if (focus_) focus_->OnComposition(m.text, m.param);
      return;
    case MsgKind::kClose:
      OnFrameClose();
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------------------
// Painting.

void Dialog::PaintClient(Canvas& c) {
  c.Fill(Rect{0, 0, client_w_, client_h_}, colour::kFace);
  // Frames under everything else, then the controls in their order.
  auto is_frame = [](const Control& k) {
    return k.kind() == ControlKind::kGroupBox || (k.kind() == ControlKind::kStatic && (k.style() & kEtchedFrame));
  };
  // Pass 0 takes the frames and pass 1 the rest, so a group box listed after its contents does not
  // cover them. Child dialogs follow on top of both.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto& k : controls_) {
      if (!k->IsVisible() || is_frame(*k) != (pass == 0)) continue;
      k->Paint(c);
    }
  }
  for (const Child& ch : children_) {
    Canvas::State s = c.Save();
    // Moves the origin to the child's corner and clips to its size, so its PaintClient can draw
    // from (0, 0) without spilling into the parent.
    c.Translate(ch.dialog->placed_.left, ch.dialog->placed_.top);
    c.ClipTo(Rect{0, 0, ch.dialog->client_w_, ch.dialog->client_h_});
    ch.dialog->PaintClient(c);
    c.Restore(s);
  }
}

Rect Dialog::ModalBounds() const {
  Rect b = frame_rect();
  if (dropped_) {
    // The open list may reach beyond the frame, so its rectangle is moved from its owner's client
    // pixels to the screen and joined in.
    Rect l = static_cast<ComboBoxControl*>(dropped_)->ListRect();
    Point o = dropped_->owner().client_origin();
    b = b.Union(Rect{l.left + o.x, l.top + o.y, l.right + o.x, l.bottom + o.y});
  }
  return b;
}

void Dialog::PaintModal(Canvas& screen) {
  const Rect frame = frame_rect();
  Canvas::State s = screen.Save();
  screen.Fill(frame, colour::kFace);
  screen.DrawEdge(frame, Edge::kWindowFrame);
  const Rect caption{frame.left + kFrameBorder, frame.top + kFrameBorder, frame.right - kFrameBorder,
                     frame.top + kFrameBorder + kCaptionHeight - 1};
  screen.Fill(caption, colour::kCaption);
  Rect close_box{caption.right - 2 - 16, caption.top + 2, caption.right - 2, caption.top + 2 + 14};
  if (host_) {
    if (Font* cf = host_->CaptionFont()) {
      Rect text{caption.left + 3, caption.top, close_shown_ ? close_box.left - 2 : caption.right - 2, caption.bottom};
      screen.DrawTextBox(*cf, caption_, text, kAlignLeft | kVCentre | kSingleLine, colour::kCaptionText);
    }
  }
  if (close_shown_) {
    screen.Fill(close_box, colour::kFace);
    screen.DrawEdge(close_box, close_down_ ? Edge::kPressed : Edge::kRaised);
    uint32_t ink = close_enabled_ ? colour::kText : colour::kGrayText;
    // The cross is two strokes, 8 wide and 7 high, meeting in the middle row: at i 0 they start at
    // cx and cx + 6, at i 3 both start at cx + 3. The pressed look shifts it by one pixel.
    int32_t cx = close_box.left + 4 + (close_down_ ? 1 : 0), cy = close_box.top + 3 + (close_down_ ? 1 : 0);
    for (int32_t i = 0; i < 7; ++i) {
      screen.HLine(cx + i, cx + i + 2, cy + i, ink);
      screen.HLine(cx + 6 - i, cx + 8 - i, cy + i, ink);
    }
  }
  Point o = client_origin();
  screen.Translate(o.x, o.y);
  screen.ClipTo(Rect{0, 0, client_w_, client_h_});
  PaintClient(screen);
  screen.Restore(s);
  // Painted after the restore, because the client clip would cut off a list that hangs over the
  // dialog's edge.
  if (dropped_) {
    Canvas::State d = screen.Save();
    Point po = dropped_->owner().client_origin();
    screen.Translate(po.x, po.y);
    static_cast<ComboBoxControl*>(dropped_)->PaintDropped(screen);
    screen.Restore(d);
  }
}

}  // namespace plat::ui
