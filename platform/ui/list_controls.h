// Lists: a list box (one selection, a scroll bar when the items do not fit)
// and a drop-down list (a combo box without an edit field), and the tab strip
// of a property sheet. Items are CP932 texts.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"

namespace plat::ui {

// What the list box and the dropped list share: items, selection, scrolling.
class ItemList {
 public:
  int32_t AddString(std::string_view cp932);
  int32_t InsertString(int32_t at, std::string_view cp932);
  bool DeleteString(int32_t i);
  void ResetContent();
  int32_t GetCount() const { return static_cast<int32_t>(items_.size()); }
  std::string GetText(int32_t i) const;
  int32_t GetCurSel() const { return sel_; }
  // -1 clears the selection; out of range: false.
  bool SetCurSel(int32_t i);
  int32_t top() const { return top_; }
  void SetTopIndex(int32_t i);

 protected:
  // Keeps `i` in the `rows` visible.
  void Reveal(int32_t i, int32_t rows);
  // The item a key moves the selection to (-1: the key is not a move).
  int32_t KeyTarget(uint8_t vk, int32_t rows) const;
  void PaintItems(Canvas& c, Font& f, const Rect& area, int32_t item_h, int32_t highlight, bool focus_mark,
                  bool enabled);
  std::vector<std::string> items_;
  int32_t sel_ = -1;
  int32_t top_ = 0;
};

class ListBoxControl final : public Control, public ItemList {
 public:
  using Control::Control;

  uint32_t Wants() const override { return kWantArrows | kWantChars; }
  void Paint(Canvas& c) override;
  void OnMouseDown(Point p, bool twice, Mods m) override;
  void OnMouseMove(Point p, bool left_held) override;
  void OnMouseUp(Point p) override;
  void OnWheel(int32_t delta) override;
  bool OnKeyDown(uint8_t vk, Mods m) override;
  void OnFocus(bool gained, bool by_key) override { Invalidate(); }
  int32_t ItemHeight() const;
  int32_t VisibleRows() const;
  // The item under a point (owner pixels), -1 for none.
  int32_t ItemAt(Point p) const;

 private:
  bool HasScrollBar() const { return GetCount() > VisibleRows(); }
  Rect ItemArea() const;
  void Select(int32_t i);
  bool tracking_ = false;
};

class ComboBoxControl final : public Control, public ItemList {
 public:
  using Control::Control;

  bool dropped() const { return dropped_; }
  void ShowDropDown(bool show);

  uint32_t Wants() const override;
  bool HitTest(Point p) const override;
  void Paint(Canvas& c) override;
  // The open list, drawn above every other control.
  void PaintDropped(Canvas& c);
  void OnMouseDown(Point p, bool twice, Mods m) override;
  void OnMouseMove(Point p, bool left_held) override;
  void OnMouseUp(Point p) override;
  bool OnKeyDown(uint8_t vk, Mods m) override;
  void OnFocus(bool gained, bool by_key) override;
  void OnCaptureLost() override;
  void OnWithdrawn() override { ShowDropDown(false); }
  int32_t ItemHeight() const;
  Rect BoxRect() const;
  Rect ListRect() const;

 private:
  void Choose(int32_t i);
  bool dropped_ = false;
  int32_t hover_ = -1;
  bool pressed_in_box_ = false;
};

// The tabs of a property sheet over the page area (the control's rectangle
// holds both). Choosing a tab asks `on_select`, which decides.
class TabStripControl final : public Control {
 public:
  using Control::Control;
  int32_t AddTab(std::string_view cp932);
  void RemoveTab(int32_t i);
  void SetTabText(int32_t i, std::string_view cp932);
  std::string TabText(int32_t i) const;
  int32_t count() const { return static_cast<int32_t>(tabs_.size()); }
  int32_t selected() const { return sel_; }
  void SetSelected(int32_t i);
  std::function<void(int32_t)> on_select;

  int32_t TabHeight() const;
  Rect TabRect(int32_t i) const;
  // Where the pages go (owner pixels).
  Rect PageArea() const;

  uint32_t Wants() const override { return kWantArrows; }
  bool HitTest(Point p) const override;
  void Paint(Canvas& c) override;
  void OnMouseDown(Point p, bool twice, Mods m) override;
  bool OnKeyDown(uint8_t vk, Mods m) override;
  void OnFocus(bool gained, bool by_key) override { Invalidate(); }

 private:
  std::vector<std::string> tabs_;
  int32_t sel_ = -1;
};

}  // namespace plat::ui
