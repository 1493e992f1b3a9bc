/*
 * Keeps bare pointers to the popups and log window the set makes, links them to each other and
 * forwards numbered script commands to them. The callers own the objects; their destructors call
 * Forget, so the set has to outlive them. The text popups know the log window, and the log window
 * knows text popup 0.
 */
#include "popups/popup_set.h"

#include "popups/item_popup_wnd.h"
#include "popups/log_wnd.h"
#include "popups/text_popup_wnd.h"

namespace engine {

CPopupSet::CPopupSet(plat::Platform* platform) : CPopupSetBase(platform) {}

CPopupSet::~CPopupSet() = default;

// `n` is used as an index unchecked; MakeTextPopup has already rejected values outside 0 to 4.
void CPopupSet::JoinTextPopup(CTextPopupWnd* p, int32_t n) {
  p->SetLogWindow(log_);
  text_[static_cast<size_t>(n)] = p;
  if (n == 0 && log_) log_->SetPopup(p);
}

std::unique_ptr<CLogWnd> CPopupSet::MakeLogWindow() {
  std::unique_ptr<CLogWnd> p = MakeTracked<CLogWnd>();
  log_ = p.get();
  p->SetPopup(text_[0]);
  // Text popups made earlier get the log window here, later ones in JoinTextPopup, so either order
  // of creation works.
  for (CTextPopupWnd* t : text_)
    if (t) t->SetLogWindow(log_);
  return p;
}

// Compares addresses only. If a second popup has taken the same slot, deleting the first matches
// nothing and the newer one stays.
void CPopupSet::Forget(const void* object) {
  if (object == item_) item_ = nullptr;
  if (object == log_) {
    log_ = nullptr;
    for (CTextPopupWnd* t : text_)
      if (t) t->SetLogWindow(nullptr);
  }
  for (CTextPopupWnd*& t : text_) {
    if (t != object) continue;
    t = nullptr;
    if (log_ && &t == &text_[0]) log_->SetPopup(nullptr);
  }
}

CTextPopupWnd* CPopupSet::text(int32_t n) const {
  return n >= 0 && n < kTextPopups ? text_[static_cast<size_t>(n)] : nullptr;
}

CItemPopupWnd* CPopupSet::Popup(int32_t n) const {
  // Numbers 0 to 4 don't fall back to the item popup when their slot is empty; -1 and 5 both give
  // the item popup.
  if (n >= 0 && n < kTextPopups) return text_[static_cast<size_t>(n)];
  return item_;
}

CVNQWnd* CPopupSet::Window(int32_t popup) const { return Popup(popup); }

// The item popup has no text lines here, so its numbers give null.
IItemTextTable* CPopupSet::ItemTexts(int32_t popup) const { return text(popup); }

bool CPopupSet::SetItemImage(int32_t popup, const char* name, uint8_t cell_size) {
  CItemPopupWnd* p = Popup(popup);
  return p && p->SetItemImage(name, cell_size);
}

void CPopupSet::SetItem(int32_t popup, int32_t item, int32_t row, int32_t x, int32_t y) {
  if (CItemPopupWnd* p = Popup(popup)) p->SetItem(item, row, x, y);
}

bool CPopupSet::SetWaitMarkImage(int32_t popup, const char* name) {
  CTextPopupWnd* p = text(popup);
  return p && p->SetWaitMarkImage(name);
}

void CPopupSet::SetWaitMarkPosition(int32_t popup, int32_t x, int32_t y, uint8_t flag) {
  if (CTextPopupWnd* p = text(popup)) p->SetWaitMarkPosition(x, y, flag);
}

void CPopupSet::ClearWaitMark(int32_t popup) {
  if (CTextPopupWnd* p = text(popup)) p->ClearWaitMark();
}

bool CPopupSet::SetStringSlots(int32_t popup, int32_t count) {
  CTextPopupWnd* p = text(popup);
  return p && p->SetStringSlots(count);
}

}  // namespace engine
