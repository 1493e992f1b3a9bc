// Driving the toolkit's modals without a player, by control id: tests and
// headless runs register a handler per kind of modal (and template or menu
// id); the host calls it once the modal is up. The driver's actions are
// input messages at the controls' places (clicks, keys, typed text), handed
// to the host the way the modal loop hands it the player's, so they take the
// same road through the modal.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "platform/ui/dialog.h"

namespace plat::ui {

class UiHost;
class Menu;
class MenuView;
class MessageBoxDialog;

class Driver {
 public:
  Driver(UiHost& host, Modal& modal) : host_(host), modal_(modal) {}

  Modal& modal() { return modal_; }
  // The modal as a dialog (sheets and message boxes too), else null.
  Dialog* dialog();
  MessageBoxDialog* box();
  MenuView* menu();
  Control* control(int32_t id);
  bool Ended() const { return modal_.ModalEnded(); }

  // False (and nothing done) when there is no such control to act on.
  bool Click(int32_t id);
  bool DoubleClick(int32_t id);
  // Focus to the field, all of its text selected, then `cp932` typed.
  bool SetText(int32_t id, std::string_view cp932);
  // A track bar's thumb dragged to `pos`.
  bool SetPos(int32_t id, int32_t pos);
  // A property sheet's tab clicked.
  bool SelectTab(int32_t index);
  // A menu item clicked.
  bool Choose(int32_t command);

  void ClickAt(Point screen);
  void MouseMove(Point screen);
  void MouseDown(Point screen);
  void MouseUp(Point screen);
  void Key(uint8_t vk);
  void KeyDown(uint8_t vk);
  void KeyUp(uint8_t vk);
  // Typed text and the input method's composition (UTF-8).
  void Type(std::string_view utf8);
  void Compose(std::string_view utf8);

 private:
  void Send(const Message& m);
  void KeyMessage(uint8_t vk, bool down);
  void TextMessage(MsgKind kind, std::string_view utf8);
  UiHost& host_;
  Modal& modal_;
};

class Automation {
 public:
  using Handler = std::function<void(Driver&)>;
  // Runs `h` when a modal of `kind` opens (with template or menu id `id`,
  // -1 for any); once, unless `repeat`.
  void On(Modal::Kind kind, int32_t id, Handler h, bool repeat = false);
  void Clear() { entries_.clear(); }
  size_t pending() const { return entries_.size(); }
  // The host: a modal is up. True when a handler took it.
  bool Opened(UiHost& host, Modal& modal);

 private:
  struct Entry {
    Modal::Kind kind;
    int32_t id;
    Handler handler;
    bool repeat;
  };
  std::vector<Entry> entries_;
};

}  // namespace plat::ui
