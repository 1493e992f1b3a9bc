/*
 * Keeps option pages as a tree of pages, groups and items, tracks the height they take up, and
 * keeps their stored values in step with variables. Placing an item recomputes its group's height
 * and then the page's layout, which can destroy groups that no longer fit, so pointers into the
 * tree must be looked up again afterwards. A newly placed item then exchanges values: a stored
 * value other than -1 goes to the variable, otherwise the variable supplies the stored value.
 * ApplyValuesToVariables later writes the stored values out for the whole tree.
 */
#include "engine/option_page_model.h"

#include <algorithm>

#include "engine/text_cut.h"

namespace engine {

namespace {

constexpr int16_t kKindGap = 10;     // between runs of different kinds
constexpr int16_t kSwitchRow = 10;   // the first row of radios or check boxes
constexpr int16_t kMoreRows = 15;    // each row after it
constexpr int16_t kSliderRow = 28;
constexpr int32_t kRunPerRow = 2;

// Checks the ranges only; the page or group at these numbers may still be absent.
bool Inside(int32_t p, int32_t g, int32_t i) {
  return p >= 0 && p < OptionPageSet::kPages && g >= 0 && g < COptionPageDef::kGroups && i >= 0 &&
         i < COptionGroupDef::kItems;
}

}  // namespace

COptionItemDef::COptionItemDef(OptionKind kind, std::string_view text, uint16_t index)
    : m_kind(kind), m_text(CutCp932(text, 32)), m_index(index) {}

// The division truncates, and the floor of 1 keeps PositionOf from dividing by zero when the range
// is smaller than the number of positions.
int32_t COptionSliderDef::Step() const {
  return std::max((static_cast<int32_t>(m_maximum) - m_minimum) / Positions(), 1);
}

// Rounds down to a whole position and clamps at both ends: with minimum 0 and step 5, the value 13
// gives position 2, and a value below the minimum gives 0.
int32_t COptionSliderDef::PositionOf(int32_t value) const {
  return std::min(std::max(value - m_minimum, 0) / Step(), Positions());
}

int32_t COptionSliderDef::ValueAt(int32_t position) const {
  if (position <= 0) return m_minimum;
  // The truncated step may not reach the maximum, so the last position answers it directly. For 0
  // to 255 in 10 positions the step is 25: position 9 gives 225 and position 10 gives 255, not
  // 250.
  if (position >= Positions()) return m_maximum;
  return m_minimum + position * Step();
}

int32_t COptionSliderDef::PagePositions() const { return std::max(m_pageSize / Step(), 1); }

// --- Group -----------------------------------------------------------------------

COptionGroupDef::COptionGroupDef(std::string_view title) : m_title(CutCp932(title, kTitleBytes)) {}

void COptionGroupDef::DeleteItems() {
  for (auto& item : m_items) item.reset();
  ComputeHeight();
}

void COptionGroupDef::RemoveItem(int32_t i) {
  if (i < 0 || i >= kItems) return;
  m_items[static_cast<size_t>(i)].reset();
  ComputeHeight();
}

// Walks the items in slot order and skips empty slots, so only the kinds of neighbouring items
// matter. A radio followed by a slider adds 10 + 10 + 28 = 48 to kEmptyHeight; a second slider
// right after it adds 28 with no gap.
void COptionGroupDef::ComputeHeight() {
  int32_t h = kEmptyHeight;
  bool first = true;
  OptionKind prev = OptionKind::kRadio;
  int32_t run = 0;
  for (const auto& item : m_items) {
    if (!item) continue;
    if (item->m_kind == OptionKind::kSlider) {
      if (!first && prev != OptionKind::kSlider) h += kKindGap;
      h += kSliderRow;
      run = 0;
    } else if (first || item->m_kind != prev) {
      if (!first) h += kKindGap;
      h += kSwitchRow;
      run = 0;
    } else if (++run > kRunPerRow) {
      // The fourth switch of a run raises the counter to 3, adds a row and leaves it at 1, so the
      // sixth adds the next row.
      run -= kRunPerRow;
      h += kMoreRows;
    }
    prev = item->m_kind;
    first = false;
  }
  m_height = static_cast<int16_t>(h);
}

// --- Page ----------------------------------------------------------------------------

void COptionPageDef::DeleteGroups() {
  for (auto& g : m_groups) g.reset();
  m_height = 0;
}

void COptionPageDef::RemoveGroup(int32_t g) {
  if (g < 0 || g >= kGroups) return;
  m_groups[static_cast<size_t>(g)].reset();
  Relayout();
}

// Replaces a group already in the slot together with its items. The new group may be gone again on
// return if the page has no room for it.
void COptionPageDef::SetGroup(int32_t g, std::string_view title) {
  if (g < 0 || g >= kGroups) return;
  m_groups[static_cast<size_t>(g)] = std::make_unique<COptionGroupDef>(title);
  Relayout();
}

// Adds up the group heights in slot order. The first group that does not fit is destroyed along
// with every later one, even a smaller one that would fit, so the page never shows a gap in its
// sequence.
void COptionPageDef::Relayout() {
  int32_t h = 0;
  bool dropping = false, first = true;
  for (auto& g : m_groups) {
    if (!g) continue;
    // The gap counts only between placed boxes, never before the first one kept.
    const int32_t next = h + (m_placedBoxes && !first ? kGroupGap : 0) + g->m_height;
    const bool fits = m_placedBoxes ? kFirstTop + next <= kPageBottom : next <= kMaxHeight;
    if (dropping || !fits) {
      dropping = true;
      g.reset();
      continue;
    }
    h = next;
    first = false;
  }
  m_height = static_cast<int16_t>(h);
}

// --- The set -----------------------------------------------------------------------------

COptionPageDef* OptionPageSet::Page(int32_t p) const {
  return p >= 0 && p < kPages ? m_optionPages[static_cast<size_t>(p)].get() : nullptr;
}

COptionGroupDef* OptionPageSet::Group(int32_t p, int32_t g) const {
  COptionPageDef* page = Page(p);
  return page && g >= 0 && g < COptionPageDef::kGroups ? page->m_groups[static_cast<size_t>(g)].get() : nullptr;
}

COptionItemDef* OptionPageSet::Item(int32_t p, int32_t g, int32_t i) const {
  COptionGroupDef* group = Group(p, g);
  return group && i >= 0 && i < COptionGroupDef::kItems ? group->m_items[static_cast<size_t>(i)].get() : nullptr;
}

// The layout is remembered for pages defined later and applied to existing ones at once. Groups
// dropped by this do not come back when the layout is changed again.
void OptionPageSet::SetLayout(OptionLayout layout) {
  layout_ = layout;
  for (auto& page : m_optionPages) {
    if (!page) continue;
    page->m_placedBoxes = layout == OptionLayout::kTrenk2;
    page->Relayout();
  }
}

void OptionPageSet::DefinePage(int32_t p, std::string_view title) {
  if (p < 0 || p >= kPages) return;
  auto& slot = m_optionPages[static_cast<size_t>(p)];
  // The old page goes first, so defining a page with an empty title is the way to remove it.
  slot.reset();
  title = title.substr(0, title.find('\0'));
  if (title.empty()) return;
  slot = std::make_unique<COptionPageDef>(title);
  slot->m_placedBoxes = layout_ == OptionLayout::kTrenk2;
}

void OptionPageSet::DefineGroup(int32_t p, int32_t g, std::string_view title) {
  if (COptionPageDef* page = Page(p)) page->SetGroup(g, title);
}

// Takes ownership of the item, which is destroyed if the place is out of range or the group is
// absent. An item already in the slot is replaced.
COptionItemDef* OptionPageSet::Place(int32_t p, int32_t g, int32_t i, std::unique_ptr<COptionItemDef> item) {
  if (!Inside(p, g, i)) return nullptr;
  COptionGroupDef* group = Group(p, g);
  if (!group) return nullptr;
  group->m_items[static_cast<size_t>(i)] = std::move(item);
  group->ComputeHeight();
  Page(p)->Relayout();
  // The new height may have pushed the group off the page.
  return Item(p, g, i);
}

// A header value of -1 means nothing is stored yet. In that case only the variable's low byte is
// taken: 0x0102 is stored as 2.
void OptionPageSet::ExchangeSwitchValue(int32_t index, uint16_t variable) {
  const int32_t v = HeaderValue(index);
  if (v != -1)
    SetVariable(variable, v);
  else
    SetHeaderValue(index, Variable(variable) & 0xFF);
}

void OptionPageSet::AddRadio(int32_t p, int32_t g, int32_t i, uint16_t variable, std::string_view text) {
  if (!Inside(p, g, i) || !Group(p, g)) return;
  if (Place(p, g, i, std::make_unique<COptionRadioDef>(text, static_cast<uint16_t>(i), variable)))
    ExchangeSwitchValue(ValueIndex(p, g, i), variable);
}

void OptionPageSet::AddCheck(int32_t p, int32_t g, int32_t i, uint16_t variable, std::string_view text) {
  if (!Inside(p, g, i) || !Group(p, g)) return;
  if (Place(p, g, i, std::make_unique<COptionCheckDef>(text, static_cast<uint16_t>(i), variable)))
    ExchangeSwitchValue(ValueIndex(p, g, i), variable);
}

void OptionPageSet::AddSlider(int32_t p, int32_t g, int32_t i, std::unique_ptr<COptionSliderDef> slider) {
  if (!slider || !Inside(p, g, i) || !Group(p, g)) return;
  slider->m_index = static_cast<uint16_t>(i);
  // These are copied out now because the pointer is empty once the slider has been moved into
  // Place.
  const uint16_t var = slider->m_variable, check = slider->m_checkVariable;
  const bool has_check = slider->m_hasCheck != 0;
  // Set before the exchange below, so that without a stored value the slider's initial value is
  // what gets stored.
  SetVariable(var, slider->m_initial);
  if (!Place(p, g, i, std::move(slider))) return;
  const int32_t index = ValueIndex(p, g, i);
  const int32_t v = HeaderValue(index);
  if (has_check) {
    if (v == -1) {
      // The check state takes the high 16 bits and the slider value the low 16: check 1 with value
      // 50 is stored as 0x00010032. The branch below splits it the same way.
      const uint32_t composed = static_cast<uint32_t>(Variable(check)) << 16 |
                                (static_cast<uint32_t>(Variable(var)) & 0xFFFFu);
      SetHeaderValue(index, static_cast<int32_t>(composed));
    } else {
      SetVariable(var, v & 0xFFFF);
      SetVariable(check, v >> 16);
    }
  } else if (v == -1) {
    SetHeaderValue(index, Variable(var));
  } else {
    SetVariable(var, v);
  }
}

void OptionPageSet::SetItemEnabled(int32_t p, int32_t g, int32_t i, bool enabled) {
  if (COptionItemDef* item = Item(p, g, i)) item->m_enabled = enabled ? 1 : 0;
}

// Items are visited in page, group and slot order, so if two name the same variable, the later
// write stands. Radios and sliders without a check box leave their variable alone while nothing is
// stored.
void OptionPageSet::ApplyValuesToVariables() {
  for (int32_t p = 0; p < kPages; ++p) {
    for (int32_t g = 0; g < COptionPageDef::kGroups; ++g) {
      for (int32_t i = 0; i < COptionGroupDef::kItems; ++i) {
        const COptionItemDef* item = Item(p, g, i);
        if (!item) continue;
        const int32_t v = HeaderValue(ValueIndex(p, g, i));
        switch (item->m_kind) {
          case OptionKind::kRadio:
            if (v != -1) SetVariable(static_cast<const COptionRadioDef*>(item)->m_variable, v);
            break;
          case OptionKind::kCheck:
            SetVariable(static_cast<const COptionCheckDef*>(item)->m_variable, v);
            break;
          case OptionKind::kSlider: {
            const auto* s = static_cast<const COptionSliderDef*>(item);
            if (s->m_hasCheck) {
              SetVariable(s->m_checkVariable, v >> 16);
              SetVariable(s->m_variable, v & 0xFFFF);
            } else if (v != -1) {
              SetVariable(s->m_variable, v);
            }
            break;
          }
        }
      }
    }
  }
}

}  // namespace engine
