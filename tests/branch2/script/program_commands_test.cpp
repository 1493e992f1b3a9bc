// Op 240 in MASTOV's script: the scenario set, the context's own, built
// again over the new name (the window's sets, and the messages of each kind:
// branch2/app/data_sets_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "branch2/storage/archive_set.h"
#include "mastov_script_fixture.h"

namespace branch2::testing {
namespace {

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

}  // namespace
}  // namespace branch2::testing
