// The test dialog's controls driven by automation, as the player would use
// them: radio exclusivity, tab order, the track bar's keys and reports, an
// edit field taking Japanese text as CP932, the owner-drawn button's double
// click, lists, defaults and mnemonics.
#include <gtest/gtest.h>

#include "tests/platform/ui_fixture.h"

namespace plat::ui::testing {
namespace {

using Log = std::vector<std::string>;

std::string Cmd(int32_t id, uint32_t code) { return "cmd " + std::to_string(id) + " " + std::to_string(code); }
std::string Scroll(int32_t code, int32_t pos) {
  return "scroll " + std::to_string(kTrack) + " " + std::to_string(code) + " " + std::to_string(pos);
}

class ControlsTest : public UiFixture {};

TEST_F(ControlsTest, RadioButtonsOfAGroupAreExclusive) {
  TestDialog d;
  RunWith(d, [&](Driver& drv) {
    EXPECT_TRUE(d.IsButtonChecked(kRadioText));
    drv.Click(kRadioBoth);
    EXPECT_FALSE(d.IsButtonChecked(kRadioText));
    EXPECT_TRUE(d.IsButtonChecked(kRadioBoth));
    EXPECT_EQ(d.Take(), Log{Cmd(kRadioBoth, kBnClicked)});
    // The arrows move inside the group and check the radio they reach.
    drv.Key(kVkLeft);
    EXPECT_EQ(d.Focus()->id(), kRadioVoice);
    EXPECT_TRUE(d.IsButtonChecked(kRadioVoice));
    EXPECT_FALSE(d.IsButtonChecked(kRadioBoth));
    drv.Key(kVkRight);
    drv.Key(kVkRight);  // wraps round to the first
    EXPECT_TRUE(d.IsButtonChecked(kRadioText));
    int checked = 0;
    for (int32_t id : {kRadioText, kRadioVoice, kRadioBoth}) checked += d.IsButtonChecked(id);
    EXPECT_EQ(checked, 1);
    // The check box is a group of its own: clicking it leaves the radios alone.
    drv.Click(kCheckEffects);
    EXPECT_TRUE(d.IsButtonChecked(kCheckEffects));
    EXPECT_TRUE(d.IsButtonChecked(kRadioText));
    drv.Click(kCheckEffects);
    EXPECT_FALSE(d.IsButtonChecked(kCheckEffects));
    drv.Click(kIdOk);
  });
}

TEST_F(ControlsTest, TabFollowsTheTabStopsAndEntersARadioGroupAtItsCheckedButton) {
  TestDialog d;
  RunWith(d, [&](Driver& drv) {
    ASSERT_NE(d.Focus(), nullptr);
    EXPECT_EQ(d.Focus()->id(), kRadioText) << "the first tab stop has the focus at the start";
    std::vector<int32_t> order;
    for (int i = 0; i < 10; ++i) {
      drv.Key(kVkTab);
      order.push_back(d.Focus()->id());
    }
    EXPECT_EQ(order, (std::vector<int32_t>{kCheckEffects, kTrack, kEditName, kEditShown, kOwnerDrawn, kList, kCombo,
                                           kIdOk, kIdCancel, kRadioText}));
    // Backwards with Shift.
    drv.KeyDown(kVkShift);
    drv.Key(kVkTab);
    EXPECT_EQ(d.Focus()->id(), kIdCancel);
    drv.Key(kVkTab);
    EXPECT_EQ(d.Focus()->id(), kIdOk);
    drv.KeyUp(kVkShift);
    // A disabled or hidden control is passed over; into the group at its checked radio.
    d.EnableControl(kTrack, false);
    d.ShowControl(kEditShown, false);
    d.CheckRadioButton(kRadioText, kRadioBoth, kRadioBoth);
    d.GotoControl(kCheckEffects);
    drv.Key(kVkTab);
    EXPECT_EQ(d.Focus()->id(), kEditName);
    drv.Key(kVkTab);
    EXPECT_EQ(d.Focus()->id(), kOwnerDrawn);
    d.GotoControl(kIdCancel);
    drv.Key(kVkTab);
    EXPECT_EQ(d.Focus()->id(), kRadioBoth);
    drv.Key(kVkEscape);
  });
}

TEST_F(ControlsTest, TrackBarKeysMoveItAndReportEachMoveThenTheEnd) {
  TestDialog d;
  RunWith(d, [&](Driver& drv) {
    TrackBarControl* tb = d.TrackBar(kTrack);
    d.GotoControl(kTrack);
    d.Take();
    struct Case {
      uint8_t vk;
      int32_t pos;
      int32_t code;  // -1: no move report
    } cases[] = {
        {kVkRight, 129, kTbLineDown}, {kVkDown, 130, kTbLineDown}, {kVkLeft, 129, kTbLineUp},
        {kVkUp, 128, kTbLineUp},      {kVkNext, 144, kTbPageDown}, {kVkPrior, 128, kTbPageUp},
        {kVkEnd, 256, kTbBottom},     {kVkRight, 256, -1},         {kVkNext, 256, -1},
        {kVkHome, 0, kTbTop},         {kVkLeft, 0, -1},            {kVkPrior, 0, -1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(int{c.vk});
      drv.Key(c.vk);
      EXPECT_EQ(tb->pos(), c.pos);
      Log want;
      if (c.code >= 0) want.push_back(Scroll(c.code, 0));
      want.push_back(Scroll(kTbEndTrack, 0));
      EXPECT_EQ(d.Take(), want);
    }
    // The program's own moves report nothing; a drag reports the thumb.
    tb->SetPos(300);
    EXPECT_EQ(tb->pos(), 256) << "kept in range";
    EXPECT_TRUE(d.Take().empty());
    drv.SetPos(kTrack, 200);
    EXPECT_EQ(d.Take(), (Log{Scroll(kTbThumbTrack, 200), Scroll(kTbThumbPosition, 200), Scroll(kTbEndTrack, 0)}));
    // A click in the channel beside the thumb moves a page that way.
    Rect thumb = tb->ThumbRect();
    Point o = d.client_origin();
    drv.ClickAt(Point{o.x + thumb.right + 10, o.y + thumb.top + 3});
    EXPECT_EQ(tb->pos(), 216);
    EXPECT_EQ(d.Take(), (Log{Scroll(kTbPageDown, 0), Scroll(kTbEndTrack, 0)}));
    // Dragging the thumb to the right end gives the last position.
    thumb = tb->ThumbRect();
    Point grab{o.x + thumb.left + 5, o.y + thumb.top + 3};
    drv.MouseMove(grab);
    drv.MouseDown(grab);
    drv.MouseMove(Point{o.x + tb->rect().right + 40, grab.y});
    drv.MouseUp(Point{o.x + tb->rect().right + 40, grab.y});
    EXPECT_EQ(tb->pos(), 256);
    Log drag = d.Take();
    ASSERT_GE(drag.size(), 3u);
    EXPECT_EQ(drag[drag.size() - 3], Scroll(kTbThumbTrack, 256));
    EXPECT_EQ(drag[drag.size() - 2], Scroll(kTbThumbPosition, 256));
    EXPECT_EQ(drag.back(), Scroll(kTbEndTrack, 0));
    drv.Key(kVkEscape);
  });
}

TEST_F(ControlsTest, EditTakesJapaneseTextAsCp932ThroughTheTextInput) {
  TestDialog d;
  RunWith(d, [&](Driver& drv) {
    EditControl* e = d.Edit(kEditName);
    EXPECT_FALSE(platform_.TextInputActive());
    drv.Click(kEditName);
    EXPECT_TRUE(platform_.TextInputActive()) << "text input is on while the field has the focus";
    Rect screen = e->ScreenRect();
    EXPECT_EQ(platform_.text_input_area().left, screen.left);
    EXPECT_EQ(platform_.text_input_area().bottom, screen.bottom);
    d.Take();
    // The input method's composition is shown, not yet text.
    drv.Compose("にほんご");
    EXPECT_EQ(e->composition(), J("にほんご"));
    EXPECT_EQ(e->text(), "");
    drv.Type("日本語");
    EXPECT_EQ(e->text(), "\x93\xfa\x96\x7b\x8c\xea");
    EXPECT_EQ(e->composition(), "");
    EXPECT_EQ(d.Take(), Log{Cmd(kEditName, kEnChange)});
    // Characters CP932 has no code for are refused; the rest is taken.
    drv.Type("a\xF0\x9F\x98\x80\xED\x95\x9C b");  // an emoji and a Hangul syllable
    EXPECT_EQ(e->text(), "\x93\xfa\x96\x7b\x8c\xea" "a b");
    // Back space and the arrows go by whole characters.
    for (int i = 0; i < 3; ++i) drv.Key(kVkBack);
    EXPECT_EQ(e->text(), "\x93\xfa\x96\x7b\x8c\xea");
    drv.Key(kVkLeft);
    drv.Key(kVkBack);
    EXPECT_EQ(e->text(), "\x93\xfa\x8c\xea");
    EXPECT_EQ(e->caret(), 2u);
    // The limit counts bytes and never splits a character.
    e->SetLimitText(5);
    d.Take();
    drv.Key(kVkEnd);
    drv.Type("本語");
    EXPECT_EQ(e->text(), "\x93\xfa\x8c\xea" "");
    EXPECT_EQ(d.Take(), Log{Cmd(kEditName, kEnMaxText)});
    drv.Type("x");
    EXPECT_EQ(e->text(), "\x93\xfa\x8c\xea" "x");
    // Leaving the field reports it and turns text input off.
    d.Take();
    drv.Key(kVkTab);
    EXPECT_EQ(d.Take(), (Log{Cmd(kEditName, kEnKillFocus), Cmd(kEditShown, kEnSetFocus)}));
    EXPECT_FALSE(platform_.TextInputActive());
    // Set by automation: everything replaced.
    e->SetLimitText(0);
    drv.SetText(kEditName, J("名前"));
    EXPECT_EQ(e->text(), J("名前"));
    drv.Key(kVkEscape);
  });
}

TEST_F(ControlsTest, AReadOnlyEditRefusesTypingButMovesItsCaret) {
  TestDialog d;
  RunWith(d, [&](Driver& drv) {
    EditControl* e = d.Edit(kEditShown);
    std::string before = e->text();
    drv.Click(kEditShown);
    EXPECT_FALSE(platform_.TextInputActive());
    drv.Type("zz");
    drv.Key(kVkBack);
    drv.Key(kVkDelete);
    EXPECT_EQ(e->text(), before);
    drv.Key(kVkEnd);
    EXPECT_EQ(e->caret(), before.size());
    EXPECT_FALSE(drv.SetText(kEditShown, "x") && e->text() != before);
    EXPECT_EQ(e->text(), before);
    e->SetReadOnly(false);
    EXPECT_TRUE(platform_.TextInputActive());
    drv.Key(kVkEscape);
  });
}

TEST_F(ControlsTest, OwnerDrawnButtonReportsItsDoubleClickAndIsDrawnPressed) {
  TestDialog d;
  RunWith(d, [&](Driver& drv) {
    EXPECT_GT(d.draws, 0);
    d.Take();
    drv.DoubleClick(kOwnerDrawn);
    EXPECT_EQ(d.Take(), (Log{Cmd(kOwnerDrawn, kBnClicked), Cmd(kOwnerDrawn, kBnDoubleClicked)}));
    // Two presses far apart in time are two clicks.
    Rect r = d.Button(kOwnerDrawn)->ScreenRect();
    Point p{r.left + r.Width() / 2, r.top + r.Height() / 2};
    drv.Click(kOwnerDrawn);
    platform_.vclock().Advance(600);
    drv.MouseDown(p);
    EXPECT_TRUE(d.last_state & kDrawSelected);
    EXPECT_TRUE(d.last_state & kDrawFocus);
    drv.MouseUp(p);
    EXPECT_FALSE(d.last_state & kDrawSelected);
    EXPECT_EQ(d.Take(), (Log{Cmd(kOwnerDrawn, kBnClicked), Cmd(kOwnerDrawn, kBnClicked)}));
    // Released outside, a press is no click.
    platform_.vclock().Advance(600);
    drv.MouseDown(p);
    drv.MouseMove(Point{1, 1});
    drv.MouseUp(Point{1, 1});
    EXPECT_TRUE(d.Take().empty());
    drv.Key(kVkEscape);
  });
}

TEST_F(ControlsTest, ListsReportSelectionAndDoubleClick) {
  TestDialog d;
  RunWith(d, [&](Driver& drv) {
    ListBoxControl* l = d.List(kList);
    ComboBoxControl* c = d.Combo(kCombo);
    d.GotoControl(kList);
    d.Take();
    drv.Key(kVkDown);
    EXPECT_EQ(l->GetCurSel(), 0);
    drv.Key(kVkEnd);
    EXPECT_EQ(l->GetCurSel(), 3);
    drv.Key('B');
    EXPECT_EQ(l->GetCurSel(), 1) << "a letter goes to the next item starting with it";
    EXPECT_EQ(d.Take(), (Log{Cmd(kList, kLbnSelChange), Cmd(kList, kLbnSelChange), Cmd(kList, kLbnSelChange)}));
    drv.DoubleClick(kList);
    EXPECT_EQ(d.Take().back(), Cmd(kList, kLbnDblClk));
    // The drop-down list: opened by a click, an item taken by the keys.
    drv.Click(kCombo);
    EXPECT_TRUE(c->dropped());
    drv.Key(kVkDown);
    drv.Key(kVkReturn);
    EXPECT_FALSE(c->dropped());
    EXPECT_EQ(c->GetCurSel(), 2);
    Log got = d.Take();
    EXPECT_EQ(got, (Log{Cmd(kCombo, kCbnDropDown), Cmd(kCombo, kCbnCloseUp), Cmd(kCombo, kCbnSelChange)}));
    EXPECT_FALSE(d.Ended()) << "Enter in the open list is the list's";
    // A click outside the open list closes it without a choice.
    drv.Click(kCombo);
    drv.ClickAt(Point{1, 1});
    EXPECT_FALSE(c->dropped());
    EXPECT_EQ(c->GetCurSel(), 2);
    drv.Key(kVkUp);
    EXPECT_EQ(c->GetCurSel(), 1) << "closed, the arrows change the choice at once";
    drv.Key(kVkEscape);
  });
}

TEST_F(ControlsTest, EnterPressesTheDefaultAndEscapeCancels) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    int32_t result;
    const char* last;
  } cases[] = {
      {"Enter on a radio button: the default", {kVkReturn}, kIdOk, "ok"},
      {"Escape", {kVkEscape}, kIdCancel, "cancel"},
      {"Enter on the focused Cancel", {kVkTab, kVkTab, kVkTab, kVkTab, kVkTab, kVkTab, kVkTab, kVkTab, kVkTab, kVkReturn},
       kIdCancel, "cancel"},
      {"Space on the focused OK", {kVkTab, kVkTab, kVkTab, kVkTab, kVkTab, kVkTab, kVkTab, kVkTab, kVkSpace}, kIdOk, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDialog d;
    int32_t r = RunWith(d, [&](Driver& drv) {
      for (uint8_t vk : c.keys) drv.Key(vk);
    });
    EXPECT_EQ(r, c.result);
    ASSERT_FALSE(d.log.empty());
    EXPECT_EQ(d.log.back(), c.last);
  }
}

TEST_F(ControlsTest, MnemonicsClickTheirControlOrMoveToTheFieldAfterALabel) {
  TestDialog d;
  RunWith(d, [&](Driver& drv) {
    drv.KeyDown(kVkMenu);
    drv.Key('E');
    drv.KeyUp(kVkMenu);
    EXPECT_TRUE(d.IsButtonChecked(kCheckEffects));
    EXPECT_EQ(d.Focus()->id(), kCheckEffects);
    drv.Key('B');  // without Alt, while no field takes letters
    EXPECT_TRUE(d.IsButtonChecked(kRadioBoth));
    drv.Key('N');
    EXPECT_EQ(d.Focus()->id(), kEditName) << "the label's mnemonic goes to the field after it";
    drv.Key('E');
    EXPECT_TRUE(d.IsButtonChecked(kCheckEffects)) << "in the field a letter is text";
    drv.Key(kVkEscape);
  });
}

TEST_F(ControlsTest, TheCloseBoxCancelsAndTheCaptionDragsTheDialog) {
  TestDialog d;
  int32_t r = RunWith(d, [&](Driver& drv) {
    Rect f = d.frame_rect();
    Point grab{f.left + 30, f.top + 10};
    drv.MouseMove(grab);
    drv.MouseDown(grab);
    drv.MouseMove(Point{grab.x - 20, grab.y + 15});
    drv.MouseUp(Point{grab.x - 20, grab.y + 15});
    EXPECT_EQ(d.frame_rect().left, f.left - 20);
    EXPECT_EQ(d.frame_rect().top, f.top + 15);
    f = d.frame_rect();
    drv.ClickAt(Point{f.right - 12, f.top + 10});
  });
  EXPECT_EQ(r, kIdCancel);
  EXPECT_EQ(d.log.back(), "cancel");
}

}  // namespace
}  // namespace plat::ui::testing
