/*
 * Plays the user's part in an open modal. Automation looks for the first registered entry that
 * fits the modal and runs its handler with a Driver made for that one call. The Driver finds a
 * control, tab or menu item, works out a screen point on it and sends mouse, key and text messages
 * to the host through a single gate, which drops them once the modal has ended. Setting a text or
 * a track bar also calls the control directly.
 */
#include "platform/ui/automation.h"

#include "platform/keys.h"
#include "platform/text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box_dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/ui_host.h"

namespace plat::ui {

namespace {

Point Centre(const Rect& r) { return Point{r.left + r.Width() / 2, r.top + r.Height() / 2}; }

}  // namespace

// The cast rests on each kind other than a menu being a Dialog; a new kind that is not one must be
// excluded here.
Dialog* Driver::dialog() {
  Modal::Kind k = modal_.ModalKind();
  return k == Modal::Kind::kMenu ? nullptr : static_cast<Dialog*>(&modal_);
}

MessageBoxDialog* Driver::box() {
  return modal_.ModalKind() == Modal::Kind::kMessageBox ? static_cast<MessageBoxDialog*>(&modal_) : nullptr;
}

MenuView* Driver::menu() {
  return modal_.ModalKind() == Modal::Kind::kMenu ? static_cast<MenuView*>(&modal_) : nullptr;
}

// Null for a menu as well, so a caller's one null check covers both a wrong modal and a wrong id.
Control* Driver::control(int32_t id) {
  Dialog* d = dialog();
  return d ? d->GetControl(id) : nullptr;
}

void Driver::Send(const Message& m) {
  // A handler may go on after its action closed the modal: if a button press ends it, the release
  // that follows is dropped.
  if (modal_.ModalEnded()) return;
  host_.HandleMessage(m);
}

static Message MouseMessage(MsgKind kind, Point p) {
  Message m;
  m.kind = kind;
  m.code = kind == MsgKind::kMouseMove ? 0 : kVkLButton;
  m.x = p.x;
  m.y = p.y;
  return m;
}

void Driver::MouseMove(Point p) { Send(MouseMessage(MsgKind::kMouseMove, p)); }
void Driver::MouseDown(Point p) { Send(MouseMessage(MsgKind::kButtonDown, p)); }
void Driver::MouseUp(Point p) { Send(MouseMessage(MsgKind::kButtonUp, p)); }

void Driver::ClickAt(Point p) {
  // Keeps this click from pairing with an earlier one; DoubleClick does this once, before its two
  // clicks.
  host_.ForgetClick();
  MouseMove(p);
  MouseDown(p);
  MouseUp(p);
}

void Driver::KeyMessage(uint8_t vk, bool down) {
  Message m;
  // Alt's own press and release are system keys too, whatever the host's modifier state says.
  bool alt = host_.mods().alt || vk == kVkMenu;
  m.kind = down ? (alt ? MsgKind::kSysKeyDown : MsgKind::kKeyDown) : (alt ? MsgKind::kSysKeyUp : MsgKind::kKeyUp);
  m.code = vk;
  Send(m);
}

void Driver::KeyDown(uint8_t vk) { KeyMessage(vk, true); }
void Driver::KeyUp(uint8_t vk) { KeyMessage(vk, false); }

void Driver::Key(uint8_t vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void Driver::TextMessage(MsgKind kind, std::string_view utf8) {
  Message m;
  m.kind = kind;
  m.text = std::string(utf8);
  Send(m);
}

void Driver::Type(std::string_view utf8) { TextMessage(MsgKind::kTextInput, utf8); }
void Driver::Compose(std::string_view utf8) { TextMessage(MsgKind::kTextEditing, utf8); }

// Where a click on the control lands: its middle, or a drop-down list's box.
static bool ClickPoint(Control* c, Point& out) {
  if (!c || !c->IsVisible()) return false;
  Rect r = c->ScreenRect();
  if (c->kind() == ControlKind::kComboBox) {
    Rect box = static_cast<ComboBoxControl*>(c)->BoxRect();
    Point o = c->owner().client_origin();
    // The box is in client coordinates: {10,20,110,40} with the origin at 100,50 becomes
    // {110,70,210,90}, clicked at 160,80.
    r = Rect{box.left + o.x, box.top + o.y, box.right + o.x, box.bottom + o.y};
  }
  out = Centre(r);
  return true;
}

bool Driver::Click(int32_t id) {
  Point p;
  // True says that the click was sent, not that the control acted on it.
  if (modal_.ModalEnded() || !ClickPoint(control(id), p)) return false;
  ClickAt(p);
  return true;
}

bool Driver::DoubleClick(int32_t id) {
  Point p;
  if (modal_.ModalEnded() || !ClickPoint(control(id), p)) return false;
  host_.ForgetClick();
  MouseMove(p);
  MouseDown(p);
  MouseUp(p);
  MouseDown(p);
  MouseUp(p);
  return true;
}

bool Driver::SetText(int32_t id, std::string_view cp932) {
  Control* c = control(id);
  if (modal_.ModalEnded() || !c || c->kind() != ControlKind::kEdit || !c->CanFocus()) return false;
  c->owner().GotoControl(c);
  // With the whole text selected, the typed text replaces it instead of adding to it.
  static_cast<EditControl*>(c)->SetSel(0, -1);
  host_.Flush();
  Type(Cp932ToUtf8(cp932));
  return true;
}

bool Driver::SetPos(int32_t id, int32_t pos) {
  Control* c = control(id);
  if (modal_.ModalEnded() || !c || c->kind() != ControlKind::kTrackBar || !c->CanFocus()) return false;
  c->owner().GotoControl(c);
  // The thumb is moved by a call to the control, with no mouse messages.
  static_cast<TrackBarControl*>(c)->DragThumbTo(pos);
  host_.Flush();
  return true;
}

bool Driver::SelectTab(int32_t index) {
  Dialog* d = dialog();
  if (modal_.ModalEnded() || !d || modal_.ModalKind() != Modal::Kind::kSheet) return false;
  TabStripControl* t = static_cast<PropertySheet*>(d)->GetTabControl();
  if (!t || index < 0 || index >= t->count()) return false;
  Rect r = t->TabRect(index);
  Point o = t->owner().client_origin();
  ClickAt(Point{o.x + r.left + r.Width() / 2, o.y + r.top + r.Height() / 2});
  return true;
}

bool Driver::Choose(int32_t command) {
  MenuView* v = menu();
  if (modal_.ModalEnded() || !v) return false;
  int32_t pos = v->menu().Find(command);
  if (pos < 0) return false;
  // The item's rectangle is used as it is, without the client origin that a tab's needs.
  ClickAt(Centre(v->ItemRect(pos)));
  return true;
}

void Automation::On(Modal::Kind kind, int32_t id, Handler h, bool repeat) {
  entries_.push_back(Entry{kind, id, std::move(h), repeat});
}

bool Automation::Opened(UiHost& host, Modal& modal) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    // Entries are tried in the order they were registered, so an earlier one with id -1 hides a
    // later one for a certain id.
    if (e.kind != modal.ModalKind() || (e.id >= 0 && e.id != modal.ModalId())) continue;
    // A copy, since the erase below destroys the entry, and a handler that registers another may
    // move the list. A one-time entry is gone before its handler runs, so a modal opened from
    // inside it goes to the next fitting entry.
    Handler h = e.handler;
    if (!e.repeat) entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
    Driver d(host, modal);
    h(d);
    return true;
  }
  return false;
}

}  // namespace plat::ui
