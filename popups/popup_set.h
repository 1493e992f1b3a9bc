// The popups a main window owns (five text popups, the item popup and the
// log window) on one overlay host, and the script commands' side of them:
// popups 0..4 are the text popups, any larger number the item popup.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/popup_service.h"
#include "engine/script_popups.h"
#include "popups/popup_overlays.h"

namespace engine {

class CItemPopupWnd;
class CLogWnd;
class CTextPopupWnd;

class CPopupSet final : public IPopupService, public IScriptPopups {
 public:
  explicit CPopupSet(plat::Platform* platform);
  ~CPopupSet() override;

  // The objects; the caller owns them (they leave the set when deleted).
  std::unique_ptr<CItemPopupWnd> MakeItemPopup();
  std::unique_ptr<CTextPopupWnd> MakeTextPopup(int32_t n);
  std::unique_ptr<CLogWnd> MakeLogWindow();
  void Forget(const void* object);

  CPopupOverlayHost& host() { return host_; }
  CItemPopupWnd* item() const { return item_; }
  CTextPopupWnd* text(int32_t n) const;
  CLogWnd* log() const { return log_; }

  // IPopupService.
  IScriptPopups* script() override { return this; }
  void GamePainted(const plat::Rect& area) override { host_.GamePainted(area); }
  void PresentGamePicture(const uint32_t* pixels, int32_t pitch, const plat::Rect& area) override {
    host_.PresentGamePicture(pixels, pitch, area);
  }
  bool HandleInput(const plat::Message& m) override { return host_.HandleInput(m); }

  // IScriptPopups.
  void SetDraggable(int32_t popup, bool draggable) override;
  void SetPosition(int32_t popup, int32_t x, int32_t y) override;
  void MoveTo(int32_t popup, int32_t x, int32_t y) override;
  void Resize(int32_t popup, int32_t width, int32_t height) override;
  bool LoadSkin(int32_t popup, uint8_t framed, const char* name) override;
  bool SetItemImage(int32_t popup, const char* name, uint8_t cell_size) override;
  void SetItem(int32_t popup, int32_t item, int32_t row, int32_t x, int32_t y) override;
  bool SetWaitMarkImage(int32_t popup, const char* name) override;
  void SetWaitMarkPosition(int32_t popup, int32_t x, int32_t y, uint8_t flag) override;
  void ClearWaitMark(int32_t popup) override;
  bool SetStringSlots(int32_t popup, int32_t count) override;

 private:
  // Popup n: text popup n below 5, else the item popup (null when absent).
  CItemPopupWnd* Popup(int32_t n) const;

  CPopupOverlayHost host_;
  std::array<CTextPopupWnd*, 5> text_{};
  CItemPopupWnd* item_ = nullptr;
  CLogWnd* log_ = nullptr;
};

}  // namespace engine
