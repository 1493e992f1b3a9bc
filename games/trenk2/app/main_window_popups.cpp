// What TRENK2's popups hand on to the main window: keys, the history keys
// and the wheel (the history view's), the right button a popup passes on,
// the media wait a click outside a choice ends.
#include "games/trenk2/app/main_window.h"
#include "popups/popup_set_base.h"

namespace trenk2 {

namespace {

class PopupParent final : public engine::IPopupParent {
 public:
  PopupParent(CMainWnd& window, engine::CPopupOverlayHost& host) : window_(window), host_(host) {
    host_.SetParent(this);
  }
  ~PopupParent() override { host_.SetParent(nullptr); }

  void OnKeyOpenHistory(uint32_t key) override { window_.OnKeyOpenHistory(key); }
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override { window_.OnKeyDown(key, repeat, flags); }
  void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override { window_.OnKeyUp(key, repeat, flags); }
  void OnWheelOpenHistory(int32_t delta) override { window_.OnWheelOpenHistory(delta); }
  void CancelMediaWait() override { window_.CancelMediaWait(); }
  void OnRButtonDown(uint32_t flags, plat::Point point) override { window_.OnRButtonDown(flags, point); }
  void OnRButtonUp(uint32_t flags, plat::Point point) override { window_.OnRButtonUp(flags, point); }
  bool IsEnabled() override { return window_.IsWindowEnabled(); }

 private:
  CMainWnd& window_;
  engine::CPopupOverlayHost& host_;
};

}  // namespace

void CMainWnd::ConnectPopups() {
  m_popupParent.reset();
  if (auto* set = dynamic_cast<engine::CPopupSetBase*>(factory_->Popups()))
    m_popupParent = std::make_shared<PopupParent>(*this, set->host());
}

}  // namespace trenk2
