// Popup menus: the items (command, CP932 text with its '&' mnemonic and an
// optional accelerator after a tab, check mark, greyed state, separators,
// submenus as data) and the view the UI host tracks modally. Keys: Up and
// Down move over the items (not the separators), Home and End, Enter takes
// the highlighted item, a mnemonic letter takes its item (or moves among
// several with the same letter), Escape and Alt close the menu. The mouse
// highlights the item under it; a release on an item that is not greyed
// takes it; a press outside closes the menu. A greyed item can be
// highlighted but not taken.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "platform/ui/dialog.h"

namespace plat::ui {

class Menu;

enum MenuFlags : uint32_t {
  kMenuGrayed = 1u << 0,
  kMenuChecked = 1u << 1,
};

struct MenuItem {
  int32_t id = 0;
  std::string text;  // CP932
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  std::unique_ptr<Menu> submenu;
};

class Menu {
 public:
  explicit Menu(int32_t id = 0) : id_(id) {}
  int32_t id() const { return id_; }
  size_t count() const { return items_.size(); }
  const MenuItem& item(size_t pos) const { return items_[pos]; }

  void Append(int32_t id, std::string_view text_cp932, uint32_t flags = 0);
  void AppendSeparator();
  Menu* AppendSubmenu(std::string_view text_cp932, std::unique_ptr<Menu> sub);
  // Inserted in front of the item with command `before`; false (nothing
  // inserted) when the menu has no such item.
  bool InsertBefore(int32_t before, int32_t id, std::string_view text_cp932, uint32_t flags = 0);
  bool InsertSeparatorBefore(int32_t before);
  bool Remove(int32_t id);
  // Position of the item with command `id`, -1 for none.
  int32_t Find(int32_t id) const;
  // The state setters answer false when the menu has no such item.
  bool Enable(int32_t id, bool enabled);
  bool Check(int32_t id, bool checked);
  bool SetText(int32_t id, std::string_view text_cp932);
  // The text of the item at `pos` (separators counted); false past the end.
  bool SetTextAt(size_t pos, std::string_view text_cp932);
  bool IsGrayed(int32_t id) const;
  bool IsChecked(int32_t id) const;
  std::string Text(int32_t id) const;
  Menu* SubMenu(size_t pos) const;
  // Bumped by every change, so an open view draws again.
  uint32_t revision() const { return revision_; }

 private:
  int32_t id_;
  std::vector<MenuItem> items_;
  uint32_t revision_ = 0;
};

// A menu shown at a point of the screen until an item is taken or it closes.
class MenuView final : public Modal {
 public:
  MenuView(UiHost& host, Menu& menu, Point at);

  Menu& menu() { return menu_; }
  int32_t result() const { return result_; }
  int32_t highlighted() const { return highlight_; }
  // Item rectangles on the screen (empty for none).
  Rect ItemRect(int32_t pos) const;
  Rect Bounds() const;

  Kind ModalKind() const override { return Kind::kMenu; }
  int32_t ModalId() const override { return menu_.id(); }
  void PaintModal(Canvas& screen) override;
  Rect ModalBounds() const override { return bounds_; }
  void InputModal(const Message& m, const InputInfo& info) override;
  bool ModalEnded() const override { return ended_; }
  void CancelModal() override { Close(0); }

 private:
  void Layout();
  void Close(int32_t command);
  void Take(int32_t pos);
  int32_t ItemAt(Point p) const;
  void MoveHighlight(int32_t step);
  Font* font() const;

  UiHost& host_;
  Menu& menu_;
  Point at_;
  Rect bounds_;
  std::vector<Rect> rows_;  // menu-local
  int32_t text_left_ = 0;
  int32_t accel_right_ = 0;
  uint32_t laid_out_ = 0xFFFFFFFFu;
  int32_t highlight_ = -1;
  int32_t result_ = 0;
  bool ended_ = false;
};

}  // namespace plat::ui
