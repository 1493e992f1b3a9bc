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

  // The objects; the caller owns them (they leave the set when deleted).
  std::unique_ptr<CItemPopupWnd> MakeItemPopup();
  std::unique_ptr<CTextPopupWnd> MakeTextPopup(int32_t n);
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

 private:
  // Popup n: text popup n below 5, else the item popup (null when absent).
  CItemPopupWnd* Popup(int32_t n) const;

  std::array<CTextPopupWnd*, kTextPopups> text_{};
  CItemPopupWnd* item_ = nullptr;
  CLogWnd* log_ = nullptr;
};

}  // namespace engine
