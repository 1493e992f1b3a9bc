// The overlay host: popup menus, message boxes, the frozen picture under the
// overlay and its return, the rendering of the test dialog against a pinned
// image, headless runs that nobody answers, and the text-input events of
// the input script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box_dialog.h"
#include "tests/platform/ui_fixture.h"

namespace plat::ui::testing {
namespace {

namespace fs = std::filesystem;

class HostTest : public UiFixture {
 protected:
  // A menu like the game's: separators, a check mark, a greyed item.
  static Menu GameMenu() {
    Menu m(131);
    m.Append(2002, J("ウィンドウの消去"));
    m.Append(32804, J("ウィンドウモード"));
    m.AppendSeparator();
    m.Append(32775, J("プロパティ(&P)"));
    m.Append(32773, "LOAD(&L)", kMenuGrayed);
    m.Append(32774, "SAVE(&S)");
    m.AppendSeparator();
    m.Append(32811, J("既読メッセージスキップ(&F)"), kMenuChecked);
    m.Append(32801, J("ゲーム終了(&Q)\tAlt+F4"));
    return m;
  }
  int32_t Track(Menu& m, const std::function<void(Driver&)>& h) {
    host_.automation().On(Modal::Kind::kMenu, 131, h);
    return host_.TrackMenu(m, Point{320, 200});
  }
};

TEST_F(HostTest, MenuKeysSkipSeparatorsAndNeverTakeAGreyedItem) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    int32_t command;
  } cases[] = {
      {"down twice", {kVkDown, kVkDown, kVkReturn}, 32804},
      {"over the separator", {kVkDown, kVkDown, kVkDown, kVkReturn}, 32775},
      {"a greyed item is not taken", {kVkDown, kVkDown, kVkDown, kVkDown, kVkReturn, kVkEscape}, 0},
      {"up wraps to the last", {kVkUp, kVkReturn}, 32801},
      {"end, then up", {kVkEnd, kVkUp, kVkReturn}, 32811},
      {"a mnemonic takes its item", {'S'}, 32774},
      {"the greyed item's mnemonic only highlights it", {'L', kVkEscape}, 0},
      {"escape", {kVkDown, kVkEscape}, 0},
      {"alt closes it", {kVkMenu}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu m = GameMenu();
    int32_t got = Track(m, [&](Driver& drv) {
      for (uint8_t vk : c.keys) drv.Key(vk);
    });
    EXPECT_EQ(got, c.command);
  }
}

TEST_F(HostTest, MenuMouseTakesAnItemAndAPressOutsideClosesIt) {
  Menu m = GameMenu();
  int32_t got = Track(m, [&](Driver& drv) {
    MenuView* v = drv.menu();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Bounds().left, 320);
    EXPECT_EQ(v->Bounds().top, 200);
    Rect greyed = v->ItemRect(m.Find(32773));
    drv.ClickAt(Point{greyed.left + 5, greyed.top + 3});
    EXPECT_FALSE(drv.Ended()) << "a click on a greyed item does nothing";
    EXPECT_EQ(v->highlighted(), m.Find(32773));
    Rect sep = v->ItemRect(2);
    drv.MouseMove(Point{sep.left + 5, sep.top + 2});
    EXPECT_EQ(v->highlighted(), -1);
    EXPECT_TRUE(drv.Choose(32775));
  });
  EXPECT_EQ(got, 32775);
  got = Track(m, [&](Driver& drv) { drv.ClickAt(Point{5, 5}); });
  EXPECT_EQ(got, 0);
  // Placed back onto the screen near its edges.
  host_.automation().On(Modal::Kind::kMenu, 131, [&](Driver& drv) {
    Rect b = drv.menu()->Bounds();
    EXPECT_LE(b.right, kScreenWidth);
    EXPECT_LE(b.bottom, kScreenHeight);
    drv.Key(kVkEscape);
  });
  host_.TrackMenu(m, Point{630, 470});
}

TEST_F(HostTest, MenuItemsChangedWhileOpenAreShownAtOnce) {
  Menu m = GameMenu();
  // The program's filter sees the keys first: here Ctrl turns the check and
  // the text of items live, and Tab closes the menu as Escape does.
  host_.SetInputFilter([&](Message& msg, Modal& top) {
    if (top.ModalKind() != Modal::Kind::kMenu) return false;
    if (msg.kind == MsgKind::kKeyDown && msg.code == kVkControl) {
      m.Check(32811, false);
      m.SetText(2002, J("ウィンドウの表示"));
      m.Enable(32773, true);
    }
    if (msg.kind == MsgKind::kKeyDown && msg.code == kVkTab) msg.code = kVkEscape;
    return false;
  });
  std::vector<uint32_t> before, after;
  int32_t got = Track(m, [&](Driver& drv) {
    before = platform_.window().Frame();
    drv.KeyDown(kVkControl);
    after = platform_.window().Frame();
    drv.KeyUp(kVkControl);
    EXPECT_FALSE(m.IsChecked(32811));
    EXPECT_NE(before, after) << "the changed items were drawn again";
    drv.Key(kVkTab);
  });
  EXPECT_EQ(got, 0);
  got = Track(m, [&](Driver& drv) { drv.Key('L'); });
  EXPECT_EQ(got, 32773) << "enabled while open, then taken";
  host_.SetInputFilter(nullptr);
}

TEST_F(HostTest, MenuEditsFollowTheItemsTheyName) {
  Menu m = GameMenu();
  EXPECT_TRUE(m.InsertBefore(32804, 2005, "PP1"));
  EXPECT_TRUE(m.InsertSeparatorBefore(32804));
  EXPECT_FALSE(m.InsertBefore(9999, 2006, "PP2")) << "nothing to insert before";
  EXPECT_EQ(m.Find(2005), 1);
  EXPECT_TRUE(m.item(2).separator);
  EXPECT_EQ(m.Find(32804), 3);
  EXPECT_FALSE(m.Enable(9999, true));
  EXPECT_TRUE(m.Remove(2005));
  EXPECT_EQ(m.Find(2005), -1);
}

TEST_F(HostTest, MessageBoxesAnswerFromTheScriptOrByKeys) {
  // No handler: the platform's answer list, recorded as its own boxes are.
  platform_.options().answers = {kAnswerNo};
  EXPECT_EQ(host_.ShowMessageBox(J("終了しますか？"), J("確認"), kBoxYesNo | kBoxIconQuestion), kAnswerNo);
  ASSERT_EQ(platform_.boxes().size(), 1u);
  EXPECT_EQ(platform_.boxes()[0].text_cp932, J("終了しますか？"));
  EXPECT_EQ(platform_.boxes()[0].answer, kAnswerNo);
  // By keys, as the player answers.
  struct Case {
    const char* what;
    uint32_t flags;
    std::vector<uint8_t> keys;
    int32_t answer;
  } cases[] = {
      {"Enter: the first button", kBoxYesNo, {kVkReturn}, kAnswerYes},
      {"Tab then Enter", kBoxYesNo, {kVkTab, kVkReturn}, kAnswerNo},
      {"the No mnemonic", kBoxYesNo, {'N'}, kAnswerNo},
      {"right arrow, then space", kBoxYesNoCancel, {kVkRight, kVkRight, kVkSpace}, kAnswerCancel},
      {"Escape on a Yes/No box does nothing", kBoxYesNo, {kVkEscape, kVkReturn}, kAnswerYes},
      {"Escape answers Cancel", kBoxOkCancel, {kVkEscape}, kAnswerCancel},
      {"Escape on an OK box is OK", kBoxOk | kBoxIconStop, {kVkEscape}, kAnswerOk},
      {"Retry/Cancel: Enter retries", kBoxRetryCancel, {kVkReturn}, kAnswerRetry},
      {"Retry/Cancel: Escape cancels", kBoxRetryCancel, {kVkEscape}, kAnswerCancel},
      {"Abort/Retry/Ignore: Enter aborts", kBoxAbortRetryIgnore, {kVkReturn}, kAnswerAbort},
      {"Abort/Retry/Ignore: the Ignore mnemonic", kBoxAbortRetryIgnore, {'I'}, kAnswerIgnore},
      {"Abort/Retry/Ignore: Escape does nothing", kBoxAbortRetryIgnore, {kVkEscape, kVkTab, kVkReturn}, kAnswerRetry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.automation().On(Modal::Kind::kMessageBox, -1, [&](Driver& drv) {
      ASSERT_NE(drv.box(), nullptr);
      EXPECT_EQ(drv.box()->text(), J("本文"));
      for (uint8_t vk : c.keys) drv.Key(vk);
    });
    EXPECT_EQ(host_.ShowMessageBox(J("本文"), J("題"), c.flags), c.answer);
  }
}

TEST_F(HostTest, TheOverlayCoversTheFrozenPictureAndGivesItBack) {
  TestDialog d;
  RunWith(d, [&](Driver& drv) {
    Rect f = d.frame_rect();
    EXPECT_EQ(FramePixel(f.left - 1, f.top), kBackdrop);
    EXPECT_EQ(FramePixel(f.left + 1, f.top + 1), colour::kHighlight) << "the frame";
    EXPECT_EQ(FramePixel(f.right - 26, f.top + 10), colour::kCaption);
    // The game repaints under the dialog: the new picture shows round it,
    // the dialog stays on top.
    std::vector<uint32_t> red(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0xFF0000);
    platform_.window().Present(red.data(), kScreenWidth, kScreenRect);
    host_.GamePainted(kScreenRect);
    EXPECT_EQ(FramePixel(5, 5), 0xFF0000u);
    EXPECT_EQ(FramePixel(f.right - 26, f.top + 10), colour::kCaption);
    // A message box over the dialog, the dialog still drawn beside it.
    platform_.options().answers = {kAnswerOk};
    host_.ShowMessageBox("x", "y", kBoxOk);
    EXPECT_EQ(host_.Depth(), 1u);
    EXPECT_EQ(FramePixel(f.right - 26, f.top + 10), colour::kCaption);
    drv.Key(kVkEscape);
  });
  EXPECT_FALSE(host_.Active());
  EXPECT_EQ(FramePixel(320, 240), 0xFF0000u) << "the game's picture is back";
}

TEST_F(HostTest, AModalNobodyAnswersIsCancelledWhenTheScriptedInputIsUsedUp) {
  TestDialog d;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(host_.DoModal(d), kIdCancel);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[dialog 900] no input left"), std::string::npos) << err;
  EXPECT_EQ(d.log.back(), "cancel");
}

TEST_F(HostTest, ScriptedInputReachesTheDialogThroughTheLoop) {
  // The player's clicks and keys from the input script, in virtual time.
  TestDialog d;
  d.Create(host_, nullptr);  // to know where its controls are
  Rect check = d.Button(kCheckEffects)->ScreenRect();
  d.Destroy();
  std::vector<ScriptedEvent> ev;
  std::string script = "10 click " + std::to_string(check.left + 5) + " " + std::to_string(check.top + 5) +
                       "\n20 key TAB\n30 key TAB\n40 text 山田\n50 key ENTER\n";
  ASSERT_TRUE(ParseInputScript(script, ev, nullptr));
  platform_.AddEvents(ev);
  EXPECT_EQ(host_.DoModal(d), kIdOk);
  EXPECT_TRUE(d.IsButtonChecked(kCheckEffects));
  EXPECT_EQ(d.Edit(kEditName)->text(), J("山田"));
}

TEST_F(HostTest, MessagesThatAreNotTheModalsWaitForTheProgramInTheirOrder) {
  TestDialog d;
  std::vector<ScriptedEvent> ev;
  ASSERT_TRUE(ParseInputScript("10 key ENTER\n", ev, nullptr));
  platform_.AddEvents(ev);
  platform_.queue().Clear();  // the window's activation at its showing
  platform_.queue().Post(Message{MsgKind::kPrivate, 1});
  platform_.queue().Post(Message{MsgKind::kCommand, 2});
  EXPECT_EQ(host_.DoModal(d), kIdOk);
  std::vector<MsgKind> kinds;
  std::vector<uint32_t> codes;
  Message m;
  while (platform_.TakeMessage(m)) {
    if (UiHost::IsModalInput(m)) continue;  // the Enter's release, after the dialog ended
    kinds.push_back(m.kind);
    codes.push_back(m.code);
  }
  EXPECT_EQ(kinds, (std::vector<MsgKind>{MsgKind::kPrivate, MsgKind::kCommand}));
  EXPECT_EQ(codes, (std::vector<uint32_t>{1, 2}));
}

TEST(InputScriptText, TextAndCompositionEventsOnlyWhileTextInputIsOn) {
  HeadlessOptions o;
  std::string err;
  ASSERT_TRUE(ParseInputScript("5 text 日本 語\n6 compose にほ\n7 compose\n8 text x # note\n", o.events, &err)) << err;
  ASSERT_EQ(o.events.size(), 4u);
  EXPECT_EQ(o.events[0].text, "日本 語");
  EXPECT_EQ(o.events[2].text, "");
  EXPECT_EQ(o.events[3].text, "x");
  EXPECT_FALSE(ParseInputScript("5 text\n", o.events, &err));
  HeadlessPlatform p(std::move(o));
  p.WaitForEvents(100);
  Message m;
  EXPECT_FALSE(p.TakeMessage(m)) << "no field takes text";
  p.StartTextInput(Rect{1, 2, 3, 4});
  p.WaitForEvents(100);
  ASSERT_TRUE(p.TakeMessage(m));
  EXPECT_EQ(m.kind, MsgKind::kTextEditing);
  EXPECT_EQ(m.text, "にほ");
  p.WaitForEvents(100);
  ASSERT_TRUE(p.TakeMessage(m));
  EXPECT_EQ(m.text, "");
}

// The test dialog in a fixed state, drawn over a flat picture, compared with
// the image pinned beside this test. The fonts are pinned with it: the
// stand-in files the faces resolve to are named and sized here, and a
// different FreeType may rasterise differently. VN_UPDATE_GOLDEN=1 writes
// the image anew (look at it before committing it).
TEST_F(HostTest, TheTestDialogRendersAsPinned) {
  struct Pin {
    const char* face_utf8;
    const char* file;
    uintmax_t size;
  } pins[] = {{"ＭＳ ゴシック", "ipag.ttf", 6235344}, {"ＭＳ Ｐゴシック", "ipagp.ttf", 6235712}};
  for (const Pin& pin : pins) {
    FontRequest req = DialogFontRequest(J(pin.face_utf8), 9);
    FaceMatch match;
    ASSERT_TRUE(Fonts().Resolve(req, match)) << pin.face_utf8;
    std::error_code ec;
    fs::path file = fs::canonical(match.file, ec);
    EXPECT_EQ(file.filename(), pin.file) << "the stand-in font for " << pin.face_utf8 << " is not the pinned one";
    EXPECT_EQ(fs::file_size(file, ec), pin.size) << "another version of " << pin.file;
  }
  TestDialog d;
  std::vector<uint32_t> shot;
  Rect area;
  RunWith(d, [&](Driver& drv) {
    drv.Click(kCheckEffects);
    drv.Click(kRadioBoth);
    drv.SetText(kEditName, J("山田太郎"));
    drv.Key(kVkLeft);
    drv.SetPos(kTrack, 64);
    d.List(kList)->SetCurSel(1);
    d.GotoControl(kIdOk);
    host_.Flush();
    area = d.frame_rect();
    shot = platform_.window().Frame();
    drv.Key(kVkEscape);
  });
  ASSERT_FALSE(area.Empty());
  // The dialog with a margin of the picture round it.
  Rect r{area.left - 4, area.top - 4, area.right + 4, area.bottom + 4};
  std::vector<uint32_t> got;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) got.push_back(shot[static_cast<size_t>(y) * kScreenWidth + x]);
  const fs::path golden = fs::path(VN_SOURCE_DIR) / "tests/platform/golden/test_dialog.bmp";
  if (const char* u = std::getenv("VN_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    ASSERT_TRUE(WriteBmp24(golden, got.data(), r.Width(), r.Height(), r.Width()));
    GTEST_SKIP() << "wrote " << golden;
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(golden, bytes)) << golden;
  int32_t w = 0, h = 0;
  std::vector<uint32_t> want;
  ASSERT_TRUE(ReadBmp(bytes, w, h, want));
  ASSERT_EQ(w, r.Width());
  ASSERT_EQ(h, r.Height());
  // Tolerance: none; every pixel is drawn by our own code from 1-bit glyphs.
  size_t differ = 0;
  std::vector<uint32_t> diff(got.size(), 0);
  for (size_t i = 0; i < got.size(); ++i) {
    if ((got[i] & 0xFFFFFF) != (want[i] & 0xFFFFFF)) {
      ++differ;
      diff[i] = 0xFF00FF;
    }
  }
  if (differ) {
    fs::path out = fs::temp_directory_path();
    WriteBmp24(out / "test_dialog_got.bmp", got.data(), w, h, w);
    WriteBmp24(out / "test_dialog_diff.bmp", diff.data(), w, h, w);
  }
  EXPECT_EQ(differ, 0u) << "pixels differ from the pinned image; see test_dialog_got.bmp and test_dialog_diff.bmp in "
                        << fs::temp_directory_path();
}

}  // namespace
}  // namespace plat::ui::testing
