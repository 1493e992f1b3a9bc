// SORBE's popups on one overlay host, and the script commands' side of
// them: popups 0..4 are the text popups, any larger number the item popup.
// A number without its popup (not made, or gone) changes nothing; its
// loads succeed.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/popup_service.h"
#include "engine/script_popups.h"
#include "popups/popup_overlays.h"

namespace sorbe {

class CItemPopupWnd;
class CTextPopupWnd;

class CPopupSet final : public engine::IPopupService, public engine::IScriptPopups {
 public:
  explicit CPopupSet(plat::Platform* platform);
  ~CPopupSet() override;

  // The item popup; the caller owns it (it leaves the set when deleted).
  std::unique_ptr<CItemPopupWnd> MakeItemPopup();
  // Text popup n (0-4); the caller owns it (it leaves the set when deleted).
  std::unique_ptr<CTextPopupWnd> MakeTextPopup(int32_t n);
  void Forget(const void* object);
  CTextPopupWnd* text(int32_t n) const { return n >= 0 && n < kTextPopups ? text_[static_cast<size_t>(n)] : nullptr; }

  engine::CPopupOverlayHost& host() { return host_; }
  CItemPopupWnd* item() const { return item_; }

  // IPopupService.
  engine::IScriptPopups* script() override { return this; }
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
  // The text popups' wait icon (its sheet, its place with the flag as its
  // frame delay, released) and item text table (`count` bytes a line).
  bool SetWaitMarkImage(int32_t popup, const char* name) override;
  void SetWaitMarkPosition(int32_t popup, int32_t x, int32_t y, uint8_t flag) override;
  void ClearWaitMark(int32_t popup) override;
  bool SetStringSlots(int32_t popup, int32_t count) override;

 static constexpr int32_t kTextPopups = 5;

 private:
  // The item popup for a number from 5 on (null when absent or for a text popup).
  CItemPopupWnd* Item(int32_t n) const { return n >= kTextPopups ? item_ : nullptr; }
  // Text popup n for 0-4, the item popup from 5 on.
  CItemPopupWnd* Any(int32_t n) const;

  engine::CPopupOverlayHost host_;
  CItemPopupWnd* item_ = nullptr;
  std::array<CTextPopupWnd*, kTextPopups> text_{};
};

}  // namespace sorbe
