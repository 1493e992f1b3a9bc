// The commands that reach outside the script (companion programs, the
// desktop's opener, the archive sets, the movie, the screen-image request),
// against the recording stand-ins of the objects they use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/user_messages.h"
#include "fixtures/archive_writer.h"
#include "platform/text.h"
#include "script_fixture.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;

class ProgramCommandsTest : public ScriptFixture {
 protected:
  // Runs START = the one instruction, then op 0 (at most a few idle calls).
  std::unique_ptr<CScriptContext> RunOne(uint8_t op, const Operands& operands,
                                         std::map<std::string, Bytes> others = {}) {
    ScenarioWriter w;
    w.Op(op, operands).Op(0);
    auto s = Start(w.Build(), std::move(others));
    // The result of RunToEnd is dropped here, so a test that checks how many calls a script took
    // has to call it directly.
    RunToEnd(*s, 5);
    return s;
  }
  // A failed assertion leaves just this helper and not the calling test, which then goes on
  // without the file.
  void Touch(const std::string& name) { ASSERT_TRUE(fixtures::WriteBytes(folder_.path() / name, fixtures::BytesOf("x"))); }
  std::vector<std::string> Log() const { return stand_ins_.log.lines; }
  // Empties the log lines and the recorded program runs and nothing else; message boxes and
  // screen-image requests stay.
  void ClearLog() {
    stand_ins_.log.lines.clear();
    stand_ins_.host.runs.clear();
  }
};

TEST_F(ProgramCommandsTest, CompanionProgramGetsItsArgumentVector) {
  Touch("tool");
  ctx_->app.m_windowX = 12;
  ctx_->app.m_windowY = -3;
  ctx_->settings.m_fullScreen = 1;
  ctx_->settings.m_effectsOn = 1;
  ctx_->settings.m_effectVolume = 200;
  ctx_->settings.m_musicOn = 0;
  ctx_->settings.m_musicVolume = 7;
  RunOne(9, Operands().Name("TOOL"));
  ASSERT_EQ(stand_ins_.host.runs.size(), 1u);
  // After the program path and "/PARA" come window x and y, full screen, effects on, effect
  // volume, music on and music volume, in the order they are set above. A negative position is
  // passed as plain decimal text.
  const std::vector<std::string> want = {
      (folder_.path() / "tool").string(), "/PARA", "12", "-3", "1", "1", "200", "0", "7", "0x00001234"};
  EXPECT_EQ(stand_ins_.host.runs[0], want) << "found without regard to case, no shell, no .EXE";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ProgramCommandsTest, CompanionProgramNamesAreConfined) {
  Touch("tool");
  std::filesystem::create_directories(folder_.path() / "sub");
  Touch("sub/tool");
  std::filesystem::create_directories(folder_.path() / "DIR");
  // The file sub/tool exists and so does the directory DIR, so those rows prove that a folder part
  // or a directory is refused in its own right and not because nothing was found. The other rows
  // cover the parent folder, a drive prefix, a missing file and an empty name.
  const char* names[] = {"..", "../tool", "sub/tool", "sub\\tool", "C:tool", "NOPE", "DIR", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ClearLog();
    size_t boxes = Boxes().size();
    RunOne(9, Operands().Name(name));
    EXPECT_TRUE(stand_ins_.host.runs.empty()) << "nothing is started";
    ASSERT_EQ(Boxes().size(), boxes + 1);
    // The path joined with an empty name ends in a separator, and the name follows exactly as the
    // script gave it, so "../tool" shows up unresolved in the message.
    EXPECT_EQ(Boxes().back(),
              plat::Utf8ToCp932((folder_.path() / "").string()) + name + Sjis(" を実行することができませんでした。"));
  }
  // A program that cannot be started gives the same message; the script goes on.
  ClearLog();
  // Here the name is accepted and the host is asked once, which is why one run is recorded
  // although the start fails.
  stand_ins_.host.run_result = -1;
  auto s = RunOne(9, Operands().Name("tool"));
  EXPECT_EQ(stand_ins_.host.runs.size(), 1u);
  EXPECT_NE(Boxes().back().find(Sjis(" を実行することができませんでした。")), std::string::npos);
  EXPECT_EQ(s->m_ended, 1) << "the script went on to its end";
  EXPECT_EQ(s->m_stopped, 0u);
}

TEST_F(ProgramCommandsTest, DesktopOpenerGetsWebAddressesAndGameFilesOnly) {
  Touch("readme.txt");
  // A web address is recognised in either letter case and handed on unchanged, but one with a
  // space or with nothing after the slashes is refused. Any other text has to name a file in the
  // game folder, which is opened under its name on disk: README.TXT becomes the path of
  // readme.txt.
  struct Case {
    std::string text;
    std::string opened;  // empty: refused
  } cases[] = {
      {"https://example.org", "https://example.org"},
      {"HTTP://example.org/a?b=c", "HTTP://example.org/a?b=c"},
      {"README.TXT", (folder_.path() / "readme.txt").string()},
      {"http://example.org/a b", ""},
      {"http://", ""},
      {"file:///etc/passwd", ""},
      {"C:\\x.exe", ""},
      {"..\\x", ""},
      {"/etc/passwd", ""},
      {"missing.txt", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ClearLog();
    RunOne(10, Operands().Text(c.text));
    // The screens are committed even when the text is refused, so this line is expected in each
    // case and the whole log is compared to catch a stray open.
    std::vector<std::string> want = {"commit screens"};
    if (!c.opened.empty()) want.push_back("open " + c.opened);
    EXPECT_EQ(Log(), want);
  }
  EXPECT_TRUE(Boxes().empty()) << "a refused text shows no message";
}

TEST_F(ProgramCommandsTest, ReopenedArchiveSets) {
  // Kinds 3 and 5 share a message but reopen different sets, so the log line has to tell them
  // apart. Kind 200 stands for a number outside the list and falls back to the data set.
  struct Case {
    uint8_t kind;
    int32_t archive_kind;
    const char* message;
  } cases[] = {
      {1, kArchiveImage, "グラフィックファイル %s が使用できません。"},
      {2, kArchiveEffect, "効果音ファイル %s が使用できません。"},
      {3, kArchiveMidi, "音楽ファイル %s が使用できません。"},
      {4, kArchiveVoice, "音声ファイル %s が使用できません。"},
      {5, kArchiveMusic, "音楽ファイル %s が使用できません。"},
      {6, kArchiveData, "データファイル %s が使用できません。"},
      {200, kArchiveData, "データファイル %s が使用できません。"},
  };
  for (const Case& c : cases) {
    for (bool usable : {true, false}) {
      SCOPED_TRACE(std::to_string(c.kind) + (usable ? " usable" : " empty"));
      ClearLog();
      stand_ins_.host.reopen_result = usable;
      size_t boxes = Boxes().size();
      ScenarioWriter w;
      w.Op(240, Operands().U8(c.kind).Name("NEWSET")).Op(0);
      auto s = Start(w.Build());
      // Set beforehand so that a reset is visible: kind 5 clears it even when the new set is
      // unusable, and the other kinds leave it alone.
      s->m_musicEntryOpen = 1;
      RunToEnd(*s, 5);
      EXPECT_TRUE(stand_ins_.log.Has("reopen " + std::to_string(c.archive_kind) + " NEWSET"));
      EXPECT_EQ(s->m_musicEntryOpen, c.kind == 5 ? 0 : 1);
      EXPECT_EQ(s->m_stopped, usable ? 0u : 1u);
      EXPECT_EQ(Boxes().size(), boxes + (usable ? 0 : 1));
      if (!usable) {
        EXPECT_EQ(Boxes().back(), FormatText(Sjis(c.message), "NEWSET"));
      }
    }
  }
  // A name that is not one plain file name is refused without a look.
  ClearLog();
  auto s = RunOne(240, Operands().U8(2).Name("..\\SE"));
  EXPECT_EQ(Log(), std::vector<std::string>{"commit screens"});
  EXPECT_EQ(s->m_stopped, 1u);
  EXPECT_EQ(Boxes().back(), FormatText(Sjis("効果音ファイル %s が使用できません。"), "..\\SE"));
}

TEST_F(ProgramCommandsTest, ReopenedScenarioSet) {
  // A second scenario folder "NEWISF" whose NEXT ends the script.
  ScenarioWriter next;
  next.Op(11).Op(0);
  ASSERT_TRUE(fixtures::WriteBytes(folder_.path() / "NEWISF" / "NEXT.ISF", next.Build()));
  ScenarioWriter w;
  // START is the one scenario in the first set, so reaching NEXT proves that the jump looked in
  // the newly opened folder.
  w.Op(240, Operands().U8(0).Name("NEWISF")).Op(1, Operands().Name("NEXT"));
  auto s = Start(w.Build());
  EXPECT_EQ(RunToEnd(*s, 10), 4);
  EXPECT_EQ(std::string(s->m_scenarioName), "NEXT");
  EXPECT_EQ(s->m_stopped, 0u);
  // A set that holds nothing stops the script.
  s = RunOne(240, Operands().U8(0).Name("NOPE"));
  EXPECT_EQ(s->m_stopped, 1u);
  EXPECT_EQ(Boxes().back(), FormatText(Sjis("シナリオファイル %s が使用できません。"), "NOPE"));
}

TEST_F(ProgramCommandsTest, MoviePlaysAndKeepsTheInstructionPending) {
  Touch("op.avi");
  ctx_->settings.m_musicOn = 1;
  ctx_->settings.m_musicVolume = 99;
  ScenarioWriter w;
  w.Op(243, Operands().Val(10).Val(20).Val(300).Val(200).Name("OP")).Op(0);
  auto s = Start(w.Build());
  // Five calls leave a single "movie play" in the log below, so a pending instruction waits
  // without starting the movie again.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(IdleCall(*s), 1u);
  EXPECT_EQ(s->GetWaitState(), 243) << "the movie ends the wait";
  const std::vector<std::string> want = {"commit screens", "movie rect 10 20 300 200", "movie open op.avi",
                                         "movie volume 99", "to top", "movie play"};
  EXPECT_EQ(Log(), want);
  EXPECT_EQ(stand_ins_.cursors.shown, std::vector<int32_t>{-2});
  EXPECT_TRUE(Boxes().empty());
  s->EndWait();
  EXPECT_EQ(IdleCall(*s), 0u);
}

TEST_F(ProgramCommandsTest, MovieFailures) {
  Touch("op.avi");
  Touch("clip.mpg");
  const std::string init = Sjis("ムービーの初期化に失敗しました。");
  auto played = [](const std::string& path) { return FormatText(Sjis("%s の再生に失敗しました。"), path); };
  // A file that does not open gives two messages, the initialisation one and then the playback
  // one, while a failed start or an absent player gives the second alone. The path shown is the
  // script's name behind ".\" with .AVI added, not the name found on disk.
  struct Case {
    const char* what;
    const char* name;
    bool open_ok, play_ok, player;
    std::vector<std::string> boxes;
  } cases[] = {
      {"the file does not open", "OP", false, true, true, {init, played(".\\OP.AVI")}},
      {"it does not play", "OP", true, false, true, {played(".\\OP.AVI")}},
      {"a missing file", "NONE", true, true, true, {init, played(".\\NONE.AVI")}},
      {"a name with a folder part", "..\\OP", true, true, true, {init, played(".\\..\\OP.AVI")}},
      {"no movie player", "OP", true, true, false, {played(".\\OP.AVI")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t boxes = Boxes().size();
    stand_ins_.movie.open_ok = c.open_ok;
    stand_ins_.movie.play_ok = c.play_ok;
    ScenarioWriter w;
    w.Op(243, Operands().Val(0).Val(0).Val(640).Val(480).Name(c.name)).Op(0);
    auto s = Start(w.Build());
    // The link is replaced after Start but before the first call, so the instruction already meets
    // the missing player.
    if (!c.player) {
      ScriptLinks links = stand_ins_.Links();
      links.movie = nullptr;
      s->Connect(links);
    }
    EXPECT_EQ(RunToEnd(*s, 5), 2) << "the command completes";
    const std::vector<std::string> all = Boxes();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(boxes), all.end()), c.boxes);
  }
  // A name with an extension keeps it.
  stand_ins_.movie.open_ok = stand_ins_.movie.play_ok = true;
  ClearLog();
  auto s = RunOne(243, Operands().Val(0).Val(0).Val(1).Val(1).Name("CLIP.MPG"));
  EXPECT_TRUE(stand_ins_.log.Has("movie open clip.mpg"));
}

TEST_F(ProgramCommandsTest, ScreenImageRequestsAreCopies) {
  ScenarioWriter w;
  w.Op(253, Operands().Val(5).Name("SHOT").U8(4).U8(1).Name("OVER").Name("MASK"))
      .Op(253, Operands().Val(6).Name("NEXT").U8(3).U8(0).Name("").Name("M2"))
      .Op(0);
  auto s = Start(w.Build());
  RunToEnd(*s, 5);
  const std::vector<ScreenImageRequest>& r = stand_ins_.host.requests;
  ASSERT_EQ(r.size(), 2u) << "an empty second name still posts";
  EXPECT_EQ(r[0].value, 5u);
  // The second instruction has refilled the script's own request by now, so the first entry can
  // still read SHOT only because the host kept a copy.
  EXPECT_STREQ(r[0].name, "SHOT");
  EXPECT_EQ(r[0].digits, 4u);
  EXPECT_EQ(r[0].hex, 1);
  EXPECT_STREQ(r[0].overlay, "OVER");
  EXPECT_STREQ(r[0].mask, "MASK");
  EXPECT_EQ(r[1].value, 6u);
  EXPECT_STREQ(r[1].name, "NEXT");
  EXPECT_EQ(r[1].hex, 0);
  EXPECT_STREQ(r[1].overlay, "");
  EXPECT_STREQ(r[1].mask, "M2");
  EXPECT_STREQ(s->m_screenSaveRequest.name, "NEXT");
}

}  // namespace
}  // namespace engine::testing
