// VANTIS's save/load sheet on SORBE's frame with VANTIS's context and the
// real layer manager, run by the frame's own runner and driven by control
// id over real files: the save writes the record the test computes (the
// time, the bitmap header, the 4 x 4 means of the known screen, the
// information, the flags, the variables and the places) at its place; the
// load puts the state and the windows back, ends with 10 and runs "LOAD";
// the failures keep the sheet open and the game as it was; the directory
// over a table of files; the drawn thumbnail button.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fixtures/bytes.h"
#include "games/sorbe/graphics/layer_manager.h"
#include "games/vantis/sheets/data_sheet.h"
#include "platform/files.h"
#include "platform/ui/automation.h"
#include "platform/ui/canvas.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/ui_host.h"
#include "script/flag_set.h"
#include "script/variable_set.h"
#include "tests/graphics/surface_checks.h"
#include "vantis_script_fixture.h"

namespace vantis::testing {
namespace {

using fixtures::Bytes;
using plat::ui::Driver;
using plat::ui::Modal;
using Page = CPPSaveLoadImg;
using Sheet = sorbe::CVNQPSData;

constexpr uint8_t kOpAllocFlags = 48, kOpReserve = 72;
constexpr uint16_t kLoadVariable = 9;
constexpr uint32_t kHeader = 128, kThumbnail = 57640, kInfoAt = 16 + kThumbnail;

std::string J(const char* utf8) { return engine::Sjis(utf8); }

// The frame with its sheet runner open to the tests.
class SheetWindow final : public sorbe::testing::RecordingWindow {
 public:
  using RecordingWindow::RecordingWindow;
  using sorbe::CMainWnd::RunDataSheet;
};

class SheetApp final : public TestVantisApp {
 public:
  using TestVantisApp::TestVantisApp;
  std::unique_ptr<engine::CMainWndBase> MakeMainWindow() override {
    auto f = std::unique_ptr<sorbe::testing::FakeSorbeFactory>(
        static_cast<sorbe::testing::FakeSorbeFactory*>(make_factory_(ctx_).release()));
    fakes = f.get();
    auto w = std::make_unique<SheetWindow>(*this, std::move(f));
    window = w.get();
    return w;
  }
};

class VantisDataSheetTest : public VantisScriptTest {
 protected:
  VantisDataSheetTest() { real_layers_ = true; }
  std::unique_ptr<sorbe::testing::TestSorbeApp> NewVantisApp() override {
    return std::make_unique<SheetApp>(*ctx_, folder_, log_, cfg_, false, true);
  }

  // START runs `w` and waits long; "LOAD" sets variable 9 to 77 and waits.
  CScriptContext& Begin(ScenarioWriter w = {}) {
    ScenarioWriter load;
    load.Op(kOpSetVariable, Operands().U16(kLoadVariable).Val(77));
    WriteScenario("LOAD", Finish(load));
    CScriptContext& s = Run(Finish(w));
    for (int32_t i = 0; i < sorbe::CMainWnd::kChildWindows; ++i) {
      Child(i).rect = plat::Rect{10 * i + 3, 20 * i + 5, 10 * i + 103, 20 * i + 55};
      Child(i).visible = true;
    }
    // A known screen on the shown layer.
    auto* layers = dynamic_cast<sorbe::CLayerManager*>(app_->window->layers());
    EXPECT_NE(layers, nullptr);
    auto screen = std::make_unique<engine::CSurface>();
    EXPECT_TRUE(screen->Create(640, 480, 0));
    engine::testing::Speckle(*screen, 21);
    layers->SetLayer(2, std::move(screen));
    layers->ShowLayer(2, 0, 0);
    return s;
  }
  SheetWindow& W() { return *static_cast<SheetWindow*>(app_->window); }
  DataSheetObjects Objects() {
    DataSheetObjects o;
    o.base.ctx = ctx_.get();
    o.base.layers = W().layers();
    o.base.script = &Script();
    o.base.script_context = &Script();
    o.script = &Script();
    o.windows = &W().ChildPlaces();
    return o;
  }
  void When(std::function<void(Driver&)> h) {
    W().uiHost()->automation().On(Modal::Kind::kSheet, Sheet::kSheetId, std::move(h));
  }
  size_t Pending() { return W().uiHost()->automation().pending(); }
  // The sheet of `o` (its load pages or save pages only when asked) run by
  // the frame's runner.
  int32_t RunSheet(const DataSheetObjects& o, int only = 0) {
    std::unique_ptr<Sheet> sheet = MakeDataSheet(o);
    for (int32_t p = 0; p < Sheet::kGroupPages; ++p) {
      if (only == Page::kLoad) sheet->RemovePage(sheet->SavePage(p));
      if (only == Page::kSave) sheet->RemovePage(sheet->LoadPage(p));
    }
    return W().RunDataSheet(*sheet);
  }
  fs::path SavePath() const { return folder_ / "VANTIS.SAV"; }
  Bytes File() const {
    Bytes b;
    plat::ReadWholeFile(SavePath(), b);
    return b;
  }
  static Page& PageOf(Driver& d) { return *static_cast<Page*>(static_cast<Sheet&>(*d.dialog()).GetActivePage()); }
  // The places in the record's order (the item popup, text popups 0-4).
  std::array<plat::Point, sorbe::kSlotWindowCount> Places() {
    std::array<plat::Point, sorbe::kSlotWindowCount> p{};
    p[0] = {Child(5).rect.left, Child(5).rect.top};
    for (int32_t n = 0; n < 5; ++n) p[static_cast<size_t>(n + 1)] = {Child(n).rect.left, Child(n).rect.top};
    return p;
  }
  // The screen's 160 x 120 means of 4 x 4 pixels, blue first.
  Bytes ScreenMeans() {
    const engine::CSurface& s = *app_->window->layers()->LayerSurface(2);
    Bytes want(160 * 120 * 3);
    for (int32_t j = 0; j < 120; ++j)
      for (int32_t i = 0; i < 160; ++i)
        for (int c = 0; c < 3; ++c) {
          uint32_t sum = 0;
          for (int32_t dy = 0; dy < 4; ++dy)
            for (int32_t dx = 0; dx < 4; ++dx) sum += (engine::testing::PixelAt(s, 4 * i + dx, 4 * j + dy) >> (8 * c)) & 0xFF;
          want[static_cast<size_t>(j * 160 + i) * 3 + static_cast<size_t>(c)] = static_cast<uint8_t>(sum / 16);
        }
    return want;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const plat::BoxRecord& b : platform_->boxes()) out.push_back(b.text_cp932);
    return out;
  }
};

TEST_F(VantisDataSheetTest, SaveOnPageThreeSlotTenWritesTheRecordIntoFileSlot29AndKeepsTheSheetOpen) {
  CScriptContext& s = Begin();
  ASSERT_FALSE(fs::exists(SavePath()));
  s.SetVariable(5, 1234);
  s.SetVariable(254, -7);
  s.m_flags->SetBit(9, 1);
  s.SetSaveTitle(J("第二章"));
  std::string caption, tabs;
  plat::SystemTime saved{};
  bool open_after = false;
  std::string info_line;
  When([&](Driver& drv) {
    auto& sheet = static_cast<Sheet&>(*drv.dialog());
    for (int32_t t = 0; t < sheet.GetPageCount(); ++t) tabs += sheet.GetTabControl()->TabText(t) + "|";
    ASSERT_TRUE(drv.SelectTab(5));
    caption = sheet.GetItemText(Page::kIdFirstSlot + 9);
    ASSERT_TRUE(drv.Click(Page::kIdFirstSlot + 9));
    saved = platform_->LocalTime();
    ASSERT_TRUE(drv.Click(plat::ui::kIdOk));
    open_after = !drv.Ended();
    info_line = sheet.GetItemText(Page::kIdInfoLine);
    EXPECT_FALSE(PageOf(drv).m_thumbDib.empty()) << "the saved slot is shown again with its picture";
    drv.Click(plat::ui::kIdCancel);
  });
  EXPECT_EQ(RunSheet(Objects()), plat::ui::kIdCancel);
  EXPECT_EQ(Pending(), 0u);
  EXPECT_EQ(tabs, "   Load   |   Load   |   Load   |   Save   |   Save   |   Save   |");
  EXPECT_EQ(caption, J("データ10"));
  EXPECT_TRUE(open_after) << "a save keeps the sheet open";
  EXPECT_EQ(info_line, " " + J("第二章") + " ");
  const uint64_t size = s.SlotSize();
  ASSERT_EQ(size, 16 + kThumbnail + 160 + 1024 / 8 + 4 * 256 + 48);
  const Bytes file = File();
  ASSERT_EQ(file.size(), kHeader + 30 * size) << "the file was made first";
  const uint64_t at = kHeader + 29 * size;
  EXPECT_EQ(fixtures::U32At(file, 4 * 29), at);
  // The record field by field.
  Bytes time(16);
  engine::PutSaveTime(time.data(), saved);
  EXPECT_TRUE(std::equal(time.begin(), time.end(), file.begin() + static_cast<ptrdiff_t>(at)));
  const int32_t header[] = {40, 160, -120};
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(static_cast<int32_t>(fixtures::U32At(file, at + 16 + 4 * i)), header[i]);
  EXPECT_EQ(file[at + 28], 1);
  EXPECT_EQ(file[at + 29], 0);
  EXPECT_EQ(file[at + 30], 24);
  EXPECT_EQ(fixtures::U32At(file, at + 32), 0u) << "no compression";
  const Bytes means = ScreenMeans();
  EXPECT_TRUE(std::equal(means.begin(), means.end(), file.begin() + static_cast<ptrdiff_t>(at + 56)))
      << "the 4 x 4 means of the screen";
  sorbe::SlotRecord want = s.MakeSlotRecord(Places());
  const Bytes tail = want.Encode(VantisSaveLayout());
  EXPECT_TRUE(std::equal(tail.begin() + kInfoAt, tail.end(), file.begin() + static_cast<ptrdiff_t>(at + kInfoAt)))
      << "the information, flags, variables and places";
  EXPECT_EQ(fixtures::U32At(file, at + size - 48), 53u) << "the item popup's x";
  EXPECT_EQ(fixtures::U32At(file, at + size - 40), 3u) << "text popup 0's x";
  // Every other byte is as the new file had it.
  for (size_t i = 0; i < file.size(); ++i)
    if ((i < 4 * 29 || i >= 4 * 30) && i < at && file[i] != 0) FAIL() << "byte " << i;
  EXPECT_NE(s.m_variables->Get(kLoadVariable), 77) << "nothing loaded";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(VantisDataSheetTest, LoadPutsTheStateAndTheWindowsBackEndsWithTenAndRunsLoad) {
  CScriptContext& s = Begin();
  s.SetVariable(5, 1234);
  s.m_flags->SetBit(40, 1);
  s.SetSaveTitle(J("第三章"));
  const auto places = Places();
  ASSERT_TRUE(s.WriteSlotRecord(12, places));
  s.SetVariable(5, 3);
  s.m_flags->SetBit(40, 0);
  s.SetSaveTitle("x");
  for (int32_t i = 0; i < sorbe::CMainWnd::kChildWindows; ++i) Child(i).rect = plat::Rect{300, 300, 400, 350};
  Child(0).mode = 2;  // text popup 0 waits for a click
  int32_t selected = -1;
  bool ended = false;
  When([&](Driver& drv) {
    ASSERT_TRUE(drv.SelectTab(1));
    selected = PageOf(drv).m_selection;
    ASSERT_TRUE(drv.Click(plat::ui::kIdOk));
    ended = drv.Ended();
  });
  EXPECT_EQ(RunSheet(Objects()), Page::kLoaded);
  EXPECT_EQ(selected, 2) << "the page's first used slot";
  EXPECT_TRUE(ended);
  EXPECT_EQ(s.m_variables->Get(5), 1234);
  EXPECT_TRUE(s.m_flags->TestBit(40));
  uint8_t info[160];
  s.GetSaveInfo(info);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info)), J("第三章"));
  for (size_t i = 1; i < places.size(); ++i) {
    EXPECT_EQ(Places()[i].x, places[i].x) << "window " << i;
    EXPECT_EQ(Places()[i].y, places[i].y) << "window " << i;
  }
  EXPECT_EQ(Child(0).mode, 0) << "the wait is cancelled, the text mode left";
  EXPECT_EQ(Child(5).closed, 1u) << "the item popup is closed";
  EXPECT_TRUE(IdleUntil([&] { return s.m_variables->Get(kLoadVariable) == 77; })) << "LOAD runs";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(VantisDataSheetTest, ALoadPutsBackEachShownTextPopupBeforeItMoves) {
  CScriptContext& s = Begin();
  std::array<plat::Point, sorbe::kSlotWindowCount> places{};
  for (size_t i = 0; i < places.size(); ++i) places[i] = {static_cast<int32_t>(i), static_cast<int32_t>(10 + i)};
  ASSERT_TRUE(s.WriteSlotRecord(0, places));
  sorbe::testing::CChildWindowPlacesStandIn windows;
  windows.shown = {true, true, false, false, false, false};
  windows.exists[5] = false;  // text popup 4 was never made
  DataSheetObjects o = Objects();
  o.windows = &windows;
  When([&](Driver& drv) { drv.Click(plat::ui::kIdOk); });
  EXPECT_EQ(RunSheet(o, Page::kLoad), Page::kLoaded);
  EXPECT_EQ(windows.log, (std::vector<std::string>{"hide item", "move 0 0 10", "restore 0", "move 1 1 11", "move 2 2 12",
                                                   "move 3 3 13", "move 4 4 14"}));
}

TEST_F(VantisDataSheetTest, ALoadThatCannotBeReadShowsItsMessageKeepsTheSheetOpenAndTheGame) {
  struct Case {
    const char* name;
    std::function<void(Bytes&, uint64_t at, uint64_t size)> damage;
  } cases[] = {
      {"an offset beyond the file",
       [](Bytes& b, uint64_t, uint64_t) { fixtures::PutU32(b, 0, static_cast<uint32_t>(b.size() + 10)); }},
      {"a record cut inside its variables", [](Bytes& b, uint64_t at, uint64_t) { b.resize(at + kInfoAt + 160 + 128 + 40); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CScriptContext& s = Begin();
    s.SetVariable(5, 1234);
    ASSERT_TRUE(s.WriteSlotRecord(0, Places()));
    s.SetVariable(5, 3);
    bool open_after = false;
    When([&](Driver& drv) {
      // The file changes after the page listed the slot.
      Bytes b = File();
      c.damage(b, kHeader, s.SlotSize());
      ASSERT_TRUE(fixtures::WriteBytes(SavePath(), b));
      drv.Click(plat::ui::kIdOk);
      open_after = !drv.Ended();
      drv.Click(plat::ui::kIdCancel);
    });
    EXPECT_EQ(RunSheet(Objects(), Page::kLoad), plat::ui::kIdCancel);
    EXPECT_TRUE(open_after);
    EXPECT_EQ(Boxes(), std::vector<std::string>{J("セーブデータの読み込みに失敗しました。")});
    EXPECT_EQ(s.m_variables->Get(5), 3) << "nothing of the slot was applied";
    EXPECT_NE(s.m_variables->Get(kLoadVariable), 77);
    fs::remove(SavePath());
  }
}

TEST_F(VantisDataSheetTest, AFileThatCannotBeOpenedForWritingKeepsItsBytes) {
  CScriptContext& s = Begin();
  ASSERT_TRUE(s.WriteSlotRecord(2, {}));
  const Bytes before = File();
  DataSheetObjects o = Objects();
  // A read-only (or locked) file: it opens for reading only.
  o.open = [this](engine::SaveFileOpen mode) {
    return mode == engine::SaveFileOpen::kRead ? engine::OpenSaveFileBackend(SavePath(), mode) : nullptr;
  };
  bool open_after = false;
  When([&](Driver& drv) {
    drv.Click(Page::kIdFirstSlot + 2);
    drv.Click(plat::ui::kIdOk);
    open_after = !drv.Ended();
    drv.Click(plat::ui::kIdCancel);
  });
  EXPECT_EQ(RunSheet(o, Page::kSave), plat::ui::kIdCancel);
  EXPECT_TRUE(open_after);
  EXPECT_EQ(File(), before);
  EXPECT_EQ(Boxes(), std::vector<std::string>{J("セーブに失敗しました。")});
}

TEST_F(VantisDataSheetTest, ASlotWhosePlaceLiesBeyondTheFilesEndIsRefused) {
  Begin();
  // A file of the header and one slot: slot 2's own place lies past its end.
  const Bytes before(kHeader + Script().SlotSize(), 0);
  ASSERT_TRUE(fixtures::WriteBytes(SavePath(), before));
  When([&](Driver& drv) {
    drv.Click(Page::kIdFirstSlot + 2);
    drv.Click(plat::ui::kIdOk);
    drv.Click(plat::ui::kIdCancel);
  });
  EXPECT_EQ(RunSheet(Objects(), Page::kSave), plat::ui::kIdCancel);
  EXPECT_EQ(File(), before);
  EXPECT_EQ(Boxes(), std::vector<std::string>{J("セーブに失敗しました。")});
}

// Op 72 makes the file and its sections for the counts of the run; op 48
// then grows the flags (in the scenario), or they shrink (by op 48's own
// step, once a slot was saved at the old size), so the slots' size changes.
TEST_F(VantisDataSheetTest, AfterTheCountsChangedARecordThatNoLongerFitsGoesToTheEnd) {
  struct Case {
    const char* name;
    uint16_t flags;    // op 48's count after the sections were made
    int32_t below;     // a slot saved before the change (-1 none)
    int32_t slot;      // the slot saved after it
  } cases[] = {
      {"grown: slot 29 would run into the sections", 4095, -1, 29},
      {"shrunk: slot 4 would run into slot 3 below", 8, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioWriter w;
    w.Op(kOpReserve, Operands().U16(2048).U16(2048));
    const bool grown = c.below < 0;
    if (grown) w.Op(kOpAllocFlags, Operands().U16(c.flags));
    CScriptContext& s = Begin(w);
    const uint64_t old_size = 16 + kThumbnail + 160 + 1024 / 8 + 4 * 256 + 48;
    if (!grown) ASSERT_TRUE(s.WriteSlotRecord(c.below, Places()));
    const Bytes before = File();
    const uint32_t sections = fixtures::U32At(before, 4 * 30);
    ASSERT_EQ(sections, kHeader + 30 * old_size);
    if (!grown) ASSERT_TRUE(s.m_flags->Resize(c.flags));
    ASSERT_NE(s.SlotSize(), old_size);
    const uint64_t place = kHeader + static_cast<uint64_t>(c.slot) * s.SlotSize();
    ASSERT_LE(place, before.size()) << "the slot's own place lies in the file";
    When([&](Driver& drv) {
      drv.SelectTab(c.slot / 10);
      drv.Click(Page::kIdFirstSlot + c.slot % 10);
      drv.Click(plat::ui::kIdOk);
      drv.Click(plat::ui::kIdCancel);
    });
    EXPECT_EQ(RunSheet(Objects(), Page::kSave), plat::ui::kIdCancel);
    const Bytes after = File();
    ASSERT_EQ(after.size(), before.size() + s.SlotSize());
    EXPECT_EQ(fixtures::U32At(after, 4 * static_cast<size_t>(c.slot)), before.size()) << "the record went to the end";
    EXPECT_TRUE(std::equal(before.begin() + 4 * 30, before.end(), after.begin() + 4 * 30))
        << "the sections and the slot below are as they were";
    EXPECT_TRUE(Boxes().empty());
    fs::remove(SavePath());
  }
}

// The directory over files made byte by byte: one slot's record at its own
// place, then the entry or the file changed.
TEST_F(VantisDataSheetTest, TheDirectoryOverATableOfFiles) {
  CScriptContext& s = Begin();
  const uint64_t size = s.SlotSize();
  const fs::path path = folder_ / "TABLE.SAV";
  CVantisSlotState state(Objects());
  engine::CLayoutSlotStore store([&](engine::SaveFileOpen m) { return engine::OpenSaveFileBackend(path, m); },
                                 VantisSlotLayout(), state);
  auto file = [&](size_t length, uint32_t slot1_at) {
    Bytes b(std::max<size_t>(length, kHeader), 0);
    for (uint32_t slot : {0u, 1u}) {
      const uint64_t at = slot == 0 ? kHeader : slot1_at;
      fixtures::PutU32(b, 4 * slot, static_cast<uint32_t>(at));
      if (at + 16 > b.size()) continue;
      b[at] = static_cast<uint8_t>(0xD0 + slot);  // the year's low byte
      if (at + kInfoAt < b.size()) b[at + kInfoAt] = static_cast<uint8_t>('a' + slot);
    }
    return b;
  };
  const uint64_t full = kHeader + 30 * size;
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<bool> used;        // slots 0 and 1
    std::vector<bool> thumbnails;  // slots 0 and 1
  } cases[] = {
      {"both in the file", file(full, static_cast<uint32_t>(kHeader + size)), {true, true}, {true, true}},
      {"slot 1's offset beyond the file", file(full, static_cast<uint32_t>(full + 5)), {true, false}, {true, false}},
      {"slot 1 cut in the last 16 bytes of its picture",
       file(kHeader + size + 16 + kThumbnail - 10, static_cast<uint32_t>(kHeader + size)), {true, true}, {true, false}},
      {"no header", Bytes(100, 0), {false, false}, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fixtures::WriteBytes(path, c.bytes));
    std::vector<uint32_t> offsets;
    std::vector<plat::SystemTime> times;
    std::vector<std::array<uint8_t, 160>> infos;
    store.ReadDirectory(offsets, times, infos);
    ASSERT_EQ(offsets.size(), 30u);
    for (int32_t slot = 0; slot < 2; ++slot) {
      const size_t i = static_cast<size_t>(slot);
      EXPECT_EQ(offsets[i] != 0, c.used[i]) << "slot " << slot;
      if (c.used[i]) EXPECT_EQ(times[i].year, 0xD0 + slot) << "its date";
      std::vector<uint8_t> dib;
      EXPECT_EQ(c.used[i] && store.LoadThumbnail(slot, offsets[i], dib), c.thumbnails[i]) << "slot " << slot;
    }
    if (c.used[0]) EXPECT_EQ(infos[0][0], 'a');
    for (size_t i = 2; i < 30; ++i) EXPECT_EQ(offsets[i], 0u);
  }
}

// The thumbnail button as drawn, against the picture the test draws: the
// saved screen stretched over the button with the date and time bottom
// right, in both languages, and the no-data text.
TEST_F(VantisDataSheetTest, TheThumbnailButtonShowsThePictureWithItsTimeOrTheNoDataText) {
  CScriptContext& s = Begin();
  ASSERT_TRUE(s.WriteSlotRecord(0, Places()));
  const plat::SystemTime t{2001, 2, 2, 5, 4, 5, 6, 7};
  {
    // The slot's time as a test can set it.
    Bytes b = File();
    engine::PutSaveTime(&b[kHeader], t);
    ASSERT_TRUE(fixtures::WriteBytes(SavePath(), b));
  }
  // The screen's means in the record: the thumbnail the store wrote is
  // exercised by the save test; this one draws a picture of its own.
  Bytes pixels(160 * 120 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 13 + i / 480);
  {
    Bytes b = File();
    std::copy(pixels.begin(), pixels.end(), b.begin() + kHeader + 56);
    ASSERT_TRUE(fixtures::WriteBytes(SavePath(), b));
  }
  struct Case {
    const char* name;
    uint32_t language;
    int32_t slot;  // selected on the load page (1: an empty slot)
    std::string text;
  } cases[] = {
      {"language 0", 0, 0, J("2001年2月5日 4:05 ")},
      {"language 1", 1, 0, "Tuesday, February 05, 2001 4:05 AM "},
      {"no data", 0, 1, J("セーブデータがありません。")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx_->language = c.language;
    std::vector<uint32_t> got, want;
    std::string shown;
    When([&](Driver& drv) {
      Page& page = PageOf(drv);
      if (c.slot != 0) page.SelectSlot(c.slot, false);
      shown = page.ThumbnailText();
      plat::ui::Control* button = page.GetControl(Page::kIdThumbnail);
      ASSERT_NE(button, nullptr);
      ASSERT_NE(page.font(), nullptr);
      const plat::Rect br = button->rect();
      const int32_t w = br.right - br.left, h = br.bottom - br.top;
      const plat::Rect r{0, 0, w, h};
      got.assign(static_cast<size_t>(w * h), 0x123456);
      want = got;
      plat::ui::Canvas drawn(got.data(), w, h, w);
      page.OnDrawItem(plat::ui::DrawItem{Page::kIdThumbnail, &drawn, r, 0});
      plat::ui::Canvas expected(want.data(), w, h, w);
      if (c.slot == 0) {
        std::vector<uint32_t> px(160 * 120);
        for (size_t k = 0; k < px.size(); ++k)
          px[k] = uint32_t{pixels[3 * k + 2]} << 16 | uint32_t{pixels[3 * k + 1]} << 8 | pixels[3 * k];
        expected.Fill(r, 0);
        expected.StretchCopy(px.data(), 160, 120, 160, r);
        expected.DrawTextBox(*page.font(), c.text, plat::Rect{0, 0, w - 2, h - 2},
                             plat::ui::kSingleLine | plat::ui::kVBottom | plat::ui::kAlignRight, 0xFFFFFF);
      } else {
        expected.Fill(r, plat::ui::colour::kFace);
        expected.DrawEdge(r, plat::ui::Edge::kSunken);
        expected.DrawTextBox(*page.font(), c.text, r, plat::ui::kSingleLine | plat::ui::kVCentre | plat::ui::kAlignCentre,
                             plat::ui::colour::kText);
      }
      drv.Click(plat::ui::kIdCancel);
    });
    RunSheet(Objects(), Page::kLoad);
    EXPECT_EQ(shown, c.text);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got == want) << "the drawn button";
    EXPECT_NE(std::count(got.begin(), got.end(), 0xFFFFFFu) + std::count(got.begin(), got.end(), plat::ui::colour::kText),
              0) << "the text is drawn";
  }
}

}  // namespace
}  // namespace vantis::testing
