// What every program's popup set is: the popups a main window owns on one
// overlay host, and the script commands' side of them, popups 0..4 the text
// popups and any larger number the item popup. The base takes the commands
// every popup window takes (drag switch, place, move, size, skin) on the
// popup a number names; which popup that is, is each program's set (the
// lookup), as are what its own item and text popup classes do with the item
// and text commands and whether a load for a number without its popup
// passes.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/popup_service.h"
#include "engine/script_popups.h"
#include "popups/popup_overlays.h"

namespace engine {

class CVNQWnd;
class IItemTextTable;

class CPopupSetBase : public IPopupService, public IScriptPopups {
 public:
  static constexpr int32_t kTextPopups = 5;

  explicit CPopupSetBase(plat::Platform* platform);
  ~CPopupSetBase() override;
  CPopupSetBase(const CPopupSetBase&) = delete;
  CPopupSetBase& operator=(const CPopupSetBase&) = delete;

  CPopupOverlayHost& host() { return host_; }
  // A popup the set made is going: the set no longer names it.
  virtual void Forget(const void* object) = 0;

  // IPopupService.
  IScriptPopups* script() override { return this; }
  void GamePainted(const plat::Rect& area) override { host_.GamePainted(area); }
  void PresentGamePicture(const uint32_t* pixels, int32_t pitch, const plat::Rect& area) override {
    host_.PresentGamePicture(pixels, pitch, area);
  }
  bool HandleInput(const plat::Message& m) override { return host_.HandleInput(m); }

  // IScriptPopups: the window's own commands; a number without its popup
  // changes nothing.
  void SetDraggable(int32_t popup, bool draggable) override;
  void SetPosition(int32_t popup, int32_t x, int32_t y) override;
  void MoveTo(int32_t popup, int32_t x, int32_t y) override;
  void Resize(int32_t popup, int32_t width, int32_t height) override;
  bool LoadSkin(int32_t popup, uint8_t framed, const char* name) override;
  // The item text lines of the text popup a number names.
  int32_t ItemTextWidth(int32_t popup) const override;
  std::string GetItemText(int32_t popup, int32_t line) const override;
  uint8_t ItemTextByte(int32_t popup, int32_t line) const override;
  void SetItemText(int32_t popup, int32_t line, std::string_view text, uint8_t byte) override;

 protected:
  // The popup a script number names (null when it has none: not made, or gone).
  virtual CVNQWnd* Window(int32_t popup) const = 0;
  // The item text table of the text popup a number names (null: none).
  virtual IItemTextTable* ItemTexts(int32_t popup) const { return nullptr; }
  // What a load (skin, icons, wait mark, item lines) answers for a number
  // without its popup.
  virtual bool LoadsWithoutPopup(int32_t popup) const { return false; }

  // A popup of the set's: made on its host, it leaves the set when deleted.
  template <class T>
  class Tracked final : public T {
   public:
    template <class... A>
    explicit Tracked(CPopupSetBase* set, A&&... a) : T(std::forward<A>(a)...), set_(set) {}
    ~Tracked() override { set_->Forget(static_cast<T*>(this)); }

   private:
    CPopupSetBase* set_;
  };
  template <class T, class... A>
  std::unique_ptr<T> MakeTracked(A&&... a) {
    return std::make_unique<Tracked<T>>(this, std::forward<A>(a)...);
  }

  CPopupOverlayHost host_;
};

}  // namespace engine
