// The message window's frame and button layers on fixture images: loading,
// moving and showing the window, its strings, font and colours, faces, its
// drawing onto the screen, the six system buttons in their conditions, the
// skip indicator on the headless frame and the clicks that act.
#include <gtest/gtest.h>

#include "engine/text_helpers.h"
#include "window_world.h"
#include "windows/message_log_layer.h"

namespace engine {
namespace {

using fixtures::EncodeFormat2;
using fixtures::EncodeFull;
using fixtures::FlatPicture;
using fixtures::Picture;
using testing::Rgb;
using testing::WindowWorld;

constexpr uint32_t kFrameRgb = 0x204060;

// The colour of part k of the buttons image (and of the indicator's parts).
uint32_t PartRgb(int32_t k) { return static_cast<uint32_t>(((k * 8) << 16) | ((255 - k * 8) << 8) | 0x40); }

// Where button b is drawn in the frame (and hit in the mask).
plat::Point ButtonAt(int32_t b) { return plat::Point{10 + b * 20, 10}; }

fixtures::ImageBytes PartsImage(int32_t count, int32_t w, int32_t h, bool as_buttons) {
  Picture pic{w * count, h, std::vector<uint32_t>(static_cast<size_t>(w * count * h))};
  std::vector<ImagePart> parts(1);
  for (int32_t k = 1; k <= count; ++k) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) pic.At((k - 1) * w + x, y) = 0xFF000000u | PartRgb(k);
    // Buttons: four parts a button (normal, highlighted, pressed, disabled)
    // at the button's place; the skip button has two sets (9-12 and 13-16).
    // The indicator's frames all go to its place in the frame.
    const int32_t button = k <= 8 ? (k - 1) / 4 : k <= 16 ? 2 : (k - 17) / 4 + 3;
    plat::Point at = as_buttons ? ButtonAt(button) : CMessageButtonsLayer::kIndicatorAt;
    parts.push_back(ImagePart{static_cast<int16_t>(at.x), static_cast<int16_t>(at.y),
                              static_cast<int16_t>((k - 1) * w), 0, static_cast<int16_t>(w), static_cast<int16_t>(h)});
  }
  return EncodeFormat2(pic, true, &parts);
}

fixtures::ImageBytes ButtonMask() {
  fixtures::IndexedPicture m;
  m.width = 640;
  m.height = 480;
  m.indices.assign(640 * 480, 255);
  for (int32_t b = 0; b < 6; ++b)
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 10; ++x)
        m.indices[static_cast<size_t>(ButtonAt(b).y + y) * 640 + ButtonAt(b).x + x] = static_cast<uint8_t>(b);
  return fixtures::Encode256(m, fixtures::Coding::kLiterals);
}

class MessageLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Encoded once for all the tests.
    static const std::vector<fixtures::ArchiveItem> images = {
        {"FRAME.GGD", EncodeFull(FlatPicture(640, 140, kFrameRgb), fixtures::Coding::kLiterals)},
        {"SMALL.GGD", EncodeFull(FlatPicture(200, 100, kFrameRgb), fixtures::Coding::kLiterals)},
        {"BUTTONS.GGD", PartsImage(28, 10, 10, true)},
        {"IND.GGD", PartsImage(6, 22, 22, false)},
        {"BMASK.GGD", ButtonMask()},
        {"FW000.GG2", EncodeFormat2(FlatPicture(20, 20, 0xFF111111), true)},
        {"FW005.GG2", EncodeFormat2(FlatPicture(30, 30, 0xFF0000AA), true)},
        {"FW005B.GG2", EncodeFormat2(FlatPicture(30, 30, 0xFF00AA00), true)}};
    w.AddImages(images);
    w.sound_files = {{"se:TITLE01.WAV", 1}, {"se:TITLE03.WAV", 1}};
    // What the screen shows over the screen copy: this window.
    w.compose = [this](CSurface& work, const plat::Rect& r) { win.DrawWindow(&work, {r.left, r.top}, r); };
  }
  // Loads the full window (it is window 0) and shows it.
  void ShowFull() {
    ASSERT_TRUE(win.LoadImages("FRAME", "BUTTONS", "BMASK", "IND"));
    w.window0_frame = win.m_frameImage.get();
    win.Show();
    ASSERT_EQ(win.m_state, CPanel::kActive);
  }
  uint32_t FrameAt(plat::Point p) { return Rgb(*win.m_frameImage, p.x, p.y); }
  // The colour of the record the button shows now: its part number.
  int32_t ShownPart(int32_t b) {
    for (int32_t k = 1; k <= 28; ++k)
      if (FrameAt(ButtonAt(b)) == PartRgb(k)) return k;
    return 0;
  }

  WindowWorld w;
  CMessageLogLayer win;
};

TEST_F(MessageLayersTest, LoadingImagesAndItsFailures) {
  struct {
    const char *frame, *buttons, *indicator;
    bool ok;
    const char* missing;
  } cases[] = {
      {"NOFRAME", "BUTTONS", "IND", false, "NOFRAME"},
      {"FRAME", "NOBUTTONS", "IND", false, "NOBUTTONS"},
      {"FRAME", "BUTTONS", "NOIND", false, "NOIND"},
      {"FRAME", "", "", true, nullptr},
      {"SMALL", nullptr, nullptr, true, nullptr},
  };
  for (auto c : cases) {
    const uint8_t configured = win.m_configured;
    const size_t boxes = w.Boxes().size();
    EXPECT_EQ(win.LoadImages(c.frame, c.buttons, "BMASK", c.indicator), c.ok) << c.frame;
    if (c.ok) {
      EXPECT_EQ(win.m_configured, 1);
      ASSERT_TRUE(win.m_textSurface);
      EXPECT_EQ(win.m_textSurface->m_alphaMode, 1);
      EXPECT_EQ(win.m_width, win.m_frameImage->m_width);
    } else {
      EXPECT_EQ(win.m_configured, configured);  // the flag keeps its value
      EXPECT_FALSE(win.m_frameImage);
      ASSERT_EQ(w.Boxes().size(), boxes + 1);
      EXPECT_NE(w.Boxes().back().find(c.missing), std::string::npos);
    }
  }
  EXPECT_EQ(win.m_width, 200);
  EXPECT_EQ(win.m_height, 100);
  // A configured window whose reload failed draws nothing and does not crash.
  win.Show();
  EXPECT_FALSE(win.LoadImages("NOFRAME", nullptr, nullptr, nullptr));
  CSurface target;
  ASSERT_TRUE(target.Create(640, 480, 0));
  win.DrawWindow(&target, {0, 0}, plat::kScreenRect);
  EXPECT_EQ(Rgb(target, 5, 5), 0u);
  EXPECT_EQ(win.DrawTextAt(0, 0, "A"), 0);
}

TEST_F(MessageLayersTest, MovingRepaintsTheOldAndTheNewPlace) {
  win.MoveTo(10, 10);  // not configured yet: ignored
  EXPECT_TRUE(w.repaints.empty());
  ASSERT_TRUE(win.LoadImages("SMALL", nullptr, nullptr, nullptr));
  struct {
    int32_t x, y;
    plat::Rect repaint;
  } moves[] = {{100, 50, {0, 0, 300, 150}}, {500, 420, {100, 50, 640, 480}}, {-50, -20, {-50, -20, 700, 520}}};
  for (auto m : moves) {
    w.repaints.clear();
    win.MoveTo(m.x, m.y);
    ASSERT_EQ(w.repaints.size(), 1u);
    plat::Rect want = m.repaint.Intersect(plat::kScreenRect);
    const plat::Rect& r = w.repaints[0];
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{want.left, want.top, want.right, want.bottom}));
    EXPECT_EQ(win.m_homeX, m.x);
    EXPECT_EQ(win.m_originY, m.y);
  }
  // The window is drawn where it stands.
  win.MoveTo(100, 50);
  win.Show();
  w.ClearFrame(0);
  win.InvalidateWindow();
  EXPECT_EQ(w.Frame(100, 50), kFrameRgb);
  EXPECT_EQ(w.Frame(299, 149), kFrameRgb);
  EXPECT_EQ(w.Frame(99, 50), 0u);
  EXPECT_EQ(w.Frame(300, 149), 0u);
}

TEST_F(MessageLayersTest, StringsFontsAndColours) {
  win.SetStringSlot(3, "early");  // before the images: ignored
  EXPECT_EQ(win.WindowString(3), nullptr);
  ASSERT_TRUE(win.LoadImages("SMALL", nullptr, nullptr, nullptr));
  win.SetStringSlot(3, "name");
  win.SetStringSlot(256, "x");
  win.SetStringSlot(-1, "x");
  EXPECT_STREQ(win.WindowString(3), "name");
  EXPECT_EQ(win.WindowString(256), nullptr);

  win.SetFontStyle(0b010);
  EXPECT_EQ((std::array{win.m_bold, win.m_italic, win.m_shadow}), (std::array<uint8_t, 3>{0, 1, 0}));
  win.SetStyleFlag(0, 1, 0);
  win.SetStyleFlag(2, 1, 1);
  win.SetStyleFlag(3, 1, 1);  // no such flag
  EXPECT_EQ((std::array{win.m_bold, win.m_italic, win.m_shadow}), (std::array<uint8_t, 3>{1, 1, 1}));
  EXPECT_EQ(win.m_font->Request().weight, 900);
  EXPECT_TRUE(win.m_font->Request().italic);
  win.SetFontSize(24);
  EXPECT_EQ(win.m_font->Request().height, 24);
  win.SetFontSize(100000);  // no font that size: the old one stays
  EXPECT_EQ(win.m_font->Request().height, 24);
  win.SetFontSize(24);

  win.SetTextColorRGB(0, 0x11, 0x22, 0x33);
  win.SetTextColor(1, 0x0000FF);
  win.SetTextColor(2, 0x00FF00);
  win.SetTextColor(3, 0xFFFFFF);
  EXPECT_EQ(win.m_textColor, 0x332211u);
  EXPECT_EQ(win.m_shadowColor, 0x0000FFu);
  EXPECT_EQ(win.m_thirdColor, 0x00FF00u);
  const int32_t advance = win.DrawTextAt(4, 4, Sjis("あい").c_str());
  EXPECT_EQ(advance, 48);  // two characters of the 24-pixel cell
  bool inked = false;
  for (int32_t y = 0; y < 40 && !inked; ++y)
    for (int32_t x = 0; x < 60 && !inked; ++x) inked = win.m_textSurface->m_alphaPlane[y * 200 + x] != 0;
  EXPECT_TRUE(inked);
}

TEST_F(MessageLayersTest, ShowingHidingAndTheHiddenFlag) {
  win.Show();  // not configured
  EXPECT_EQ(win.m_windowOpen, 0);
  EXPECT_EQ(win.SetHiddenFlag(1, 1), 0);
  ShowFull();
  EXPECT_EQ((std::array{win.m_windowOpen, win.m_windowShown}), (std::array<uint8_t, 2>{1, 1}));
  struct {
    int32_t hide;
    int32_t result;
    uint8_t shown;
  } steps[] = {{1, 1, 0}, {1, 0, 0}, {0, 1, 1}, {0, 0, 1}, {2, 0, 1}};
  for (auto s : steps) {
    w.repaints.clear();
    EXPECT_EQ(win.SetHiddenFlag(s.hide, 1), s.result);
    EXPECT_EQ(win.m_windowShown, s.shown);
    EXPECT_EQ(w.repaints.size(), static_cast<size_t>(s.result));
  }
  win.Hide();
  EXPECT_EQ(win.m_windowOpen, 0);
  EXPECT_EQ(win.m_state, CPanel::kClosed);
  EXPECT_EQ(win.SetHiddenFlag(1, 1), 0);
}

TEST_F(MessageLayersTest, FacesAreDrawnOverTheBlankFace) {
  ASSERT_TRUE(win.LoadImages("SMALL", nullptr, nullptr, nullptr));
  CSurface& frame = *win.m_frameImage;
  struct {
    int32_t n;
    uint8_t variant;
    bool ok;
    uint32_t rgb;  // at the face's corner
  } cases[] = {{5, 0, true, 0x0000AA}, {5, 1, true, 0x00AA00}, {5000, 0, true, 0x111111},
               {-3, 0, true, 0x111111}, {7, 0, false, kFrameRgb}};
  for (auto c : cases) {
    frame.Fill(0x20, 0x40, 0x60);
    w.ctx().settings.m_frameImageVariant = c.variant;
    w.repaints.clear();
    EXPECT_EQ(win.DrawFace(c.n, 40, 30, &frame, true), c.ok) << c.n;
    EXPECT_EQ(Rgb(frame, 40, 30), c.rgb) << c.n;
    // The blank face's 20x20 is the size drawn and repainted.
    EXPECT_EQ(Rgb(frame, 60, 30), kFrameRgb) << c.n;
    if (c.ok) {
      ASSERT_EQ(w.repaints.size(), 1u);
      EXPECT_EQ(w.repaints[0].Width(), 20);
    }
  }
  EXPECT_FALSE(win.DrawFace(5, 0, 0, nullptr, false));
}

TEST_F(MessageLayersTest, TheButtonsShowTheirConditions) {
  w.save_enabled = false;
  w.skip_mode = 1;
  w.read_skip_flags = 2;  // read-text skip on
  w.auto_mode = true;
  ShowFull();
  // Parts: save 1-4, load 5-8, skip 9-12 (read skip) or 13-16, auto 17-20,
  // options 21-24, backlog 25-28; normal, highlighted, pressed (on), disabled.
  EXPECT_EQ((std::array{ShownPart(0), ShownPart(1), ShownPart(2), ShownPart(3), ShownPart(4), ShownPart(5)}),
            (std::array{4, 5, 11, 19, 21, 28}));
  EXPECT_EQ(win.FilterItem(0), kNoItem);
  EXPECT_EQ(win.FilterItem(1), 1);
  EXPECT_EQ(win.FilterItem(5), kNoItem);  // the log has no history
  EXPECT_EQ(win.FilterItem(200), 200);

  // Conditions change: each button follows on the next frame.
  w.save_enabled = true;
  w.skip_mode = 0;  // the skip button swaps to its message-skip images
  w.read_skip_flags = 0;
  w.auto_mode = false;
  win.OnFrame(0, &win.m_lastPointer);
  // The automatic-reading button is not watched: its command redraws it.
  EXPECT_EQ((std::array{ShownPart(0), ShownPart(2), ShownPart(3)}), (std::array{1, 13, 19}));
  win.RefreshItems();
  EXPECT_EQ(ShownPart(3), 17);
  w.ctrl_skip = true;  // a held Ctrl skips messages
  win.OnFrame(10, &win.m_lastPointer);
  EXPECT_EQ(ShownPart(2), 15);
  w.ctrl_skip = false;
  w.shift_skip = true;  // a held Shift stands for read-text skip
  w.read_skip_flags = 2;
  win.OnFrame(20, &win.m_lastPointer);
  EXPECT_EQ(ShownPart(2), 11);
}

TEST_F(MessageLayersTest, HoverHighlightsWithASoundAndClicksAct) {
  ShowFull();
  w.TakeSound();
  const plat::Point on_load{ButtonAt(1).x + 2, ButtonAt(1).y + 2};
  win.OnMouseMove(0, &on_load);
  EXPECT_EQ(ShownPart(1), 6);
  EXPECT_EQ(w.TakeSound().front().name, "TITLE03.WAV");
  struct {
    int32_t button;
    uint8_t skip_mode;
    const char* opened;
    uint32_t command;
  } clicks[] = {{0, 0, "save", 0},    {1, 0, "load", 0},    {2, 0, nullptr, kCommandMessageSkip},
                {2, 1, nullptr, kCommandReadSkip}, {3, 0, nullptr, kCommandAutoRead}, {4, 0, "options", 0}};
  for (auto c : clicks) {
    w.skip_mode = c.skip_mode;
    w.opened.clear();
    w.commands.clear();
    const plat::Point at{ButtonAt(c.button).x + 5, ButtonAt(c.button).y + 5};
    win.OnLButtonDown(0, &at);
    EXPECT_EQ(w.TakeSound().front().name, "TITLE01.WAV") << c.button;
    if (c.opened) {
      EXPECT_EQ(w.opened, std::vector<std::string>{c.opened});
    }
    if (c.command) {
      EXPECT_EQ(w.commands, std::vector<uint32_t>{c.command});
    }
    win.OnLButtonUp(0, &at);
  }
  // The backlog button does nothing without history.
  w.opened.clear();
  const plat::Point backlog{ButtonAt(5).x + 5, ButtonAt(5).y + 5};
  win.OnLButtonDown(0, &backlog);
  EXPECT_TRUE(w.opened.empty());
}

TEST_F(MessageLayersTest, AClickOutsideTheButtonsStopsARunningSkip) {
  ShowFull();
  const plat::Point outside{300, 100};
  struct {
    uint32_t setting;
    uint8_t skip_mode;
    bool skipping;
    uint8_t read_flags;
    uint32_t command;  // 0: none
  } cases[] = {{1, 0, true, 0, kCommandMessageSkip}, {1, 1, false, 3, kCommandReadSkip},
               {1, 1, false, 2, 0}, {1, 0, false, 0, 0}, {0, 0, true, 3, 0}};
  for (auto c : cases) {
    w.ctx().settings.m_clickCancelsSkip = c.setting;
    w.skip_mode = c.skip_mode;
    w.skipping = c.skipping;
    w.read_skip_flags = c.read_flags;
    w.commands.clear();
    win.OnLButtonDown(0, &outside);
    EXPECT_EQ(w.commands, c.command ? std::vector<uint32_t>{c.command} : std::vector<uint32_t>{});
  }
}

TEST_F(MessageLayersTest, TheSkipIndicatorRunsAndItsBackgroundComesBack) {
  ShowFull();
  const plat::Point ind = CMessageButtonsLayer::kIndicatorAt;
  auto frame_at = [&](uint32_t now) {
    w.ctx().app.m_idleClock = now;
    win.OnFrame(now, &win.m_lastPointer);
    return w.Frame(ind.x + 3, ind.y + 3);
  };
  w.ClearFrame(0);
  w.wait_state = -10;  // a click wait that a skip would end: one frame every 100 ms
  struct {
    uint32_t now;
    int32_t part;
  } waits[] = {{1000, 1}, {1050, 1}, {1100, 3}, {1199, 3}, {1200, 5}, {1300, 1}};
  for (auto s : waits) EXPECT_EQ(frame_at(s.now), PartRgb(s.part)) << s.now;
  w.wait_state = 0;
  w.skipping = true;  // skipping: every 50 ms
  struct {
    uint32_t now;
    int32_t part;
  } skips[] = {{1400, 3}, {1449, 3}, {1450, 5}, {1500, 1}};
  for (auto s : skips) EXPECT_EQ(frame_at(s.now), PartRgb(s.part)) << s.now;
  w.skipping = false;
  EXPECT_EQ(frame_at(1510), kFrameRgb);  // neither: the frame shows again at once
  EXPECT_EQ(FrameAt({ind.x + 21, ind.y + 21}), kFrameRgb);
  // Put back once: the frames after it repaint nothing.
  w.repaints.clear();
  for (uint32_t now : {1520u, 1530u, 1540u}) EXPECT_EQ(frame_at(now), kFrameRgb) << now;
  EXPECT_TRUE(w.repaints.empty());
}

// What the idle loop may sleep through: the indicator's frames are due at
// their own times, nothing while it stands still, every frame while the
// window opens or closes and until a shown indicator has been put away.
TEST_F(MessageLayersTest, TheIndicatorSaysWhenItsNextFrameIsDue) {
  ASSERT_TRUE(win.LoadImages("FRAME", "BUTTONS", "BMASK", "IND"));
  w.window0_frame = win.m_frameImage.get();
  EXPECT_EQ(win.IdleDue(1000), kIdleNothingDue) << "closed";
  win.Show();
  auto frame = [&](uint32_t now) {
    w.ctx().app.m_idleClock = now;
    win.OnFrame(now, &win.m_lastPointer);
  };
  frame(990);
  EXPECT_EQ(win.IdleDue(990), kIdleNothingDue) << "no indicator turns: input only";
  w.wait_state = -10;
  EXPECT_EQ(win.IdleDue(995), kIdleEveryCall) << "its first frame is due at once";
  struct {
    uint32_t frame_at, asked_at, due;
  } waits[] = {{1000, 1000, 100}, {1000, 1060, 40}, {1100, 1100, 100}, {1100, 1199, 1}, {1100, 1200, kIdleEveryCall},
               {1100, 1250, kIdleEveryCall}};
  for (auto c : waits) {
    frame(c.frame_at);
    EXPECT_EQ(win.IdleDue(c.asked_at), c.due) << c.frame_at << " " << c.asked_at;
  }
  w.wait_state = 0;
  w.skipping = true;  // every 50 ms
  frame(1300);
  EXPECT_EQ(win.IdleDue(1300), 50u);
  w.skipping = false;
  EXPECT_EQ(win.IdleDue(1310), kIdleEveryCall) << "the shown indicator is put away by the next frame";
  frame(1310);
  EXPECT_EQ(win.IdleDue(1320), kIdleNothingDue);
}

TEST_F(MessageLayersTest, RepaintsAreMovedByTheWindowsPlace) {
  ASSERT_TRUE(win.LoadImages("FRAME", "BUTTONS", "BMASK", "IND"));
  w.window0_frame = win.m_frameImage.get();
  win.MoveTo(0, 340);
  win.Show();
  win.Invalidate();  // the buttons drawn at opening
  w.repaints.clear();
  win.DrawItemHighlight(3, 0);
  EXPECT_TRUE(win.Invalidate());
  ASSERT_EQ(w.repaints.size(), 1u);
  const plat::Rect& r = w.repaints[0];
  EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{70, 350, 80, 360}));
  EXPECT_EQ(w.Frame(75, 355), PartRgb(18));
  EXPECT_FALSE(win.Invalidate());
}

TEST_F(MessageLayersTest, AReloadLetsGoOfTheOldImages) {
  ShowFull();
  win.OnFrame(0, &win.m_lastPointer);
  // A reload while open closes the window; nothing keeps the old images.
  ASSERT_TRUE(win.LoadImages("FRAME", "BUTTONS", "BMASK", "IND"));
  w.window0_frame = win.m_frameImage.get();
  EXPECT_EQ(win.m_windowOpen, 0);
  EXPECT_EQ(win.SlotSurface(1), nullptr);
  EXPECT_EQ(win.SlotSurface(2), nullptr);
  win.Show();
  win.OnFrame(17, &win.m_lastPointer);
  EXPECT_EQ(ShownPart(0), 1);
  EXPECT_EQ(win.SlotSurface(1), win.m_buttonsSurface.get());
}

}  // namespace
}  // namespace engine
