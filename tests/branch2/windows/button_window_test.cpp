// The button window of the second branch, an object without a window: its
// sizes, the background tiled from the nine tiles of its skin (probed on
// the surface nobody shows), its positions, and ops 16, 17, 18 and 20 on
// windows below 5 and from 5 on.
#include "branch2/windows/button_window.h"

#include <gtest/gtest.h>

#include <map>

#include "branch2/script/mastov_script_fixture.h"

namespace branch2::testing {
namespace {

// The tile at column c, row r of the 48x40 skin: its grey level.
uint8_t TileShade(int32_t c, int32_t r) { return static_cast<uint8_t>(20 + 20 * (r * 3 + c)); }

// A 48x40 skin whose nine tiles have shades of their own (an 8-bit skin
// keeps them as indices into a grey palette).
std::unique_ptr<CAlphaSurface> NineTiles(bool eight_bit) {
  auto s = std::make_unique<CAlphaSurface>();
  std::vector<uint8_t> palette(1024);
  // Entry i is grey level i, so a palette index and the colour it stands for are the same number.
  for (int i = 0; i < 256; ++i) palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = static_cast<uint8_t>(i);
  if (!(eight_bit ? s->Create8(48, 40, palette.data()) : s->Create(48, 40, 0))) return nullptr;
  const engine::PixelPlane p = s->ColorPlane();
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 48; ++x) {
      // Columns are 16 pixels wide; rows are 10, 20 and 10 high. Pixel (20, 35) is in column 1,
      // row 2, with shade 20 + 20 * 7 = 160. The nine shades run from 20 to 180 in steps of 20, so
      // a wrong tile always shows.
      const uint8_t shade = TileShade(x / 16, y < 10 ? 0 : y < 30 ? 1 : 2);
      if (eight_bit)
        p.Row(y)[x] = shade;
      else
        std::memset(p.At32(x, y), shade, 3);
    }
  return s;
}

// The engine is declared before the window, so it is there when the window is built and outlives
// it.
class ButtonWindowTest : public ::testing::Test {
 protected:
  // Serves pictures by name: the two tiled skins, SMALL at 20x20, which is less than a skin's nine
  // tiles need, and PLAIN at 120x70. Other names give null, which stands for a picture that cannot
  // be loaded.
  ImageLoader Loader() {
    return [this](std::string_view name) -> std::unique_ptr<CAlphaSurface> {
      ++loads;
      if (name == "SKIN") return NineTiles(false);
      if (name == "SKIN8") return NineTiles(true);
      if (name == "SMALL" || name == "PLAIN") {
        auto s = std::make_unique<CAlphaSurface>();
        if (!s->Create(name == "SMALL" ? 20 : 120, name == "SMALL" ? 20 : 70, 0)) return nullptr;
        s->Fill(1, 2, 3, 255);
        return s;
      }
      return nullptr;
    };
  }
  // The shade of a background pixel (its blue byte, or its index).
  static int Shade(const CAlphaSurface& s, int32_t x, int32_t y) {
    // An 8-bit surface has one byte per pixel and a 32-bit one four, so the depth decides how the
    // row is read. With grey pictures both give the same number for the same tile.
    const engine::PixelPlane p = s.ColorPlane();
    return s.m_bitsPerPixel == 8 ? p.Row(y)[x] : p.At32(x, y)[0];
  }

  int loads = 0;
  fixtures::HeadlessEngine engine_{engine::ProgramProfile::Mastov()};
  CButtonWnd wnd{Loader()};
};

TEST_F(ButtonWindowTest, ATiledWindowTakesMultiplesOf16And20AtLeast48By40) {
  ASSERT_TRUE(wnd.LoadSkin(1, "SKIN"));
  EXPECT_EQ(wnd.Kind(), engine::kSkinFrame);
  EXPECT_EQ((std::array{wnd.Width(), wnd.Height()}), (std::array{48, 40}));
  // Sizes are rounded down to whole tiles of 16 by 20 and then raised to the minimum: 100 wide
  // gives 6 * 16 = 96, 61 high gives 3 * 20 = 60, and 10x10 ends at 48x40.
  struct {
    int32_t w, h, want_w, want_h;
  } cases[] = {{50, 45, 48, 40}, {100, 100, 96, 100}, {10, 10, 48, 40}, {64, 61, 64, 60}};
  for (const auto& c : cases) {
    ASSERT_TRUE(wnd.Resize(c.w, c.h));
    EXPECT_EQ((std::array{wnd.Width(), wnd.Height()}), (std::array{c.want_w, c.want_h})) << c.w << "x" << c.h;
    ASSERT_NE(wnd.Background(), nullptr);
    EXPECT_EQ(wnd.Background()->GetSize().x, c.want_w);
    EXPECT_EQ(wnd.BackBuffer()->GetSize().y, c.want_h);
  }
  // A plain picture keeps its size; no skin stores what it is given.
  ASSERT_TRUE(wnd.LoadSkin(0, "PLAIN"));
  ASSERT_TRUE(wnd.Resize(300, 300));
  EXPECT_EQ((std::array{wnd.Width(), wnd.Height()}), (std::array{120, 70}));
  CButtonWnd none{Loader()};
  ASSERT_TRUE(none.Resize(50, 45));
  EXPECT_EQ((std::array{none.Width(), none.Height()}), (std::array{50, 45}));
  EXPECT_EQ(none.Kind(), engine::kSkinNone);
}

TEST_F(ButtonWindowTest, TheBackgroundIsTiledFromTheNineTiles) {
  for (const char* skin : {"SKIN", "SKIN8"}) {
    SCOPED_TRACE(skin);
    ASSERT_TRUE(wnd.LoadSkin(1, skin));
    // At 96 x 100 the right column starts at x = 80 and the bottom row at y = 90. The probes sit
    // on both sides of these borders, so a tile that is off by one pixel is noticed.
    ASSERT_TRUE(wnd.Resize(100, 100));  // 96 x 100
    const CAlphaSurface& bg = *wnd.Background();
    EXPECT_EQ(bg.m_bitsPerPixel, std::string(skin) == "SKIN8" ? 8 : 32);
    struct {
      int32_t x, y, column, row;
    } probes[] = {
        {0, 0, 0, 0},    {15, 9, 0, 0},   {80, 0, 2, 0},   {95, 9, 2, 0},   {0, 90, 0, 2},  {95, 99, 2, 2},
        {16, 0, 1, 0},   {79, 9, 1, 0},   {40, 95, 1, 2},  {0, 10, 0, 1},   {5, 89, 0, 1},  {95, 50, 2, 1},
        {16, 10, 1, 1},  {50, 50, 1, 1},  {79, 89, 1, 1},  {64, 30, 1, 1},
    };
    for (const auto& p : probes)
      EXPECT_EQ(Shade(bg, p.x, p.y), TileShade(p.column, p.row)) << p.x << "," << p.y;
    // The back buffer starts as the background.
    EXPECT_EQ(wnd.BackBuffer()->ColorPlane().At32(50, 50)[0], TileShade(1, 1));
    // The back buffer is read as 32-bit pixels even when the skin is 8-bit. The grey palette makes
    // its blue byte equal to the index in the background.
    EXPECT_EQ(wnd.BackBuffer()->ColorPlane().At32(95, 99)[0], TileShade(2, 2));
  }
}

TEST_F(ButtonWindowTest, AFailedLoadLeavesNoSkin) {
  for (const char* name : {"MISSING", "SMALL"}) {
    // A good skin is loaded again in each round, so the null surfaces below prove that the failed
    // load removed it.
    ASSERT_TRUE(wnd.LoadSkin(1, "SKIN"));
    EXPECT_FALSE(wnd.LoadSkin(1, name)) << name;
    EXPECT_EQ(wnd.Kind(), engine::kSkinNone);
    EXPECT_EQ(wnd.Background(), nullptr);
    EXPECT_EQ(wnd.BackBuffer(), nullptr);
  }
  EXPECT_FALSE(wnd.LoadSkin(0, "MISSING"));
  EXPECT_FALSE(wnd.LoadIcons("MISSING", 32));
  EXPECT_EQ(wnd.CellSize(), 0);
  EXPECT_TRUE(wnd.LoadIcons("PLAIN", 32));
  EXPECT_EQ(wnd.CellSize(), 32);
}

TEST_F(ButtonWindowTest, ClearingTheLockMovesToTheRequestedPosition) {
  EXPECT_EQ(wnd.Locked(), 1);
  wnd.SetPosition(10, 20);  // locked: only requested
  EXPECT_EQ((std::array{wnd.Position().x, wnd.Position().y}), (std::array{0, 0}));
  wnd.MoveTo(30, 40);  // locked: any place
  EXPECT_EQ((std::array{wnd.Position().x, wnd.Position().y}), (std::array{30, 40}));
  wnd.SetLocked(0);
  EXPECT_EQ((std::array{wnd.Position().x, wnd.Position().y}), (std::array{10, 20}));
  // Once unlocked, the window moves only to the requested place, (10, 20) here, so this call has
  // no effect. SetPosition changes the request itself and therefore moves it at once.
  wnd.MoveTo(50, 60);  // not locked and not the requested place: stays
  EXPECT_EQ((std::array{wnd.Position().x, wnd.Position().y}), (std::array{10, 20}));
  wnd.SetPosition(70, 80);
  EXPECT_EQ((std::array{wnd.Position().x, wnd.Position().y}), (std::array{70, 80}));
  wnd.SetItem(3, 2, 11, 12);
  wnd.SetItem(32, 1, 1, 1);  // no such item
  EXPECT_EQ(wnd.Item(3).used, 1);
  // The row is widened to int32_t because std::array deduces its element type only when the values
  // agree.
  EXPECT_EQ((std::array{int32_t{wnd.Item(3).icon_row}, wnd.Item(3).x, wnd.Item(3).y}), (std::array{2, 11, 12}));
}

// One holder serves all scripts started within a test, so a later script finds the window as the
// earlier one left it. The scripts are locals of the tests and are gone before the holder is.
class ButtonWindowCommandsTest : public MastovScriptFixture {
 protected:
  std::unique_ptr<CScriptContext> StartWith(const ScenarioWriter& w) {
    auto s = Start(w);
    engine::ScriptLinks links = stand_ins_.Links();
    links.popups = &holder;
    s->Connect(links);
    return s;
  }
  CButtonWindowHolder holder{[](std::string_view name) { return name == "SKIN" ? NineTiles(false) : nullptr; }};
};

TEST_F(ButtonWindowCommandsTest, WindowsBelow5ChangeNothingAndTheirLoadsStopTheScript) {
  // Op 16 on window 3 with every bit: nothing changes and the script goes on.
  ScenarioWriter w;
  // Op 65 stores a value in a variable. Finding 1 in variable 1 afterwards shows that the script
  // got past ops 16 and 20.
  w.Op(16, Operands().U8(3).Val(64).Val(80).Val(100).Val(100).U8(7))
      .Op(20, Operands().U8(3).U8(1).Val(2).Val(3).Val(4))
      .Op(65, Operands().U16(1).Val(1))
      .Op(0);
  auto s = StartWith(w);
  ASSERT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(s->m_stopped, 0u);
  EXPECT_EQ(s->m_variables->Get(1), 1);
  const CButtonWnd& b = holder.window();
  // The casts keep the low byte only. The operands 64 and 100 fit in a byte, so a position or
  // width taken by mistake would not pass for 0.
  EXPECT_EQ((std::array{b.Locked(), uint8_t(b.Position().x), uint8_t(b.Width())}), (std::array<uint8_t, 3>{1, 0, 0}));
  EXPECT_EQ(b.Item(1).used, 0);

  struct {
    uint8_t op, window;
    const char* name;
    bool stops;
  } cases[] = {{17, 3, "SKIN", true}, {18, 3, "SKIN", true}, {17, 5, "MISSING", true},
               {18, 6, "MISSING", true}, {17, 5, "SKIN", false}, {18, 9, "SKIN", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.op) << " on " << int(c.window) << " " << c.name);
    ScenarioWriter v;
    // Variable 2 becomes 7 only if the script goes on after the load; a stopped script leaves it
    // at 0.
    v.Op(c.op, Operands().U8(c.window).U8(1).Name(c.name)).Op(65, Operands().U16(2).Val(7)).Op(0);
    auto t = StartWith(v);
    RunToEnd(*t, 20);
    EXPECT_EQ(t->m_stopped != 0, c.stops);
    EXPECT_EQ(t->m_variables->Get(2), c.stops ? 0 : 7);
  }
}

TEST_F(ButtonWindowCommandsTest, Window5AndAboveTakeTheirBits) {
  ScenarioWriter w;
  // Windows 5 and 7 are the same object here: the skin loaded through 5 is sized through 7. Bit 2
  // takes the position and bit 4 the size, so 100x100 is rounded to 96x100. The second op 16 has
  // bit 1, which locks, so (1, 2) is only requested; it lacks bit 4, so its 50x45 changes nothing.
  w.Op(17, Operands().U8(5).U8(1).Name("SKIN"))
      .Op(16, Operands().U8(7).Val(64).Val(80).Val(100).Val(100).U8(2 | 4))  // unlocked: placed there at once
      .Op(16, Operands().U8(5).Val(1).Val(2).Val(50).Val(45).U8(1 | 2 | 8))  // requested only
      .Op(20, Operands().U8(5).U8(4).Val(2).Val(3).Val(4))
      .Op(0);
  auto s = StartWith(w);
  ASSERT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(s->m_stopped, 0u);
  const CButtonWnd& b = holder.window();
  EXPECT_EQ((std::array{b.Width(), b.Height()}), (std::array{96, 100}));
  EXPECT_EQ((std::array{b.Position().x, b.Position().y}), (std::array{64, 80}));
  EXPECT_EQ((std::array{b.RequestedPosition().x, b.RequestedPosition().y}), (std::array{1, 2}));
  EXPECT_EQ(b.Item(4).used, 1);
  EXPECT_EQ(b.Item(4).x, 3);
}

}  // namespace
}  // namespace branch2::testing
