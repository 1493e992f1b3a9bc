#include "games/sorbe/popups/popup_set.h"

#include "games/sorbe/popups/item_popup_wnd.h"

namespace sorbe {

namespace {

// The item popup tells the set when it goes.
struct TrackedItemPopup final : CItemPopupWnd {
  TrackedItemPopup(CPopupSet* set, engine::CPopupOverlayHost* host) : CItemPopupWnd(host), set_(set) {}
  ~TrackedItemPopup() override { set_->Forget(this); }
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

void CPopupSet::Forget(const void* object) {
  if (object == item_) item_ = nullptr;
}

void CPopupSet::SetDraggable(int32_t popup, bool draggable) {
  if (CItemPopupWnd* p = Item(popup)) p->SetDraggable(draggable ? 1 : 0);
}

void CPopupSet::SetPosition(int32_t popup, int32_t x, int32_t y) {
  if (CItemPopupWnd* p = Item(popup)) p->SetPosition(x, y);
}

void CPopupSet::MoveTo(int32_t popup, int32_t x, int32_t y) {
  if (CItemPopupWnd* p = Item(popup)) p->MoveTo(x, y);
}

void CPopupSet::Resize(int32_t popup, int32_t width, int32_t height) {
  if (CItemPopupWnd* p = Item(popup)) p->Resize(width, height);
}

bool CPopupSet::LoadSkin(int32_t popup, uint8_t framed, const char* name) {
  if (popup < kTextPopups) return true;
  CItemPopupWnd* p = Item(popup);
  return p && p->LoadSkin(framed, name);
}

bool CPopupSet::SetItemImage(int32_t popup, const char* name, uint8_t cell_size) {
  if (popup < kTextPopups) return true;
  CItemPopupWnd* p = Item(popup);
  return p && p->LoadIconSheet(name, cell_size);
}

void CPopupSet::SetItem(int32_t popup, int32_t item, int32_t row, int32_t x, int32_t y) {
  if (CItemPopupWnd* p = Item(popup)) p->SetIconItem(item, row, x, y);
}

}  // namespace sorbe
