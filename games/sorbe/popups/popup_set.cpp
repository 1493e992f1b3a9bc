#include "games/sorbe/popups/popup_set.h"

#include "games/sorbe/popups/item_popup_wnd.h"
#include "games/sorbe/popups/text_popup_wnd.h"

namespace sorbe {

namespace {

// The item popup tells the set when it goes.
struct TrackedItemPopup final : CItemPopupWnd {
  TrackedItemPopup(CPopupSet* set, engine::CPopupOverlayHost* host) : CItemPopupWnd(host), set_(set) {}
  ~TrackedItemPopup() override { set_->Forget(this); }
  CPopupSet* set_;
};

struct TrackedTextPopup final : CTextPopupWnd {
  TrackedTextPopup(CPopupSet* set, engine::CPopupOverlayHost* host) : CTextPopupWnd(host), set_(set) {}
  ~TrackedTextPopup() override { set_->Forget(this); }
  CPopupSet* set_;
};

}  // namespace

CPopupSet::CPopupSet(plat::Platform* platform) : host_(platform) {}

CPopupSet::~CPopupSet() = default;

std::unique_ptr<CItemPopupWnd> CPopupSet::MakeItemPopup() {
  auto p = std::make_unique<TrackedItemPopup>(this, &host_);
  item_ = p.get();
  return p;
}

std::unique_ptr<CTextPopupWnd> CPopupSet::MakeTextPopup(int32_t n) {
  if (n < 0 || n >= kTextPopups) return nullptr;
  auto p = std::make_unique<TrackedTextPopup>(this, &host_);
  text_[static_cast<size_t>(n)] = p.get();
  return p;
}

void CPopupSet::Forget(const void* object) {
  if (object == item_) item_ = nullptr;
  for (CTextPopupWnd*& t : text_)
    if (object == t) t = nullptr;
}

CItemPopupWnd* CPopupSet::Any(int32_t n) const {
  if (n < 0) return nullptr;
  return n < kTextPopups ? text_[static_cast<size_t>(n)] : item_;
}

bool CPopupSet::SetWaitMarkImage(int32_t popup, const char* name) {
  CTextPopupWnd* t = text(popup);
  return !t || t->LoadWaitIcon(name);
}

void CPopupSet::SetWaitMarkPosition(int32_t popup, int32_t x, int32_t y, uint8_t flag) {
  if (CTextPopupWnd* t = text(popup)) t->SetWaitIcon(x, y, flag);
}

void CPopupSet::ClearWaitMark(int32_t popup) {
  if (CTextPopupWnd* t = text(popup)) t->ReleaseWaitIcon();
}

bool CPopupSet::SetStringSlots(int32_t popup, int32_t count) {
  CTextPopupWnd* t = text(popup);
  return !t || t->SetItemTextWidth(count);
}

void CPopupSet::SetDraggable(int32_t popup, bool draggable) {
  if (CItemPopupWnd* p = Any(popup)) p->SetDraggable(draggable ? 1 : 0);
}

void CPopupSet::SetPosition(int32_t popup, int32_t x, int32_t y) {
  if (CItemPopupWnd* p = Any(popup)) p->SetPosition(x, y);
}

void CPopupSet::MoveTo(int32_t popup, int32_t x, int32_t y) {
  if (CItemPopupWnd* p = Any(popup)) p->MoveTo(x, y);
}

void CPopupSet::Resize(int32_t popup, int32_t width, int32_t height) {
  if (CItemPopupWnd* p = Any(popup)) p->Resize(width, height);
}

bool CPopupSet::LoadSkin(int32_t popup, uint8_t framed, const char* name) {
  if (popup < 0) return false;
  CItemPopupWnd* p = Any(popup);
  if (!p) return popup < kTextPopups;
  return p->LoadSkin(framed, name);
}

bool CPopupSet::SetItemImage(int32_t popup, const char* name, uint8_t cell_size) {
  if (popup < 0) return false;
  CItemPopupWnd* p = Any(popup);
  if (!p) return popup < kTextPopups;
  return p->LoadIconSheet(name, cell_size);
}

void CPopupSet::SetItem(int32_t popup, int32_t item, int32_t row, int32_t x, int32_t y) {
  if (CItemPopupWnd* p = Any(popup)) p->SetIconItem(item, row, x, y);
}

}  // namespace sorbe
