// DORVA's interpreter on its real context over the recording stand-ins of
// the main window and its objects: the table and each code's origin, the
// click item in white, the codes without a handler, the timed and endless
// waits, the waits that end at once, the queued system entries, SORBE's
// option items, the wait step and the cipher.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "branch2/script/opcode_table.h"
#include "engine/option_page_model.h"
#include "engine/text_helpers.h"
#include "fixtures/memory_data_set.h"
#include "games/dorva/script/dorva_cipher.h"
#include "games/dorva/script/opcode_table.h"
#include "games/dorva/script/script_context.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/trenk2/script/opcode_table.h"
#include "script/opcode_table_checks.h"
#include "script/script_fixture.h"

namespace dorva::testing {
namespace {

using engine::Sjis;
using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;

// The scenarios below put op 65, which sets variable kDone to 1, and then op 0 after the command
// under test. A 1 in the variable therefore shows that control got past that command.
constexpr uint8_t kOpSetVariable = 65, kOpStartTimer = 241, kOpWaitTimer = 242, kOpEndlessWait = 255;
// Tests with a second scenario let it set kDone + 1 (201), so that the two scenarios can be told
// apart by their variables.
constexpr uint16_t kDone = 200;

// --- The table ---------------------------------------------------------------------------

TEST(DorvaTable, HoldsExactlyItsCodes) {
  // KOLVEN's codes without 111, 142, 173-175, 180, 189 and 247, with 176
  // and 177; op 0 is the step's own.
  const std::set<int> codes = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  16,  17,  18,  19,  20,  21,  22,  23,  24,  26,  27,
      28,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  48,  49,  50,  51,  52,  53,
      54,  55,  56,  57,  58,  59,  60,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  80,  81,
      82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103,
      104, 105, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,
      132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 159, 160, 161, 162, 163, 164, 165, 166, 167, 176, 177, 179,
      190, 191, 208, 209, 210, 211, 212, 214, 215, 218, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 239, 240,
      241, 242, 243, 244, 245, 248, 249, 250, 251, 252, 253, 255};
  // A std::set drops duplicates silently, so the size catches a number typed twice in the list
  // above. 166 includes op 0, which HandledCodes reports too and Count() leaves out, hence the 165
  // below.
  ASSERT_EQ(codes.size(), 166u);
  const engine::OpcodeTable& t = DorvaOpcodeTable();
  EXPECT_EQ(t.Count(), 165) << "op 0 is the step's own";
  EXPECT_EQ(engine::testing::HandledCodes(t), codes);
  // An origin is required exactly for the handled codes other than 0. Code 0 is in the list but
  // must have none, and neither may an absent code such as 145.
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(OriginOf(static_cast<uint8_t>(c)) != Origin::kNone, c != 0 && codes.count(c) == 1) << c;
  // Against KOLVEN's table.
  const engine::testing::CodeDifference d = engine::testing::CompareCodes(codes, engine::KolvenOpcodeTable());
  // Both differences are compared as whole sets, so a code gained or lost in either table fails
  // here, even if the totals still agree.
  EXPECT_EQ(d.added, (std::set<int>{176, 177}));
  EXPECT_EQ(d.lacking, (std::set<int>{111, 142, 173, 174, 175, 180, 189, 247}));
}

// Every entry of the merged table must be the very entry of the table its origin names, so a code
// taken from the wrong program fails even when both programs handle it.
TEST(DorvaTable, EachEntryIsItsOriginsHandler) {
  const engine::OpcodeTable& t = DorvaOpcodeTable();
  engine::OpcodeTable own;
  // A fresh table filled with DORVA's own commands alone. Looking those codes up in the merged
  // table would compare it with itself.
  AddDorvaCommands(own);
  const std::map<Origin, const engine::OpcodeTable*> tables = {{Origin::kKolven, &engine::KolvenOpcodeTable()},
                                                               {Origin::kTrenk2, &trenk2::Trenk2OpcodeTable()},
                                                               {Origin::kSorbe, &sorbe::SorbeOpcodeTable()},
                                                               {Origin::kDorva, &own}};
  for (int code = 1; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    const Origin origin = OriginOf(c);
    if (origin == Origin::kNone) continue;
    SCOPED_TRACE(std::string(OriginName(origin)) + " " + std::to_string(code));
    // at() throws for an origin that has no table in the map, so a new origin fails the test until
    // it is added above.
    const engine::OpcodeTable& from = *tables.at(origin);
    EXPECT_EQ(t[c].handler, from[c].handler);
    // Several codes can share one handler and differ only in the argument, so equal handlers alone
    // would not prove the entry right.
    EXPECT_EQ(t[c].arg, from[c].arg);
  }
  // The origins the codes are named with.
  for (uint8_t c : {116, 122, 124, 127, 136, 164}) {
    EXPECT_EQ(OriginOf(c), Origin::kKolven) << int(c);
    EXPECT_EQ(t[c].handler, engine::KolvenOpcodeTable()[c].handler) << int(c);
  }
  for (uint8_t c : {225, 226, 227, 228, 229}) EXPECT_EQ(OriginOf(c), Origin::kSorbe) << int(c);
  for (uint8_t c : {28, 56, 57, 72, 74, 141, 176, 177, 239, 100, 102, 103, 104, 190, 191, 233})
    EXPECT_EQ(OriginOf(c), Origin::kDorva) << int(c);
  // These codes do have a handler, one that ignores them, and so count as handled. A code such as
  // 145 has no entry at all and is skipped by the step itself.
  for (uint8_t c : {100, 102, 103, 104, 190, 191, 233}) EXPECT_EQ(t[c].handler, &branch2::IgnoredCommand) << int(c);
  for (uint8_t c : {9, 55, 73, 75, 94, 95, 112, 113, 165, 240, 242, 255})
    EXPECT_EQ(OriginOf(c), Origin::kTrenk2) << int(c);
  // 242 and 255 are KOLVEN's timed wait, which TRENK2 keeps; so are the
  // read marks' 163, 165 (entry 32 read through DORVA's context) and 167
  // (the read state from those marks).
  for (uint8_t c : {242, 255, 163, 165, 167})
    EXPECT_EQ(t[c].handler, engine::KolvenOpcodeTable()[c].handler) << int(c);
  // Op 28 must not fall back to TRENK2's entry: DORVA's makes the item white whatever colours
  // follow, as the op 28 cases below show.
  EXPECT_NE(t[28].handler, trenk2::Trenk2OpcodeTable()[28].handler);
}

// --- On the context -------------------------------------------------------------------------

// The message windows' click items, recorded.
class ClickItemWindows final : public engine::testing::StandInMessages {
 public:
  using StandInMessages::StandInMessages;
  // Records the call as one line of text, so that a test compares number, caption, rectangle and
  // both colours at once, as in "label 2 'GO' 10 20 30 40 FFFFFF FFFFFF".
  void AddChoiceLabel(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c1,
                      uint32_t c2) override {
    // %06X prints at least six digits and at most eight for a uint32_t, so the longest result is 8
    // + 1 + 8 characters and the terminator, 18 bytes.
    char colours[32];
    std::snprintf(colours, sizeof colours, "%06X %06X", c1, c2);
    calls.push_back("label " + std::to_string(i) + " '" + text + "' " + std::to_string(x) + " " + std::to_string(y) +
                    " " + std::to_string(w) + " " + std::to_string(h) + " " + colours);
  }
  // The list grows until a test clears it, because the object belongs to the fixture and outlives
  // the contexts connected to it.
  std::vector<std::string> calls;
};

class DorvaInterpreterTest : public engine::testing::ScriptFixture {
 protected:
  // Writes `w` as START together with the other scenarios and returns a new context connected to
  // them. No instruction has run yet: the start is still pending. A START passed in `others` is
  // replaced.
  std::unique_ptr<CScriptContext> Begin(const ScenarioWriter& w, std::map<std::string, Bytes> others = {},
                                        const fixtures::ScenarioOptions& o = {}) {
    others["START"] = w.Build(o);
    WriteScenarios(others);
    auto s = std::make_unique<CScriptContext>();
    engine::ScriptLinks links = stand_ins_.Links();
    links.messages = &windows_;
    s->Connect(links);
    return s;
  }
  // One idle call, then one millisecond of virtual time, so loops over it see the clock move.
  // Tests that check exact times use IdleCall, which leaves the clock to them.
  uint32_t IdleOnce(CScriptContext& s) {
    const uint32_t r = IdleCall(s);
    platform_->vclock().Advance(1);
    return r;
  }

  ClickItemWindows windows_{stand_ins_.log};
};

// Nothing is stepped here, so the checks see only what the constructor and Connect leave. The lone
// op 0 is there to give START some content.
TEST_F(DorvaInterpreterTest, ConstructionLeavesTheStartPendingWithTheContainer) {
  ScenarioWriter w;
  w.Op(0);
  auto s = Begin(w);
  EXPECT_EQ(s->GetWaitState(), engine::kStateStartPending);
  EXPECT_EQ(DorvaContext(*s), s.get());
  EXPECT_NE(trenk2::Trenk2Context(*s), nullptr) << "TRENK2's handlers find DORVA's context";
  EXPECT_NE(ContainerScript(*s), nullptr);
  EXPECT_NE(dynamic_cast<engine::VariableOptionPages*>(s->OptionPages()), nullptr)
      << "the engine's pages without stored values, as SORBE's and PELIM's";
}

// Small scenarios, each followed by the done variable and the end: what the
// commands left, and that the next instruction ran.
TEST_F(DorvaInterpreterTest, CommandsInDorvasForm) {
  // One table row: `write` emits the command under test and `check` looks at what it left. A row
  // with an empty `check` relies on the common checks of the loop below alone.
  struct Case {
    const char* name;
    std::function<void(ScenarioWriter&)> write;
    std::function<void(CScriptContext&)> check;
  };
  const std::vector<Case> cases = {
      {"op 28 adds a white item whatever colours follow its caption",
       [](ScenarioWriter& w) {
         // The byte is the item's number and the first four values are its rectangle. The six
         // values after the caption must be consumed, or the next instruction would be read from
         // the wrong place, but must not show in the recorded colours.
         w.Op(28, Operands().U8(2).Val(10).Val(20).Val(30).Val(40).Text("GO").Val(1).Val(2).Val(3).Val(4).Val(5).Val(
                      6));
       },
       [this](CScriptContext&) {
         EXPECT_EQ(windows_.calls, std::vector<std::string>{"label 2 'GO' 10 20 30 40 FFFFFF FFFFFF"});
       }},
      {"op 28 without colours",
       [](ScenarioWriter& w) { w.Op(28, Operands().U8(0).Val(1).Val(2).Val(3).Val(4).Text("A")); },
       [this](CScriptContext&) {
         EXPECT_EQ(windows_.calls, std::vector<std::string>{"label 0 'A' 1 2 3 4 FFFFFF FFFFFF"});
       }},
      {"op 145 is skipped like any code without a handler",
       [](ScenarioWriter& w) { w.Op(145, Operands().Val(3).U8(1).Val(500)); }, {}},
      {"111, 142, 180, 189 and 247 are skipped",
       [](ScenarioWriter& w) {
         // Skipping has to step over the operands whatever their kind. Five different operand
         // shapes stand in a row here, and one wrong length would keep the script from reaching
         // the done variable.
         w.Op(111, Operands().Val(1)).Op(142, Operands().U8(1)).Op(180, Operands().Val(2).Val(3));
         w.Op(189, Operands().U8(1).U8(2)).Op(247, Operands().U8(1).Val(2).Name("X"));
       },
       {}},
      {"op 141 ends at once",
       [](ScenarioWriter& w) { w.Op(141, Operands().U8(0).Val(1)); }, {}},
      {"op 239/5, /6, /7 and /9 end at once",
       [](ScenarioWriter& w) {
         for (uint8_t sub : {5, 6, 7, 9}) w.Op(239, Operands().U8(sub).Val(1).Val(2));
       },
       {}},
      {"op 239/8 changes nothing",
       [](ScenarioWriter& w) {
         // Variable 3 is set to 7 first and is also the number given to the subcommand, so a write
         // to that variable would show as a value other than 7.
         w.Op(kOpSetVariable, Operands().U16(3).Val(7)).Op(239, Operands().U8(8).Val(3));
       },
       [](CScriptContext& s) { EXPECT_EQ(s.m_variables->Get(3), 7); }},
      {"the no-operations end the wait",
       [](ScenarioWriter& w) {
         w.Op(100, Operands().Val(1)).Op(102, Operands().Val(1)).Op(103).Op(104, Operands().U8(1));
         w.Op(190, Operands().Val(1)).Op(191).Op(233, Operands().U8(1));
       },
       {}},
      {"176 and 177 pass",
       [](ScenarioWriter& w) { w.Op(176, Operands().U8(0).U16(1)).Op(177, Operands().U16(1).U16(2)); }, {}},
      {"94 with a CD track finds no CD player",
       [](ScenarioWriter& w) {
         // With no CD player present the command must leave no music playing and still let the
         // script go on; the check after the loop also rules out a message box.
         w.Op(94, Operands().U8(2).Val(0).Val(0).Val(0).Val(640).Val(480).Val(0).Val(0).Val(0).Val(0).Val(0).Val(3));
       },
       [](CScriptContext& s) { EXPECT_FALSE(s.IsMusicPlaying()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder is shared by all the rows, so a label left from the row before would fail the
    // next comparison.
    windows_.calls.clear();
    ScenarioWriter w;
    c.write(w);
    w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
    auto s = Begin(w);
    // The limit of 50 turns a command that waits for ever into a failure instead of a hang.
    EXPECT_GT(RunToEnd(*s, 50), 0);
    EXPECT_EQ(s->m_variables->Get(kDone), 1);
    // Reaching the end is not enough: the script must not have been stopped by an error on the
    // way.
    EXPECT_EQ(s->m_stopped, 0u);
    if (c.check) c.check(*s);
  }
  EXPECT_TRUE(Boxes().empty());
}

// The wait is tried on both sides of its end: 241 starts a timer of 100 ms, at 99 ms op 242 still
// holds the script, and at 100 ms it lets go.
TEST_F(DorvaInterpreterTest, Op242EndsAtTheTimeOfOp241AndNotBefore) {
  ScenarioWriter w;
  w.Op(kOpStartTimer, Operands().Val(100)).Op(kOpWaitTimer);
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  auto s = Begin(w);
  IdleCall(*s);  // the start
  // The virtual clock moves only when the test advances it, so this is also the time at which op
  // 241 runs.
  const uint32_t started = platform_->clock().Now();
  IdleCall(*s);  // 241
  ASSERT_EQ(s->GetWaitState(), kOpWaitTimer);
  platform_->vclock().Advance(99);
  EXPECT_EQ(IdleCall(*s), 1u);
  EXPECT_EQ(s->GetWaitState(), kOpWaitTimer) << "not before";
  EXPECT_EQ(platform_->clock().Now() - started, 99u);
  platform_->vclock().Advance(1);
  // A single idle call both ends the wait and runs op 65, which is why the state and the variable
  // can be checked together after it.
  IdleCall(*s);
  EXPECT_EQ(s->GetWaitState(), engine::kStateReady);
  EXPECT_EQ(s->m_variables->Get(kDone), 1) << "the first resumption at 100 ms ran the next instruction";
}

// Op 255 has no time of its own that ends it. Only a scenario started from outside replaces the
// wait, and the instruction after op 255 must not have run by then.
TEST_F(DorvaInterpreterTest, Op255StaysUntilTheTitleStartsAScenario) {
  ScenarioWriter w, title;
  w.Op(kOpEndlessWait).Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  title.Op(kOpSetVariable, Operands().U16(kDone + 1).Val(1)).Op(0);
  auto s = Begin(w, {{"TITLE", title.Build()}});
  // Each round takes 1 ms in IdleOnce and 1000 ms here, so about 20 seconds of virtual time go by,
  // which would end an ordinary timed wait.
  for (int i = 0; i < 20; ++i) {
    IdleOnce(*s);
    platform_->vclock().Advance(1000);
  }
  EXPECT_EQ(s->GetWaitState(), kOpEndlessWait);
  EXPECT_EQ(s->m_variables->Get(kDone), 0);
  ASSERT_TRUE(s->StartScenario("TITLE"));
  EXPECT_EQ(s->GetWaitState(), engine::kStateReady);
  EXPECT_GT(RunToEnd(*s, 5), 0);
  EXPECT_EQ(s->m_variables->Get(kDone + 1), 1);
}

// The script is driven by ResumeWait and Step instead of idle calls, so that the jump can be
// queued at the exact point between op 141 and the instruction after it.
TEST_F(DorvaInterpreterTest, AQueuedLoadsysRunsWhereOp141WouldHaveWaited) {
  ScenarioWriter start, sys;
  start.Op(141, Operands().U8(0).Val(0)).Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  sys.Op(kOpSetVariable, Operands().U16(kDone + 1).Val(1)).Op(0);
  auto s = Begin(start, {{"LOADSYS", sys.Build()}});
  // Takes the pending start. Without it the steps below would have no scenario to run.
  ASSERT_EQ(s->ResumeWait(platform_->clock().Now()), 1u);
  EXPECT_EQ(s->Step(), 1u);  // 141
  EXPECT_EQ(s->GetWaitState(), engine::kStateReady);
  s->SetPendingJump("LOADSYS");
  // With a jump queued, this step goes to LOADSYS instead of running START's next instruction. The
  // name is checked right after it, the effect of LOADSYS's op 65 after one more step.
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(std::string(s->m_scenarioName), "LOADSYS");
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(s->m_variables->Get(kDone + 1), 1);
}

// The items are built by the commands, then changed as an OK in the options would change them.
// Only the script's variables may keep a value.
TEST_F(DorvaInterpreterTest, OptionItemsBindVariablesAndKeepNoValue) {
  ScenarioWriter w;
  w.Op(224, Operands().U8(0).Name("P")).Op(225, Operands().U8(0).U8(0).Text("G"));
  // The first three bytes place an item and the 16-bit number is its variable, so this item is
  // found at Item(0, 0, 0) with variable 10, and the next at Item(0, 0, 1) with 11. The radio
  // item's text ends at the space: "AB".
  w.Op(226, Operands().U8(0).U8(0).U8(0).U16(10).Text("AB CD"));
  w.Op(227, Operands().U8(0).U8(0).U8(1).U16(11).Text("C"));
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  auto s = Begin(w);
  EXPECT_GT(RunToEnd(*s, 20), 0);
  engine::OptionPageSet* pages = s->OptionPages();
  ASSERT_NE(pages, nullptr);
  auto* radio = dynamic_cast<engine::COptionRadioDef*>(pages->Item(0, 0, 0));
  auto* check = dynamic_cast<engine::COptionCheckDef*>(pages->Item(0, 0, 1));
  ASSERT_NE(radio, nullptr);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(radio->m_text, "AB");
  EXPECT_EQ(radio->m_variable, 10);
  EXPECT_EQ(check->m_variable, 11);
  // What an OK writes: the variables, never a stored option value.
  pages->SetVariable(radio->m_variable, 1);
  pages->SetVariable(check->m_variable, 1);
  // The 5 must be dropped: reading the same index back gives -1.
  pages->SetHeaderValue(engine::OptionPageSet::ValueIndex(0, 0, 0), 5);
  EXPECT_EQ(s->m_variables->Get(10), 1);
  EXPECT_EQ(s->m_variables->Get(11), 1);
  EXPECT_EQ(pages->HeaderValue(engine::OptionPageSet::ValueIndex(0, 0, 0)), -1);
}

// --- The wait step -------------------------------------------------------------------------

TEST_F(DorvaInterpreterTest, NothingRunsWhileTheMidiPlayerFades) {
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  auto s = Begin(w);
  // While the main window reports the fade, an idle call must not even take the pending start.
  // Once the flag is cleared the same context runs to its end, so no step was lost.
  stand_ins_.host.midi_fading = true;
  for (int i = 0; i < 10; ++i) IdleOnce(*s);
  EXPECT_EQ(s->GetWaitState(), engine::kStateStartPending) << "not even the start";
  stand_ins_.host.midi_fading = false;
  EXPECT_GT(RunToEnd(*s, 5), 0);
  EXPECT_EQ(s->m_variables->Get(kDone), 1);
}

// A context sitting in an endless wait is put back to the pending start by hand; it must load the
// scenario it remembers and begin again at the top.
TEST_F(DorvaInterpreterTest, AReloadStateLoadsTheStoredScenarioAndRunsItsFirstInstruction) {
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(kOpEndlessWait).Op(0);
  auto s = Begin(w);
  for (int i = 0; i < 4; ++i) IdleOnce(*s);
  ASSERT_EQ(s->GetWaitState(), kOpEndlessWait);
  // Clears the trace of the first run, so that a 1 afterwards can come only from the second.
  s->SetVariable(kDone, 0);
  s->m_state = engine::kStateStartPending;
  // One call covers both parts: it takes the pending start and runs the first instruction.
  EXPECT_EQ(IdleOnce(*s), 1u);
  EXPECT_EQ(s->m_variables->Get(kDone), 1) << "the first instruction ran again";
}

// --- The cipher ----------------------------------------------------------------------

TEST_F(DorvaInterpreterTest, EncipheredScenariosLoadWithDorvasTablesOnly) {
  // One START file, enciphered with DORVA's tables, is given to two contexts: DORVA's runs it to
  // the end, TRENK2's has to stop without running its instruction.
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  fixtures::ScenarioOptions o;
  o.encipher = true;
  o.cipher = &DorvaCipher();
  auto s = Begin(w, {}, o);
  RunToEnd(*s, 5);
  EXPECT_EQ(s->m_variables->Get(kDone), 1);
  EXPECT_EQ(s->m_stopped, 0u);
  // Reads the same START from the same folder. Only the context's own tables differ, so the
  // failure below comes from the cipher and not from the file.
  trenk2::CScriptContext other;
  other.Connect(stand_ins_.Links());
  RunToEnd(other, 5);
  EXPECT_EQ(other.m_variables->Get(kDone), 0);
  EXPECT_EQ(other.m_stopped, 1u);
}

}  // namespace
}  // namespace dorva::testing
