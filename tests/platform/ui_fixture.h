// A headless platform with a shown window and a UI host over it, and a test
// dialog with a control of every kind that writes what it is told into a
// log ("cmd ID CODE", "scroll ID CODE POS", "draw ID STATE", "ok", ...).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/ui_host.h"

namespace plat::ui::testing {

// Our own test texts, written in UTF-8 here and CP932 in the dialogs.
inline std::string J(std::string_view utf8) { return Utf8ToCp932(utf8); }

// The three radio ids are consecutive because OnInitDialog hands CheckRadioButton the first and
// the last of them as a range.
enum TestIds : int32_t {
  kRadioText = 101,
  kRadioVoice = 102,
  kRadioBoth = 103,
  kCheckEffects = 110,
  kTrack = 120,
  kEditName = 130,
  kEditShown = 131,
  kOwnerDrawn = 140,
  kList = 150,
  kCombo = 160,
  kCentred = 170,
  kFrame = 171,
};

inline DialogTemplate TestTemplate() {
  DialogTemplate t;
  t.id = 900;
  t.caption = J("テスト");
  t.font_face = J("ＭＳ ゴシック");
  t.font_points = 8;
  t.cx = 200;
  t.cy = 150;
  // Clears the tab stop on a copy of the control, which leaves the first radio button as the
  // group's one stop for Tab.
  auto no_stop = [](ControlTemplate c) {
    c.style &= ~kTabStop;
    return c;
  };
  // The order of this list matters: the script test in ui_host_test.cpp clicks the check box,
  // presses Tab twice and expects to type into kEditName, so the track bar must stay the one tab
  // stop between them. kGroup on the check box ends the radio group.
  t.controls = {
      GroupBox(kIdStatic, J("モード"), 7, 3, 186, 26),
      AutoRadioButton(kRadioText, J("テキスト"), 14, 14, 54, 10, kGroup),
      no_stop(AutoRadioButton(kRadioVoice, J("音声"), 72, 14, 50, 10)),
      no_stop(AutoRadioButton(kRadioBoth, J("両方(&B)"), 126, 14, 60, 10)),
      AutoCheckBox(kCheckEffects, J("効果音(&E)"), 14, 36, 60, 10, kGroup),
      TrackBar(kTrack, 80, 33, 113, 19, kAutoTicks),
      LText(kIdStatic, J("名前(&N)"), 14, 58, 40, 8, kGroup),
      EditText(kEditName, 56, 56, 90, 12),
      EditText(kEditShown, 150, 56, 43, 12, kReadOnly),
      OwnerDrawButton(kOwnerDrawn, 14, 74, 60, 36),
      ListBox(kList, 80, 74, 60, 36),
      ComboBox(kCombo, 146, 74, 47, 50),
      CText(kCentred, J("中央の文"), 7, 113, 186, 9),
      EtchedFrame(kFrame, 7, 123, 186, 2),
      DefPushButton(kIdOk, "OK", 86, 130, 50, 14),
      PushButton(kIdCancel, J("キャンセル"), 142, 130, 50, 14),
  };
  return t;
}

class TestDialog : public Dialog {
 public:
  TestDialog() : Dialog(TestTemplate()) {}

  // Fills the controls with a known state: the track bar stands at 128, the middle of 0 to 256,
  // and the combo box on index 1, "C:".
  bool OnInitDialog() override {
    log.push_back("init");
    CheckRadioButton(kRadioText, kRadioBoth, kRadioText);
    TrackBarControl* tb = TrackBar(kTrack);
    tb->SetRange(0, 256);
    tb->SetTicFreq(16);
    tb->SetPageSize(16);
    tb->SetPos(128);
    Edit(kEditShown)->SetText("C:\\GAME\\shot000.bmp");
    for (const char* s : {"alpha", "beta", "gamma", "delta"}) List(kList)->AddString(s);
    for (const char* s : {"A:", "C:", "D:"}) Combo(kCombo)->AddString(s);
    Combo(kCombo)->SetCurSel(1);
    // Drops "init" and whatever the setup calls above have logged, so a test's log starts with its
    // own input.
    log.clear();
    return true;
  }
  // The entry is written before the base class runs, so anything logged from inside the base call
  // comes after it.
  bool OnCommand(int32_t id, uint32_t code) override {
    log.push_back("cmd " + std::to_string(id) + " " + std::to_string(code));
    return Dialog::OnCommand(id, code);
  }
  void OnHScroll(int32_t id, int32_t code, int32_t pos) override {
    log.push_back("scroll " + std::to_string(id) + " " + std::to_string(code) + " " + std::to_string(pos));
  }
  // Paints by state, so that a selected button differs in its pixels as well as in last_state,
  // which keeps the latest draw only.
  void OnDrawItem(const DrawItem& item) override {
    ++draws;
    last_state = item.state;
    Rect r = item.rect;
    item.canvas->Fill(r, (item.state & kDrawSelected) ? 0x204080 : 0x4080C0);
    item.canvas->Frame(r, 0x000000);
    item.canvas->Fill(Rect{r.left + 4, r.top + 4, r.left + 12, r.top + 12}, 0xFFFF00);
  }
  void OnOK() override {
    log.push_back("ok");
    Dialog::OnOK();
  }
  void OnCancel() override {
    log.push_back("cancel");
    Dialog::OnCancel();
  }
  // The log since the last call.
  std::vector<std::string> Take() {
    // Swapping with an empty vector hands over the entries and leaves the log empty in one step.
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  std::vector<std::string> log;
  int draws = 0;
  uint32_t last_state = 0;
};

class UiFixture : public ::testing::Test {
 protected:
  explicit UiFixture(HeadlessOptions o = Quiet()) : platform_(std::move(o)), host_(platform_) {
    platform_.window().Create("test", false, Point{0, 0});
    platform_.window().Show();
    // A flat picture in one known colour lets a test tell the backdrop from the overlay by a
    // single pixel.
    std::vector<uint32_t> flat(static_cast<size_t>(kScreenWidth) * kScreenHeight, kBackdrop);
    platform_.window().Present(flat.data(), kScreenWidth, kScreenRect);
  }
  static HeadlessOptions Quiet() {
    HeadlessOptions o;
    o.log_boxes = false;
    return o;
  }
  // Runs `d` with `handler` driving it once it is up.
  int32_t RunWith(Dialog& d, const std::function<void(Driver&)>& handler, Modal::Kind kind = Modal::Kind::kDialog) {
    // The handler has to be registered first, since DoModal returns only when the dialog has
    // ended. The -1 stands where other tests give a particular id, such as menu 131.
    host_.automation().On(kind, -1, handler);
    return host_.DoModal(d);
  }
  // The frame is stored row by row, so x and y must lie on the screen.
  uint32_t FramePixel(int32_t x, int32_t y) {
    return platform_.window().Frame()[static_cast<size_t>(y) * kScreenWidth + x];
  }

  static constexpr uint32_t kBackdrop = 0x306030;
  // Must stay declared before host_, which is constructed from it.
  HeadlessPlatform platform_;
  UiHost host_;
};

}  // namespace plat::ui::testing
