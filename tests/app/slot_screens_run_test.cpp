// The load and save screens in KOLVEN's real main window over a fixture
// game whose START shows a picture of flat blocks, sets variables 5 and 6,
// saves slot 13 with the script's save command and waits for a click:
// the thumbnail the command wrote is the 96x72 reduction of the screen; the
// save screen writes a slot equal to the command's (but for the time) with
// the layer manager's thumbnail; the load screen loads a slot, "LOAD" runs
// with the restored variables and the screen closes; a save file that
// cannot be written and a slot that cannot be read fail truthfully; a save
// file with slots 3 and 27 opens the screens on page 3 with slot 27 marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/cross_fade_model.h"
#include "fixtures/game_writer.h"
#include "fixtures/image_writer.h"
#include "fixtures/pixel_near.h"
#include "fixtures/save_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/slot_screen_art.h"
#include "graphics/layer_manager.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/keys.h"
#include "screens/screen_manager.h"
#include "screens/slot_screens.h"
#include "script/script_core.h"
#include "script/variable_set.h"
#include "storage/save_file.h"

namespace engine::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;
using Art = fixtures::SlotArt;
using fixtures::NearRgb;

constexpr uint8_t kOpShowLayer = 81, kOpLoadImage = 86, kOpSet = 65, kOpWaitClick = 141, kOpSaveLoad = 239;
constexpr int32_t kThumbW = 96, kThumbH = 72;
constexpr uint32_t kThumbBytes = kThumbW * kThumbH * 3;
constexpr int32_t kCommandSlot = 13;

// 20x20 blocks: each block is three by three thumbnail pixels exactly.
uint32_t BlockColour(int32_t x, int32_t y) {
  const uint32_t bx = static_cast<uint32_t>(x / 20), by = static_cast<uint32_t>(y / 20);
  return ((bx * 8) & 0xFF) << 16 | ((by * 10) & 0xFF) << 8 | (((bx + by) * 4) & 0xFF);
}

fixtures::Picture Blocks() {
  fixtures::Picture p = fixtures::FlatPicture(640, 480, 0);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) p.At(x, y) = 0xFF000000u | BlockColour(x, y);
  return p;
}

plat::Point Centre(const plat::Rect& r) { return plat::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
plat::Point TileAt(int32_t i, int32_t dx, int32_t dy) {
  const plat::Point p = CSlotScreen::TilePosition(i);
  return plat::Point{p.x + dx, p.y + dy};
}

class SlotScreensRunTest : public AppFixture {
 protected:
  // The game, with `save_file` as its save file when given (START then does
  // not save); runs until START waits for its click.
  CMainWnd& Start(const fixtures::Bytes& save_file = {}) {
    EXPECT_TRUE(fixtures::WriteGame("wait", folder_));
    ScenarioWriter start;
    start.Op(kOpLoadImage, Operands().Val(0).Name("BLOCKS"))
        .Op(kOpShowLayer, Operands().Val(0).Val(0).Val(0))
        .Op(kOpSet, Operands().U16(5).Val(7))
        .Op(kOpSet, Operands().U16(6).Val(-42))
        .Op(kOpSet, Operands().U16(9).Val(1));
    if (save_file.empty()) start.Op(kOpSaveLoad, Operands().U8(1).Val(kCommandSlot).Val(-1));
    start.Op(kOpWaitClick, Operands().U8(0).Val(0)).Op(0);
    ScenarioWriter load;
    load.Op(kOpSet, Operands().U16(8).Var(5)).Op(kOpWaitClick, Operands().U8(0).Val(0)).Op(0);
    EXPECT_TRUE(fixtures::WriteScenarioFolder(folder_, {{"START", start.Build()}, {"LOAD", load.Build()}}));
    std::vector<fixtures::ArchiveItem> images = fixtures::SlotScreenArt();
    images.push_back({"BLOCKS.GGD", fixtures::EncodeFormat2(Blocks(), false)});
    EXPECT_TRUE(fixtures::WriteFolder(folder_ / "GGD", images));
    if (!save_file.empty()) {
      EXPECT_TRUE(plat::WriteWholeFile(folder_ / "KOLVEN.SAV", save_file.data(), save_file.size()));
    }
    CEngineApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 1);
    CMainWnd& w = *app.mainWindow();
    // Variable 9 is set just before START saves.
    for (int i = 0; i < 400 && (!Script() || Script()->m_variables->Get(9) != 1); ++i) app_->RunOnce();
    EXPECT_EQ(Script()->m_variables->Get(9), 1);
    Run(100);
    EXPECT_EQ(Script()->IsSaveSlotUsed(kCommandSlot), save_file.empty());
    return w;
  }
  ScriptCore* Script() { return app_ ? dynamic_cast<ScriptCore*>(app_->mainWindow()->script()) : nullptr; }
  CScreenManager& Screens() { return *dynamic_cast<CScreenManager*>(app_->mainWindow()->screens()); }
  CSlotScreen& Screen(int32_t n) { return *static_cast<CSlotScreen*>(Screens().Screen(n)); }
  void Run(uint32_t ms) {
    const uint32_t end = platform_->clock().Now() + ms;
    while (platform_->clock().Now() < end) ASSERT_TRUE(app_->RunOnce());
  }
  // Opens screen n and lets it draw.
  CSlotScreen& Open(int32_t n) {
    EXPECT_TRUE(n == CScreenManager::kSave ? Screens().OpenSave() : Screens().OpenLoad());
    Run(200);
    EXPECT_EQ(Screen(n).m_state, CPanel::kActive);
    return Screen(n);
  }
  void Click(plat::Point p) {
    Screens().OnLButtonDown(0, &p);
    Screens().OnLButtonUp(0, &p);
  }
  uint32_t Frame(plat::Point p) { return platform_->window().Frame()[static_cast<size_t>(p.y) * 640 + p.x] & 0xFFFFFF; }
  // Slot `slot`'s whole record as the file on disk holds it.
  std::vector<uint8_t> RecordOnDisk(int32_t slot) {
    std::string file;
    EXPECT_TRUE(plat::ReadWholeFile(folder_ / "KOLVEN.SAV", file));
    const auto* b = reinterpret_cast<const uint8_t*>(file.data());
    const SaveLayout l = SaveLayout::Of(ctx_->profile);
    const uint32_t entry = SaveLayout::kHeaderBlock + SaveLayout::kEntrySize * static_cast<uint32_t>(slot);
    if (file.size() < entry + 4) return {};
    const uint32_t at = plat::GetLe32(b + entry);
    const uint64_t size =
        l.SlotSize(static_cast<uint64_t>(Script()->m_flags->m_byteCount), static_cast<uint64_t>(Script()->m_variables->m_count));
    if (at == 0 || at + size > file.size()) return {};
    return std::vector<uint8_t>(b + at, b + at + size);
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const plat::BoxRecord& b : platform_->boxes()) out.push_back(b.text_cp932);
    return out;
  }
};

// The thumbnail's reduction, computed here from the frame the player sees:
// each thumbnail pixel is the area average of the screen under it.
std::vector<uint8_t> ReductionOf(const std::vector<uint32_t>& frame) {
  std::vector<uint8_t> out;
  // In thirds of a screen pixel a thumbnail pixel is 20 wide and high.
  auto overlap = [](int32_t pixel, int32_t cell) {
    const int32_t a = std::max(3 * pixel, 20 * cell), b = std::min(3 * pixel + 3, 20 * cell + 20);
    return std::max(0, b - a);
  };
  for (int32_t ty = 0; ty < kThumbH; ++ty)
    for (int32_t tx = 0; tx < kThumbW; ++tx) {
      double sum[3] = {0, 0, 0};
      for (int32_t y = (20 * ty) / 3; y <= (20 * ty + 19) / 3; ++y)
        for (int32_t x = (20 * tx) / 3; x <= (20 * tx + 19) / 3; ++x) {
          const double w = overlap(x, tx) * overlap(y, ty) / 400.0;
          const uint32_t c = frame[static_cast<size_t>(y) * 640 + x];
          for (int k = 0; k < 3; ++k) sum[k] += w * ((c >> (8 * k)) & 0xFF);
        }
      for (double v : sum) out.push_back(static_cast<uint8_t>(std::lround(v)));
    }
  return out;
}

TEST_F(SlotScreensRunTest, TheSaveCommandsThumbnailIsTheReductionOfTheScreen) {
  Start();
  EXPECT_EQ(Frame({30, 50}), BlockColour(30, 50)) << "the blocks are on the screen";
  const std::vector<uint8_t> record = RecordOnDisk(kCommandSlot);
  ASSERT_FALSE(record.empty()) << "slot 13 is in the file";
  const SaveLayout l = SaveLayout::Of(ctx_->profile);
  const std::vector<uint8_t> thumbnail(record.begin() + l.ThumbnailAt(), record.begin() + l.ThumbnailAt() + kThumbBytes);
  EXPECT_EQ(thumbnail, ReductionOf(platform_->window().Frame()));
}

TEST_F(SlotScreensRunTest, TheSaveScreenWritesTheSlotAsTheSaveCommandDoes) {
  CMainWnd& w = Start();
  CSlotScreen& s = Open(CScreenManager::kSave);
  ASSERT_EQ(s.m_page, 1) << "slot 13's page";
  EXPECT_TRUE(NearRgb(Frame(TileAt(3, 104 + 4, 8 + 4)), Art::kNewestMark));
  std::vector<uint8_t> layer_thumbnail(kThumbBytes);
  ASSERT_TRUE(w.layers()->MakeThumbnail(-1, kThumbW, kThumbH, layer_thumbnail.data()));
  const size_t k = (static_cast<size_t>(30) * kThumbW + 30) * 3;
  const uint32_t thumb_pixel = static_cast<uint32_t>(layer_thumbnail[k + 2]) << 16 |
                               static_cast<uint32_t>(layer_thumbnail[k + 1]) << 8 | layer_thumbnail[k];
  EXPECT_EQ(Frame(TileAt(3, 4 + 30, 4 + 30)), thumb_pixel) << "the command's slot 13 shows its thumbnail";
  Click(TileAt(2, 20, 20));  // slot 12
  ASSERT_EQ(s.m_mode, CSlotScreen::kModeConfirm);
  Click(Centre(fixtures::kSlotYesRect));
  EXPECT_EQ(s.m_mode, CSlotScreen::kModePage);
  EXPECT_TRUE(Script()->IsSaveSlotUsed(12));
  EXPECT_EQ(s.m_newestSlot, 12);

  const std::vector<uint8_t> saved = RecordOnDisk(12), by_command = RecordOnDisk(kCommandSlot);
  ASSERT_FALSE(saved.empty());
  ASSERT_EQ(saved.size(), by_command.size());
  EXPECT_TRUE(std::equal(saved.begin() + SaveLayout::kTimeSize, saved.end(), by_command.begin() + SaveLayout::kTimeSize))
      << "all but the time is the command's record of the same state";
  const SaveLayout l = SaveLayout::Of(ctx_->profile);
  EXPECT_TRUE(std::equal(layer_thumbnail.begin(), layer_thumbnail.end(), saved.begin() + l.ThumbnailAt()))
      << "the layer manager's thumbnail, byte for byte";
  EXPECT_TRUE(NearRgb(Frame(TileAt(2, 104 + 4, 8 + 4)), Art::kNewestMark)) << "the mark moved to slot 12";
  EXPECT_TRUE(NearRgb(Frame(TileAt(3, 104 + 4, 8 + 4)), Art::kPlainMark));
  EXPECT_EQ(Frame(TileAt(2, 4 + 30, 4 + 30)), thumb_pixel) << "slot 12's thumbnail read back from the file";
  Screens().OnKeyDown(plat::kVkEscape, 0, 0);
  Screens().OnKeyUp(plat::kVkEscape, 0, 0);
  Run(200);
  EXPECT_FALSE(Screens().IsAnyOpen());
}

TEST_F(SlotScreensRunTest, TheLoadScreenRunsLoadWithTheRestoredVariablesAndCloses) {
  Start();
  Script()->m_variables->Set(5, 0);
  CSlotScreen& s = Open(CScreenManager::kLoad);
  Click(TileAt(3, 20, 20));  // slot 13
  ASSERT_EQ(s.m_mode, CSlotScreen::kModeConfirm);
  Click(Centre(fixtures::kSlotYesRect));
  Run(300);
  EXPECT_FALSE(Screens().IsAnyOpen()) << "the screen closed";
  for (int i = 0; i < 50 && Script()->m_variables->Get(8) != 7; ++i) app_->RunOnce();
  EXPECT_EQ(Script()->m_variables->Get(5), 7) << "restored";
  EXPECT_EQ(Script()->m_variables->Get(8), 7) << "\"LOAD\" ran on the restored variables";
  EXPECT_EQ(Script()->m_variables->Get(6), -42);
}

TEST_F(SlotScreensRunTest, ASaveFileThatCannotBeWrittenLeavesTheSlotUnusedAndSaysSo) {
  CMainWnd& w = Start();
  auto* file = dynamic_cast<CSaveFile*>(w.saveFile());
  ASSERT_NE(file, nullptr);
  std::string bytes;
  ASSERT_TRUE(plat::ReadWholeFile(folder_ / "KOLVEN.SAV", bytes));
  auto backend = std::make_unique<MemorySaveBackend>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  backend->fail_writes = true;
  ASSERT_TRUE(file->OpenOn(std::move(backend)));
  CSlotScreen& s = Open(CScreenManager::kSave);
  Click(TileAt(4, 20, 20));  // slot 14, empty
  Click(Centre(fixtures::kSlotYesRect));
  EXPECT_EQ(s.m_mode, CSlotScreen::kModePage);
  EXPECT_FALSE(Script()->IsSaveSlotUsed(14));
  EXPECT_FALSE(s.m_slotUsed[14]);
  EXPECT_EQ(s.m_newestSlot, kCommandSlot);
  EXPECT_TRUE(NearRgb(Frame(TileAt(4, 104 + 4, 8 + 4)), Art::kSaveBackground)) << "the tile stays empty";
  EXPECT_TRUE(NearRgb(Frame(TileAt(3, 104 + 4, 8 + 4)), Art::kNewestMark));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), Sjis("セーブに失敗しました。"));
}

TEST_F(SlotScreensRunTest, FixtureSlotsThreeAndTwentySevenOpenOnPageThreeAndABadSlotDoesNotLoad) {
  fixtures::Bytes file = fixtures::NewSaveFile();
  for (int32_t slot : {3, 27}) {
    fixtures::SlotFields f;
    f.time[0] = slot == 27 ? 2005 : 2001;
    f.thumb_byte = slot == 27 ? 0x44 : 0x11;
    f.text = "slot text";
    const fixtures::Bytes record = fixtures::SlotRecord(f);
    fixtures::SetSaveEntry(file, static_cast<uint32_t>(slot), static_cast<uint32_t>(file.size()));
    file.insert(file.end(), record.begin(), record.end());
  }
  Start(file);
  for (int32_t n : {CScreenManager::kSave, CScreenManager::kLoad}) {
    SCOPED_TRACE(n);
    CSlotScreen& s = Open(n);
    EXPECT_EQ(s.m_page, 2);
    EXPECT_TRUE(NearRgb(Frame(Centre(fixtures::SlotTabRect(2))), Art::TabColour(2, 2))) << "tab 3 pressed";
    EXPECT_TRUE(NearRgb(Frame(TileAt(7, 104 + 4, 8 + 4)), Art::kNewestMark)) << "slot 27's mark";
    EXPECT_TRUE(NearRgb(Frame(TileAt(7, 4 + 10, 4 + 10)), 0x444444u)) << "slot 27's thumbnail from the file";
    if (n == CScreenManager::kSave) {
      Screens().OnKeyDown(plat::kVkEscape, 0, 0);
      Screens().OnKeyUp(plat::kVkEscape, 0, 0);
      Run(200);
      continue;
    }
    // The fixture's record is shorter than this game's flags and variables.
    Click(TileAt(7, 20, 20));
    Click(Centre(fixtures::kSlotYesRect));
    Run(100);
    EXPECT_TRUE(Screens().IsAnyOpen()) << "a failed load stays on the page";
    EXPECT_EQ(s.m_mode, CSlotScreen::kModePage);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), Sjis("セーブデータの読み込みに失敗しました。"));
  }
}

// Stands between the screens and the layer manager and sees each timed fade
// begin: its time, its length, the copy of the screen it starts from and the
// picture it brings. Asked to, it has the player press the left button a
// while after the fade began (at a place of the screen with no button).
class FadeWatch final : public IPanelLayers {
 public:
  FadeWatch(IPanelLayers& real, plat::HeadlessPlatform& platform, IPanelScreens& screens)
      : real_(real), platform_(platform), screens_(screens) {}
  struct Fade {
    uint32_t start = 0, ms = 0;
    int32_t no_skip = 0;
    std::vector<uint32_t> old, picture;  // 640x480, blue in the low byte
    std::vector<uint32_t> ended;         // the window's frame once the fade has returned
  };
  std::vector<Fade> fades;
  uint32_t press_after = 0;  // 0: no press

  void CrossFadeToBackBuffer(const CSurface& source, const plat::Rect& area, plat::Point dest, uint32_t ms,
                             int32_t no_skip) override {
    Fade f{platform_.clock().Now(), ms, no_skip, Pixels(*screens_.BackBuffer()), Pixels(source)};
    EXPECT_TRUE(area.left == 0 && area.top == 0 && area.right == 640 && area.bottom == 480) << "the whole screen";
    EXPECT_TRUE(dest.x == 0 && dest.y == 0);
    if (press_after) {
      plat::ScriptedEvent down, up;
      down.type = plat::ScriptedEvent::Type::kButtonDown;
      up.type = plat::ScriptedEvent::Type::kButtonUp;
      down.vk = up.vk = plat::kVkLButton;
      down.x = up.x = 630;
      down.y = up.y = 10;
      down.at = f.start + press_after;
      up.at = down.at + 60;
      platform_.AddEvents({down, up});
    }
    fades.push_back(std::move(f));
    real_.CrossFadeToBackBuffer(source, area, dest, ms, no_skip);
    std::vector<uint32_t> frame = platform_.window().Frame();
    for (uint32_t& v : frame) v &= 0xFFFFFF;
    fades.back().ended = std::move(frame);
  }
  CSurface* Layer(int32_t n) const override { return real_.Layer(n); }
  CSurface* GetMessageWindowFrameImage(int32_t i) override { return real_.GetMessageWindowFrameImage(i); }
  std::unique_ptr<CSurface> CaptureScreen() override { return real_.CaptureScreen(); }
  void SetTextStyle(int32_t bold, int32_t italic) override { real_.SetTextStyle(bold, italic); }
  bool DrawPanelText(CSurface* s, int32_t x, int32_t y, const char* t, bool aa, plat::Rect* out,
                     int32_t height) override {
    return real_.DrawPanelText(s, x, y, t, aa, out, height);
  }
  bool DrawPanelTextColored(CSurface* s, int32_t x, int32_t y, const char* t, bool aa, plat::Rect* out, int32_t height,
                            uint32_t rgb, int32_t bold) override {
    return real_.DrawPanelTextColored(s, x, y, t, aa, out, height, rgb, bold);
  }
  int32_t MeasurePanelText(CSurface* s, const char* t, int32_t height, int32_t spacing, int32_t bold) override {
    return real_.MeasurePanelText(s, t, height, spacing, bold);
  }
  bool DrawLogMessage(int32_t n, int32_t x, int32_t y, CSurface* target, plat::Rect* bounds, int32_t size,
                      uint32_t color, uint32_t shadow, int32_t bold, int32_t spacing) override {
    return real_.DrawLogMessage(n, x, y, target, bounds, size, color, shadow, bold, spacing);
  }
  void RelayoutLog() override { real_.RelayoutLog(); }
  int32_t GetLogPageCount() override { return real_.GetLogPageCount(); }
  bool GetLogVoiceName(int32_t page, std::string& out) override { return real_.GetLogVoiceName(page, out); }
  bool GetLogRecord(int32_t page, LogPageRecord& out) override { return real_.GetLogRecord(page, out); }

 private:
  static std::vector<uint32_t> Pixels(const CSurface& s) {
    std::vector<uint32_t> out(640 * 480, 0);
    const PixelPlane p = s.ColorPlane();
    for (int32_t y = 0; y < std::min(480, p.height); ++y)
      for (int32_t x = 0; x < std::min(640, p.width); ++x) {
        uint32_t v;
        std::memcpy(&v, p.At32(x, y), 4);
        out[static_cast<size_t>(y) * 640 + x] = v & 0xFFFFFF;
      }
    return out;
  }
  IPanelLayers& real_;
  plat::HeadlessPlatform& platform_;
  IPanelScreens& screens_;
};

// The save screen's opening seen through a FadeWatch: the fade, each frame's
// level and time since the fade began, the frames at 100, 200 and 300 ms
// and the fade's last step, and the frame once the screen stands.
struct OpeningFade {
  FadeWatch::Fade fade;
  std::vector<uint32_t> levels, times;
  std::vector<std::pair<size_t, std::vector<uint32_t>>> chosen;
  std::vector<uint32_t> after;
};

class SaveScreenFadeTest : public SlotScreensRunTest {
 protected:
  OpeningFade OpenSaveWatched(uint32_t press_after) {
    OpeningFade out;
    CMainWnd& w = Start();
    auto* layers = dynamic_cast<CLayerManager*>(w.layers());
    EXPECT_NE(layers, nullptr);
    if (!layers || !ctx_->windows.screens) return out;
    FadeWatch watch(*ctx_->windows.layers, *platform_, *ctx_->windows.screens);
    watch.press_after = press_after;
    ctx_->windows.layers = &watch;
    uint32_t next = 100;
    layers->SetStepObserver([&](uint32_t now, const std::vector<plat::Rect>&) {
      if (watch.fades.empty()) return;
      const FadeWatch::Fade& f = watch.fades.back();
      out.levels.push_back(fixtures::CrossFadeLevel(now - f.start, f.ms));
      out.times.push_back(now - f.start);
      if (now - f.start >= next || out.levels.back() == 255) {
        out.chosen.push_back({out.levels.size() - 1, Masked(platform_->window().Frame())});
        next += 100;
      }
    });
    EXPECT_TRUE(Screens().OpenSave());
    Run(800);
    layers->SetStepObserver({});
    ctx_->windows.layers = layers;
    EXPECT_EQ(watch.fades.size(), 1u) << "one fade, the opening";
    if (!watch.fades.empty()) out.fade = watch.fades[0];
    out.after = Masked(platform_->window().Frame());
    EXPECT_EQ(Screen(CScreenManager::kSave).m_state, CPanel::kActive);
    return out;
  }
  static std::vector<uint32_t> Masked(std::vector<uint32_t> frame) {
    for (uint32_t& v : frame) v &= 0xFFFFFF;
    return frame;
  }
};

// The save screen opens with a fade from the copy of the game's screen to
// its page over 400 ms (effect speed 0): the frames at 100, 200 and 300 ms
// and the last step (level 255 on half of the pixels) are the blend of the
// two at the level of their time, computed here; the frame the fade leaves
// is the page itself, and so is the screen afterwards.
TEST_F(SaveScreenFadeTest, TheSaveScreenFadesFromTheGameToItsPage) {
  const OpeningFade o = OpenSaveWatched(0);
  const FadeWatch::Fade& f = o.fade;
  EXPECT_EQ(f.ms, 400u);
  EXPECT_EQ(f.no_skip, 0);
  ASSERT_EQ(o.chosen.size(), 4u) << "100, 200, 300 ms and the last step";
  EXPECT_EQ(o.levels.back(), 255u);
  EXPECT_GE(o.times.back(), 400u);
  EXPECT_NE(f.old, f.picture) << "the page differs from the game's screen";
  for (const auto& [k, frame] : o.chosen) {
    SCOPED_TRACE(::testing::Message() << "frame " << k << " at " << o.times[k] << " ms, level " << o.levels[k]);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) {
        const size_t at = static_cast<size_t>(y) * 640 + x;
        if (frame[at] != fixtures::CrossFadeFramePixel(f.old[at], f.picture[at], o.levels, k, x, y)) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_TRUE(f.ended == f.picture) << "the last frame is the page";
  EXPECT_TRUE(o.after == f.picture) << "the screen shows its page";
}

// A press of the left button 100 ms into the fade ends it at once: no frame
// after the press, the page shown whole.
TEST_F(SaveScreenFadeTest, APressEndsTheFadeAtOnceWithThePage) {
  const OpeningFade o = OpenSaveWatched(100);
  ASSERT_FALSE(o.chosen.empty());
  EXPECT_GE(o.times.back(), 100u);
  EXPECT_LE(o.times.back(), 102u) << "the fade ended with the press";
  EXPECT_LT(o.levels.back(), 255u);
  EXPECT_TRUE(o.fade.ended == o.fade.picture) << "the last frame is the page";
  EXPECT_TRUE(o.after == o.fade.picture) << "the screen shows its page";
}

}  // namespace
}  // namespace engine::testing
