// The script's popup commands (ops 16 to 18, 20, 34 to 36) in the real
// program: each reaches the real popups of KOLVEN's main window, which stay
// prepared only (none gets a window).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "app_fixture.h"
#include "fixtures/image_writer.h"
#include "fixtures/scenario_writer.h"
#include "popups/item_popup_wnd.h"
#include "popups/popup_set.h"
#include "popups/text_popup_wnd.h"
#include "script/script_context.h"

namespace engine::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;

// The wait state of the click wait (op 141) that ends each scenario.
constexpr int32_t kClickWaitState = -13;

// KOLVEN's own factory, kept at hand to look at its popups.
class PopupApp : public CEngineApp {
 public:
  PopupApp(EngineContext& ctx, fs::path folder) : CEngineApp(ctx, std::move(folder)), ctx_(ctx) {}
  // The factory pointer is kept before ownership passes to the window, so it is good only while
  // that window lives.
  std::unique_ptr<CMainWnd> CreateMainWindow() override {
    auto f = std::make_unique<KolvenFactory>(ctx_);
    factory = f.get();
    return std::make_unique<CMainWnd>(*this, std::move(f));
  }
  // Null until the main window has been created, and also when the factory's popups are of another
  // type.
  CPopupSet* popups() { return factory ? dynamic_cast<CPopupSet*>(factory->Popups()) : nullptr; }
  KolvenFactory* factory = nullptr;

 private:
  EngineContext& ctx_;
};

class PopupCommandsTest : public AppFixture {
 protected:
  // Runs `body` then a click wait (op 141) that holds the program, so the
  // popups can be looked at; false when the script stopped before it.
  bool Run(const std::function<void(ScenarioWriter&)>& body) {
    // The pictures are written for every scenario, before the program starts, so a body can name
    // any of them. Their sizes matter: the tests' expected rounding and frame counts follow from
    // them.
    WriteImage("FRAME.GGD", fixtures::EncodeFull(fixtures::FlatPicture(48, 40, 0x304050)));
    WriteImage("ICONS.GGD", fixtures::EncodeFull(fixtures::FlatPicture(48, 32, 0x506070)));
    WriteImage("MARK.GGD", fixtures::EncodeFull(fixtures::FlatPicture(64, 16, 0x708090)));
    ScenarioWriter w;
    body(w);
    // Placed after the body, so reaching its wait state proves that every op before it was carried
    // out and its operands were read in full.
    w.Op(141, Operands().U8(0).Val(0));
    EXPECT_TRUE(fixtures::WriteScenarioFolder(folder_, {{"START", w.Build()}}));
    platform_ = std::make_unique<plat::HeadlessPlatform>(options_);
    ctx_ = std::make_unique<EngineContext>(platform_.get(), ProgramProfile::Kolven());
    auto app = std::make_unique<PopupApp>(*ctx_, folder_);
    app_raw_ = app.get();
    app_ = std::move(app);
    EXPECT_EQ(app_->InitInstance(), 1);
    // The state is looked at before each pass, so the program is left exactly at the click wait. A
    // stop is only noted and the loop goes on. False can also mean that 200 passes ran out or the
    // window went away, which is why the failure tests check stopped_ too.
    for (int i = 0; i < 200; ++i) {
      CMainWnd* mw = app_->mainWindow();
      auto* s = mw ? dynamic_cast<CScriptContext*>(mw->script()) : nullptr;
      if (!s) return false;
      if (s->GetWaitState() == kClickWaitState) return true;
      if (s->m_stopped) stopped_ = true;
      if (!app_->RunOnce()) return false;
    }
    return false;
  }
  void WriteImage(const std::string& name, const fixtures::Bytes& bytes) {
    // An ofstream creates no directories, so the GGD folder must exist already. Binary mode keeps
    // the bytes unchanged.
    std::ofstream(folder_ / "GGD" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Use only after Run has created the main window, since popups() is null before that.
  CPopupSet& Set() { return *app_raw_->popups(); }
  PopupApp* app_raw_ = nullptr;
  bool stopped_ = false;  // the script was stopped on the way
};

TEST_F(PopupCommandsTest, Op16PlacesSizesAndLocksThePopup) {
  ASSERT_TRUE(Run([](ScenarioWriter& w) {
    // Flags 2 | 4 = 6 apply the position and the size; with bit 1 clear the popup can't be
    // dragged.
    w.Op(16, Operands().U8(2).Val(30).Val(40).Val(100).Val(75).U8(2 | 4));  // position, size, not draggable
    // Number 9 reaches the item popup, as 7 does for op 18 and 5 for op 20.
    w.Op(16, Operands().U8(9).Val(5).Val(6).Val(0).Val(0).U8(1 | 2 | 8));  // item popup: draggable, position only
  }));
  CTextPopupWnd* t = Set().text(2);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->m_draggable, 0);
  EXPECT_EQ(t->m_x, 30);
  EXPECT_EQ(t->m_y, 40);
  EXPECT_EQ(t->m_width, 100);  // no skin yet: unrounded
  EXPECT_EQ(t->m_height, 75);
  CItemPopupWnd* item = Set().item();
  EXPECT_EQ(item->m_draggable, 1);
  // For the item popup the position is kept as a request and m_x stays 0, whereas the text popup
  // takes its position at once.
  EXPECT_EQ(item->m_requestedX, 5);
  EXPECT_EQ(item->m_x, 0);
  EXPECT_EQ(t->m_visible, 0);  // prepared only
}

TEST_F(PopupCommandsTest, Op17LoadsAFrameSkinAndRoundsTheSize) {
  ASSERT_TRUE(Run([](ScenarioWriter& w) {
    // The size has to be set first: it stays 100 by 75 until op 17 loads the skin, which rounds it
    // down to 96 by 60.
    w.Op(16, Operands().U8(0).Val(0).Val(0).Val(100).Val(75).U8(4));
    w.Op(17, Operands().U8(0).U8(1).Name("FRAME"));
  }));
  CTextPopupWnd* t = Set().text(0);
  EXPECT_EQ(t->m_kind, kSkinFrame);
  EXPECT_EQ(t->m_width, 96);
  EXPECT_EQ(t->m_height, 60);
  EXPECT_EQ(t->m_textTop, 10);
}

TEST_F(PopupCommandsTest, Op17WithAMissingSkinStopsTheScript) {
  EXPECT_FALSE(Run([](ScenarioWriter& w) { w.Op(17, Operands().U8(0).U8(1).Name("NOSUCH")); }));
  EXPECT_TRUE(stopped_);
}

TEST_F(PopupCommandsTest, Op18GivesTheItemPopupItsIconSheet) {
  ASSERT_TRUE(Run([](ScenarioWriter& w) { w.Op(18, Operands().U8(7).U8(16).Name("ICONS")); }));
  EXPECT_NE(Set().item()->m_itemImage, nullptr);
  EXPECT_EQ(Set().item()->m_cellSize, 16);
}

TEST_F(PopupCommandsTest, Op20SetsAnItemAndIgnoresOneOutOfRange) {
  ASSERT_TRUE(Run([](ScenarioWriter& w) {
    w.Op(20, Operands().U8(5).U8(3).Val(1).Val(40).Val(50));
    // Item 32 is past the end and is skipped without stopping the script, unlike a missing skin,
    // so Run still succeeds.
    w.Op(20, Operands().U8(5).U8(32).Val(1).Val(60).Val(70));
  }));
  const CItemPopupWnd* item = Set().item();
  EXPECT_EQ(item->m_items[3].used, 1);
  EXPECT_EQ(item->m_items[3].x, 40);
  EXPECT_EQ(item->m_items[3].y, 50);
  // Adding up all the records would also catch the second op landing in some other item.
  int used = 0;
  for (const CItemRecord& r : item->m_items) used += r.used;
  EXPECT_EQ(used, 1);
}

TEST_F(PopupCommandsTest, Op34LoadsTheWaitMarkOfATextPopup) {
  ASSERT_TRUE(Run([](ScenarioWriter& w) {
    w.Op(34, Operands().U8(1).Name("MARK"));
    // The name must still be consumed, or the next op would be read from the wrong place and the
    // click wait never reached.
    w.Op(34, Operands().U8(5).Name("NOSUCH"));  // not a text popup: read and ignored
  }));
  // The 64 by 16 picture yields four frames.
  EXPECT_EQ(Set().text(1)->m_waitMarkFrames, 4);
}

TEST_F(PopupCommandsTest, Op35PlacesOrClearsTheWaitMark) {
  ASSERT_TRUE(Run([](ScenarioWriter& w) {
    w.Op(34, Operands().U8(1).Name("MARK"));
    w.Op(35, Operands().U8(1).Val(300).Val(200).U8(1));
    // Loaded first so that the null mark below shows op 35 clearing it, not a mark that was never
    // there.
    w.Op(34, Operands().U8(3).Name("MARK"));
    w.Op(35, Operands().U8(3).Val(0).Val(0).U8(0));
  }));
  EXPECT_EQ(Set().text(1)->m_waitMarkX, 300);
  EXPECT_EQ(Set().text(1)->m_waitMarkY, 200);
  EXPECT_EQ(Set().text(1)->m_waitMarkFlag, 1);
  EXPECT_EQ(Set().text(3)->m_waitMark, nullptr);
  EXPECT_EQ(Set().text(3)->m_waitMarkFrames, 0);
}

TEST_F(PopupCommandsTest, Op36AllocatesTwoStringSlotsPerCount) {
  // A count of 100 gives 2 x 100 = 200 slots.
  ASSERT_TRUE(Run([](ScenarioWriter& w) { w.Op(36, Operands().U8(4).U8(100)); }));
  EXPECT_EQ(Set().text(4)->m_stringSlots, 200);
}

TEST_F(PopupCommandsTest, Op36RefusesAHugeCountAndStopsTheScriptWithoutACrash) {
  // 255 would need 510 slots; the op fails and the script stops before its click wait, so Run
  // returns false.
  EXPECT_FALSE(Run([](ScenarioWriter& w) { w.Op(36, Operands().U8(4).U8(255)); }));
  EXPECT_TRUE(stopped_);
}

}  // namespace
}  // namespace engine::testing
