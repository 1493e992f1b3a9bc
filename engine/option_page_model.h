// The scenario's own option pages of the settings sheet: up to five pages,
// each of up to six titled groups of up to 24 items (radio buttons, check
// boxes, sliders) bound to script variables. The script's commands describe
// them; the settings sheet's pages show them and write them back. Each
// item's current value is also kept in the save file's header (720 values,
// index (page x 6 + group) x 24 + item, -1 = not set), so the choices outlive
// a run and come back into the variables after every load.
//
// Header forms: a radio stores its index while it is the chosen one and -1
// otherwise; a check box 0 or 1; a slider with a check box its value in the
// low 16 bits and the check state in the high 16 bits; a slider without a
// check box its whole value (its check variable is never touched).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

enum class OptionKind : uint8_t { kRadio = 0, kCheck = 1, kSlider = 2 };

struct COptionItemDef {
  COptionItemDef(OptionKind kind, std::string_view text, uint16_t index);
  virtual ~COptionItemDef() = default;
  OptionKind m_kind;
  std::string m_text;  // at most 32 bytes
  uint16_t m_index;    // the item's number in its group
  uint8_t m_enabled = 1;
};

struct COptionRadioDef final : COptionItemDef {
  COptionRadioDef(std::string_view text, uint16_t index, uint16_t variable)
      : COptionItemDef(OptionKind::kRadio, text, index), m_variable(variable) {}
  uint16_t m_variable;
};

struct COptionCheckDef final : COptionItemDef {
  COptionCheckDef(std::string_view text, uint16_t index, uint16_t variable)
      : COptionItemDef(OptionKind::kCheck, text, index), m_variable(variable) {}
  uint16_t m_variable;
};

struct COptionSliderDef final : COptionItemDef {
  COptionSliderDef(std::string_view caption, uint16_t index) : COptionItemDef(OptionKind::kSlider, caption, index) {}
  // m_text is the caption left of the control.
  std::string m_leftLabel;
  std::string m_rightLabel;
  uint16_t m_positions = 0;  // 0 is taken as 1
  int16_t m_minimum = 0;
  int16_t m_maximum = 0;
  uint16_t m_pageSize = 0;
  int16_t m_initial = 0;
  uint16_t m_checkVariable = 0;
  uint16_t m_variable = 0;
  uint32_t m_hasCheck = 0;

  // The number of positions the control has (at least 1).
  int32_t Positions() const { return m_positions ? m_positions : 1; }
  // Value units per position; at least 1, so a range narrower than the
  // positions never divides by zero.
  int32_t Step() const;
  // The control's position for a value, and the value of a position.
  int32_t PositionOf(int32_t value) const;
  int32_t ValueAt(int32_t position) const;
  // The control's page size in positions (at least 1).
  int32_t PagePositions() const;
};

struct COptionGroupDef {
  static constexpr int32_t kItems = 24;
  static constexpr size_t kTitleBytes = 55;
  static constexpr int16_t kEmptyHeight = 17;

  explicit COptionGroupDef(std::string_view title);
  void DeleteItems();
  // Deletes item i and computes the height again.
  void RemoveItem(int32_t i);
  // The layout height in dialog units.
  void ComputeHeight();

  std::string m_title;  // at most 55 bytes, cut on a character boundary
  int16_t m_height = kEmptyHeight;
  std::array<std::unique_ptr<COptionItemDef>, kItems> m_items;
};

struct COptionPageDef {
  static constexpr int32_t kGroups = 6;
  // The height the groups of a page may take together.
  static constexpr int32_t kMaxHeight = 162;
  // Where the page places its group boxes: from 7 down, 1 unit apart, and
  // the bottom of the sheet's page area (its largest template).
  static constexpr int32_t kFirstTop = 7, kGroupGap = 1, kPageBottom = 156;

  explicit COptionPageDef(std::string_view title) : m_title(title) {}
  void DeleteGroups();
  void RemoveGroup(int32_t g);
  // Replaces group g by a new empty group and lays the page out again.
  void SetGroup(int32_t g, std::string_view title);
  // The page height; a group that does not fit any more, and every group
  // after it, is deleted. KOLVEN's model sums the heights alone (up to
  // kMaxHeight); with m_placedBoxes the groups must fit as the page places
  // them (the first top, the gaps) above kPageBottom, and the height
  // counts the gaps.
  void Relayout();

  std::string m_title;
  int16_t m_height = 0;
  bool m_placedBoxes = false;
  std::array<std::unique_ptr<COptionGroupDef>, kGroups> m_groups;
};

// How a program lays its option pages out: KOLVEN's rows (20 down after the
// other switch kind, 30 after a slider) or TRENK2's (every row 15 down, a
// slider 20 down and 8 more only with labels, every group's first item
// starting a control group, one enable box switching its slider a page).
enum class OptionLayout : uint8_t { kKolven, kTrenk2 };

// The five page models with the variables and the header values they are
// bound to (the script context gives both).
class OptionPageSet {
 public:
  static constexpr int32_t kPages = 5;
  static constexpr int32_t kValues = kPages * COptionPageDef::kGroups * COptionGroupDef::kItems;

  virtual ~OptionPageSet() = default;

  // The variables and the header values behind the items.
  virtual int32_t Variable(uint32_t i) const = 0;
  virtual void SetVariable(uint32_t i, int32_t v) = 0;
  // -1 for not set (also without a save file).
  virtual int32_t HeaderValue(int32_t index) const = 0;
  virtual void SetHeaderValue(int32_t index, int32_t v) = 0;

  static int32_t ValueIndex(int32_t page, int32_t group, int32_t item) {
    return (page * COptionPageDef::kGroups + group) * COptionGroupDef::kItems + item;
  }

  COptionPageDef* Page(int32_t p) const;
  COptionGroupDef* Group(int32_t p, int32_t g) const;
  COptionItemDef* Item(int32_t p, int32_t g, int32_t i) const;
  bool HasPage(int32_t p) const { return Page(p) != nullptr; }

  // The script's commands. A page of 5 or more, a group of 6 or more, an
  // item of 24 or more, or a missing page or group makes a command do nothing.
  // Deletes page p's model; a non-empty title makes a new one.
  void DefinePage(int32_t p, std::string_view title);
  void DefineGroup(int32_t p, int32_t g, std::string_view title);
  // The item replaces the one in its slot; the variable then takes the
  // header value, or the header takes the variable's.
  void AddRadio(int32_t p, int32_t g, int32_t i, uint16_t variable, std::string_view text);
  void AddCheck(int32_t p, int32_t g, int32_t i, uint16_t variable, std::string_view text);
  // `slider`'s index is set to i; its variable is given its initial value first.
  void AddSlider(int32_t p, int32_t g, int32_t i, std::unique_ptr<COptionSliderDef> slider);
  void SetItemEnabled(int32_t p, int32_t g, int32_t i, bool enabled);

  // Every item's header value into its variables (after a slot load).
  void ApplyValuesToVariables();

  OptionLayout layout() const { return layout_; }
  // TRENK2's layout also keeps every page's groups inside the page.
  void SetLayout(OptionLayout layout);

  std::array<std::unique_ptr<COptionPageDef>, kPages> m_optionPages;

 private:
  // Puts `item` in its slot and lays the group and the page out again; the
  // item, or null when the layout dropped its group.
  COptionItemDef* Place(int32_t p, int32_t g, int32_t i, std::unique_ptr<COptionItemDef> item);
  void ExchangeSwitchValue(int32_t index, uint16_t variable);

  OptionLayout layout_ = OptionLayout::kKolven;
};

// The pages of a program whose save file keeps no option values (SORBE,
// DORVA, PELIM): the items are bound to variables only, no header value is
// ever set or read (every one reads as not set), so nothing of the pages
// is stored besides the variables.
class VariableOptionPages final : public OptionPageSet {
 public:
  // How the pages reach the variables they are bound to.
  struct Binding {
    std::function<int32_t(uint32_t)> read;
    std::function<void(uint32_t, int32_t)> write;
  };
  explicit VariableOptionPages(Binding binding) : binding_(std::move(binding)) {}
  int32_t Variable(uint32_t i) const override { return binding_.read ? binding_.read(i) : 0; }
  void SetVariable(uint32_t i, int32_t v) override {
    if (binding_.write) binding_.write(i, v);
  }
  int32_t HeaderValue(int32_t) const override { return -1; }
  void SetHeaderValue(int32_t, int32_t) override {}

 private:
  Binding binding_;
};

}  // namespace engine
