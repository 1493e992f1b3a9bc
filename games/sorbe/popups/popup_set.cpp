/*
 * Keeps plain pointers to the item popup and the text popups, which their callers own, and routes
 * the script's numbered commands to them. The Make methods register a popup and Forget clears its
 * pointer again, so later commands for that number find none. Any picks the popup for commands
 * both kinds take, text() for those of text popups alone.
 */
#include "games/sorbe/popups/popup_set.h"

#include "games/sorbe/popups/item_popup_wnd.h"
#include "games/sorbe/popups/text_popup_wnd.h"

namespace sorbe {

CPopupSet::CPopupSet(plat::Platform* platform) : CPopupSetBase(platform) {}

CPopupSet::~CPopupSet() = default;

std::unique_ptr<CItemPopupWnd> CPopupSet::MakeItemPopup() {
  std::unique_ptr<CItemPopupWnd> p = MakeTracked<CItemPopupWnd>(&host_);
  item_ = p.get();
  // A popup made after SetKeysForwarded still gets the setting in force.
  p->SetKeysForwarded(forward_keys_);
  return p;
}

std::unique_ptr<CTextPopupWnd> CPopupSet::MakeTextPopup(int32_t n) {
  // An index outside the array makes no popup, so the caller must expect null.
  if (n < 0 || n >= kTextPopups) return nullptr;
  std::unique_ptr<CTextPopupWnd> p = MakeTracked<CTextPopupWnd>(&host_);
  text_[static_cast<size_t>(n)] = p.get();
  p->SetKeysForwarded(forward_keys_);
  return p;
}

void CPopupSet::SetKeysForwarded(bool on) {
  forward_keys_ = on;
  if (item_) item_->SetKeysForwarded(on);
  for (CTextPopupWnd* t : text_)
    if (t) t->SetKeysForwarded(on);
}

void CPopupSet::Forget(const void* object) {
  // The pointer is only compared, never followed, so it may belong to an object already being
  // destroyed.
  if (object == item_) item_ = nullptr;
  for (CTextPopupWnd*& t : text_)
    if (object == t) t = nullptr;
}

CItemPopupWnd* CPopupSet::Any(int32_t n) const {
  if (n < 0) return nullptr;
  // Number 2 is a text popup, 5 and 70 are both the item popup; the result is null while that
  // popup does not exist.
  return n < kTextPopups ? text_[static_cast<size_t>(n)] : item_;
}

engine::CVNQWnd* CPopupSet::Window(int32_t popup) const { return Any(popup); }

engine::IItemTextTable* CPopupSet::ItemTexts(int32_t popup) const { return text(popup); }

bool CPopupSet::SetItemImage(int32_t popup, const char* name, uint8_t cell_size) {
  CItemPopupWnd* p = Any(popup);
  return p ? p->LoadIconSheet(name, cell_size) : LoadsWithoutPopup(popup);
}

void CPopupSet::SetItem(int32_t popup, int32_t item, int32_t row, int32_t x, int32_t y) {
  if (CItemPopupWnd* p = Any(popup)) p->SetIconItem(item, row, x, y);
}

bool CPopupSet::SetWaitMarkImage(int32_t popup, const char* name) {
  CTextPopupWnd* t = text(popup);
  // From number 5 on text() is null and the load reports false, even when an item popup exists.
  return t ? t->LoadWaitIcon(name) : LoadsWithoutPopup(popup);
}

void CPopupSet::SetWaitMarkPosition(int32_t popup, int32_t x, int32_t y, uint8_t flag) {
  if (CTextPopupWnd* t = text(popup)) t->SetWaitIcon(x, y, flag);
}

void CPopupSet::ClearWaitMark(int32_t popup) {
  if (CTextPopupWnd* t = text(popup)) t->ReleaseWaitIcon();
}

bool CPopupSet::SetStringSlots(int32_t popup, int32_t count) {
  CTextPopupWnd* t = text(popup);
  return t ? t->SetItemTextWidth(count) : LoadsWithoutPopup(popup);
}

}  // namespace sorbe
