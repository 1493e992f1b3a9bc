// MASTOV's main window and its data sets under op 240: the real script and
// window over the game folder. Each kind's set is built again in place over
// the new name with its data folder, cache and access hint (the streamed
// music's file closed first), and one that then holds no source stops the
// script with its kind's message. The image set is the window's own: the
// only one, and what the start checks.
#include <memory>
#include <string>
#include <vector>

#include "branch2/script/mastov_cipher.h"
#include "branch2/storage/cache_source.h"
#include "branch2/storage/folder_source.h"
#include "engine/user_messages.h"
#include "fixtures/archive_writer.h"
#include "fixtures/scenario_writer.h"
#include "mastov_app_fixture.h"

namespace branch2::testing {
namespace {

using engine::Sjis;
using fixtures::Operands;
using fixtures::ScenarioWriter;

constexpr uint8_t kOpReopen = 240, kOpTimedWait = 241;
constexpr int32_t kLongWait = 600000;

class MastovDataSetsTest : public MastovAppFixture {
 protected:
  // The real script over START = `w`, a long wait and the end; the window
  // made (false when the start fails).
  bool Begin(ScenarioWriter& w) {
    fake_script_ = false;
    w.Op(kOpTimedWait, Operands().Val(kLongWait)).Op(0);
    fixtures::ScenarioOptions o;
    o.encipher = true;
    o.cipher = &MastovCipher();
    if (!fixtures::WriteScenarioFolder(folder_, {{"START", w.Build(o)}})) return false;
    return MakeApp().InitInstance() == 1;
  }
  // Idle calls until the script waits on a timer with more than `left` ms
  // to go, or has stopped; false when the program ends first.
  bool RunToTimedWait(uint32_t left = kLongWait / 2) {
    for (int i = 0; i < 100000; ++i) {
      CScriptContext* s = app_->fakes->real_script;
      if (s && (s->m_stopped || (s->m_state == kStateTimed && s->m_waitUntil - s->m_now > left))) return true;
      if (!app_->RunOnce()) return false;
    }
    return false;
  }
  CScriptContext& Script() { return *app_->fakes->real_script; }
  CArchiveSet* Set(engine::ArchiveKind kind) { return dynamic_cast<CArchiveSet*>(app_->window->ArchiveSetOf(kind)); }
};

TEST_F(MastovDataSetsTest, EachKindIsBuiltAgainInPlaceWithItsCacheAndHint) {
  struct Row {
    uint8_t code;
    engine::ArchiveKind kind;
    const char* old_base;
    uint32_t cache;  // 0: none
    bool sequential;
  } rows[] = {
      {1, engine::kArchiveImage, "GGD", 10, false}, {2, engine::kArchiveEffect, "SE", 3, false},
      {3, engine::kArchiveData, "DATA", 3, false},  {4, engine::kArchiveVoice, "VOICE", 0, false},
      {5, engine::kArchiveMusic, "WMSC", 0, true},  {6, engine::kArchiveData, "DATA", 3, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.code));
    const std::string base = "NEW" + std::to_string(r.code);
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / base, {{"ONLY.DAT", {1, 2, 3}}}));
    ASSERT_TRUE(fixtures::WriteFolder(folder_ / r.old_base, {{"OLD.DAT", {4, 5}}}));
    ScenarioWriter w;
    w.Op(kOpTimedWait, Operands().Val(10)).Op(kOpReopen, Operands().U8(r.code).Name(base)).Op(65, Operands().U16(1).Val(1));
    ASSERT_TRUE(Begin(w));
    ASSERT_TRUE(RunToTimedWait(0));
    CArchiveSet* before = Set(r.kind);
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(before->OpenFile("OLD.DAT", true)) << "the first set at the start";
    Script().m_musicEntryOpen = 1;
    ASSERT_TRUE(RunToTimedWait());
    EXPECT_EQ(Script().m_stopped, 0u);
    EXPECT_EQ(Script().m_variables->Get(1), 1) << "the instruction continues";
    CArchiveSet* after = Set(r.kind);
    EXPECT_EQ(after, before) << "built again in place: whatever reads through it keeps it";
    EXPECT_TRUE(after->OpenFile("ONLY.DAT", true));
    EXPECT_FALSE(after->OpenFile("OLD.DAT", true));
    ASSERT_EQ(after->SourceCount(), r.cache ? 2 : 1);
    auto* folder = dynamic_cast<CFolderSource*>(after->m_sources[0].get());
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->m_folder.filename(), base);
    EXPECT_EQ(folder->m_hint, r.sequential ? plat::AccessHint::kSequential : plat::AccessHint::kRandom);
    auto* cache = dynamic_cast<CCacheSource*>(after->Cache());
    EXPECT_EQ(cache ? cache->m_capacity : 0u, r.cache);
    EXPECT_EQ(Script().m_musicEntryOpen, r.kind == engine::kArchiveMusic ? 0 : 1) << "the music's file goes with its set";
    EXPECT_TRUE(BoxTexts().empty());
    app_->ExitInstance();
  }
}

TEST_F(MastovDataSetsTest, ASetWithoutSourcesOrANameOutsideTheFolderStopsWithItsKindsMessage) {
  const char* const messages[] = {"シナリオファイル %s が使用できません。", "グラフィックファイル %s が使用できません。",
                                  "効果音ファイル %s が使用できません。",   "データファイル %s が使用できません。",
                                  "音声ファイル %s が使用できません。",     "音楽ファイル %s が使用できません。",
                                  "データファイル %s が使用できません。"};
  for (uint8_t code = 0; code < 7; ++code) {
    for (const std::string name : {"NONE", "..\\ISF", "a/b"}) {
      SCOPED_TRACE(::testing::Message() << int(code) << " " << name);
      ScenarioWriter w;
      w.Op(kOpReopen, Operands().U8(code).Name(name)).Op(65, Operands().U16(1).Val(1));
      ASSERT_TRUE(Begin(w));
      ASSERT_TRUE(RunToTimedWait());
      EXPECT_EQ(Script().m_stopped, 1u);
      EXPECT_EQ(Script().m_variables->Get(1), 0);
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{engine::FormatText(Sjis(messages[code]), name)});
      if (code > 0) {
        // A name outside its folder is never looked up: the set stays.
        CArchiveSet* set = Set(Script().ReopenKindOf(code));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->IsEmpty(), name == "NONE");
      }
      // The stopped script ends the program.
      while (app_->RunOnce()) {
      }
      EXPECT_FALSE(platform_->window().Exists());
      app_->ExitInstance();
    }
  }
}

TEST_F(MastovDataSetsTest, TheImageSetIsTheWindowsOwnAndAPackedArchiveOfOneEntryStarts) {
  // The image set of the second branch's packed form: its last entry runs
  // to the end of the file.
  fs::remove_all(folder_ / "GGD");
  ASSERT_TRUE(fixtures::WriteBytes(folder_ / "GGD", fixtures::PackedArchive({{"PIC.DAT", {7, 8, 9}}})));
  ScenarioWriter w;
  ASSERT_TRUE(Begin(w)) << (BoxTexts().empty() ? "" : BoxTexts()[0]);
  EXPECT_TRUE(BoxTexts().empty());
  CArchiveSet* images = Set(engine::kArchiveImage);
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images, app_->window->images()) << "the one image set";
  ASSERT_TRUE(images->OpenFile("PIC.DAT", true));
  EXPECT_EQ(images->GetFileSize(), 3);
  EXPECT_EQ(app_->window->imageArchive(), nullptr) << "no second set";
  app_->ExitInstance();
}

}  // namespace
}  // namespace branch2::testing
