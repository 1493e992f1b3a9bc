// SORBE's popups on the shared set: popups 0..4 are SORBE's text popups,
// any larger number its item popup. A number without its popup (not made,
// or gone) changes nothing; a load for a text popup's number passes.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "popups/popup_set_base.h"

namespace sorbe {

class CItemPopupWnd;
class CTextPopupWnd;

class CPopupSet final : public engine::CPopupSetBase {
 public:
  explicit CPopupSet(plat::Platform* platform);
  ~CPopupSet() override;

  // The item popup; the caller owns it (it leaves the set when deleted).
  std::unique_ptr<CItemPopupWnd> MakeItemPopup();
  // Text popup n (0-4); the caller owns it (it leaves the set when deleted).
  std::unique_ptr<CTextPopupWnd> MakeTextPopup(int32_t n);
  void Forget(const void* object) override;
  // Whether the popups pass their keys on to the main window (on unless a
  // program turns it off; popups made later follow it too).
  void SetKeysForwarded(bool on);
  CTextPopupWnd* text(int32_t n) const { return n >= 0 && n < kTextPopups ? text_[static_cast<size_t>(n)] : nullptr; }
  CItemPopupWnd* item() const { return item_; }

  // IScriptPopups: the item and text popups' own commands.
  bool SetItemImage(int32_t popup, const char* name, uint8_t cell_size) override;
  void SetItem(int32_t popup, int32_t item, int32_t row, int32_t x, int32_t y) override;
  // The text popups' wait icon (its sheet, its place with the flag as its
  // frame delay, released) and item text table (`count` bytes a line).
  bool SetWaitMarkImage(int32_t popup, const char* name) override;
  void SetWaitMarkPosition(int32_t popup, int32_t x, int32_t y, uint8_t flag) override;
  void ClearWaitMark(int32_t popup) override;
  bool SetStringSlots(int32_t popup, int32_t count) override;

 protected:
  engine::CVNQWnd* Window(int32_t popup) const override;
  engine::IItemTextTable* ItemTexts(int32_t popup) const override;
  bool LoadsWithoutPopup(int32_t popup) const override { return popup >= 0 && popup < kTextPopups; }

 private:
  // Text popup n for 0-4, the item popup from 5 on.
  CItemPopupWnd* Any(int32_t n) const;

  bool forward_keys_ = true;
  CItemPopupWnd* item_ = nullptr;
  std::array<CTextPopupWnd*, kTextPopups> text_{};
};

}  // namespace sorbe
