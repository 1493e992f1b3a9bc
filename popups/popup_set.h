// KOLVEN's popups (five text popups, the item popup and the log window) on
// the shared set: text popup n for numbers 0..4, the item popup for any
// other.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "popups/popup_set_base.h"

namespace engine {

class CItemPopupWnd;
class CLogWnd;
class CTextPopupWnd;

class CPopupSet final : public CPopupSetBase {
 public:
  explicit CPopupSet(plat::Platform* platform);
  ~CPopupSet() override;

  // The objects; the caller owns them (they leave the set when deleted). A
  // program whose popups take forms of their own names its classes (T
  // derived from the item or the text popup).
  template <class T = CItemPopupWnd>
  std::unique_ptr<T> MakeItemPopup() {
    std::unique_ptr<T> p = MakeTracked<T>(&host_);
    item_ = p.get();
    return p;
  }
  template <class T = CTextPopupWnd>
  std::unique_ptr<T> MakeTextPopup(int32_t n) {
    if (n < 0 || n >= kTextPopups) return nullptr;
    std::unique_ptr<T> p = MakeTracked<T>(&host_, static_cast<uint8_t>(n));
    JoinTextPopup(p.get(), n);
    return p;
  }
  // The item popup of a program's own class on CItemPopupWnd (its own item
  // drawing), in the set as MakeItemPopup's.
  template <class T>
  std::unique_ptr<T> MakeItemPopupOf() {
    return MakeItemPopup<T>();
  }
  std::unique_ptr<CLogWnd> MakeLogWindow();
  void Forget(const void* object) override;

  CItemPopupWnd* item() const { return item_; }
  CTextPopupWnd* text(int32_t n) const;
  CLogWnd* log() const { return log_; }

  // IScriptPopups: the item and text popups' own commands.
  bool SetItemImage(int32_t popup, const char* name, uint8_t cell_size) override;
  void SetItem(int32_t popup, int32_t item, int32_t row, int32_t x, int32_t y) override;
  bool SetWaitMarkImage(int32_t popup, const char* name) override;
  void SetWaitMarkPosition(int32_t popup, int32_t x, int32_t y, uint8_t flag) override;
  void ClearWaitMark(int32_t popup) override;
  bool SetStringSlots(int32_t popup, int32_t count) override;

 protected:
  CVNQWnd* Window(int32_t popup) const override;
  IItemTextTable* ItemTexts(int32_t popup) const override;

 private:
  // Text popup n (0..4) joins the set and the log window.
  void JoinTextPopup(CTextPopupWnd* p, int32_t n);
  // Popup n: text popup n below 5, else the item popup (null when absent).
  CItemPopupWnd* Popup(int32_t n) const;

  std::array<CTextPopupWnd*, kTextPopups> text_{};
  CItemPopupWnd* item_ = nullptr;
  CLogWnd* log_ = nullptr;
};

}  // namespace engine
