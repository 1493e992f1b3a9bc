// The shared input component on its own, through an owner that records
// what it is asked: the two rules of a left press, the key dispatch and its
// guards, and the repaint of the dirty rectangle.
#include "windows/panel_input.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/keys.h"

namespace engine {
namespace {

// Each callback leaves a short token, such as N2 for a normal draw of item 2 or C4 for a click, so
// a test compares the order of calls as one string. The hit test and the invalidate call go back
// into the component, so input must be set before an event is sent; it starts null.
class RecordingOwner : public IPanelInputOwner {
 public:
  bool InputAccepted() override { return accepted; }
  int32_t InputHitTest(const plat::Point* point) override { return input->ItemAt(point); }
  int32_t InputFilter(int32_t item) override { return item; }
  void InputMoveFocus(uint32_t key) override { Note("focus" + std::to_string(key)); }
  void InputDrawNormal(int32_t item, int32_t) override { Note("N" + std::to_string(item)); }
  void InputDrawHighlighted(int32_t item, int32_t) override { Note("H" + std::to_string(item)); }
  void InputDrawPressed(int32_t item, int32_t) override { Note("P" + std::to_string(item)); }
  void InputClick(int32_t item) override { Note("C" + std::to_string(item)); }
  bool InputInvalidate() override { return input->FlushDirty(); }
  void InputKey(PanelKey key, bool down, uint32_t vk, uint32_t, uint32_t) override {
    Note(std::string(down ? "down" : "up") + std::to_string(static_cast<int>(key)));
  }
  void InputRepaint(const plat::Rect& area) override { repaints.push_back(area); }
  // Empties the record as it reads it, so the next call gives only what came after; with no calls
  // the result is an empty string.
  std::string Take() {
    std::string s = calls.str();
    calls.str("");
    if (!s.empty()) s.pop_back();
    return s;
  }

  CPanelInput* input = nullptr;
  bool accepted = true;
  std::vector<plat::Rect> repaints;

 private:
  void Note(const std::string& s) { calls << s << ' '; }
  std::ostringstream calls;
};

TEST(PanelInputComponentTest, ALeftPressMarksTheItemAsTheRuleSays) {
  struct {
    CPanelInput::PressRule rule;
    int32_t hover, focus, key;
  } cases[] = {
      {CPanelInput::PressRule::kHoverAndFocus, 4, 4, kNoItem},
      {CPanelInput::PressRule::kKeyItem, kNoItem, kNoItem, 4},
  };
  // The hover starts on item 2, so under both rules a press on item 4 restores 2, draws 4 pressed,
  // then clicks it. The rule decides where 4 is kept: in the hover and the focus, or in the key
  // item with the hover cleared.
  for (auto c : cases) {
    RecordingOwner owner;
    CPanelInput input(&owner, c.rule);
    owner.input = &input;
    ASSERT_TRUE(input.SetHitRect(4, plat::Rect{0, 0, 100, 100}));
    input.m_hoverItem = 2;
    const plat::Point p{50, 50};
    input.HandleLButtonDown(&p);
    EXPECT_EQ(owner.Take(), "N2 P4 C4");
    EXPECT_EQ(input.m_hoverItem, c.hover);
    EXPECT_EQ(input.m_focusItem, c.focus);
    EXPECT_EQ(input.m_keyItem, c.key);
    EXPECT_EQ(input.m_lastClicked, 4);
  }
}

TEST(PanelInputComponentTest, KeysAreDispatchedOnlyWhenTheOwnerTakesInputAndNoButtonIsHeld) {
  RecordingOwner owner;
  CPanelInput input(&owner, CPanelInput::PressRule::kKeyItem);
  owner.input = &input;
  input.HandleKeyDown(plat::kVkEscape, 1, 0);
  input.HandleKeyUp(plat::kVkEscape, 1, 0);
  input.HandleKeyDown(plat::kVkF1 + 3, 1, 0);  // F4 counts only on its release
  input.HandleKeyUp(plat::kVkF1 + 3, 1, 0);
  input.HandleKeyDown('A', 1, 0);
  // Escape reports both ways, F4 is silent until its release gives 12, and A makes no call at all,
  // yet its press still sets the held flag.
  EXPECT_EQ(owner.Take(), "down3 up3 up12");
  EXPECT_TRUE(input.IsHeld(CPanelInput::kHeldKey));  // every key down sets it
  input.HandleKeyDown(plat::kVkReturn, 1, 0);        // not while a key is held
  input.HandleKeyUp('A', 1, 0);
  input.HandleKeyDown(plat::kVkReturn, 1, 0);
  EXPECT_EQ(owner.Take(), "down1");
  input.m_held[CPanelInput::kHeldRight] = 1;
  input.HandleKeyDown(plat::kVkTab, 1, 0);
  input.HandleKeyUp(plat::kVkTab, 1, 0);  // key releases still arrive
  EXPECT_EQ(owner.Take(), "up0");
  // With the held flags cleared, the owner's refusal is what stops the calls; unlike a held
  // button, it stops the releases as well.
  input.m_held.fill(0);
  owner.accepted = false;
  input.HandleKeyDown(plat::kVkTab, 1, 0);
  input.HandleKeyUp(plat::kVkTab, 1, 0);
  EXPECT_EQ(owner.Take(), "");
}

TEST(PanelInputComponentTest, TheDirtyRectangleIsRepaintedOnceWhenMarked) {
  RecordingOwner owner;
  CPanelInput input(&owner, CPanelInput::PressRule::kHoverAndFocus);
  input.WidenDirty(plat::Rect{5, 5, 10, 10});
  EXPECT_FALSE(input.FlushDirty());
  // The widening above kept its rectangle though nothing was painted, so this one joins it: 5,5 to
  // 10,10 and 20,30 to 40,50 give 5,5 to 40,50.
  input.AddDirtyRect(20, 30, 40, 50);
  EXPECT_TRUE(input.FlushDirty());
  ASSERT_EQ(owner.repaints.size(), 1u);
  const plat::Rect r = owner.repaints[0];
  EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{5, 5, 40, 50}));
  EXPECT_FALSE(input.FlushDirty());
}

}  // namespace
}  // namespace engine
