// The skinned popup base: size rounding, frame tiling, the frame hit test,
// placement rules, dragging within the game screen, the wheel and the skin
// load of a visible popup, shown as overlay windows over the game picture.
#include <gtest/gtest.h>

#include "popup_world.h"

namespace engine::testing {
namespace {

TEST(SkinnedPopup, FrameSizesRoundDownToTheCellGridAndNeverBelowTheFramePicture) {
  struct Case {
    int32_t w, h, want_w, want_h;
  } cases[] = {{100, 75, 96, 60}, {20, 20, 48, 40}, {48, 40, 48, 40}, {63, 59, 48, 40},
               {-5, -100, 48, 40}, {640, 480, 640, 480}, {655, 499, 640, 480}};
  for (const Case& c : cases) {
    const plat::Point p = RoundFrameSize(c.w, c.h);
    EXPECT_EQ(p.x, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(p.y, c.want_h) << c.w << "x" << c.h;
  }
}

TEST(SkinnedPopup, ResizeRoundsOnlyAFrameSkinAndAPlainSkinKeepsItsPictureSize) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  // No skin yet: the size is kept as asked.
  ASSERT_TRUE(p->Resize(100, 75));
  EXPECT_EQ(p->m_width, 100);
  EXPECT_EQ(p->m_height, 75);
  ASSERT_TRUE(p->LoadSkin(1, "FRAME"));
  EXPECT_EQ(p->m_kind, kSkinFrame);
  EXPECT_EQ(p->m_width, 96);
  EXPECT_EQ(p->m_height, 60);
  ASSERT_TRUE(p->Resize(20, 20));
  EXPECT_EQ(p->m_width, 48);
  EXPECT_EQ(p->m_height, 40);
  EXPECT_EQ(p->m_backBuffer->GetSize().x, 48);
  ASSERT_TRUE(p->LoadSkin(0, "PLAIN"));
  EXPECT_EQ(p->m_kind, kSkinPlain);
  ASSERT_TRUE(p->Resize(300, 300));
  EXPECT_EQ(p->m_width, 96);
  EXPECT_EQ(p->m_height, 60);
  // A missing picture leaves no skin and no surfaces.
  EXPECT_FALSE(p->LoadSkin(1, "NOSUCH"));
  EXPECT_EQ(p->m_kind, kSkinNone);
  EXPECT_EQ(p->m_backBuffer, nullptr);
  EXPECT_EQ(p->m_background, nullptr);
}

TEST(SkinnedPopup, TheFrameIsTiledFromTheNineCellsOfTheFramePicture) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  p->Resize(100, 75);
  ASSERT_TRUE(p->LoadSkin(1, "FRAME"));
  ASSERT_EQ(p->m_width, 96);
  struct Probe {
    int32_t x, y, col, row;
  } probes[] = {{0, 0, 0, 0},   {15, 9, 0, 0},  {16, 0, 1, 0},  {47, 5, 1, 0},  {63, 9, 1, 0},  {80, 0, 2, 0},
                {95, 9, 2, 0},  {0, 10, 0, 1},  {15, 49, 0, 1}, {40, 30, 1, 1}, {79, 49, 1, 1}, {80, 10, 2, 1},
                {95, 45, 2, 1}, {0, 50, 0, 2},  {50, 55, 1, 2}, {95, 59, 2, 2}};
  for (const Probe& q : probes) {
    EXPECT_EQ(Rgb(*p->m_background, q.x, q.y), FrameCellColor(q.col, q.row)) << q.x << "," << q.y;
    EXPECT_EQ(Rgb(*p->m_backBuffer, q.x, q.y), FrameCellColor(q.col, q.row)) << q.x << "," << q.y;
  }
}

TEST(SkinnedPopup, TheFrameHitTestUsesAThinnerTopAndBottomEdgeForFrameSkins) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> framed = pw.set.MakeItemPopup();
  framed->Resize(96, 60);
  ASSERT_TRUE(framed->LoadSkin(1, "FRAME"));
  std::unique_ptr<CItemPopupWnd> plain = pw.set.MakeItemPopup();
  ASSERT_TRUE(plain->LoadSkin(0, "PLAIN"));
  struct Case {
    int32_t x, y, framed, plain;
  } cases[] = {{20, 12, 0, 1}, {20, 20, 0, 0}, {20, 5, 1, 1},  {5, 30, 1, 1},
               {90, 30, 1, 1}, {40, 52, 1, 1}, {40, 47, 0, 1}, {100, 10, 0, 0}, {-1, 10, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(framed->HitFrame(c.x, c.y), c.framed) << c.x << "," << c.y;
    EXPECT_EQ(plain->HitFrame(c.x, c.y), c.plain) << c.x << "," << c.y;
  }
}

TEST(SkinnedPopup, WithDraggingOffOnlyTheRequestedPositionIsAccepted) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  p->MoveTo(30, 40);  // draggable: any point
  EXPECT_EQ(p->m_x, 30);
  p->SetDraggable(0);
  p->SetPosition(10, 20);  // not draggable: moves there at once
  EXPECT_EQ(p->m_x, 10);
  EXPECT_EQ(p->m_y, 20);
  p->MoveTo(50, 50);
  EXPECT_EQ(p->m_x, 10);
  EXPECT_EQ(p->m_y, 20);
  p->MoveTo(10, 20);
  EXPECT_EQ(p->m_x, 10);
  p->SetDraggable(1);
  p->SetPosition(70, 80);  // draggable: only recorded
  EXPECT_EQ(p->m_x, 10);
  EXPECT_EQ(p->m_requestedX, 70);
  p->SetDraggable(0);  // back to where it was asked to be
  EXPECT_EQ(p->m_x, 70);
  EXPECT_EQ(p->m_y, 80);
}

TEST(SkinnedPopup, AShownPopupLiesOverTheGamePictureAndItsTransparentPartShowsWhatIsBeneath) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  p->Resize(96, 60);
  ASSERT_TRUE(p->LoadSkin(1, "FRAME"));
  p->MoveTo(100, 100);
  // Prepared only: nothing is drawn.
  p->RedrawAll();
  EXPECT_EQ(pw.Frame(100, 100), kGameColor);
  ASSERT_TRUE(p->CreatePopupWindow());
  EXPECT_EQ(p->m_visible, 1);
  EXPECT_EQ(p->m_painted, 1);
  EXPECT_EQ(pw.Frame(100, 100), FrameCellColor(0, 0));
  EXPECT_EQ(pw.Frame(195, 159), FrameCellColor(2, 2));
  EXPECT_EQ(pw.Frame(140, 130), kGameColor);  // the black middle cell is transparent
  EXPECT_EQ(pw.Frame(99, 100), kGameColor);
  // The game repaints beneath: the popup stays over it, its middle shows the new picture.
  std::vector<uint32_t> green(640 * 480, 0x00FF00);
  pw.platform().window().Present(green.data(), 640, plat::kScreenRect);
  pw.set.GamePainted(plat::kScreenRect);
  EXPECT_EQ(pw.Frame(100, 100), FrameCellColor(0, 0));
  EXPECT_EQ(pw.Frame(140, 130), 0x00FF00u);
  // A second popup above: the first one shows through its transparent middle.
  std::unique_ptr<CItemPopupWnd> q = pw.set.MakeItemPopup();
  ASSERT_TRUE(q->LoadSkin(0, "PLAIN"));
  q->MoveTo(120, 120);
  ASSERT_TRUE(q->CreatePopupWindow());
  EXPECT_EQ(pw.Frame(130, 130), kPlainColor);
  p->DestroyWindow();
  EXPECT_EQ(pw.Frame(100, 100), 0x00FF00u);
  EXPECT_EQ(pw.Frame(130, 130), kPlainColor);
}

TEST(SkinnedPopup, DraggingByTheFrameShowsADottedFrameAndMovesThePopupWithinTheGameScreen) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  p->Resize(96, 60);
  ASSERT_TRUE(p->LoadSkin(1, "FRAME"));
  p->MoveTo(100, 100);
  ASSERT_TRUE(p->CreatePopupWindow());
  // Away from the frame: no drag, the item handler's 1 hands the focus back.
  EXPECT_TRUE(pw.Send(plat::MsgKind::kButtonDown, 140, 130));
  EXPECT_EQ(p->m_dragging, 0);
  EXPECT_EQ(pw.set.host().Focus(), nullptr);
  EXPECT_TRUE(pw.Send(plat::MsgKind::kButtonUp, 140, 130));
  EXPECT_EQ(pw.parent.log, (std::vector<std::string>{"cancel media wait"}));
  // By the frame (5, 5 inside): a drag.
  EXPECT_TRUE(pw.Send(plat::MsgKind::kButtonDown, 105, 105));
  EXPECT_EQ(p->m_dragging, 1);
  EXPECT_EQ(pw.set.host().Capture(), p.get());
  EXPECT_TRUE(pw.Send(plat::MsgKind::kMouseMove, 305, 205));
  EXPECT_EQ(p->m_frameShown, 1);
  const plat::Rect frame = pw.set.host().DragFrame();
  EXPECT_EQ(frame.left, 300);
  EXPECT_EQ(frame.top, 200);
  // The outline is dotted: every other pixel of its edge inverted.
  EXPECT_EQ(pw.Frame(300, 200), kGameColor ^ 0xFFFFFFu);
  EXPECT_EQ(pw.Frame(301, 200), kGameColor);
  EXPECT_EQ(p->m_x, 100);  // the window itself stays until the release
  EXPECT_TRUE(pw.Send(plat::MsgKind::kButtonUp, 305, 205));
  EXPECT_EQ(p->m_dragging, 0);
  EXPECT_EQ(p->m_x, 300);
  EXPECT_EQ(p->m_y, 200);
  EXPECT_EQ(pw.set.host().Capture(), nullptr);
  EXPECT_EQ(pw.Frame(300, 200), FrameCellColor(0, 0));
  EXPECT_EQ(pw.Frame(100, 100), kGameColor);
  EXPECT_EQ(pw.Frame(301, 200), FrameCellColor(0, 0));
  // Past the screen's edge the popup stops at it.
  EXPECT_TRUE(pw.Send(plat::MsgKind::kButtonDown, 305, 205));
  EXPECT_TRUE(pw.Send(plat::MsgKind::kMouseMove, 900, 700));
  EXPECT_TRUE(pw.Send(plat::MsgKind::kButtonUp, 900, 700));
  EXPECT_EQ(p->m_x, 640 - 96);
  EXPECT_EQ(p->m_y, 480 - 60);
  EXPECT_EQ(pw.Frame(639, 479), FrameCellColor(2, 2));
}

TEST(SkinnedPopup, AnEscapeEndsADragWhereItIsAndGoesOnToTheMainWindow) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  ASSERT_TRUE(p->LoadSkin(0, "PLAIN"));
  ASSERT_TRUE(p->CreatePopupWindow());
  EXPECT_TRUE(pw.Send(plat::MsgKind::kButtonDown, 2, 2));
  EXPECT_TRUE(pw.Send(plat::MsgKind::kMouseMove, 50, 50));
  ASSERT_EQ(p->m_frameShown, 1);
  EXPECT_TRUE(pw.Send(plat::MsgKind::kKeyDown, 0, 0, plat::kVkEscape));
  EXPECT_EQ(p->m_frameShown, 0);
  EXPECT_EQ(p->m_dragging, 0);
  EXPECT_EQ(p->m_x, 0);
  EXPECT_TRUE(pw.set.host().DragFrame().Empty());
  EXPECT_EQ(pw.parent.log.back(), "key 27");
  EXPECT_EQ(pw.set.host().Focus(), nullptr);  // the popup never keeps the keyboard
  EXPECT_FALSE(pw.Send(plat::MsgKind::kKeyDown, 0, 0, plat::kVkEscape));
}

TEST(SkinnedPopup, AWheelRollWhileTheLeftButtonIsHeldIsDropped) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  ASSERT_TRUE(p->LoadSkin(0, "PLAIN"));
  ASSERT_TRUE(p->CreatePopupWindow());
  pw.platform().input().SetSync(plat::kVkLButton, true);
  EXPECT_EQ(p->OnMsWheelRoll(120, plat::Point{10, 10}), 0);
  EXPECT_TRUE(pw.Send(plat::MsgKind::kWheel, 10, 10, 0, 120));
  EXPECT_TRUE(pw.parent.log.empty());
  pw.platform().input().SetSync(plat::kVkLButton, false);
  EXPECT_EQ(p->OnMsWheelRoll(-120, plat::Point{10, 10}), 1);
  EXPECT_EQ(pw.parent.log, (std::vector<std::string>{"wheel -120"}));
}

TEST(SkinnedPopup, ASkinLoadIsRefusedWhileThePopupIsVisible) {
  PopupWorld pw;
  std::unique_ptr<CItemPopupWnd> p = pw.set.MakeItemPopup();
  ASSERT_TRUE(p->LoadSkin(0, "PLAIN"));
  ASSERT_TRUE(p->CreatePopupWindow());
  const CSurface* before = p->m_backBuffer.get();
  EXPECT_FALSE(p->LoadSkin(1, "FRAME"));
  EXPECT_EQ(p->m_kind, kSkinPlain);
  EXPECT_EQ(p->m_backBuffer.get(), before);
  EXPECT_EQ(p->m_width, 96);
  p->DestroyWindow();
  EXPECT_EQ(p->m_visible, 0);
  EXPECT_TRUE(p->LoadSkin(1, "FRAME"));
}

}  // namespace
}  // namespace engine::testing
