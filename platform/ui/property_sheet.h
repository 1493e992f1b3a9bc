// Property sheets: a dialog of tabbed pages with OK, Cancel and Apply, with
// the class library's page lifecycle the game code relies on:
// - a page is made (its OnInitDialog) the first time it is shown, and only
//   then; OnSetActive each time it is shown, OnKillActive when it is left
//   (false keeps it: the switch, OK or Apply stop there);
// - OK runs the shown page's OnKillActive, then OnApply (by default OnOK)
//   on every page made so far, in page order, and closes; Apply does the
//   same without closing and then shows the current page again
//   (OnSetActive); Cancel asks the current page (OnQueryCancel), then runs
//   OnReset (by default OnCancel) on every page made so far and closes;
// - a page's SetModified makes Apply available while any page is modified;
// - pages can be removed, before or while the sheet runs (the indices
//   behind close up);
// - a page may end the sheet with its own result (EndDialog(10)): the first
//   result given is the one the sheet returns.
// Pages are not owned by the sheet.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"

namespace plat::ui {

class PropertySheet;
class TabStripControl;

class PropertyPage : public Dialog {
 public:
  explicit PropertyPage(DialogTemplate t) : Dialog(std::move(t)) {}
  // A page that goes before its sheet leaves it.
  ~PropertyPage() override;

  virtual bool OnSetActive() { return true; }
  virtual bool OnKillActive() { return true; }
  // OK and Apply (through OnApply) and Cancel (through OnReset): nothing by default.
  void OnOK() override {}
  void OnCancel() override {}
  virtual bool OnApply() {
    OnOK();
    return true;
  }
  virtual void OnReset() { OnCancel(); }
  virtual bool OnQueryCancel() { return true; }

  void SetModified(bool changed = true);
  bool modified() const { return modified_; }
  PropertySheet* sheet() const { return sheet_; }
  // The tab's text: the template's caption.
  const std::string& title() const { return caption(); }

 private:
  friend class PropertySheet;
  PropertySheet* sheet_ = nullptr;
  bool modified_ = false;
};

class PropertySheet : public Dialog {
 public:
  explicit PropertySheet(std::string_view caption_cp932 = {}, int32_t start_page = 0);
  ~PropertySheet() override;

  void AddPage(PropertyPage* page);
  bool RemovePage(int32_t index);
  bool RemovePage(PropertyPage* page);
  int32_t GetPageCount() const { return static_cast<int32_t>(pages_.size()); }
  PropertyPage* GetPage(int32_t index) const;
  int32_t GetPageIndex(const PropertyPage* page) const;
  int32_t GetActiveIndex() const { return IsCreated() ? active_ : start_; }
  PropertyPage* GetActivePage() const;
  // Before the sheet runs: the start page; while it runs: a switch (the
  // shown page may refuse to be left).
  bool SetActivePage(int32_t index);
  bool SetActivePage(PropertyPage* page);
  void SetTitle(std::string_view cp932) { SetCaption(cp932); }
  TabStripControl* GetTabControl();
  // The id automation knows the sheet by.
  void SetId(int32_t id) { id_ = id; }

  // The buttons, as the player presses them.
  void PressOk();
  void PressCancel();
  void PressApply();
  bool ApplyEnabled();

  // The base makes and shows the start page; a sheet that overrides it calls it first.
  bool OnInitDialog() override;
  bool OnCommand(int32_t id, uint32_t code) override;
  void OnClose() override { PressCancel(); }
  void OnDestroy() override;

  Kind ModalKind() const override { return Kind::kSheet; }
  int32_t ModalId() const override { return id_; }

 protected:
  void BuildControls() override;
  bool PreviewKey(uint8_t vk, const Mods& m) override;

 private:
  friend class PropertyPage;
  bool ShowPage(int32_t index, bool leave_current);
  bool Apply(bool closing);
  void UpdateApply();
  void FocusFirstOfPage();

  std::vector<PropertyPage*> pages_;
  int32_t start_ = 0;
  int32_t active_ = -1;
  int32_t id_ = 0;
};

}  // namespace plat::ui
