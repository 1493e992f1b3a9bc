// The script's screen-image requests in KOLVEN's real main window: op 253
// opens the screen-save dialog over the game, which automation answers; the
// file is the layer with its overlay, numbered on; a prefix with a folder
// part is refused; the wallpaper choice and the folder dialog.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app_fixture.h"
#include "fixtures/archive_writer.h"
#include "fixtures/game_writer.h"
#include "fixtures/image_writer.h"
#include "fixtures/scenario_writer.h"
#include "graphics/layer_manager.h"
#include "graphics/surface.h"
#include "platform/text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box_dialog.h"
#include "platform/ui/ui_host.h"
#include "screens/folder_dialog.h"
#include "screens/screen_image.h"
#include "screens/screen_save_dialog.h"

namespace engine::testing {
namespace {

using fixtures::Operands;
using fixtures::ScenarioWriter;
using plat::ui::Driver;
using plat::ui::Modal;
using D = CScreenSaveDialog;

// One op 253 request, its fields in the order Start writes them as operands. Start adds a zero
// byte between digits and overlay that no test varies. Empty overlay and mask names ask for the
// bare layer.
struct Shot {
  int32_t layer;
  const char* prefix;
  uint8_t digits;
  const char* overlay;
  const char* mask;
};

// Points the wallpaper folder into the test's own directory and builds a game whose START makes
// the requests. A test calls Start, registers its dialog handlers, then calls RunShots; handlers
// registered after RunShots would come too late.
class ScreenExportTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ::setenv("XDG_DATA_HOME", (folder_ / "xdg").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    AppFixture::TearDown();
  }
  // START asks for each shot, then waits for a click.
  CMainWnd& Start(const std::vector<Shot>& shots) {
    EXPECT_TRUE(fixtures::WriteGame("wait", folder_));
    ScenarioWriter w;
    for (const Shot& s : shots)
      w.Op(253, Operands().Val(s.layer).Name(s.prefix).U8(s.digits).U8(0).Name(s.overlay).Name(s.mask));
    // The click wait keeps the script alive after the last request. Without it op 0 would end the
    // program, and the tests could no longer read the layer or the platform's records through the
    // window.
    w.Op(141, Operands().U8(0).Val(0)).Op(0);
    EXPECT_TRUE(fixtures::WriteScenarioFolder(folder_, {{"START", w.Build()}}));
    EXPECT_TRUE(fixtures::WriteFolder(
        folder_ / "GGD", {{"COPY.GGD", fixtures::EncodeFormat2(fixtures::GradientPicture(100, 20), false)},
                          {"COPYM.GGD", fixtures::EncodeFormat2(fixtures::FlatPicture(100, 20, 0xFF808080), false)}}));
    CEngineApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 1);
    CMainWnd& w2 = *app.mainWindow();
    layers_ = dynamic_cast<CLayerManager*>(w2.layers());
    EXPECT_NE(layers_, nullptr);
    // The layer is painted after InitInstance and before the loop has run a script instruction, so
    // the requests find it filled. The second fill covers 500+140=640 by 440+40=480, the lower
    // right corner, so the picture is not one flat colour there.
    layers_->FillLayer(1, 10, 20, 30);
    layers_->FillLayerRect(1, 200, 100, 50, 500, 440, 140, 40, false);
    return w2;
  }
  // Turns of the loop until the script waits for its click.
  void RunShots() {
    // A fixed number of turns, well above one turn for each request and one for the wait. The
    // result of RunOnce is not needed because the waiting script does not end the loop.
    for (int i = 0; i < 50; ++i) app_->RunOnce();
  }
  plat::ui::Automation& automation() { return app_->mainWindow()->uiHost()->automation(); }
  // Builds the expected file with the same compose and encode functions the program offers, so a
  // comparison checks that the right layer, names, side and mask reached them. Passing true to
  // OverlayPosition matches the lower right button that the first test clicks. A failed
  // composition gives an empty vector.
  std::vector<uint8_t> Expected(const char* overlay, const char* mask) {
    IImageArchive* images = app_->mainWindow()->imageArchive();
    std::unique_ptr<CSurface> o = images->LoadImage(overlay, true), m = images->LoadImage(mask, true);
    const CSurface* layer = layers_->Layer(1);
    std::unique_ptr<CSurface> c = ComposeOverlay(layer, OverlayPosition(layer, true, o.get()), o.get(), m.get());
    return c ? EncodeBmpFile(*c) : std::vector<uint8_t>{};
  }
  // The success flag is dropped, so a file that cannot be read shows up as a mismatch in the
  // caller's comparison.
  static std::vector<uint8_t> Read(const fs::path& p) {
    std::vector<uint8_t> b;
    plat::ReadWholeFile(p, b);
    return b;
  }
  fs::path WallpaperFolder() { return folder_ / "xdg" / "kolven" / "wallpaper"; }

  // Borrowed from the main window and set by Start; Expected needs it, so Start has to come first.
  CLayerManager* layers_ = nullptr;
};

TEST_F(ScreenExportTest, TheFileIsTheLayerWithItsOverlayAndTheNextRequestTakesTheNextNumber) {
  Start({{1, "shot", 3, "COPY", "COPYM"}, {1, "shot", 3, "COPY", "COPYM"}});
  std::vector<std::string> proposed;
  int modal = -1;
  // The closing true keeps the handler in place for the second request's dialog; the tests that
  // expect a single dialog leave it out.
  automation().On(Modal::Kind::kDialog, D::kTemplateId, [&](Driver& drv) {
    proposed.push_back(drv.dialog()->GetItemText(D::kIdPath));
    // Copied while the dialog is up, since the flag has to be observed during the modal state and
    // not after RunShots returns.
    modal = app_->mainWindow()->m_modal;
    EXPECT_TRUE(drv.dialog()->Edit(D::kIdPath)->read_only());
    EXPECT_TRUE(drv.dialog()->IsButtonChecked(D::kIdGameFolder));
    EXPECT_TRUE(drv.dialog()->IsButtonChecked(D::kIdLowerLeft));
    // The dialog starts on lower left, so choosing the other side shows that the choice reaches
    // the composed picture.
    EXPECT_TRUE(drv.Click(D::kIdLowerRight));
    EXPECT_TRUE(drv.Click(plat::ui::kIdOk));
  }, true);
  RunShots();
  const fs::path bmp = folder_ / "BMP";
  ASSERT_EQ(proposed.size(), 2u);
  EXPECT_EQ(plat::Cp932ToUtf8(proposed[0]), (bmp / "shot000.bmp").string());
  EXPECT_EQ(plat::Cp932ToUtf8(proposed[1]), (bmp / "shot001.bmp").string());
  EXPECT_EQ(modal, 1) << "the window is modal while the dialog is up";
  const std::vector<uint8_t> expected = Expected("COPY", "COPYM");
  // A 54-byte header and 640 * 480 * 3 = 921600 bytes of pixels. Asserting the size first matters:
  // a failed composition and a missing file would both be empty and compare equal.
  ASSERT_EQ(expected.size(), 921654u);
  EXPECT_EQ(Read(bmp / "shot000.bmp"), expected);
  // The same bytes again show that the first save left the layer as it was. An overlay drawn into
  // the layer itself would be blended a second time here.
  EXPECT_EQ(Read(bmp / "shot001.bmp"), expected);
  EXPECT_TRUE(platform_->boxes().empty());
}

TEST_F(ScreenExportTest, APrefixWithAFolderPartIsRefusedAndNothingIsWritten) {
  Start({{1, "../x", 3, "", ""}, {1, "sub/x", 3, "", ""}});
  int opened = 0;
  // With -1 in place of a template id the handler counts whichever dialog appears, not just the
  // screen-save one.
  automation().On(Modal::Kind::kDialog, -1, [&](Driver& drv) {
    ++opened;
    // Confirming lets a dialog that should not have opened go on to write, so that the file checks
    // below would notice it too.
    drv.Click(plat::ui::kIdOk);
  }, true);
  ::testing::internal::CaptureStderr();
  RunShots();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(opened, 0);
  EXPECT_NE(err.find("prefix \"../x\" is not a plain file name; request refused"), std::string::npos) << err;
  EXPECT_NE(err.find("prefix \"sub/x\""), std::string::npos) << err;
  // The refusal comes before the output folder is made, so not even an empty BMP is left behind.
  EXPECT_FALSE(fs::exists(folder_ / "BMP"));
  // Where "../x" with three digits would land if it were joined to the game folder.
  EXPECT_FALSE(fs::exists(folder_.parent_path() / "x000.bmp"));
}

TEST_F(ScreenExportTest, DecliningTheOverwriteMakesTheExistingFileTheWallpaper) {
  fs::create_directories(WallpaperFolder());
  // Zero digits leave a single possible name, shot0.bmp, so the dialog cannot step past the
  // existing file to a free number and has to ask.
  const fs::path existing = WallpaperFolder() / "shot0.bmp";
  std::ofstream(existing) << "old";
  Start({{1, "shot", 0, "", ""}});
  std::vector<plat::ScriptedEvent> hold;
  // The key goes down at time 0 and no release follows, so S is still held when the dialog is
  // confirmed; that is what selects the stretched style.
  ASSERT_TRUE(plat::ParseInputScript("0 keydown S", hold, nullptr));
  platform_->AddEvents(hold);
  std::string box;
  // Both handlers are registered before the loop runs because confirming the dialog is what brings
  // up the overwrite question.
  automation().On(Modal::Kind::kMessageBox, -1, [&](Driver& drv) {
    box = plat::Cp932ToUtf8(drv.box()->text());
    drv.Click(plat::kAnswerNo);
  });
  automation().On(Modal::Kind::kDialog, D::kTemplateId, [&](Driver& drv) {
    EXPECT_TRUE(drv.Click(D::kIdWallpaper));
    EXPECT_EQ(plat::Cp932ToUtf8(drv.dialog()->GetItemText(D::kIdPath)), existing.string()) << "one name only";
    drv.Click(plat::ui::kIdOk);
  });
  RunShots();
  EXPECT_EQ(box, existing.string() + "\n\rこのファイルは存在します．上書きますか？");
  EXPECT_EQ(Read(existing), (std::vector<uint8_t>{'o', 'l', 'd'}));
  const auto& set = platform_->wallpaper().set;
  // Answering No declines the writing and not the wallpaper: the old file keeps its three bytes
  // and is still set.
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].file, existing);
  EXPECT_EQ(set[0].style, plat::WallpaperStyle::kStretched) << "S held";
}

TEST_F(ScreenExportTest, AnAbsentLayerWritesNothingAndSetsNoWallpaper) {
  Start({{50, "shot", 3, "", ""}});
  automation().On(Modal::Kind::kDialog, D::kTemplateId, [&](Driver& drv) {
    // The wallpaper choice gives the request two effects to suppress, the file and the desktop
    // setting.
    drv.Click(D::kIdWallpaper);
    drv.Click(plat::ui::kIdOk);
  });
  ::testing::internal::CaptureStderr();
  RunShots();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("the layer is empty, nothing written"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(WallpaperFolder() / "shot000.bmp"));
  EXPECT_TRUE(platform_->wallpaper().set.empty());
}

// A double click on item `i` of a list.
void DoubleClickItem(Driver& drv, plat::ui::ListBoxControl& list, int32_t i) {
  const plat::Rect r = list.rect();
  // The list's rectangle is relative to its dialog while the mouse calls take window positions, so
  // the dialog's client origin is added to the point.
  const plat::Point o = list.owner().client_origin();
  // Probing downwards for the first line that belongs to the item avoids knowing the row height or
  // the scroll position. An item that is not visible is never hit and ends in the failure below.
  for (int32_t y = r.top; y < r.bottom; ++y) {
    if (list.ItemAt(plat::Point{r.left + 4, y}) != i) continue;
    // Two pixels below the row's first line, to press inside the item and not on its edge.
    const plat::Point p{r.left + 4 + o.x, y + 2 + o.y};
    drv.MouseMove(p);
    drv.MouseDown(p);
    drv.MouseUp(p);
    drv.MouseDown(p);
    drv.MouseUp(p);
    return;
  }
  ADD_FAILURE() << "no item " << i;
}

TEST_F(ScreenExportTest, TheFolderDialogGivesTheFolderTheUserWentTo) {
  fs::create_directories(folder_ / "pics" / "deep");
  Start({{1, "shot", 3, "", ""}});
  const fs::path cwd = fs::current_path();
  std::string label;
  automation().On(Modal::Kind::kDialog, CFolderDialog::kTemplateId, [&](Driver& drv) {
    auto& d = static_cast<CFolderDialog&>(*drv.dialog());
    // The path shown lies in BMP, which does not exist yet, so the dialog starts from its parent.
    // Both sides are made canonical because the temporary folder may be reached through a link.
    EXPECT_EQ(d.current(), fs::weakly_canonical(folder_)) << "the nearest folder of the path shown";
    plat::ui::ListBoxControl& list = *d.List(CFolderDialog::kIdFolderList);
    EXPECT_EQ(list.GetText(0), "..");
    // The position is looked up because the game folder holds other folders as well, such as GGD.
    int32_t pics = -1;
    for (int32_t i = 0; i < list.GetCount(); ++i)
      if (list.GetText(i) == "pics") pics = i;
    ASSERT_GE(pics, 0);
    DoubleClickItem(drv, list, pics);
    EXPECT_EQ(d.current(), fs::weakly_canonical(folder_ / "pics"));
    // Inside pics the list is just ".." at 0 and deep at 1, so fixed positions will do.
    DoubleClickItem(drv, list, 1);  // deep
    DoubleClickItem(drv, list, 0);  // .. back up
    label = plat::Cp932ToUtf8(d.GetItemText(CFolderDialog::kIdFolderLabel));
    drv.Click(plat::ui::kIdOk);
  });
  std::string after_browse;
  automation().On(Modal::Kind::kDialog, D::kTemplateId, [&](Driver& drv) {
    EXPECT_FALSE(drv.dialog()->GetControl(D::kIdBrowse)->IsEnabled());
    drv.Click(D::kIdChosenFolder);
    EXPECT_TRUE(drv.dialog()->GetControl(D::kIdBrowse)->IsEnabled());
    EXPECT_FALSE(drv.dialog()->Edit(D::kIdPath)->read_only());
    // The click returns after the folder dialog has closed, which is why the new path can be read
    // on the next line.
    drv.Click(D::kIdBrowse);
    after_browse = plat::Cp932ToUtf8(drv.dialog()->GetItemText(D::kIdPath));
    drv.Click(plat::ui::kIdOk);
  });
  RunShots();
  const fs::path pics = fs::weakly_canonical(folder_ / "pics");
  EXPECT_EQ(label, pics.string());
  EXPECT_EQ(after_browse, (pics / "shot000.bmp").string());
  EXPECT_EQ(Read(pics / "shot000.bmp").size(), 921654u);
  EXPECT_EQ(fs::current_path(), cwd) << "the process's working folder is left alone";
}

}  // namespace
}  // namespace engine::testing
