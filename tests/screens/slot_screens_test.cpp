// The load and save screens on the fixture art through the screen manager,
// with a recording game side: the page they open on and the newest mark,
// the page changes of the tabs, the wheel and the page keys (with their
// wraps, on key release, never in the confirmation view), the confirmation
// views and their overlays, saving and loading with their failures, the
// panel sounds; and the tiles' texts (dates per language, the English word
// wrap, the byte cut of the other languages) as tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fixtures/pixel_near.h"
#include "fixtures/slot_screen_art.h"
#include "platform/keys.h"
#include "screen_world.h"
#include "screens/slot_screens.h"
#include "screens/slot_text.h"

namespace engine {
namespace {

using Art = fixtures::SlotArt;
using testing::ScreenWorld;

constexpr uint32_t kCapture = 0x303030;  // the screen the world's capture gives

using fixtures::NearRgb;

// Stands for the game's side of saving. It keeps the used slots and the newest one, which the
// screens ask for, and logs the actions in one list so that their order can be checked.
class RecordingSlots final : public ISaveSlotService {
 public:
  int32_t FindNewestSlot() override { return newest; }
  bool IsSaveSlotUsed(int32_t slot) override { return used.count(slot) != 0; }
  // The attempt is logged before the outcome is decided, so a failed save is in the list too. Only
  // a successful one marks the slot as used and makes it the newest, as a real save would.
  bool SaveToSlot(int32_t slot) override {
    calls.push_back("save " + std::to_string(slot));
    if (!save_ok) return false;
    used.insert(slot);
    newest = slot;
    return true;
  }
  bool LoadSlotAndResume(int32_t slot) override {
    calls.push_back("load " + std::to_string(slot));
    return load_ok;
  }
  // Reports success without drawing, so the strip keeps the grey that the fixture gave it. The
  // reads have a list of their own and do not disturb the exact comparisons of calls.
  bool ReadSlotThumbnail(int32_t slot, CSurface&) override {
    thumbnail_reads.push_back(slot);
    return true;
  }
  void CommitScreens() override { calls.push_back("commit"); }
  void CloseFramePlayer() override { calls.push_back("close player"); }

  std::set<int32_t> used;
  // -1 means that there is no save at all.
  int32_t newest = -1;
  bool save_ok = true;
  bool load_ok = true;
  std::vector<std::string> calls;
  std::vector<int32_t> thumbnail_reads;
};

plat::Point Centre(const plat::Rect& r) { return plat::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// Offsets count from the tile's top left corner, and the place of tile i is asked of the screen
// itself, so the tests follow its layout.
plat::Point TileAt(int32_t i, int32_t dx, int32_t dy) {
  const plat::Point p = CSlotScreen::TilePosition(i);
  return plat::Point{p.x + dx, p.y + dy};
}
// A point of the tile's mark and of its thumbnail.
plat::Point MarkOf(int32_t i) { return TileAt(i, 104 + 4, 8 + 4); }
// The thumbnail begins 4 pixels inside the tile. Another 10 land well within it, away from the
// edge.
plat::Point ThumbOf(int32_t i) { return TileAt(i, 4 + 10, 4 + 10); }

class SlotScreenTest : public ::testing::Test {
 protected:
  // The lambda takes its own share of the service, which is possible in this list only because
  // slots is declared before w. The screens and the test then work on the same object.
  SlotScreenTest()
      : slots(std::make_shared<RecordingSlots>()), w([s = slots](int32_t n) -> std::unique_ptr<CPanel> {
          // Only the two slot screens are made and every other number gets null, so these tests
          // must not open other screens.
          if (n == CScreenManager::kSave) return std::make_unique<CSaveScreen>(s);
          if (n == CScreenManager::kLoad) return std::make_unique<CLoadScreen>(s);
          return nullptr;
        }) {
    w.world.AddImages(fixtures::SlotScreenArt());
    // The fades end at once on the manager's copy of the screen (the world's
    // timed fade would draw on a copy of its own).
    w.world.effect_speed = 100;
    EXPECT_TRUE(w.manager.Init());
    // The strip exists only after Init. One flat grey makes a thumbnail easy to tell from the tile
    // art around it.
    w.manager.ThumbnailStrip()->Fill(0x20, 0x20, 0x20);
    for (const char* name : {"TITLE01.WAV", "TITLE02.WAV", "TITLE03.WAV"}) w.world.sound_files[std::string("se:") + name] = 1;
  }
  // Slots used, the newest one, each with a save time in the world.
  void Use(std::set<int32_t> used, int32_t newest) {
    // Replaces the whole state of the service, so a loop can start each pass afresh. It must come
    // before Open, since the screen picks its page from the newest slot as it opens.
    slots->used = used;
    slots->newest = newest;
    for (int32_t s : used) w.world.slot_info[s] = {};
  }
  // The cast holds for the save and load numbers only, as nothing else is built here.
  CSlotScreen& Screen(int32_t n) { return *static_cast<CSlotScreen*>(w.manager.Screen(n)); }
  // Opens screen n and steps once, so it is drawn and takes input.
  CSlotScreen& Open(int32_t n) {
    EXPECT_TRUE(n == CScreenManager::kSave ? w.manager.OpenSave() : w.manager.OpenLoad());
    // The frame ends the opening, as the fades are set to finish at once. Until then the screen is
    // not active, and the check after it stops a test from clicking too early without notice.
    w.manager.OnFrame(t += 50);
    EXPECT_EQ(Screen(n).m_state, CPanel::kActive);
    return Screen(n);
  }
  // Sends a press and a release at one point but no mouse move, so it causes no hover sound.
  void Click(plat::Point p) {
    w.manager.OnLButtonDown(0, &p);
    w.manager.OnLButtonUp(0, &p);
  }
  void Key(uint32_t vk) {
    w.manager.OnKeyDown(vk, 0, 0);
    w.manager.OnKeyUp(vk, 0, 0);
  }
  void StepUntilClosed() {
    // At most four frames are run, so a screen that fails to close cannot hang the test. Callers
    // check IsAnyOpen themselves.
    for (int i = 0; i < 4 && w.manager.IsAnyOpen(); ++i) w.manager.OnFrame(t += 50);
    w.manager.OnFrame(t += 50);
  }
  uint32_t Frame(plat::Point p) { return w.world.Frame(p.x, p.y); }
  // Taking the sounds also clears them, so each call covers only what was loaded since the last
  // one. Events other than loads are dropped.
  std::vector<std::string> SoundsLoaded() {
    std::vector<std::string> names;
    for (const testing::SoundEvent& e : w.world.TakeSound())
      if (e.what == "load") names.push_back(e.name);
    return names;
  }

  // Must stay above w, because the constructor copies this pointer while it builds w.
  std::shared_ptr<RecordingSlots> slots;
  ScreenWorld w;
  uint32_t t = 0;
};

TEST_F(SlotScreenTest, BothScreensOpenOnTheNewestSlotsPageWithItsMark) {
  // With ten slots a page, slot 27 is tile 7 of page 2 and slot 3 is tile 3 of page 0. One newest
  // and one older save are enough to see both marks.
  Use({3, 27}, 27);
  // Both screens run one after the other in the same world, so the first must be fully closed
  // before the second is opened.
  for (int32_t n : {CScreenManager::kLoad, CScreenManager::kSave}) {
    SCOPED_TRACE(n);
    const uint32_t background = n == CScreenManager::kSave ? Art::kSaveBackground : Art::kLoadBackground;
    CSlotScreen& s = Open(n);
    EXPECT_EQ(s.m_page, 2);
    EXPECT_EQ(s.m_newestSlot, 27);
    // Page numbers count from 0. The second argument of TabColour is the button's state: 2 is
    // pressed and 0 is at rest.
    EXPECT_TRUE(NearRgb(Frame(Centre(fixtures::SlotTabRect(2))), Art::TabColour(2, 2))) << "tab 3 pressed";
    EXPECT_TRUE(NearRgb(Frame(Centre(fixtures::SlotTabRect(0))), Art::TabColour(0, 0)));
    EXPECT_TRUE(NearRgb(Frame(MarkOf(7)), Art::kNewestMark)) << "slot 27 carries the newest mark";
    EXPECT_TRUE(NearRgb(Frame(ThumbOf(7)), 0x202020)) << "its thumbnail from the strip";
    EXPECT_TRUE(NearRgb(Frame(MarkOf(6)), background)) << "slot 26 is a bare tile";
    EXPECT_TRUE(NearRgb(Frame(Centre(fixtures::kSlotReturnRect)), Art::kReturn[0]));
    // Page 1: slot 3 with the plain mark.
    Click(Centre(fixtures::SlotTabRect(0)));
    EXPECT_EQ(s.m_page, 0);
    EXPECT_TRUE(NearRgb(Frame(MarkOf(3)), Art::kPlainMark));
    EXPECT_TRUE(NearRgb(Frame(Centre(fixtures::SlotTabRect(0))), Art::TabColour(0, 2)));
    // On the page view Escape closes the screen. In the confirmation view it would only go back to
    // the page.
    Key(plat::kVkEscape);
    StepUntilClosed();
    EXPECT_FALSE(w.manager.IsAnyOpen());
    EXPECT_TRUE(NearRgb(Frame(MarkOf(3)), kCapture)) << "the screen under it is back";
  }
}

TEST_F(SlotScreenTest, WithoutSavesPageOneShowsNoMarkAndTheLoadScreenOffersNoSlot) {
  CSlotScreen& s = Open(CScreenManager::kLoad);
  EXPECT_EQ(s.m_page, 0);
  EXPECT_EQ(s.m_newestSlot, -1);
  for (int32_t i = 0; i < 10; ++i) EXPECT_TRUE(NearRgb(Frame(MarkOf(i)), Art::kLoadBackground)) << i;
  // Drops the sounds of the opening, so the checks below see only what the clicks cause.
  w.world.TakeSound();
  // The tile has no save behind it, so the load screen must neither ask for confirmation nor play
  // the sound of a choice.
  Click(TileAt(0, 20, 20));
  EXPECT_EQ(s.m_mode, CSlotScreen::kModePage);
  EXPECT_TRUE(SoundsLoaded().empty()) << "a slot that is not in use cannot be chosen";
  Click(Centre(fixtures::SlotTabRect(3)));
  EXPECT_EQ(s.m_page, 3) << "the tabs still change pages";
  EXPECT_EQ(SoundsLoaded(), std::vector<std::string>{"TITLE01.WAV"});
}

TEST_F(SlotScreenTest, WheelAndPageKeysWrapAndTheKeysActOnRelease) {
  enum Input { kToward, kAway, kPageDown, kPageUp };
  // Turning the wheel towards the user or pressing Page Down goes one page on, the opposite goes
  // one back. The pages form a ring of five, so 4 leads to 0 and 0 back to 4.
  struct Row {
    int32_t screen;
    int32_t start;
    Input input;
    int32_t page;
  } rows[] = {
      {CScreenManager::kLoad, 4, kToward, 0}, {CScreenManager::kLoad, 0, kAway, 4},
      {CScreenManager::kSave, 2, kToward, 3}, {CScreenManager::kSave, 2, kAway, 1},
      {CScreenManager::kLoad, 4, kPageDown, 0}, {CScreenManager::kSave, 0, kPageUp, 4},
      {CScreenManager::kSave, 1, kPageDown, 2}, {CScreenManager::kLoad, 3, kPageUp, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "screen " << r.screen << " from page " << r.start << " input " << r.input);
    // The start page is chosen through the newest slot: for page 4 slot 40 is in use, and 40 / 10
    // = 4.
    Use({10 * r.start}, 10 * r.start);
    CSlotScreen& s = Open(r.screen);
    ASSERT_EQ(s.m_page, r.start);
    plat::Point nowhere{0, 0};
    if (r.input == kToward || r.input == kAway) {
      // One notch of the wheel is 120 and is negative towards the user. The pointer's place does
      // not matter, so a corner away from all controls will do.
      w.manager.OnMouseWheel(0, r.input == kToward ? -120 : 120, &nowhere);
    } else {
      const uint32_t vk = r.input == kPageDown ? plat::kVkNext : plat::kVkPrior;
      // Press and release are sent apart here, and not through Key, so that the page can be
      // checked between them.
      w.manager.OnKeyDown(vk, 0, 0);
      EXPECT_EQ(s.m_page, r.start) << "nothing happens while the key is down";
      w.manager.OnKeyUp(vk, 0, 0);
    }
    EXPECT_EQ(s.m_page, r.page);
    EXPECT_TRUE(NearRgb(Frame(Centre(fixtures::SlotTabRect(r.page))), Art::TabColour(r.page, 2)));
    Key(plat::kVkEscape);
    StepUntilClosed();
  }
}

TEST_F(SlotScreenTest, TheConfirmationViewIgnoresPageChangesAndEscapeOrTheRightButtonAnswerNo) {
  Use({3, 27}, 27);
  CSlotScreen& s = Open(CScreenManager::kSave);
  plat::Point nowhere{0, 0};
  // Escape is tried first and once more at the end, so that it is also seen to work after the
  // right button and the No button have been used.
  for (int input = 0; input < 4; ++input) {
    SCOPED_TRACE(input);
    // Tile 1 on page 2 is slot 21. It is unused, but the save screen lets it be chosen, unlike the
    // load screen.
    Click(TileAt(1, 20, 20));
    ASSERT_EQ(s.m_mode, CSlotScreen::kModeConfirm);
    EXPECT_EQ(s.m_selectedSlot, 21);
    // Both the wheel and Page Down would move to page 3 if they got through, and the page drawn
    // afterwards would be the wrong one.
    w.manager.OnMouseWheel(0, -120, &nowhere);
    Key(plat::kVkNext);
    EXPECT_EQ(s.m_page, 2) << "no page change in the confirmation view";
    if (input == 0) Key(plat::kVkEscape);
    if (input == 1) w.manager.OnRButtonDown(0, &nowhere);
    if (input == 2) Click(Centre(fixtures::kSlotNoRect));
    if (input == 3) Key(plat::kVkEscape);
    EXPECT_EQ(s.m_mode, CSlotScreen::kModePage);
    // Saying no leaves only the confirmation. The same key on the page would close the whole
    // screen, so one press must not do both.
    EXPECT_TRUE(s.m_open);
    EXPECT_TRUE(NearRgb(Frame(MarkOf(7)), Art::kNewestMark)) << "the page is back";
  }
  EXPECT_TRUE(slots->calls.empty()) << "nothing was saved";
}

TEST_F(SlotScreenTest, SavingMovesTheNewestMarkAndAFailedSaveLeavesTheSlotUnused) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    // Undoes the first pass, which made slot 22 used and newest. Without this the failing pass
    // would open with the save already there.
    Use({3, 27}, 27);
    slots->save_ok = ok;
    slots->calls.clear();
    slots->thumbnail_reads.clear();
    CSlotScreen& s = Open(CScreenManager::kSave);
    // Five pages of ten slots make 50 reads. The list is cleared next, so that only reads caused
    // by the save remain.
    EXPECT_EQ(slots->thumbnail_reads.size(), 50u) << "every row of the strip is read at opening";
    slots->thumbnail_reads.clear();
    Click(TileAt(2, 20, 20));  // slot 22, empty
    EXPECT_TRUE(NearRgb(Frame(plat::Point{130, 130}), Art::kSaveBox)) << "the empty slot's overlay";
    // The confirmation opens with Yes in state 1, highlighted, and No at rest, before the mouse
    // has moved at all.
    EXPECT_TRUE(NearRgb(Frame(Centre(fixtures::kSlotYesRect)), Art::kYes[1])) << "yes highlighted";
    EXPECT_TRUE(NearRgb(Frame(Centre(fixtures::kSlotNoRect)), Art::kNo[0]));
    Click(Centre(fixtures::kSlotYesRect));
    EXPECT_EQ(s.m_mode, CSlotScreen::kModePage);
    if (ok) {
      EXPECT_EQ(slots->calls, std::vector<std::string>{"save 22"});
      ASSERT_FALSE(slots->thumbnail_reads.empty());
      // Only the last read is checked, so the screen may read other rows before it.
      EXPECT_EQ(slots->thumbnail_reads.back(), 22) << "the strip's row of the slot is read again";
      EXPECT_TRUE(s.m_slotUsed[22]);
      EXPECT_EQ(s.m_newestSlot, 22);
      // Two tiles change with one save: slot 22 takes the newest mark and slot 27 falls back to
      // the plain one. Redrawing only the saved tile would leave two newest marks.
      EXPECT_TRUE(NearRgb(Frame(MarkOf(2)), Art::kNewestMark)) << "the new tile";
      EXPECT_TRUE(NearRgb(Frame(MarkOf(7)), Art::kPlainMark)) << "the old tile redrawn";
    } else {
      // The save was tried once and not repeated. From here on everything must look as it did
      // before the click, with no thumbnail read again.
      EXPECT_EQ(slots->calls, std::vector<std::string>{"save 22"});
      EXPECT_TRUE(slots->thumbnail_reads.empty());
      EXPECT_FALSE(s.m_slotUsed[22]) << "no false success";
      EXPECT_EQ(s.m_newestSlot, 27);
      EXPECT_TRUE(NearRgb(Frame(MarkOf(2)), Art::kSaveBackground));
      EXPECT_TRUE(NearRgb(Frame(MarkOf(7)), Art::kNewestMark));
    }
    // Over a used slot the overwrite overlay shows.
    Click(TileAt(7, 20, 20));
    EXPECT_TRUE(NearRgb(Frame(plat::Point{130, 130}), Art::kOverwriteBox));
    // The first Escape leaves the confirmation and the second closes the screen.
    Key(plat::kVkEscape);
    Key(plat::kVkEscape);
    StepUntilClosed();
    EXPECT_FALSE(w.manager.IsAnyOpen());
  }
}

TEST_F(SlotScreenTest, YesOnTheLoadScreenLoadsAndClosesAndAFailedLoadStaysOnThePage) {
  // The failing pass comes first, so the layer checked after the loop is the one left by the
  // successful load.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    // With slot 3 as the newest the screen opens on page 0, where tile 3 is that slot.
    Use({3, 27}, 3);
    slots->load_ok = ok;
    slots->calls.clear();
    CSlotScreen& s = Open(CScreenManager::kLoad);
    ASSERT_EQ(s.m_page, 0);
    Click(TileAt(3, 20, 20));
    ASSERT_EQ(s.m_mode, CSlotScreen::kModeConfirm);
    EXPECT_TRUE(NearRgb(Frame(plat::Point{130, 130}), Art::kLoadBox));
    Click(Centre(fixtures::kSlotYesRect));
    if (!ok) {
      EXPECT_EQ(slots->calls, std::vector<std::string>{"load 3"});
      EXPECT_EQ(s.m_mode, CSlotScreen::kModePage);
      EXPECT_EQ(s.m_state, CPanel::kActive);
      EXPECT_FALSE(s.m_loadDone);
      // After a failed load the screen stays open and needs this key to close. After a successful
      // one it is already closing by itself.
      Key(plat::kVkEscape);
    } else {
      // The order matters: the player is closed and the screens are committed only after the load
      // has succeeded. In the failing pass neither of them is called.
      EXPECT_EQ(slots->calls, (std::vector<std::string>{"load 3", "close player", "commit"}));
      EXPECT_TRUE(s.m_loadDone);
      EXPECT_EQ(s.m_state, CPanel::kClosing);
    }
    StepUntilClosed();
    EXPECT_FALSE(w.manager.IsAnyOpen());
  }
  // The load's screen became the game's layer 0 at once.
  EXPECT_TRUE(NearRgb(testing::Rgb(*w.world.layers[0], 130, 130), Art::kLoadBox));
}

TEST_F(SlotScreenTest, TheScreensPlayTheirSounds) {
  Use({3}, 3);
  Open(CScreenManager::kLoad);
  w.world.TakeSound();
  plat::Point over = TileAt(3, 20, 20);
  // The hover sound, TITLE03, needs this separate move. The clicks that follow add one sound each:
  // TITLE01 for choosing the slot and for the tab, TITLE02 for No and for the return button.
  w.manager.OnMouseMove(0, &over);
  Click(over);
  Click(Centre(fixtures::kSlotNoRect));
  Click(Centre(fixtures::SlotTabRect(1)));
  Click(Centre(fixtures::kSlotReturnRect));
  EXPECT_EQ(SoundsLoaded(), (std::vector<std::string>{"TITLE03.WAV", "TITLE01.WAV", "TITLE02.WAV", "TITLE01.WAV",
                                                       "TITLE02.WAV"}));
  StepUntilClosed();
}

TEST(SlotTextTest, DatesByLanguage) {
  // The fields run year, month, weekday, day, hour, minute, second, millisecond, so this is 3 May
  // 2024, a Friday, at 07:09:30.
  const SystemTime t{2024, 5, 5, 3, 7, 9, 30, 0};
  struct Row {
    uint32_t language;
    const char* text;
  } rows[] = {{0, "2024/ 5/ 3 07:09"}, {1, " 5/ 3/2024 07:09"}, {2, "2024/ 5/ 3 07:09"}, {3, "2024/ 5/ 3 07:09"}};
  // Month and day are padded with a space but the hour with a zero, and the seconds are dropped.
  // Only language 1 puts the year last.
  for (const Row& r : rows) EXPECT_EQ(FormatSaveDate(t, r.language), r.text) << r.language;
  // The weekday is given as 0 although that day was a Friday. The text does not change, so the
  // weekday is not used.
  EXPECT_EQ(FormatSaveDate(SystemTime{1999, 12, 0, 31, 23, 5, 0, 0}, 1), "12/31/1999 23:05");
}

TEST(SlotTextTest, EnglishWordWrapAtOneHundredSixtyPixels) {
  // Ten pixels a byte.
  auto measure = [](const std::string& s) { return static_cast<int32_t>(10 * s.size()); };
  // At ten pixels a byte a line holds 16 bytes, and a trailing space counts: "the first line, "
  // fills it exactly. Words beyond the second line are dropped, as gggg and hhhh are. A word of 26
  // letters fits no line, so its line stays empty but is still marked to be drawn. The second line
  // is marked only when the first did not hold the whole text.
  struct Row {
    const char* text;
    const char* first;
    const char* second;
    bool draw_first, draw_second;
  } rows[] = {
      {"", "", "", false, false},
      {"short one", "short one", "", true, false},
      {"sixteen letters!", "sixteen letters!", "", true, false},
      {"the first line, then the second", "the first line, ", "then the second", true, true},
      {"aaaa bbbb cccc dddd eeee ffff gggg hhhh", "aaaa bbbb cccc ", "dddd eeee ffff ", true, true},
      {"Hello!! \"World\" and more", "Hello!! \"World\" ", "and more", true, true},
      {"abcdefghijklmnopqrstuvwxyz", "", "", true, true},
      {"ok abcdefghijklmnopqrstuvwxyz", "ok ", "", true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const SaveTextLines l = WrapSaveTextWords(r.text, 160, measure);
    EXPECT_EQ(l.first, r.first);
    EXPECT_EQ(l.second, r.second);
    EXPECT_EQ(l.draw_first, r.draw_first);
    EXPECT_EQ(l.draw_second, r.draw_second);
  }
}

TEST(SlotTextTest, OtherLanguagesCutTwentySixBytesALineAtACharacterBoundary) {
  const std::string kanji = "\x88\x9f";  // one two-byte character
  std::string mixed = "a";
  for (int i = 0; i < 13; ++i) mixed += kanji;  // 27 bytes: the 13th character does not fit line 1
  struct Row {
    std::string text, first, second;
  } rows[] = {
      {"", "", ""},
      {std::string(30, 'x'), std::string(26, 'x'), std::string(4, 'x')},
      {std::string(60, 'y'), std::string(26, 'y'), std::string(26, 'y')},
      {mixed, mixed.substr(0, 25), mixed.substr(25)},
  };
  for (const Row& r : rows) {
    const SaveTextLines l = SplitSaveTextBytes(r.text);
    EXPECT_EQ(l.first, r.first);
    EXPECT_EQ(l.second, r.second);
    // Both lines are marked to be drawn even for the empty text, where the English wrap marks
    // neither.
    EXPECT_TRUE(l.draw_first && l.draw_second);
  }
}

}  // namespace
}  // namespace engine
