/*
 * Runs script commands on popups named by number. Each command resolves the number through the
 * derived set's Window or ItemTexts, then makes one call on the result. A null result means the
 * command does nothing or returns a neutral value.
 */
#include "popups/popup_set_base.h"

#include "popups/item_text_table.h"
#include "popups/vnq_wnd.h"

namespace engine {

CPopupSetBase::CPopupSetBase(plat::Platform* platform) : host_(platform) {}

// The derived set is already gone here, and a tracked popup calls Forget on its set when deleted,
// so such popups have to be deleted first.
CPopupSetBase::~CPopupSetBase() = default;

void CPopupSetBase::SetDraggable(int32_t popup, bool draggable) {
  if (CVNQWnd* p = Window(popup)) p->SetDraggable(draggable ? 1 : 0);
}

void CPopupSetBase::SetPosition(int32_t popup, int32_t x, int32_t y) {
  if (CVNQWnd* p = Window(popup)) p->SetPosition(x, y);
}

void CPopupSetBase::MoveTo(int32_t popup, int32_t x, int32_t y) {
  if (CVNQWnd* p = Window(popup)) p->MoveTo(x, y);
}

void CPopupSetBase::Resize(int32_t popup, int32_t width, int32_t height) {
  if (CVNQWnd* p = Window(popup)) p->Resize(width, height);
}

bool CPopupSetBase::LoadSkin(int32_t popup, uint8_t framed, const char* name) {
  CVNQWnd* p = Window(popup);
  // Without a popup the set decides the answer, which is false unless a derived set overrides it.
  return p ? p->LoadSkin(framed, name) : LoadsWithoutPopup(popup);
}

int32_t CPopupSetBase::ItemTextWidth(int32_t popup) const {
  const IItemTextTable* t = ItemTexts(popup);
  return t ? t->ItemTextWidth() : 0;
}

std::string CPopupSetBase::GetItemText(int32_t popup, int32_t line) const {
  const IItemTextTable* t = ItemTexts(popup);
  return t ? t->ItemText(line) : std::string();
}

uint8_t CPopupSetBase::ItemTextByte(int32_t popup, int32_t line) const {
  const IItemTextTable* t = ItemTexts(popup);
  return t ? t->ItemTextByte(line) : 0;
}

void CPopupSetBase::SetItemText(int32_t popup, int32_t line, std::string_view text, uint8_t byte) {
  if (IItemTextTable* t = ItemTexts(popup)) t->WriteItemText(line, text, byte);
}

}  // namespace engine
