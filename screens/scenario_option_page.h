// The settings sheet's pages over the scenario's option pages (page models
// 0..4): each builds its controls from its model when it is first shown and,
// when the sheet is confirmed, writes them back into the variables and the
// save file's header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/option_page_model.h"
#include "platform/types.h"
#include "platform/ui/property_sheet.h"

namespace engine {

// One control a page makes, in creation order (ids from 2001).
struct OptionControlPlan {
  enum class Role : uint8_t { kGroupBox, kRadio, kCheck, kSlider, kLeftLabel, kRightLabel, kSliderCheck, kCaption };
  Role role = Role::kGroupBox;
  int32_t id = 0;
  plat::Rect du;     // dialog units
  std::string text;  // CP932
  int32_t group = 0;
  int32_t slot = -1;  // -1 for a group box
  bool group_start = false;
  bool enabled = true;
  bool checked = false;
  // A slider: range 0..positions, position and page size in positions.
  int32_t positions = 0, position = 0, page = 0;
};

// The controls of `page` with the current values of `values`' variables.
std::vector<OptionControlPlan> PlanOptionPage(const COptionPageDef& page, const OptionPageSet& values);

// The page of model entry `page` (0..4) with its template (149..153).
class CScenarioOptionPage : public plat::ui::PropertyPage {
 public:
  static constexpr int32_t kFirstControlId = 2001;
  CScenarioOptionPage(int32_t page, OptionPageSet& pages);
  int32_t page_number() const { return page_; }

  bool OnInitDialog() override;
  void OnOK() override;
  void OnHScroll(int32_t id, int32_t code, int32_t pos) override;
  bool OnCommand(int32_t id, uint32_t code) override;

  const std::vector<OptionControlPlan>& plan() const { return plan_; }

 private:
  // A slider's check box: its id and the slider it switches (a growable
  // table: any number of check-enabled sliders per page).
  struct SliderCheck {
    int32_t id;
    int32_t slider_id;
    bool item_enabled;
  };
  int32_t page_;
  OptionPageSet& pages_;
  std::vector<OptionControlPlan> plan_;
  std::vector<SliderCheck> checks_;
};

// The five classes differ only in their model entry and template.
class CMyPropertyPage4 final : public CScenarioOptionPage {
 public:
  explicit CMyPropertyPage4(OptionPageSet& p) : CScenarioOptionPage(0, p) {}
};
class CMyPropertyPage5 final : public CScenarioOptionPage {
 public:
  explicit CMyPropertyPage5(OptionPageSet& p) : CScenarioOptionPage(1, p) {}
};
class CMyPropertyPage6 final : public CScenarioOptionPage {
 public:
  explicit CMyPropertyPage6(OptionPageSet& p) : CScenarioOptionPage(2, p) {}
};
class CMyPropertyPage7 final : public CScenarioOptionPage {
 public:
  explicit CMyPropertyPage7(OptionPageSet& p) : CScenarioOptionPage(3, p) {}
};
class CMyPropertyPage8 final : public CScenarioOptionPage {
 public:
  explicit CMyPropertyPage8(OptionPageSet& p) : CScenarioOptionPage(4, p) {}
};

}  // namespace engine
