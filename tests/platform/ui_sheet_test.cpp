// A property sheet's page lifecycle, recorded by stub pages: made on first
// show only, set and kill active, Apply, OK and Cancel to the pages made,
// a refused switch, removed pages, a page ending the sheet with its own result.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/property_sheet.h"
#include "tests/platform/ui_fixture.h"

namespace plat::ui::testing {
namespace {

using Log = std::vector<std::string>;

// Control ids are built from the page id, as 1002 and 1102 for page 2, so that the pages' controls
// stay distinct when they are looked up through the one sheet.
DialogTemplate PageTemplate(int32_t id, const std::string& title) {
  DialogTemplate t;
  t.id = id;
  t.caption = title;
  t.font_face = J("ＭＳ ゴシック");
  t.font_points = 8;
  t.cx = 180;
  // Gives the pages different heights: 90, 100 and 110 for pages 0, 1 and 2.
  t.cy = 90 + static_cast<int16_t>(id % 10) * 10;
  t.controls = {AutoCheckBox(1000 + id, "Check", 10, 10, 80, 10), TrackBar(1100 + id, 10, 30, 120, 19)};
  return t;
}

// Writes each callback with its page number into a log shared by the pages, so the tests can check
// the order of calls across pages. The public flags let a test make a page refuse or end the sheet
// while it runs.
class StubPage : public PropertyPage {
 public:
  StubPage(Log& log, int32_t n) : PropertyPage(PageTemplate(n, "Page" + std::to_string(n))), log_(log), n_(n) {}
  bool OnInitDialog() override {
    Note("init");
    return true;
  }
  bool OnSetActive() override {
    Note("set");
    return true;
  }
  // The call is noted even when the page refuses, so "kill" in the log does not prove that the
  // page was left.
  bool OnKillActive() override {
    Note("kill");
    return !refuse_leave;
  }
  // An end_with of 0 means that the page does not end the sheet, so 0 cannot be tested as a page's
  // own result.
  void OnOK() override {
    Note("ok");
    if (end_with) sheet()->EndDialog(end_with);
  }
  void OnCancel() override { Note("cancel"); }
  bool OnQueryCancel() override {
    Note("query");
    return !refuse_cancel;
  }
  // The page's check box stands for any setting: clicking it is what makes Apply available.
  bool OnCommand(int32_t id, uint32_t code) override {
    if (id == 1000 + n_ && code == kBnClicked) SetModified(true);
    return PropertyPage::OnCommand(id, code);
  }
  void OnDestroy() override { Note("destroy"); }
  bool refuse_leave = false;
  bool refuse_cancel = false;
  int32_t end_with = 0;

 private:
  void Note(const char* what) { log_.push_back(std::to_string(n_) + " " + what); }
  Log& log_;
  int32_t n_;
};

// Members are destroyed in reverse order: the sheet, then the pages it points to, then the log the
// pages refer to. Keep log_ declared first and sheet_ last.
class SheetTest : public UiFixture {
 protected:
  SheetTest() {
    for (int32_t i = 0; i < 3; ++i) {
      pages_.push_back(std::make_unique<StubPage>(log_, i));
      sheet_.AddPage(pages_.back().get());
    }
  }
  Log Take() {
    Log out;
    out.swap(log_);
    return out;
  }
  int32_t Run(const std::function<void(Driver&)>& h) { return RunWith(sheet_, h, Modal::Kind::kSheet); }
  Log log_;
  std::vector<std::unique_ptr<StubPage>> pages_;
  // The sheet starts on page 1, so a page made merely for being first in the list would show up in
  // the log.
  PropertySheet sheet_{J("プロパティ"), 1};
};

TEST_F(SheetTest, PagesAreMadeOnFirstShowAndSetAndKillActiveOnEachSwitch) {
  int32_t r = Run([&](Driver& drv) {
    EXPECT_EQ(Take(), (Log{"1 init", "1 set"})) << "only the start page is made";
    EXPECT_EQ(sheet_.GetActiveIndex(), 1);
    drv.SelectTab(2);
    EXPECT_EQ(Take(), (Log{"1 kill", "2 init", "2 set"}));
    drv.SelectTab(1);
    EXPECT_EQ(Take(), (Log{"2 kill", "1 set"})) << "made once only";
    // Ctrl+Tab and Ctrl+Shift+Tab go round the pages.
    drv.KeyDown(kVkControl);
    // Page 2 was made earlier and gets "set" alone; the next Tab wraps from 2 to 0, which is shown
    // for the first time and so gets "init" as well.
    drv.Key(kVkTab);
    EXPECT_EQ(sheet_.GetActiveIndex(), 2);
    drv.Key(kVkTab);
    EXPECT_EQ(sheet_.GetActiveIndex(), 0);
    drv.KeyUp(kVkControl);
    EXPECT_EQ(Take(), (Log{"1 kill", "2 set", "2 kill", "0 init", "0 set"}));
    // A page that will not be left keeps the sheet on it.
    pages_[0]->refuse_leave = true;
    drv.SelectTab(1);
    EXPECT_EQ(sheet_.GetActiveIndex(), 0);
    pages_[0]->refuse_leave = false;
    drv.SelectTab(1);
    // Throws away the entries of the refused and the repeated switch; the checks above looked at
    // the active index instead.
    Take();
    drv.Click(kIdOk);
  });
  EXPECT_EQ(r, kIdOk);
}

TEST_F(SheetTest, ApplyAndOkGoToThePagesMadeOnlyAndCancelLikewise) {
  int32_t r = Run([&](Driver& drv) {
    drv.SelectTab(2);
    Take();
    EXPECT_FALSE(sheet_.ApplyEnabled());
    drv.Click(1002);  // the page's check box marks it modified
    EXPECT_TRUE(sheet_.ApplyEnabled());
    drv.Click(kIdApply);
    // Apply first asks the shown page through "kill", then sends "ok" in page order, and sets the
    // page active again because the sheet stays open. OK, further down, has no such closing "set".
    EXPECT_EQ(Take(), (Log{"2 kill", "1 ok", "2 ok", "2 set"})) << "page 0 was never shown";
    EXPECT_FALSE(sheet_.ApplyEnabled());
    EXPECT_FALSE(sheet_.Ended()) << "Apply keeps the sheet open";
    drv.Click(kIdApply);
    EXPECT_TRUE(Take().empty()) << "Apply does nothing while unavailable";
    drv.Click(kIdOk);
    EXPECT_EQ(Take(), (Log{"2 kill", "1 ok", "2 ok"}));
  });
  EXPECT_EQ(r, kIdOk);
  EXPECT_EQ(Take(), (Log{"1 destroy", "2 destroy"}));

  // Cancel: the shown page is asked, then every page made is told.
  pages_[0]->refuse_cancel = true;
  // The same sheet runs again. Its pages were destroyed at the end of the first run, so page 2,
  // not shown this time, is missing from the cancel list below.
  r = Run([&](Driver& drv) {
    drv.SelectTab(0);
    Take();
    drv.Key(kVkEscape);
    EXPECT_EQ(Take(), (Log{"0 query"})) << "the shown page refuses";
    EXPECT_FALSE(sheet_.Ended());
    pages_[0]->refuse_cancel = false;
    drv.SelectTab(1);
    Take();
    drv.Click(kIdCancel);
    EXPECT_EQ(Take(), (Log{"1 query", "0 cancel", "1 cancel"}));
  });
  EXPECT_EQ(r, kIdCancel);
}

TEST_F(SheetTest, APageEndsTheSheetWithItsOwnResultAndTheOthersStillGetOk) {
  // Page 1 ends the sheet from inside its own OnOK. Page 2 must still get "ok" after it, and the
  // result must stay 10 instead of becoming kIdOk.
  pages_[1]->end_with = 10;
  int32_t r = Run([&](Driver& drv) {
    drv.SelectTab(2);
    drv.SelectTab(1);
    Take();
    drv.Key(kVkReturn);  // OK is the sheet's default
  });
  EXPECT_EQ(r, 10);
  EXPECT_EQ(Take(), (Log{"1 kill", "1 ok", "2 ok", "1 destroy", "2 destroy"}));
}

TEST_F(SheetTest, PagesCanBeRemovedBeforeAndWhileTheSheetRuns) {
  // Before: the start page index follows.
  ASSERT_TRUE(sheet_.RemovePage(0));
  EXPECT_EQ(sheet_.GetPageCount(), 2);
  EXPECT_EQ(sheet_.GetActiveIndex(), 0) << "the start page was page 1, now at 0";
  int32_t r = Run([&](Driver& drv) {
    EXPECT_EQ(Take(), (Log{"1 init", "1 set"}));
    TabStripControl* tabs = sheet_.GetTabControl();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->TabText(0), "Page1");
    sheet_.GetTabControl()->SetTabText(1, "   Save   ");
    EXPECT_EQ(tabs->TabText(1), "   Save   ");
    // While it runs: the shown page goes, the next one is shown.
    EXPECT_TRUE(sheet_.RemovePage(pages_[1].get()));
    // The removed page is destroyed without a "kill", so it has no chance to refuse.
    EXPECT_EQ(Take(), (Log{"1 destroy", "2 init", "2 set"}));
    EXPECT_EQ(sheet_.GetActivePage(), pages_[2].get());
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(sheet_.GetControl(1001), nullptr) << "the removed page's controls are gone from the sheet";
    EXPECT_NE(sheet_.GetControl(1002), nullptr);
    EXPECT_FALSE(sheet_.RemovePage(5));
    drv.Click(kIdOk);
  });
  EXPECT_EQ(r, kIdOk);
  EXPECT_EQ(Take(), (Log{"2 kill", "2 ok", "2 destroy"}));
}

TEST_F(SheetTest, APageTrackBarAndTheSheetButtonsAreOneTabOrder) {
  Run([&](Driver& drv) {
    std::vector<int32_t> order;
    for (int i = 0; i < 5; ++i) {
      // The focus is read before each Tab, so the first entry is the control focused when the
      // sheet opens.
      order.push_back(sheet_.Focus()->id());
      drv.Key(kVkTab);
    }
    // Apply is unavailable, so it is passed over.
    EXPECT_EQ(order, (std::vector<int32_t>{1001, 1101, kIdOk, kIdCancel, kIdSheetTabs}));
    drv.Key(kVkEscape);
  });
}

TEST_F(SheetTest, APageDestroyedFirstLeavesItsSheet) {
  // The sheet holds a plain pointer to the page, so the page's destruction has to take it off the
  // list; the run that follows would otherwise reach a dead page.
  pages_[0].reset();
  EXPECT_EQ(sheet_.GetPageCount(), 2);
  EXPECT_EQ(Run([&](Driver& drv) { drv.Click(kIdOk); }), kIdOk);
}

}  // namespace
}  // namespace plat::ui::testing
