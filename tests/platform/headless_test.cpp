/*
 * Runs the platform without a screen and checks what comes out of it. Text scripts are parsed into
 * timed events, which go into the options of a HeadlessPlatform; WaitForEvents then moves the
 * virtual clock to the next event, and the tests take the resulting messages from a queue or read
 * the bitmaps a shot wrote. Message boxes are answered from a prepared list, then from a default.
 * Cursor handles are also tested on a HeadlessWindow alone, without the clock.
 */
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include "fixtures/temp_folder.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/keys.h"

namespace plat {
namespace {

TEST(Keys, NamesAndNumbers) {
  // Names match in either case, and a number is taken in hex with 0x.
  struct Case {
    const char* name;
    uint8_t vk;
  } cases[] = {{"ENTER", 13}, {"SHIFT", 16}, {"CTRL", 17}, {"F8", 0x77}, {"W", 0x57},  {"LEFT", 37},
               {"UP", 38},    {"RIGHT", 39}, {"DOWN", 40}, {"PGUP", 33}, {"HOME", 36}, {"0x41", 0x41},
               {"esc", 27},   {"f12", 0x7B}};
  for (const Case& c : cases) {
    uint8_t vk = 0;
    ASSERT_TRUE(ParseVkName(c.name, vk)) << c.name;
    EXPECT_EQ(vk, c.vk) << c.name;
  }
  uint8_t vk;
  EXPECT_FALSE(ParseVkName("NOSUCHKEY", vk));
  // 300 does not fit the one-byte code.
  EXPECT_FALSE(ParseVkName("300", vk));
}

TEST(InputScript, ParsesEventsAndReportsTheBadLine) {
  std::vector<ScriptedEvent> ev;
  std::string err;
  ASSERT_TRUE(ParseInputScript("# start\n100 click 10 20\n200 key ENTER\n300 focus lost\n400 wheel -120\n", ev, &err))
      << err;
  // Four lines give six events: click and key make a press and a release each, focus and wheel
  // one.
  ASSERT_EQ(ev.size(), 6u);
  EXPECT_EQ(ev[0].type, ScriptedEvent::Type::kButtonDown);
  EXPECT_EQ(ev[1].type, ScriptedEvent::Type::kButtonUp);
  EXPECT_EQ(ev[1].at, ev[0].at + 1) << "a click is held for a millisecond";
  EXPECT_EQ(ev[3].at, ev[2].at + 1) << "so is a key";
  EXPECT_EQ(ev[2].vk, kVkReturn);
  EXPECT_EQ(ev[4].type, ScriptedEvent::Type::kFocusLost);
  EXPECT_EQ(ev[5].delta, -120);
  ev.clear();
  EXPECT_FALSE(ParseInputScript("10 move 1 2\n20 jump\n", ev, &err));
  EXPECT_NE(err.find("line 2"), std::string::npos);
  EXPECT_FALSE(ParseInputScript("x click 1 2\n", ev, &err));
}

// The script yields events at 5, 10 and 11 ms, so each wait of 100 ms ends early at the next one.
TEST(HeadlessPlatform, EventsArriveAtTheirTime) {
  HeadlessOptions o;
  ASSERT_TRUE(ParseInputScript("5 keydown CTRL\n10 click 100 50\n", o.events, nullptr));
  HeadlessPlatform p(std::move(o));
  Message m;
  p.PumpEvents();
  EXPECT_FALSE(p.TakeMessage(m));
  p.WaitForEvents(100);  // stops at the first event's time
  EXPECT_EQ(p.clock().Now(), 5u);
  // The async state holds as soon as the event arrives; KeyHeld is asked only after the message
  // has been taken.
  EXPECT_TRUE(p.AsyncKeyHeld(kVkControl));
  ASSERT_TRUE(p.TakeMessage(m));
  EXPECT_EQ(m.kind, MsgKind::kKeyDown);
  EXPECT_TRUE(p.KeyHeld(kVkControl));
  p.WaitForEvents(100);
  ASSERT_TRUE(p.TakeMessage(m));
  EXPECT_EQ(m.kind, MsgKind::kButtonDown);
  EXPECT_EQ(m.x, 100);
  EXPECT_FALSE(p.TakeMessage(m)) << "the release comes a millisecond later";
  p.WaitForEvents(100);
  EXPECT_EQ(p.clock().Now(), 11u);
  ASSERT_TRUE(p.TakeMessage(m));
  EXPECT_EQ(m.kind, MsgKind::kButtonUp);
}

// A shot in the input script keeps the frame of its moment: what was
// presented before it, not what came after.
TEST(HeadlessPlatform, ShotsKeepTheFrameOfTheirMoment) {
  fixtures::TempFolder dir("shot");
  const std::filesystem::path file = dir.path() / "at 20 ms.bmp";
  HeadlessOptions o;
  std::string err;
  ASSERT_TRUE(ParseInputScript("20 shot  " + file.string() + "  \n30 click 1 1\n", o.events, &err)) << err;
  ASSERT_EQ(o.events[0].type, ScriptedEvent::Type::kShot);
  EXPECT_EQ(o.events[0].text, file.string()) << "the blanks around the path are not part of it";
  EXPECT_FALSE(ParseInputScript("20 shot\n", o.events, &err)) << "a shot needs a file";
  // Back to the three events of the good script (the shot, the press and the release), whatever
  // the refused one left in the list.
  o.events.resize(3);
  HeadlessPlatform p(std::move(o));
  ASSERT_TRUE(p.window().Create("shot", false, Point{0, 0}));
  const std::vector<uint32_t> red(kScreenWidth * kScreenHeight, 0xFFFF0000u), blue(red.size(), 0xFF0000FFu);
  p.window().Present(red.data(), kScreenWidth, kScreenRect);
  p.WaitForEvents(100);
  EXPECT_EQ(p.clock().Now(), 20u) << "the wait stops at the shot's time";
  // Presented after the shot, so blue in the file would mean the shot was taken too late.
  p.window().Present(blue.data(), kScreenWidth, kScreenRect);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes));
  int32_t w = 0, h = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(ReadBmp(bytes, w, h, pixels));
  ASSERT_EQ(w, kScreenWidth);
  ASSERT_EQ(h, kScreenHeight);
  // The mask drops the top byte, leaving red, green and blue to compare.
  EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(pixels.back() & 0xFFFFFFu, 0xFF0000u);
}

// A cursor shot writes the image cursor shown, nothing for a desktop shape;
// a command event posts the command as the menu would.
TEST(HeadlessPlatform, CursorShotsAndCommandsFromTheInputScript) {
  fixtures::TempFolder dir("cursorshot");
  const std::filesystem::path shape = dir.path() / "shape.bmp", image = dir.path() / "image.bmp";
  HeadlessOptions o;
  std::string err;
  ASSERT_TRUE(ParseInputScript("10 cursorshot " + shape.string() + "\n20 cursorshot " + image.string() +
                                   "\n30 command 32803\n",
                               o.events, &err))
      << err;
  // A command number has to be present, numeric and in range: 0 and 70000 are both refused, while
  // 32803 above is accepted.
  for (const char* bad : {"5 cursorshot\n", "5 command\n", "5 command 0\n", "5 command 70000\n", "5 command x\n"})
    EXPECT_FALSE(ParseInputScript(bad, o.events, &err)) << bad;
  o.events.resize(3);
  HeadlessPlatform p(std::move(o));
  ASSERT_TRUE(p.window().Create("cursor", false, Point{0, 0}));
  p.window().SetSystemCursor(SystemCursor::kArrow);
  // Stops at 10 ms, where the shot finds a system shape and writes nothing.
  p.WaitForEvents(15);
  EXPECT_FALSE(std::filesystem::exists(shape));
  const std::vector<uint32_t> green(6 * 4, 0xFF00FF00u);
  p.window().SetCursor(p.window().CreateCursor(green.data(), 6, 4, Point{1, 1}));
  // The clock stands at 10, so 10 ms more reaches the second shot at 20.
  p.WaitForEvents(10);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(image, bytes));
  int32_t w = 0, h = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(ReadBmp(bytes, w, h, pixels));
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0x00FF00u);
  p.WaitForEvents(20);
  Message m;
  uint32_t command = 0;
  while (p.TakeMessage(m))
    if (m.kind == MsgKind::kCommand) command = m.code;
  EXPECT_EQ(command, 32803u);
}

TEST(HeadlessPlatform, ClicksInTheBarsReachNoWindow) {
  HeadlessPlatform p;
  // Apply acts at once, without the clock. The x of -20 lies left of the client area, so the press
  // is dropped.
  p.Apply(ScriptedEvent{0, ScriptedEvent::Type::kButtonDown, kVkLButton, -20, 100});
  Message m;
  EXPECT_FALSE(p.TakeMessage(m));
  EXPECT_FALSE(p.PointerInClient());
}

TEST(HeadlessPlatform, MessageBoxesAreLoggedAndAnsweredInOrder) {
  HeadlessOptions o;
  // One answer for the first box; the later two fall back to the default.
  o.answers = {kAnswerNo};
  o.default_answer = kAnswerCancel;
  o.log_boxes = false;
  HeadlessPlatform p(std::move(o));
  EXPECT_EQ(p.ShowMessageBox("text\x82\xA0", "\x8C\x78\x8D\x90", kBoxYesNo), kAnswerNo);
  EXPECT_EQ(p.ShowMessageBox("2", "c", kBoxYesNo), kAnswerNo);  // cancel fitted to Yes/No
  EXPECT_EQ(p.ShowMessageBox("3", "c", kBoxOk), kAnswerOk);
  ASSERT_EQ(p.boxes().size(), 3u);
  EXPECT_EQ(p.boxes()[0].caption_cp932, "\x8C\x78\x8D\x90");
  EXPECT_EQ(p.boxes()[0].text_cp932, "text\x82\xA0");
}

// An answer the box has no button for is turned into one it has: a refusal goes to the refusing
// button where there is one, as No becomes Cancel, and otherwise the accepting one is used, as No
// becomes OK in a box with only OK.
TEST(MessageBox, AnswersFitTheButtons) {
  EXPECT_EQ(FitAnswer(kBoxOk, kAnswerNo), kAnswerOk);
  EXPECT_EQ(FitAnswer(kBoxYesNo, kAnswerOk), kAnswerYes);
  EXPECT_EQ(FitAnswer(kBoxOkCancel, kAnswerNo), kAnswerCancel);
  EXPECT_EQ(FitAnswer(kBoxYesNo, kAnswerNone), kAnswerYes);
  EXPECT_EQ(FitAnswer(kBoxRetryCancel, kAnswerYes), kAnswerRetry);
  EXPECT_EQ(FitAnswer(kBoxRetryCancel, kAnswerNo), kAnswerCancel);
  EXPECT_EQ(FitAnswer(kBoxOkCancel, kAnswerRetry), kAnswerOk);
  EXPECT_EQ(FitAnswer(kBoxAbortRetryIgnore, kAnswerIgnore), kAnswerIgnore);
  EXPECT_EQ(FitAnswer(kBoxAbortRetryIgnore, kAnswerRetry), kAnswerRetry);
  EXPECT_EQ(FitAnswer(kBoxAbortRetryIgnore, kAnswerCancel), kAnswerAbort);
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

TEST(Cursors, DrawnUpArrowHasItsTipAtTheHotSpot) {
  std::vector<uint32_t> img(static_cast<size_t>(kUpArrowSize) * kUpArrowSize);
  UpArrowCursorImage(img.data());
  // Pixels are stored row by row, so y counts whole rows.
  auto at = [&](int x, int y) { return img[static_cast<size_t>(y * kUpArrowSize + x)]; };
  EXPECT_EQ(at(kUpArrowHotSpot.x, kUpArrowHotSpot.y), 0xFF000000u) << "the tip is the outline";
  EXPECT_EQ(at(15, 20), 0xFFFFFFFFu) << "the shaft is white inside";
  // The top byte is alpha; zero means the pixel is transparent.
  EXPECT_EQ(at(0, 0) >> 24, 0u);
  EXPECT_EQ(at(31, 31) >> 24, 0u);
  EXPECT_EQ(at(2, 20) >> 24, 0u) << "beside the shaft";
}

TEST(Cursors, HeadlessWindowKeepsWhatItShows) {
  HeadlessWindow w;
  uint32_t argb[4] = {1, 2, 3, 4};
  uint32_t file = w.CreateCursor(argb, 2, 2, Point{1, 0});
  uint32_t wait = w.CreateSystemCursor(SystemCursor::kWait);
  // No shape gives handle 0, which does not count as a live cursor.
  EXPECT_EQ(w.CreateSystemCursor(SystemCursor::kNone), 0u);
  w.SetCursor(wait);
  ASSERT_NE(w.ShownCursor(), nullptr);
  EXPECT_TRUE(w.ShownCursor()->system);
  w.SetCursor(file);
  EXPECT_EQ(w.ShownCursor()->argb, std::vector<uint32_t>({1, 2, 3, 4}));
  EXPECT_EQ(w.ShownCursor()->hot.x, 1);
  w.SetCursor(999);  // unknown: ignored
  EXPECT_EQ(w.cursor_, file);
  // Setting wait and then file makes two; the unknown handle adds none.
  EXPECT_EQ(w.cursor_changes_, 2);
  w.DestroyCursor(file);
  // Destroying the cursor on show leaves nothing shown, and only wait is still alive.
  EXPECT_EQ(w.ShownCursor(), nullptr);
  EXPECT_EQ(w.LiveCursorCount(), 1u);
}

TEST(InputScript, ControlActionsArriveAsControlMessages) {
  HeadlessOptions o;
  std::string err;
  ASSERT_TRUE(ParseInputScript("10 control click 1\n20 control pos 1039 256\n30 control tab 1\n", o.events, &err))
      << err;
  for (const char* bad : {"10 control\n", "10 control drag 5\n", "10 control pos 5\n", "10 control click -1\n",
                          "10 control click 70000\n"})
    EXPECT_FALSE(ParseInputScript(bad, o.events, &err)) << bad;
  HeadlessPlatform p(std::move(o));
  struct Seen {
    std::string action;
    uint32_t id;
    int32_t pos;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  // Each wait stops at the next event, so three rounds cover the script.
  for (int i = 0; i < 3; ++i) {
    p.WaitForEvents(100);
    Message m;
    // param is compared for pos alone; other actions record 0, since their value is not under
    // test.
    while (p.TakeMessage(m))
      if (m.kind == MsgKind::kControl) seen.push_back({m.text, m.code, m.text == "pos" ? m.param : 0});
  }
  EXPECT_EQ(seen, (std::vector<Seen>{{"click", 1, 0}, {"pos", 1039, 256}, {"tab", 1, 0}}));
}

}  // namespace
}  // namespace plat
