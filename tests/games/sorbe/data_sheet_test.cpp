// SORBE's save/load sheet on the frame with the real script, driven by
// control id: the menu's SAVE writes the record the test computes from the
// script's state, the time and the windows' places; the menu's LOAD puts
// them back, ends with 10 and runs "LOAD"; the directory and information
// lines over a table of files; the mended save and load; the pages and the
// shown page of every mode of op 229's runner and of the menu's commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/script_host.h"
#include "fixtures/bytes.h"
#include "fixtures/scenario_writer.h"
#include "games/sorbe/screens/data_sheet.h"
#include "games/sorbe/script/save_file.h"
#include "games/sorbe/script/script_context.h"
#include "platform/files.h"
#include "platform/ui/automation.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui_host.h"
#include "screens/save_slot_store.h"
#include "script/flag_set.h"
#include "script/variable_set.h"
#include "sorbe_app_fixture.h"

namespace sorbe::testing {
namespace {

using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;
using plat::ui::Driver;
using plat::ui::Modal;
using Page = CPPSaveLoadStr;

constexpr uint8_t kOpAllocFlags = 48, kOpSetVariable = 65, kOpReserve = 72, kOpStartTimer = 241,
                  kOpWaitTimer = 242;
// Variable 255 is set by START and variable 9 by LOAD, so a test can tell from the two which
// scenario has run. State that a test stores for its own checks must stay clear of both.
constexpr uint16_t kDoneVariable = 255, kLoadVariable = 9;
constexpr uint32_t kCmdLoad = 32773, kCmdSave = 32774;
// The slot size with the stores a SORBE context starts with (1024 flags, 256 variables).
constexpr uint64_t kSlotSize = 224 + 1024 / 8 + 4 * 256;

std::string J(const char* utf8) { return engine::Sjis(utf8); }

// A test here calls Start first, which leaves the script idling in a long wait. It then registers
// a handler with When and only afterwards opens the sheet, since the sheet runs the handler inside
// the opening call. The results are copied into locals by the handler and checked once that call
// returns.
class SorbeDataSheetTest : public SorbeAppFixture {
 protected:
  SorbeDataSheetTest() { real_script_ = true; }

  // START runs `w`, then waits long; "LOAD" sets variable 9 to 77 and waits.
  CScriptContext& Start(ScenarioWriter w = {}) {
    // The done mark goes behind whatever the caller put in `w`, so seeing it means that those
    // instructions have run. The wait of 600000 ms after it outlasts the 400 steps of 17 ms (6800
    // ms) that Idle allows, which keeps the script alive while a sheet is used.
    w.Op(kOpSetVariable, Operands().U16(kDoneVariable).Val(1));
    w.Op(kOpStartTimer, Operands().Val(600000)).Op(kOpWaitTimer);
    ScenarioWriter load;
    load.Op(kOpSetVariable, Operands().U16(kLoadVariable).Val(77));
    load.Op(kOpStartTimer, Operands().Val(600000)).Op(kOpWaitTimer);
    EXPECT_TRUE(fixtures::WriteBytes(folder_ / "QVSNR" / "START.ISF", w.Build()));
    EXPECT_TRUE(fixtures::WriteBytes(folder_ / "QVSNR" / "LOAD.ISF", load.Build()));
    TestSorbeApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 1);
    script_ = dynamic_cast<CScriptContext*>(app.window->script());
    EXPECT_NE(script_, nullptr);
    Idle([this] { return script_->m_variables->Get(kDoneVariable) == 1; });
    // The scenario's switch for saving (on in these runs).
    W().m_menuEnables[engine::kMenuEnableSave] = 1;
    // Each window gets a place of its own, for example (10, 20) for window 1 and (50, 100) for
    // window 5. A record that mixed up two windows would therefore show.
    for (int32_t i = 0; i < CMainWnd::kChildWindows; ++i) {
      Child(i).rect = plat::Rect{10 * i, 20 * i, 10 * i + 100, 20 * i + 50};
      Child(i).visible = true;
    }
    return *script_;
  }
  // The condition is tested before each step and once more at the end, so it must be free of side
  // effects. If it holds already, no step runs at all. Running out of steps is a failure that does
  // not stop the test, so the checks after it still report.
  void Idle(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      app_->OnIdle(0);
      platform_->clock().Sleep(17);
    }
    EXPECT_TRUE(done());
  }
  CMainWnd& W() { return *app_->window; }
  // The frame's child window n (0-4 text popups, 5 the item popup).
  CChildWindowStandIn& Child(int32_t n) { return *dynamic_cast<CChildWindowStandIn*>(W().child(n)); }
  // The places in the record's order.
  std::array<plat::Point, kSlotWindowCount> Places() {
    // The item popup, child 5, comes first and text popup n follows at index n + 1. With the
    // rectangles of Start, index 0 is (50, 100) and index 1 is (0, 0).
    std::array<plat::Point, kSlotWindowCount> p{};
    p[0] = {Child(5).rect.left, Child(5).rect.top};
    for (int32_t n = 0; n < 5; ++n) p[static_cast<size_t>(n + 1)] = {Child(n).rect.left, Child(n).rect.top};
    return p;
  }
  // The handler is kept until a sheet with this id opens, so it has to be registered before the
  // call that opens it. That call returns after the sheet has ended, which is why handlers may
  // capture the test's locals by reference.
  void When(std::function<void(Driver&)> h) {
    W().uiHost()->automation().On(Modal::Kind::kSheet, CVNQPSData::kSheetId, std::move(h));
  }
  // A count of 0 after the opening call proves that the handler was used. Without this check, a
  // sheet that did not open would leave the locals at their first values and give no reason.
  size_t Pending() { return W().uiHost()->automation().pending(); }
  fs::path SavePath() const { return folder_ / "SORBE.SAV"; }
  // The file is read anew on each call. A test that compares before and after keeps the first
  // result in a local.
  Bytes File() const {
    Bytes b;
    plat::ReadWholeFile(SavePath(), b);
    return b;
  }
  // The cast relies on the sheet's pages all being of type Page. The reference is for use inside a
  // handler, while the sheet exists.
  static Page& PageOf(CVNQPSData& sheet) { return *static_cast<Page*>(sheet.GetActivePage()); }
  // The shown page's slot buttons enabled, its information lines and its
  // selected slot.
  struct ShownPage {
    std::vector<bool> enabled;
    std::vector<std::string> lines;
    // A selection of -1 is a real answer, meaning that no slot is chosen. The start value -2 shows
    // that the handler did not get as far as reading it.
    int32_t selected = -2;
  };
  // Everything is copied out by value, so the result can be checked after the sheet is gone. The
  // button and the line of slot i are found at the same distance i from their first ids, and they
  // describe the page that is active at the time of the call.
  static ShownPage Shown(CVNQPSData& sheet) {
    ShownPage p;
    for (int32_t i = 0; i < Page::kSlotsPerPage; ++i) {
      p.enabled.push_back(sheet.GetControl(Page::kIdFirstSlot + i)->IsEnabled());
      p.lines.push_back(sheet.GetItemText(Page::kIdFirstInfo + i));
    }
    p.selected = PageOf(sheet).m_selectedSlot;
    return p;
  }
  // This serves the tests that build a sheet themselves instead of going through the frame's
  // commands. Start must have run, because script_ is null before it. `windows` is passed on as a
  // plain pointer and has to outlive the sheet.
  DataSheetObjects Objects(IChildWindowPlaces* windows) {
    DataSheetObjects o;
    o.base.ctx = ctx_.get();
    o.script = script_;
    o.windows = windows;
    return o;
  }

  CScriptContext* script_ = nullptr;
};

TEST_F(SorbeDataSheetTest, SaveOnPageTwoSlotFourWritesTheRecordOfTheStateIntoFileSlot22) {
  CScriptContext& s = Start();
  ASSERT_FALSE(fs::exists(SavePath()));
  // The values are chosen to be recognisable: a positive number, a negative one in the last
  // variable before the done mark, one flag and a two-byte title. A record that lost a sign or a
  // section would differ from the expected bytes.
  s.SetVariable(5, 1234);
  s.SetVariable(254, -7);
  s.m_flags->SetBit(9, 1);
  s.SetSaveTitle(J("第二章"));
  std::string caption, tab;
  int32_t pages = 0;
  plat::SystemTime saved{};
  bool ended = false;
  // An ASSERT that fails in here leaves the handler alone, not the test. `ended` then keeps its
  // false, and the check after the command reports it.
  When([&](Driver& drv) {
    auto& sheet = static_cast<CVNQPSData&>(*drv.dialog());
    pages = sheet.GetPageCount();
    tab = sheet.GetTabControl()->TabText(0);
    // With no file the save pages are tabs 0 to 2, so tab 2 is the last save page. It holds file
    // slots 18 to 26, and its button 4 is slot 2 * 9 + 4 = 22, captioned with the one-based number
    // 23.
    ASSERT_TRUE(drv.SelectTab(2));
    caption = sheet.GetItemText(Page::kIdFirstSlot + 4);
    ASSERT_TRUE(drv.Click(Page::kIdFirstSlot + 4));
    // The time is part of the record, which is compared byte for byte. It is therefore taken
    // directly before the click that saves.
    saved = platform_->LocalTime();
    ASSERT_TRUE(drv.Click(plat::ui::kIdOk));
    ended = drv.Ended();
  });
  W().OnCommand(kCmdSave);
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(pages, 3) << "no file yet: the save pages only";
  EXPECT_EQ(tab, "   Save   ");
  EXPECT_EQ(caption, J("データ23"));
  EXPECT_TRUE(ended) << "OK ends the sheet after a save";
  // The expected record is built from the script after the sheet has closed. This works because a
  // save leaves the script's state as it was; the time is the one part that has to be put in from
  // the handler.
  SlotRecord want = s.MakeSlotRecord(Places());
  want.time = saved;
  const Bytes record = want.Encode();
  const Bytes file = File();
  // A slot takes 224 + 128 + 1024 = 1376 bytes, so a new file has 116 + 27 * 1376 = 37268. All 27
  // slots have their room from the start, although one is used.
  ASSERT_EQ(file.size(), 116 + 27 * kSlotSize) << "the file was made first";
  // The header begins with one 32-bit offset per slot. Entry 22 lies at byte 88 and must point to
  // 116 + 22 * 1376 = 30388.
  EXPECT_EQ(fixtures::U32At(file, 4 * 22), 116 + 22 * kSlotSize);
  EXPECT_TRUE(std::equal(record.begin(), record.end(), file.begin() + 116 + 22 * kSlotSize));
  // The record ends with six places of two 32-bit numbers, 48 bytes in all, and the item popup's
  // comes first. Child 5 was put at x = 10 * 5 = 50.
  EXPECT_EQ(fixtures::U32At(file, record.size() - 48 + 116 + 22 * kSlotSize), 50u) << "the item popup's x";
  EXPECT_NE(s.m_variables->Get(kLoadVariable), 77) << "nothing loaded";
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SorbeDataSheetTest, LoadPutsTheStateAndTheWindowsBackEndsWithTenAndRunsLoad) {
  CScriptContext& s = Start();
  s.SetVariable(5, 1234);
  const auto places = Places();
  ASSERT_TRUE(s.WriteSlotRecord(22, places));
  // The variable and the windows are moved away from what was saved. If they kept their values, a
  // load that did nothing would pass.
  s.SetVariable(5, 3);
  for (int32_t i = 0; i < CMainWnd::kChildWindows; ++i) Child(i).rect = plat::Rect{300, 300, 400, 350};
  // Text popup 0 waits for a click.
  Child(0).mode = 2;
  int32_t pages = -1, active = -1, selected = -1;
  bool ended = false;
  When([&](Driver& drv) {
    auto& sheet = static_cast<CVNQPSData&>(*drv.dialog());
    pages = sheet.GetPageCount();
    active = sheet.GetActiveIndex();
    // With a file the load pages come first, so tab 2 is load page 2 with file slots 18 to 26.
    // Slot 22 is the one in use there and appears at place 22 - 18 = 4.
    ASSERT_TRUE(drv.SelectTab(2));
    selected = PageOf(sheet).m_selectedSlot;
    ASSERT_TRUE(drv.Click(plat::ui::kIdOk));
    ended = drv.Ended();
  });
  W().OnCommand(kCmdLoad);
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(pages, 6);
  EXPECT_EQ(active, 0) << "the LOAD group first";
  EXPECT_EQ(selected, 4) << "the page's first used slot";
  EXPECT_TRUE(ended);
  EXPECT_EQ(s.m_variables->Get(5), 1234);
  // The text popups are back at their saved places; the item popup is
  // closed first and, without its window, keeps its place.
  for (size_t i = 1; i < places.size(); ++i) {
    EXPECT_EQ(Places()[i].x, places[i].x) << "window " << i << " is back at its saved place";
    EXPECT_EQ(Places()[i].y, places[i].y) << "window " << i;
  }
  // Index 0 is the item popup, which the loop above leaves out. It stays at the 300 set before the
  // load instead of returning to its saved 50.
  EXPECT_EQ(Places()[0].x, 300);
  EXPECT_EQ(Child(0).mode, 0) << "the wait is cancelled, the text mode left";
  EXPECT_EQ(Child(5).closed, 1u) << "the item popup is closed";
  EXPECT_FALSE(Child(5).HasWindow());
  // The state is back as soon as the sheet closes, but the LOAD scenario needs idle steps to run.
  // Its 77 in variable 9 proves that it was started.
  Idle([&] { return s.m_variables->Get(kLoadVariable) == 77; });
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SorbeDataSheetTest, ALoadPutsBackEachShownTextPopupBeforeItMoves) {
  CScriptContext& s = Start();
  std::array<plat::Point, kSlotWindowCount> places{};
  // Place i is (i, 10 + i), so each entry of the log below names its window twice, by its index
  // and by its coordinates.
  for (size_t i = 0; i < places.size(); ++i) places[i] = {static_cast<int32_t>(i), static_cast<int32_t>(10 + i)};
  ASSERT_TRUE(s.WriteSlotRecord(0, places));
  CChildWindowPlacesStandIn windows;
  // The indexes follow the record's order: 0 is the item popup and 1 is text popup 0. Both are
  // shown, so the load has one popup to hide and one to restore.
  windows.shown = {true, true, false, false, false, false};
  windows.exists[5] = false;  // text popup 4 was never made
  CVNQPSData sheet(Objects(&windows));
  // Taking out the save pages leaves the three load pages. The first of them opens with slot 0
  // selected, so the handler needs no more than OK.
  for (int32_t p = 0; p < CVNQPSData::kGroupPages; ++p) sheet.RemovePage(sheet.SavePage(p));
  When([&](Driver& drv) { drv.Click(plat::ui::kIdOk); });
  // In the expected log "restore" counts text popups while "move" counts places in the record.
  // "restore 0" therefore belongs to "move 1 1 11", the same window, and must stand before it.
  // There is no move for index 5, whose window does not exist.
  EXPECT_EQ(W().RunModalDialog(sheet), Page::kLoaded);
  EXPECT_EQ(windows.log, (std::vector<std::string>{"hide item", "move 0 0 10", "restore 0", "move 1 1 11", "move 2 2 12",
                                                   "move 3 3 13", "move 4 4 14"}));
}

// The directory and the information lines over files made byte by byte,
// with records of the date and the text alone (176 bytes) or of 300 bytes.
TEST(SorbeSaveDirectory, InformationLinesOverATableOfFiles) {
  const uint32_t at = 116;
  // The builder sets entry 0 of the directory and leaves the others zero, which makes slot 1 free
  // in each case. The text goes 16 bytes into the record, behind the date, and is written only if
  // the record starts at `at` and the text fits into the file.
  auto file = [&](size_t size, uint32_t first_offset, const std::string& info) {
    Bytes b(size, 0);
    fixtures::PutU32(b, 0, first_offset);
    if (first_offset == at && size >= at + 16 + info.size()) std::copy(info.begin(), info.end(), b.begin() + at + 16);
    return b;
  };
  // The 16 bytes of the date and 160 of text fill a record of 176 bytes exactly. No room is left
  // for an ending zero, so the reader has to stop at the record's end.
  const std::string long_text(160, 'x');
  struct Case {
    const char* name;
    Bytes bytes;
    uint64_t record_size;
    std::string slot0, slot1;
  } cases[] = {
      {"no header", Bytes(100, 0), 176, " --- No Data --- ", " --- No Data --- "},
      {"first offset past the end", file(300, 5000, ""), 176, " --- No Data --- ", " --- No Data --- "},
      {"a text", file(600, at, "abc"), 300, " abc ", " --- No Data --- "},
      {"an empty text", file(600, at, ""), 176, " *** No Info *** ", " --- No Data --- "},
      {"cut right after the date", file(at + 16, at, ""), 176, " --- No Data --- ", " --- No Data --- "},
      {"a record running past the end", file(400, at, "abc"), 300, " --- No Data --- ", " --- No Data --- "},
      {"a text without its zero", file(at + 16 + 160, at, long_text), 176, " " + long_text + " ",
       " --- No Data --- "},
  };
  // A slot counts as used when its whole record lies inside the file. For 300-byte records, 116 +
  // 300 = 416 fits into 600 bytes but not into 400. For 176-byte records the end is 292, which is
  // just the size of the last case.
  for (Case& c : cases) {
    engine::MemorySaveBackend f(c.bytes);
    SaveDirectory d;
    // The reading succeeds even for a file too short for its header; the slots are then free.
    // False is kept for the case of no file at all, checked at the end with a null backend.
    EXPECT_TRUE(ReadSaveDirectory(&f, c.record_size, d)) << c.name;
    EXPECT_EQ(SlotInfoText(d, 0), c.slot0) << c.name;
    EXPECT_EQ(SlotInfoText(d, 1), c.slot1) << c.name;
  }
  // A later offset past the end makes that slot alone free.
  Bytes b = file(600, at, "abc");
  fixtures::PutU32(b, 4 * 5, 100000);
  engine::MemorySaveBackend f(b);
  SaveDirectory d;
  ReadSaveDirectory(&f, 176, d);
  EXPECT_EQ(SlotInfoText(d, 0), " abc ");
  EXPECT_EQ(SlotInfoText(d, 5), " --- No Data --- ");
  // The bad offset is replaced by 0 in the directory that was read, so later users of the entry
  // see an ordinary free slot.
  EXPECT_EQ(d.header.entries[5], 0u);
  SaveDirectory none;
  EXPECT_FALSE(ReadSaveDirectory(nullptr, 176, none));
}

// A slot entry past the file's end makes that slot alone free: the menu's
// LOAD lists slots 2 and 9 with their lines and loads either; slot 5 is
// shown free and cannot be chosen.
TEST_F(SorbeDataSheetTest, ASlotPastTheEndIsFreeAndTheOthersStayListedAndLoadable) {
  CScriptContext& s = Start();
  s.SetSaveTitle(J("二番"));
  s.SetVariable(5, 22);
  ASSERT_TRUE(s.WriteSlotRecord(2, {}));
  s.SetSaveTitle(J("九番"));
  s.SetVariable(5, 99);
  ASSERT_TRUE(s.WriteSlotRecord(9, {}));
  // The entry of slot 5 is changed in the file itself, at byte 4 * 5 = 20. Both records written
  // before stay intact, so whatever is missing from the list afterwards comes from this one
  // offset.
  Bytes b = File();
  fixtures::PutU32(b, 4 * 5, static_cast<uint32_t>(b.size()) + 1000);
  ASSERT_TRUE(fixtures::WriteBytes(SavePath(), b));
  for (int32_t slot : {9, 2}) {
    SCOPED_TRACE(slot);
    // The value 3 is in neither record, and variable 9 is cleared of the 77 from the round before.
    // Both checks at the end of the round therefore depend on this round's load.
    s.SetVariable(5, 3);
    s.SetVariable(kLoadVariable, 0);
    ShownPage first;
    When([&](Driver& drv) {
      auto& sheet = static_cast<CVNQPSData&>(*drv.dialog());
      // The page is read before another tab is chosen, so in both rounds it is load page 0 with
      // slots 0 to 8. Slot 9 is the first place of page 1.
      first = Shown(sheet);
      if (slot == 9) {
        ASSERT_TRUE(drv.SelectTab(1));
        EXPECT_EQ(sheet.GetItemText(Page::kIdFirstInfo), J(" 九番 "));
        EXPECT_EQ(PageOf(sheet).m_selectedSlot, 0) << "file slot 9";
      }
      drv.Click(plat::ui::kIdOk);
    });
    W().OnCommand(kCmdLoad);
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(first.enabled, (std::vector<bool>{false, false, true, false, false, false, false, false, false}));
    EXPECT_EQ(first.lines[2], J(" 二番 "));
    EXPECT_EQ(first.lines[5], " --- No Data --- ");
    EXPECT_EQ(first.selected, 2);
    EXPECT_EQ(s.m_variables->Get(5), slot == 9 ? 99 : 22);
    Idle([&] { return s.m_variables->Get(kLoadVariable) == 77; });
  }
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SorbeDataSheetTest, OnALoadPageOnlyUsedSlotsCanBeChosenAndAnEmptyPageLoadsNothing) {
  CScriptContext& s = Start();
  ASSERT_TRUE(s.WriteSlotRecord(1, {}));
  ASSERT_TRUE(s.WriteSlotRecord(3, {}));
  s.SetVariable(5, 3);
  ShownPage shown;
  // Page 1 holds slots 9 to 17, all free here, so its selection must be -1. The start value -2
  // keeps that apart from a handler that stopped early.
  int32_t empty = -2;
  bool ended = false;
  When([&](Driver& drv) {
    auto& sheet = static_cast<CVNQPSData&>(*drv.dialog());
    shown = Shown(sheet);
    ASSERT_TRUE(drv.SelectTab(1));
    empty = PageOf(sheet).m_selectedSlot;
    drv.Click(plat::ui::kIdOk);
    ended = drv.Ended();
  });
  // OK without a selected slot still closes the sheet, but with the plain OK result instead of
  // kLoaded. The variable keeps its 3 and LOAD is not started.
  EXPECT_EQ(W().ShowSaveLoadSheet(1), plat::ui::kIdOk);
  EXPECT_EQ(shown.enabled, (std::vector<bool>{false, true, false, true, false, false, false, false, false}));
  EXPECT_EQ(shown.lines[0], " --- No Data --- ");
  EXPECT_EQ(shown.lines[1], " *** No Info *** ");
  EXPECT_EQ(shown.selected, 1);
  EXPECT_EQ(empty, -1);
  EXPECT_TRUE(ended);
  EXPECT_EQ(s.m_variables->Get(5), 3);
  EXPECT_NE(s.m_variables->Get(kLoadVariable), 77);
}

TEST_F(SorbeDataSheetTest, AFileThatCannotBeOpenedForWritingKeepsItsBytes) {
  CScriptContext& s = Start();
  ASSERT_TRUE(s.WriteSlotRecord(2, {}));
  const Bytes before = File();
  CChildWindowPlacesStandIn windows;
  DataSheetObjects o = Objects(&windows);
  // A read-only (or locked) file: it opens for reading only.
  o.open = [this](engine::SaveFileOpen mode) {
    return mode == engine::SaveFileOpen::kRead ? engine::OpenSaveFileBackend(SavePath(), mode) : nullptr;
  };
  CVNQPSData sheet(o);
  // Without the load pages the save pages are tabs 0 to 2, and the button clicked below is file
  // slot 2, the one already in use. An attempt that reached the file would change bytes that the
  // test compares.
  for (int32_t p = 0; p < CVNQPSData::kGroupPages; ++p) sheet.RemovePage(sheet.LoadPage(p));
  When([&](Driver& drv) {
    drv.Click(Page::kIdFirstSlot + 2);
    drv.Click(plat::ui::kIdOk);
  });
  // A save that fails shows its message and still ends the sheet with OK. A load that fails leaves
  // the sheet open, as the next test shows.
  EXPECT_EQ(W().RunModalDialog(sheet), plat::ui::kIdOk);
  EXPECT_EQ(File(), before);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{J("セーブに失敗しました。")});
}

TEST_F(SorbeDataSheetTest, ARecordCutShortFailsWithItsMessageAndTheSheetStaysOpen) {
  CScriptContext& s = Start();
  s.SetVariable(5, 1234);
  // Slot 26 is the last of the 27, at place 8 of page 2. Its record is therefore the one hit when
  // bytes are cut from the file's end.
  ASSERT_TRUE(s.WriteSlotRecord(26, {}));
  s.SetVariable(5, 3);
  bool open_after = false;
  int32_t selected = -1;
  When([&](Driver& drv) {
    drv.SelectTab(2);
    selected = PageOf(static_cast<CVNQPSData&>(*drv.dialog())).m_selectedSlot;
    // The file is cut after the page listed the slot (a cut record itself
    // is listed as free).
    fs::resize_file(SavePath(), fs::file_size(SavePath()) - 100);
    // The page listed the slot while its record was whole, so OK is accepted and the load fails in
    // the reading. The sheet must survive this, and Cancel is then needed to end it.
    drv.Click(plat::ui::kIdOk);
    open_after = !drv.Ended();
    drv.Click(plat::ui::kIdCancel);
  });
  EXPECT_EQ(W().ShowSaveLoadSheet(1), plat::ui::kIdCancel);
  EXPECT_EQ(selected, 8);
  EXPECT_TRUE(open_after);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{J("セーブデータの読み込みに失敗しました。")});
  EXPECT_EQ(s.m_variables->Get(5), 3) << "nothing of the slot was applied";
  EXPECT_NE(s.m_variables->Get(kLoadVariable), 77);
}

TEST_F(SorbeDataSheetTest, ASlotSavedAfterTheFlagsGrewLeavesBothSectionsAsTheyWere) {
  ScenarioWriter w;
  // The order matters. The reserve comes while the flags still have their first size, so the file
  // is laid out in slots of 1376 bytes with its sections behind them. The flags grow after that,
  // and a new record no longer fits the old places.
  w.Op(kOpReserve, Operands().U16(2048).U16(2048)).Op(kOpAllocFlags, Operands().U16(4095));
  CScriptContext& s = Start(w);
  const Bytes before = File();
  const uint32_t sections = fixtures::U32At(before, 108);
  ASSERT_EQ(sections, 116 + 27 * kSlotSize);
  // File slot 24 (page 2, slot 6): its place at the grown size lies inside
  // the file, its record over the sections.
  ASSERT_LT(116 + 24 * s.SlotSize(), before.size());
  // The two assertions prove the setting: a record written at the computed place would start
  // inside the file and end beyond the start of the sections. If the sizes change and this no
  // longer holds, the test would show nothing.
  ASSERT_GT(116 + 25 * s.SlotSize(), sections);
  When([&](Driver& drv) {
    drv.SelectTab(2);
    drv.Click(Page::kIdFirstSlot + 6);
    drv.Click(plat::ui::kIdOk);
  });
  EXPECT_EQ(W().ShowSaveLoadSheet(0), plat::ui::kIdOk);
  const Bytes after = File();
  // The file grows by exactly one record of the new size. Everything from the sections to the old
  // end must be unchanged, and the entry of slot 24 points to the old end instead of the computed
  // place.
  ASSERT_EQ(after.size(), before.size() + s.SlotSize());
  EXPECT_TRUE(std::equal(before.begin() + sections, before.end(), after.begin() + sections));
  EXPECT_EQ(fixtures::U32At(after, 4 * 24), before.size()) << "the grown record went to the end";
  EXPECT_TRUE(BoxTexts().empty());
}

// What op 229's runner offers for a mode: the page count and the shown page
// (its mode and index).
TEST_F(SorbeDataSheetTest, TheRunnersModesGiveTheirPagesAndTheShownPage) {
  Start();
  struct Case {
    int32_t mode, pages;
    uint8_t page_mode;
    uint32_t index;
  } cases[] = {{0, 3, Page::kSave, 0}, {1, 3, Page::kLoad, 0}, {2, 6, Page::kLoad, 0},
               {3, 6, Page::kLoad, 1}, {9, 6, Page::kSave, 2}};
  // The order of the cases counts: mode 0 has to run while no file exists. The modes after it make
  // the file, and it then stays for the rest of the loop.
  for (const Case& c : cases) {
    int32_t pages = -1;
    Page* shown = nullptr;
    uint8_t mode = 0;
    uint32_t index = 9;
    When([&](Driver& drv) {
      auto& sheet = static_cast<CVNQPSData&>(*drv.dialog());
      pages = sheet.GetPageCount();
      shown = &PageOf(sheet);
      // The mode and index are copied while the sheet is open, because the page belongs to it. The
      // start value 9 for the index is no page number, so a handler that did not run is noticed.
      mode = shown->m_mode;
      index = shown->m_pageIndex;
      drv.Click(plat::ui::kIdCancel);
    });
    EXPECT_EQ(W().ShowSaveLoadSheet(c.mode), plat::ui::kIdCancel) << c.mode;
    EXPECT_EQ(pages, c.pages) << c.mode;
    EXPECT_EQ(mode, c.page_mode) << c.mode;
    EXPECT_EQ(index, c.index) << c.mode;
    EXPECT_EQ(fs::exists(SavePath()), c.mode != 0) << "the file is made for every mode but 0";
  }
}

TEST_F(SorbeDataSheetTest, TheMenusSheetFollowsTheFileAndTheSaveSwitch) {
  Start();
  struct Case {
    const char* name;
    bool file, saving;
    uint32_t command;
    int32_t pages;  // 0: no sheet
    uint8_t page_mode;
  } cases[] = {
      {"load, file, saving", true, true, kCmdLoad, 6, Page::kLoad},
      {"save, file, saving", true, true, kCmdSave, 6, Page::kSave},
      {"load without a file", false, true, kCmdLoad, 3, Page::kSave},
      {"save, file, no saving", true, false, kCmdSave, 3, Page::kLoad},
      {"load, no file, no saving", false, false, kCmdLoad, 0, 0},
  };
  // The pages come in groups of three. The load group needs a file, the save group needs the
  // switch, and the command decides which of the two is shown first. With a file and saving on
  // there are 6 pages; with neither there is no sheet, even for a valid command.
  for (const Case& c : cases) {
    fs::remove(SavePath());
    if (c.file) ASSERT_TRUE(CreateSaveFile(SavePath(), kSlotSize));
    W().m_menuEnables[engine::kMenuEnableSave] = c.saving ? 1 : 0;
    int32_t pages = 0;
    uint8_t mode = 0;
    // A case without a sheet leaves its handler waiting. Clearing first makes sure that the
    // handler run in this round is the one registered in it.
    W().uiHost()->automation().Clear();
    When([&](Driver& drv) {
      auto& sheet = static_cast<CVNQPSData&>(*drv.dialog());
      pages = sheet.GetPageCount();
      mode = PageOf(sheet).m_mode;
      drv.Click(plat::ui::kIdCancel);
    });
    W().OnCommand(c.command);
    EXPECT_EQ(pages, c.pages) << c.name;
    EXPECT_EQ(mode, c.page_mode) << c.name;
    EXPECT_EQ(fs::exists(SavePath()), c.file) << c.name << ": the menu makes no file";
  }
}

// Every sheet runs over the child windows disabled, not hidden: text popup
// 0 stays up behind the data sheet as it does behind the settings sheet,
// and both give the windows back enabled.
TEST_F(SorbeDataSheetTest, TheSheetsRunOverTheChildWindowsDisabledAndStillShown) {
  Start();
  constexpr uint32_t kCmdProperties = 32775;
  struct Case {
    const char* name;
    std::function<void()> open;
  } cases[] = {
      {"op 229's runner", [this] { W().ShowSaveLoadSheet(2); }},
      {"the menu's SAVE", [this] { W().OnCommand(kCmdSave); }},
      {"the menu's properties", [this] { W().OnCommand(kCmdProperties); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> shown, enabled;
    W().uiHost()->automation().Clear();
    // The id -1 takes whichever sheet opens. The properties command opens a sheet other than the
    // data sheet, so When, which asks for one id, could not serve all three cases.
    W().uiHost()->automation().On(Modal::Kind::kSheet, -1, [&](Driver& drv) {
      for (int32_t i = 0; i < CMainWnd::kChildWindows; ++i) {
        shown.push_back(Child(i).IsVisible());
        enabled.push_back(Child(i).IsEnabled());
      }
      drv.Click(plat::ui::kIdCancel);
    });
    c.open();
    EXPECT_EQ(Pending(), 0u) << "the sheet opened";
    EXPECT_EQ(shown, std::vector<bool>(CMainWnd::kChildWindows, true));
    EXPECT_EQ(enabled, std::vector<bool>(CMainWnd::kChildWindows, false));
    // The windows are looked at twice: inside the handler, where they are shown but disabled, and
    // here, after the sheet has closed, where they must be enabled again.
    for (int32_t i = 0; i < CMainWnd::kChildWindows; ++i) {
      EXPECT_TRUE(Child(i).IsVisible()) << i;
      EXPECT_TRUE(Child(i).IsEnabled()) << i;
    }
  }
}

}  // namespace
}  // namespace sorbe::testing
