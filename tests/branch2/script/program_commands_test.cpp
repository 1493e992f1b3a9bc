// Op 240 in MASTOV: each kind's set built again over the new name, and the
// kind's message when it then holds no source or the name is not one plain
// file name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "branch2/storage/archive_set.h"
#include "engine/user_messages.h"
#include "mastov_script_fixture.h"

namespace branch2::testing {
namespace {

using engine::Sjis;

constexpr uint8_t kSetVariable = 65;

class ReopenSetTest : public MastovScriptFixture {};

ScenarioWriter SetVariable(int32_t value) {
  ScenarioWriter w;
  w.Op(kSetVariable, Operands().U16(1).Val(value)).Op(0);
  return w;
}

TEST_F(ReopenSetTest, KindZeroBuildsTheScenarioSetAgainOverTheName) {
  ASSERT_TRUE(fixtures::WriteBytes(folder_ / "ISFB" / "NEXT.ISF", Code(SetVariable(2))));
  ScenarioWriter start;
  start.Op(240, Operands().U8(0).Name("ISFB")).Op(1, Operands().Name("NEXT"));
  auto s = Start(start, {{"NEXT", Code(SetVariable(1))}});
  EXPECT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(s->m_variables->Get(1), 2) << "NEXT of the new set";
  auto* set = dynamic_cast<CArchiveSet*>(s->m_scenarioArchives.get());
  ASSERT_NE(set, nullptr);
  EXPECT_NE(set->Cache(), nullptr);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ReopenSetTest, TheOtherKindsAskTheMainWindowForTheirSets) {
  struct Row {
    uint8_t code;
    engine::ArchiveKind kind;
  } rows[] = {{1, engine::kArchiveImage}, {2, engine::kArchiveEffect}, {3, engine::kArchiveData},
              {4, engine::kArchiveVoice}, {5, engine::kArchiveMusic},  {6, engine::kArchiveData},
              {255, engine::kArchiveData}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.code));
    stand_ins_.log.lines.clear();
    ScenarioWriter start;
    start.Op(240, Operands().U8(row.code).Name("SET2")).Op(kSetVariable, Operands().U16(1).Val(1)).Op(0);
    auto s = Start(start);
    s->m_musicEntryOpen = 1;
    EXPECT_GT(RunToEnd(*s), 0);
    EXPECT_TRUE(stand_ins_.log.Has("reopen " + std::to_string(row.kind) + " SET2"));
    EXPECT_EQ(s->m_musicEntryOpen, row.kind == engine::kArchiveMusic ? 0 : 1) << "the music's entry goes with its set";
    EXPECT_EQ(s->m_variables->Get(1), 1) << "the instruction continues";
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ReopenSetTest, ASetWithoutSourcesOrANameOutsideTheFolderStopsWithItsKindsMessage) {
  const char* const messages[] = {"シナリオファイル %s が使用できません。", "グラフィックファイル %s が使用できません。",
                                  "効果音ファイル %s が使用できません。",   "データファイル %s が使用できません。",
                                  "音声ファイル %s が使用できません。",     "音楽ファイル %s が使用できません。",
                                  "データファイル %s が使用できません。"};
  for (uint8_t code = 0; code < 7; ++code) {
    for (const std::string name : {"NONE", "..\\ISF", "a/b"}) {
      SCOPED_TRACE(::testing::Message() << int(code) << " " << name);
      stand_ins_.log.lines.clear();
      stand_ins_.host.reopen_result = false;
      ScenarioWriter start;
      start.Op(240, Operands().U8(code).Name(name)).Op(kSetVariable, Operands().U16(1).Val(1)).Op(0);
      auto s = Start(start);
      const size_t before = Boxes().size();
      IdleCall(*s);
      EXPECT_EQ(s->m_stopped, 1u);
      const std::vector<std::string> boxes = Boxes();
      ASSERT_EQ(boxes.size(), before + 1);
      EXPECT_EQ(boxes.back(), engine::FormatText(Sjis(messages[code]), name));
      // The scenario set is the context's own; a name outside its folder is
      // never looked up.
      EXPECT_EQ(stand_ins_.log.Has("reopen " + std::to_string(s->ReopenKindOf(code)) + " " + name),
                code != 0 && name == "NONE");
    }
  }
}

}  // namespace
}  // namespace branch2::testing
