/*
 * Turns the model of one scenario option page into dialog controls and takes the player's choices
 * back into it. PlanOptionPage works out a flat list of control plans (role, id, rectangle,
 * starting value) without touching the dialog; OnInitDialog creates the controls from that list,
 * and OnOK walks the same list to read them. Ids are handed out in plan order and a slider's four
 * plans sit side by side, so a slider and its check box find one another by an id distance of 3.
 * MakeScenarioOptionPage picks the page class by number.
 */
#include "screens/option_pages.h"

#include <algorithm>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/text_helpers.h"
#include "platform/ui/control.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/ui_host.h"
#include "screens/scenario_option_page.h"

namespace engine {

namespace {

using Role = OptionControlPlan::Role;

constexpr int32_t kFirstTemplate = 149;
// Radios and check boxes stand in up to three columns of this step, with left edges at 12, 82 and
// 152.
constexpr int32_t kColumn = 70;
constexpr int32_t kFontPixels = 14;

// Runs while the base class is being constructed, so it takes the page number and the set as
// arguments and not from members, which are not set yet. A page without a model gets an empty
// caption. No controls go into the template; OnInitDialog adds them.
plat::ui::DialogTemplate PageTemplate(int32_t page, const OptionPageSet& pages) {
  plat::ui::DialogTemplate t;
  t.id = kFirstTemplate + page;
  const COptionPageDef* model = pages.Page(page);
  t.caption = model ? model->m_title : std::string();
  t.font_face = Sjis("ＭＳ ゴシック");
  t.font_points = 8;
  t.cx = page == 0 ? 235 : 187;
  t.cy = page == 0 ? 156 : 94;
  return t;
}

// Lays one group out (the rules of the group height, row by row).
class GroupLayout {
 public:
  // `out` and `next_id` are shared by the layouts of all groups, so ids go on counting from group
  // to group. `top` is the group's upper edge, and the rows are measured from it.
  GroupLayout(std::vector<OptionControlPlan>& out, int32_t& next_id, const OptionPageSet& values, int32_t group,
              int32_t top)
      : out_(out), next_id_(next_id), values_(values), group_(group), t_(top),
        trenk2_(values.layout() == OptionLayout::kTrenk2) {}

  // Items must come in slot order, because the spacing depends on the item before. The caller
  // leaves out empty slots, so first_ means the first item present, which need not be slot 0.
  void Add(int32_t slot, const COptionItemDef& item) {
    switch (item.m_kind) {
      case OptionKind::kRadio: Switch(slot, item, Role::kRadio); break;
      case OptionKind::kCheck: Switch(slot, item, Role::kCheck); break;
      case OptionKind::kSlider: Slider(slot, static_cast<const COptionSliderDef&>(item)); break;
    }
    // Set after the item is placed: until then prev_ must still name the kind before it.
    prev_ = item.m_kind;
    first_ = false;
  }

  // The radio whose index its variable holds is the chosen one; a greyed
  // one hands the choice to the next enabled radio (wrapping), if any.
  void ChooseRadio(const COptionGroupDef& group) {
    // These pointers reach into out_, so nothing may be added to it while they are in use.
    std::vector<OptionControlPlan*> radios;
    for (OptionControlPlan& p : out_)
      if (p.group == group_ && p.role == Role::kRadio) radios.push_back(&p);
    for (size_t k = 0; k < radios.size(); ++k) {
      const auto& def = static_cast<const COptionRadioDef&>(*group.m_items[static_cast<size_t>(radios[k]->slot)]);
      if (values_.Variable(def.m_variable) != def.m_index) continue;
      OptionControlPlan* chosen = radios[k];
      if (!chosen->enabled) {
        // With three radios and a greyed choice at k = 2, the search tries 0, then 1. If both are
        // greyed too, the greyed choice itself stays checked.
        for (size_t n = 1; n < radios.size(); ++n) {
          OptionControlPlan* next = radios[(k + n) % radios.size()];
          if (next->enabled) {
            chosen = next;
            break;
          }
        }
      }
      chosen->checked = true;
      return;
    }
  }

 private:
  // The returned reference holds only until the next Make, which may move the vector's contents.
  // Ids rise by one per call, which the id distance between a slider and its check box rests on.
  OptionControlPlan& Make(Role role, int32_t slot, plat::Rect du, std::string text) {
    OptionControlPlan p;
    p.role = role;
    p.id = next_id_++;
    p.du = du;
    p.text = std::move(text);
    p.group = group_;
    p.slot = slot;
    out_.push_back(std::move(p));
    return out_.back();
  }

  // A row of radios or check boxes begins: y 12 for the group's first item,
  // else 15 down when only the row is full, 20 after the other switch kind,
  // 30 after a slider (TRENK2: 15 down, but after a slider at its bar's
  // bottom, 20 down: 15 would put the row over the bar).
  void NewRow(OptionKind kind) {
    // Four radios in a new group: three at y 12, the fourth at 27. A check box after them goes to
    // 47, or to 42 in TRENK2.
    if (first_)
      y_ = 12;
    else if (trenk2_ && prev_ == OptionKind::kSlider)
      y_ += kBarHeight;
    else if (prev_ == kind || trenk2_)
      y_ += 15;
    else
      y_ += prev_ == OptionKind::kSlider ? 30 : 20;
    c_ = 0;
  }
  // Equal to the height of the bar's rectangle in Slider; the two must change together.
  static constexpr int32_t kBarHeight = 20;

  void Switch(int32_t slot, const COptionItemDef& item, Role role) {
    const OptionKind kind = role == Role::kRadio ? OptionKind::kRadio : OptionKind::kCheck;
    if (first_ || c_ > 2 || prev_ != kind) NewRow(kind);
    const int32_t top = t_ + y_;
    plat::Rect r{12 + kColumn * c_, top, 82 + kColumn * c_, top + 10};
    // A check box first gets the width up to 221, as if it were the last of its row. When another
    // follows at c_ = 1, the one before is cut to 12..82; at c_ = 2, to 82..152.
    if (role == Role::kCheck) {
      // A continued row narrows the check box before it to its column.
      if (c_ == 1 || c_ == 2) out_[last_check_].du = plat::Rect{kColumn * c_ - 58, top, kColumn * c_ + 12, top + 10};
      r.right = 221;
    }
    OptionControlPlan& p = Make(role, slot, r, item.m_text);
    p.enabled = item.m_enabled != 0;
    // TRENK2: the group's first item starts a control group, check boxes too.
    p.group_start = trenk2_ ? first_ : role == Role::kRadio && slot == 0;
    if (role == Role::kCheck) {
      p.checked = values_.Variable(static_cast<const COptionCheckDef&>(item).m_variable) == 1;
      last_check_ = out_.size() - 1;
    }
    ++c_;
  }

  // Adds four plans in a fixed order: bar, left label, right label, then check box or caption.
  // OnInitDialog, OnOK and the last line here count on that order. For a group's first item with
  // room for labels, y_ becomes 12 + 8 = 20: the bar spans 20 to 40 below the group's top and the
  // labels 10 to 20.
  void Slider(int32_t slot, const COptionSliderDef& s) {
    if (first_)
      y_ = 12;
    else
      y_ += 20;  // also after another slider, so sliders in a row never overlap
    // The labels' room above the bar (TRENK2: only when it has labels).
    if (!trenk2_ || !s.m_leftLabel.empty() || !s.m_rightLabel.empty()) y_ += 8;
    const int32_t top = t_ + y_;
    OptionControlPlan& bar = Make(Role::kSlider, slot, plat::Rect{72, top, 222, top + 20}, std::string());
    bar.positions = s.Positions();
    bar.position = s.PositionOf(values_.Variable(s.m_variable));
    bar.page = s.PagePositions();
    // The check box follows the item's own flag alone, while the bar also needs the box to be
    // checked. Otherwise an unchecked box would grey itself and could not be turned on again.
    const bool item_enabled = s.m_enabled != 0;
    bool enabled = item_enabled;
    Make(Role::kLeftLabel, slot, plat::Rect{72, top - 10, 147, top}, s.m_leftLabel);
    Make(Role::kRightLabel, slot, plat::Rect{147, top - 10, 222, top}, s.m_rightLabel);
    if (s.m_hasCheck) {
      OptionControlPlan& box = Make(Role::kSliderCheck, slot, plat::Rect{12, top, 62, top + 10}, s.m_text);
      box.checked = values_.Variable(s.m_checkVariable) == 1;
      box.enabled = item_enabled;
      enabled = enabled && box.checked;
    } else {
      // Without a check box a plain caption takes the fourth place, so the count of four holds.
      Make(Role::kCaption, slot, plat::Rect{12, top, 72, top + 10}, s.m_text);
    }
    // The slider is the fourth entry from the end (the vector may have moved).
    out_[out_.size() - 4].enabled = enabled;
  }

  std::vector<OptionControlPlan>& out_;
  int32_t& next_id_;
  const OptionPageSet& values_;
  int32_t group_;
  int32_t t_;
  // The current row's distance below t_; c_ is the next free column in that row.
  int32_t y_ = 0;
  int32_t c_ = 0;
  OptionKind prev_ = OptionKind::kRadio;
  bool first_ = true;
  // An index and not a pointer, since out_ may move its contents as it grows.
  size_t last_check_ = 0;
  bool trenk2_;
};

}  // namespace

std::vector<OptionControlPlan> PlanOptionPage(const COptionPageDef& page, const OptionPageSet& values) {
  std::vector<OptionControlPlan> out;
  // Room for six groups of one box and up to four plans an item, a slider being the largest.
  out.reserve(6 * (1 + 4 * COptionGroupDef::kItems));
  int32_t next_id = CScenarioOptionPage::kFirstControlId;
  // Each group starts 1 unit below the one before. TRENK2's box spans its
  // own group's height from there; KOLVEN's ends at 7 + the heights so far,
  // which leaves out the gaps.
  const bool own_height = values.layout() == OptionLayout::kTrenk2;
  // With heights 40 and 30 the first box spans 7 to 47 and the second starts at 48. It ends at 78
  // in TRENK2 and at 77 in KOLVEN.
  int32_t t = 7, b = 7;
  for (int32_t g = 0; g < COptionPageDef::kGroups; ++g) {
    const COptionGroupDef* group = page.m_groups[static_cast<size_t>(g)].get();
    // A missing group takes up no height, and the groups after it keep their own index g, by which
    // the model is looked up later.
    if (!group) continue;
    b = own_height ? t + group->m_height : b + group->m_height;
    OptionControlPlan box;
    box.role = Role::kGroupBox;
    box.id = next_id++;
    box.du = plat::Rect{7, t, 228, b};
    box.text = group->m_title;
    box.group = g;
    box.group_start = true;
    out.push_back(std::move(box));
    GroupLayout layout(out, next_id, values, g, t);
    for (int32_t i = 0; i < COptionGroupDef::kItems; ++i)
      if (const COptionItemDef* item = group->m_items[static_cast<size_t>(i)].get()) layout.Add(i, *item);
    // Waits until the whole group is laid out, as the choice may pass to a later radio or wrap to
    // an earlier one.
    layout.ChooseRadio(*group);
    t += group->m_height + 1;
  }
  return out;
}

// --- The page ------------------------------------------------------------------------------

CScenarioOptionPage::CScenarioOptionPage(int32_t page, OptionPageSet& pages)
    : PropertyPage(PageTemplate(page, pages)), page_(page), pages_(pages) {}

// Starts from empty lists, so running it again does not double the entries. A page without a model
// stays empty and still counts as initialised.
bool CScenarioOptionPage::OnInitDialog() {
  plan_.clear();
  checks_.clear();
  const COptionPageDef* model = pages_.Page(page_);
  if (!model) return true;
  plan_ = PlanOptionPage(*model, pages_);
  plat::Font* font = nullptr;
  if (host()) {
    plat::FontRequest req;
    req.height = kFontPixels;
    // The current font slot is asked for only when an engine context exists. Without one, or with
    // an empty face name, the fixed Japanese face below is used.
    if (const FontRecord* rec = EngineContext::Current() ? CurrentFontSlot() : nullptr) {
      req.face = rec->face;
      req.charset = rec->charset;
    }
    if (req.face.empty()) req.face = Sjis("ＭＳ ゴシック");
    font = host()->fonts().Get(req);
  }
  using plat::ui::ControlTemplate;
  for (const OptionControlPlan& p : plan_) {
    const auto x = static_cast<int16_t>(p.du.left), y = static_cast<int16_t>(p.du.top);
    const auto cx = static_cast<int16_t>(p.du.Width()), cy = static_cast<int16_t>(p.du.Height());
    ControlTemplate t;
    switch (p.role) {
      case Role::kGroupBox: t = plat::ui::GroupBox(p.id, p.text, x, y, cx, cy, plat::ui::kGroup); break;
      case Role::kRadio:
        t = plat::ui::AutoRadioButton(p.id, p.text, x, y, cx, cy, p.group_start ? plat::ui::kGroup : 0u);
        break;
      case Role::kCheck:
      case Role::kSliderCheck:
        t = plat::ui::AutoCheckBox(p.id, p.text, x, y, cx, cy, p.group_start ? plat::ui::kGroup : 0u);
        break;
      case Role::kSlider: t = plat::ui::TrackBar(p.id, x, y, cx, cy, plat::ui::kAutoTicks); break;
      case Role::kLeftLabel:
      case Role::kCaption: t = plat::ui::LText(p.id, p.text, x, y, cx, cy); break;
      case Role::kRightLabel: t = plat::ui::RText(p.id, p.text, x, y, cx, cy); break;
    }
    if (!p.enabled) t.style |= plat::ui::kDisabled;
    plat::ui::Control* c = CreateControl(t);
    // A control that could not be made is passed over, and its plan stays in plan_.
    if (!c) continue;
    if (font) c->SetFont(font);
    if (p.checked) CheckButton(p.id, true);
    // The range is set before the position, so that the position is placed on the final scale.
    if (p.role == Role::kSlider) {
      if (plat::ui::TrackBarControl* bar = TrackBar(p.id)) {
        bar->SetRange(0, p.positions);
        bar->SetPos(p.position);
        bar->SetPageSize(p.page);
      }
    }
    if (p.role == Role::kSliderCheck) {
      const COptionItemDef* item = pages_.Item(page_, p.group, p.slot);
      // The slider is made three controls before its check box. TRENK2's
      // page keeps the first such box only: a second switches nothing.
      if (pages_.layout() != OptionLayout::kTrenk2 || checks_.empty())
        checks_.push_back(SliderCheck{p.id, p.id - 3, item && item->m_enabled != 0});
    }
  }
  return true;
}

// Writes each item to two places: the variable it is bound to and its own header value. Labels,
// captions and check boxes of sliders fall to the default case; a slider's box is read along with
// its bar.
void CScenarioOptionPage::OnOK() {
  for (const OptionControlPlan& p : plan_) {
    const COptionItemDef* item = pages_.Item(page_, p.group, p.slot);
    if (!item) continue;
    const int32_t index = OptionPageSet::ValueIndex(page_, p.group, p.slot);
    switch (p.role) {
      case Role::kCheck: {
        const int32_t on = IsButtonChecked(p.id) ? 1 : 0;
        pages_.SetVariable(static_cast<const COptionCheckDef*>(item)->m_variable, on);
        pages_.SetHeaderValue(index, on);
        break;
      }
      case Role::kRadio:
        if (IsButtonChecked(p.id)) {
          pages_.SetVariable(static_cast<const COptionRadioDef*>(item)->m_variable, item->m_index);
          pages_.SetHeaderValue(index, item->m_index);
        } else {
          // An unchosen radio marks just its own header value with -1. It leaves the variable
          // alone, which would otherwise lose the index set by the chosen radio of the same
          // variable.
          pages_.SetHeaderValue(index, -1);
        }
        break;
      case Role::kSlider: {
        const auto* s = static_cast<const COptionSliderDef*>(item);
        plat::ui::TrackBarControl* bar = TrackBar(p.id);
        // If the bar control is missing, the planned position is used, so the value stays what it
        // was at opening.
        const int32_t value = s->ValueAt(bar ? bar->pos() : p.position);
        pages_.SetVariable(s->m_variable, value);
        if (s->m_hasCheck) {
          const int32_t state = IsButtonChecked(p.id + 3) ? 1 : 0;
          pages_.SetVariable(s->m_checkVariable, state);
          // The check state goes into the upper 16 bits and the value into the lower 16: state 1
          // with value 100 gives 65536 + 100 = 65636. The mask keeps a negative value from
          // overwriting the state.
          pages_.SetHeaderValue(index, static_cast<int32_t>(static_cast<uint32_t>(state) << 16 |
                                                            (static_cast<uint32_t>(value) & 0xFFFFu)));
        } else {
          pages_.SetHeaderValue(index, value);
        }
        break;
      }
      default:
        break;
    }
  }
  SetModified(false);
  PropertyPage::OnOK();
}

void CScenarioOptionPage::OnHScroll(int32_t id, int32_t code, int32_t pos) {
  SetModified(true);
  PropertyPage::OnHScroll(id, code, pos);
}

// A slider's check box greys or frees its bar at once. The item's own flag is tested as well, so a
// disabled item's bar is not freed by its box.
bool CScenarioOptionPage::OnCommand(int32_t id, uint32_t code) {
  for (const SliderCheck& c : checks_)
    if (c.id == id) EnableControl(c.slider_id, c.item_enabled && IsButtonChecked(id));
  // Every button of the page marks it modified when clicked.
  if (code == plat::ui::kBnClicked && id >= kFirstControlId) {
    auto it = std::find_if(plan_.begin(), plan_.end(), [id](const OptionControlPlan& p) { return p.id == id; });
    if (it != plan_.end() &&
        (it->role == Role::kRadio || it->role == Role::kCheck || it->role == Role::kSliderCheck))
      SetModified(true);
  }
  return PropertyPage::OnCommand(id, code);
}

// --- The sheet's request ------------------------------------------------------------------------

std::unique_ptr<plat::ui::PropertyPage> MakeScenarioOptionPage(int32_t n, IScriptContext* script) {
  // Null comes back for a missing script, a script without option pages, or a number outside 0..4;
  // the caller must be ready for it.
  OptionPageSet* pages = script ? script->OptionPages() : nullptr;
  if (!pages) return nullptr;
  switch (n) {
    case 0: return std::make_unique<CMyPropertyPage4>(*pages);
    case 1: return std::make_unique<CMyPropertyPage5>(*pages);
    case 2: return std::make_unique<CMyPropertyPage6>(*pages);
    case 3: return std::make_unique<CMyPropertyPage7>(*pages);
    case 4: return std::make_unique<CMyPropertyPage8>(*pages);
    default: return nullptr;
  }
}

}  // namespace engine
