// The player's name entry: the check of an entered name, and ops 176 and 177
// on DORVA's and PELIM's real contexts over the shared text popups' line
// tables, with the real dialog and its runner on the headless toolkit
// (driven by control id) under a main window that runs modals and message
// boxes on it; and the dialog's rendering with a composition under way
// against a pinned image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/host_window.h"
#include "engine/text_helpers.h"
#include "games/dorva/screens/name_entry_dialog.h"
#include "games/dorva/script/name_entry.h"
#include "games/dorva/script/script_context.h"
#include "games/pelim/script/script_context.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/message_box_dialog.h"
#include "platform/ui/ui_host.h"
#include "popups/popup_set.h"
#include "popups/text_popup_wnd.h"
#include "script/script_context_base.h"
#include "script/script_fixture.h"

namespace dorva::testing {
namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui;
using D = CNameEntryDialog;
using engine::Sjis;
using fixtures::Operands;
using fixtures::ScenarioWriter;

// Op 65 sets variable kDone to 1 after the command under test. Run() takes that 1 as proof that
// the script went on.
constexpr uint8_t kOpSetVariable = 65;
constexpr uint16_t kDone = 200;

// --- The check ---------------------------------------------------------------------------

TEST(CheckNameInput, TheLanguagesRulesAndTheLength) {
  // The literals are UTF-8 while the check works in CP932, so the Japanese messages go through
  // Sjis before they are compared.
  const char* kHalfWidth = "半角文字が含まれています。";
  const char* kNothing = "何も入力されていません。";
  const char* kTooMany = "文字数が多すぎます。";
  const char* kZenkaku = "Zenkaku characters are included";
  // Language 0 refuses one-byte characters, half-width katakana included, and takes a name of
  // full-width spaces alone for no input. Language 1 refuses full-width characters but accepts
  // plain spaces and half-width katakana. An empty name is refused in both.
  struct Row {
    uint32_t language;
    // The maximum counts CP932 bytes, not characters: five full-width characters are 10 bytes and
    // too long for 8, just as nine ASCII letters are. With 0 even one letter is too many.
    int32_t maximum;
    std::string text;  // CP932
    const char* message;  // UTF-8; null: accepted
  } rows[] = {
      {0, 8, Sjis("ゆうき"), nullptr},
      {0, 8, Sjis("　　"), kNothing},
      {0, 8, Sjis("ゆAき"), kHalfWidth},
      {0, 8, Sjis("ﾕｳｷ"), kHalfWidth},
      {0, 8, "", kNothing},
      {0, 8, Sjis("　ゆ"), nullptr},
      {0, 8, Sjis("ゆうきあい"), kTooMany},
      {0, 8, "\x82", kHalfWidth},  // a lead byte without its second byte
      {1, 8, "Bob", nullptr},
      {1, 8, "   ", nullptr},
      {1, 8, Sjis("Bｏb"), kZenkaku},
      {1, 8, Sjis("ﾎﾞ"), nullptr},
      {1, 8, "abcdefghi", kTooMany},
      {1, 8, "", kNothing},
      {3, 0, "a", kTooMany},
  };
  for (const Row& r : rows) {
    // This compares pointers, not texts. It works because the rows hold the kZenkaku pointer
    // itself; a row with its own copy of the text would take the other branch.
    const std::string want = r.message ? (r.message == kZenkaku ? std::string(kZenkaku) : Sjis(r.message)) : "";
    EXPECT_EQ(CheckNameInput(r.text, r.language, r.maximum), want) << r.language << " '" << r.text << "'";
  }
}

// --- Ops 176 and 177 ---------------------------------------------------------------------------

// The main window as far as the name entry needs it: modals and message
// boxes on the toolkit's host over its picture.
class ModalWindow final : public engine::IHostWindow {
 public:
  // Keeps a reference only, so the UI host must outlive this window. The fixture declares ui_
  // before window_ for that reason.
  explicit ModalWindow(ui::UiHost& ui) : ui_(ui) {}
  int32_t ShowMessage(std::string_view text, uint32_t flags) override {
    return ShowMessageWithCaption(text, "DORVA", flags);
  }
  int32_t ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) override {
    return ui_.ShowMessageBox(text, caption, flags);
  }
  void RepaintRect(const plat::Rect&) override {}
  bool IsModal() const override { return false; }
  // Returns only when the dialog has ended, so a test's handlers run inside the script step that
  // opened it.
  int32_t RunModalDialog(ui::Dialog& d) override { return ui_.DoModal(d); }

 private:
  ui::UiHost& ui_;
};

// Window 0: 8 bytes a line, 1: 4, 2: 16, 3: 16, 4: no table.
constexpr int32_t kWidths[] = {8, 4, 16, 16, 0};

// Joins the script fixture to a real UI host, real popups and the real runner. A test registers
// handlers for the dialogs to come, then calls Run(); the handlers act while the dialogs are open,
// and the checks follow on the popups' lines and the recorded lists.
class NameEntryTest : public engine::testing::ScriptFixture {
 protected:
  NameEntryTest() {
    platform_->window().Create("test", false, plat::Point{0, 0});
    platform_->window().Show();
    // A flat picture gives the dialogs a known background. The pinned image includes a margin
    // around the dialog, so this colour is part of it.
    std::vector<uint32_t> flat(static_cast<size_t>(plat::kScreenWidth) * plat::kScreenHeight, 0x306030);
    platform_->window().Present(flat.data(), plat::kScreenWidth, plat::kScreenRect);
    ctx_->host = &window_;
    for (int32_t n = 0; n < 5; ++n) {
      text_.push_back(popups_.MakeTextPopup(n));
      // A width of 0 leaves window 4 without a table of lines, the case the tests of both ops
      // need.
      if (kWidths[n]) EXPECT_TRUE(popups_.SetStringSlots(n, kWidths[n]));
    }
  }
  // The context belongs to the base fixture and lives longer than window_, so the pointer is taken
  // back before the members go.
  ~NameEntryTest() override { ctx_->host = nullptr; }

  // The language of the program and of the dialogs.
  void SetLanguage(uint32_t language) {
    // The language is held in three places: the program's context, the UI host and the runner.
    // They must agree, or the dialog and the check of the name would follow different rules.
    ctx_->language = language;
    ui_.SetLanguage(language);
    // A new runner also drops the text and maximum left by earlier dialogs. The contexts that
    // pointed to the old one lived only inside Run() and are gone.
    runner_ = std::make_unique<CNameEntryRunner>(&window_, language);
  }
  // The dialog's next showing handled by `h`, and the boxes' texts recorded.
  void OnDialog(const std::function<void(ui::Driver&, D&)>& h) {
    // Each registration serves one showing, and several are used up in the order they were made. A
    // dialog that is shown again after a refused name therefore needs a second handler.
    ui_.automation().On(ui::Modal::Kind::kDialog, D::kTemplateId, [this, h](ui::Driver& drv) {
      // One entry for each showing, taken before the handler acts. The list proves that text input
      // was on, and its length counts the showings.
      input_on_.push_back(platform_->TextInputActive());
      h(drv, static_cast<D&>(*drv.dialog()));
    });
  }
  void RecordBoxes() {
    // Unlike the dialog handlers this one stays registered, as the last argument asks, and so
    // answers every box until the automation is cleared.
    ui_.automation().On(
        ui::Modal::Kind::kMessageBox, -1,
        [this](ui::Driver& drv) {
          boxes_.push_back(drv.box()->text());
          // Return closes the box; without an answer the modal would keep the script waiting.
          drv.Key(plat::kVkReturn);
        },
        true);
  }
  // `body` on a context of DORVA's (`pelim` false) or PELIM's, then the done
  // variable and the end; true when it ran to the end.
  bool Run(const std::function<void(ScenarioWriter&)>& body, bool pelim = false) {
    ScenarioWriter w;
    body(w);
    w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
    WriteScenarios({{"START", w.Build()}});
    engine::ScriptLinks links = stand_ins_.Links();
    links.popups = &popups_;
    std::unique_ptr<engine::ScriptContextBase> s;
    if (pelim) {
      auto p = std::make_unique<pelim::CScriptContext>();
      // The runner is set on the concrete type, before the pointer is moved into the base class
      // pointer that the rest of the method uses.
      p->SetNameEntry(runner_.get());
      s = std::move(p);
    } else {
      auto d = std::make_unique<CScriptContext>();
      d->SetNameEntry(runner_.get());
      s = std::move(d);
    }
    s->Connect(links);
    const bool ended = RunToEnd(*s, 100) > 0;
    // All three are needed: op 0 was reached, the instruction after the tested command ran, and no
    // error stopped the script.
    return ended && s->m_variables->Get(kDone) == 1 && s->m_stopped == 0;
  }
  // Line `line` of window `w` as its whole width of bytes.
  std::string Raw(int32_t w, int32_t line) {
    const int32_t width = kWidths[w];
    const uint8_t* row = text_[static_cast<size_t>(w)]->m_strings.get() + static_cast<size_t>(line) * width;
    return std::string(reinterpret_cast<const char*>(row), static_cast<size_t>(width));
  }
  static std::string Padded(const std::string& text, size_t width) {
    std::string s = text;
    // Fills up with zero bytes, as Raw() returns them: "keep" at width 8 becomes four letters and
    // four zeros. A text longer than the width is cut.
    s.resize(width, '\0');
    return s;
  }
  static std::string U(const std::string& cp932) { return plat::Cp932ToUtf8(cp932); }

  // The order of these members matters: window_ refers to ui_, and runner_ is given window_.
  // Destruction runs the other way, so the runner goes first and the UI host last.
  ui::UiHost ui_{*platform_};
  ModalWindow window_{ui_};
  engine::CPopupSet popups_{platform_};
  std::vector<std::unique_ptr<engine::CTextPopupWnd>> text_;
  std::unique_ptr<CNameEntryRunner> runner_ = std::make_unique<CNameEntryRunner>(&window_, 0);
  std::vector<bool> input_on_;
  std::vector<std::string> boxes_;
};

TEST_F(NameEntryTest, TheDialogShowsTheHintForItsLanguageAndTheFieldTakesTheWidthInBytes) {
  // The line is 8 bytes wide in both rows. Language 0 states this as 4 full-width characters in
  // the caption; language 1 states 8 and puts it in the separate hint.
  struct Row {
    uint32_t language;
    std::string caption, hint;
  } rows[] = {
      {0, Sjis("主人公名前登録　（入力最大文字数：4文字）"), ""},
      {1, Sjis("主人公名前登録"), Sjis("　（入力最大文字数：8文字）")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.language);
    SetLanguage(r.language);
    std::string field;
    OnDialog([&](ui::Driver& drv, D& d) {
      EXPECT_EQ(d.caption(), r.caption);
      EXPECT_EQ(d.GetItemText(D::kIdHint), r.hint);
      // The limit is in bytes and the same in both languages; only the wording of the hint
      // differs.
      EXPECT_EQ(d.edit()->limit(), 8u);
      EXPECT_EQ(d.Focus(), d.edit()) << "the input method opens on the field";
      // Ten bytes typed: the fifth full-width character would split at
      // the limit and is refused, the last letter still fits.
      drv.Type("Aゆうきあ");
      // "A" and three full-width characters make 1 + 3 * 2 = 7 bytes. A fourth would need 9, while
      // this letter brings the field to exactly 8.
      drv.Type("B");
      // Read while the dialog is open. Cancel ends it, and the name typed here never reaches the
      // line.
      field = d.GetItemText(D::kIdName);
      drv.Click(ui::kIdCancel);
    });
    EXPECT_TRUE(Run([](ScenarioWriter& w) { w.Op(176, Operands().U8(0).U8(1)); }));
    EXPECT_EQ(U(field), "AゆうきB");
    EXPECT_FALSE(platform_->TextInputActive());
  }
  EXPECT_EQ(input_on_, (std::vector<bool>{true, true}));
}

TEST_F(NameEntryTest, TheWaysOutOfTheDialog) {
  const std::string old = Sjis("ゆみ");
  struct Row {
    const char* what;
    uint32_t language;
    // One handler for each time the dialog is expected to appear, in order. Every refused name
    // adds a showing.
    std::vector<std::function<void(ui::Driver&, D&)>> showings;
    std::string line;  // the text the line holds after
    std::vector<std::string> boxes;
  } rows[] = {
      {"OK takes the name",
       0,
       {[](ui::Driver& drv, D&) {
         drv.SetText(D::kIdName, Sjis("ゆうき"));
         drv.Click(ui::kIdOk);
       }},
       Sjis("ゆうき"),
       {}},
      {"an invalid name shows its message and the dialog again with the old value",
       0,
       {[](ui::Driver& drv, D&) {
          drv.SetText(D::kIdName, Sjis("ゆAき"));
          drv.Click(ui::kIdOk);
        },
        [&](ui::Driver& drv, D& d) {
          // After a refusal the field goes back to the line's old value, not to the name that was
          // refused.
          EXPECT_EQ(d.GetItemText(D::kIdName), old);
          drv.SetText(D::kIdName, Sjis("　　"));
          // Return in place of a click on OK: the key has to take the same path, including the
          // check of the name.
          drv.Key(plat::kVkReturn);
        },
        [](ui::Driver& drv, D&) {
          drv.SetText(D::kIdName, Sjis("あい"));
          drv.Click(ui::kIdOk);
        }},
       Sjis("あい"),
       {Sjis("半角文字が含まれています。"), Sjis("何も入力されていません。")}},
      {"language 1 refuses a full-width letter",
       1,
       {[](ui::Driver& drv, D&) {
          drv.SetText(D::kIdName, Sjis("Bｏb"));
          drv.Click(ui::kIdOk);
        },
        [](ui::Driver& drv, D&) {
          drv.SetText(D::kIdName, "Bob");
          drv.Click(ui::kIdOk);
        }},
       "Bob",
       {"Zenkaku characters are included"}},
      {"Cancel keeps the old value",
       0,
       {[](ui::Driver& drv, D&) {
         drv.SetText(D::kIdName, Sjis("ゆうき"));
         drv.Click(ui::kIdCancel);
       }},
       old,
       {}},
      {"the close box takes the field's text and ends as a cancel",
       0,
       {[](ui::Driver& drv, D& d) {
         drv.SetText(D::kIdName, Sjis("ゆうき"));
         // Ends the dialog without a button. It picks up the field's text, yet the result still
         // counts as a cancel, so the line keeps its old value.
         d.CancelModal();
         EXPECT_EQ(d.Text(), Sjis("ゆうき"));
       }},
       old,
       {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetLanguage(r.language);
    input_on_.clear();
    boxes_.clear();
    // Clear also removes the box handler that stays registered, so RecordBoxes has to follow it
    // for each row.
    ui_.automation().Clear();
    RecordBoxes();
    for (const auto& h : r.showings) OnDialog(h);
    // The byte 9 is a marker: the op sets it to 1 whichever way the dialog is left, so the check
    // below also holds for the rows that cancel.
    popups_.SetItemText(0, 3, old, 9);
    popups_.SetItemText(0, 4, "keep", 2);
    EXPECT_TRUE(Run([](ScenarioWriter& w) { w.Op(176, Operands().U8(0).U8(3)); })) << "the script goes on";
    // The whole width is compared, so remains of a longer old text would show: "Bob" over the four
    // bytes of the old name must leave five zeros.
    EXPECT_EQ(Raw(0, 3), Padded(r.line, 8));
    EXPECT_EQ(popups_.ItemTextByte(0, 3), 1);
    EXPECT_EQ(Raw(0, 4), Padded("keep", 8)) << "the next line is untouched";
    EXPECT_EQ(boxes_, r.boxes);
    EXPECT_EQ(input_on_, std::vector<bool>(r.showings.size(), true));
    EXPECT_FALSE(platform_->TextInputActive()) << "the input method is closed";
    EXPECT_EQ(ui_.automation().pending(), 1u) << "every showing was seen (the box handler stays)";
  }
}

TEST_F(NameEntryTest, TheFirstShowingIsPresetWithTheMaximumOfFour) {
  // Line width 16, an old value of 10 bytes: at the first preset the
  // maximum is still 4, so the field starts empty; the second showing has
  // the old value selected.
  const std::string old = Sjis("あいうえお");
  // Ten bytes fit the 16 of the line but not the first preset: SetText takes at most twice the
  // maximum, 2 * 4 = 8 bytes, and refuses the rest, which leaves the field empty.
  popups_.SetItemText(3, 0, old, 0);
  RecordBoxes();
  OnDialog([](ui::Driver& drv, D& d) {
    EXPECT_EQ(d.GetItemText(D::kIdName), "");
    EXPECT_EQ(d.MaxLength(), 16);
    // A half-width letter is refused in language 0. That is the way to a second showing, by which
    // time the maximum is 16 and the old value fits.
    drv.Type("A");
    drv.Click(ui::kIdOk);
  });
  OnDialog([&](ui::Driver& drv, D& d) {
    EXPECT_EQ(d.GetItemText(D::kIdName), old);
    EXPECT_EQ(d.edit()->sel_start(), 0u);
    // The selection is counted in CP932 bytes: 10 for the five characters.
    EXPECT_EQ(d.edit()->sel_end(), old.size());
    drv.Click(ui::kIdCancel);
  });
  EXPECT_TRUE(Run([](ScenarioWriter& w) { w.Op(176, Operands().U8(3).U8(0)); }));
  EXPECT_EQ(boxes_, std::vector<std::string>{Sjis("半角文字が含まれています。")});
  EXPECT_EQ(Raw(3, 0), Padded(old, 16));
}

TEST_F(NameEntryTest, TheDialogsSettersRefuseAndClamp) {
  D d(0);
  EXPECT_EQ(d.MaxLength(), 4);
  EXPECT_TRUE(d.Text().empty());
  EXPECT_FALSE(d.SetText("123456789")) << "longer than twice 4";
  EXPECT_TRUE(d.Text().empty());
  EXPECT_TRUE(d.SetText("12345678"));
  EXPECT_FALSE(d.SetMaxLength(256));
  // The two setters report differently: SetText returns false for a text it refuses, while this
  // returns true for 300, which it clamps to 256, and false for 256 itself.
  EXPECT_TRUE(d.SetMaxLength(300));
  EXPECT_EQ(d.MaxLength(), 256);
  // 512 bytes are twice the maximum of 256, the longest text that is taken.
  EXPECT_TRUE(d.SetText(std::string(512, 'a')));
}

TEST_F(NameEntryTest, Op177CopiesTextAndByteInBothProgramsAndWindowSevenChangesNothing) {
  struct Row {
    const char* what;
    // The four bytes are source window, source line, target window and target line.
    Operands op;
    // Where the result is read. For the copy into window 7 this is the source, which must stay as
    // it was.
    int32_t window, line;
    std::string want;
    uint8_t byte;
  } rows[] = {
      {"window 0 line 3 to window 2 line 7", Operands().U8(0).U8(3).U8(2).U8(7), 2, 7, "ABCDEFGH", 5},
      {"into a narrower window the text is cut", Operands().U8(0).U8(3).U8(1).U8(7), 1, 7, "ABCD", 5},
      {"from window 7", Operands().U8(7).U8(3).U8(2).U8(7), 2, 7, "old", 6},
      {"into window 7", Operands().U8(0).U8(3).U8(7).U8(3), 0, 3, "ABCDEFGH", 5},
      {"into the window without a table", Operands().U8(0).U8(3).U8(4).U8(3), 4, 3, "", 5},
  };
  for (bool pelim : {false, true}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.what) + (pelim ? " (PELIM)" : " (DORVA)"));
      // Every row starts from the same lines, since the popups outlive the contexts and keep what
      // earlier rows copied.
      popups_.SetItemText(0, 3, "ABCDEFGH", 5);
      for (int32_t w : {1, 2, 4}) popups_.SetItemText(w, 7, "old", 6);
      // Window 4 has no table to hold a text, but its byte is still copied. Starting from 0 makes
      // the expected 5 the work of op 177.
      popups_.SetItemText(4, 3, "", 0);
      EXPECT_TRUE(Run([&](ScenarioWriter& w) { w.Op(177, r.op); }, pelim));
      EXPECT_EQ(popups_.GetItemText(r.window, r.line), r.want);
      EXPECT_EQ(popups_.ItemTextByte(r.window, r.line), r.byte);
    }
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(NameEntryTest, Op176InPelimAndOnWindowsWithoutALine) {
  // PELIM's table has DORVA's command.
  OnDialog([](ui::Driver& drv, D&) {
    drv.SetText(D::kIdName, Sjis("ゆうき"));
    drv.Click(ui::kIdOk);
  });
  EXPECT_TRUE(Run([](ScenarioWriter& w) { w.Op(176, Operands().U8(0).U8(9)); }, true));
  EXPECT_EQ(Raw(0, 9), Padded(Sjis("ゆうき"), 8));
  EXPECT_EQ(popups_.ItemTextByte(0, 9), 1);
  // Window 7 shows nothing and changes nothing; a window without a table
  // refuses every name (the field has no limit), so only Cancel leaves.
  popups_.SetItemText(0, 7, "x", 3);
  RecordBoxes();
  OnDialog([](ui::Driver& drv, D& d) {
    // A width of 0 bytes gives a maximum of 0 characters in the caption.
    EXPECT_EQ(d.caption(), Sjis("主人公名前登録　（入力最大文字数：0文字）"));
    drv.SetText(D::kIdName, Sjis("ゆ"));
    drv.Click(ui::kIdOk);
  });
  OnDialog([](ui::Driver& drv, D&) { drv.Click(ui::kIdCancel); });
  EXPECT_TRUE(Run([](ScenarioWriter& w) {
    // Both ops stand in one script, so the second can show its dialog only if the script went on
    // after window 7.
    w.Op(176, Operands().U8(7).U8(7));
    w.Op(176, Operands().U8(4).U8(7));
  }));
  EXPECT_EQ(popups_.GetItemText(0, 7), "x");
  EXPECT_EQ(popups_.ItemTextByte(0, 7), 3);
  // The byte is set to 1 even here, where the dialog was cancelled and the window has no table.
  EXPECT_EQ(popups_.ItemTextByte(4, 7), 1);
  EXPECT_EQ(boxes_, std::vector<std::string>{Sjis("文字数が多すぎます。")});
  // One showing in PELIM's run and two for window 4, the refused name and the cancel.
  EXPECT_EQ(input_on_.size(), 3u) << "window 7 showed no dialog";
}

// --- The rendering ----------------------------------------------------------------------------

TEST_F(NameEntryTest, TheDialogWithACompositionMatchesThePinnedImage) {
  // The stand-in font the dialog's face resolves to, pinned.
  plat::FaceMatch match;
  ASSERT_TRUE(plat::Fonts().Resolve(ui::DialogFontRequest(Sjis("ＭＳ Ｐゴシック"), 9), match));
  std::error_code ec;
  // canonical follows symbolic links, so the name is that of the real file. The error code form
  // returns an empty path on failure, which fails the comparison instead of throwing.
  EXPECT_EQ(fs::canonical(match.file, ec).filename(), "ipagp.ttf");
  EXPECT_EQ(fs::file_size(fs::canonical(match.file, ec), ec), 6235712u) << "another version of the font";
  // The runner is used directly, without a script. The text is set while the maximum is still at
  // its start value, and its 4 bytes fit.
  runner_->Begin();
  runner_->SetText(Sjis("ゆみ"));
  runner_->SetMaxLength(8);
  std::vector<uint32_t> shot;
  plat::Rect area;
  OnDialog([&](ui::Driver& drv, D& d) {
    // Moves the caret behind the name, so that the composition is shown after it and does not
    // replace a selected text.
    drv.Key(plat::kVkEnd);
    drv.Compose("きい");
    // Has the dialog drawn with the composition before the frame is copied; the copy must be made
    // here, while the dialog is still open.
    ui_.Flush();
    area = d.frame_rect();
    shot = platform_->window().Frame();
    drv.Click(ui::kIdCancel);
  });
  std::string text;
  EXPECT_FALSE(runner_->Run(text));
  // An empty rectangle means the handler never ran, in which case `shot` is empty too and must not
  // be indexed below.
  ASSERT_FALSE(area.Empty());
  // Four pixels more on each side, so that the dialog's edge against the background is compared as
  // well.
  const plat::Rect r{area.left - 4, area.top - 4, area.right + 4, area.bottom + 4};
  std::vector<uint32_t> got;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) got.push_back(shot[static_cast<size_t>(y) * plat::kScreenWidth + x]);
  const fs::path golden = fs::path(VN_SOURCE_DIR) / "tests/platform/golden/name_entry_dialog.bmp";
  // With the variable set to 1 the picture just drawn becomes the pinned one and the test is
  // reported as skipped, because nothing was compared.
  if (const char* u = std::getenv("VN_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    ASSERT_TRUE(plat::WriteBmp24(golden, got.data(), r.Width(), r.Height(), r.Width()));
    GTEST_SKIP() << "wrote " << golden;
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(plat::ReadWholeFile(golden, bytes)) << golden;
  int32_t w = 0, h = 0;
  std::vector<uint32_t> want;
  ASSERT_TRUE(plat::ReadBmp(bytes, w, h, want));
  // The sizes must match before the loop, which uses one index for both pictures.
  ASSERT_EQ(w, r.Width());
  ASSERT_EQ(h, r.Height());
  size_t differ = 0;
  // Only the colour counts; the top byte of a pixel is masked out on both sides.
  for (size_t i = 0; i < got.size(); ++i) differ += (got[i] & 0xFFFFFF) != (want[i] & 0xFFFFFF);
  // The drawn picture is written out only after a difference, so that it can be laid beside the
  // pinned one.
  if (differ) plat::WriteBmp24(fs::temp_directory_path() / "name_entry_dialog_got.bmp", got.data(), w, h, w);
  EXPECT_EQ(differ, 0u) << "pixels differ from the pinned image; see name_entry_dialog_got.bmp in "
                        << fs::temp_directory_path();
}

}  // namespace
}  // namespace dorva::testing
