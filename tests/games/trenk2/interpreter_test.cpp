// TRENK2's interpreter on its real context over the recording stand-ins of
// the main window and its objects: the opcode table, the start of a step,
// the window commands in TRENK2's form, the engine-state queries, the
// message box, the save/load sub-commands, the archive change, SORBE's
// entries, the CD codes' stand-ins and the scenario cipher.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/host_window.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/trenk2/script/opcode_table.h"
#include "games/trenk2/script/script_context.h"
#include "games/trenk2/script/trenk2_cipher.h"
#include "platform/message_box.h"
#include "script/script_fixture.h"

namespace trenk2::testing {
namespace {

using engine::Sjis;
using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint8_t kOpSetVariable = 65;
// Scenarios set this variable to 1 behind the instruction under test, so a 0 means the script
// never got past it. Tests with more checkpoints also use the next one or two numbers.
constexpr uint16_t kDone = 200;

using RecordingWindows = engine::testing::RecordingMessages;

// The main window's message boxes: each recorded, answered from a queue
// (fitted to the box's buttons).
class BoxWindow final : public engine::IHostWindow {
 public:
  struct Box {
    std::string text, caption;
    uint32_t flags;
  };
  int32_t ShowMessage(std::string_view text, uint32_t flags) override {
    // The "?" caption marks a box that was shown without one, so a test that expects the game's
    // title also catches a call through the wrong method.
    return ShowMessageWithCaption(text, "?", flags);
  }
  int32_t ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) override {
    // The arguments are views into the caller's text, so they are copied to outlive the call.
    boxes.push_back({std::string(text), std::string(caption), flags});
    // With an empty queue the wish stays kAnswerNone and FitAnswer settles the answer from the
    // box's buttons alone. A queued answer is used up by one box.
    int32_t wished = plat::kAnswerNone;
    if (!answers.empty()) {
      wished = answers.front();
      answers.pop_front();
    }
    return plat::FitAnswer(flags, wished);
  }
  void RepaintRect(const plat::Rect&) override {}
  bool IsModal() const override { return false; }
  std::vector<Box> boxes;
  std::deque<int32_t> answers;
};

class Trenk2InterpreterTest : public engine::testing::ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    // Op 179 uses this title as its caption, so it has to be in place before a scenario runs.
    ctx_->app.m_titleText = Sjis("トレンク");
  }
  ~Trenk2InterpreterTest() override {
    // The box window is a member of this class and is destroyed before the base fixture. Clearing
    // the pointer keeps the base's teardown from finding a dead window; a different host is left
    // alone.
    if (ctx_->host == &box_window_) ctx_->host = nullptr;
  }
  // TRENK2's context over the folder's scenarios with START = `w`, linked
  // to the stand-ins and the recording windows.
  std::unique_ptr<CScriptContext> Begin(const ScenarioWriter& w, std::map<std::string, Bytes> others = {},
                                        const fixtures::ScenarioOptions& o = {}) {
    // The map is the function's own copy, so adding START does not change the caller's. An entry
    // already named START would be replaced.
    others["START"] = w.Build(o);
    WriteScenarios(others);
    auto s = std::make_unique<CScriptContext>();
    engine::ScriptLinks links = stand_ins_.Links();
    links.messages = &windows_;
    s->Connect(links);
    return s;
  }
  // Runs START = the one instruction, then sets the done variable and ends.
  std::unique_ptr<CScriptContext> RunOne(uint8_t op, const Operands& operands) {
    // The extra op 65 is the proof that the instruction let the script go on: if it stops the
    // script or never ends its wait, the done variable stays 0.
    ScenarioWriter w;
    w.Op(op, operands).Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
    auto s = Begin(w);
    RunToEnd(*s, 10);
    return s;
  }
  uint32_t IdleOnce(CScriptContext& s) {
    const uint32_t r = IdleCall(s);
    // The virtual clock moves after the call, so two calls in a row never see the same time unless
    // a test steps the context itself.
    platform_->vclock().Advance(1);
    return r;
  }
  // Without this call op 179 goes to the platform's own box, so a test must make it before the
  // scenario runs.
  void UseBoxWindow() { ctx_->host = &box_window_; }

  RecordingWindows windows_{stand_ins_.log};
  BoxWindow box_window_;
};

// --- The table ----------------------------------------------------------------------

TEST_F(Trenk2InterpreterTest, TableHolds171EntriesWithoutTheFaceCodesAndWithTheCdCodes) {
  const engine::OpcodeTable& t = Trenk2OpcodeTable();
  EXPECT_EQ(t.Count(), 171) << "172 codes with op 0, the step's own";
  EXPECT_EQ(t[0].handler, nullptr);
  for (uint8_t op : {173, 174, 175}) EXPECT_EQ(t[op].handler, nullptr) << int(op);
  for (uint8_t op : {144, 145, 146}) EXPECT_NE(t[op].handler, nullptr) << int(op);
  const engine::OpcodeTable& k = engine::KolvenOpcodeTable();
  const engine::OpcodeTable& sorbe = sorbe::SorbeOpcodeTable();
  // Comparing the handlers themselves shows that the entries are shared with SORBE's and KOLVEN's
  // tables, not merely alike in behaviour.
  for (uint8_t op : {225, 229}) EXPECT_EQ(t[op].handler, sorbe[op].handler) << int(op);
  for (uint8_t op : {226, 227, 228, 9, 230}) EXPECT_EQ(t[op].handler, k[op].handler) << int(op);
  // These codes share KOLVEN's handlers, and the entry's arg of 1 is what sets TRENK2's form
  // apart. A changed handler for them therefore affects both games.
  for (uint8_t op : {38, 41, 42, 239, 240}) {
    EXPECT_EQ(t[op].handler, k[op].handler) << int(op);
    EXPECT_EQ(t[op].arg, 1) << "TRENK2's form of " << int(op);
  }
}

TEST_F(Trenk2InterpreterTest, Op173IsSkippedAndOp55OfTenBytesStopsTheScript) {
  ScenarioWriter w;
  // No handler reads these operands, so the step has to pass over them by the instruction's
  // length. A wrong skip would land inside the operands and the done variable would stay 0.
  w.Op(173, Operands().U8(0).Val(1).Val(2)).Op(kOpSetVariable, Operands().U16(kDone).Val(1));
  // The length counts the whole instruction: two U8 operands and 5 raw bytes make 7, and the code
  // and its short length byte bring it to 9. The second op 55 has one raw byte more and so comes
  // to 10.
  w.OpWithLength(55, Operands().U8(9).U8(0).Raw(Bytes(5, 0)), 9, fixtures::LengthForm::kShort);
  w.Op(kOpSetVariable, Operands().U16(kDone + 1).Val(1));
  w.OpWithLength(55, Operands().U8(9).U8(0).Raw(Bytes(6, 0)), 10, fixtures::LengthForm::kShort);
  w.Op(kOpSetVariable, Operands().U16(kDone + 2).Val(1)).Op(0);
  auto s = Begin(w);
  RunToEnd(*s, 20);
  EXPECT_EQ(s->m_variables->Get(kDone), 1) << "op 173 has no handler and is skipped";
  EXPECT_EQ(s->m_variables->Get(kDone + 1), 1) << "op 55 of 9 bytes runs";
  EXPECT_EQ(s->m_variables->Get(kDone + 2), 0) << "op 55 of 10 bytes stops";
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), Sjis("このシナリオは実行できません。"));
}

// --- The start of a step -------------------------------------------------------------

TEST_F(Trenk2InterpreterTest, TheBlockingByteHoldsTheStep) {
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  auto s = Begin(w);
  stand_ins_.host.script_blocked = true;
  // A blocked step still answers 1, the same as a step that did work, so the return value cannot
  // tell them apart; the variable does.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(IdleOnce(*s), 1u);
  EXPECT_EQ(s->m_variables->Get(kDone), 0) << "no instruction ran";
  // Clearing the byte is enough: the same context picks up at its first instruction, with nothing
  // lost during the ten held calls.
  stand_ins_.host.script_blocked = false;
  EXPECT_GT(RunToEnd(*s, 5), 0);
  EXPECT_EQ(s->m_variables->Get(kDone), 1);
}

TEST_F(Trenk2InterpreterTest, AQueuedLoadsysRunsBeforeTheNextInstruction) {
  ScenarioWriter start, sys;
  start.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  sys.Op(kOpSetVariable, Operands().U16(kDone + 1).Val(1)).Op(0);
  auto s = Begin(start, {{"LOADSYS", sys.Build()}});
  // The start scenario loads on the first resumption.
  ASSERT_EQ(s->ResumeWait(platform_->clock().Now()), 1u);
  // The jump is queued with START already loaded and its first instruction ready, so the next step
  // has to choose between them. That step just loads LOADSYS; its first instruction runs in the
  // step after.
  s->SetPendingJump("LOADSYS");
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(std::string(s->m_scenarioName), "LOADSYS");
  // The request is used up by the jump; left set, it would load LOADSYS again on each step.
  EXPECT_EQ(s->m_pendingJump, 0);
  EXPECT_EQ(s->m_variables->Get(kDone), 0) << "START's instruction did not run";
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(s->m_variables->Get(kDone + 1), 1);
}

TEST_F(Trenk2InterpreterTest, APendingWaitAnswersOneWithoutRunning) {
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  auto s = Begin(w);
  // START is loaded first so that the 1 from the later Step comes from the wait and not from
  // loading the scenario.
  ASSERT_EQ(s->ResumeWait(platform_->clock().Now()), 1u);
  s->m_state = engine::kStateTimerWait;
  // The clock is not advanced before Step, so the wait still has its full 100000 to go.
  s->m_waitUntil = platform_->clock().Now() + 100000;
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(s->m_variables->Get(kDone), 0);
}

TEST_F(Trenk2InterpreterTest, ConstructionSetsTheWaitedChannelAndTheTextWindowToNone) {
  ScenarioWriter w;
  w.Op(0);
  auto s = Begin(w);
  // The cast makes the comparison hold whether the getter's type is signed or not, since -1
  // becomes 255 as a byte.
  EXPECT_EQ(static_cast<uint8_t>(s->GetWaitedSeChannel()), 255);
  EXPECT_EQ(s->CurrentTextWindow(), -1);
  EXPECT_EQ(s->FlagCount(), 2048u);
  EXPECT_EQ(s->VariableCount(), 2048u);
}

// --- Window commands --------------------------------------------------------------------

TEST_F(Trenk2InterpreterTest, WindowCommandsInTrenk2sForm) {
  // With a speed of 3 the two forms give different numbers: TRENK2's op 38 passes 3, while
  // KOLVEN's at the end of the test passes 3 * 2 = 6.
  ctx_->settings.m_messageSpeed = 3;
  struct Case {
    const char* what;
    uint8_t op;
    Operands operands;
    std::vector<std::string> calls;
  } cases[] = {
      {"op 38 passes the speed as set (KOLVEN's doubles it)", 38, Operands().U8(0).Val(1), {"speed 0 3"}},
      {"op 38 off passes 0", 38, Operands().U8(1).Val(0), {"speed 1 0"}},
      {"op 41 opens at once, no slide", 41, Operands().U8(0), {"open 0"}},
      {"op 42 closes at once, no slide", 42, Operands().U8(2), {"close 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorder is shared by all cases, so calls left from the previous one would break the
    // exact comparison below.
    windows_.calls.clear();
    ScenarioWriter w;
    w.Op(c.op, c.operands).Op(0);
    auto s = Begin(w);
    s->m_choiceWindow = 2;
    // The byte starts at 1 so that the 0 expected after op 41 can come from nothing but a
    // clearing.
    s->m_cancelWait = 1;
    EXPECT_GT(RunToEnd(*s, 5), 0);
    EXPECT_EQ(windows_.calls, c.calls);
    if (c.op == 42) EXPECT_EQ(s->CurrentTextWindow(), -1);
    if (c.op == 41) EXPECT_EQ(s->m_cancelWait, 0) << "the pending click-wait byte is cleared";
  }
  // KOLVEN's own context, for the contrast.
  windows_.calls.clear();
  ScenarioWriter w;
  w.Op(38, Operands().U8(0).Val(1)).Op(0);
  Start(w.Build());
  auto kolven = MakeContext();
  engine::ScriptLinks links = stand_ins_.Links();
  links.messages = &windows_;
  kolven->Connect(links);
  RunToEnd(*kolven, 5);
  EXPECT_EQ(windows_.calls, std::vector<std::string>{"speed 0 6"});
}

// --- Op 75 ----------------------------------------------------------------------------

TEST_F(Trenk2InterpreterTest, Op75AnswersItsEightQueriesAndLeavesTheOthers) {
  constexpr uint16_t kVar = 20;
  // The variable is loaded with 77 before each query. Queries 4 and 10 really answer 0, so
  // starting from 0 would not tell an answer from a query that stores nothing.
  constexpr int32_t kBefore = 77;
  stand_ins_.layers.gsf = true;
  stand_ins_.layers.scroll_view = true;
  stand_ins_.layers.scroll_right = true;
  windows_.visible = 5;
  struct Case {
    uint8_t query;
    int32_t after;
  } cases[] = {{0, 1}, {4, 0}, {5, 1}, {8, 1}, {9, 1}, {10, 0}, {16, 1}, {20, 5},
               {1, kBefore}, {3, kBefore}, {11, kBefore}, {12, kBefore}, {30, kBefore}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.query));
    ScenarioWriter w;
    w.Op(kOpSetVariable, Operands().U16(kVar).Val(kBefore)).Op(75, Operands().U16(kVar).U8(c.query)).Op(0);
    auto s = Begin(w);
    RunToEnd(*s, 5);
    EXPECT_EQ(s->m_variables->Get(kVar), c.after);
  }
}

// --- Op 179 ---------------------------------------------------------------------------

TEST_F(Trenk2InterpreterTest, Op179ShowsItsStyleAndStoresTheAnswer) {
  UseBoxWindow();
  using plat::kAnswerAbort, plat::kAnswerCancel, plat::kAnswerIgnore, plat::kAnswerNo, plat::kAnswerOk,
      plat::kAnswerRetry, plat::kAnswerYes;
  // The stored number depends on the button and not on the style: OK 0, Cancel 1, Yes 2, No 3,
  // Retry 4, Abort 5, Ignore 6. Cancel therefore stores 1 in styles 1, 3 and 4 alike. Style 9 has
  // no entry of its own and falls back to the OK box; the queued Cancel is not on that box, so the
  // fitted answer stores 0.
  struct Case {
    uint8_t style;
    uint32_t buttons;
    int32_t answer;
    int32_t stored;
  } cases[] = {
      {0, plat::kBoxOk, kAnswerOk, 0},
      {1, plat::kBoxOkCancel, kAnswerOk, 0},
      {1, plat::kBoxOkCancel, kAnswerCancel, 1},
      {2, plat::kBoxYesNo, kAnswerYes, 2},
      {2, plat::kBoxYesNo, kAnswerNo, 3},
      {3, plat::kBoxYesNoCancel, kAnswerYes, 2},
      {3, plat::kBoxYesNoCancel, kAnswerNo, 3},
      {3, plat::kBoxYesNoCancel, kAnswerCancel, 1},
      {4, plat::kBoxRetryCancel, kAnswerRetry, 4},
      {4, plat::kBoxRetryCancel, kAnswerCancel, 1},
      {5, plat::kBoxAbortRetryIgnore, kAnswerAbort, 5},
      {5, plat::kBoxAbortRetryIgnore, kAnswerRetry, 4},
      {5, plat::kBoxAbortRetryIgnore, kAnswerIgnore, 6},
      {9, plat::kBoxOk, kAnswerCancel, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << int(c.style) << " answer " << c.answer);
    box_window_.boxes.clear();
    // Assigning replaces the whole queue, so an answer left by an earlier case cannot reach this
    // box.
    box_window_.answers = {c.answer};
    // The operands are the number of the variable that takes the answer, then the text, then the
    // style byte.
    auto s = RunOne(179, Operands().Val(30).Text("Q").U8(c.style));
    ASSERT_EQ(box_window_.boxes.size(), 1u);
    EXPECT_EQ(box_window_.boxes[0].flags, c.buttons);
    EXPECT_EQ(box_window_.boxes[0].caption, Sjis("トレンク")) << "the title as caption";
    EXPECT_EQ(s->m_variables->Get(30), c.stored);
    EXPECT_EQ(s->m_variables->Get(kDone), 1) << "the script goes on";
  }
}

TEST_F(Trenk2InterpreterTest, Op179TurnsBackslashNIntoALineFeedButKeepsATrailByte) {
  UseBoxWindow();
  // The texts are C++ literals: "A\\nB" holds the four bytes A, backslash, n, B, and the box must
  // show three. In "\\nn" the first n belongs to the line feed and the second stays. 0x5C is also
  // the code of the backslash, so a scan that does not step over double-byte characters whole
  // would cut one in half and add a false line feed.
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"A\\nB", "A\nB"},
      {"\\n\\n", "\n\n"},
      {"A\\", "A\\"},
      {"\\nn", "\nn"},
      // 0x95 0x5C is one character; its trail byte and the "n" stay.
      {"\x95\x5Cn", "\x95\x5Cn"},
      {"\x95\x5C\\n", "\x95\x5C\n"},
      // A lead byte at the very end is kept as it is.
      {"A\x95", "A\x95"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    box_window_.boxes.clear();
    RunOne(179, Operands().Val(30).Text(c.text).U8(0));
    ASSERT_EQ(box_window_.boxes.size(), 1u);
    EXPECT_EQ(box_window_.boxes[0].text, c.shown);
  }
}

TEST_F(Trenk2InterpreterTest, Op179WithAnEmptyTextReadsItsStyleFromTheTerminator) {
  UseBoxWindow();
  // If the style byte 2 were read, the box would have Yes and No and this answer would store 3.
  // With the terminator's 0 as style it is an OK box, the No is fitted to OK, and 0 is stored.
  box_window_.answers = {plat::kAnswerNo};
  // The style byte 2 is never read: the empty text leaves the pc on its zero.
  auto s = RunOne(179, Operands().Val(30).Text("").U8(2));
  ASSERT_EQ(box_window_.boxes.size(), 1u);
  EXPECT_EQ(box_window_.boxes[0].flags, plat::kBoxOk);
  EXPECT_EQ(s->m_variables->Get(30), 0);
}

TEST_F(Trenk2InterpreterTest, Op179WithoutAMainWindowUsesThePlatformsBox) {
  auto s = RunOne(179, Operands().Val(30).Text("A\\nB").U8(2));
  ASSERT_EQ(platform_->boxes().size(), 1u);
  // The line feed is put in here too, so the conversion does not depend on which box shows the
  // text.
  EXPECT_EQ(platform_->boxes()[0].text_cp932, "A\nB");
  EXPECT_EQ(platform_->boxes()[0].flags, plat::kBoxYesNo);
  // No answer is queued, so the box gives Yes, which op 179 stores as 2.
  EXPECT_EQ(s->m_variables->Get(30), 2) << "the first button";
}

// --- Op 239 ---------------------------------------------------------------------------

TEST_F(Trenk2InterpreterTest, Op239LayoutTakesFourValuesAndUnknownSubCommandsEndTheirWait) {
  // Sub-command 6: four values, the fifth is 0.
  auto s = RunOne(239, Operands().U8(6).Val(30).Val(2).Val(4).Val(100));
  EXPECT_TRUE(stand_ins_.log.Has("text layout 30 2 4 100 0"));
  EXPECT_EQ(s->m_variables->Get(kDone), 1);
  // 7, 9 and 8 (which reads nothing): the next instruction runs in the next idle call.
  for (const Operands& o : {Operands().U8(7).Val(1).Val(2), Operands().U8(9), Operands().U8(8)}) {
    SCOPED_TRACE(int(o.bytes()[0]));
    // The log is emptied for each sub-command, so the search for screen lines below sees this
    // one's calls alone.
    stand_ins_.log.lines.clear();
    ScenarioWriter w;
    w.Op(239, o).Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
    auto t = Begin(w);
    // This one call loads START and runs op 239. The wait is already over when it returns, but the
    // instruction behind it is left for the next call, so the variable is still 0 here.
    EXPECT_EQ(IdleOnce(*t), 1u);
    EXPECT_EQ(t->GetWaitState(), engine::kStateReady) << "its wait ended";
    EXPECT_EQ(t->m_variables->Get(kDone), 0);
    EXPECT_EQ(IdleOnce(*t), 1u);
    EXPECT_EQ(t->m_variables->Get(kDone), 1);
    for (const std::string& line : stand_ins_.log.lines)
      EXPECT_EQ(line.rfind("screen ", 0), std::string::npos) << "7 leaves the screens alone: " << line;
  }
}

// --- Op 240 ---------------------------------------------------------------------------

TEST_F(Trenk2InterpreterTest, Op240ShowsEachKindsMessageAndStopsOnlyForScenarios) {
  stand_ins_.host.reopen_result = false;
  // The index is the kind operand. Kinds 3 and 5 share the music text, and 6 and 7 the data file
  // text.
  const char* messages[] = {"シナリオファイル %s が使用できません。", "グラフィックファイル %s が使用できません。",
                            "効果音ファイル %s が使用できません。",   "音楽ファイル %s が使用できません。",
                            "音声ファイル %s が使用できません。",     "音楽ファイル %s が使用できません。",
                            "データファイル %s が使用できません。",   "データファイル %s が使用できません。"};
  for (uint8_t kind = 0; kind < 8; ++kind) {
    SCOPED_TRACE(int(kind));
    // Boxes pile up over the loop, so the count is taken before each run to show that exactly one
    // was added.
    const size_t before = Boxes().size();
    auto s = RunOne(240, Operands().U8(kind).Name("NOPE"));
    ASSERT_EQ(Boxes().size(), before + 1);
    EXPECT_EQ(Boxes().back(), engine::FormatText(Sjis(messages[kind]), "NOPE"));
    // Without its scenario archive the script cannot continue, so kind 0 stops it before op 65.
    // The other seven kinds report the failure and go on.
    if (kind == 0) {
      EXPECT_EQ(s->m_stopped, 1u);
      EXPECT_EQ(s->m_variables->Get(kDone), 0);
    } else {
      EXPECT_EQ(s->m_stopped, 0u);
      EXPECT_EQ(s->m_variables->Get(kDone), 1) << "the script goes on";
    }
  }
  // Names that are not one plain file name are refused without opening anything.
  stand_ins_.log.lines.clear();
  // The first name is ..\ISF and the second has a forward slash, so both kinds of separator are
  // covered. The host still refuses to reopen, so the message alone would not show where the name
  // was turned down; the search of the log for "reopen" shows that the host was never asked.
  for (const char* name : {"..\\ISF", "A/B"}) {
    SCOPED_TRACE(name);
    auto s = RunOne(240, Operands().U8(2).Name(name));
    EXPECT_EQ(Boxes().back(), engine::FormatText(Sjis(messages[2]), name));
    EXPECT_EQ(s->m_variables->Get(kDone), 1);
  }
  for (const std::string& line : stand_ins_.log.lines) EXPECT_EQ(line.find("reopen"), std::string::npos) << line;
}

TEST_F(Trenk2InterpreterTest, Op240OpensAGoodSetAndGoesOn) {
  auto s = RunOne(240, Operands().U8(1).Name("GGD2"));
  // The log line proves that both operands, the kind and the name, reached the host unchanged.
  EXPECT_TRUE(stand_ins_.log.Has("reopen 1 GGD2"));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(s->m_variables->Get(kDone), 1);
}

// --- SORBE's entries, the CD codes ------------------------------------------------

TEST_F(Trenk2InterpreterTest, Op229AsksTheWindowsSaveLoadSheet) {
  auto s = RunOne(229, Operands().U8(2));
  EXPECT_TRUE(stand_ins_.log.Has("save/load sheet 2"));
  EXPECT_EQ(s->m_variables->Get(kDone), 1);
}

// Without a CD player the codes read their operands and go on.
TEST_F(Trenk2InterpreterTest, TheCdCodesWithoutAPlayerEndTheirWait) {
  ScenarioWriter w;
  w.Op(144, Operands().Val(2).Val(9)).Op(145, Operands().Val(3).U8(1).Val(500)).Op(146, Operands().Val(0));
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  auto s = Begin(w);
  RunToEnd(*s, 10);
  // The music kind changes to CD even though nothing can play, so the kind alone does not mean
  // that music is running.
  EXPECT_EQ(s->GetMusicKind(), CScriptContext::kMusicCd);
  EXPECT_FALSE(s->IsMusicPlaying());
  // Op 65 stands behind all three codes, so this value shows that each of them ended its wait.
  EXPECT_EQ(s->m_variables->Get(kDone), 1);
}

// --- The cipher ----------------------------------------------------------------------

TEST_F(Trenk2InterpreterTest, EncipheredScenariosLoadWithTrenk2sTablesOnly) {
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  fixtures::ScenarioOptions o;
  o.encipher = true;
  // The options hold a pointer to the cipher and not a copy, so the object has to live until Begin
  // has built the scenario.
  o.cipher = &Trenk2Cipher();
  auto s = Begin(w, {}, o);
  RunToEnd(*s, 5);
  EXPECT_EQ(s->m_variables->Get(kDone), 1);
  EXPECT_EQ(s->m_stopped, 0u);
  // KOLVEN's tables do not open it.
  auto kolven = MakeContext();
  // This context reads the enciphered START that Begin left in the folder. Opened with the wrong
  // tables it stops the script, and no instruction of it takes effect.
  kolven->Connect(stand_ins_.Links());
  RunToEnd(*kolven, 5);
  EXPECT_EQ(kolven->m_variables->Get(kDone), 0);
  EXPECT_EQ(kolven->m_stopped, 1u);
}

}  // namespace
}  // namespace trenk2::testing
